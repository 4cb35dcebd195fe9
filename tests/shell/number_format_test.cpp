// Fixed-point text of numbers, shared by pages, reports and export files.
#include "shell/number_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using farq::formatFixed;
using farq::NumberStyle;

namespace {

// Default style: a point for decimals and no grouping, as the export column of every case shows.
const NumberStyle kExport{};
// The first text is the decimal mark and the second the group mark, so 1234567.891 reads
// 1.234.567,89.
const NumberStyle kBrazil{QStringLiteral(","), QStringLiteral(".")};

struct Case {
    double value;
    int decimals;
    const char* exportText;
    const char* brazilText;
};

// 2.675 and 1.005 are stored just below their halves yet must round up, so the result cannot come
// from rounding the raw binary value; 999.995 carries to 1000.00 before grouping adds its mark.
TEST(NumberFormat, RoundsHalvesAwayFromZeroAndGroups)
{
    const Case cases[] = {
        {0.0, 2, "0.00", "0,00"},
        {2.675, 2, "2.68", "2,68"}, // reads 2.675, though stored just below
        {1.005, 2, "1.01", "1,01"},
        {-2.675, 2, "-2.68", "-2,68"},
        {-0.001, 2, "0.00", "0,00"}, // never "-0.00"
        {0.5, 0, "1", "1"},
        {1234567.891, 2, "1234567.89", "1.234.567,89"},
        {999.995, 2, "1000.00", "1.000,00"},
        {17.5, 1, "17.5", "17,5"},
        {18.0, 1, "18.0", "18,0"},
        {1e30, 2, "1000000000000000000000000000000.00", "1.000.000.000.000.000.000.000.000.000.000,00"},
        {-1e20, 0, "-100000000000000000000", "-100.000.000.000.000.000.000"},
        {123.456, 0, "123", "123"},
    };
    for (const Case& c : cases) {
        // Streaming the value names the failing case, which the loop would otherwise hide.
        EXPECT_EQ(formatFixed(c.value, c.decimals, kExport), QString::fromUtf8(c.exportText)) << c.value;
        EXPECT_EQ(formatFixed(c.value, c.decimals, kBrazil), QString::fromUtf8(c.brazilText)) << c.value;
    }
}

TEST(NumberFormat, NonFiniteNumbersReadAsZero)
{
    // The two-argument call uses the default style, hence the point.
    EXPECT_EQ(formatFixed(std::numeric_limits<double>::quiet_NaN(), 2), QStringLiteral("0.00"));
    EXPECT_EQ(formatFixed(std::numeric_limits<double>::infinity(), 2), QStringLiteral("0.00"));
    EXPECT_EQ(formatFixed(-std::numeric_limits<double>::infinity(), 1, kBrazil), QStringLiteral("0,0"));
}

} // namespace

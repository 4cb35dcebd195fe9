// The export layouts without a database: number and text fields, the column
// tables of the fixed form, the delimited form, the option rules, the SQL texts.
#include "export/export_layout.h"
#include "export/export_query.h"
#include "export/export_request.h"
#include "export/export_selection.h"

#include "shell/codec.h"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>
#include <vector>

// PrintTo is declared in Qt's namespace so googletest finds it through the argument's namespace
// and shows a QString as quoted text.
QT_BEGIN_NAMESPACE
// Readable texts in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace farq::exporter {
namespace {

using price::PriceType;

// ---------------------------------------------------------------- numbers

struct NumberCase {
    double value;
    int decimals;
    const char* expected;
};

// Parameterized over the table below; each row is a value, a decimal count and the exact text.
class FormatNumber : public ::testing::TestWithParam<NumberCase> {};

// formatNumber writes a point decimal with no grouping and rounds halves away from zero on the
// decimal value.
TEST_P(FormatNumber, PointDecimalsNoGroupingHalvesAwayFromZero)
{
    const NumberCase& c = GetParam();
    EXPECT_EQ(formatNumber(c.value, c.decimals), QString::fromLatin1(c.expected)) << c.value;
}

// 1.005 and 2.675 are stored slightly below their decimal text yet round up, so rounding follows
// decimals, not binary. -1.005 gives -1.01, and results that round to zero, like -0.004, 1e-7 and
// NaN, are "0.00" without a sign. 9.3e18 exceeds the 64-bit integer range, about 9.22e18, yet
// keeps its digits. The float 1e30 shows seventeen significant digits followed by zeros.
INSTANTIATE_TEST_SUITE_P(Table, FormatNumber,
                         ::testing::Values(NumberCase{0.0, 2, "0.00"}, NumberCase{12.3, 2, "12.30"},
                                           NumberCase{1234567.891, 2, "1234567.89"}, NumberCase{1.005, 2, "1.01"},
                                           NumberCase{2.675, 2, "2.68"}, NumberCase{5.125, 2, "5.13"},
                                           NumberCase{999.995, 2, "1000.00"}, NumberCase{-3.5, 2, "-3.50"},
                                           NumberCase{-1.005, 2, "-1.01"}, NumberCase{-0.004, 2, "0.00"},
                                           NumberCase{1e-7, 2, "0.00"}, NumberCase{100.0, 2, "100.00"},
                                           NumberCase{double(12.35f), 2, "12.35"}, NumberCase{20.0, 0, "20"},
                                           NumberCase{0.5, 0, "1"}, NumberCase{2.5, 0, "3"}, NumberCase{2.4999, 0, "2"},
                                           NumberCase{812.0, 0, "812"},
                                           // Beyond 64-bit integers: every digit, never a wrapped number.
                                           NumberCase{1e30, 2, "1000000000000000000000000000000.00"},
                                           NumberCase{-1e30, 2, "-1000000000000000000000000000000.00"},
                                           NumberCase{double(1e30f), 2, "1000000015047466200000000000000.00"},
                                           NumberCase{9.3e18, 1, "9300000000000000000.0"},
                                           NumberCase{std::numeric_limits<double>::quiet_NaN(), 2, "0.00"}));

// k / 1000 as decimal text rounds half up to (k + 5) / 10 hundredths: k = 1005 gives 101 cents,
// "1.01", and k = 2675 gives 268, "2.68".
TEST(FormatNumberRange, ThousandthsRoundHalfUpLikeDecimalArithmetic)
{
    // k / 1000 read as a decimal rounds to (k + 5) / 10 hundredths, halves
    // included, whatever the binary value of k / 1000.
    for (qint64 k = 0; k <= 200000; ++k) {
        const qint64 cents = (k + 5) / 10;
        // Builds the expected text from whole cents: units, a point, and two zero-padded digits.
        const QString expected = QStringLiteral("%1.%2").arg(cents / 100).arg(cents % 100, 2, 10, QLatin1Char('0'));
        ASSERT_EQ(formatNumber(double(k) / 1000.0, 2), expected) << k;
        // The negated value carries a minus only when it does not round to zero, since k from 0 to
        // 4 gives "0.00" for both signs.
        if (cents != 0) {
            ASSERT_EQ(formatNumber(-double(k) / 1000.0, 2), QLatin1Char('-') + expected) << k;
        }
    }
}

// fitLeft pads on the right and cuts from the right. fitRight pads on the left but also cuts from
// the right, keeping the first characters: "100.00" in five gives "100.0".
TEST(FitText, PadsOnTheRightOrCuts)
{
    EXPECT_EQ(fitLeft(QStringLiteral("AB"), 5), QStringLiteral("AB   "));
    EXPECT_EQ(fitLeft(QStringLiteral("ABCDEFG"), 5), QStringLiteral("ABCDE"));
    EXPECT_EQ(fitLeft(QString(), 3), QStringLiteral("   "));
    EXPECT_EQ(fitRight(QStringLiteral("1.50"), 6), QStringLiteral("  1.50"));
    EXPECT_EQ(fitRight(QStringLiteral("100.00"), 5), QStringLiteral("100.0"));
}

// trimBlanks removes spaces, tabs and control characters such as CR and LF at both ends and keeps
// inner ones.
TEST(TrimBlanks, RemovesBlanksAndControlsOnlyAtTheEnds)
{
    EXPECT_EQ(trimBlanks(QStringLiteral(" \t a b \r\n")), QStringLiteral("a b"));
    EXPECT_EQ(trimBlanks(QStringLiteral("   ")), QString());
    // A no-break space (0xA0) is text, not a blank.
    EXPECT_EQ(trimBlanks(QString(QChar(0xA0)) + QStringLiteral("x ")), QString(QChar(0xA0)) + QStringLiteral("x"));
}

// ---------------------------------------------------------------- a row

PriceRowValues sampleRow()
{
    // Every field gets a value distinct from the others, so each column of a line can be told
    // apart. 123.456 prints as 123.46, and divided by the quantity 20 gives 6.1728, printed 6.17.
    PriceRowValues v;
    v.labCode = QStringLiteral("001");
    v.productCode = QStringLiteral("00002");
    v.presentationCode = QStringLiteral("0003");
    v.labName = QStringLiteral("Laboratório D'Ávila Ltda.");
    v.productName = QStringLiteral("Ciclofosfamida");
    v.presentationName = QStringLiteral("Comprimido revestido 50 mg, caixa com 20 unidades");
    v.price = 123.456;
    v.pmcZf17 = 90.5;
    v.pmcZf175 = 90.75;
    v.pmcZf18 = 91.0;
    v.pfabZf17 = 65.1;
    v.pfabZf175 = 65.2;
    v.pfabZf18 = 65.3;
    v.quantity = 20;
    v.edition = 812;
    v.ipi = 12.5;
    v.ordinance = QStringLiteral("S");
    v.hierarchy = QStringLiteral("17");
    v.ean = QStringLiteral("7891234567890");
    v.tiss = QStringLiteral("90000123");
    // A lower-case generic flag, which the fields write upper-cased as "S".
    v.generic = QStringLiteral("s");
    v.tuss = QStringLiteral("10000013") + QString(42, QLatin1Char(' ')); // CHAR(50) as read
    return v;
}

// Starts from defaultRequest for the kind and zone flag, then sets content, file type and price
// type.
ExportRequest request(QChar kind, Content content, FileType type, PriceType price = PriceType::PMC, bool zf = false)
{
    ExportRequest r = defaultRequest(kind, zf);
    r.content = content;
    r.fileType = type;
    r.priceType = price;
    return r;
}

// Cuts a 1-based inclusive column range out of a line, the form the layout tables use.
QString col(const QString& line, int first, int last) { return line.mid(first - 1, last - first + 1); }

// ---------------------------------------------------------------- record fields

TEST(RecordFields, WidthsCutsAndNumbers)
{
    // Every text field is fitted to its width: lab code 3, product code 5, names 40, 80 and 150.
    // Numbers are right-aligned and cut from the right like fitRight, so IPI 100.00 in five gives
    // "100.0" and quantity 12345 in four gives "1234".
    PriceRowValues v = sampleRow();
    v.labCode = QStringLiteral("ABCDE");
    v.productCode = QStringLiteral("12");
    v.labName = QString(45, QLatin1Char('L'));
    v.productName = QString(85, QLatin1Char('P'));
    v.presentationName = QString(160, QLatin1Char('A'));
    v.price = -12.5;
    v.ipi = 100.0;
    v.quantity = 12345;
    const RecordFields f = recordFields(v, defaultRequest(QLatin1Char('M'), false));
    // The five-character lab code keeps its first three characters.
    EXPECT_EQ(f[Field::LabCode], QStringLiteral("ABC"));
    EXPECT_EQ(f[Field::ProductCode], QStringLiteral("12   "));
    EXPECT_EQ(f[Field::LabName], QString(40, QLatin1Char('L')));
    EXPECT_EQ(f[Field::ProductName], QString(80, QLatin1Char('P')));
    EXPECT_EQ(f[Field::PresentationName], QString(150, QLatin1Char('A')));
    // The negative price is right-aligned in 15 with its minus kept.
    EXPECT_EQ(f[Field::Price], QStringLiteral("         -12.50"));
    EXPECT_EQ(f[Field::Ipi], QStringLiteral("100.0"));
    EXPECT_EQ(f[Field::Quantity], QStringLiteral("1234"));
    EXPECT_EQ(f[Field::Edition], QStringLiteral("  812"));
    EXPECT_EQ(f[Field::PriceLabel], QStringLiteral("PMC"));
    EXPECT_EQ(f.ean, QStringLiteral("7891234567890"));
    // TISS is padded to 10, TUSS loses the CHAR(50) padding, and the generic flag is upper-cased.
    EXPECT_EQ(f.tiss, QStringLiteral("90000123  "));
    EXPECT_EQ(f.tuss, QStringLiteral("10000013"));
    EXPECT_EQ(f.generic, QStringLiteral("S"));
    // Every field a layout writes has its width.
    for (PriceType type : {PriceType::PMC, PriceType::PFAB})
        for (bool zf : {false, true}) {
            const ExportRequest r =
                request(QLatin1Char('M'), Content::CodigoDescricao, FileType::TamanhoFixo, type, zf);
            const RecordFields all = recordFields(v, r);
            for (Field field : mainPart(r.content, priceGroup(r), r.fileType))
                EXPECT_EQ(all[field].size(), fieldWidth(field)) << int(field);
        }
}

// A price far too large for its field is cut to its first characters, as
// every number is: the digits of the number, never those of an overflow.
TEST(RecordFields, HugePricesAreCutToTheirFirstDigits)
{
    // The price column is 15 wide, and a longer number keeps its first 15 characters: 1e30 prints
    // as 31 digits plus ".00", cut to "1" and 14 zeros. The minus of -1e30 uses one of the 15.
    struct Case {
        double price;
        const char* field;
    };
    for (const Case c : {Case{1e30, "100000000000000"}, Case{-1e30, "-10000000000000"},
                         Case{double(1e30f), "100000001504746"}, Case{1e14, "100000000000000"}}) {
        PriceRowValues v = sampleRow();
        v.price = c.price;
        const RecordFields f = recordFields(v, defaultRequest(QLatin1Char('M'), false));
        EXPECT_EQ(f[Field::Price], QLatin1String(c.field)) << c.price;
    }
}

TEST(RecordFields, NullsCountAsZeroAndEmpty)
{
    // A default PriceRowValues stands for a row of nulls: codes become blanks, numbers zero at
    // their widths, the medicines' ordinance flag "N", and the EAN, TISS and TUSS columns 13, 10
    // and 8 blanks.
    const RecordFields f = recordFields(PriceRowValues{}, defaultRequest(QLatin1Char('M'), false));
    EXPECT_EQ(f[Field::LabCode], QStringLiteral("   "));
    EXPECT_EQ(f[Field::Price], QStringLiteral("           0.00"));
    EXPECT_EQ(f[Field::UnitPrice], QStringLiteral("           0.00"));
    EXPECT_EQ(f[Field::Quantity], QStringLiteral("   0"));
    EXPECT_EQ(f[Field::Edition], QStringLiteral("    0"));
    EXPECT_EQ(f[Field::Ipi], QStringLiteral(" 0.00"));
    EXPECT_EQ(f[Field::OrdinanceFlag], QStringLiteral("N"));
    EXPECT_EQ(f.ean, QString(13, QLatin1Char(' ')));
    EXPECT_EQ(f.tiss, QString(10, QLatin1Char(' ')));
    EXPECT_EQ(f.tuss, QString(8, QLatin1Char(' ')));
}

// The unit price is the price divided by the quantity only when the quantity is positive; zero or
// negative quantities give the price itself, 123.46.
TEST(RecordFields, UnitPriceDividesOnlyByAPositiveQuantity)
{
    PriceRowValues v = sampleRow();
    const ExportRequest r = defaultRequest(QLatin1Char('M'), false);
    v.quantity = 20;
    EXPECT_EQ(recordFields(v, r)[Field::UnitPrice].trimmed(), QStringLiteral("6.17")); // 123.456 / 20
    for (double q : {0.0, -3.0}) {
        v.quantity = q;
        EXPECT_EQ(recordFields(v, r)[Field::UnitPrice].trimmed(), QStringLiteral("123.46")) << q;
    }
}

struct FlagCase {
    char kind;
    const char* stored;
    const char* expected;
};

// A stored "S" is kept for every kind. A blank or empty flag becomes "N" for medicines and
// solutions but stays empty for materials.
TEST(RecordFields, OrdinanceFlagByKind)
{
    const FlagCase cases[] = {
        {'M', "S", "S"}, {'M', "", "N"}, {'M', " ", "N"}, {'S', "", "N"},
        {'I', "S", "S"}, {'I', "", ""},  {'I', " ", ""},
    };
    for (const FlagCase& c : cases) {
        PriceRowValues v = sampleRow();
        v.ordinance = QString::fromLatin1(c.stored);
        EXPECT_EQ(recordFields(v, defaultRequest(QLatin1Char(c.kind), false))[Field::OrdinanceFlag],
                  QString::fromLatin1(c.expected))
            << c.kind << " '" << c.stored << "'";
    }
}

// The hierarchy node is left-aligned in 10 characters. A node of 0, empty or negative is all
// blanks, and eleven digits are cut to the first ten.
TEST(RecordFields, HierarchyWithoutNodeIsBlank)
{
    const std::pair<const char*, const char*> cases[] = {{"17", "17        "},
                                                         {"0", "          "},
                                                         {"", "          "},
                                                         {"-1", "          "},
                                                         {"12345678901", "1234567890"}};
    for (const auto& [stored, expected] : cases) {
        PriceRowValues v = sampleRow();
        v.hierarchy = QString::fromLatin1(stored);
        EXPECT_EQ(recordFields(v, defaultRequest(QLatin1Char('I'), false)).hierarchy, QString::fromLatin1(expected))
            << stored;
    }
}

// ---------------------------------------------------------------- fixed column tables

struct Column {
    // A 1-based inclusive column range and the text expected there.
    int first;
    int last;
    QString text;
};

// length is the width of the main part, before any trailing code columns.
struct FixedCase {
    const char* name;
    Content content;
    PriceType price;
    bool zf;
    int length;
    std::vector<Column> columns;
};

QString spaces(int n) { return QString(n, QLatin1Char(' ')); }
// Pads a UTF-8 literal with blanks up to the width; the texts used here are never longer.
QString padded(const char* text, int width)
{
    const QString t = QString::fromUtf8(text);
    return t + spaces(width - int(t.size()));
}
// The three names as the fixed form writes them, each padded to its column width.
const QString kLab = padded("Laboratório D'Ávila Ltda.", 40);
const QString kProduct = padded("Ciclofosfamida", 80);
const QString kPres = padded("Comprimido revestido 50 mg, caixa com 20 unidades", 150);

std::vector<FixedCase> fixedCases()
{
    // The sample price and unit price right-aligned in their 15-wide columns.
    const QString price = QStringLiteral("         123.46");
    const QString unit = QStringLiteral("           6.17");
    // Each table gives the main-part width and some columns of one content and price group. Plain
    // groups carry one price. With codes only, the zone groups join the three codes into one
    // 12-wide column (3 + 5 + 4). The zone factory group and every zone group with descriptions
    // carry the row's three zone prices. The codes-only zone consumer group carries just the first
    // zone price and no quantity column, 56 wide.
    return {
        {"codigo-plain",
         Content::Codigo,
         PriceType::PMC,
         false,
         60,
         {{1, 3, "001"},
          {4, 8, "00002"},
          {9, 12, "0003"},
          {13, 27, price},
          {28, 31, "  20"},
          {32, 34, "PMC"},
          {35, 49, unit},
          {50, 54, "  812"},
          {55, 59, "12.50"},
          {60, 60, "S"}}},
        {"codigo-zfpmc",
         Content::Codigo,
         PriceType::PMC,
         true,
         56,
         {{1, 12, "001000020003"},
          {13, 27, "          90.50"},
          {28, 30, "PMC"},
          {31, 45, unit},
          {46, 50, "  812"},
          {51, 55, "12.50"},
          {56, 56, "S"}}},
        {"codigo-zfpfb",
         Content::Codigo,
         PriceType::PFAB,
         true,
         90,
         {{1, 12, "001000020003"},
          {13, 27, "          65.10"},
          {28, 42, "          65.20"},
          {43, 57, "          65.30"},
          {58, 61, "  20"},
          {62, 64, "PFB"},
          {65, 79, unit},
          {80, 84, "  812"},
          {85, 89, "12.50"},
          {90, 90, "S"}}},
        {"descricao-plain",
         Content::Descricao,
         PriceType::PMC,
         false,
         318,
         {{1, 40, kLab},
          {41, 120, kProduct},
          {121, 270, kPres},
          {271, 285, price},
          {286, 289, "  20"},
          {290, 292, "PMC"},
          {293, 307, unit},
          {308, 312, "  812"},
          {313, 317, "12.50"},
          {318, 318, "S"}}},
        {"descricao-zfpmc",
         Content::Descricao,
         PriceType::PMC,
         true,
         348,
         {{1, 270, kLab + kProduct + kPres},
          {271, 285, "          90.50"},
          {286, 300, "          90.75"},
          {301, 315, "          91.00"},
          {316, 319, "  20"},
          {320, 322, "PMC"},
          {323, 337, unit},
          {338, 342, "  812"},
          {343, 347, "12.50"},
          {348, 348, "S"}}},
        {"descricao-zfpfb",
         Content::Descricao,
         PriceType::PFAB,
         true,
         348,
         {{271, 285, "          65.10"},
          {286, 300, "          65.20"},
          {301, 315, "          65.30"},
          {316, 319, "  20"},
          {320, 322, "PFB"},
          {348, 348, "S"}}},
        {"codigo-descricao-plain",
         Content::CodigoDescricao,
         PriceType::PMC,
         false,
         330,
         {{1, 3, "001"},
          {4, 43, kLab},
          {44, 48, "00002"},
          {49, 128, kProduct},
          {129, 132, "0003"},
          {133, 282, kPres},
          {283, 297, price},
          {298, 301, "  20"},
          {302, 304, "PMC"},
          {305, 319, unit},
          {320, 324, "  812"},
          {325, 329, "12.50"},
          {330, 330, "S"}}},
        {"codigo-descricao-zfpmc",
         Content::CodigoDescricao,
         PriceType::PMC,
         true,
         360,
         {{1, 3, "001"},
          {4, 43, kLab},
          {283, 297, "          90.50"},
          {298, 312, "          90.75"},
          {313, 327, "          91.00"},
          {328, 331, "  20"},
          {332, 334, "PMC"},
          {335, 349, unit},
          {350, 354, "  812"},
          {355, 359, "12.50"},
          {360, 360, "S"}}},
        {"codigo-descricao-zfpfb",
         Content::CodigoDescricao,
         PriceType::PFAB,
         true,
         360,
         {{283, 297, "          65.10"},
          {298, 312, "          65.20"},
          {313, 327, "          65.30"},
          {332, 334, "PFB"}}},
    };
}

// Each table is checked with EAN, TISS and TUSS all unchecked, leaving only blank trailing
// columns.
TEST(FixedLayout, EveryColumnTable)
{
    for (const FixedCase& c : fixedCases()) {
        ExportRequest r = request(QLatin1Char('M'), c.content, FileType::TamanhoFixo, c.price, c.zf);
        r.ean = false;
        r.tiss = false;
        r.tuss = false;
        const QString line = exportLine(recordFields(sampleRow(), r), r);
        // Without EAN, TISS and TUSS: the main part, then 10 blanks for TISS
        // (and 13 for EAN with codes and descriptions).
        const int trailing = c.content == Content::CodigoDescricao ? 23 : 10;
        // TISS is still written as 10 blanks, and with codes and descriptions a 13-blank EAN
        // column comes first, so the line is the main part plus 10 or 23.
        ASSERT_EQ(line.size(), c.length + trailing) << c.name;
        EXPECT_EQ(line.mid(c.length), spaces(trailing)) << c.name;
        for (const Column& k : c.columns)
            EXPECT_EQ(col(line, k.first, k.last), k.text) << c.name << " columns " << k.first << "-" << k.last;
    }
}

// The full plain codes line: codes 001, 00002 and 0003, the price, quantity 20, label PMC, unit
// price, edition 812, IPI 12.50, ordinance S, then the EAN and TISS padded to 10.
TEST(FixedLayout, HandCheckedLineWithTrailingColumns)
{
    // Medicines, "Código", plain group, EAN and TISS checked.
    const ExportRequest r = request(QLatin1Char('M'), Content::Codigo, FileType::TamanhoFixo);
    EXPECT_EQ(exportLine(recordFields(sampleRow(), r), r),
              QStringLiteral("001000020003         123.46  20PMC           6.17  81212.50S789123456789090000123  "));
    // Codes and descriptions: EAN, TISS, generic mark, TUSS cut to 8.
    ExportRequest cd = request(QLatin1Char('M'), Content::CodigoDescricao, FileType::TamanhoFixo);
    cd.generico = true;
    const QString line = exportLine(recordFields(sampleRow(), cd), cd);
    // Character 331 is the first after the 330-wide main part.
    EXPECT_EQ(line.mid(330), QStringLiteral("789123456789090000123  S10000013"));
}

// Which columns follow the main part, by content, kind and option.
TEST(FixedLayout, TrailingColumnsByContentAndKind)
{
    struct Case {
        const char* name;
        char kind;
        Content content;
        bool ean, tiss, tuss, hierarquia, generico;
        const char* hierarchy;
        QString suffix; // after the main part
    };
    // With codes only an unchecked EAN is left out, while with codes and descriptions it stays as
    // 13 blanks. An unchecked TISS is 10 blanks, and materials never write EAN with codes only.
    // The hierarchy follows TISS only when checked and the node is above 0. Codes with
    // descriptions end with the generic mark when chosen, then TUSS.
    const Case cases[] = {
        {"codigo without ean", 'M', Content::Codigo, false, true, true, false, false, "17", "90000123  "},
        {"codigo without tiss", 'M', Content::Codigo, true, false, true, false, false, "17",
         "7891234567890" + spaces(10)},
        {"descricao ean tiss", 'S', Content::Descricao, true, true, true, false, false, "17",
         "789123456789090000123  "},
        {"material ean never", 'I', Content::Codigo, true, true, true, false, false, "17", "90000123  "},
        {"material hierarchy", 'I', Content::Codigo, false, true, true, true, false, "17", "90000123  17        "},
        {"material hierarchy 0", 'I', Content::Codigo, false, true, true, true, false, "0", "90000123  "},
        {"material hierarchy unchecked", 'I', Content::Descricao, false, true, true, false, false, "17", "90000123  "},
        {"cd material blank ean", 'I', Content::CodigoDescricao, false, true, true, true, false, "17",
         spaces(13) + "90000123  17        10000013"},
        {"cd no tiss no tuss", 'M', Content::CodigoDescricao, true, false, false, false, true, "",
         "7891234567890" + spaces(10) + "S"},
    };
    for (const Case& c : cases) {
        ExportRequest r = request(QLatin1Char(c.kind), c.content, FileType::TamanhoFixo);
        r.ean = c.ean;
        r.tiss = c.tiss;
        r.tuss = c.tuss;
        r.hierarquia = c.hierarquia;
        r.generico = c.generico;
        PriceRowValues v = sampleRow();
        v.hierarchy = QString::fromLatin1(c.hierarchy);
        // The main part's width is the sum of its field widths, so the suffix is everything after
        // it.
        const std::vector<Field> main = mainPart(r.content, priceGroup(r), r.fileType);
        int length = 0;
        for (Field f : main)
            length += fieldWidth(f);
        EXPECT_EQ(exportLine(recordFields(v, r), r).mid(length), c.suffix) << c.name;
    }
}

// For materials the zone switches the main part to the ZfPmc group. Its price column holds the
// row's first zone consumer price, 90.50, while the label written is "PFB", the label materials
// always use.
TEST(FixedLayout, MaterialsWithTheFreeTradeZoneUseTheZfPmcGroupWithFactoryLabel)
{
    // The hidden price-type group of materials stays on PMC.
    const ExportRequest r =
        normalised(request(QLatin1Char('I'), Content::Codigo, FileType::TamanhoFixo, PriceType::PMC, true),
                   visibleOptions(QLatin1Char('I'), EditionFacts{812, false, false}));
    EXPECT_EQ(priceGroup(r), PriceGroup::ZfPmc);
    const QString line = exportLine(recordFields(sampleRow(), r), r);
    EXPECT_EQ(col(line, 13, 27), QStringLiteral("          90.50"));
    EXPECT_EQ(col(line, 28, 30), QStringLiteral("PFB"));
}

// ---------------------------------------------------------------- delimited

TEST(DelimitedLayout, HandCheckedLines)
{
    // In the delimited form every field is quoted and separated by commas. Numbers are written
    // without padding (123.46, 20, 812) while TISS keeps its blanks and TUSS is trimmed. Unlike
    // the fixed form, codes with the zone consumer group write three prices and the quantity.
    // Descriptions alone end without TUSS, and codes with descriptions put the generic mark, when
    // chosen, before TUSS.
    struct Case {
        const char* name;
        char kind;
        Content content;
        PriceType price;
        bool zf;
        bool generico;
        QString expected;
    };
    const QString lab = QStringLiteral("Laboratório D'Ávila Ltda.");
    const QString pres = QStringLiteral("Comprimido revestido 50 mg, caixa com 20 unidades");
    const Case cases[] = {
        {"codigo", 'M', Content::Codigo, PriceType::PMC, false, false,
         R"("001","00002","0003","123.46","20","PMC","6.17","812","12.50","S","7891234567890","90000123  ","10000013")"},
        {"codigo zf pmc: all twelve fields", 'M', Content::Codigo, PriceType::PMC, true, false,
         R"("001","00002","0003","90.50","90.75","91.00","20","PMC","6.17","812","12.50","S","7891234567890","90000123  ","10000013")"},
        {"descricao: no tuss", 'S', Content::Descricao, PriceType::PFAB, false, false,
         "\"" + lab + R"(","Ciclofosfamida",")" + pres
             + R"(","123.46","20","PFB","6.17","812","12.50","S","7891234567890","90000123  ")"},
        {"codigo e descricao with generic mark and whole tuss", 'M', Content::CodigoDescricao, PriceType::PFAB, false,
         true,
         "\"001\",\"" + lab + R"(","00002","Ciclofosfamida","0003",")" + pres
             + R"(","123.46","20","PFB","6.17","812","12.50","S","7891234567890","90000123  ","S","10000013")"},
    };
    for (const Case& c : cases) {
        ExportRequest r = request(QLatin1Char(c.kind), c.content, FileType::Delimitado, c.price, c.zf);
        r.generico = c.generico;
        EXPECT_EQ(exportLine(recordFields(sampleRow(), r), r), c.expected) << c.name;
    }
}

TEST(DelimitedLayout, TrailingColumnRules)
{
    PriceRowValues v = sampleRow();
    // 12 characters, longer than the TUSS width 8.
    v.tuss = QStringLiteral("abc123456789"); // longer than 8
    ExportRequest cod = request(QLatin1Char('M'), Content::Codigo, FileType::Delimitado);
    // With codes only TUSS is cut to its first 8 characters as stored.
    EXPECT_TRUE(exportLine(recordFields(v, cod), cod).endsWith(QStringLiteral(",\"abc12345\"")));
    ExportRequest cd = request(QLatin1Char('M'), Content::CodigoDescricao, FileType::Delimitado);
    // With codes and descriptions it is written whole and upper-cased.
    EXPECT_TRUE(exportLine(recordFields(v, cd), cd).endsWith(QStringLiteral(",\"ABC123456789\"")));

    // The placeholder of an edition without TUSS: written with "Código",
    // left out with codes and descriptions.
    v.tuss = kTussPlaceholder;
    EXPECT_TRUE(exportLine(recordFields(v, cod), cod).endsWith(QStringLiteral(",\"90000123  \",\"TESTE\"")));
    EXPECT_TRUE(exportLine(recordFields(v, cd), cd).endsWith(QStringLiteral(",\"90000123  \"")));

    // A row without a TUSS column leaves it out.
    v.tussReadable = false;
    EXPECT_TRUE(exportLine(recordFields(v, cod), cod).endsWith(QStringLiteral(",\"90000123  \"")));

    // Materials: hierarchy trimmed; with codes and descriptions only when
    // "Hierarquia" is checked; never when the row has no node.
    PriceRowValues m = sampleRow();
    // The request is normalised to the options materials show, so hidden ones cannot reach the
    // line.
    ExportRequest mat = normalised(request(QLatin1Char('I'), Content::Codigo, FileType::Delimitado),
                                   visibleOptions(QLatin1Char('I'), {}));
    // With codes only the trimmed node "17" sits between TISS and TUSS.
    EXPECT_TRUE(exportLine(recordFields(m, mat), mat).endsWith(QStringLiteral("\"90000123  \",\"17\",\"10000013\"")));
    ExportRequest matCd = normalised(request(QLatin1Char('I'), Content::CodigoDescricao, FileType::Delimitado),
                                     visibleOptions(QLatin1Char('I'), {}));
    EXPECT_TRUE(exportLine(recordFields(m, matCd), matCd).endsWith(QStringLiteral("\"90000123  \",\"10000013\"")));
    matCd.hierarquia = true;
    EXPECT_TRUE(
        exportLine(recordFields(m, matCd), matCd).endsWith(QStringLiteral("\"90000123  \",\"17\",\"10000013\"")));
    m.hierarchy = QStringLiteral("0");
    // A node of 0 counts as no node, so even with "Hierarquia" checked the column is left out.
    EXPECT_TRUE(exportLine(recordFields(m, matCd), matCd).endsWith(QStringLiteral("\"90000123  \",\"10000013\"")));

    // An empty ordinance flag of a material is an empty pair of quotes.
    m.ordinance = QString();
    EXPECT_TRUE(exportLine(recordFields(m, mat), mat).contains(QStringLiteral(",\"12.50\",\"\",")));
}

// A quote inside a name is neither doubled nor escaped, though the name's blanks at both ends are
// trimmed.
TEST(DelimitedLayout, EmbeddedQuotesAreWrittenAsTheyAre)
{
    PriceRowValues v = sampleRow();
    v.productName = QStringLiteral("  Seringa 1/2\" estéril  ");
    ExportRequest r = request(QLatin1Char('M'), Content::Descricao, FileType::Delimitado);
    EXPECT_TRUE(exportLine(recordFields(v, r), r).contains(QStringLiteral(",\"Seringa 1/2\" estéril\",")));
}

// The line bytes are Windows-1252 and end with CR LF: ó becomes 0xF3 and Á 0xC1, and the one LF is
// the line's own end.
TEST(LineBytes, Windows1252AndCrLf)
{
    const ExportRequest r = request(QLatin1Char('M'), Content::Descricao, FileType::Delimitado);
    const QByteArray bytes = exportLineBytes(recordFields(sampleRow(), r), r);
    EXPECT_TRUE(bytes.startsWith("\"Laborat\xf3rio D'\xc1vila Ltda.\""));
    EXPECT_TRUE(bytes.endsWith("\"\r\n"));
    EXPECT_EQ(bytes.count('\n'), 1);
}

// The writer appends each line's bytes straight from the row's values; they
// must be the bytes of the record fields' line for every layout and row.
TEST(LineBytes, StraightFromTheRowEqualsTheRecordFieldsLine)
{
    // Ten rows: the sample, an all-null row, and variants that push widths, mix character sets,
    // sit on rounding halves, hold NaN and huge numbers, odd flags and nodes, an unreadable TUSS
    // and case changes that lengthen text.
    std::vector<PriceRowValues> rows;
    rows.push_back(sampleRow());
    // Copies the sample, applies one change, and keeps the result as another row.
    auto variant = [&](auto change) {
        PriceRowValues v = sampleRow();
        change(v);
        rows.push_back(v);
    };
    variant([](PriceRowValues& v) { v = PriceRowValues{}; }); // every value null
    variant([](PriceRowValues& v) {
        v.labCode = QStringLiteral("ABCDE");
        // 91 characters, longer than the 80-wide product name.
        v.productName = QString(90, QChar(0x00E9)) + QStringLiteral("x");
        v.presentationName = QStringLiteral(" \t caixa\x01 ") + QString(200, QLatin1Char('y'));
        // Quotes, blanks at both ends, and characters both inside and outside Windows-1252.
        v.labName = QStringLiteral("  \"aspas\" \u20AC \u0152 \u4E2D \U0001F600 ");
    });
    variant([](PriceRowValues& v) {
        // Values on rounding halves, past the 15-wide price column, negative near zero, and NaN.
        v.price = -1.005;
        v.quantity = 3;
        v.ipi = 100.0;
        v.edition = 123456;
        v.pmcZf17 = 2.675;
        v.pmcZf175 = 1e13;
        v.pmcZf18 = -0.004;
        v.pfabZf17 = std::numeric_limits<double>::quiet_NaN();
        v.pfabZf175 = 999.995;
        v.pfabZf18 = 0.5;
    });
    variant([](PriceRowValues& v) {
        v.price = 1e30;
        v.quantity = 0.5;
        v.ordinance = QStringLiteral("  ");
        v.hierarchy = QStringLiteral("0");
        v.tuss = QStringLiteral("TESTE");
        // ß upper-cases to two letters, SS.
        v.generic = QStringLiteral("\u00DF");
    });
    variant([](PriceRowValues& v) {
        v.ordinance = QStringLiteral("\tS");
        v.hierarchy = QStringLiteral("  12345678901234 ");
        v.ean = QStringLiteral("789");
        v.tiss = QStringLiteral("12345678901234");
        v.tuss = QStringLiteral(" abc ");
        v.tussReadable = false;
    });
    // Upper case in place (ASCII) and by the toolkit (a character may
    // become several), and a TUSS longer than its width.
    variant([](PriceRowValues& v) {
        v.tuss = QStringLiteral(" ab\u00e7 ");
        v.generic = QStringLiteral("s");
    });
    variant([](PriceRowValues& v) {
        v.tuss = QString(40, QChar(0x00DF));
        // U+0390 upper-cases to three characters.
        v.generic = QStringLiteral("\u0390x");
        v.ordinance = QStringLiteral("\u00e9");
    });
    variant([](PriceRowValues& v) {
        v.tuss = QString();
        v.generic = QString();
    });
    variant([](PriceRowValues& v) {
        v.hierarchy = QStringLiteral("-3");
        v.ordinance = QString();
        v.tuss = QStringLiteral("  TESTE  ");
        v.price = 12.345;
        v.quantity = 7;
    });

    // 3 kinds × 3 contents × 2 forms × 2 price types × 2 zone flags × 2 option sets gives 144
    // layouts, each run over all ten rows.
    for (const QChar kind : {QLatin1Char('M'), QLatin1Char('I'), QLatin1Char('S')})
        for (const Content content : {Content::Codigo, Content::Descricao, Content::CodigoDescricao})
            for (const FileType type : {FileType::Delimitado, FileType::TamanhoFixo})
                for (const PriceType price : {PriceType::PMC, PriceType::PFAB})
                    for (const bool zf : {false, true})
                        for (const bool options : {false, true}) {
                            ExportRequest r = request(kind, content, type, price, zf);
                            // The two option sets are opposites: trailing codes on with hierarquia
                            // and generico off, or the reverse.
                            r.ean = r.tiss = r.tuss = !options;
                            r.hierarquia = r.generico = options;
                            // The layout is built once per request, and both paths below take it.
                            const LineLayout layout(r);
                            for (std::size_t i = 0; i < rows.size(); ++i) {
                                // Bytes already in the buffer must survive, so the fast path has
                                // to append rather than replace.
                                QByteArray straight("previous line\r\n");
                                appendExportLine(straight, rows[i], layout);
                                const QByteArray expected =
                                    "previous line\r\n" + exportLineBytes(recordFields(rows[i], layout), layout);
                                // The message names every axis, so a mismatch points to one row
                                // and layout.
                                ASSERT_EQ(straight, expected)
                                    << "row " << i << " kind " << kind.toLatin1() << " content " << int(content)
                                    << " type " << int(type) << " zf " << zf << " options " << options;
                            }
                        }
}

// ---------------------------------------------------------------- options

TEST(Options, VisibilityByKindAndEdition)
{
    // EditionFacts holds the edition number and two flags; the checks below show the first flag
    // off hides "oncologico" and the second hides "liberado".
    const EditionFacts all{812, true, true};
    const OptionVisibility m = visibleOptions(QLatin1Char('M'), all);
    // Medicines show price type, EAN, generico, restrito, oncologico and liberado, but no
    // hierarchy or parenteral.
    EXPECT_TRUE(m.priceType && m.ean && m.generico && m.restrito && m.oncologico && m.liberado);
    EXPECT_FALSE(m.hierarquia || m.parenteral);
    const OptionVisibility i = visibleOptions(QLatin1Char('I'), all);
    EXPECT_TRUE(i.hierarquia && i.parenteral && i.filters);
    EXPECT_FALSE(i.priceType || i.ean || i.generico || i.restrito || i.oncologico || i.liberado);
    const OptionVisibility s = visibleOptions(QLatin1Char('S'), all);
    EXPECT_TRUE(s.ean && s.tiss && s.tuss);
    EXPECT_FALSE(s.priceType || s.filters || s.restrito || s.parenteral || s.hierarquia || s.generico);

    // "restrito" appears from edition 726 and "parenteral" from 800.
    EXPECT_FALSE(visibleOptions(QLatin1Char('M'), EditionFacts{725, true, true}).restrito);
    EXPECT_TRUE(visibleOptions(QLatin1Char('M'), EditionFacts{726, true, true}).restrito);
    EXPECT_FALSE(visibleOptions(QLatin1Char('I'), EditionFacts{799, true, true}).parenteral);
    EXPECT_TRUE(visibleOptions(QLatin1Char('I'), EditionFacts{800, true, true}).parenteral);
    EXPECT_FALSE(visibleOptions(QLatin1Char('M'), EditionFacts{812, false, true}).oncologico);
    EXPECT_FALSE(visibleOptions(QLatin1Char('M'), EditionFacts{812, true, false}).liberado);
}

// normalised clears every option the kind and edition do not show and forces the price type the
// kind hides: solutions to PFAB, materials to PMC.
TEST(Options, HiddenOptionsNeverAct)
{
    ExportRequest asked = defaultRequest(QLatin1Char('S'), false);
    asked.priceType = PriceType::PMC;
    asked.hierarquia = asked.generico = asked.restrito = asked.oncologico = asked.parenteral = asked.liberado = true;
    const ExportRequest s = normalised(asked, visibleOptions(QLatin1Char('S'), EditionFacts{812, true, true}));
    EXPECT_EQ(s.priceType, PriceType::PFAB);
    EXPECT_FALSE(s.hierarquia || s.generico || s.restrito || s.oncologico || s.parenteral || s.liberado);
    EXPECT_TRUE(s.ean && s.tiss && s.tuss);

    asked.kind = QLatin1Char('I');
    asked.priceType = PriceType::PFAB;
    const ExportRequest i = normalised(asked, visibleOptions(QLatin1Char('I'), EditionFacts{812, true, true}));
    EXPECT_EQ(i.priceType, PriceType::PMC);
    EXPECT_FALSE(i.ean || i.generico || i.restrito);
    EXPECT_TRUE(i.hierarquia && i.parenteral);

    asked.kind = QLatin1Char('M');
    // At 725 with both flags off, generico is the one of these options medicines keep, and the
    // asked PFAB stays since medicines show the price type.
    const ExportRequest m = normalised(asked, visibleOptions(QLatin1Char('M'), EditionFacts{725, false, false}));
    EXPECT_EQ(m.priceType, PriceType::PFAB);
    EXPECT_FALSE(m.restrito || m.oncologico || m.liberado || m.hierarquia || m.parenteral);
    EXPECT_TRUE(m.generico);
}

// Medicines start with codes and descriptions, delimited, PMC, all trailing codes and every row;
// solutions default to PFAB. The label is "PFB" for the factory price and for any material,
// whatever its price type.
TEST(Options, DefaultsAndCaptions)
{
    const ExportRequest m = defaultRequest(QLatin1Char('M'), false);
    EXPECT_EQ(m.content, Content::CodigoDescricao);
    EXPECT_EQ(m.fileType, FileType::Delimitado);
    EXPECT_EQ(m.priceType, PriceType::PMC);
    EXPECT_TRUE(m.ean && m.tiss && m.tuss && m.todos);
    EXPECT_FALSE(m.hierarquia || m.generico);
    EXPECT_EQ(defaultRequest(QLatin1Char('S'), false).priceType, PriceType::PFAB);
    EXPECT_EQ(windowCaption(QLatin1Char('M'), QStringLiteral("812")),
              QStringLiteral("Farmaquion - Edição 812 - Exportação de Medicamentos"));
    EXPECT_EQ(windowCaption(QLatin1Char('I'), QStringLiteral("700")),
              QStringLiteral("Farmaquion - Edição 700 - Exportação de Materiais"));
    EXPECT_EQ(windowCaption(QLatin1Char('S'), QStringLiteral("812")),
              QStringLiteral("Farmaquion - Edição 812 - Exportação de Soluções"));
    const std::pair<ExportRequest, const char*> labels[] = {
        {request(QLatin1Char('M'), Content::Codigo, FileType::Delimitado, PriceType::PMC), "PMC"},
        {request(QLatin1Char('M'), Content::Codigo, FileType::Delimitado, PriceType::PFAB), "PFB"},
        {request(QLatin1Char('I'), Content::Codigo, FileType::Delimitado, PriceType::PMC), "PFB"},
        {request(QLatin1Char('S'), Content::Codigo, FileType::Delimitado, PriceType::PFAB), "PFB"},
    };
    for (const auto& [r, label] : labels)
        EXPECT_EQ(priceTypeLabel(r), QLatin1String(label)) << r.kind.toLatin1();
}

// ---------------------------------------------------------------- SQL texts

// The select list of a request's statement: its columns from the price row,
// the quantity from the presentation.
QString selectOf(const ExportRequest& r)
{
    // The quantity column comes from the presentations table, alias D; every other column from the
    // price row, alias A.
    QStringList items;
    for (const QString& c : exportColumns(r))
        items << (c == QLatin1String("FARAPRQTDE") ? QStringLiteral("D.") : QStringLiteral("A.")) + c;
    // The select list is wrapped in single blanks, as exportQuery writes it.
    return QStringLiteral(" select ") + items.join(QStringLiteral(", ")) + QLatin1Char(' ');
}

// The whole statement is compared byte for byte, extra blanks included: inner joins from prices to
// laboratories, products and presentations, filtered by kind and ordered by laboratory, product
// and presentation codes.
TEST(ExportQuery, PiecesByteForByte)
{
    ExportRequest r = defaultRequest(QLatin1Char('M'), false);
    EXPECT_EQ(exportQuery(r, {}),
              selectOf(r)
                  + QStringLiteral(" from farprecos A inner JOIN farlaboratorios B "
                                   " ON A.farprelabor = B.farlabcodigo INNER JOIN farmedicamentos C "
                                   " ON A.farpremedic = C.farmedcodigo INNER JOIN farapresentacoes D  "
                                   " ON A.farpreapre = D.faraprcodigo  "
                                   " WHERE C.FARMEDTIPO = 'M'"
                                   " order by A.FarPreLabor, A.FarPreMedic, A.FarPreApre "));
    r.restrito = r.liberado = r.oncologico = true;
    r.priceType = PriceType::PFAB;
    // A full Selection adds the product, laboratory and presentation marks in that order. The
    // restricted and released flags, the oncological substance subquery and a positive factory
    // price condition follow.
    const QString all = exportQuery(r, Selection{true, true, true});
    EXPECT_TRUE(all.contains(
        QStringLiteral(" WHERE C.FARMEDTIPO = 'M' AND C.SELECAO = 'S' AND B.FLAGSELECAO = 'S' AND D.FLAGSELECAO = 'S'"
                       " AND C.RESTRITO = 'S'  AND C.LIBERADO = 'S' "
                       "   AND A.farpremedic IN (  "
                       "   SELECT farmedicamentosubstancias.farmedsubcodigomed   "
                       "   FROM farmedicamentosubstancias INNER JOIN farsubstancias   "
                       "   ON farmedicamentosubstancias.farmedsubcodigosub = farsubstancias.farsubcodigo  "
                       "   WHERE farsubstancias.oncologico = 'S') "
                       " and A.FARPPRE_ZEROFAB > 0.00  "
                       " order by A.FarPreLabor, A.FarPreMedic, A.FarPreApre ")))
        << qPrintable(all);
    r.priceType = PriceType::PMC;
    // With PMC the positive price condition reads FARPPRE_ZERO instead.
    EXPECT_TRUE(exportQuery(r, {}).contains(QStringLiteral(" and A.FARPPRE_ZERO > 0.00  ")));

    ExportRequest i = defaultRequest(QLatin1Char('I'), false);
    i.parenteral = true;
    // A laboratories-only selection adds just the laboratory mark, and parenteral adds its flag
    // for materials.
    EXPECT_TRUE(exportQuery(i, Selection{false, true, false})
                    .contains(QStringLiteral(" WHERE C.FARMEDTIPO = 'I' AND B.FLAGSELECAO = 'S' AND C.PARENTERAL = 'S' "
                                             " order by")));
}

// The fallback form differs from the main one only in selecting the literal 'TESTE' as TUSS
// instead of A.TUSS.
TEST(ExportQuery, FallbackReplacesOnlyTheColumnList)
{
    ExportRequest r = defaultRequest(QLatin1Char('I'), false);
    r.parenteral = true;
    const QString main = exportQuery(r, {}, QueryForm::Main);
    const QString fallback = exportQuery(r, {}, QueryForm::Fallback);
    EXPECT_TRUE(main.contains(QStringLiteral(", A.TUSS, "))) << qPrintable(main);
    EXPECT_TRUE(fallback.contains(QStringLiteral(", 'TESTE' AS TUSS, "))) << qPrintable(fallback);
    QString placeholder = main;
    placeholder.replace(QStringLiteral(", A.TUSS, "), QStringLiteral(", 'TESTE' AS TUSS, "));
    EXPECT_EQ(fallback, placeholder);
}

// The statement names the columns the lines write and the price choice
// reads, and no other: a price row has some sixty.
TEST(ExportQuery, SelectsOnlyTheColumnsTheRunReads)
{
    // Builds a request from the kind's defaults with the given content and form, then applies one
    // further change.
    auto req = [](QChar kind, Content content, FileType type, auto&& change) {
        ExportRequest r = defaultRequest(kind, false);
        r.content = content;
        r.fileType = type;
        change(r);
        return r;
    };
    auto none = [](ExportRequest&) {};
    struct Case {
        const char* what;
        ExportRequest request;
        QStringList present;
        QStringList absent;
    };
    const QStringList names{"FARLABDESCRICAO", "FARMEDDESCRICAO", "FARAPRDESCRICAO"};
    const QStringList codes{"FARPRELABOR", "FARPREMEDIC", "FARPREAPRE"};
    const QStringList zfPmc{"PMCZF17", "PMCZF17_5", "PMCZF18"};
    // Each case lists columns the run needs and columns it must not select. Names come only with
    // descriptions and codes only with codes. PFAB brings the factory columns, the zone its
    // consumer columns, and only materials read the hierarchy.
    const Case cases[] = {
        {"medicines, code and names, PMC", req(QLatin1Char('M'), Content::CodigoDescricao, FileType::Delimitado, none),
         codes + names
             + QStringList{"FARAPRQTDE", "FARPREEDICAO", "FARPREIPI", "FARPREPORTARIA", "FARPREEAN", "FARPRESTISS",
                           "TUSS", "FARPREALIQ1", "FARPREALIQ2", "FARPREALIQ3", "FARPPRE_DOZE", "FARPPRE_ZERO",
                           "PMC17_5", "FARPREZF", "FARPREGENERICO"},
         zfPmc + QStringList{"FARPREALIQ4", "FARPREHIERARQUIA", "NOVA_ORDEM", "FARPRECGREM", "FARPREEX1"}},
        {"medicines, codes only, factory price",
         req(QLatin1Char('M'), Content::Codigo, FileType::TamanhoFixo,
             [](ExportRequest& r) { r.priceType = PriceType::PFAB; }),
         codes + QStringList{"FARPREALIQ4", "FARPREALIQ5", "FARPREALIQ6", "FARPPRE_ZEROFAB", "FARPPRE_ZFFAB"},
         names + QStringList{"FARPREALIQ1", "FARPPRE_ZERO", "FARPREHIERARQUIA"}},
        {"medicines, names only, without TUSS",
         req(QLatin1Char('M'), Content::Descricao, FileType::Delimitado, [](ExportRequest& r) { r.ean = false; }),
         names + QStringList{"FARPREMEDIC"}, QStringList{"FARPRELABOR", "FARPREAPRE", "TUSS", "FARPREEAN"}},
        {"free-trade zone consumer prices",
         req(QLatin1Char('M'), Content::CodigoDescricao, FileType::Delimitado,
             [](ExportRequest& r) { r.freeTradeZone = true; }),
         zfPmc, QStringList{"PFABZF17"}},
        {"materials read their hierarchy node", req(QLatin1Char('I'), Content::Codigo, FileType::Delimitado, none),
         QStringList{"FARPREHIERARQUIA"}, names},
        {"generic column written only with the option",
         req(QLatin1Char('S'), Content::CodigoDescricao, FileType::Delimitado,
             [](ExportRequest& r) { r.generico = true; }),
         QStringList{"FARPREGENERICO"}, QStringList{"FARPREHIERARQUIA"}},
    };
    for (const Case& c : cases) {
        const QStringList columns = exportColumns(c.request);
        // removeDuplicates returns how many it removed, so zero means no column is named twice.
        EXPECT_EQ(QStringList(columns).removeDuplicates(), 0) << c.what;
        for (const QString& p : c.present)
            EXPECT_TRUE(columns.contains(p)) << c.what << ": " << qPrintable(p);
        for (const QString& a : c.absent)
            EXPECT_FALSE(columns.contains(a)) << c.what << ": " << qPrintable(a);
        // Far fewer than the roughly sixty columns of a price row.
        EXPECT_LT(columns.size(), 30) << c.what;
        const QString sql = exportQuery(c.request, {});
        EXPECT_FALSE(sql.contains(QStringLiteral("A.*"))) << c.what;
        for (const QString& col : columns)
            EXPECT_TRUE(sql.contains(QStringLiteral(".") + col)) << c.what << ": " << qPrintable(col);
    }
}

// Without any restriction the count reads the price table alone by its solution flag. A mark or
// flag switches to the joined form, which ends with the WHERE clause and has no ordering.
TEST(ExportQuery, CountIsExactWhenSomethingRestricts)
{
    ExportRequest r = defaultRequest(QLatin1Char('S'), false);
    EXPECT_EQ(exportCountQuery(r, {}), QStringLiteral("select count(*) from FARPRECOS where FARPREMEDSOLU = 'S'"));
    const QString marked = exportCountQuery(r, Selection{false, true, false});
    // Unlike the export statement, the count has no column list and no order by.
    EXPECT_TRUE(marked.startsWith(QStringLiteral("select count(*)  from farprecos A inner JOIN farlaboratorios B ")));
    EXPECT_TRUE(marked.endsWith(QStringLiteral(" WHERE C.FARMEDTIPO = 'S' AND B.FLAGSELECAO = 'S'")));
    r.kind = QLatin1Char('M');
    r.restrito = true;
    EXPECT_TRUE(exportCountQuery(r, {}).endsWith(QStringLiteral(" AND C.RESTRITO = 'S' ")));
}

// Materials start ordered by description. For medicines the flags add the restricted filter, the
// oncological substance subquery or ordering by NOVA_ORDEM, as the calls below show.
TEST(SelectionLists, QueriesByKindAndOrdering)
{
    EXPECT_EQ(initialProductListQuery(QLatin1Char('I')),
              QStringLiteral(" select * from FARMEDICAMENTOS  where FarMedTipo= 'I'  order by FARMEDDESCRICAO "));
    // For solutions the three flags change nothing: the text equals the initial query.
    EXPECT_EQ(productListQuery(QLatin1Char('S'), true, true, true), initialProductListQuery(QLatin1Char('S')));
    EXPECT_EQ(productListQuery(QLatin1Char('M'), false, false, true),
              QStringLiteral(" select * from FARMEDICAMENTOS  where FarMedTipo='M'    order by NOVA_ORDEM "));
    EXPECT_EQ(productListQuery(QLatin1Char('M'), true, true, false),
              QStringLiteral(" select * from FARMEDICAMENTOS  where FarMedTipo='M'  AND RESTRITO = 'S' "
                             "   AND FARMEDCODIGO IN (  "
                             "   SELECT farmedicamentosubstancias.farmedsubcodigomed  "
                             "   FROM farmedicamentosubstancias INNER JOIN farsubstancias   "
                             "   ON farmedicamentosubstancias.farmedsubcodigosub = farsubstancias.farsubcodigo   "
                             "   WHERE farsubstancias.oncologico =  'S')   "
                             "   order by FARMEDDESCRICAO "));
    EXPECT_TRUE(productListQuery(QLatin1Char('M'), false, true, true, true)
                    .endsWith(QStringLiteral("   order by FARMEDDESCRICAO ")));
    // true orders laboratories by NOVA_ORDEM, false by description.
    EXPECT_EQ(laboratoryListQuery(true), QStringLiteral("select * from FARLABORATORIOS    ORDER BY NOVA_ORDEM"));
    EXPECT_EQ(laboratoryListQuery(false), QStringLiteral("select * from FARLABORATORIOS    ORDER BY FarLabDescricao"));
    EXPECT_EQ(presentationListQuery(false), QStringLiteral("select * from FARAPRESENTACOES  order by FARAPRDESCRICAO"));
    // markStatement writes 'S' or 'N' into the list's mark column for one key.
    EXPECT_EQ(markStatement(SelectionList::Presentations, QStringLiteral("0012"), true),
              QStringLiteral("UPDATE FARAPRESENTACOES SET FLAGSELECAO = 'S' WHERE FARAPRCODIGO = '0012'"));
    EXPECT_EQ(markStatement(SelectionList::Laboratories, QStringLiteral("001"), false),
              QStringLiteral("UPDATE FARLABORATORIOS SET FLAGSELECAO = 'N' WHERE FARLABCODIGO = '001'"));
    // Resetting clears the marks of products, laboratories and presentations, in that order.
    EXPECT_EQ(resetStatements(), (QStringList{QStringLiteral("update FarMedicamentos set Selecao = 'N'"),
                                              QStringLiteral("update FarLaboratorios set FlagSelecao = 'N'"),
                                              QStringLiteral("update FarApresentacoes set FlagSelecao = 'N'")}));
}

} // namespace
} // namespace farq::exporter

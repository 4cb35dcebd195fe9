/*
 * Checks the consult pages' text helpers by calling them with literal inputs: locale-aware money
 * and rate formatting, the right-aligned price and edition columns, dot leaders, the wrapping of a
 * description into a product row by a RowShape, case-insensitive search in a page's text, the
 * caret word, and the text and JSON renderings of a Page. The last test drives writePage over a
 * small two-column DataSet. It shows where group lines fall, how a description wraps at the
 * shape's limit, when caretToStart is set and which requests stopsSilently stops on.
 */
#include "consult/page_lines.h"
#include "consult/page_runner.h"
#include "consult/row_blocks.h"
#include "shell/cipher.h"
#include "support/print_helpers.h"

#include <gtest/gtest.h>

using namespace farq;
using namespace farq::consult;

namespace {
// Brazilian locale: the expectations below use "." to group thousands and "," before the decimals.
const QLocale kBr(QLocale::Portuguese, QLocale::Brazil);
// The C locale groups with "," and puts "." before the decimals, as the expected strings show.
const QLocale kC = QLocale::c();
} // namespace

// Money always has two decimals and grouped thousands. Rounding follows the decimal text, not the
// binary value: 2.675 is stored a little below 2.675 yet gives "2,68", and 999.999 carries into a
// new group as "1.000,00". A result that rounds to zero, such as -0.001, has no minus sign. The
// float case shows that seventeen significant digits are kept and the rest print as zeros.
TEST(MoneyFormat, FollowsThePatternWithRegionalSeparators)
{
    // The locale is held by pointer so each row can refer to one of the two shared constants.
    struct Case {
        double value;
        const QLocale* locale;
        const char* expected;
    } cases[] = {
        {0.0, &kBr, "0,00"},
        {5.0, &kBr, "5,00"},
        {12.345, &kBr, "12,35"},
        {2.675, &kBr, "2,68"}, // the decimal text rounds half up
        {999.999, &kBr, "1.000,00"},
        {1234.5, &kBr, "1.234,50"},
        {1234567.891, &kBr, "1.234.567,89"},
        {123456789.0, &kBr, "123.456.789,00"},
        {-1234.5, &kBr, "-1.234,50"},
        {-0.001, &kBr, "0,00"},
        {1234567.891, &kC, "1,234,567.89"},
        {0.5, &kC, "0.50"},
        // Prices beyond 64-bit integers keep their digits; once they showed
        // as "-92,233,720,368,547,758.-8".
        {1e30, &kC, "1,000,000,000,000,000,000,000,000,000,000.00"},
        {-1e30, &kBr, "-1.000.000.000.000.000.000.000.000.000.000,00"},
        {double(1e30f), &kC, "1,000,000,015,047,466,200,000,000,000,000.00"},
        {1e19, &kC, "10,000,000,000,000,000,000.00"},
    };
    // The value is streamed on failure so a broken row can be found among the many.
    for (const Case& c : cases)
        EXPECT_EQ(formatMoney(c.value, *c.locale), QString::fromUtf8(c.expected)) << c.value;
}

// Rates get exactly one decimal and, unlike money, no grouping: 1234 stays "1234,0" rather than
// "1.234,0".
TEST(RateFormat, OneDecimalWithTheRegionalDecimalSeparatorAndNoGrouping)
{
    EXPECT_EQ(formatRate(18, kBr), QStringLiteral("18,0"));
    EXPECT_EQ(formatRate(17.5, kBr), QStringLiteral("17,5"));
    EXPECT_EQ(formatRate(0, kBr), QStringLiteral("0,0"));
    EXPECT_EQ(formatRate(1234, kBr), QStringLiteral("1234,0"));
    EXPECT_EQ(formatRate(17.5, kC), QStringLiteral("17.5"));
}

// priceField pads on the left to the given width and treats a missing price as zero. A text longer
// than the width is kept whole, so 123456789012 gives an 18-character field in a 12-wide column;
// editionField works the same way with width 5.
TEST(RowColumns, PriceAndEditionAreRightAlignedAndNeverCut)
{
    EXPECT_EQ(priceField(12.5, 12, kBr), QStringLiteral("       12,50"));
    EXPECT_EQ(priceField(std::nullopt, 12, kBr), QStringLiteral("        0,00"));
    EXPECT_EQ(priceField(123456789012.0, 12, kBr), QStringLiteral("123.456.789.012,00"));
    // A one-unit price is padded to exactly the requested 13 characters.
    EXPECT_EQ(priceField(1.0, 13, kBr).size(), 13);
    EXPECT_EQ(editionField(811), QStringLiteral("  811"));
    EXPECT_EQ(editionField(std::nullopt), QStringLiteral("    0"));
    EXPECT_EQ(editionField(1234567), QStringLiteral("1234567"));
}

// withLeader appends dots until the text reaches the width; a text already at or past the width
// comes back unchanged, never cut.
TEST(RowColumns, LeaderFillsWithDotsUpToTheWidthOnly)
{
    EXPECT_EQ(withLeader(QStringLiteral("abc"), 6), QStringLiteral("abc..."));
    EXPECT_EQ(withLeader(QStringLiteral("abcdef"), 6), QStringLiteral("abcdef"));
    EXPECT_EQ(withLeader(QStringLiteral("abcdefg"), 6), QStringLiteral("abcdefg"));
}

// Wrap and leader boundaries for the two row shapes of the product pages.
TEST(RowLines, WrapAndLeaderBoundaries)
{
    // Each shape gives the wrap limit, the leader width and the separator between the edition
    // field and the tail. Medicines wrap and lead at 80. Solutions wrap at 102 but lead only to
    // 78, so an indented description from 79 to 102 long gets neither dots nor a wrap.
    const RowShape medicines{80, 80, QStringLiteral("....")};
    const RowShape solutions{102, 78, QStringLiteral(".....")};
    const QString tail = QStringLiteral("PRICE");
    struct Case {
        const RowShape* shape;
        int length;         // description length
        int lines;          // lines of the row
        int lastDescLength; // indented description on the last line (before dots)
        int editionColumn;  // 1-based column where the edition field starts
    } cases[] = {
        {&medicines, 10, 1, 13, 81},   {&medicines, 77, 1, 80, 81}, // W - 3: exactly W long, no dots
        {&medicines, 78, 2, 4, 81},                                 // indented 81 > L: one character continues
        {&medicines, 85, 2, 11, 81},                                // first 80 on their own line, "   " + 8 more
        {&medicines, 154, 2, 80, 81}, // indented L + W - 3: the continuation is exactly W long
        {&medicines, 155, 2, 81, 82}, // longer: the continuation passes W, no dots
        {&solutions, 75, 1, 78, 79},  // W - 3
        {&solutions, 76, 1, 79, 80},  // 79 to 102 indented: neither leader nor wrap
        {&solutions, 99, 1, 102, 103}, {&solutions, 100, 2, 4, 79}, // indented 103 > L = 102: wraps
    };
    // For medicines at length 10 the indented text is 13 long, so dots run to column 80 and the
    // edition starts at 81. At length 78 the indented text is 81, past 80, so the first line takes
    // 80 characters and the last holds three blanks plus one letter, length 4.
    for (const Case& c : cases) {
        // The description cycles through the alphabet so a split at a wrong position changes the
        // compared text.
        QString desc;
        for (int i = 0; i < c.length; ++i)
            desc += QChar(u'a' + i % 26);
        // 811 is the edition number written into the five-wide edition field.
        const QStringList lines = rowLines(*c.shape, desc, 811, tail);
        ASSERT_EQ(lines.size(), c.lines) << c.length;
        // Every description is indented by three blanks before wrap and leader are measured.
        const QString indented = QStringLiteral("   ") + desc;
        if (c.lines == 2) {
            // The first line of a wrapped row is exactly the first wrapLimit characters of the
            // indented text, with no leader or columns.
            EXPECT_EQ(lines[0], indented.left(c.shape->wrapLimit)) << c.length;
            // The continuation is indented again by three blanks; only its start is compared
            // because the line goes on with dots and columns.
            EXPECT_TRUE(lines[1].startsWith(QStringLiteral("   ") + indented.mid(c.shape->wrapLimit))) << c.length;
        }
        const QString last = lines.last();
        // Dots run from the end of the description to the leader width, none when the description
        // already reaches it: medicines at length 10 give 80 - 13 = 67 dots.
        const int dots = std::max(0, c.shape->leaderWidth - c.lastDescLength);
        EXPECT_EQ(last.mid(c.lastDescLength, dots), QString(dots, QLatin1Char('.'))) << c.length;
        // The edition field starts right after the longer of the description and the leader.
        EXPECT_EQ(last.mid(c.editionColumn - 1, 5), QStringLiteral("  811")) << c.length;
        // Nothing follows the edition field except the shape's separator and the tail.
        EXPECT_EQ(last.mid(c.editionColumn - 1 + 5), c.shape->separator + tail) << c.length;
    }
}

// findInPage returns the index of the first case-insensitive match at or after the given position,
// or nullopt when there is none or the text sought is empty.
TEST(PageText, FindIsCaseInsensitiveFromThePositionOn)
{
    const QString text = QStringLiteral("Laboratório ( ICMS 18,0 % ) \n   Apresentação\nicms no fim");
    // "Laboratório ( " is 14 characters, so the match starts at index 14.
    EXPECT_EQ(findInPage(text, QStringLiteral("icms"), 0), 14);
    // After the first match (selection 14..18) the next one is further on.
    EXPECT_EQ(findInPage(text, QStringLiteral("icms"), 18), text.lastIndexOf(QStringLiteral("icms")));
    // After the last match nothing more is found.
    EXPECT_EQ(findInPage(text, QStringLiteral("ICMS"), text.size() - 3), std::nullopt);
    // The case folding covers accented letters too: "çÃ" finds "çã".
    EXPECT_EQ(findInPage(text, QStringLiteral("apresentaçÃo"), 0), text.indexOf(QStringLiteral("Apresentação")));
    EXPECT_EQ(findInPage(text, QStringLiteral("xyz"), 0), std::nullopt);
    EXPECT_EQ(findInPage(text, QString(), 0), std::nullopt);
}

// Unlike the search, the caret word check is a case-sensitive prefix test, and a text shorter than
// the word never matches.
TEST(PageText, CaretWordIsACaseSensitivePrefix)
{
    EXPECT_TRUE(beginsWithCaretWord(QStringLiteral("Medicamento X"), QStringLiteral("Medicamento")));
    EXPECT_FALSE(beginsWithCaretWord(QStringLiteral("medicamento X"), QStringLiteral("Medicamento")));
    EXPECT_FALSE(beginsWithCaretWord(QStringLiteral("Laboratório ( ICMS"), QStringLiteral("Medicamento")));
    EXPECT_FALSE(beginsWithCaretWord(QStringLiteral("Medic"), QStringLiteral("Medicamento")));
}

// pageAsText ends every line, the last included, with a newline, so an empty page gives an empty
// string. pageAsJson writes one object per line with the keys texto, cor and negrito and escapes
// quotes and backslashes. It maps a heading to normal and bold, a group to azul, a row to normal,
// Red to vermelho and Black to preto.
TEST(PageText, TextAndJsonRenderEveryLine)
{
    Page p;
    p.add(headingLine(QStringLiteral("Laboratório")));
    p.add(groupLine(QStringLiteral("Lab \"A\" ")));
    p.add(rowLine(QStringLiteral("   x\\y")));
    // A line can be added from its text, colour and bold flag directly.
    p.add({QStringLiteral("r"), LineColour::Red, false});
    p.add({QStringLiteral("b"), LineColour::Black, true});
    EXPECT_EQ(pageAsText(p), QStringLiteral("Laboratório\nLab \"A\" \n   x\\y\nr\nb\n"));
    EXPECT_EQ(pageAsJson(p),
              QStringLiteral("[\n"
                             "  {\"texto\": \"Laboratório\", \"cor\": \"normal\", \"negrito\": true},\n"
                             "  {\"texto\": \"Lab \\\"A\\\" \", \"cor\": \"azul\", \"negrito\": false},\n"
                             "  {\"texto\": \"   x\\\\y\", \"cor\": \"normal\", \"negrito\": false},\n"
                             "  {\"texto\": \"r\", \"cor\": \"vermelho\", \"negrito\": false},\n"
                             "  {\"texto\": \"b\", \"cor\": \"preto\", \"negrito\": true}\n"
                             "]\n"));
    // An empty page still gives a well-formed empty array.
    EXPECT_EQ(pageAsJson(Page{}), QStringLiteral("[]\n"));
    EXPECT_EQ(pageAsText(Page{}), QString());
}

// Rows carry a group text in column G and a description in T. A group line precedes each row whose
// group differs from the previous row's. The shape's wrap limit of 12 splits "   linha 1 com
// resto" into "   linha 1 c" and a re-indented "   om resto".
TEST(PageWriter, GroupLinesOnEveryChangeAndTheCaretWord)
{
    DataSet rows(QStringList{"G", "T"});
    for (const char* t : {"linha 0", "linha 1 com resto", "linha 2", "linha 3", "linha 4"})
        rows.appendRow({QString(), QString::fromLatin1(t)});
    const char* groups[] = {"A", "A", "B", "", "A"};
    // The group values are filled in after the rows exist, through the mutable reference rowValues
    // returns.
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows.rowValues(i)[0] = QString::fromLatin1(groups[i]);

    PageDescription page{
        .formClass = "TFFarTeste",
        .lookups = {{.label = QStringLiteral("Teste")}},
        .headings = {{.text = QStringLiteral("Medicamento X")}, {.text = QStringLiteral("   Apresentação")}},
        .group = {.key = [](const RowFacts& f) { return f.text("G"); },
                  .lines = [](const RowFacts& f) { return std::vector<PageLine>{groupLine(f.text("G"))}; }},
        .row = {.description = [](const RowFacts& f) { return f.text("T"); },
                .shape = {.wrapLimit = 12, .leaderWidth = 0, .separator = {}, .editionWidth = 0},
                .columns = [](const RowFacts&) { return QString(); }},
        .caretWord = QStringLiteral("Medicamento"),
    };
    // writePage takes a Crypt; this one is built with false.
    const Crypt clear(false);
    // The request carries one field so stopsSilently lets the page be written.
    const PageRequest request{.fields = {{QStringLiteral("x"), QStringLiteral("1")}}};
    const Page p = writePage(page, request, rows, clear, {});
    QStringList shape;
    // Each line is tagged by how it is drawn: bold lines are headings, blue lines group lines, the
    // rest row lines.
    for (const PageLine& l : p.lines)
        shape << (l.bold ? "H:" : l.colour == LineColour::Blue ? "G:" : "R:") + l.text;
    // An empty group key equals the cleared UltimoGrupo only at the start; after "B" it is a change.
    EXPECT_EQ(shape,
              QStringList({"H:Medicamento X", "H:   Apresentação", "G:A", "R:   linha 0", "R:   linha 1 c",
                           "R:   om resto", "G:B", "R:   linha 2", "G:", "R:   linha 3", "G:A", "R:   linha 4"}));
    // The first heading begins with the caret word "Medicamento", so the flag is set.
    EXPECT_TRUE(p.caretToStart);
    page.caretWord = QStringLiteral("Materiais");
    EXPECT_FALSE(writePage(page, request, rows, clear, {}).caretToStart);
    // With no rows only the two headings are written, and no group line.
    const Page empty = writePage(page, request, DataSet(QStringList{"G", "T"}), clear, {});
    EXPECT_EQ(empty.lines.size(), 2u);
    // An empty search field stops the page writer; a blank is text.
    EXPECT_TRUE(stopsSilently(page, PageRequest{.fields = {{QString(), QStringLiteral("1")}}}));
    EXPECT_TRUE(stopsSilently(page, PageRequest{}));
    // A single blank as the field counts as text, so the writer goes on even with an empty second
    // value.
    EXPECT_FALSE(stopsSilently(page, PageRequest{.fields = {{QStringLiteral(" "), QString()}}}));
}

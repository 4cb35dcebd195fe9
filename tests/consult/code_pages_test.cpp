// The pages of codes (catalogue code, EAN and TISS, TUSS): headings where the
// codes begin, the queries as they are sent, the rows over small fixtures,
// the typed codes' rules, and typed codes that must never reach the engine.
#include "catalogue/edition.h"
#include "consult/page_catalogue.h"
#include "consult/page_runner.h"
#include "shell/cipher.h"
#include "shell/database.h"
#include "support/edition_fixture.h"
#include "support/page_rows.h"
#include "support/print_helpers.h"

#include <gtest/gtest.h>

#include <map>

using namespace farq;
using namespace farq::consult;

namespace {

using PageFn = const PageDescription& (*)();

// ---------------------------------------------------------------- headings

TEST(CodePages, HeadingsStandOverTheirColumns)
{
    // A word expected in a heading line and the column it must start at.
    struct Word {
        const char* text;
        // The test adds 1 to indexOf, so a word that is missing (-1) reads as column 0 and fails.
        int column; // 1-based
    };
    // One heading line of a page: its index among the lines headingLines returns, its exact
    // length, the words it must hold and its colour. Checking the length as well as the words
    // catches blanks added or lost at the end. The EAN page's first heading is an empty line of
    // length 0 that is still bold and Normal.
    struct Case {
        PageFn page;
        std::size_t line;
        int length;
        std::vector<Word> words;
        LineColour colour;
    } cases[] = {
        {medicinesByCode, 0, 11, {{"Laboratório", 1}}, LineColour::Blue},
        {medicinesByCode, 1, 79, {{"Medicamento", 2}, {"Edição", 65}, {"Código", 74}}, LineColour::Red},
        {medicinesByCode, 2, 14, {{"Apresentação", 3}}, LineColour::Black},
        {materialsByCode, 1, 94, {{"Apresentação", 4}, {"Edição", 75}, {"Código", 83}}, LineColour::Normal},
        {solutionsByCode, 1, 81, {{"Apresentação", 4}, {"Edição", 63}, {"Código", 76}}, LineColour::Normal},
        {medicinesByEan, 0, 0, {}, LineColour::Normal},
        {medicinesByEan, 2, 12, {{"Medicamento", 2}}, LineColour::Blue},
        {medicinesByEan, 3, 96, {{"Apresentação", 4}, {"EAN", 79}, {"TISS", 93}}, LineColour::Blue},
        {searchByTiss, 3, 99, {{"Apresentação", 4}, {"EAN", 81}, {"TISS", 96}}, LineColour::Blue},
        {materialsByTiss, 1, 95, {{"Apresentação", 4}, {"Tiss", 92}}, LineColour::Normal},
        {solutionsByTiss, 1, 83, {{"Apresentação", 4}, {"Tiss", 80}}, LineColour::Normal},
        {tussListing, 1, 84, {{"Edição", 65}, {"Código TUSS", 74}}, LineColour::Red},
        {tussListing, 2, 14, {{"Apresentação", 3}}, LineColour::Black},
        {searchByTuss, 3, 99, {{"EAN", 81}, {"TUSS", 96}}, LineColour::Blue},
    };
    for (const Case& c : cases) {
        const PageDescription& page = c.page();
        const std::vector<PageLine> lines = headingLines(page, {}, nullptr, false);
        // ASSERT stops the test here, so lines[c.line] is never read past the end.
        ASSERT_LT(c.line, lines.size()) << page.formClass;
        const PageLine& l = lines[c.line];
        EXPECT_EQ(l.text.size(), c.length) << page.formClass << " " << l.text;
        for (const Word& w : c.words)
            EXPECT_EQ(l.text.indexOf(QString::fromUtf8(w.text)) + 1, w.column) << page.formClass << " " << w.text;
        EXPECT_EQ(l.colour, c.colour) << page.formClass << " " << c.line;
        // Every heading line checked is bold, the empty one included.
        EXPECT_TRUE(l.bold) << page.formClass << " " << c.line;
    }
    // The EAN / TISS pages have four heading lines, the others two or three.
    EXPECT_EQ(headingLines(medicinesByEan(), {}, nullptr, false).size(), 4u);
    EXPECT_EQ(headingLines(materialsByTiss(), {}, nullptr, false).size(), 2u);
    EXPECT_EQ(headingLines(tussListing(), {}, nullptr, false).size(), 3u);
}

// ---------------------------------------------------------------- queries

FieldChoice entry(const char* code) { return {QStringLiteral("nome"), QString::fromLatin1(code)}; }

TEST(CodePages, QueriesAreSentAsTheWindowsSendThem)
{
    // The base texts, blank for blank.
    struct Base {
        PageFn page;
        int length;
        const char* ends;
    } bases[] = {
        {medicinesByCode, 286, "FARPPRE_DOZEfab  from farprecos  where farpremedsolu = 'M' "},
        {materialsByCode, 311, "FARPPRE_DOZEFAB from farprecos  where farpremedsolu = 'I' "},
        {solutionsByCode, 223, "FARPRESTISS  from farprecos  where farpremedsolu  = 'S' "},
        {medicinesByEan, 177, "FARPRESTISS  from farprecos  where farpremedsolu = 'M' "},
        {searchByTiss, 173, "FARPRESTISS  from farprecos  where farpremedsolu = "},
        {materialsByTiss, 203, ",         farprehierarquia  from farprecos  where farpremedsolu = 'I' "},
        {solutionsByTiss, 177, "FARPRESTISS  from farprecos  where FARPREMEDSOLU = 'S' "},
        {tussListing, 288, "FARPPRE_DOZEfab, TUSS  from farprecos  where farpremedsolu = "},
        {searchByTuss, 173, "FARPRESTISS  from farprecos  where farpremedsolu = "},
    };
    for (const Base& b : bases) {
        EXPECT_EQ(b.page().query.base.size(), b.length) << b.page().formClass;
        EXPECT_TRUE(b.page().query.base.endsWith(QString::fromLatin1(b.ends))) << b.page().formClass;
    }

    // What follows the base for the choices of the strip.
    struct Case {
        PageFn page;
        std::vector<FieldChoice> fields;
        // For searchByTiss the typed text is padded with zeros to ten characters ("123" becomes
        // '0000000123', and " 123" keeps its blank as '000000 123'). An eleven-character code is
        // sent whole, and a quote is doubled after padding ("1'2" becomes '00000001''2'). TUSS is
        // sent as typed, with only quotes doubled, so "%_'" becomes '%_'''.
        bool coded;
        const char* tail;
        // Left empty for pages of one family. On tussListing and the search pages it supplies the
        // 'M', 'I' or 'S' literal that follows the base.
        QChar family = {};
    } cases[] = {
        {medicinesByCode, {}, true, " ORDER BY NOVA_ORDEM "},
        {medicinesByCode, {}, false, " order by farmeddescricao "},
        {medicinesByCode, {entry("00001")}, false, " and farpremedic = '00001' order by farmeddescricao "},
        // No blank before the laboratory filter, after the product's quote or the base's blank.
        {medicinesByCode, {{}, entry("C1 ")}, true, "and farprelabor = 'C1 ' ORDER BY NOVA_ORDEM "},
        {medicinesByCode,
         {entry("00001"), entry("001")},
         true,
         " and farpremedic = '00001'and farprelabor = '001' ORDER BY NOVA_ORDEM "},
        {materialsByCode,
         {entry("00004"), entry("001")},
         true,
         " and farpremedic = '00004'and farprelabor = '001' ORDER BY NOVA_ORDEM"},
        {materialsByCode, {}, false, " ORDER BY farlabdescricao, faraprdescricao "},
        {solutionsByCode,
         {entry("00005"), entry("001")},
         false,
         " and farpremedic = '00005' and farprelabor = '001' ORDER BY farmeddescricao "},
        {medicinesByEan,
         {entry("00001"), entry("001")},
         true,
         " and farpremedic = '00001' and farprelabor = '001' ORDER BY NOVA_ORDEM "},
        {medicinesByEan, {}, false, " ORDER BY farmeddescricao "},
        {materialsByTiss,
         {entry("00004"), entry("001")},
         false,
         " and farpremedic = '00004'and farprelabor = '001' ORDER BY farlabdescricao, faraprdescricao "},
        {solutionsByTiss, {{}, entry("001")}, true, "and farprelabor = '001' ORDER BY NOVA_ORDEM"},
        {solutionsByTiss, {}, false, " ORDER BY farmeddescricao "},
        // Text that names no entry filters by an empty code.
        {solutionsByTiss, {{QStringLiteral("xyz"), QString()}}, true, " and farpremedic = '' ORDER BY NOVA_ORDEM"},
        // The family of the run follows the base as a literal.
        {tussListing,
         {entry("C2"), entry("C1 ")},
         false,
         "'I' and farpremedic = 'C2'and farprelabor = 'C1 ' order by farmeddescricao ",
         QLatin1Char('I')},
        {tussListing, {}, true, "'S' ORDER BY NOVA_ORDEM ", QLatin1Char('S')},
        // Typed codes: no order clause; TISS with its zeros, TUSS as typed.
        {searchByTiss, {{QStringLiteral("123"), {}}}, true, "'M' AND  FARPRESTISS = '0000000123'", QLatin1Char('M')},
        {searchByTiss, {}, false, "'S' AND  FARPRESTISS = '0000000000'", QLatin1Char('S')},
        {searchByTiss, {{QStringLiteral(" 123"), {}}}, true, "'I' AND  FARPRESTISS = '000000 123'", QLatin1Char('I')},
        {searchByTiss,
         {{QStringLiteral("12345678901"), {}}},
         true,
         "'M' AND  FARPRESTISS = '12345678901'",
         QLatin1Char('M')},
        {searchByTiss, {{QStringLiteral("1'2"), {}}}, true, "'M' AND  FARPRESTISS = '00000001''2'", QLatin1Char('M')},
        {searchByTuss, {{QStringLiteral(" 10101012"), {}}}, false, "'M' AND  TUSS = ' 10101012'", QLatin1Char('M')},
        {searchByTuss, {}, true, "'S' AND  TUSS = ''", QLatin1Char('S')},
        {searchByTuss, {{QStringLiteral("%_'"), {}}}, true, "'I' AND  TUSS = '%_'''", QLatin1Char('I')},
    };
    for (const Case& c : cases) {
        const PageDescription& page = c.page();
        PageInputs inputs;
        inputs.fields = c.fields;
        inputs.family = c.family;
        // No page data is loaded, so the request comes from the inputs alone. That is enough here
        // because every field carries its code.
        const PageRequest r = resolveRequest(page, PageData{}, inputs);
        // None of these requests stops before its query, so each one reaches priceQuery's text.
        EXPECT_FALSE(stopsSilently(page, r)) << page.formClass;
        // The texts are compared as std::string so a failure shows both texts.
        EXPECT_EQ(priceQuery(page, r, c.coded).toStdString(),
                  (page.query.base + QString::fromUtf8(c.tail)).toStdString())
            << page.formClass;
    }
}

TEST(CodePages, ListsFollowTheFamilyThePageWasOpenedFor)
{
    // On the TUSS listing, lookup 0 lists products and lookup 1 lists laboratories. Both follow
    // the family the page was opened for.
    const Lookup& products = tussListing().lookups.at(0);
    const Lookup& laboratories = tussListing().lookups.at(1);
    // For each family, the products field's label and list filter on FarMedTipo. The laboratory
    // list filters on that family's own flag column: FarLabMed, FarLabmat or FarLabSOL.
    struct Case {
        char family;
        const char* label;
        const char* products;
        const char* laboratories;
    } cases[] = {
        {'M', "Medicamento", "select * from FARMEDICAMENTOS where FarMedTipo=  'M' order by farmeddescricao",
         "select * from FARLABORATORIOS  where FarLabMed = 'S'   ORDER BY FarLabDescricao"},
        {'I', "Material", "select * from FARMEDICAMENTOS where FarMedTipo=  'I' order by farmeddescricao",
         "select * from FARLABORATORIOS  where FarLabmat = 'S'   ORDER BY FarLabDescricao"},
        {'S', "Solução", "select * from FARMEDICAMENTOS where FarMedTipo=  'S' order by farmeddescricao",
         "select * from FARLABORATORIOS  where FarLabSOL = 'S'   ORDER BY FarLabDescricao"},
    };
    for (const Case& c : cases) {
        const QChar f = QLatin1Char(c.family);
        EXPECT_EQ(fieldLabel(products, f), QString::fromUtf8(c.label));
        EXPECT_EQ(fieldLabel(laboratories, f), QStringLiteral("Laboratório"));
        EXPECT_EQ(listQuery(products, false, f), QString::fromUtf8(c.products));
        EXPECT_EQ(listQuery(laboratories, false, f), QString::fromUtf8(c.laboratories));
        // With the coded flag true, the laboratory list keeps its family filter but orders by
        // NOVA_ORDEM.
        EXPECT_TRUE(listQuery(laboratories, true, f).endsWith(QLatin1String("'S'   ORDER BY NOVA_ORDEM")));
    }
    // Pages of one family keep their one text, whatever family is passed.
    struct Fixed {
        PageFn page;
        const char* label;
        const char* products;
        const char* laboratories;
    } fixed[] = {
        {medicinesByCode, "Medicamento", "select * from FARMEDICAMENTOS where FarMedTipo='M'  order by farmeddescricao",
         "select * from FARLABORATORIOS  where FarLabMed = 'S'   ORDER BY FarLabDescricao"},
        {materialsByCode, "Material", "select * from FARMEDICAMENTOS where FarMedTipo='I'  order by farmeddescricao",
         "select * from FARLABORATORIOS    ORDER BY FarLabDescricao"},
        {solutionsByCode, "Solução", "select * from FARMEDICAMENTOS where FarMedTipo='S'  order by farmeddescricao",
         "select farlabcodigo, farlabdescricao from FARLABORATORIOS    ORDER BY FarLabDescricao"},
        {medicinesByEan, "Medicamento", "select * from FARMEDICAMENTOS where FarMedTipo='M'  order by farmeddescricao",
         "select * from FARLABORATORIOS  where FarLabMed = 'S'   ORDER BY FarLabDescricao"},
        {materialsByTiss, "Material", "select * from FARMEDICAMENTOS where FarMedTipo='I'  order by farmeddescricao",
         "select A.farlabcodigo,A.farlabdescricao from farlaboratorios A  Order by A.farlabdescricao"},
        {solutionsByTiss, "Solução", "select * from FARMEDICAMENTOS where FarMedTipo='S'  order by farmeddescricao",
         "select * from FARLABORATORIOS    ORDER BY FarLabDescricao"},
    };
    for (const Fixed& c : fixed) {
        const PageDescription& page = c.page();
        EXPECT_EQ(fieldLabel(page.lookups.at(0), QLatin1Char('S')), QString::fromUtf8(c.label)) << page.formClass;
        EXPECT_EQ(listQuery(page.lookups.at(0), false, QLatin1Char('S')), QString::fromUtf8(c.products))
            << page.formClass;
        // 'M' is passed on purpose: the materials and solutions laboratory lists still carry no
        // medicines filter.
        EXPECT_EQ(listQuery(page.lookups.at(1), false, QLatin1Char('M')), QString::fromUtf8(c.laboratories))
            << page.formClass;
        // Without a family argument, the coded laboratory list of every fixed page ends in its
        // NOVA_ORDEM order.
        EXPECT_TRUE(listQuery(page.lookups.at(1), true).endsWith(QLatin1String("  ORDER BY NOVA_ORDEM")))
            << page.formClass;
    }
}

TEST(CodePages, TypedCodesAreCompletedAndCheckedBeforeTheSearch)
{
    const Lookup& tiss = searchByTiss().lookups.at(0);
    const Lookup& tuss = searchByTuss().lookups.at(0);
    // What was typed, the code normalisedCode turns it into, and whether canMatch lets that code
    // be searched. TISS is left-padded with zeros to ten and never cut, so eleven characters
    // cannot match. Trailing blanks do not count against the width. TUSS gets no zeros and matches
    // up to 50 characters. A character with no Windows-1252 byte, such as ✓, an emoji or NUL,
    // cannot match, while € can.
    struct Case {
        const Lookup& field;
        QString typed;
        QString searched;
        bool matchable;
    } cases[] = {
        {tiss, QString(), QStringLiteral("0000000000"), true},
        {tiss, QStringLiteral("123"), QStringLiteral("0000000123"), true},
        {tiss, QStringLiteral(" 123"), QStringLiteral("000000 123"), true},
        {tiss, QStringLiteral("0000000123"), QStringLiteral("0000000123"), true},
        {tiss, QStringLiteral("12345678901"), QStringLiteral("12345678901"),
         false}, // never cut; longer than the column
        {tiss, QStringLiteral("0000000123   "), QStringLiteral("0000000123   "), true}, // trailing blanks are not seen
        {tiss, QStringLiteral("12✓"), QStringLiteral("000000012✓"), false},
        {tuss, QStringLiteral("123"), QStringLiteral("123"), true}, // no zeros
        {tuss, QStringLiteral(" 123 "), QStringLiteral(" 123 "), true},
        {tuss, QString(50, QLatin1Char('9')), QString(50, QLatin1Char('9')), true},
        {tuss, QString(51, QLatin1Char('9')), QString(51, QLatin1Char('9')), false},
        {tuss, QStringLiteral("9") + QString(60, QLatin1Char(' ')), QStringLiteral("9") + QString(60, QLatin1Char(' ')),
         true},
        {tuss, QStringLiteral("€ 1"), QStringLiteral("€ 1"), true}, // a Windows-1252 character
        {tuss, QStringLiteral("1✓"), QStringLiteral("1✓"), false},
        {tuss, QStringLiteral("1😀"), QStringLiteral("1😀"), false},
        {tuss, QString(QChar(0)) + QStringLiteral("1"), QString(QChar(0)) + QStringLiteral("1"), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(normalisedCode(c.field, c.typed), c.searched) << c.typed;
        EXPECT_EQ(canMatch(c.field, c.searched), c.matchable) << c.typed;
    }
    // What lies beyond the column is blanks only: the literal stops at the column's width.
    PageInputs in;
    // Built as a '9' followed by 60 blanks: 61 characters, over the 50 the TUSS column holds.
    in.fields = {{QStringLiteral("9") + QString(60, QLatin1Char(' ')), {}}};
    const PageRequest r = resolveRequest(searchByTuss(), PageData{}, in);
    EXPECT_EQ(r.fields.at(0).text.size(), 61); // the field keeps what was typed
    // The literal is cut to the column's 50 characters, a '9' and 49 blanks. Only blanks are
    // dropped, so the search is unchanged.
    EXPECT_TRUE(priceQuery(searchByTuss(), r, true)
                    .endsWith(QStringLiteral(" AND  TUSS = '9") + QString(49, QLatin1Char(' ')) + QLatin1Char('\'')));
}

// ---------------------------------------------------------------- rows

const QStringList kColumns = {
    "FARLABDESCRICAO", "FARMEDDESCRICAO",  "FARAPRDESCRICAO", "FARPREEDICAO", "FARPRELABOR", "FARPREMEDIC",
    "FARPREAPRE",      "FARPREHIERARQUIA", "FARPREEAN",       "FARPRESTISS",  "TUSS"};

// A row with every column of kColumns set. Its codes have their stored blanks: laboratory "C1 "
// (3), product "C1   " (5), presentation "K1  " (4), EAN padded to 13, TISS to 10 and TUSS to 10.
// It also sets edition 812 and hierarchy 12.
std::map<QString, Value> codeRow(const char* lab, const char* product, const char* presentation,
                                 std::map<QString, Value> changes = {})
{
    std::map<QString, Value> r{{"FARLABDESCRICAO", QString::fromUtf8(lab)},
                               {"FARMEDDESCRICAO", QString::fromUtf8(product)},
                               {"FARAPRDESCRICAO", QString::fromUtf8(presentation)},
                               {"FARPREEDICAO", 812},
                               {"FARPRELABOR", "C1 "},
                               {"FARPREMEDIC", "C1   "},
                               {"FARPREAPRE", "K1  "},
                               {"FARPREHIERARQUIA", 12},
                               {"FARPREEAN", "7891         "},
                               {"FARPRESTISS", "123       "},
                               {"TUSS", "10101012  "}};
    // Each change overrides its column by name. A change to Value() leaves that column with no
    // value.
    for (auto& [k, v] : changes)
        r[k] = v;
    return r;
}

DataSet rowsOf(const std::vector<test::Fields>& rows) { return test::rowsOf(kColumns, rows); }

// Writes the page over the given rows with an empty request and no oncology context. It keeps only
// the lines after the headings.
std::vector<PageLine> rowLinesOf(PageFn page, const DataSet& rows)
{
    const Crypt clear;
    const Page p = writePage(page(), PageRequest{}, rows, clear, price::OncologyContext{});
    // The number of heading descriptions is taken as the number of heading lines written before
    // the rows.
    const std::size_t headings = page().headings.size();
    // The count is cast to ptrdiff_t because iterator arithmetic takes a signed difference.
    return {p.lines.begin() + std::ptrdiff_t(headings), p.lines.end()};
}

PageLine normal(const QString& text) { return rowLine(text); }
PageLine normal(const char* text) { return rowLine(QString::fromUtf8(text)); }
// A laboratory group line, which is bold only where the page asks for it.
PageLine blue(const char* text, bool bold = false) { return {QString::fromUtf8(text), LineColour::Blue, bold}; }
// A text and dots up to a column.
QString dotted(const char* text, int column) { return withLeader(QString::fromUtf8(text), column); }

TEST(CodePages, CodesStandAsStoredAfterTheirRows)
{
    // Laboratories alternate in the order of the rows: a group line at every
    // change; the product line before every row, also for the same product.
    const DataSet rows = rowsOf({
        codeRow("Lab A ", " Dipirona ", " Gotas "),
        codeRow("Lab A ", "Dipirona", "Comprimido", {{"FARPREAPRE", "K2  "}, {"FARPREEDICAO", 12345}}),
        codeRow("Lab B", "Dipirona", "Xarope"),
        codeRow("Lab A ", "Dipirona", "Ampola"),
    });
    // Three dots follow the edition field, then six more, then the laboratory, product and
    // presentation codes joined by dots. Each code keeps its stored trailing blanks.
    const QString code = QStringLiteral("......C1 .C1   .K1  "); // the code as stored, blanks and all
    // The laboratory is written as stored, trailing blank included. The product and the
    // presentation are trimmed and indented one and two blanks: " Dipirona " becomes " Dipirona".
    // The edition is right-aligned in five places, so 812 gives "  812" and 12345 fills them. A
    // group line comes at every change of laboratory, Lab A again after Lab B, and the product
    // line repeats before every row.
    EXPECT_EQ(rowLinesOf(medicinesByCode, rows),
              (std::vector<PageLine>{
                  blue("Lab A "), // the laboratory as stored
                  normal(" Dipirona"),
                  normal(dotted("  Gotas", 62) + QStringLiteral("  812") + code),
                  normal(" Dipirona"),
                  normal(dotted("  Comprimido", 62) + QStringLiteral("12345......C1 .C1   .K2  ")),
                  blue("Lab B"),
                  normal(" Dipirona"),
                  normal(dotted("  Xarope", 62) + QStringLiteral("  812") + code),
                  blue("Lab A "),
                  normal(" Dipirona"),
                  normal(dotted("  Ampola", 62) + QStringLiteral("  812") + code),
              }));
    // The listing of TUSS codes: the laboratory in bold, the product only
    // after a new laboratory or when it changes.
    const DataSet tuss = rowsOf({
        codeRow("Lab A", "Dipirona", "Gotas"),
        codeRow("Lab A", "Dipirona", "Ampola", {{"TUSS", Value()}}),
        codeRow("Lab A", "Paracetamol", "Gotas"),
        codeRow("Lab B", "Paracetamol", "Gotas"),
    });
    const QString gotas = dotted("  Gotas", 62) + QStringLiteral("  812......10101012  ");
    // Here the product line appears only after a new laboratory or when the product changes. A row
    // with no TUSS value ends right after the dots that follow the edition.
    EXPECT_EQ(rowLinesOf(tussListing, tuss), (std::vector<PageLine>{
                                                 blue("Lab A", true),
                                                 normal(" Dipirona"),
                                                 normal(gotas),
                                                 normal(dotted("  Ampola", 62) + QStringLiteral("  812......")),
                                                 normal(" Paracetamol"),
                                                 normal(gotas),
                                                 blue("Lab B", true),
                                                 normal(" Paracetamol"),
                                                 normal(gotas),
                                             }));
}

TEST(CodePages, HierarchyFollowsTheMaterialsCodeUnlessItReadsZero)
{
    const DataSet rows = rowsOf({
        codeRow("Lab", "Luva", "Par", {{"FARPREHIERARQUIA", 0}}),
        codeRow("Lab", "Luva", "Caixa", {{"FARPREHIERARQUIA", Value()}}),
        codeRow("Lab", "Luva", "Fardo", {{"FARPREHIERARQUIA", 12}, {"FARPREEDICAO", 12345}}),
    });
    // Materials indent the presentation three blanks, put dots to column 76 and give the edition
    // four places, so 812 reads " 812" and 12345 is written whole. After the codes, a hierarchy of
    // 0 adds nothing, no value adds a lone ".", and 12 adds ".12".
    EXPECT_EQ(rowLinesOf(materialsByCode, rows),
              (std::vector<PageLine>{
                  blue("Lab"),
                  normal(dotted("   Par", 76) + QStringLiteral(" 812..C1 .C1   .K1  ")),
                  normal(dotted("   Caixa", 76) + QStringLiteral(" 812..C1 .C1   .K1  .")), // no value: a lone "."
                  normal(dotted("   Fardo", 76) + QStringLiteral("12345..C1 .C1   .K1  .12")),
              }));
}

TEST(CodePages, EanAndTissColumnsKeepTheirPlaces)
{
    // The first row has no laboratory: no group line. A missing or blank EAN
    // leaves fifteen blanks before the TISS code (column 96); a missing TISS
    // code leaves the EAN and two blanks.
    const DataSet rows = rowsOf({
        codeRow("", "Dipirona", "Gotas", {{"FARPREEAN", Value()}}),
        codeRow("Lab", "Dipirona", "Gotas", {{"FARPREEAN", QString(13, QLatin1Char(' '))}}),
        codeRow("Lab", "Dipirona", "Gotas", {{"FARPREEAN", "7890000000001"}, {"FARPRESTISS", Value()}}),
    });
    // On the EAN page the dots run to column 80, where the EAN field begins.
    const QString gotas = dotted("  Gotas", 80);
    const QString noEan = gotas + QString(15, QLatin1Char(' ')) + QStringLiteral("123       ");
    // The 80 dotted characters plus 15 blanks put the TISS code at index 95, which is column 96.
    EXPECT_EQ(noEan.indexOf(QLatin1String("123")) + 1, 96);
    // The row with an empty laboratory gets no group line. The second row's "Lab" gets one, and
    // the third row, with the same laboratory, gets only its product line.
    EXPECT_EQ(rowLinesOf(medicinesByEan, rows), (std::vector<PageLine>{
                                                    normal(" Dipirona"),
                                                    normal(noEan),
                                                    blue("Lab"),
                                                    normal(" Dipirona"),
                                                    normal(noEan),
                                                    normal(" Dipirona"),
                                                    normal(gotas + QStringLiteral("7890000000001  ")),
                                                }));

    // The shorter TISS lines: dots to column 90 (materials) or 78 (solutions), a blank, the code.
    const DataSet one = rowsOf({codeRow("Lab", "Soro", "Bolsa")});
    EXPECT_EQ(rowLinesOf(materialsByTiss, one).back().text, dotted("   Bolsa", 90) + QStringLiteral(" 123       "));
    // Solution pages write product and presentation on one line, joined by " - ".
    EXPECT_EQ(rowLinesOf(solutionsByTiss, one).back().text,
              dotted("   Soro - Bolsa", 78) + QStringLiteral(" 123       "));
    // The solutions code page puts dots to 62, then "  812", then eight dots before the codes.
    EXPECT_EQ(rowLinesOf(solutionsByCode, one).back().text,
              dotted("   Soro - Bolsa", 62) + QStringLiteral("  812........C1 .C1   .K1  "));
}

// ---------------------------------------------------------------- on an edition

class CodeSearch : public ::testing::Test {
protected:
    // Each test gets its own copy of a generated edition with the extra code rows, so changes made
    // by a test stay in that copy.
    void SetUp() override
    {
        gen::GeneratorOptions o = test::clearEdition();
        o.codeRows = true;
        edition.open(test::editionCopy(o));
        // The observer records every SQL text sent to the engine. BadCodes uses it to tell whether
        // a page was written without querying.
        edition.db().setStatementObserver([this](EditionDatabase::Sent, const QString& sql) { sent << sql; });
    }
    // The presentations found (their lines after the headings' four).
    QStringList found(const PageDescription& page, const QString& typed, char family)
    {
        PageInputs in;
        // The typed text serves as both the field's text and its code, as a typed search field
        // does.
        in.fields = {{typed, typed}};
        in.family = QLatin1Char(family);
        const std::optional<Page> p = runPage(edition, page, resolveRequest(page, PageData{}, in));
        // A missing page is reported, and the loop below then returns an empty list.
        EXPECT_TRUE(p);
        QStringList out;
        // The first four lines are the headings. Presentation lines are the ones that start with
        // two blanks, and the text before the first dot, trimmed, is the presentation's name.
        for (std::size_t i = 4; p && i < p->lines.size(); ++i)
            if (p->lines[i].text.startsWith(QLatin1String("  ")))
                out << p->lines[i].text.section(QLatin1Char('.'), 0, 0).trimmed();
        return out;
    }
    Edition edition;
    QStringList sent;
};

TEST_F(CodeSearch, CodesAreFoundExactlyAsTheirRulesSay)
{
    // The presentations each typed code must find in this edition. The TISS search pads with
    // zeros, so a stored "123" is never found as itself, and a trailing blank is ignored. The TUSS
    // search is exact: a leading blank changes the match, trailing blanks do not, no zeros are
    // added, and a medicine's code is not found under family 'I'.
    struct Case {
        PageFn page;
        char family;
        QString typed;
        QStringList presentations;
    } cases[] = {
        // TISS: zeros in front up to ten; the stored "123" itself is not found.
        {searchByTiss, 'M', QString::fromLatin1(gen::known::kTissTyped), {"Comprimido de EAN curto"}},
        {searchByTiss, 'I', QStringLiteral("0000000123"), {"Unidade de hierarquia zero"}},
        {searchByTiss, 'S', QStringLiteral("123"), {"Bolsa de TISS comum"}},
        {searchByTiss, 'M', QStringLiteral("0000000123 "), {"Comprimido de EAN curto"}},
        // TUSS: exact; a leading blank matters, trailing blanks do not.
        {searchByTuss,
         'M',
         QString::fromLatin1(gen::known::kTussMedicine),
         {"Comprimido de EAN curto", "Xarope de TUSS repetido"}},
        {searchByTuss, 'M', QStringLiteral(" 10101012"), {"Comprimido sem EAN"}},
        {searchByTuss,
         'M',
         QStringLiteral("10101012") + QString(70, QLatin1Char(' ')),
         {"Comprimido de EAN curto", "Xarope de TUSS repetido"}},
        {searchByTuss, 'I', QString::fromLatin1(gen::known::kTussMedicine), {}}, // another family's code
        {searchByTuss, 'M', QStringLiteral("0010101012"), {}},                   // no zeros added
    };
    for (const Case& c : cases) {
        QStringList got = found(c.page(), c.typed, c.family);
        // The names are sorted so the order of rows does not matter.
        got.sort();
        EXPECT_EQ(got, c.presentations) << c.page().formClass << " " << c.family << " \"" << c.typed << "\"";
    }
}

TEST_F(CodeSearch, BadCodesFindNothingAndNeverReachTheEngineAsSql)
{
    // The row count taken before the runs shows that none of the hostile texts deleted anything.
    const DataSet before = edition.db().query(QStringLiteral("select count(*) as N from FARPRECOS"));
    struct Case {
        PageFn page;
        QString typed;
        // Quotes, %, _ and SQL fragments are sent, but as literals that match nothing. Codes too
        // long for the column or with a character outside Windows-1252 are refused before any SQL
        // is sent.
        bool queried; // false: the page is written without asking the engine
    } cases[] = {
        {searchByTuss, QStringLiteral("10101012' or '1'='1"), true},
        {searchByTuss, QStringLiteral("'; delete from FARPRECOS; --"), true},
        {searchByTuss, QStringLiteral("%"), true},
        {searchByTuss, QStringLiteral("1010101_"), true},
        {searchByTiss, QStringLiteral("%123"), true},
        {searchByTiss, QStringLiteral("1' or '1'='1"), false}, // longer than the column
        {searchByTuss, QString(51, QLatin1Char('1')), false},
        {searchByTuss, QStringLiteral("1010101✓"), false},
        {searchByTiss, QStringLiteral("123😀"), false},
    };
    for (const Case& c : cases) {
        // The record is cleared so each case sees only the statements it caused.
        sent.clear();
        EXPECT_TRUE(found(c.page(), c.typed, 'M').isEmpty()) << c.typed;
        EXPECT_EQ(!sent.isEmpty(), c.queried) << c.typed;
    }
    // A character with no Windows-1252 byte is never searched as another one:
    // the codec would send "?" in its place.
    edition.db().execute(QStringLiteral("UPDATE FARPRECOS SET TUSS = '1010101?' WHERE TUSS = '10101012'"));
    // canMatch refuses ✓, so the search finds nothing instead of matching the "?" rows.
    EXPECT_TRUE(found(searchByTuss(), QStringLiteral("1010101✓"), 'M').isEmpty());
    // Typing the "?" itself finds both changed rows.
    EXPECT_EQ(found(searchByTuss(), QStringLiteral("1010101?"), 'M').size(), 2);
    EXPECT_EQ(edition.db().query(QStringLiteral("select count(*) as N from FARPRECOS")).row(0).integer("N"),
              before.row(0).integer("N"));
}

} // namespace

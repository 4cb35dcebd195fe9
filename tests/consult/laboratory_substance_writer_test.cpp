// The laboratory and substance pages' writer over rows held in memory:
// headings, the product and substance groups with their generic and
// oncological lines, the substance page's row layout and query, and the
// substance page's text file.
#include "consult/page_catalogue.h"
#include "consult/page_print.h"
#include "consult/page_runner.h"
#include "consult/row_rules.h"
#include "consult/substance_list.h"
#include "shell/cipher.h"
#include "shell/codec.h"
#include "support/page_rows.h"
#include "support/print_helpers.h"

#include <gtest/gtest.h>

#include <map>

using namespace farq;
using namespace farq::consult;
using price::PriceType;
using price::StateRecord;

namespace {

// Brazilian locale for writePage, giving decimal commas and dot thousands, as in "1.017,00".
const QLocale kBr(QLocale::Portuguese, QLocale::Brazil);

using test::Fields;
using test::state;

// A price row of FARPRECOS (lab pages) or of the substance page's query:
// every price column carries a value that names it.
Fields priceRow(const QString& product, const QString& apr, Fields changes = {})
{
    Fields r{{"FARPRELABOR", "001"},       {"FARPREMEDIC", "00001"},      {"FARPREAPRE", "0001"},
             {"FARPREEDICAO", 811},        {"FARPREGENERICO", "N"},       {"FARPREALIQ1", 118.0},
             {"FARPREALIQ2", 117.0},       {"FARPREALIQ3", 120.0},        {"FARPREALIQ4", 218.0},
             {"FARPREALIQ5", 217.0},       {"FARPREALIQ6", 220.0},        {"FARPPRE_DOZE", 112.0},
             {"FARPPRE_ZERO", 100.5},      {"FARPPRE_DOZEFAB", 212.0},    {"FARPPRE_ZEROFAB", 200.5},
             {"FARPRE_DOZE", 112.0},       {"FARPRE_ZERO", 100.5},        {"FARPRE_DOZEFAB", 212.0},
             {"FARPRE_ZEROFAB", 200.5},    {"FARPREEX6", 106.0},          {"PMC17_5", 117.5},
             {"PFAB17_5", 217.5},          {"FARPREZF", 150.0},           {"FARPPRE_ZFFAB", 250.0},
             {"PMCZF17", 1017.0},          {"PMCZF17_5", 1017.5},         {"PMCZF18", 1018.0},
             {"PFABZF17", 2017.0},         {"PFABZF17_5", 2017.5},        {"PFABZF18", 2018.0},
             {"FARPREIPI", 12.0},          {"FARLABDESCRICAO", "Lab Um"}, {"FARAPRDESCRICAO", apr},
             {"FARMEDDESCRICAO", product}, {"FARSUBDESCRICAO", "Cafeína"}};
    for (auto& [k, v] : changes)
        r[k] = v;
    return r;
}

// The column set comes from a row with empty names. Every row built by priceRow with the default
// keys then fits the same columns.
DataSet rowsOf(const std::vector<Fields>& rows)
{
    return test::rowsOf(test::columnsOf(priceRow(QString(), QString())), rows);
}

// Oncology context in which the state exempts, and the listed product codes are the oncological
// ones.
price::OncologyContext exempting(std::initializer_list<const char*> products)
{
    price::OncologyContext c;
    c.stateExempts = true;
    for (const char* p : products)
        c.oncologicalProducts.insert(QString::fromLatin1(p));
    return c;
}

// Builds a request with only the main field filled (code "001"), the other fields left default.
// Crypt defaults to the uncoded form.
Page write(const PageDescription& page, const StateRecord& st, PriceType type, const std::vector<Fields>& rows,
           const price::OncologyContext& onco = {}, const Crypt& crypt = Crypt(false))
{
    PageRequest r;
    // Sized to the page's lookups so the mainField index below is valid on every page.
    r.fields.resize(page.lookups.size());
    r.fields[std::size_t(page.mainField)] = {QStringLiteral("escolha"), QStringLiteral("001")};
    r.state = st;
    r.type = type;
    return writePage(page, r, rowsOf(rows), crypt, onco, kBr);
}

// The group lines of a page (blue), in order.
QStringList groupLines(const Page& p)
{
    QStringList out;
    for (const PageLine& l : p.lines)
        if (l.colour == LineColour::Blue)
            out << l.text;
    return out;
}

// The two pages differ only in the capital O of "Oncológico".
const QString kOncoLab = QStringLiteral("Medicamento oncológico ( ICMS 0 % )");
const QString kOncoSubs = QStringLiteral("Medicamento Oncológico ( ICMS 0 % )");

} // namespace

// secondLength is the width of the column heading line. The ZF form adds 26 characters on every
// page (101 to 127, 113 to 139, 100 to 126) for its extra price columns.
TEST(LaboratoryPages, HeadingsTellThePageTheRateAndTheFreeTradeZoneForm)
{
    struct Case {
        const PageDescription& page;
        StateRecord st;
        const char* first;
        int secondLength;
    } cases[] = {
        {medicinesByLaboratory(), state("SP", 18), "Medicamento  ( ICMS 18,0 % )", 101},
        {medicinesByLaboratory(), state("RO", 17.5), "Medicamento  ( ICMS 17,5 % )", 101},
        {medicinesByLaboratory(), state("ZF", 18), "Medicamento  ( ICMS 18,0 % )", 127},
        {medicinesByLaboratory(), state("MG", 18, 12), "Medicamento  ( ICMS 18,0 % )", 101},
        {materialsByLaboratory(), state("SP", 18), "Materiais", 113},
        {materialsByLaboratory(), state("ZF", 18), "Materiais", 139},
        {solutionsByLaboratory(), state("SP", 18), "Solução", 100},
        {solutionsByLaboratory(), state("ZF", 18), "Solução", 126},
    };
    for (const Case& c : cases) {
        // With no rows the page holds only its two heading lines.
        const Page p = write(c.page, c.st, PriceType::PMC, {});
        ASSERT_EQ(p.lines.size(), 2u) << c.page.formClass;
        EXPECT_EQ(p.lines[0], headingLine(QString::fromUtf8(c.first))) << c.page.formClass;
        EXPECT_TRUE(p.lines[1].bold);
        EXPECT_EQ(p.lines[1].text.size(), c.secondLength) << c.page.formClass << " " << c.st.estado;
        EXPECT_TRUE(p.lines[1].text.startsWith(QStringLiteral("   Apresentação")));
        // Each page begins with its caret word: the caret goes to the start.
        EXPECT_TRUE(p.caretToStart) << c.page.formClass;
    }
    // "Edição" at column 83 (81 on the solutions page), the prices ending at 101 / 100.
    EXPECT_EQ(write(medicinesByLaboratory(), state("SP", 18), PriceType::PMC, {}).lines[1].text.indexOf("Edição"), 82);
    EXPECT_EQ(write(solutionsByLaboratory(), state("SP", 18), PriceType::PMC, {}).lines[1].text.indexOf("Edição"), 80);
    EXPECT_TRUE(write(solutionsByLaboratory(), state("ZF", 18), PriceType::PMC, {})
                    .lines[1]
                    .text.endsWith(QStringLiteral("Edição     Preço 17%  Preço 17.5%    Preço 18%")));
}

// Each case gives the rows, the state and the price type, then the expected blue lines. Only the
// first row of a group decides its suffix and whether an oncological line follows.
TEST(LaboratoryPages, MedicineGroupLinesFollowTheGroupsFirstRow)
{
    const Fields plain = priceRow("Dipirona", "A");
    const Fields generic = priceRow("Dipirona", "A", {{"FARPREGENERICO", "S"}});
    const Fields genericLower = priceRow("Dipirona", "A", {{"FARPREGENERICO", "s"}});
    const Fields onco = priceRow("Cisplatina", "A", {{"FARPREMEDIC", "00002"}});
    const Fields oncoGeneric = priceRow("Cisplatina", "A", {{"FARPREMEDIC", "00002"}, {"FARPREGENERICO", "S"}});
    const Fields oncoNoZero = priceRow("Cisplatina", "A", {{"FARPREMEDIC", "00002"}, {"FARPPRE_ZERO", 0.0}});
    struct Case {
        const char* name;
        StateRecord st;
        PriceType type;
        std::vector<Fields> rows;
        QStringList groups;
    } cases[] = {
        {"generic in a generic-rate state", state("MG", 18, 12), PriceType::PMC, {generic}, {"Dipirona ( ICMS 12 % )"}},
        {"lower-case mark is not generic here", state("MG", 18, 12), PriceType::PMC, {genericLower}, {"Dipirona"}},
        {"no generic rate", state("SP", 18), PriceType::PMC, {generic}, {"Dipirona"}},
        {"generic rate rounding to 0", state("XX", 18, 0.5), PriceType::PMC, {generic}, {"Dipirona"}},
        {"generic only on a later row", state("MG", 18, 12), PriceType::PMC, {plain, generic}, {"Dipirona"}},
        {"generic first row, plain later",
         state("MG", 18, 12),
         PriceType::PMC,
         {generic, plain},
         {"Dipirona ( ICMS 12 % )"}},
        {"oncological in an exempting state",
         state("RJ", 20, 0, "S"),
         PriceType::PMC,
         {onco},
         {"Cisplatina", kOncoLab}},
        {"generic and oncological: no suffix",
         state("RJ", 20, 12, "S"),
         PriceType::PMC,
         {oncoGeneric},
         {"Cisplatina", kOncoLab}},
        {"oncological first row without a 0 % price",
         state("RJ", 20, 0, "S"),
         PriceType::PMC,
         {oncoNoZero, onco},
         {"Cisplatina"}},
        {"oncological with both boxes unchecked", state("RJ", 20, 0, "S"), PriceType::None, {onco}, {"Cisplatina"}},
        {"a group for each product",
         state("RJ", 20, 0, "S"),
         PriceType::PMC,
         {plain, plain, onco, plain},
         {"Dipirona", "Cisplatina", kOncoLab, "Dipirona"}},
    };
    for (const Case& c : cases) {
        // Every case exempts product 00002, which only the Cisplatina rows carry.
        const Page p = write(medicinesByLaboratory(), c.st, c.type, c.rows, exempting({"00002"}));
        EXPECT_EQ(groupLines(p), c.groups) << c.name;
    }
}

// With one generic row, the fourth line is its presentation. It is followed by the edition and, on
// the solutions page, a five-dot separator instead of four.
TEST(LaboratoryPages, RowsCarryTheVariantsPriceOrTheZfColumns)
{
    const std::vector<Fields> rows{priceRow("Produto", "Apresentação", {{"FARPREGENERICO", "S"}})};
    struct Case {
        const PageDescription& page;
        StateRecord st;
        PriceType type;
        const char* tail; // after the edition and the separator
    } cases[] = {
        {medicinesByLaboratory(), state("SP", 18), PriceType::PMC, "....      118,00"},
        {medicinesByLaboratory(), state("SP", 18), PriceType::PFAB, "....      218,00"},
        {medicinesByLaboratory(), state("SP", 18), PriceType::None, "....        0,00"},
        {medicinesByLaboratory(), state("MG", 18, 12), PriceType::PMC, "....      112,00"},
        {medicinesByLaboratory(), state("PR", 19), PriceType::PFAB, "....      220,00"},
        {medicinesByLaboratory(), state("ZF", 18), PriceType::PMC, "....    1.017,00     1.017,50     1.018,00"},
        {medicinesByLaboratory(), state("ZF", 18), PriceType::None, "....    2.017,00     2.017,50     2.018,00"},
        {materialsByLaboratory(), state("RO", 17.5), PriceType::PMC, "....      217,50       12,00"},
        {materialsByLaboratory(), state("MG", 18, 12), PriceType::PMC, "....      218,00       12,00"},
        {materialsByLaboratory(), state("ZF", 18), PriceType::PMC,
         "....    2.017,00     2.017,50     2.018,00       12,00"},
        {solutionsByLaboratory(), state("SP", 18), PriceType::PMC, ".....      218,00"},
        {solutionsByLaboratory(), state("ZF", 18), PriceType::PMC, ".....    2.017,00     2.017,50     2.018,00"},
    };
    for (const Case& c : cases) {
        const Page p = write(c.page, c.st, c.type, rows);
        ASSERT_EQ(p.lines.size(), 4u) << c.page.formClass;
        const QString& row = p.lines[3].text;
        // Width the presentation text is padded to with dots by withLeader; the edition starts
        // right after it.
        const int w = c.page.row.shape.leaderWidth;
        EXPECT_EQ(row.left(w), withLeader(QStringLiteral("   Apresentação"), w)) << c.page.formClass;
        EXPECT_EQ(row.mid(w), QStringLiteral("  811") + QString::fromUtf8(c.tail))
            << c.page.formClass << " " << c.st.estado;
    }
}

TEST(LaboratoryPages, CodedNamesAreDecodedBeforeGrouping)
{
    // The two rows code the same product name with start values 7 and 200, which yields different
    // coded text. The page decodes before grouping, so only one group line appears.
    const Crypt coded(true);
    auto code = [](const char* t) { return QString::fromLatin1(encodeDescription(toCp1252(QString::fromUtf8(t)), 7)); };
    // The same product coded with two start values: one group.
    const std::vector<Fields> rows{
        priceRow(code("Soro Glicosado"), code("Bolsa 500 ml")),
        priceRow(QString::fromLatin1(encodeDescription(toCp1252(QStringLiteral("Soro Glicosado")), 200)),
                 code("Bolsa 1000 ml"))};
    const Page p = write(solutionsByLaboratory(), state("SP", 18), PriceType::PFAB, rows, {}, coded);
    EXPECT_EQ(groupLines(p), QStringList{"Soro Glicosado"});
    // Two headings, one group line and two presentation lines.
    ASSERT_EQ(p.lines.size(), 5u);
    EXPECT_TRUE(p.lines[3].text.startsWith(QStringLiteral("   Bolsa 500 ml....")));
}

// The group key is product, trimmed laboratory and substance. Rows a and labBlanks fall into one
// group, while the last row a starts a new one because other groups came between.
TEST(SubstancePage, GroupKeyAndLineOfProductLaboratoryAndSubstance)
{
    const Fields a = priceRow("Cafeína com Codeína", "A", {{"FARSUBDESCRICAO", "Cafeína   "}});
    const Fields aCodeina = priceRow("Cafeína com Codeína", "A", {{"FARSUBDESCRICAO", "Codeína"}});
    const Fields otherLab =
        priceRow("Cafeína com Codeína", "B", {{"FARLABDESCRICAO", "Lab Dois"}, {"FARSUBDESCRICAO", "Cafeína"}});
    // The laboratory is trimmed in the key, not in the line.
    const Fields labBlanks =
        priceRow("Cafeína com Codeína", "C", {{"FARLABDESCRICAO", "Lab Um  "}, {"FARSUBDESCRICAO", "Cafeína"}});
    const Page p =
        write(medicinesBySubstance(), state("SP", 18), PriceType::PMC, {a, labBlanks, aCodeina, otherLab, a});
    // Substance padding is gone in the line: "Cafeína   " prints as "- Cafeína".
    EXPECT_EQ(groupLines(p), (QStringList{" Cafeína com Codeína     ( Lab Um )  - Cafeína",
                                          " Cafeína com Codeína     ( Lab Um )  - Codeína",
                                          " Cafeína com Codeína     ( Lab Dois )  - Cafeína",
                                          " Cafeína com Codeína     ( Lab Um )  - Cafeína"}));
    // One presentation line per row.
    EXPECT_EQ(p.lines.size(), 2u + 4u + 5u);
}

// On this page the first row's price comes from other columns: a generic at MG's 12 % reads
// FARPREEX6 106,00, and an exempt oncological reads FARPRE_ZERO 100,50. ZF reads FARPREZF 150,00,
// and a rate like 25 % with no matching column prints 0,00.
TEST(SubstancePage, GenericAndOncologicalGroupLinesOfTheGroupsFirstRow)
{
    const Fields generic = priceRow("Paracetamol", "A", {{"FARPREGENERICO", "S"}});
    const Fields genericLower = priceRow("Paracetamol", "A", {{"FARPREGENERICO", "s"}});
    const Fields onco = priceRow("Cisplatina", "A", {{"FARPREMEDIC", "00002"}, {"FARPREGENERICO", "S"}});
    // Zeroes FARPRE_ZERO, not the FARPPRE_ZERO used on laboratory pages, so the oncological line
    // is dropped and RJ at 20 % reads FARPREALIQ3's 120,00.
    const Fields oncoNoZero = priceRow("Cisplatina", "A", {{"FARPREMEDIC", "00002"}, {"FARPRE_ZERO", 0.0}});
    const QString p = QStringLiteral(" Paracetamol     ( Lab Um )  - Cafeína");
    const QString c = QStringLiteral(" Cisplatina     ( Lab Um )  - Cafeína");
    struct Case {
        const char* name;
        StateRecord st;
        std::vector<Fields> rows;
        QStringList groups;
        const char* price; // of the first row
    } cases[] = {
        {"generic, generic rate", state("MG", 18, 12), {generic}, {p + " ( ICMS 12 % )"}, "106,00"},
        {"lower-case mark", state("MG", 18, 12), {genericLower}, {p}, "118,00"},
        {"generic without a generic rate", state("SP", 18), {generic}, {p}, "118,00"},
        {"oncological generic in an exempting state", state("RJ", 20, 12, "S"), {onco}, {c, kOncoSubs}, "100,50"},
        {"oncological without a 0 % price", state("RJ", 20, 0, "S"), {oncoNoZero, onco}, {c}, "120,00"},
        {"17.5 % takes the 18 % column", state("RO", 17.5), {genericLower}, {p}, "118,00"},
        {"a rate of no step prints 0,00", state("XV", 25), {genericLower}, {p}, "0,00"},
        {"ZF over the rate", state("ZF", 18), {genericLower}, {p}, "150,00"},
    };
    for (const Case& k : cases) {
        const Page page = write(medicinesBySubstance(), k.st, PriceType::PMC, k.rows, exempting({"00002"}));
        EXPECT_EQ(groupLines(page), k.groups) << k.name;
        // The first presentation line follows the two headings and all the group lines.
        const PageLine& firstRow = page.lines[2 + std::size_t(k.groups.size())];
        // The leading space keeps "0,00" from matching inside "100,00" or "120,00".
        EXPECT_TRUE(firstRow.text.endsWith(QStringLiteral(" ") + QString::fromUtf8(k.price)))
            << k.name << firstRow.text;
    }
}

TEST(SubstancePage, HeadingsAndPresentationLinesOnTheBoundaries)
{
    // Text of exactly the given length, cycling a to z.
    auto descriptionOf = [](int length) {
        QString t;
        for (int i = 0; t.size() < length; ++i)
            t += QChar(u'a' + i % 26);
        return t;
    };
    // T is the indented text: 71, 72, 73, 102 and 103 characters.
    std::vector<Fields> rows;
    // T counts the three-blank indent, so each description is T - 3 long.
    for (int t : {71, 72, 73, 102, 103})
        rows.push_back(priceRow("Produto", descriptionOf(t - 3)));
    const Page p = write(medicinesBySubstance(), state("SP", 18), PriceType::PFAB, rows);
    // Two headings, one group and six presentation lines, because the 103-character one takes two
    // lines.
    ASSERT_EQ(p.lines.size(), 2u + 1u + 6u);
    EXPECT_EQ(p.lines[0], headingLine(QStringLiteral(" Medicamento / Laboratório / Substância ( ICMS 18,0 % )")));
    // Heading width 105: "   Apresentação" is 15 characters plus 90 blanks.
    EXPECT_EQ(p.lines[1], headingLine(QStringLiteral("   Apresentação") + QString(90, QLatin1Char(' '))));
    EXPECT_EQ(p.lines[1].text.size(), 105);
    const QString tail = QStringLiteral("  811...      218,00");
    // At T = 71, one dot fills up to 72 before the edition's two blanks. At T = 72 none is needed,
    // and "811" starts at 3 + 69 + 2 = 74.
    EXPECT_EQ(p.lines[3].text, QStringLiteral("   ") + descriptionOf(68) + QStringLiteral(".") + tail);
    EXPECT_EQ(p.lines[4].text, QStringLiteral("   ") + descriptionOf(69) + tail); // no dots: edition at 73
    EXPECT_EQ(p.lines[4].text.indexOf(QStringLiteral("811")), 74);
    EXPECT_EQ(p.lines[5].text, QStringLiteral("   ") + descriptionOf(70) + tail); // neither padded nor wrapped
    EXPECT_EQ(p.lines[6].text, QStringLiteral("   ") + descriptionOf(99) + tail);
    // 103: a line of 102, then "   ", the 103rd character, 68 dots, edition, "..." and price.
    EXPECT_EQ(p.lines[7].text, QStringLiteral("   ") + descriptionOf(99));
    // The second line is 3 + 1 + 68 = 72 wide, the same leader width as the T = 72 row.
    EXPECT_EQ(p.lines[8].text,
              QStringLiteral("   ") + descriptionOf(100).right(1) + QString(68, QLatin1Char('.')) + tail);
    // The page begins with a blank: the caret is not moved to the start.
    EXPECT_FALSE(p.caretToStart);
}

TEST(SubstancePage, QueryFiltersByProductThenSubstanceAsLiterals)
{
    const PageDescription& page = medicinesBySubstance();
    // The main field is the substance combo, the strip's first field.
    EXPECT_STREQ(page.lookups[std::size_t(page.mainField)].objectName, "wwDBLookupCombo2");
    struct Case {
        FieldChoice substance, product;
        bool coded;
        // Coded editions order by NOVA_ORDEM and clear ones by farmeddescricao. The product filter
        // always comes before the substance filter.
        const char* tail;
    } cases[] = {
        {{}, {}, true, " order by NOVA_ORDEM"},
        {{}, {}, false, " order by farmeddescricao"},
        {{"Cafeína", "21"}, {}, true, " and farmedsubcodigosub = '21' order by NOVA_ORDEM"},
        {{}, {"Cafeína com Codeína", "A0004"}, false, " and farpremedic = 'A0004' order by farmeddescricao"},
        {{"Cafeína", "21"},
         {"Cafeína com Codeína", "A0004"},
         true,
         " and farpremedic = 'A0004' and farmedsubcodigosub = '21' order by NOVA_ORDEM"},
        // Text that names no entry: an empty code, no row matches.
        {{"xyz", ""}, {}, true, " and farmedsubcodigosub = '' order by NOVA_ORDEM"},
        {{}, {"x", "0'1"}, true, " and farpremedic = '0''1' order by NOVA_ORDEM"},
    };
    for (const Case& c : cases) {
        PageRequest r;
        r.fields = {c.substance, c.product};
        // Unlike the laboratory pages, this page runs even with both fields empty.
        EXPECT_FALSE(stopsSilently(page, r));
        EXPECT_EQ(priceQuery(page, r, c.coded), page.query.base + QString::fromUtf8(c.tail));
    }
    // Compared character for character, including the CRLF and double blanks of the stored
    // queries.
    EXPECT_EQ(listQuery(page.lookups[0], true),
              QStringLiteral("select * from FARSUBSTANCIAS \r\norder by FARSUBDESCRICAO"));
    EXPECT_EQ(listQuery(page.lookups[1], false),
              QStringLiteral("select * from FARMEDICAMENTOS where FarMedTipo='M'  order by farmeddescricao"));
}

TEST(LaboratoryPages, ListAndPriceQueries)
{
    struct Case {
        const PageDescription& page;
        bool coded;
        const char* list;
        const char* prices;
    } cases[] = {
        {medicinesByLaboratory(), true, "select * from FARLABORATORIOS  where FarLabMed = 'S'   ORDER BY NOVA_ORDEM",
         "select * from FARPRECOS where FarPreMedSolu = 'M'  AND FARPRELABOR =  '001' ORDER BY NOVA_ORDEM"},
        {medicinesByLaboratory(), false,
         "select * from FARLABORATORIOS  where FarLabMed = 'S'   ORDER BY FarLabDescricao",
         "select * from FARPRECOS where FarPreMedSolu = 'M'  AND FARPRELABOR =  '001' ORDER BY FarPreLabor, "
         "FarMedDescricao,FarAprDescricao"},
        {materialsByLaboratory(), false,
         "select * from FARLABORATORIOS  where FarLabmat = 'S'   ORDER BY FarLabDescricao",
         "select * from FARPRECOS where FarPreMedSolu = 'I'  AND FARPRELABOR =  '001'  order by FarPreLabor, "
         "FarMedDescricao, FarAprDescricao"},
        {solutionsByLaboratory(), false,
         "select * from FARLABORATORIOS  where FarLabSOL = 'S'   ORDER BY FarLabDescricao",
         "select * from FARPRECOS where FarPreMedSolu = 'S'  AND FARPRELABOR =  '001' ORDER BY FarPreLabor, "
         "FarMedDescricao,FarAprDescricao"},
        {solutionsByLaboratory(), true, "select * from FARLABORATORIOS  where FarLabSOL = 'S'   ORDER BY NOVA_ORDEM",
         "select * from FARPRECOS where FarPreMedSolu = 'S'  AND FARPRELABOR =  '001' ORDER BY NOVA_ORDEM"},
    };
    for (const Case& c : cases) {
        PageRequest r;
        // Laboratory pages have a single lookup, so one field is enough.
        r.fields = {{QStringLiteral("Lab"), QStringLiteral("001")}};
        EXPECT_EQ(listQuery(c.page.lookups[0], c.coded), QString::fromLatin1(c.list)) << c.page.formClass;
        EXPECT_EQ(priceQuery(c.page, r, c.coded), QString::fromLatin1(c.prices)) << c.page.formClass;
        // An empty field stops the page silently.
        EXPECT_TRUE(stopsSilently(c.page, PageRequest{})) << c.page.formClass;
    }
}

TEST(SubstanceList, QueryLinesAndFilters)
{
    // The part before the first CRLF, the fixed select and join text.
    const QString base = substanceListQuery({}, {}).section(QStringLiteral("\r\n"), 0, 0);
    EXPECT_TRUE(base.startsWith(QStringLiteral(" SELECT       farprecossubstancias.farprelabor,")));
    EXPECT_TRUE(base.endsWith(QStringLiteral("ON farprecossubstancias.farprelabor = farlaboratorios.farlabcodigo ")));
    const QString order = QStringLiteral(" order by farmedicamentos.farmeddescricao");
    // With no filters, the base is followed only by the order line.
    EXPECT_EQ(substanceListQuery({}, {}), base + "\r\n" + order);
    // The first argument is the product and the second the substance. Each filter gets its own
    // CRLF-ended line, product first.
    EXPECT_EQ(substanceListQuery({"Cafeína com Codeína", "A0004"}, {"Cafeína", "21"}),
              base
                  + "\r\n and farprecossubstancias.farpremedic = 'A0004'\r\n"
                    " and farprecossubstancias.farmedsubcodigosub = '21'\r\n"
                  + order);
    // Only the code enters the query, so the quote in the name is dropped and the one in "2'1" is
    // doubled.
    EXPECT_EQ(substanceListQuery({}, {"O'Neil", "2'1"}),
              base + "\r\n and farprecossubstancias.farmedsubcodigosub = '2''1'\r\n" + order);
    // Through the page: the product field is the second of the strip.
    PageRequest r;
    r.fields = {{"Cafeína", "21"}, {}};
    // The page passes its first field, the substance, as the second argument.
    EXPECT_EQ(medicinesBySubstance().textList.query(r), substanceListQuery({}, {"Cafeína", "21"}));
    EXPECT_TRUE(writesTextList(medicinesBySubstance()));
    EXPECT_FALSE(writesTextList(medicinesByLaboratory()));
}

TEST(SubstanceList, TenQuotedFieldsWindows1252AndCrLf)
{
    // Nine columns become ten fields: the eighth joins laboratory, product and presentation codes
    // with dots, keeping the trailing blank, as in "001.A0004.C001 ".
    const QStringList columns{"FARPRELABOR",     "FARLABDESCRICAO", "FARPREMEDIC", "FARMEDDESCRICAO", "FARPREAPRE",
                              "FARAPRDESCRICAO", "FARPREEAN",       "FARPRESTISS", "SUBSTANCIA"};
    auto code = [](const char* t) {
        return QString::fromLatin1(encodeDescription(toCp1252(QString::fromUtf8(t)), 33));
    };
    // Names are stored coded with start value 33. Codes and the substance stay plain.
    DataSet coded(columns);
    coded.appendRow({"001", code("Laboratório D'Ávila"), "A0004", code("Remédio \"forte\""), "C001 ",
                     code("Cápsula 10 mg"), "7890000000001", Value(), "Cafeína   "});
    coded.appendRow({"002", code("Lab"), "00001", code("X"), "0001 ", code("Y"), "", "0090000007", "Codeína"});
    const QByteArray bytes = substanceListBytes(coded, Crypt(true));
    // Each field is quoted and followed by ";", and every record ends in CRLF, the last one
    // included. The null FARPRESTISS prints as "", and the quotes inside a name appear in the
    // output unchanged.
    const QByteArray expected = toCp1252(
        QStringLiteral("\"001\";\"Laboratório D'Ávila\";\"A0004\";\"Remédio \"forte\"\";\"Cafeína   \";\"C001 \";"
                       "\"Cápsula 10 mg\";\"001.A0004.C001 \";\"7890000000001\";\"\"\r\n"
                       "\"002\";\"Lab\";\"00001\";\"X\";\"Codeína\";\"0001 \";\"Y\";\"002.00001.0001 \";\"\";"
                       "\"0090000007\"\r\n"));
    EXPECT_EQ(bytes, expected);
    // One byte per character: "ó" is 0xF3.
    EXPECT_TRUE(bytes.contains("Laborat\xF3rio"));
    // No rows give no bytes at all, with no heading line.
    EXPECT_EQ(substanceListBytes(DataSet(columns), Crypt(true)), QByteArray());
}

TEST(LaboratoryAndSubstancePages, PrintFormsAndSearchText)
{
    // points is the point size of the print's detail font, 8 on the materials print and 9 on the
    // others.
    struct Case {
        const PageDescription& page;
        const char* form;
        const char* subtitle;
        double points;
    } cases[] = {
        {medicinesByLaboratory(), "TFFarConsMedLabRel", "Medicamentos por Laboratório", 9},
        {materialsByLaboratory(), "TFFarConsMatLabRel", "Materiais por Laboratório", 8},
        {solutionsByLaboratory(), "TFFarConsSolLabRel", "Soluções por Laboratório", 9},
        {medicinesBySubstance(), "TFFarConsMedSubsRel", "Medicamentos por Substâncias", 9},
    };
    for (const Case& c : cases) {
        PageRequest r;
        // Every field first gets another value, so the search text can only come from the main
        // field set next.
        r.fields.resize(c.page.lookups.size(), {QStringLiteral("outro campo"), QStringLiteral("1")});
        r.fields[std::size_t(c.page.mainField)] = {QStringLiteral("Cisplatina"), QStringLiteral("13")};
        // The page text "linha" and edition 811 are arbitrary; only the form, subtitle, font and
        // search text are checked.
        const print::PrintJob job = pagePrintJob(c.page, r, QStringLiteral("linha"), 811, QDate(2026, 11, 1));
        ASSERT_TRUE(job.form) << c.form;
        EXPECT_STREQ(job.form->name, c.form);
        EXPECT_EQ(print::printSubtitle(*job.form, job.tag), QString::fromUtf8(c.subtitle));
        EXPECT_EQ(job.form->layout.detail.pointSize(), c.points) << c.form;
        // The main field's text: the laboratory, or the substance.
        EXPECT_EQ(job.searchText, QStringLiteral("Cisplatina")) << c.form;
    }
}

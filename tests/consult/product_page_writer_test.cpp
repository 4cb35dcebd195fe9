// The product pages' writer over rows held in memory: headings, row layouts,
// the ZF forms, groups and decoding.
#include "consult/material_hierarchy.h"
#include "consult/page_catalogue.h"
#include "consult/page_runner.h"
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

// Brazilian formats use a comma for decimals and a dot for thousands, as in "1.017,00".
const QLocale kBr(QLocale::Portuguese, QLocale::Brazil);

// The column order that rowsOf gives every data set; priceRow fills each of these names.
const QStringList kColumns = {
    "FARPRELABOR",   "FARPREMEDIC",     "FARPREAPRE",      "FARPREEDICAO",    "FARPREGENERICO",  "FARPREALIQ1",
    "FARPREALIQ2",   "FARPREALIQ3",     "FARPREALIQ4",     "FARPREALIQ5",     "FARPREALIQ6",     "FARPPRE_DOZE",
    "FARPPRE_ZERO",  "FARPPRE_DOZEFAB", "FARPPRE_ZEROFAB", "PMC17_5",         "PFAB17_5",        "FARPREZF",
    "FARPPRE_ZFFAB", "PMCZF17",         "PMCZF17_5",       "PMCZF18",         "PFABZF17",        "PFABZF17_5",
    "PFABZF18",      "FARPREIPI",       "FARLABDESCRICAO", "FARAPRDESCRICAO", "FARMEDDESCRICAO", "FARPREHIERARQUIA"};

// One price row: every price column carries a value that names it (PMC
// columns 1xx, PFAB columns 2xx, ZF columns 1017.. / 2017..).
std::map<QString, Value> priceRow(const QString& lab, const QString& apr, std::map<QString, Value> changes = {})
{
    // Each price column has its own value, so the price on a written line shows which column the
    // writer read. The tests read ALIQ1 118 and ALIQ4 218 at 18 %, ALIQ3 120 and ALIQ6 220 at 19
    // %, PMC17_5 117.5 at 17.5 %, and FARPPRE_ZERO 100.5 for an oncological row. FARPREEDICAO 811
    // is the edition field each row shows.
    std::map<QString, Value> r{{"FARPRELABOR", "001"},
                               {"FARPREMEDIC", "00001"},
                               {"FARPREAPRE", "0001"},
                               {"FARPREEDICAO", 811},
                               {"FARPREGENERICO", "N"},
                               {"FARPREALIQ1", 118.0},
                               {"FARPREALIQ2", 117.0},
                               {"FARPREALIQ3", 120.0},
                               {"FARPREALIQ4", 218.0},
                               {"FARPREALIQ5", 217.0},
                               {"FARPREALIQ6", 220.0},
                               {"FARPPRE_DOZE", 112.0},
                               {"FARPPRE_ZERO", 100.5},
                               {"FARPPRE_DOZEFAB", 212.0},
                               {"FARPPRE_ZEROFAB", 200.5},
                               {"PMC17_5", 117.5},
                               {"PFAB17_5", 217.5},
                               {"FARPREZF", 150.0},
                               {"FARPPRE_ZFFAB", 250.0},
                               {"PMCZF17", 1017.0},
                               {"PMCZF17_5", 1017.5},
                               {"PMCZF18", 1018.0},
                               {"PFABZF17", 2017.0},
                               {"PFABZF17_5", 2017.5},
                               {"PFABZF18", 2018.0},
                               {"FARPREIPI", 12.0},
                               {"FARLABDESCRICAO", lab},
                               {"FARAPRDESCRICAO", apr},
                               {"FARMEDDESCRICAO", "Produto"},
                               {"FARPREHIERARQUIA", 0}};
    // Applied last, so a change replaces the default value of that column.
    for (auto& [k, v] : changes)
        r[k] = v;
    return r;
}

// Binds the shared helper to kColumns, so each test passes only its row maps.
DataSet rowsOf(const std::vector<test::Fields>& rows) { return test::rowsOf(kColumns, rows); }
using test::state;

const PageDescription& medicines() { return medicinesByProduct(); }
const PageDescription& materials() { return materialsByProduct(); }
const PageDescription& solutions() { return solutionsByProduct(); }

// The field's name is fixed as "Produto"; only the code, state and price type vary.
PageRequest request(const QString& code, const StateRecord& st = {}, PriceType type = PriceType::PMC)
{
    PageRequest r;
    r.fields = {{QStringLiteral("Produto"), code}};
    r.state = st;
    r.type = type;
    return r;
}

Page write(const PageDescription& page, const StateRecord& st, PriceType type, const DataSet& rows,
           const price::OncologyContext& onco = {}, const Crypt& crypt = Crypt(false))
{
    // Always asks for code 00001. The default Crypt(false) leaves descriptions as stored, and the
    // default context has no oncological products.
    return writePage(page, request(QStringLiteral("00001"), st, type), rows, crypt, onco, kBr);
}

// Heading line 2 as written, or its free-trade-zone form.
QString heading2(const PageDescription& page, bool zf = false)
{
    const HeadingLine& h = page.headings.back();
    // Falls back to the written text when the page has no ZF form, so solutions give the same line
    // for both flags.
    return zf && !h.zf.isEmpty() ? h.zf : h.text;
}

// In the medicines row, index 89 is the leader's 80 characters, "  811" (5) and "...." (4), so
// what remains is the 12-character price field.
QString tailAfterDots(const QString& line, int w) { return line.mid(w); }

price::OncologyContext exempting(std::initializer_list<const char*> products)
{
    price::OncologyContext c;
    // Both are needed: the state must exempt and the product code must be listed.
    c.stateExempts = true;
    for (const char* p : products)
        c.oncologicalProducts.insert(QString::fromLatin1(p));
    return c;
}

} // namespace

TEST(MedicinesPage, HeadingLineOneTellsTheRateTheGenericOrTheOncologicalExemption)
{
    const auto generic = priceRow("Lab", "Apr", {{"FARPREGENERICO", "S"}});
    const auto genericLower = priceRow("Lab", "Apr", {{"FARPREGENERICO", "s"}});
    const auto plain = priceRow("Lab", "Apr");
    const auto onco = priceRow("Lab", "Apr", {{"FARPREMEDIC", "00002"}});
    const auto oncoNoZero = priceRow("Lab", "Apr", {{"FARPREMEDIC", "00002"}, {"FARPPRE_ZERO", 0.0}});
    struct Case {
        const char* name;
        StateRecord st;
        std::vector<std::map<QString, Value>> rows;
        price::OncologyContext onco;
        const char* heading;
    } cases[] = {
        {"18 %", state("SP", 18), {plain}, {}, "Laboratório ( ICMS 18,0 % ) "},
        {"17.5 %", state("RO", 17.5), {plain}, {}, "Laboratório ( ICMS 17,5 % ) "},
        {"19 %", state("PR", 19), {plain}, {}, "Laboratório ( ICMS 19,0 % ) "},
        {"no rows in a generic state", state("MG", 18, 12), {}, {}, "Laboratório ( ICMS 18,0 % ) "},
        {"first row generic", state("MG", 18, 12), {generic, plain}, {}, "Laboratório ( ICMS 12 % )"},
        {"lower-case generic mark", state("MG", 18, 12), {genericLower}, {}, "Laboratório ( ICMS 12 % )"},
        {"only a later row generic", state("MG", 18, 12), {plain, generic}, {}, "Laboratório ( ICMS 18,0 % ) "},
        {"generic rate rounds to 0", state("XX", 18, 0.5), {generic}, {}, "Laboratório ( ICMS 18,0 % ) "},
        {"oncological first row",
         state("RJ", 20, 0, "S"),
         {onco},
         exempting({"00002"}),
         "Laboratório ( ICMS 0 % ) Medicamento Oncológico"},
        {"oncological first row without a 0 % price",
         state("RJ", 20, 0, "S"),
         {oncoNoZero, onco},
         exempting({"00002"}),
         "Laboratório ( ICMS 20,0 % ) "},
    };
    for (const Case& c : cases) {
        const Page p = write(medicines(), c.st, PriceType::PMC, rowsOf(c.rows), c.onco);
        ASSERT_GE(p.lines.size(), 2u) << c.name;
        EXPECT_EQ(p.lines[0], headingLine(QString::fromUtf8(c.heading))) << c.name;
        EXPECT_EQ(p.lines[1].text, heading2(medicines())) << c.name;
        EXPECT_TRUE(p.lines[1].bold);
        EXPECT_FALSE(p.caretToStart) << c.name;
    }
}

TEST(MedicinesPage, OncologicalFirstRowWithoutZeroPriceLeavesTheHeadingButLaterRowsShowTheirZeroPrice)
{
    // Both rows belong to the oncological product 00002; only the first has a zero 0 % price.
    const DataSet rows = rowsOf({priceRow("Lab", "A", {{"FARPREMEDIC", "00002"}, {"FARPPRE_ZERO", 0.0}}),
                                 priceRow("Lab", "B", {{"FARPREMEDIC", "00002"}})});
    const Page p = write(medicines(), state("RJ", 20, 0, "S"), PriceType::PMC, rows, exempting({"00002"}));
    ASSERT_EQ(p.lines.size(), 5u);
    // Row A, whose 0 % price is 0, shows 120,00 instead, the ALIQ3 value also written at 19 %.
    EXPECT_TRUE(p.lines[3].text.endsWith(QStringLiteral("      120,00")));
    // Row B shows its own 0 % price, FARPPRE_ZERO's 100.5.
    EXPECT_TRUE(p.lines[4].text.endsWith(QStringLiteral("      100,50")));
}

TEST(MedicinesPage, RowLineIsDescriptionDotsEditionSeparatorAndPrice)
{
    // The presentation's leading and trailing spaces are trimmed, and the laboratory keeps its
    // accents and apostrophe.
    const DataSet rows = rowsOf({priceRow("Laboratório D'Ávila Ltda.", "  Comprimido revestido 10 mg  ")});
    const Page p = write(medicines(), state("SP", 18), PriceType::PMC, rows);
    ASSERT_EQ(p.lines.size(), 4u);
    EXPECT_EQ(p.lines[2], groupLine(QStringLiteral("Laboratório D'Ávila Ltda.")));
    const QString expected =
        withLeader(QStringLiteral("   Comprimido revestido 10 mg"), 80) + QStringLiteral("  811....      118,00");
    EXPECT_EQ(p.lines[3], rowLine(expected));
    EXPECT_EQ(expected.size(), 101);
}

TEST(MedicinesPage, PricesFollowTheStateAndTheBoxes)
{
    const DataSet rows = rowsOf({priceRow("Lab", "A")});
    struct Case {
        StateRecord st;
        PriceType type;
        const char* tail;
    } cases[] = {
        {state("SP", 18), PriceType::PMC, "      118,00"},   {state("SP", 18), PriceType::PFAB, "      218,00"},
        {state("RO", 17.5), PriceType::PMC, "      117,50"}, {state("PR", 19), PriceType::PMC, "      120,00"},
        {state("PR", 19), PriceType::PFAB, "      220,00"},  {state("SP", 18), PriceType::None, "        0,00"},
        {state("XV", 25), PriceType::PMC, "        0,00"},
    };
    for (const Case& c : cases) {
        const Page p = write(medicines(), c.st, c.type, rows);
        EXPECT_EQ(tailAfterDots(p.lines.back().text, 89), QString::fromUtf8(c.tail)) << c.st.estado;
    }
}

// For the state "ZF": which heading and which three prices each page writes.
TEST(ProductPages, FreeTradeZoneForms)
{
    const DataSet rows = rowsOf({priceRow("Lab", "A")});
    const StateRecord zf = state("ZF", 18);
    const QString pmcZf = QStringLiteral("    1.017,00     1.017,50     1.018,00");
    const QString pfabZf = QStringLiteral("    2.017,00     2.017,50     2.018,00");
    const QString ipi = QStringLiteral("       12,00");
    struct Case {
        const PageDescription* page;
        PriceType type;
        // The heading-2 length also equals the row length; solutions keep their 100-character
        // layout.
        int headingLength;
        QString tail; // after the separator
    } cases[] = {
        {&medicines(), PriceType::PMC, 127, pmcZf},
        {&medicines(), PriceType::PFAB, 127, pfabZf},
        {&medicines(), PriceType::None, 127, pfabZf},
        {&materials(), PriceType::PFAB, 139, pfabZf + ipi},
        // Solutions have no ZF form: one price of the 18 % column.
        {&solutions(), PriceType::PFAB, 100, QStringLiteral("      218,00")},
    };
    for (const Case& c : cases) {
        const Page p = write(*c.page, zf, c.type, rows);
        EXPECT_EQ(p.lines[1].text.size(), c.headingLength) << c.page->formClass;
        // A length of 100 marks solutions, whose heading falls back to the written form.
        EXPECT_EQ(p.lines[1].text, heading2(*c.page, c.headingLength != 100));
        const QString line = p.lines.back().text;
        // The price starts after the leader, the 5-character edition field and the page's
        // separator.
        const int priceAt = c.page->row.shape.leaderWidth + 5 + int(c.page->row.shape.separator.size());
        EXPECT_EQ(line.mid(priceAt), c.tail) << c.page->formClass << int(c.type);
        EXPECT_EQ(line.size(), c.headingLength) << c.page->formClass;
    }
}

TEST(ProductPages, HeadingsOutsideTheFreeTradeZone)
{
    const DataSet rows = rowsOf({priceRow("Lab", "A")});
    struct Case {
        const PageDescription* page;
        const char* heading1;
        int heading2Length;
        int editionColumn; // "Edição" in heading 2, 1-based
        int rowLength;
    } cases[] = {
        {&medicines(), "Laboratório ( ICMS 18,0 % ) ", 101, 83, 101},
        {&materials(), "Laboratório", 113, 83, 113},
        {&solutions(), "Laboratório", 100, 79, 100},
    };
    for (const Case& c : cases) {
        const Page p = write(*c.page, state("SP", 18), PriceType::PFAB, rows);
        EXPECT_EQ(p.lines[0], headingLine(QString::fromUtf8(c.heading1)));
        EXPECT_EQ(p.lines[1].text.size(), c.heading2Length);
        // "Edição" starts at the edition digits: after the leader, "  811" puts 811 at 0-based 82,
        // so column 83 with an 80-character leader.
        EXPECT_EQ(p.lines[1].text.indexOf(QStringLiteral("Edição")) + 1, c.editionColumn);
        EXPECT_TRUE(p.lines[1].text.contains(QStringLiteral("Preço")));
        // The price column ends where the heading's "Preço" ends.
        const QString row = p.lines.back().text;
        EXPECT_EQ(row.size(), c.rowLength) << c.page->formClass;
        const int priceEnd = int(p.lines[1].text.indexOf(QStringLiteral("Preço"))) + 5;
        // The price is right-aligned, so its last digit falls under the last letter of "Preço".
        EXPECT_EQ(row.at(priceEnd - 1), QLatin1Char('0')) << c.page->formClass;
        EXPECT_EQ(row.mid(c.page->row.shape.leaderWidth, 5), QStringLiteral("  811")) << c.page->formClass;
    }
}

TEST(ProductPages, SavedStatePagesChooseTheirOwnVariant)
{
    const DataSet rows = rowsOf({priceRow("Lab", "A")});
    // At 17.5 %: materials take the exact 17.5 column, solutions the 18 % one.
    EXPECT_TRUE(write(materials(), state("RO", 17.5), PriceType::PFAB, rows)
                    .lines.back()
                    .text.endsWith(QStringLiteral("      217,50       12,00")));
    EXPECT_TRUE(write(solutions(), state("RO", 17.5), PriceType::PFAB, rows)
                    .lines.back()
                    .text.endsWith(QStringLiteral(".....      218,00")));
}

TEST(ProductPages, GroupLineForEveryChangeOfLaboratory)
{
    // Names are kept untrimmed, so "Lab A  " with its spaces is the group text.
    const DataSet rows = rowsOf(
        {priceRow("Lab A  ", "a1"), priceRow("Lab A  ", "a2"), priceRow("Lab B", "b1"), priceRow("Lab A  ", "a3")});
    const Page p = write(materials(), state("SP", 18), PriceType::PFAB, rows);
    QStringList kinds;
    for (const PageLine& l : p.lines)
        kinds << (l.bold                         ? QStringLiteral("H")
                  : l.colour == LineColour::Blue ? QStringLiteral("G:") + l.text
                                                 : QStringLiteral("R"));
    // A group line comes at each change from one row's laboratory to the next, not once per
    // laboratory, so Lab A is grouped twice.
    EXPECT_EQ(kinds, QStringList({"H", "H", "G:Lab A  ", "R", "R", "G:Lab B", "R", "G:Lab A  ", "R"}));
}

TEST(ProductPages, CodedDescriptionsAreDecodedBeforeGroupingAndWriting)
{
    const QString lab = QStringLiteral("Laboratório D'Ávila Ltda.");
    const QString apr = QStringLiteral("Solução injetável 10 mL");
    // The same names coded with different start values, as editions store them.
    auto coded = [](const QString& t, int start) { return QString::fromLatin1(encodeDescription(toCp1252(t), start)); };
    const DataSet codedRows =
        rowsOf({priceRow(coded(lab, 3), coded(apr, 200)), priceRow(coded(lab, 77), coded(apr, 9))});
    const DataSet clearRows = rowsOf({priceRow(lab, apr), priceRow(lab, apr)});
    for (const PageDescription* page : {&medicines(), &materials(), &solutions()}) {
        // Crypt(true) makes the writer decode the descriptions; the clear rows use the default
        // Crypt(false).
        const Page fromCoded = write(*page, state("SP", 18), PriceType::PMC, codedRows, {}, Crypt(true));
        const Page fromClear = write(*page, state("SP", 18), PriceType::PMC, clearRows);
        // After decoding, both coded rows have the same laboratory, so they form one group,
        // exactly as the clear rows do.
        EXPECT_EQ(fromCoded.lines, fromClear.lines) << page->formClass;
        EXPECT_EQ(fromCoded.lines.size(), 5u) << page->formClass; // two headings, one group, two rows
        EXPECT_EQ(fromCoded.lines[2].text, lab);
    }
}

TEST(ProductPages, SqlTextsOfListsAndPriceRows)
{
    // The flag chooses the ordering: coded lists order by NOVA_ORDEM, clear ones by description.
    // The texts are compared exactly, double spaces included.
    EXPECT_EQ(listQuery(medicines().lookups[0], true),
              QStringLiteral("select * from FARMEDICAMENTOS where FarMedTipo='M'  ORDER BY NOVA_ORDEM"));
    EXPECT_EQ(listQuery(solutions().lookups[0], false),
              QStringLiteral("select * from FARMEDICAMENTOS where FarMedTipo='S'  order by farmeddescricao"));
    EXPECT_EQ(priceQuery(medicines(), request(QStringLiteral("00001")), false),
              QStringLiteral(" select * from FARPRECOS   where FarPREMEDIC = '00001' order by FarPreMedic, "
                             "FarLabDescricao, FarAprDescricao"));
    EXPECT_EQ(priceQuery(medicines(), request(QStringLiteral("00001")), true),
              QStringLiteral(" select * from FARPRECOS   where FarPREMEDIC = '00001' ORDER BY NOVA_ORDEM"));
    EXPECT_EQ(priceQuery(materials(), request(QStringLiteral("00004")), true),
              QStringLiteral("select * from FARPRECOS where FarPreMedSolu = 'I'  AND FARPREMEDIC  =  '00004' "
                             "ORDER BY NOVA_ORDEM"));
    // Clear editions: the laboratory and presentation names keep each laboratory's rows together.
    EXPECT_EQ(priceQuery(materials(), request(QStringLiteral("00004")), false),
              QStringLiteral("select * from FARPRECOS where FarPreMedSolu = 'I'  AND FARPREMEDIC  =  '00004' "
                             "order by FARMEDDESCRICAO, FarLabDescricao, FarAprDescricao"));
    EXPECT_EQ(priceQuery(solutions(), request(QStringLiteral("00005")), false),
              QStringLiteral("select * from FARPRECOS   WHERE  FARPREMEDIC =  '00005' ORDER BY FarPreMedic, "
                             "FarLabDescricao, FarAprDescricao"));
    // A quote in the lookup value cannot break out of the literal.
    EXPECT_EQ(priceQuery(solutions(), request(QStringLiteral("0'1")), true),
              QStringLiteral("select * from FARPRECOS   WHERE  FARPREMEDIC =  '0''1' ORDER BY NOVA_ORDEM"));
}

TEST(ProductPages, DescriptionTable)
{
    struct Case {
        const PageDescription* page;
        const char* searchLabel;
        bool boxes;
        price::StateKind state;
        bool oncology;
        const char* printForm;
    } cases[] = {
        {&medicines(), "Medicamento", true, price::StateKind::Chosen, true, "TFFarConsMediRel"},
        {&materials(), "Material", false, price::StateKind::Saved, false, "TFFarConsMateRel"},
        {&solutions(), "Solução", false, price::StateKind::Saved, false, "TFFarConsSolRel"},
    };
    // Only medicines offer price boxes, use the chosen state and apply the oncology rules; the
    // other two use the saved state.
    for (const Case& c : cases) {
        EXPECT_EQ(c.page->lookups.at(0).label, QString::fromUtf8(c.searchLabel));
        EXPECT_EQ(offersPriceBoxes(*c.page), c.boxes);
        EXPECT_EQ(stateSource(*c.page), c.state);
        EXPECT_EQ(usesOncology(*c.page), c.oncology);
        EXPECT_STREQ(c.page->print.form, c.printForm);
        // Lookup by the form class and by the command-line name must return the same description
        // object, compared by address.
        EXPECT_EQ(findPage(QString::fromLatin1(c.page->formClass)), c.page);
        EXPECT_EQ(findPage(QString::fromLatin1(c.page->cliName)), c.page);
    }
    // An unknown name gives nullptr, not a default page.
    EXPECT_EQ(findPage(QStringLiteral("TFFarConsNenhuma")), nullptr);
}

TEST(HierarchyChain, TopLevelFirstAndAtMostEightLevels)
{
    // The chain is built from the ID, SUPERIOR and DESCRICAO columns; NIVEL is filled but none of
    // these cases depends on it.
    DataSet h(QStringList{"ID", "SUPERIOR", "DESCRICAO", "NIVEL"});
    // A chain of ten levels: 1 (top) .. 10, and a node whose parent is missing.
    for (int i = 1; i <= 10; ++i)
        h.appendRow({double(i), double(i - 1), QStringLiteral("Nível %1").arg(i), i});
    h.appendRow({50.0, 99.0, QStringLiteral("Órfão"), 2});
    // The walk from node 3 up to the top is reversed, so the top level comes first.
    EXPECT_EQ(hierarchyChain(h, 3), QStringList({"Nível 1", "Nível 2", "Nível 3"}));
    EXPECT_EQ(hierarchyChain(h, 1), QStringList({"Nível 1"}));
    // Ten levels exceed the cap of eight, so the two top levels are dropped and levels 3 to 10
    // remain.
    EXPECT_EQ(hierarchyChain(h, 10),
              QStringList({"Nível 3", "Nível 4", "Nível 5", "Nível 6", "Nível 7", "Nível 8", "Nível 9", "Nível 10"}));
    // A missing parent ends the walk, so the orphan's chain is just itself.
    EXPECT_EQ(hierarchyChain(h, 50), QStringList({"Órfão"}));
    // An ID with no row gives an empty chain.
    EXPECT_TRUE(hierarchyChain(h, 77).isEmpty());
}

// The product pages on small generated editions, clear and coded, read from
// the database as the window and the command line do. Their whole pages are
// golden cases (tests/golden/consulta-*-produto-*); here, what the bytes of a
// page do not show.
#include "catalogue/edition.h"
#include "catalogue/state_rules.h"
#include "consult/material_hierarchy.h"
#include "consult/page_catalogue.h"
#include "consult/page_runner.h"
#include "support/edition_fixture.h"
#include "support/print_helpers.h"

#include <gtest/gtest.h>

using namespace farq;
using namespace farq::consult;

namespace {

enum class ProductPageId { Medicines, Materials, Solutions };

// Medicines has no return inside the switch; it breaks out to the final return, so any value the
// two other cases do not match also gets the medicines page.
const PageDescription& productPage(ProductPageId id)
{
    switch (id) {
    case ProductPageId::Materials: return materialsByProduct();
    case ProductPageId::Solutions: return solutionsByProduct();
    case ProductPageId::Medicines: break;
    }
    return medicinesByProduct();
}

QString heading2(const PageDescription& page) { return page.headings.back().text; }

// The pages of the golden cases.
struct PageCase {
    // Only used to label failure messages.
    const char* name;
    ProductPageId page;
    // Product code, matched in requestFor against each list entry's trimmed code.
    const char* product;
    // Passed to saveState and also to requestFor, so pages that use the chosen state and pages
    // that use the saved one resolve the same state.
    const char* state; // the chosen state, saved as the user's state too
    price::PriceType type;
    // Defaults to false, so only the last three cases ask editionFor for an edition with the
    // layout boundary rows.
    bool boundaryRows = false; // an edition with the layout boundary rows
};

// The parameterised test runs every case once on a clear edition and once on a coded one, so 14
// cases give 28 runs. Each product code must be present in that edition's first list, or
// requestFor leaves the fields unset and the empty-code assertion stops the run.
const PageCase kCases[] = {
    {"medicines, 18 %", ProductPageId::Medicines, "00001", "SP", price::PriceType::PMC},
    {"medicines, oncological in an exempting state", ProductPageId::Medicines, "00002", "RJ", price::PriceType::PMC},
    {"medicines, generic state, first row generic", ProductPageId::Medicines, "00003", "MG", price::PriceType::PMC},
    {"medicines, ZF with PMC", ProductPageId::Medicines, "00001", "ZF", price::PriceType::PMC},
    {"medicines, 19 %", ProductPageId::Medicines, "00001", "PR", price::PriceType::PMC},
    {"medicines, 17.5 % with PFAB", ProductPageId::Medicines, "00001", "RO", price::PriceType::PFAB},
    {"materials, 18 %", ProductPageId::Materials, "00004", "SP", price::PriceType::PFAB},
    {"materials, ZF", ProductPageId::Materials, "00004", "ZF", price::PriceType::PFAB},
    {"solutions, 18 %", ProductPageId::Solutions, "00005", "SP", price::PriceType::PFAB},
    {"solutions, 17.5 % takes the 18 % column", ProductPageId::Solutions, "00005", "RO", price::PriceType::PFAB},
    {"solutions, ZF has no ZF form", ProductPageId::Solutions, "00005", "ZF", price::PriceType::PFAB},
    {"medicines, wrap and leader boundaries", ProductPageId::Medicines, "A0001", "SP", price::PriceType::PMC, true},
    {"materials, wrap and leader boundaries", ProductPageId::Materials, "A0002", "SP", price::PriceType::PFAB, true},
    {"solutions, wrap and leader boundaries", ProductPageId::Solutions, "A0003", "SP", price::PriceType::PFAB, true},
};

// Starts from the clear or coded fixture options and changes only the boundary-rows flag, so a
// case differs from the plain fixture in that one setting.
gen::GeneratorOptions editionFor(bool coded, bool boundaryRows)
{
    gen::GeneratorOptions o = coded ? test::codedEdition() : test::clearEdition();
    o.layoutBoundaryRows = boundaryRows;
    return o;
}

// The request the window makes: the list entry's name and code, the chosen
// state (or the saved one) and the price type.
PageRequest requestFor(Edition& edition, const PageDescription& page, const QString& product, const QString& uf,
                       price::PriceType type)
{
    // Reads the page's lists the way the window fills its search box; list 0 is the product list.
    const PageData data = loadPageData(edition, page);
    PageInputs inputs;
    // Trimming lets padded codes match; if several entries match, the last one wins, and if none
    // match, inputs.fields keeps its default.
    for (const ListEntry& e : data.lists.at(0))
        if (e.code.trimmed() == product)
            inputs.fields = {{e.name, e.code}};
    inputs.stateCode = uf;
    inputs.boxes = type;
    // Resolution, not this helper, decides which state record and price type the request finally
    // carries.
    return resolveRequest(page, data, inputs);
}
// The bool parameter is the edition kind: false for clear, true for coded.
class ProductPageQuery : public ::testing::TestWithParam<bool> {};

} // namespace

TEST_P(ProductPageQuery, PagesReadTheirRowsWithThePagesQuery)
{
    const bool coded = GetParam();
    const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    for (const PageCase& c : kCases) {
        Edition edition;
        // A new copy for each case, so the state saved by one case cannot reach the next.
        edition.open(test::editionCopy(editionFor(coded, c.boundaryRows)));
        // Checks that the options really produced the edition kind under test before its query
        // text is compared.
        ASSERT_EQ(edition.coded(), coded);
        // Saved before the request is resolved, because pages whose state comes from the saved
        // record read it during resolution.
        edition.saveState(QString::fromLatin1(c.state));
        const PageDescription& page = productPage(c.page);
        const PageRequest request =
            requestFor(edition, page, QString::fromLatin1(c.product), QString::fromLatin1(c.state), c.type);
        ASSERT_FALSE(request.fields.at(0).code.isEmpty()) << c.name;
        ASSERT_EQ(request.state.estado, QString::fromLatin1(c.state)) << c.name;
        std::vector<QString> sent;
        // Installed only after requestFor, so the list statements from loadPageData are not
        // recorded and sent.front() is the first statement of runPage itself.
        edition.db().setStatementObserver([&](EditionDatabase::Sent, const QString& sql) { sent.push_back(sql); });
        const std::optional<Page> written = runPage(edition, page, request, br);
        ASSERT_TRUE(written) << c.name;
        EXPECT_GT(written->lines.size(), 2u) << c.name; // rows beyond the two headings
        ASSERT_FALSE(sent.empty());
        // The coded flag changes the expected text: in the SQL texts test, clear editions order by
        // the descriptions and coded ones by NOVA_ORDEM.
        EXPECT_EQ(sent.front(), priceQuery(page, request, coded)) << c.name;
    }
}

// The name generator gives the suffixes "Clear" and "Coded" instead of 0 and 1.
INSTANTIATE_TEST_SUITE_P(ClearAndCoded, ProductPageQuery, ::testing::Values(false, true),
                         [](const auto& test) { return test.param ? "Coded" : "Clear"; });

// The field has a code but an empty name; runPage returns nullopt and the observer counts no
// statement, so the empty-text check comes before any database access.
TEST(ProductPageRun, EmptySearchTextStopsSilentlyWithoutQueryingPrices)
{
    Edition edition;
    edition.open(test::editionCopy(test::clearEdition()));
    int queries = 0;
    edition.db().setStatementObserver([&](EditionDatabase::Sent, const QString&) { ++queries; });
    PageRequest r;
    r.fields = {{QString(), QStringLiteral("00001")}};
    EXPECT_EQ(runPage(edition, productPage(ProductPageId::Medicines), r), std::nullopt);
    EXPECT_EQ(queries, 0);
}

// The window's pause between reading the rows and writing the page: once,
// after every statement of the run; never when an empty field stops it.
TEST(ProductPageRun, PauseBetweenReadingAndWritingComesOnceAfterTheStatements)
{
    Edition edition;
    edition.open(test::editionCopy(test::clearEdition()));
    int queries = 0;
    edition.db().setStatementObserver([&](EditionDatabase::Sent, const QString&) { ++queries; });
    std::vector<int> queriesAtPause;
    const auto pause = [&] { queriesAtPause.push_back(queries); };
    PageRequest r;
    r.fields = {{QStringLiteral("Amoxicilina Triidratada"), QStringLiteral("00001")}};
    // The saved state is read before the counter is reset at the next step, so this read does not
    // count.
    r.state = price::savedStateRecord(edition.db());
    queries = 0;
    const std::optional<Page> page = runPage(edition, productPage(ProductPageId::Medicines), r, QLocale(), pause);
    ASSERT_TRUE(page);
    ASSERT_EQ(queriesAtPause.size(), 1u);
    // If the counter at the pause equals the final count, no statement was sent after the pause.
    EXPECT_EQ(queriesAtPause[0], queries); // nothing read after it
    EXPECT_GT(queries, 0);
    // Running again without a pause must give the same text, so the pause does not change what is
    // written.
    EXPECT_EQ(page->plainText(), runPage(edition, productPage(ProductPageId::Medicines), r)->plainText());
    r.fields = {{QString(), QStringLiteral("00001")}};
    // An empty name stops the run before the pause; the single recorded pause stays the only one.
    EXPECT_EQ(runPage(edition, productPage(ProductPageId::Medicines), r, QLocale(), pause), std::nullopt);
    EXPECT_EQ(queriesAtPause.size(), 1u);
}

TEST(ProductPageRun, CodeWithoutPriceRowsGivesTheTwoHeadingsOnly)
{
    Edition edition;
    edition.open(test::editionCopy(test::codedEdition()));
    const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    for (ProductPageId id : {ProductPageId::Medicines, ProductPageId::Materials, ProductPageId::Solutions}) {
        const PageDescription& page = productPage(id);
        PageRequest r;
        // The name has an empty code, so the price query finds no rows and only the headings
        // remain.
        r.fields = {{QStringLiteral("texto sem produto"), QString()}}; // typed text that matches no entry
        r.state = price::savedStateRecord(edition.db());
        const std::optional<Page> p = runPage(edition, page, r, br);
        ASSERT_TRUE(p);
        ASSERT_EQ(p->lines.size(), 2u) << page.formClass;
        // For pages that do not keep their first heading as written, the expected text is the rate
        // heading at 18,0 %, so this assumes the coded fixture's saved state carries 18 %.
        EXPECT_EQ(p->lines[0].text, page.firstHeading == FirstHeading::AsWritten
                                        ? page.headings.front().text
                                        : QStringLiteral("Laboratório ( ICMS 18,0 % ) "));
        EXPECT_EQ(p->lines[1].text, heading2(page));
    }
}

// Runs on both edition kinds; on coded ones the names must still come back readable and sorted.
TEST(ProductPageRun, ListsShowClearNamesInTheEditionsOrder)
{
    for (bool coded : {false, true}) {
        Edition edition;
        edition.open(test::editionCopy(coded ? test::codedEdition() : test::clearEdition()));
        for (ProductPageId id : {ProductPageId::Medicines, ProductPageId::Materials, ProductPageId::Solutions}) {
            const std::vector<ListEntry> list = loadList(edition, productPage(id).lookups.at(0));
            ASSERT_GT(list.size(), 1u);
            // QString::compare is case-sensitive and compares UTF-16 code units, so each name must
            // not sort after the one that follows it in that order.
            for (std::size_t i = 1; i < list.size(); ++i)
                EXPECT_LE(list[i - 1].name.compare(list[i].name), 0) << coded << " " << list[i].name;
        }
        // Code 00001 carries the name that the pause test types as its search text.
        const std::vector<ListEntry> medicines = loadList(edition, productPage(ProductPageId::Medicines).lookups.at(0));
        const auto multi = std::find_if(medicines.begin(), medicines.end(),
                                        [](const ListEntry& e) { return e.code == QLatin1String("00001"); });
        ASSERT_NE(multi, medicines.end());
        EXPECT_EQ(multi->name, QStringLiteral("Amoxicilina Triidratada"));
    }
}

TEST(ProductPageRun, HierarchyOfTheFirstPriceRow)
{
    Edition edition;
    edition.open(test::editionCopy(test::codedEdition()));
    const PageDescription& page = productPage(ProductPageId::Materials);
    PageRequest r;
    r.fields = {{QStringLiteral("Material"), QStringLiteral("00004")}};
    // Built from the first price row of code 00004 on a coded edition.
    const QStringList chain = firstRowHierarchy(edition, page, r);
    ASSERT_FALSE(chain.isEmpty());
    // The chain is capped at kHierarchyLevels entries; the HierarchyChain test shows that a longer
    // chain keeps its deepest levels.
    EXPECT_LE(chain.size(), kHierarchyLevels);
    // The top level is one of the three top nodes.
    EXPECT_TRUE(
        QStringList({"Materiais Médicos", "Material de Enfermagem", "Órteses e Próteses"}).contains(chain.first()))
        << chain.first();
    r.fields = {{QStringLiteral("Material"), QStringLiteral("99999")}};
    // An unknown code gives no first row, and so an empty chain.
    EXPECT_TRUE(firstRowHierarchy(edition, page, r).isEmpty());
}

// The boundary rows read column by column, as a user lines them up on screen.
TEST(ProductPageRun, BoundaryRowsColumnByColumn)
{
    Edition edition;
    edition.open(test::editionCopy(editionFor(true, true)));
    const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    struct Case {
        ProductPageId page;
        const char* product;
        int length;    // presentation name length
        int lines;     // lines of the row
        // 1-based, so the field's 5 characters start at 0-based index editionAt - 1.
        int editionAt; // 1-based column of the edition field on the last line
        bool dots;     // leader dots on the last line
    } cases[] = {
        {ProductPageId::Medicines, gen::known::kBoundaryMedicine, 77, 1, 81, false},
        {ProductPageId::Medicines, gen::known::kBoundaryMedicine, 78, 2, 81, true},
        {ProductPageId::Medicines, gen::known::kBoundaryMedicine, 155, 2, 82, false},
        {ProductPageId::Materials, gen::known::kBoundaryMaterial, 77, 1, 81, false},
        {ProductPageId::Solutions, gen::known::kBoundarySolution, 75, 1, 79, false},
        {ProductPageId::Solutions, gen::known::kBoundarySolution, 76, 1, 80, false},
        {ProductPageId::Solutions, gen::known::kBoundarySolution, 99, 1, 103, false},
        {ProductPageId::Solutions, gen::known::kBoundarySolution, 100, 2, 79, true},
        {ProductPageId::Solutions, gen::known::kBoundarySolution, 176, 2, 81, false},
    };
    for (const Case& c : cases) {
        const PageDescription& page = productPage(c.page);
        const PageRequest r =
            requestFor(edition, page, QString::fromLatin1(c.product), QStringLiteral("SP"), price::PriceType::PFAB);
        const std::optional<Page> p = runPage(edition, page, r, br);
        ASSERT_TRUE(p);
        const QString name = QStringLiteral("Apresentação de %1 caracteres").arg(c.length);
        std::size_t at = 0;
        // Finds the row's first line by its indent and generated name; if no line matches, at ends
        // at lines.size() and the next assertion fails.
        while (at < p->lines.size() && !p->lines[at].text.startsWith(QStringLiteral("   ") + name))
            ++at;
        // For a two-line row, the second line must exist too.
        ASSERT_LT(at + c.lines - 1, p->lines.size()) << c.length;
        const QString last = p->lines[at + c.lines - 1].text;
        if (c.lines == 2) {
            // The first line of a wrapped row is filled to exactly the page's wrap limit.
            EXPECT_EQ(p->lines[at].text.size(), page.row.shape.wrapLimit) << c.length;
        }
        // The character just before the edition field: a leader dot, or the description itself.
        if (c.dots)
            EXPECT_EQ(last.at(c.editionAt - 2), QLatin1Char('.')) << c.length;
        else
            EXPECT_NE(last.at(c.editionAt - 2), QLatin1Char('.')) << c.length;
        // The 5-character edition field, trimmed and read as a number, must be above 700.
        EXPECT_TRUE(last.mid(c.editionAt - 1, 5).trimmed().toInt() > 700) << c.length << " " << last;
        // The page's separator follows the 5-character field at once.
        EXPECT_EQ(last.mid(c.editionAt - 1 + 5, page.row.shape.separator.size()), page.row.shape.separator) << c.length;
    }
}

// An edition whose price table lacks a column that a page reads: the failure
// names the column in Portuguese, reaches the caller as a database error, and
// the command line ends with exit status 1 and the message, writing nothing
// on stdout.
#include "catalogue/edition.h"
#include "catalogue/state_rules.h"
#include "consult/page_catalogue.h"
#include "consult/page_runner.h"
#include "support/cli_run.h"
#include "support/edition_fixture.h"

#include <gtest/gtest.h>

using namespace farq;

namespace {

struct Drill {
    const char* page; // the command line's page name
    const char* product;
    const char* dropped; // a column of FARPRECOS the page reads for the saved state SP (18 %)
};

// The price column each page's rule takes for 18 %, and the generic flag the
// medicines' rule reads on every row.
const Drill kDrills[] = {
    {.page = "medicamentos-produto", .product = gen::known::kProductMulti, .dropped = "FARPREALIQ1"},
    {.page = "materiais-produto", .product = gen::known::kMaterial, .dropped = "FARPREALIQ4"},
    {.page = "solucoes-produto", .product = gen::known::kSolution, .dropped = "FARPREALIQ4"},
    {.page = "medicamentos-produto", .product = gen::known::kProductMulti, .dropped = "FARPREGENERICO"},
};

QString editionWithout(const char* column)
{
    const QString path = test::editionCopy(test::clearEdition());
    EditionDatabase db;
    db.connect(path);
    db.execute(QStringLiteral("ALTER TABLE FARPRECOS DROP %1").arg(QLatin1String(column)));
    return path;
}

QString expectedMessage(const char* column)
{
    return QStringLiteral("A coluna %1 não existe nesta edição").arg(QLatin1String(column));
}

} // namespace

TEST(MissingColumn, IsADatabaseErrorNamingTheColumn)
{
    DataSet ds(QStringList{QStringLiteral("FARPREMEDIC")});
    ds.appendRow({QStringLiteral("00001")});
    try {
        ds.row(0).number(QStringLiteral("FARPREALIQ1"));
        FAIL() << "no error";
    } catch (const DatabaseError& e) {
        EXPECT_EQ(e.message(), expectedMessage("FARPREALIQ1"));
        EXPECT_EQ(QString::fromStdString(e.what()), e.message());
        ASSERT_NE(dynamic_cast<const NoSuchColumn*>(&e), nullptr);
        EXPECT_EQ(static_cast<const NoSuchColumn&>(e).column(), QStringLiteral("FARPREALIQ1"));
    }
}

TEST(MissingColumn, PageWriterReportsTheColumnItCannotRead)
{
    for (const Drill& d : kDrills) {
        SCOPED_TRACE(std::string(d.page) + " without " + d.dropped);
        Edition edition;
        edition.open(editionWithout(d.dropped));
        const consult::PageDescription* page = consult::findPage(QLatin1String(d.page));
        ASSERT_NE(page, nullptr);
        consult::PageRequest request;
        request.fields = {{QStringLiteral("produto"), QLatin1String(d.product)}};
        request.state = price::savedStateRecord(edition.db());
        request.type = price::PriceType::PMC;
        try {
            consult::runPage(edition, *page, request);
            ADD_FAILURE() << "page written";
        } catch (const NoSuchColumn& e) {
            EXPECT_EQ(e.column(), QLatin1String(d.dropped));
            EXPECT_EQ(e.message(), expectedMessage(d.dropped));
        }
    }
}

TEST(MissingColumn, CommandLineExitsOneWithTheMessageAndWritesNothing)
{
    for (const Drill& d : kDrills) {
        SCOPED_TRACE(std::string(d.page) + " without " + d.dropped);
        const QString path = editionWithout(d.dropped);
        for (const char* format : {"texto", "json"}) {
            const test::CliRun r = test::runCli({"--banco", path, "consulta", QLatin1String(d.page), "--produto",
                                                 QLatin1String(d.product), "--formato", QLatin1String(format)});
            EXPECT_EQ(r.code, 1) << r.err.toStdString();
            EXPECT_TRUE(r.err.contains(expectedMessage(d.dropped))) << r.err.toStdString();
            EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
        }
    }
}

TEST(MissingColumn, CommandLineStillWritesWhatTheEditionHas)
{
    // Without the 18 % consumer price, a 17 % state's page is whole.
    const QString path = editionWithout("FARPREALIQ1");
    const test::CliRun r = test::runCli({"--banco", path, "consulta", "medicamentos-produto", "--produto",
                                         QLatin1String(gen::known::kProductMulti), "--estado", "MS"});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith("Laboratório ( ICMS 17")) << r.out.toStdString();
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
}

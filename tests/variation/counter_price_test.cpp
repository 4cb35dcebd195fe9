// The counter's code: what a scanner or the user types, and the lookup
// indices the schema upgrade gives the price rows.
#include "catalogue/edition.h"
#include "catalogue/schema_upgrade.h"
#include "shell/database.h"
#include "support/edition_fixture.h"
#include "variation/counter_price.h"

#include <gtest/gtest.h>

using namespace farq;
using namespace farq::variation;

// Blank input gives Empty. Three non-empty dot-separated parts give a Catalogue code, as both
// 001.00001.0001 and C1.C1.K1 show. A four-character first part, a missing part or an empty part
// falls back to EanOrTiss with no parts filled. Surrounding spaces and a carriage return do not
// change the kind.
TEST(CounterPrice, TypedCodes)
{
    using K = TypedCode::Kind;
    struct Case {
        const char* typed;
        K kind;
        const char* lab;
        const char* product;
        const char* presentation;
    } cases[] = {
        {"", K::Empty, "", "", ""},
        {"   ", K::Empty, "", "", ""},
        {"7891234567895", K::EanOrTiss, "", "", ""},
        {" 7891234567895\r", K::EanOrTiss, "", "", ""},
        {"0000000123", K::EanOrTiss, "", "", ""},
        {"001.00001.0001", K::Catalogue, "001", "00001", "0001"},
        {"C1.C1.K1", K::Catalogue, "C1", "C1", "K1"},
        {"0001.00001.0001", K::EanOrTiss, "", "", ""},
        {"001.00001", K::EanOrTiss, "", "", ""},
        {"001..0001", K::EanOrTiss, "", "", ""},
    };
    for (const Case& c : cases) {
        // Every failure in this case then shows the typed text.
        SCOPED_TRACE(c.typed);
        const TypedCode t = parseTypedCode(QString::fromUtf8(c.typed));
        EXPECT_EQ(t.kind, c.kind);
        EXPECT_EQ(t.laboratory, QString::fromUtf8(c.lab));
        EXPECT_EQ(t.product, QString::fromUtf8(c.product));
        EXPECT_EQ(t.presentation, QString::fromUtf8(c.presentation));
    }
    // Quotes typed stay inside their literal.
    EXPECT_TRUE(counterQuery(QStringLiteral("select 1 from FARPRECOS P"), parseTypedCode(QStringLiteral("1'2")))
                    .contains(QStringLiteral("P.FARPREEAN = '1''2'")));
}

namespace {

// Lists the FARPRECOS index names starting with FARQ_, sorted, so tests compare them as one list
// whatever order they were created in.
QStringList lookupIndices(EditionDatabase& db)
{
    QStringList names;
    for (const Row r : db.query(QStringLiteral("select trim(RDB$INDEX_NAME) N from RDB$INDICES where "
                                               "RDB$RELATION_NAME = 'FARPRECOS' and RDB$INDEX_NAME starting with "
                                               "'FARQ_' order by 1")))
        names << r.text(QStringLiteral("N"));
    return names;
}

} // namespace

TEST(CounterPrice, TheUpgradeGivesThePriceRowsTheirLookupIndicesOnce)
{
    const QString path = test::editionCopy(test::clearEdition(120));
    Edition e;
    e.open(path);
    EXPECT_TRUE(lookupIndices(e.db()).isEmpty());
    // Upgrading a generated edition adds only the EAN and TISS indices.
    e.upgrade();
    // The generated editions key their price rows by the catalogue code already.
    EXPECT_EQ(lookupIndices(e.db()), (QStringList{"FARQ_PRECOS_EAN", "FARQ_PRECOS_TISS"}));
    // A second upgrade must leave the same two indices, with no duplicate added.
    e.upgrade();
    EXPECT_EQ(lookupIndices(e.db()), (QStringList{"FARQ_PRECOS_EAN", "FARQ_PRECOS_TISS"}));
    // An edition keyed by nothing gets its catalogue-code index too.
    e.db().execute(
        QStringLiteral("alter table FARPRECOS drop constraint ")
        + e.db()
              .query(QStringLiteral("select trim(RDB$CONSTRAINT_NAME) C from RDB$RELATION_CONSTRAINTS where "
                                    "RDB$RELATION_NAME = 'FARPRECOS' and RDB$CONSTRAINT_TYPE = 'PRIMARY KEY'"))
              .row(0)
              .text(QStringLiteral("C")));
    // With the primary key dropped, addLookupIndices also creates the catalogue-code index, giving
    // three names.
    addLookupIndices(e.db());
    EXPECT_EQ(lookupIndices(e.db()), (QStringList{"FARQ_PRECOS_CODIGO", "FARQ_PRECOS_EAN", "FARQ_PRECOS_TISS"}));
}

TEST(CounterPrice, FoundAndNotFound)
{
    gen::GeneratorOptions o = test::codedEdition(300);
    // sharedEan gives several presentations one EAN, so the lookup can return more than one row.
    o.sharedEan = true;
    Edition e;
    e.open(test::editionCopy(o));
    e.upgrade();
    const auto shared = findByCode(e, QString::fromLatin1(gen::known::kSharedEan), QStringLiteral("SP"));
    ASSERT_EQ(shared.size(), 3u);
    EXPECT_EQ(shared[0].code, QStringLiteral("001.00001.0001"));
    EXPECT_EQ(shared[1].family, QLatin1Char('I'));
    EXPECT_FALSE(shared[1].pmc); // the materials page shows factory prices only
    EXPECT_TRUE(shared[0].pmc);
    // For a row without a PMC, asking for the PMC price gives the factory price.
    EXPECT_EQ(shared[1].priceFor(price::PriceType::PMC), shared[1].pfab);
    EXPECT_TRUE(findByCode(e, QStringLiteral("7899999999999"), QStringLiteral("SP")).empty());
    // An empty code finds nothing rather than matching every row.
    EXPECT_TRUE(findByCode(e, QStringLiteral(""), QStringLiteral("SP")).empty());
    // The message trims the typed code, so " 123 " appears as 123.
    EXPECT_EQ(notFoundMessage(QStringLiteral(" 123 ")), QStringLiteral("nenhuma apresentação com o código 123"));
    // An unknown state code throws Error rather than returning an empty list.
    EXPECT_THROW(findByCode(e, QStringLiteral("001.00001.0001"), QStringLiteral("QQ")), Error);
}

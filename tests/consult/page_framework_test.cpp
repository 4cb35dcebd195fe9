// The consultation framework on a page of two optional search fields: the
// price query's filters, and how a request is resolved from the search strip
// for the window and the command line alike.
#include "consult/page_catalogue.h"
#include "consult/page_runner.h"
#include "consult/row_rules.h"
#include "support/page_rows.h"
#include "support/sample_pages.h"

#include <gtest/gtest.h>

using namespace farq;
using namespace farq::consult;
using price::PriceType;
using price::StateRecord;

namespace {

PageRequest withFields(std::vector<FieldChoice> fields)
{
    PageRequest r;
    r.fields = std::move(fields);
    return r;
}

using test::state;

PageData dataWithStates()
{
    PageData d;
    d.lists = {{{QStringLiteral("00001"), QStringLiteral("Amoxicilina")},
                {QStringLiteral("00002 "), QStringLiteral("Dipirona")}}};
    d.states = {state("MG", 18), state("SP", 18), state("ZF", 18)};
    d.saved = state("SP", 18);
    d.savedCode = QStringLiteral("SP");
    return d;
}

} // namespace

TEST(PageFramework, OptionalFieldsFilterOnlyWhenTheyShowText)
{
    const PageDescription& page = twoFieldPage();
    const QString base = QStringLiteral(" select * from farprecos  where farpremedsolu = 'M' ");
    struct Case {
        std::vector<FieldChoice> fields;
        const char* filters;
    } cases[] = {
        {{}, ""},
        {{{QStringLiteral("Amoxicilina"), QStringLiteral("00001")}}, " and farpremedic = '00001'"},
        {{{}, {QStringLiteral("Lab"), QStringLiteral("001")}}, "and farprelabor = '001'"},
        {{{QStringLiteral("Amoxicilina"), QStringLiteral("00001")}, {QStringLiteral("Lab"), QStringLiteral("001")}},
         " and farpremedic = '00001'and farprelabor = '001'"},
        // Text that names no entry filters by an empty code: no row matches.
        {{{QStringLiteral("xyz"), QString()}}, " and farpremedic = ''"},
        // A quote in a lookup value stays inside its literal.
        {{{QStringLiteral("x"), QStringLiteral("0'1")}}, " and farpremedic = '0''1'"},
    };
    for (const Case& c : cases) {
        const PageRequest r = withFields(c.fields);
        EXPECT_FALSE(stopsSilently(page, r));
        EXPECT_EQ(priceQuery(page, r, true), base + QString::fromUtf8(c.filters) + " ORDER BY NOVA_ORDEM ");
    }
    EXPECT_EQ(priceQuery(page, PageRequest{}, false), base + " order by farmeddescricao ");
}

TEST(PageFramework, RequestTakesTheChosenOrTheSavedStateAndThePagesPriceType)
{
    const PageData data = dataWithStates();
    const PageDescription& chosenPage = medicinesByProduct(); // state list and boxes
    const PageDescription& savedPage = materialsByProduct();  // saved state, factory prices

    PageInputs in;
    in.fields = {{QStringLiteral("Amoxicilina"), QStringLiteral("00001")}};
    in.boxes = PriceType::None;
    // No state chosen: the saved one, as the list starts on it.
    EXPECT_EQ(resolveRequest(chosenPage, data, in).state.estado, QStringLiteral("SP"));
    in.stateCode = QStringLiteral("zf ");
    PageRequest r = resolveRequest(chosenPage, data, in);
    EXPECT_EQ(r.state.estado, QStringLiteral("ZF"));
    EXPECT_EQ(r.type, PriceType::None); // both boxes cleared
    EXPECT_EQ(r.main(chosenPage).code, QStringLiteral("00001"));

    // A page on the saved state ignores any chosen one; without boxes it reads factory prices.
    in.boxes = PriceType::PMC;
    r = resolveRequest(savedPage, data, in);
    EXPECT_EQ(r.state.estado, QStringLiteral("SP"));
    EXPECT_EQ(r.type, PriceType::PFAB);

    in.stateCode = QStringLiteral("XX");
    EXPECT_THROW(resolveRequest(chosenPage, data, in), RequestError);
    EXPECT_NO_THROW(resolveRequest(savedPage, data, in));
}

TEST(PageFramework, FieldByCodeFindsTheEntryOrNamesTheOption)
{
    const PageData data = dataWithStates();
    const PageDescription& page = medicinesByProduct();
    EXPECT_EQ(fieldByCode(page, data, 0, QStringLiteral("00002")).text, QStringLiteral("Dipirona"));
    EXPECT_EQ(fieldByCode(page, data, 0, QStringLiteral("00002")).code, QStringLiteral("00002 ")); // as stored
    try {
        fieldByCode(page, data, 0, QStringLiteral("99999"));
        ADD_FAILURE() << "no error for a code outside the list";
    } catch (const RequestError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("--produto"))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("99999")));
    }
}

TEST(PageFramework, EveryPageHasItsNamesAndRules)
{
    QStringList names;
    for (const PageDescription* p : allPages()) {
        EXPECT_FALSE(QString::fromLatin1(p->formClass).isEmpty());
        EXPECT_FALSE(names.contains(QLatin1String(p->cliName))) << p->cliName;
        names << QLatin1String(p->cliName);
        EXPECT_TRUE(p->group.key && p->group.lines && p->row.description) << p->formClass;
        EXPECT_GE(p->mainField, 0);
        EXPECT_LT(std::size_t(p->mainField), p->lookups.size()) << p->formClass;
        for (const QueryFilter& f : p->query.filters)
            EXPECT_LT(std::size_t(f.field), p->lookups.size()) << p->formClass;
    }
}

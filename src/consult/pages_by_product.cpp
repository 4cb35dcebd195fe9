// The consultation-by-product pages: one product, every presentation of it
// from every laboratory, grouped by laboratory.
#include "consult/page_catalogue.h"
#include "consult/page_headings.h"
#include "consult/row_rules.h"

namespace farq::consult {
namespace {

// Builds the single product field shared by the three pages here. The family letter both filters
// FARMEDICAMENTOS by FarMedTipo and picks the list name, so family 'I' lists "select * from
// FARMEDICAMENTOS where FarMedTipo='I' " under "materiais". An empty choice stops the page
// silently. Each page's query base ends in "= " and takes this field's code as its only filter.
Lookup productField(QChar family, const QString& label, ordering::List order)
{
    // Any letter other than 'I' or 'S', 'M' included, falls through to "medicamentos".
    const QString listName = family == QLatin1Char('I')   ? QStringLiteral("materiais")
                             : family == QLatin1Char('S') ? QStringLiteral("soluções")
                                                          : QStringLiteral("medicamentos");
    return {
        .objectName = "wwDBLookupCombo1",
        .label = label,
        .list = {.query = QStringLiteral("select * from FARMEDICAMENTOS where FarMedTipo='%1' ").arg(family),
                 .order = order,
                 .codeColumn = "FARMEDCODIGO",
                 .nameColumn = "FARMEDDESCRICAO"},
        .whenEmpty = WhenEmpty::StopsSilently,
        .cliOption = "--produto",
        .listName = listName,
    };
}

} // namespace

// Built once, on the first call, as a function-local static and returned by reference, so every
// caller shares one description. Rows come from FARPRECOS for the chosen product, grouped by
// laboratory. With wrapLimit and leaderWidth both 80, a 90-character presentation indented by
// three blanks wraps into 80 characters and a continuation of three blanks plus 13, and that
// continuation gets 64 dots before the edition.
const PageDescription& medicinesByProduct()
{
    static const PageDescription page{
        .formClass = "TFFarConsMedi",
        .cliName = "medicamentos-produto",
        .family = QLatin1Char('M'),
        .lookups = {productField(QLatin1Char('M'), QStringLiteral("Medicamento"), ordering::List::MediProducts)},
        .query = {.base = QStringLiteral(" select * from FARPRECOS   where FarPREMEDIC = "),
                  .filters = {{.field = 0}},
                  .order = ordering::List::MediPrices},
        .firstHeading = FirstHeading::ProductIcms,
        .headings = {{.text = presentationHeading(), .zf = presentationHeadingZf()}},
        .group = rules::kByLaboratory,
        .row = {.description = rules::presentation,
                .shape = {.wrapLimit = 80, .leaderWidth = 80, .separator = QStringLiteral("....")}},
        .prices = price::Variant::MedicinesByProduct,
        .priceColumns = {.zf = ZfForm::ByPriceType},
        .caretWord = QStringLiteral("Medicamento"),
        .print = {.form = "TFFarConsMediRel"},
    };
    return page;
}

// Unlike the medicines page, the query also keeps only FarPreMedSolu = 'I' rows. The headings are
// a laboratory line and the presentation heading with the IPI heading appended, and the price
// columns take ZfForm::AlwaysPfab and add an IPI column.
const PageDescription& materialsByProduct()
{
    static const PageDescription page{
        .formClass = "TFFarConsMate",
        .cliName = "materiais-produto",
        .family = QLatin1Char('I'),
        .lookups = {productField(QLatin1Char('I'), QStringLiteral("Material"), ordering::List::MateProducts)},
        // Every row of a page has the same product, so the clear edition's order
        // by the product name alone would scatter a laboratory's rows into
        // several groups; the laboratory and presentation names keep them together.
        .query = {.base = QStringLiteral("select * from FARPRECOS where FarPreMedSolu = 'I'  AND FARPREMEDIC  =  "),
                  .filters = {{.field = 0}},
                  .order = ordering::List::MatePrices,
                  .clearOrderTail = QStringLiteral(", FarLabDescricao, FarAprDescricao")},
        .headings = {{.text = QStringLiteral("Laboratório")},
                     {.text = presentationHeading() + ipiHeading(), .zf = presentationHeadingZf() + ipiHeading()}},
        .group = rules::kByLaboratory,
        .row = {.description = rules::presentation,
                .shape = {.wrapLimit = 80, .leaderWidth = 80, .separator = QStringLiteral("....")}},
        .prices = price::Variant::MaterialsByProduct,
        .priceColumns = {.zf = ZfForm::AlwaysPfab, .ipi = true},
        .caretWord = QStringLiteral("Medicamento"),
        .print = {.form = "TFFarConsMateRel"},
    };
    return page;
}

// Solutions wrap at 102 but lead dots only to 78, so a last line of 79 to 102 characters gets no
// dots before its edition. The separator is five dots and no price column options are set.
const PageDescription& solutionsByProduct()
{
    static const PageDescription page{
        .formClass = "TFFarConsSol",
        .cliName = "solucoes-produto",
        .family = QLatin1Char('S'),
        .lookups = {productField(QLatin1Char('S'), QStringLiteral("Solução"), ordering::List::SolProducts)},
        .query = {.base = QStringLiteral("select * from FARPRECOS   WHERE  FARPREMEDIC =  "),
                  .filters = {{.field = 0}},
                  .order = ordering::List::SolPrices},
        .headings = {{.text = QStringLiteral("Laboratório")},
                     {.text = QStringLiteral(
                          "   Apresentação                                                               "
                          "Edição           Preço")}},
        .group = rules::kByLaboratory,
        .row = {.description = rules::presentation,
                .shape = {.wrapLimit = 102, .leaderWidth = 78, .separator = QStringLiteral(".....")}},
        .prices = price::Variant::SolutionsByProduct,
        .caretWord = QStringLiteral("Medicamento"),
        .print = {.form = "TFFarConsSolRel"},
    };
    return page;
}

} // namespace farq::consult

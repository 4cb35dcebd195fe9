// The TUSS pages, for the product family the last TUSS menu item chose: the
// listing gives the TUSS code and edition of the presentations of a product
// and/or a laboratory, with a product line at every change of product; the
// search finds every presentation of one TUSS code, taken exactly as typed,
// and shows its EAN and TISS codes.
#include "catalogue/edition.h"
#include "consult/code_pages.h"
#include "consult/page_catalogue.h"
#include "consult/row_rules.h"

namespace farq::consult {
namespace {

// The listing's fields list what the family of the page has.
std::vector<Lookup> familyFields()
{
    Lookup products = codes::productField(QLatin1Char('M'), ordering::List::TussProducts);
    products.labels = codes::productLabels();
    const QString base = QStringLiteral("select * from FARMEDICAMENTOS where FarMedTipo=  ");
    products.list.queries = {.medicines = base + sqlQuote(QStringLiteral("M")),
                             .materials = base + sqlQuote(QStringLiteral("I")),
                             .solutions = base + sqlQuote(QStringLiteral("S"))};
    // Only the laboratories flagged for the family.
    Lookup laboratories =
        codes::laboratoryField({.objectName = "wwDBLookupCombo2", .order = ordering::List::TussLaboratories});
    laboratories.list.queries = {.medicines = QStringLiteral("select * from FARLABORATORIOS  where FarLabMed = 'S'  "),
                                 .materials = QStringLiteral("select * from FARLABORATORIOS  where FarLabmat = 'S'  "),
                                 .solutions = QStringLiteral("select * from FARLABORATORIOS  where FarLabSOL = 'S'  ")};
    return {products, laboratories};
}

} // namespace

const PageDescription& tussListing()
{
    static const PageDescription page{
        .formClass = "TfrmConsultaTUSS",
        .cliName = "consulta-tuss-lista",
        .family = QLatin1Char('M'),
        .familySource = FamilySource::TussMenu,
        .lookups = familyFields(),
        .query = {.base = QStringLiteral(
                      " select farmeddescricao,         farlabdescricao,        faraprdescricao,        "
                      "farpreedicao,         farpreean,         FarPreLabor, FarPreMedic , FarPreApre ,        "
                      "FARPRESTISS, FARPPRE_ZERO, FARPPRE_DOZE, FARPPRE_ZEROfab, FARPPRE_DOZEfab, TUSS  from "
                      "farprecos  where farpremedsolu = "),
                  .filters = codes::productThenLaboratory(),
                  .order = ordering::List::TussResults,
                  .familyLiteral = true},
        .headings = codes::medicineCodeHeadings(QStringLiteral("Código TUSS")),
        // The laboratory line in bold blue; a product line after it and at
        // every change of product.
        .group = {.key = rules::laboratoryKey, .lines = rules::laboratoryLine, .bold = true},
        .subgroup = rules::kByProductName,
        .row = {.description = rules::presentation, .shape = codes::medicineCodeShape(), .columns = rules::tuss},
        .caretWord = QStringLiteral("Medicamento"),
        .print = {.form = "TFFarConsMediCodRel"},
    };
    return page;
}

const PageDescription& searchByTuss()
{
    static const PageDescription page{
        .formClass = "TfrmConsultaPorTuss",
        .cliName = "consulta-tuss",
        .family = QLatin1Char('M'),
        .familySource = FamilySource::TussMenu,
        // Exact: no blanks removed, no zeros added; an empty field searches
        // the empty code.
        .lookups = {codes::typedCodeField(QStringLiteral("Código TUSS"), "--tuss", 0, 50)},
        .query = {.base = codes::eanTissColumns() + QStringLiteral("  from farprecos  where farpremedsolu = "),
                  .filters = {{.field = 0, .before = QStringLiteral(" AND  TUSS = ")}},
                  .familyLiteral = true,
                  .orderClause = false},
        // The last column holds each row's TISS code, under the title "TUSS".
        .headings = codes::eanHeadings(QStringLiteral("   Apresentação") + QString(65, QLatin1Char(' '))
                                       + QStringLiteral("EAN            TUSS")),
        .group = rules::kByLaboratory,
        .row = codes::eanRow(),
        .caretWord = QStringLiteral("Medicamento"),
        .print = {.form = "TFFarConsMediRel", .tag = QStringLiteral("TUSS"), .searchText = PrintSearchText::Empty},
    };
    return page;
}

} // namespace farq::consult

// The consultation-by-laboratory pages: one laboratory's whole catalogue of
// one product kind, grouped by product, at the chosen state's prices.
#include "consult/page_catalogue.h"
#include "consult/page_headings.h"
#include "consult/row_rules.h"

namespace farq::consult {
namespace {

// Builds the single lookup of each laboratory page. flagColumn is pasted into the list query as a
// column name, so "FarLabMed" gives "select * from FARLABORATORIOS  where FarLabMed = 'S'  ", and
// only laboratories marked 'S' in that column are offered. When the field is empty it stops the
// run silently, which runPage treats as leaving the page as it is.
Lookup laboratoryField(const char* flagColumn, ordering::List order, const QString& listName)
{
    return {
        .objectName = "wwDBLookupCombo1",
        .label = QStringLiteral("Laboratório"),
        .list = {.query =
                     QStringLiteral("select * from FARLABORATORIOS  where %1 = 'S'  ").arg(QLatin1String(flagColumn)),
                 .order = order,
                 .codeColumn = "FARLABCODIGO",
                 .nameColumn = "FARLABDESCRICAO"},
        .whenEmpty = WhenEmpty::StopsSilently,
        .cliOption = "--laboratorio",
        .listName = listName,
    };
}

// The price rows of one kind for the laboratory's code.
QString laboratoryPrices(char kind)
{
    // For kind 'I' this gives "... FarPreMedSolu = 'I'  AND FARPRELABOR =  ". The text ends at the
    // equals sign, so the laboratory code from field 0, whose filter carries no text of its own,
    // completes the condition.
    return QStringLiteral("select * from FARPRECOS where FarPreMedSolu = '%1'  AND FARPRELABOR =  ")
        .arg(QLatin1Char(kind));
}

} // namespace

const PageDescription& medicinesByLaboratory()
{
    // Groups rows by medicine. The first heading shows the ICMS rate between "( ICMS " and " % )".
    // The ZF price form follows the request's price type, where the materials and solutions pages
    // always use PFAB.
    static const PageDescription page{
        .formClass = "TFFarConsMedLab",
        .cliName = "medicamentos-laboratorio",
        .family = QLatin1Char('M'),
        .lookups = {laboratoryField("FarLabMed", ordering::List::MedLabLaboratories,
                                    QStringLiteral("laboratórios de medicamentos"))},
        .query = {.base = laboratoryPrices('M'), .filters = {{.field = 0}}, .order = ordering::List::MedLabPrices},
        .headings = {{.text = QStringLiteral("Medicamento  ( ICMS "), .rate = true, .after = QStringLiteral(" % )")},
                     {.text = presentationHeading(), .zf = presentationHeadingZf()}},
        .group = rules::kByMedicine,
        .row = {.description = rules::presentation, .shape = {80, 80, QStringLiteral("....")}},
        .prices = price::Variant::MedicinesByLaboratory,
        .priceColumns = {.zf = ZfForm::ByPriceType},
        .caretWord = QStringLiteral("Medicamento"),
        .print = {.form = "TFFarConsMedLabRel"},
    };
    return page;
}

const PageDescription& materialsByLaboratory()
{
    // The IPI heading is appended to both heading forms and ipi is set in priceColumns, so the IPI
    // column and its heading appear together.
    static const PageDescription page{
        .formClass = "TFFarConsMatLab",
        .cliName = "materiais-laboratorio",
        .family = QLatin1Char('I'),
        .lookups = {laboratoryField("FarLabmat", ordering::List::MatLabLaboratories,
                                    QStringLiteral("laboratórios de materiais"))},
        .query = {.base = laboratoryPrices('I'), .filters = {{.field = 0}}, .order = ordering::List::MatLabPrices},
        .headings = {{.text = QStringLiteral("Materiais")},
                     {.text = presentationHeading() + ipiHeading(), .zf = presentationHeadingZf() + ipiHeading()}},
        .group = rules::kByProduct,
        .row = {.description = rules::presentation, .shape = {80, 80, QStringLiteral("....")}},
        .prices = price::Variant::MaterialsByLaboratory,
        .priceColumns = {.zf = ZfForm::AlwaysPfab, .ipi = true},
        .caretWord = QStringLiteral("Materiais"),
        .print = {.form = "TFFarConsMatLabRel"},
    };
    return page;
}

const PageDescription& solutionsByLaboratory()
{
    // Unlike the other two laboratory pages, both heading forms are written out in full here. The
    // shape is {102, 78} rather than {80, 80}, with a five-dot separator.
    static const PageDescription page{
        .formClass = "TFFarConsSolLab",
        .cliName = "solucoes-laboratorio",
        .family = QLatin1Char('S'),
        .lookups = {laboratoryField("FarLabSOL", ordering::List::SolLabLaboratories,
                                    QStringLiteral("laboratórios de soluções"))},
        .query = {.base = laboratoryPrices('S'), .filters = {{.field = 0}}, .order = ordering::List::SolLabPrices},
        .headings = {{.text = QStringLiteral("Solução")},
                     {.text = QStringLiteral("   Apresentação                                                       "
                                             "          Edição         Preço"),
                      .zf = QStringLiteral("   Apresentação                                                         "
                                           "        Edição     Preço 17%  Preço 17.5%    Preço 18%")}},
        .group = rules::kByProduct,
        .row = {.description = rules::presentation, .shape = {102, 78, QStringLiteral(".....")}},
        .prices = price::Variant::SolutionsByLaboratory,
        .priceColumns = {.zf = ZfForm::AlwaysPfab},
        .caretWord = QStringLiteral("Solução"),
        .print = {.form = "TFFarConsSolLabRel"},
    };
    return page;
}

} // namespace farq::consult

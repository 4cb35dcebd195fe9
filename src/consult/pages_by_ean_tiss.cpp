// The EAN and TISS pages: the codes a presentation is known by outside the
// guide. The EAN page lists both codes of the medicines of a product and/or
// a laboratory; the TISS-code page finds every presentation of one TISS
// code, of the family its menu item chose; the materials and solutions
// pages list the TISS codes alone, in a shorter line.
#include "consult/code_pages.h"
#include "consult/page_catalogue.h"
#include "consult/row_rules.h"

namespace farq::consult {

using codes::laboratoryField;
using codes::productField;

const PageDescription& medicinesByEan()
{
    // Covers medicines only. The laboratory list keeps rows with FarLabMed = 'S'; the product is
    // field 0 and the laboratory field 1. productThenLaboratory is given " and farprelabor = " as
    // its argument. The heading puts 15 + 63 = 78 characters before "EAN". The print form
    // TFFarConsMediRel and its "EAN" tag are shared with the TISS search page.
    static const PageDescription page{
        .formClass = "TFFarConsultaEAN",
        .cliName = "medicamentos-ean",
        .family = QLatin1Char('M'),
        .lookups = {productField(QLatin1Char('M'), ordering::List::EanProducts),
                    laboratoryField({.objectName = "wwDBLookupCombo4",
                                     .query = QStringLiteral("select * from FARLABORATORIOS  where FarLabMed = 'S'  "),
                                     .order = ordering::List::EanLaboratories})},
        .query = {.base = codes::eanTissColumns() + QStringLiteral("  from farprecos  where farpremedsolu = 'M' "),
                  .filters = codes::productThenLaboratory(" and farprelabor = "),
                  .order = ordering::List::EanResults},
        .headings = codes::eanHeadings(QStringLiteral("   Apresentação") + QString(63, QLatin1Char(' '))
                                       + QStringLiteral("EAN           TISS")),
        .group = rules::kByLaboratory,
        .row = codes::eanRow(),
        .caretWord = QStringLiteral("Medicamento"),
        .print = {.form = "TFFarConsMediRel", .tag = QStringLiteral("EAN")},
    };
    return page;
}

const PageDescription& searchByTiss()
{
    // The one page here without a product or laboratory list: its single typed field is field 0.
    // The base query stops right after "farpremedsolu = " and familyLiteral is set, so the run's
    // family is written there as a literal before the TISS condition. The 'M' above is the page's
    // own family, used when the menu's inputs name none. orderClause is false, so no ordering text
    // is appended after the filter.
    static const PageDescription page{
        .formClass = "TFFarConsultaTiss",
        .cliName = "consulta-tiss",
        .family = QLatin1Char('M'),
        .familySource = FamilySource::TissMenu,
        // Searched as typed, with zeros in front up to ten characters; an
        // empty field searches ten zeros.
        .lookups = {codes::typedCodeField(QStringLiteral("Código Tiss"), "--tiss", 10, 10)},
        .query = {.base = codes::eanTissColumns() + QStringLiteral("  from farprecos  where farpremedsolu = "),
                  .filters = {{.field = 0, .before = QStringLiteral(" AND  FARPRESTISS = ")}},
                  .familyLiteral = true,
                  .orderClause = false},
        .headings = codes::eanHeadings(QStringLiteral("   Apresentação") + QString(65, QLatin1Char(' '))
                                       + QStringLiteral("EAN            TISS")),
        .group = rules::kByLaboratory,
        .row = codes::eanRow(),
        .caretWord = QStringLiteral("Medicamento"),
        .print = {.form = "TFFarConsMediRel", .tag = QStringLiteral("EAN"), .searchText = PrintSearchText::Empty},
    };
    return page;
}

const PageDescription& materialsByTiss()
{
    // The laboratory list uses alias A, reads two columns and has no flag condition, so every
    // laboratory is offered. The query adds farprehierarquia to the shared EAN/TISS columns. Rows
    // use the shorter TISS-only line at a width of 90, where the solutions page uses 78. The
    // heading puts 15 + 76 = 91 characters before "Tiss".
    static const PageDescription page{
        .formClass = "TFFarConsMateTiss",
        .cliName = "materiais-tiss",
        .family = QLatin1Char('I'),
        .lookups = {productField(QLatin1Char('I'), ordering::List::MateTissProducts),
                    laboratoryField(
                        {.objectName = "wwDBLookupCombo4",
                         .query = QStringLiteral("select A.farlabcodigo,A.farlabdescricao from farlaboratorios A "),
                         .order = ordering::List::MateTissLaboratories})},
        .query = {.base = codes::eanTissColumns()
                          + QStringLiteral(",         farprehierarquia  from farprecos  where farpremedsolu = 'I' "),
                  .filters = codes::productThenLaboratory(),
                  .order = ordering::List::MateTissResults},
        .headings = codes::laboratoryHeadings(QStringLiteral("   Apresentação") + QString(76, QLatin1Char(' '))
                                              + QStringLiteral("Tiss")),
        .group = rules::kByLaboratory,
        .row = codes::tissRow(rules::presentation, 90),
        .caretWord = QStringLiteral("Medicamento"),
        .print = {.form = "TFFarConsMateRel", .tag = QStringLiteral("TISS")},
    };
    return page;
}

const PageDescription& solutionsByTiss()
{
    // Rows are described by product and presentation rather than presentation alone. The heading
    // puts 15 + 64 = 79 characters before "Tiss". Like the materials TISS page, the laboratory
    // list has no flag condition and the filters take productThenLaboratory's no-argument form.
    static const PageDescription page{
        .formClass = "TFFarConsSolTiss",
        .cliName = "solucoes-tiss",
        .family = QLatin1Char('S'),
        .lookups = {productField(QLatin1Char('S'), ordering::List::SolTissProducts),
                    laboratoryField({.objectName = "wwDBLookupCombo4",
                                     .query = QStringLiteral("select * from FARLABORATORIOS   "),
                                     .order = ordering::List::SolTissLaboratories})},
        .query = {.base = codes::eanTissColumns() + QStringLiteral("  from farprecos  where FARPREMEDSOLU = 'S' "),
                  .filters = codes::productThenLaboratory(),
                  .order = ordering::List::SolTissResults},
        .headings = codes::laboratoryHeadings(QStringLiteral("   Apresentação") + QString(64, QLatin1Char(' '))
                                              + QStringLiteral("Tiss")),
        .group = rules::kByLaboratory,
        .row = codes::tissRow(rules::productAndPresentation, 78),
        .caretWord = QStringLiteral("Medicamento"),
        .print = {.form = "TFFarConsSolRel", .tag = QStringLiteral("TISS")},
    };
    return page;
}

} // namespace farq::consult

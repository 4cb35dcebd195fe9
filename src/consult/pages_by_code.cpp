// The catalogue-code pages: the code (laboratory, product and presentation
// codes joined by dots) and the edition of every presentation of a product,
// of a laboratory, of both, or of the whole family, grouped by laboratory.
// The page stays editable and prints what the user typed on it.
#include "consult/code_pages.h"
#include "consult/page_catalogue.h"
#include "consult/row_rules.h"

namespace farq::consult {

using codes::laboratoryField;
using codes::productField;

const PageDescription& medicinesByCode()
{
    static const PageDescription page{
        .formClass = "TFFarConsMediCod",
        .cliName = "medicamentos-codigo",
        .family = QLatin1Char('M'),
        .lookups = {productField({.label = QStringLiteral("Medicamento"),
                                  .query = QStringLiteral("select * from FARMEDICAMENTOS where FarMedTipo='M' "),
                                  .order = ordering::List::MediCodProducts,
                                  .listName = QStringLiteral("medicamentos")}),
                    laboratoryField(
                        {.objectName = "wwDBLookupCombo2",
                         .query = QStringLiteral("select * from FARLABORATORIOS  where FarLabMed = 'S'  "),
                         .order = ordering::List::MediCodLaboratories})},
        .query = {.base = QStringLiteral(
                      " select farmeddescricao,         farlabdescricao,        faraprdescricao,        "
                      "farpreedicao,         farpreean,         FarPreLabor, FarPreMedic , FarPreApre ,        "
                      "FARPRESTISS, FARPPRE_ZERO, FARPPRE_DOZE, FARPPRE_ZEROfab, FARPPRE_DOZEfab  from farprecos  "
                      "where farpremedsolu = 'M' "),
                  .filters = {{.field = 0, .before = QStringLiteral(" and farpremedic = ")},
                              {.field = 1, .before = QStringLiteral("and farprelabor = ")}},
                  .order = ordering::List::MediCodResults},
        .headings = codes::medicineCodeHeadings(QStringLiteral("Código")),
        .group = rules::kByLaboratory,
        .row = {.description = rules::presentation,
                .shape = codes::medicineCodeShape(),
                .columns = rules::catalogueCode,
                .lead = rules::productLine},
        .caretWord = QStringLiteral("Medicamento"),
        .print = {.form = "TFFarConsMediCodRel"},
    };
    return page;
}

const PageDescription& materialsByCode()
{
    static const PageDescription page{
        .formClass = "TFFarConsMateCod",
        .cliName = "materiais-codigo",
        .family = QLatin1Char('I'),
        .lookups = {productField({.label = QStringLiteral("Material"),
                                  .query = QStringLiteral("select * from FARMEDICAMENTOS where FarMedTipo='I' "),
                                  .order = ordering::List::MateCodProducts,
                                  .listName = QStringLiteral("materiais")}),
                    laboratoryField({.objectName = "wwDBLookupCombo2",
                                     .query = QStringLiteral("select * from FARLABORATORIOS   "),
                                     .order = ordering::List::MateCodLaboratories})},
        .query = {.base = QStringLiteral(
                      " select farmeddescricao,         farlabdescricao,        faraprdescricao,        "
                      "farpreedicao,         farpreean,         FarPreLabor, FarPreMedic, FarPreApre ,        "
                      "FARPRESTISS,         farprehierarquia , FARPPRE_ZERO, FARPPRE_DOZE, FARPPRE_ZEROFAB, "
                      "FARPPRE_DOZEFAB from farprecos  where farpremedsolu = 'I' "),
                  .filters = {{.field = 0, .before = QStringLiteral(" and farpremedic = ")},
                              {.field = 1, .before = QStringLiteral("and farprelabor = ")}},
                  .order = ordering::List::MateCodResults},
        .headings = {{.text = QStringLiteral("Laboratório")},
                     {.text = QStringLiteral("   Apresentação                                                  "
                                             "         Edição  Código      ")}},
        .group = rules::kByLaboratory,
        .row = {.description = rules::presentation,
                .shape = {.wrapLimit = 76, .leaderWidth = 76, .separator = QStringLiteral(".."), .editionWidth = 4},
                .columns = rules::catalogueCodeWithHierarchy},
        .caretWord = QStringLiteral("Laboratório"),
        // The form has no product label.
        .print = {.form = "TFFarConsMateCodRel", .searchText = PrintSearchText::Empty},
    };
    return page;
}

const PageDescription& solutionsByCode()
{
    static const PageDescription page{
        .formClass = "TFFarConsSolCod",
        .cliName = "solucoes-codigo",
        .family = QLatin1Char('S'),
        .lookups = {productField({.label = QStringLiteral("Solução"),
                                  .query = QStringLiteral("select * from FARMEDICAMENTOS where FarMedTipo='S' "),
                                  .order = ordering::List::SolCodProducts,
                                  .enter = EnterKey::Executes,
                                  .listName = QStringLiteral("soluções")}),
                    laboratoryField(
                        {.objectName = "wwDBLookupCombo3",
                         .query = QStringLiteral("select farlabcodigo, farlabdescricao from FARLABORATORIOS   "),
                         .order = ordering::List::SolCodLaboratories,
                         .enter = EnterKey::Executes})},
        .query = {.base = QStringLiteral(
                      " select farmeddescricao,         farlabdescricao,        faraprdescricao,        "
                      "farpreedicao,         FarPreLabor, FarPreMedic, FarPreApre,        farpreean,         "
                      "FARPRESTISS  from farprecos  where farpremedsolu  = 'S' "),
                  .filters = {{.field = 0, .before = QStringLiteral(" and farpremedic = ")},
                              {.field = 1, .before = QStringLiteral(" and farprelabor = ")}},
                  .order = ordering::List::SolCodResults},
        .headings = {{.text = QStringLiteral("Laboratório")},
                     {.text = QStringLiteral("   Apresentação                                               "
                                             "Edição       Código")}},
        .group = rules::kByLaboratory,
        .row = {.description = rules::productAndPresentation,
                .shape = {.wrapLimit = 91, .leaderWidth = 62, .separator = QStringLiteral("........")},
                .columns = rules::catalogueCode},
        .caretWord = QStringLiteral("Medicamento"),
        .print = {.form = "TFFarConsSolCodRel"},
    };
    return page;
}

} // namespace farq::consult

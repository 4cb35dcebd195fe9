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

// Built once, on the first call, as a function-local static, so every caller gets the same object
// for the life of the program; that matters because PageWriter keeps the page description by
// reference rather than copying it.
const PageDescription& medicinesByCode()
{
    // The product field comes first and the laboratory field second, so the request's fields,
    // which follow the lookups' order, hold the product at index 0 and the laboratory at 1. The
    // laboratory list keeps only rows with FarLabMed = 'S'. The base query ends with a space after
    // its family condition, so the filter text appended to it stays separated.
    static const PageDescription page{
        .formClass = "TFFarConsMediCod",
        .cliName = "medicamentos-codigo",
        .family = QLatin1Char('M'),
        .lookups = {productField(QLatin1Char('M'), ordering::List::MediCodProducts),
                    laboratoryField({.objectName = "wwDBLookupCombo2",
                                     .query = QStringLiteral("select * from FARLABORATORIOS  where FarLabMed = 'S'  "),
                                     .order = ordering::List::MediCodLaboratories})},
        .query = {.base = QStringLiteral(
                      " select farmeddescricao,         farlabdescricao,        faraprdescricao,        "
                      "farpreedicao,         farpreean,         FarPreLabor, FarPreMedic , FarPreApre ,        "
                      "FARPRESTISS, FARPPRE_ZERO, FARPPRE_DOZE, FARPPRE_ZEROfab, FARPPRE_DOZEfab  from farprecos  "
                      "where farpremedsolu = 'M' "),
                  .filters = codes::productThenLaboratory(),
                  .order = ordering::List::MediCodResults},
        .headings = codes::medicineCodeHeadings(QStringLiteral("Código")),
        .group = rules::kByLaboratory,
        .row = {.description = rules::presentation,
                .shape = codes::medicineCodeShape(),
                .columns = rules::catalogueCode,
                .lead = rules::productNameLine},
        .caretWord = QStringLiteral("Medicamento"),
        .print = {.form = "TFFarConsMediCodRel"},
    };
    return page;
}

const PageDescription& materialsByCode()
{
    // Unlike the medicines page, the laboratory list has no flag condition, so every laboratory is
    // offered. The query also reads farprehierarquia, which goes with the
    // catalogueCodeWithHierarchy column rule, and the shape sets editionWidth to 4 directly. The
    // heading puts 15 + 59 = 74 characters before "Edição", and the caret names "Laboratório"
    // where the other two code pages say "Medicamento".
    static const PageDescription page{
        .formClass = "TFFarConsMateCod",
        .cliName = "materiais-codigo",
        .family = QLatin1Char('I'),
        .lookups = {productField(QLatin1Char('I'), ordering::List::MateCodProducts),
                    laboratoryField({.objectName = "wwDBLookupCombo2",
                                     .query = QStringLiteral("select * from FARLABORATORIOS   "),
                                     .order = ordering::List::MateCodLaboratories})},
        .query = {.base = QStringLiteral(
                      " select farmeddescricao,         farlabdescricao,        faraprdescricao,        "
                      "farpreedicao,         farpreean,         FarPreLabor, FarPreMedic, FarPreApre ,        "
                      "FARPRESTISS,         farprehierarquia , FARPPRE_ZERO, FARPPRE_DOZE, FARPPRE_ZEROFAB, "
                      "FARPPRE_DOZEFAB from farprecos  where farpremedsolu = 'I' "),
                  .filters = codes::productThenLaboratory(),
                  .order = ordering::List::MateCodResults},
        .headings = codes::laboratoryHeadings(QStringLiteral("   Apresentação") + QString(59, QLatin1Char(' '))
                                              + QStringLiteral("Edição  Código      ")),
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
    // The laboratory list reads only the code and description columns. productThenLaboratory is
    // given " and farprelabor = ", where the other two code pages call it with no argument. The
    // query selects no FARPPRE price columns. Rows are described by product and presentation, with
    // no product lead line. The heading puts 15 + 47 = 62 characters before "Edição", the same
    // count as the shape's leaderWidth.
    static const PageDescription page{
        .formClass = "TFFarConsSolCod",
        .cliName = "solucoes-codigo",
        .family = QLatin1Char('S'),
        .lookups = {productField(QLatin1Char('S'), ordering::List::SolCodProducts),
                    laboratoryField(
                        {.objectName = "wwDBLookupCombo3",
                         .query = QStringLiteral("select farlabcodigo, farlabdescricao from FARLABORATORIOS   "),
                         .order = ordering::List::SolCodLaboratories})},
        .query = {.base = QStringLiteral(
                      " select farmeddescricao,         farlabdescricao,        faraprdescricao,        "
                      "farpreedicao,         FarPreLabor, FarPreMedic, FarPreApre,        farpreean,         "
                      "FARPRESTISS  from farprecos  where farpremedsolu  = 'S' "),
                  .filters = codes::productThenLaboratory(" and farprelabor = "),
                  .order = ordering::List::SolCodResults},
        .headings = codes::laboratoryHeadings(QStringLiteral("   Apresentação") + QString(47, QLatin1Char(' '))
                                              + QStringLiteral("Edição       Código")),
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

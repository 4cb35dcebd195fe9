/*
 * Supplies one fixed two-lookup medicine page description for tests that exercise the consultation
 * framework without a real page. The first lookup picks a product and the second a laboratory, and
 * both use the NoFilter empty mode. The description is built once, on the first call, and every
 * caller gets the same const object by reference for the rest of the program.
 */
#pragma once
// Page descriptions made for tests of the framework itself.
#include "consult/page_description.h"
#include "consult/row_rules.h"

namespace farq::consult {

// A page in the shape of the code pages: product and laboratory, both optional.
inline const PageDescription& twoFieldPage()
{
    // The filters refer to lookups by position: field 0 is the first lookup (product) and field 1
    // the second (laboratory). Reordering the lookups therefore changes which filter each one
    // feeds.
    static const PageDescription page{
        .formClass = "TFFarTesteDoisCampos",
        .cliName = "teste-dois-campos",
        .family = QLatin1Char('M'),
        .lookups = {{.objectName = "wwDBLookupCombo1",
                     .label = QStringLiteral("Medicamento"),
                     .list = {.query = QStringLiteral("select * from FARMEDICAMENTOS where FarMedTipo='M' "),
                              .order = ordering::List::MediCodProducts},
                     .whenEmpty = WhenEmpty::NoFilter,
                     .cliOption = "--produto"},
                    {.objectName = "wwDBLookupCombo2",
                     .label = QStringLiteral("Laboratório"),
                     .list = {.query = QStringLiteral("select * from FARLABORATORIOS  where FarLabMed = 'S'  "),
                              .order = ordering::List::MediCodLaboratories,
                              .codeColumn = "FARLABCODIGO",
                              .nameColumn = "FARLABDESCRICAO"},
                     .whenEmpty = WhenEmpty::NoFilter,
                     .cliOption = "--laboratorio"}},
        .query = {.base = QStringLiteral(" select * from farprecos  where farpremedsolu = 'M' "),
                  .filters = {{.field = 0, .before = QStringLiteral(" and farpremedic = ")},
                              {.field = 1, .before = QStringLiteral("and farprelabor = ")}},
                  .order = ordering::List::MediCodResults},
        .headings = {{.text = QStringLiteral("Laboratório")}},
        .group = rules::kByLaboratory,
        .row = {.description = rules::presentation, .shape = {91, 62, QStringLiteral("......")}},
        .caretWord = QStringLiteral("Medicamento"),
        .print = {.form = "TFFarConsMediCodRel"},
    };
    // Function-local static initialisation runs once even if threads make the first call together,
    // so every call returns the same object.
    return page;
}

} // namespace farq::consult

#include "consult/code_pages.h"

#include "consult/row_rules.h"
#include "shell/edition.h"

namespace farq::consult::codes {

Lookup productField(const ProductList& list)
{
    return {
        .objectName = "wwDBLookupCombo1",
        .label = list.label,
        .list = {.query = list.query, .order = list.order},
        .whenEmpty = WhenEmpty::NoFilter,
        .enter = list.enter,
        .cliOption = "--produto",
        .listName = list.listName,
    };
}

Lookup laboratoryField(const LaboratoryList& list)
{
    return {
        .objectName = list.objectName,
        .label = QStringLiteral("Laboratório"),
        .list = {.query = list.query,
                 .order = list.order,
                 .codeColumn = "FARLABCODIGO",
                 .nameColumn = "FARLABDESCRICAO"},
        .whenEmpty = WhenEmpty::NoFilter,
        .enter = list.enter,
        .cliOption = "--laboratorio",
        .listName = QStringLiteral("laboratórios"),
    };
}

ByFamily productQueriesByFamily(const QString& base)
{
    return {.medicines = base + sqlQuote(QStringLiteral("M")),
            .materials = base + sqlQuote(QStringLiteral("I")),
            .solutions = base + sqlQuote(QStringLiteral("S"))};
}

Lookup typedCodeField(const QString& label, const char* cliOption, int padTo, int columnWidth, WhenEmpty whenEmpty,
                      EnterKey enter)
{
    return {
        .objectName = "edtTiss",
        .label = label,
        .whenEmpty = whenEmpty,
        .enter = enter,
        .cliOption = cliOption,
        .kind = FieldKind::TypedCode,
        .typed = {.padTo = padTo, .columnWidth = columnWidth},
    };
}

std::vector<HeadingLine> medicineCodeHeadings(const QString& codeTitle)
{
    return {
        {.text = QStringLiteral("Laboratório"), .colour = LineColour::Blue},
        {.text = QStringLiteral(" Medicamento                                                    Edição   ") + codeTitle,
         .colour = LineColour::Red},
        {.text = QStringLiteral("  Apresentação"), .colour = LineColour::Black},
    };
}

RowShape medicineCodeShape()
{
    return {.wrapLimit = 91,
            .leaderWidth = 62,
            .separator = QStringLiteral("......"),
            .indent = QStringLiteral("  "),
            .continuation = QStringLiteral(" ")};
}

QString eanTissColumns()
{
    return QStringLiteral(" select farmeddescricao,         farlabdescricao,        faraprdescricao,        "
                          "farpreedicao,         farpreean,         FARPRESTISS");
}

std::vector<HeadingLine> eanHeadings(const QString& presentationHeading)
{
    return {
        {.text = QString()},
        {.text = QStringLiteral("Laboratório"), .colour = LineColour::Blue},
        {.text = QStringLiteral(" Medicamento"), .colour = LineColour::Blue},
        {.text = presentationHeading, .colour = LineColour::Blue},
    };
}

RowRule eanRow()
{
    return {
        .description = rules::presentation,
        .shape = {.wrapLimit = 80,
                  .leaderWidth = 80,
                  .separator = QString(),
                  .indent = QStringLiteral("  "),
                  .continuation = QStringLiteral("   "),
                  .editionWidth = 0},
        .columns = rules::eanAndTiss,
        .lead = rules::productLine,
    };
}

} // namespace farq::consult::codes

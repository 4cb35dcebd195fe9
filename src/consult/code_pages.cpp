/*
 * Builds the descriptions that the code-listing pages share: lookup fields for product, laboratory
 * and a typed code, their query filters, heading lines and row layouts. Each function returns a
 * fresh value with designated initializers, so every member it does not name keeps its default.
 * productThenLaboratory refers to fields by index, 0 for the product and 1 for the laboratory, so
 * a page's field list has to match that order.
 */
#include "consult/code_pages.h"

#include "catalogue/edition.h"
#include "consult/row_rules.h"

#include <limits>

namespace farq::consult::codes {

ByFamily productLabels()
{
    return {.medicines = QStringLiteral("Medicamento"),
            .materials = QStringLiteral("Material"),
            .solutions = QStringLiteral("Solução")};
}

Lookup productField(QChar family, ordering::List order)
{
    // These lower-case plurals become listName, next to the singular labels that productLabels
    // supplies.
    const ByFamily listNames{.medicines = QStringLiteral("medicamentos"),
                             .materials = QStringLiteral("materiais"),
                             .solutions = QStringLiteral("soluções")};
    // The family letter enters the query through sqlQuote, and the query text keeps its trailing
    // blank. The product list names no code or name column, so both stay at their defaults.
    return {
        .objectName = "wwDBLookupCombo1",
        .label = productLabels().of(family),
        .list = {.query = QStringLiteral("select * from FARMEDICAMENTOS where FarMedTipo=%1 ").arg(sqlQuote(family)),
                 .order = order},
        .whenEmpty = WhenEmpty::NoFilter,
        .cliOption = "--produto",
        .listName = listNames.of(family),
    };
}

Lookup laboratoryField(const LaboratoryList& list)
{
    // objectName, query and order come from the caller. The code and name columns are set to the
    // FARLABORATORIOS ones.
    return {
        .objectName = list.objectName,
        .label = QStringLiteral("Laboratório"),
        .list = {.query = list.query,
                 .order = list.order,
                 .codeColumn = "FARLABCODIGO",
                 .nameColumn = "FARLABDESCRICAO"},
        .whenEmpty = WhenEmpty::NoFilter,
        .cliOption = "--laboratorio",
        .listName = QStringLiteral("laboratórios"),
    };
}

std::vector<QueryFilter> productThenLaboratory(const char* laboratoryBefore)
{
    // The product prefix starts with a blank, while the default laboratory prefix "and farprelabor
    // = " does not; a caller may pass another laboratory prefix.
    return {{.field = 0, .before = QStringLiteral(" and farpremedic = ")},
            {.field = 1, .before = QString::fromLatin1(laboratoryBefore)}};
}

// Has no list query, unlike the other lookups. It is a TypedCode field padded to padTo, so per the
// header, with padTo 8 "123" becomes "00000123".
Lookup typedCodeField(const QString& label, const char* cliOption, int padTo, int columnWidth)
{
    return {
        .objectName = "edtTiss",
        .label = label,
        .whenEmpty = WhenEmpty::EmptyCode, // an empty field searches the empty code (or the zeros)
        .cliOption = cliOption,
        .kind = FieldKind::TypedCode,
        .typed = {.padTo = padTo, .columnWidth = columnWidth},
    };
}

std::vector<HeadingLine> laboratoryHeadings(const QString& presentationHeading)
{
    return {{.text = QStringLiteral("Laboratório")}, {.text = presentationHeading}};
}

std::vector<HeadingLine> medicineCodeHeadings(const QString& codeTitle)
{
    // The blanks in the product heading place codeTitle after "Edição"; this spacing is laid out
    // to match the columns of medicineCodeShape.
    return {
        {.text = QStringLiteral("Laboratório"), .colour = LineColour::Blue},
        {.text =
             QStringLiteral(" Medicamento                                                    Edição   ") + codeTitle,
         .colour = LineColour::Red},
        {.text = QStringLiteral("  Apresentação"), .colour = LineColour::Black},
    };
}

RowShape medicineCodeShape()
{
    // Per the header, a presentation wraps once after 91 characters and dots run to column 62,
    // followed by the edition, the six dots and the code.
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
    // leaderWidth equals wrapLimit at 80, so the dots run up to the wrap column. Unlike
    // medicineCodeShape, editionWidth is set to 0, and productNameLine leads every row.
    return {
        .description = rules::presentation,
        .shape = {.wrapLimit = 80,
                  .leaderWidth = 80,
                  .separator = QString(),
                  .indent = QStringLiteral("  "),
                  .continuation = QStringLiteral("   "),
                  .editionWidth = 0},
        .columns = rules::eanAndTiss,
        .lead = rules::productNameLine,
    };
}

RowRule tissRow(QString (*description)(const RowFacts&), int dotsTo)
{
    // With wrapLimit at the largest int, no description ever reaches the limit, so rows never
    // wrap. dotsTo sets the column the dots run to.
    return {
        .description = description,
        .shape = {.wrapLimit = std::numeric_limits<int>::max(),
                  .leaderWidth = dotsTo,
                  .separator = QStringLiteral(" "),
                  .editionWidth = 0},
        .columns = rules::tiss,
    };
}

} // namespace farq::consult::codes

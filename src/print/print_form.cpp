#include "print/print_form.h"

#include "shell/regional.h"

namespace farq::print {
namespace {

constexpr const char* kEdition = "Farmáquion - Edição ";
constexpr const char* kListEdition = "Farmaquion - Revista Eletrônica Edição ";

// Consultation pages: A4 portrait, Courier New 9 pt.
const PrintLayout kPage{.detail = {.points = 9}};
// The price report: Courier New 12 pixels; the free-trade-zone prices need
// the width of a landscape page. Every presentation line fits its page; a
// group line with a very long name wraps instead of making the whole report
// smaller.
const PrintLayout kReport{.detail = {.pixels = 12}, .shrinkToFit = false};
const PrintLayout kReportZF{.orientation = Orientation::Landscape, .detail = {.pixels = 12}, .shrinkToFit = false};
// The lists of included and excluded items: landscape, one row per line;
// a long presentation description wraps instead of shrinking every row.
const PrintLayout kList{.orientation = Orientation::Landscape, .detail = {.points = 8}, .shrinkToFit = false};
// The price variation: landscape, one presentation per line.
const PrintLayout kVariation{.orientation = Orientation::Landscape, .detail = {.points = 8}};

const PrintForm kForms[] = {
    // Consultation pages
    {.name = "TFFarConsMediRel",
     .subtitle = "Medicamentos",
     .tag = "EAN",
     .tagSubtitle = "EAN / TISS",
     .titlePrefix = kEdition,
     .layout = kPage},
    {.name = "TFFarConsMateRel",
     .subtitle = "Materiais",
     .tag = "TISS",
     .tagSubtitle = "CONSULTA TISS",
     .titlePrefix = kEdition,
     .layout = kPage},
    {.name = "TFFarConsSolRel",
     .subtitle = "Soluções",
     .tag = "TISS",
     .tagSubtitle = "CONSULTA TISS",
     .titlePrefix = kEdition,
     .layout = kPage},
    {.name = "TFFarConsMedLabRel",
     .subtitle = "Medicamentos por Laboratório",
     .titlePrefix = kEdition,
     .layout = kPage},
    {.name = "TFFarConsMatLabRel",
     .subtitle = "Materiais por Laboratório",
     .titlePrefix = kEdition,
     .layout = {.detail = {.points = 8}}},
    {.name = "TFFarConsSolLabRel", .subtitle = "Soluções por Laboratório", .titlePrefix = kEdition, .layout = kPage},
    {.name = "TFFarConsMedSubsRel",
     .subtitle = "Medicamentos por Substâncias",
     .titlePrefix = kEdition,
     .layout = kPage},
    {.name = "TFFarConsMediCodRel", .subtitle = "Medicamentos (Códigos)", .titlePrefix = kEdition, .layout = kPage},
    {.name = "TFFarConsMateCodRel",
     .subtitle = "Materiais (Códigos)",
     .titlePrefix = "Farmaquíon - Edição ",
     .layout = kPage},
    {.name = "TFFarConsSolCodRel", .subtitle = "Soluções  (Códigos)", .titlePrefix = kEdition, .layout = kPage},
    // The price report (TFFarRelatorioPrecoRel): its two page layouts; the
    // title label (QRLabel2, QRLabel4) comes from the caller.
    {.name = "QRP", .titlePrefix = kEdition, .layout = kReport},
    {.name = "qrpZF", .titlePrefix = kEdition, .layout = kReportZF},
    // The lists of excluded and included items.
    {.name = "TFRELEXCLUIDOS", .subtitle = "Excluídos", .titlePrefix = kListEdition, .layout = kList},
    {.name = "TFincluidos", .subtitle = "Incluídos", .titlePrefix = kListEdition, .layout = kList},
    // The price variation; its subtitle (family, state and price type) comes from the window.
    {.name = "TFFarVariacaoPrecoRel", .titlePrefix = kEdition, .layout = kVariation},
};

} // namespace

std::span<const PrintForm> printForms() { return kForms; }

const PrintForm* findPrintForm(QStringView name)
{
    for (const PrintForm& f : kForms)
        if (name == QLatin1String(f.name))
            return &f;
    return nullptr;
}

QString printTitle(const PrintForm& form, std::optional<int> editionNumber)
{
    return QString::fromUtf8(form.titlePrefix) + (editionNumber ? QString::number(*editionNumber) : QString());
}

QString printSubtitle(const PrintForm& form, const QString& tag, const QString& callerSubtitle)
{
    if (*form.tag && tag == QString::fromUtf8(form.tag))
        return QString::fromUtf8(form.tagSubtitle);
    if (*form.subtitle)
        return QString::fromUtf8(form.subtitle);
    return callerSubtitle;
}

QString printDateText(const QDate& date) { return QStringLiteral("Data     ") + shortDate(date); }

QString printPageText(int page) { return QStringLiteral("Página   ") + QString::number(page); }

} // namespace farq::print

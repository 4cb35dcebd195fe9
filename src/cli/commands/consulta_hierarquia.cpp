/*
 * Runs the hierarchy page of consulta: it rejects options outside the page's own set plus
 * --formato, parses --no and --nivel, finds that node among the hierarchy paths, builds the
 * request with an optional state, runs the page and prints it as text or JSON. Problems found
 * before the page can run become UsageError. A node with no materials becomes Failure. Undecodable
 * counts from both the page data and the page are added to the context's tally.
 */
#include "cli/commands/consulta_hierarquia.h"

#include "catalogue/edition.h"
#include "consult/hierarchy_page.h"
#include "consult/page_lines.h"

namespace farq::cli {
namespace {

const QString kNo = QStringLiteral("--no");
const QString kLevel = QStringLiteral("--nivel");
const QString kState = QStringLiteral("--estado");
const QString kFormat = QStringLiteral("--formato");

} // namespace

// The command word comes from the page description itself, so the CLI name and the consult page
// cannot drift apart.
QString hierarchyPageName() { return QLatin1String(consult::materialHierarchy().cliName); }

QStringList hierarchyPageOptions() { return {kNo, kLevel, kState}; }

int runHierarchyPage(Context& ctx, const Args& args, const std::vector<OptionSpec>& all)
{
    // Prefix for every error message below, e.g. "consulta materiais-hierarquia: ...".
    const QString cmd = QStringLiteral("consulta ") + hierarchyPageName();
    // `all` holds every option consulta knows, so this refuses options meant for other pages.
    // --formato is allowed apart because it is not among this page's own options.
    for (const OptionSpec& o : all)
        if (args.has(o.name) && o.name != kFormat && !hierarchyPageOptions().contains(o.name))
            throw UsageError(QStringLiteral("%1: a opção %2 não existe nesta página").arg(cmd, o.name));
    // Defaults to texto when --formato is absent. Any other word than texto or json is refused.
    const QString format = args.value(kFormat, QStringLiteral("texto"));
    if (format != QLatin1String("texto") && format != QLatin1String("json"))
        throw UsageError(QStringLiteral("%1: --formato deve ser texto ou json, não \"%2\"").arg(cmd, format));

    // Both are required before any parsing, so a missing one gets the combined hint rather than a
    // parse error.
    if (!args.has(kNo) || !args.has(kLevel))
        throw UsageError(QStringLiteral("%1: informe --no ID e --nivel N (de 1 a 8)").arg(cmd));
    bool idOk = false, levelOk = false;
    // Trimmed first, so " 42 " parses. "abc" or an empty value leaves idOk false.
    const qint64 id = args.value(kNo).trimmed().toLongLong(&idOk);
    const int level = args.value(kLevel).trimmed().toInt(&levelOk);
    if (!idOk)
        throw UsageError(
            QStringLiteral("%1: --no deve ser o número de um nó da hierarquia, não \"%2\"").arg(cmd, args.value(kNo)));
    // Levels are 1-based, up to consult::kHierarchyLevels. A non-numeric value fails levelOk
    // before the range test.
    if (!levelOk || level < 1 || level > consult::kHierarchyLevels)
        throw UsageError(QStringLiteral("%1: --nivel deve ser de 1 a 8, não \"%2\"").arg(cmd, args.value(kLevel)));
    // --estado is optional, but when it is given it must have a non-blank value.
    if (args.has(kState) && args.value(kState).trimmed().isEmpty())
        throw UsageError(QStringLiteral("%1: a opção --estado exige um estado (UF)").arg(cmd));

    Edition& edition = ctx.edition;
    const consult::PageData data = consult::loadPageData(edition, consult::materialHierarchy());
    // Counted before the node lookup, so the tally includes undecodable rows even when the command
    // then fails.
    ctx.undecodable += data.undecodable;
    // The node as the window's grid offers it: a cell of "Nivel N" holding it.
    const std::optional<consult::HierarchyNode> node = consult::findNode(consult::loadPaths(edition.db()), id, level);
    // No path has this id at this level, e.g. a valid id asked at the wrong --nivel.
    if (!node)
        throw UsageError(
            QStringLiteral("%1: nenhum caminho da hierarquia tem o nó %2 no nível %3").arg(cmd).arg(id).arg(level));
    consult::PageRequest request;
    try {
        request = consult::nodeRequest(*node, data, args.value(kState));
    } catch (const consult::RequestError& e) {
        // RequestError from nodeRequest concerns the state, so it is reported against --estado.
        throw UsageError(cmd + QStringLiteral(": --estado: ") + e.message());
    }
    const std::optional<consult::Page> page = consult::runNodePage(edition, *node, request);
    // An empty optional means the node files no materials. This is a Failure, not a usage error.
    if (!page)
        throw Failure(cmd + QStringLiteral(": ") + consult::kNoMaterialsMessage);
    ctx.undecodable += page->undecodable;
    // Both renderings come from the same Page. Only the serialization differs.
    ctx.out << (format == QLatin1String("json") ? consult::pageAsJson(*page) : consult::pageAsText(*page));
    return 0;
}

} // namespace farq::cli

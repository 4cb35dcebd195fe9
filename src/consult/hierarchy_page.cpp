/*
 * Builds the material hierarchy grid and the page for one of its nodes. loadPaths runs pathQuery,
 * strips each name's trailing padding and keeps the paths whose names pass the folded keyword
 * filter. nodeAt and findNode turn one level of a path into a node, rounding the stored id with
 * nodeNumber. runNodePage reads the node's rows with nodePriceQuery and writes them through
 * materialHierarchy. The request it takes comes from nodeRequest, which carries the node's name
 * and id as its only field choice.
 */
#include "consult/hierarchy_page.h"

#include "catalogue/edition.h"
#include "catalogue/price_rule.h"
#include "consult/row_rules.h"
#include "shell/codec.h"
#include "shell/database.h"
#include "shell/text_fold.h"

#include <algorithm>
#include <cmath>

namespace farq::consult {

// ---------------------------------------------------------------- paths

QString pathQuery()
{
    return QStringLiteral(" select Descricao1 as Desc1 , Descricao2 as Desc2 , Descricao3 as Desc3 , ")
           + QStringLiteral(" Descricao4 as Desc4 , Descricao5 as Desc5 , Descricao6 as Desc6 , ")
           + QStringLiteral(" Descricao7 as Desc7 , Descricao8 as Desc8,")
           + QStringLiteral(" ID1 ,ID2,ID3,ID4,ID5,ID6,ID7,ID8 ") + QStringLiteral(" from FarAuxiliar ")
           + QStringLiteral(" Where TEM_MED = 'S' ")
           + QStringLiteral(" order by Descricao1,Descricao2,Descricao3,Descricao4,Descricao5 ");
}

// Fails on the first character that cp1252Byte maps below zero, or on a NUL. An empty keyword
// passes, so loadPaths then keeps every path.
bool keywordCanMatch(const QString& keyword)
{
    for (const QChar c : keyword)
        if (c.isNull() || cp1252Byte(c) < 0)
            return false;
    return true;
}

namespace {

// A CHAR value without the blanks the engine pads it with.
QString withoutPadding(const QString& text)
{
    // Only trailing blanks go: "  Água  " becomes "  Água", and an all-blank value becomes empty.
    qsizetype n = text.size();
    while (n > 0 && text.at(n - 1) == QLatin1Char(' '))
        --n;
    return text.left(n);
}

} // namespace

std::vector<HierarchyPath> loadPaths(EditionDatabase& db, const QString& keyword)
{
    // Checked before the query, so a keyword that cannot match never reaches the database.
    if (!keywordCanMatch(keyword))
        return {};
    const DataSet rows = db.query(pathQuery());
    const FoldedFilter filter(keyword);
    std::vector<HierarchyPath> out;
    // Sized for the case where every row passes the filter.
    out.reserve(rows.size());
    for (const Row row : rows) {
        HierarchyPath path;
        for (int i = 0; i < kHierarchyLevels; ++i) {
            // The names DESC1 to DESC8 and ID1 to ID8 follow the aliases given in pathQuery.
            path.names[std::size_t(i)] = withoutPadding(row.text(QStringLiteral("DESC%1").arg(i + 1)));
            path.ids[std::size_t(i)] = row.number(QStringLiteral("ID%1").arg(i + 1));
        }
        // With an empty filter every path stays. Otherwise a path stays when at least one of its
        // eight names matches.
        if (!filter.empty()
            && std::none_of(path.names.begin(), path.names.end(), [&](const QString& n) { return filter.matches(n); }))
            continue;
        out.push_back(std::move(path));
    }
    return out;
}

// ---------------------------------------------------------------- nodes

qint64 nodeNumber(double id)
{
    // Beyond any id an edition holds (and not a number at all): no node.
    if (!std::isfinite(id) || std::fabs(id) > 1e15)
        return 0;
    // Rounds halves to even, so 6.5 gives 6 and 7.5 gives 8. Anything the guard above rejects
    // gives 0, which nodeAt treats as no node.
    return qint64(price::roundRate(id)); // the same halves-to-even rounding
}

std::optional<HierarchyNode> nodeAt(const HierarchyPath& path, int level)
{
    // Levels are 1-based; level - 1 indexes the arrays.
    if (level < 1 || level > kHierarchyLevels)
        return std::nullopt;
    const qint64 id = nodeNumber(path.ids[std::size_t(level - 1)]);
    // Levels below the path's depth hold id 0, and 0.4 also rounds to 0, so all of these give no
    // node.
    if (id < 1)
        return std::nullopt;
    return HierarchyNode{.id = id, .level = level, .name = path.names[std::size_t(level - 1)]};
}

std::optional<HierarchyNode> findNode(const std::vector<HierarchyPath>& paths, qint64 id, int level)
{
    // Paths share their upper levels, so one node appears in many paths; the first path holding it
    // is the one returned.
    for (const HierarchyPath& path : paths)
        if (const std::optional<HierarchyNode> node = nodeAt(path, level); node && node->id == id)
            return node;
    return std::nullopt;
}

QString nodeCondition(const HierarchyNode& node)
{
    // The two spellings differ only in the SQL text; the condition is the same.
    const bool twoBlanks = node.level >= 4 && node.level <= 6;
    return (twoBlanks ? QStringLiteral(" and  FarPreHierarquia  = ") : QStringLiteral(" and FarPreHierarquia  = "))
           + QString::number(node.id);
}

QString nodePriceQuery(const HierarchyNode& node)
{
    // Joins prices to medicines on the medicine code and keeps only rows whose FarPreMedSolu is
    // 'I'.
    return QStringLiteral(" select A.* ") + QStringLiteral(" from FarPrecos a ,FarMedicamentos ")
           + QStringLiteral(" where FarPreMedic = FarMedCodigo  ") + QStringLiteral(" and FarPreMedSolu='I' ")
           + nodeCondition(node) + QStringLiteral(" and FarPreHierarquia > 0")
           + QStringLiteral(" order by A.FarMedDescricao,A.FarAprDescricao ");
}

// The conditions of the price query, for every node at once.
const QString kNodesWithMaterialsQuery = QStringLiteral(
    "select distinct A.FarPreHierarquia from FarPrecos a ,FarMedicamentos where FarPreMedic = FarMedCodigo "
    "and FarPreMedSolu='I' and FarPreHierarquia > 0");

QSet<qint64> nodesWithMaterials(EditionDatabase& db)
{
    QSet<qint64> out;
    // A grid cell's node has materials when its nodeNumber id is in this set.
    for (const Row row : db.query(kNodesWithMaterialsQuery))
        out.insert(row.integer(QStringLiteral("FARPREHIERARQUIA")));
    return out;
}

// ---------------------------------------------------------------- page

namespace {

// Groups by material: the decoded FARMEDDESCRICAO, compared exactly; the blue
// line adds the row's node and its laboratory.
QString materialKey(const RowFacts& facts) { return facts.decoded("FARMEDDESCRICAO"); }

std::vector<PageLine> materialLine(const RowFacts& facts)
{
    // For example, material "X", node text "12" and laboratory "Lab" give the line "X ( 12)   -
    // Lab".
    return {groupLine(materialKey(facts) + QStringLiteral(" ( ") + facts.text("FARPREHIERARQUIA")
                      + QStringLiteral(")  ") + QStringLiteral(" - ") + facts.decoded("FARLABDESCRICAO"))};
}

} // namespace

const PageDescription& materialHierarchy()
{
    // Built on the first call and returned by reference afterwards. allPages does not list it, so
    // findPage cannot reach it by name.
    static const PageDescription page{
        .formClass = "TFFarHierarquia",
        .cliName = "materiais-hierarquia",
        .family = QLatin1Char('I'),
        .headings = {{.text = QStringLiteral("Hierarquia : "), .searchText = true},
                     {.text = QStringLiteral("Materiais")},
                     {.text = QStringLiteral("   Apresentação                                                       "
                                             "            Edição              Preço")}},
        .group = {.key = materialKey, .lines = materialLine},
        .row = {.description = rules::presentation,
                .shape = {.wrapLimit = 80, .leaderWidth = 80, .separator = QStringLiteral("..........")}},
        .prices = price::Variant::MaterialHierarchy,
        .caretWord = QStringLiteral("Materiais"),
    };
    return page;
}

PageRequest nodeRequest(const HierarchyNode& node, const PageData& data, const QString& stateCode)
{
    // The description has no search fields, so the field choices that resolveRequest returns are
    // replaced by the node alone: its name as the text, its id as the code.
    PageRequest request = resolveRequest(materialHierarchy(), data, PageInputs{.stateCode = stateCode});
    request.fields = {FieldChoice{.text = node.name, .code = QString::number(node.id)}};
    return request;
}

Page writeNodePage(const PageRequest& request, const DataSet& rows, const Crypt& crypt, const QLocale& locale)
{
    // Passes an empty OncologyContext.
    return writePage(materialHierarchy(), request, rows, crypt, price::OncologyContext{}, locale);
}

std::optional<Page> runNodePage(Edition& edition, const HierarchyNode& node, const PageRequest& request,
                                const QLocale& locale)
{
    // The query runs on every call. An empty result gives no page, and the caller shows
    // kNoMaterialsMessage.
    const DataSet rows = edition.db().query(nodePriceQuery(node));
    if (rows.empty())
        return std::nullopt;
    return writeNodePage(request, rows, edition.crypt(), locale);
}

} // namespace farq::consult

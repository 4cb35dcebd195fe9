#pragma once
// The material hierarchy page: the paths of the classification tree as a grid
// (one column per level, filtered by a keyword) and the page of the materials
// filed under one node of a path, with their factory price for the state of
// the page's state list. The window and the command line both go through here.
#include "consult/material_hierarchy.h"
#include "consult/page_description.h"
#include "consult/page_runner.h"

#include <QLocale>
#include <QSet>
#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace farq {
class Edition;
class EditionDatabase;
} // namespace farq

namespace farq::consult {

inline const QString kNoMaterialsMessage = QStringLiteral("Não existem Materiais relacionados !");

// ---------------------------------------------------------------- paths

// The grid's query: the paths of FARAUXILIAR marked TEM_MED 'S'.
QString pathQuery();

// A keyword with a character that no edition text can hold (none in
// Windows-1252, or a NUL) finds no path.
bool keywordCanMatch(const QString& keyword);

// One path from a top node down: the names (without the column's padding)
// and ids of levels 1 to 8; a level below the path's depth has an empty name
// and id 0.
struct HierarchyPath {
    std::array<QString, kHierarchyLevels> names{};
    std::array<double, kHierarchyLevels> ids{};
};

// The grid's rows for the keyword (every path when it is empty): the paths
// one of whose eight names holds it, accents and case aside ("agua" finds
// "Água"; "%" and "_" typed in it are wildcards as in the database's LIKE).
std::vector<HierarchyPath> loadPaths(EditionDatabase& db, const QString& keyword = QString());

// ---------------------------------------------------------------- nodes

// One node of a path: the cell of a level column.
struct HierarchyNode {
    qint64 id = 0;  // the path's id at that level, rounded to a whole number
    int level = 1;  // 1 ("Nivel 1") to 8 ("Nivel 8")
    QString name{}; // the path's name at that level
};

// A path's id rounded as the page rounds it (halves to the even neighbour).
qint64 nodeNumber(double id);

// The node of a path at a level; none for a level outside 1 to 8 or an id
// that rounds below 1 (a level beyond the path's depth).
std::optional<HierarchyNode> nodeAt(const HierarchyPath& path, int level);

// The node with that id at that level in one of the paths (the command line
// names nodes by id and level); none when no path has it.
std::optional<HierarchyNode> findNode(const std::vector<HierarchyPath>& paths, qint64 id, int level);

// The node's condition in the price query (levels 4 to 6 spell it with two
// blanks after "and") and the whole price query, always ordered by the stored
// descriptions.
QString nodeCondition(const HierarchyNode& node);
QString nodePriceQuery(const HierarchyNode& node);

// The nodes whose price query finds rows, in one query for the whole grid,
// so that the grid can mark the cells a double click writes a page for.
extern const QString kNodesWithMaterialsQuery;
QSet<qint64> nodesWithMaterials(EditionDatabase& db);

// ---------------------------------------------------------------- page

// The node's page as data: its headings ("Hierarquia : " and the node's name
// first), the group by material, the row layout and the price variant. Its
// rows come from nodePriceQuery, not from a search field.
const PageDescription& materialHierarchy();

// What the node's page is written for: the node (its name is the search text,
// its id the code) and the state chosen in the state list (empty: the saved
// state). Throws RequestError for a state the edition does not have.
PageRequest nodeRequest(const HierarchyNode& node, const PageData& data, const QString& stateCode = QString());

// The node's page from its rows (in query order).
Page writeNodePage(const PageRequest& request, const DataSet& rows, const Crypt& crypt,
                   const QLocale& locale = QLocale());

// Reads the node's rows and writes its page; none when the node has no
// materials (the window then shows kNoMaterialsMessage).
std::optional<Page> runNodePage(Edition& edition, const HierarchyNode& node, const PageRequest& request,
                                const QLocale& locale = QLocale());

} // namespace farq::consult

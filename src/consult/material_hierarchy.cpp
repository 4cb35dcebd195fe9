/*
 * Walks FARHIERARQUIA upward from a node through its SUPERIOR column and returns the descriptions,
 * top first. firstRowHierarchy runs the page's price query and starts the walk from the first
 * row's FARPREHIERARQUIA.
 */
#include "consult/material_hierarchy.h"

#include "catalogue/edition.h"

#include <algorithm>
#include <optional>

namespace farq::consult {

QStringList hierarchyChain(const DataSet& hierarchy, double nodeId)
{
    // A linear scan per lookup. Rows with a null ID are skipped, and ids are compared as exact
    // doubles.
    auto find = [&](double id) -> std::optional<Row> {
        for (const Row row : hierarchy)
            if (!row.isNull(QStringLiteral("ID")) && row.number(QStringLiteral("ID")) == id)
                return row;
        return std::nullopt;
    };
    QStringList chain; // the material's own level first
    const std::optional<Row> own = find(nodeId);
    if (!own)
        return chain;
    chain << own->text(QStringLiteral("DESCRICAO")).trimmed();
    double key = own->number(QStringLiteral("SUPERIOR"));
    // At most seven parents, so the chain holds at most eight names; a SUPERIOR of 0 ends it.
    for (int step = 0; step < kHierarchyLevels - 1 && key != 0.0; ++step) {
        const std::optional<Row> parent = find(key);
        if (!parent)
            break; // nothing more can be found under the same key
        chain << parent->text(QStringLiteral("DESCRICAO")).trimmed();
        key = parent->number(QStringLiteral("SUPERIOR"));
    }
    // For example, node 30 with SUPERIOR 20 and node 20 with SUPERIOR 0 collect [own, parent],
    // which reverses to [parent, own].
    std::reverse(chain.begin(), chain.end());
    return chain;
}

QStringList firstRowHierarchy(Edition& edition, const PageDescription& page, const PageRequest& request)
{
    const DataSet rows = edition.db().query(priceQuery(page, request, edition.coded()));
    if (rows.empty() || rows.row(0).isNull(QStringLiteral("FARPREHIERARQUIA")))
        return {};
    const DataSet hierarchy = edition.db().query(kHierarchyQuery);
    return hierarchyChain(hierarchy, rows.row(0).number(QStringLiteral("FARPREHIERARQUIA")));
}

} // namespace farq::consult

#pragma once
// The hierarchy chain of a material: the classification levels above the
// node of the first price row of the materials page, top level first.
#include "consult/page_runner.h"
#include "shell/dataset.h"

#include <QString>
#include <QStringList>

namespace farq::consult {

inline const QString kHierarchyQuery = QStringLiteral("select * from FARHIERARQUIA");
inline constexpr int kHierarchyLevels = 8;
inline const QString kNoHierarchyMessage = QStringLiteral("Não existem dados que atendam a estas condições!");

// Up to eight descriptions, the top level first and the node's own level
// last; empty when the node is not a row of the hierarchy.
QStringList hierarchyChain(const DataSet& hierarchy, double nodeId);

// The chain of the first price row of the page written for that request;
// empty when that row has no hierarchy entry (or the page has no rows).
QStringList firstRowHierarchy(Edition& edition, const PageDescription& page, const PageRequest& request);

} // namespace farq::consult

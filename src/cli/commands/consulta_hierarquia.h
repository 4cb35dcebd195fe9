#pragma once
// consulta materiais-hierarquia: the page of the materials filed under one
// node of the material hierarchy, named by its id and level as the window's
// grid shows it. Not a page searched by a list, so consulta hands it here.
#include "cli/command.h"

namespace farq::cli {

QString hierarchyPageName();        // "materiais-hierarquia"
QStringList hierarchyPageOptions(); // --no, --nivel, --estado

// Writes the node's page (text or JSON) to stdout. Refuses (exit 2) every
// option of `all` the page does not take, a level outside 1 to 8, a node that
// no path of the grid has at that level and a state the edition lacks; a node
// without materials fails (exit 1) with the window's message.
int runHierarchyPage(Context& ctx, const Args& args, const std::vector<OptionSpec>& all);

} // namespace farq::cli

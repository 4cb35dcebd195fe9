#pragma once
// A workstation reading an edition served by a Firebird server cannot reach
// the server's disk: a new edition is installed on the server machine.
#include "shell/edition_location.h"

#include <QString>

namespace farq::maintenance {

// Tells a workstation how a served edition gets a new edition.
QString servedEditionInstallMessage(const EditionLocation& where);

} // namespace farq::maintenance

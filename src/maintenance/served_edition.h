#pragma once
// A workstation reading an edition served by a Firebird server cannot reach
// the server's disk: a new edition is installed on the server machine.
#include "shell/edition_location.h"

#include <QString>
#include <QStringList>

namespace farq::maintenance {

// Tells a workstation how a served edition gets a new edition.
QString servedEditionInstallMessage(const EditionLocation& where);

// The server of a served location is this machine (a loopback address or
// this machine's name).
bool servedByThisMachine(const EditionLocation& where);

// The served edition is on this machine: its server is this machine (a
// loopback address or this machine's name) and its file is here.
bool servedFromThisMachine(const EditionLocation& where);

// The programs attached to a served edition through its server, other than
// this connection, each as "USUARIO em ENDEREÇO (PROGRAMA)". A user who is
// neither the edition's owner nor SYSDBA sees only their own connections.
QStringList attachedThroughServer(const EditionLocation& where, const ServerLogin& login);

// Why a new edition is not installed while programs are attached through
// the server (the install would leave them reading the replaced file).
QString attachedRefusal(const EditionLocation& where, const QStringList& attached);

} // namespace farq::maintenance

#pragma once
// Where an edition is: a file opened embedded, or a file on another machine
// served by a Firebird server, written in the engine's own notation
// SERVIDOR:CAMINHO or SERVIDOR/PORTA:CAMINHO (CAMINHO is the path on the
// server machine).
#include <QString>

#include <optional>

namespace farq {

struct EditionLocation {
    QString text;   // as given
    QString server; // empty for a local file
    QString port;   // empty for the server's default port
    QString path;   // the file (on the server machine when remote)

    bool remote() const { return !server.isEmpty(); }
    // "SERVIDOR" or "SERVIDOR, porta PORTA", for messages.
    QString serverForMessages() const;
    // The port the client connects to: the given one or the engine's 3050.
    QString effectivePort() const;
};

// Reads a --banco value or a "banco" setting. A single letter before the
// colon is a drive (C:\...), not a server; a path with a slash before its
// first colon is a local file whose name holds a colon.
EditionLocation parseEditionLocation(const QString& text);

// The user and password of a served edition. The password is never written
// anywhere: no message, log or file holds it.
struct ServerLogin {
    QString user;
    QString password;
};

// A setting of the user's configuration (an INI file in the platform's
// config folder, shared by the window and the command line): "banco" (where
// the edition is) and "usuario" (the server's user; never a password).
QString userSetting(const QString& key);

// The user of a served edition: the one given (--usuario), else
// FARQ_USUARIO, else ISC_USER, else the "usuario" setting; empty when none.
QString serverUser(const QString& given = QString());
// The password from FARQ_SENHA, else ISC_PASSWORD; nothing when neither is
// set (the terminal or the login dialog asks then).
std::optional<QString> serverPasswordFromEnvironment();

} // namespace farq

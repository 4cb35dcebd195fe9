#pragma once
// Which edition the programs open, looked up in one order by the window and
// the command line alike:
//   1. --banco, or the user's setting "banco" (an INI file in the platform's
//      configuration folder: ~/.config/Farmaquion/farmaquion.ini);
//   2. FARQDB.GDB beside the executable (a program folder carried around);
//   3. FARQDB.GDB in the user's data folder (~/.local/share/farmaquion).
// The first two are taken as they are written (a server's notation among
// them); the last two only when the file is there.
#include <QString>
#include <QStringList>

namespace farq {

enum class EditionOrigin {
    Option,        // --banco
    Setting,       // the "banco" setting
    BesideProgram, // FARQDB.GDB beside the executable
    UserData,      // FARQDB.GDB in the user's data folder
    None,          // no edition anywhere
};

struct EditionChoice {
    QString text; // the chosen edition as written (empty when none)
    EditionOrigin origin = EditionOrigin::None;
    bool found() const { return origin != EditionOrigin::None; }
};

// The places of the lookup, overridable by tests.
struct EditionPlaces {
    QString settingsFile; // the INI file holding "banco"
    QString besideProgram;
    QString userData;
    // The places of this user and this program.
    static EditionPlaces ofThisProgram();
};

inline const QString kEditionSetting = QStringLiteral("banco");

// The lookup. option is --banco as given (empty when not given).
EditionChoice lookUpEdition(const QString& option, const EditionPlaces& places = EditionPlaces::ofThisProgram());

// Where the lookup looked, one line each, for the message of a program that
// found no edition.
QStringList placesLooked(const EditionPlaces& places = EditionPlaces::ofThisProgram());

// Where a new edition goes when the lookup found none: the user's data
// folder (the installation makes it). Never the executable's folder, which an
// installed program cannot write (and must not, as root).
QString firstEditionPath(const EditionPlaces& places = EditionPlaces::ofThisProgram());

// "a opção --banco", "a configuração \"banco\"", ...: for messages.
QString describeOrigin(EditionOrigin origin);

// The user's setting of that name in the programs' INI file (empty when
// unset).
QString readUserSetting(const QString& key, const QString& settingsFile = EditionPlaces::ofThisProgram().settingsFile);

} // namespace farq

#pragma once
// farmaquion-cli in process. The program's main() sets up the application,
// the environment and the streams and calls run(); tests call it the same way
// and read what it wrote.
#include "cli/command.h"

#include <QStringList>
#include <QTextStream>

#include <vector>

namespace farq::cli {

// Runs one command line, given without the program name:
//   [--banco ARQUIVO] [--help] COMANDO [opções]
// Reads --banco and --help, finds the command, parses its options, opens the
// edition (FARQDB.GDB beside the executable unless --banco names another) and
// upgrades its schema, then runs the command with its result on out and its
// messages on err. It is the command line's one error boundary: UsageError
// gives 2, any other Error (DatabaseError among them) gives 1, each with
// "farmaquion-cli: " and the message on err. Numbers follow QLocale's default,
// which the caller sets. Both streams are flushed before it returns.
int run(const QStringList& arguments, QTextStream& out, QTextStream& err);

// The same over another command table (tests of the boundary).
int run(const QStringList& arguments, QTextStream& out, QTextStream& err, const std::vector<Command>& table);

// The options before the command, as the general help and the manual page
// show them: "--banco ARQUIVO" and its explanation (lines split by "\n").
struct GeneralOption {
    QString synopsis;
    QString help;
};
const std::vector<GeneralOption>& generalOptions();

// The general help: the general options and the usage line of every command
// of the table.
QString generalHelp(const std::vector<Command>& table = commands());

} // namespace farq::cli

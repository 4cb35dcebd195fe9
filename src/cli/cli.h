#pragma once
// farmaquion-cli in process. The program's main() sets up the application,
// the environment and the streams and calls run(); tests call it the same way
// and read what it wrote.
#include "cli/command.h"

#include <QStringList>
#include <QTextStream>

#include <functional>
#include <optional>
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

// The program's arguments as the system gave them (argv without the program
// name), as texts. A file name is written with exactly the bytes asked for:
// an argument whose bytes the locale's file-name encoding cannot turn into a
// text and back unchanged (not valid UTF-8 under a UTF-8 locale) would name
// another file, so it is refused. Returns the reason in Portuguese, or an
// empty text with the arguments in `arguments`.
QString decodeArguments(int argc, const char* const* argv, QStringList& arguments);
// How the password of a served edition is asked when the environment has
// none: the prompt's text in, the password out, nothing when it cannot be
// asked. By default on the terminal, without echo.
using PasswordPrompt = std::function<std::optional<QString>(const QString& prompt)>;
std::optional<QString> askPasswordOnTerminal(const QString& prompt);
// Replaces the asking (tests); an empty function puts the terminal back.
void setPasswordPrompt(PasswordPrompt prompt);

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

#pragma once
// Commands of farmaquion-cli. Each command lives in its own file under
// commands/ and describes itself through a function of commands/commands.h;
// the table of every command is commands() (cli.cpp).
#include "catalogue/edition.h"
#include "shell/errors.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <functional>
#include <vector>

namespace farq::cli {

// Bad usage or bad input: exit code 2, message on stderr.
class UsageError : public Error {
public:
    explicit UsageError(const QString& message) : Error(message) {}
};
// Any other failure: exit code 1, message on stderr (as every other Error).
class Failure : public Error {
public:
    explicit Failure(const QString& message) : Error(message) {}
};

struct Context {
    Edition& edition;
    QTextStream& out; // UTF-8, the command's result only
    QTextStream& err; // messages, warnings, progress
    // Coded names the command's operations could not decode (each adds its
    // result's count): said once on stderr when the command ends, whatever
    // its outcome.
    qint64& undecodable;
    // Where the user's first edition goes, for a command that makes one
    // (makesEdition) when the lookup found none; edition is then not open.
    QString firstEdition = {};
};

// Options of one command: --name VALUE, --name=VALUE, or a flag.
struct OptionSpec {
    QString name; // with the leading "--"
    bool takesValue;
    QString help;
};

// The longest value an option or argument may have (a path's limit).
inline constexpr qsizetype kMaxValueLength = 4096;

class Args {
public:
    // Throws UsageError naming an unknown option or a missing value.
    Args(const QString& command, const QStringList& argv, const std::vector<OptionSpec>& specs);
    bool has(const QString& name) const { return values_.contains(name); }
    QString value(const QString& name, const QString& fallback = QString()) const
    {
        return values_.value(name, fallback);
    }
    const QStringList& positional() const { return positional_; }
    // The one option of a group that was given, or fallback; two of them is a
    // usage error.
    QString oneOf(const QStringList& names, const QString& fallback) const;

private:
    QString command_;
    QMap<QString, QString> values_;
    QStringList positional_;
};

struct Command {
    QString name;
    QString usage; // one line: "estado [UF]"
    QString help;  // the text of --help
    std::vector<OptionSpec> options;
    std::function<int(Context&, const Args&)> run;
    bool needsEdition = true;
    // A command started while a new edition is being installed waits for it
    // and runs on the new edition; the installation itself does not (a
    // second one is refused at once).
    bool waitsForInstall = true;
    // When set, decides needsEdition from the command's options.
    std::function<bool(const Args&)> needsEditionFor;
    // Works only on an edition opened embedded (installing a new edition
    // needs the edition's disk); on a served edition it says how instead.
    bool embeddedOnly = false;
    // Runs without an edition when none is found, to put the first one in
    // the user's data folder (nova-edicao).
    bool makesEdition = false;
};

// Every command, in the order of the general help.
const std::vector<Command>& commands();

// The help text of a command, from its usage, help and options.
QString helpText(const Command& command);

} // namespace farq::cli

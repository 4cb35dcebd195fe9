// farq::cli::run in process: the general options, the dispatch, and the one
// error boundary that turns every failure into an exit code and a message.
#include "cli/cli.h"
#include "shell/database.h"
#include "support/edition_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

using namespace farq;
using namespace farq::cli;

namespace {

// What one in-process run leaves behind: the exit code, which stays -1 only if run never returns,
// and all text written to stdout and stderr.
struct CliRun {
    int code = -1;
    QString out;
    QString err;
};

// Runs the command line over streams that write into strings, so each output can be compared
// whole. The table defaults to the real commands, and a test can pass its own table to reach
// commands that fail on purpose.
CliRun runCli(const QStringList& args, const std::vector<Command>& table = commands())
{
    CliRun r;
    QTextStream out(&r.out);
    QTextStream err(&r.err);
    // run is handed both streams and the table. Its return value is the exit code the process
    // would end with.
    r.code = run(args, out, err, table);
    return r;
}

// A command without an edition that writes a line and then fails as told.
Command failing(const QString& name, std::function<void()> fail)
{
    // needsEdition is false, so run dispatches this command without opening an edition. The line
    // written before fail() lets the test check that output from before the throw still reaches
    // stdout.
    return {.name = name,
            .usage = name,
            .help = QStringLiteral("falha de propósito"),
            .run =
                [fail](Context& ctx, const Args&) {
                    ctx.out << "antes\n";
                    fail();
                    return 0;
                },
            .needsEdition = false};
}

TEST(CliRun, EveryFailureEndsAtTheBoundaryWithItsCodeAndMessage)
{
    // Each command throws a different kind of error. Its name is what the matching case below
    // types.
    const std::vector<Command> table = {
        failing(QStringLiteral("uso"), [] { throw UsageError(QStringLiteral("opção ruim")); }),
        failing(QStringLiteral("falha"), [] { throw Failure(QStringLiteral("arquivo não gravado")); }),
        failing(QStringLiteral("banco"), [] { throw DatabaseError(QStringLiteral("lock time-out")); }),
        failing(QStringLiteral("erro"), [] { throw Error(QStringLiteral("outro erro nosso")); }),
        failing(QStringLiteral("alheio"), [] { throw std::runtime_error("bad thing"); }),
    };
    // UsageError ends with code 2 and every other kind with 1. DatabaseError and an exception from
    // outside this code get a prefix before their message, and every message starts with the
    // program name.
    const struct {
        const char* command;
        int code;
        const char* err;
    } cases[] = {
        {"uso", 2, "farmaquion-cli: opção ruim\n"},
        {"falha", 1, "farmaquion-cli: arquivo não gravado\n"},
        {"banco", 1, "farmaquion-cli: erro do banco de dados: lock time-out\n"},
        {"erro", 1, "farmaquion-cli: outro erro nosso\n"},
        {"alheio", 1, "farmaquion-cli: erro inesperado: bad thing\n"},
    };
    for (const auto& c : cases) {
        // Only the command name is passed, with no --banco, because none of these commands needs
        // an edition.
        const CliRun r = runCli({QString::fromLatin1(c.command)}, table);
        EXPECT_EQ(r.code, c.code) << c.command;
        EXPECT_EQ(r.err, QString::fromUtf8(c.err)) << c.command;
        EXPECT_EQ(r.out, QStringLiteral("antes\n")) << c.command; // written before the failure, and flushed
    }
}

TEST(CliRun, GeneralOptionsAndDispatch)
{
    // Malformed general options and unknown commands or options end with 2, and an edition that
    // cannot be opened ends with 1. A later --banco with no file fails even after a valid one.
    // Each case fails before a command writes anything, so stdout stays empty.
    const struct {
        QStringList args;
        int code;
        const char* err;
    } cases[] = {
        {{"--banco"}, 2, "farmaquion-cli: a opção --banco exige um arquivo\n"},
        {{"--banco="}, 2, "farmaquion-cli: a opção --banco exige um arquivo\n"},
        {{"--banco", "x.gdb", "--banco"}, 2, "farmaquion-cli: a opção --banco exige um arquivo\n"},
        {{"--xyz", "estado"}, 2, "farmaquion-cli: opção desconhecida: --xyz\n"},
        {{"nada"}, 2, "farmaquion-cli: comando desconhecido: nada\n"},
        {{"estado", "--xyz"}, 2, "farmaquion-cli: estado: opção desconhecida: --xyz\n"},
        {{"--banco", "/nao/existe/FARQDB.GDB", "estado"},
         1,
         "farmaquion-cli: não foi possível abrir a edição /nao/existe/FARQDB.GDB: Arquivo não encontrado: "
         "/nao/existe/FARQDB.GDB\n"},
    };
    for (const auto& c : cases) {
        const CliRun r = runCli(c.args);
        EXPECT_EQ(r.code, c.code) << qPrintable(c.args.join(' '));
        EXPECT_EQ(r.err, QString::fromUtf8(c.err)) << qPrintable(c.args.join(' '));
        EXPECT_TRUE(r.out.isEmpty()) << qPrintable(r.out);
    }

    // No command: the general help, on stderr, as a usage error.
    const CliRun none = runCli({});
    EXPECT_EQ(none.code, 2);
    EXPECT_EQ(none.err, generalHelp());
    EXPECT_TRUE(none.out.isEmpty());
    // --help before anything else, and per command, on stdout; no edition needed.
    const CliRun help = runCli({QStringLiteral("--help"), QStringLiteral("nada")});
    EXPECT_EQ(help.code, 0);
    EXPECT_EQ(help.out, generalHelp());
    for (const Command& c : commands()) {
        // The general help lists each command's usage on its own line, indented two blanks.
        EXPECT_TRUE(help.out.contains(QStringLiteral("\n  ") + c.usage + QLatin1Char('\n'))) << qPrintable(c.name);
        // Each command's own help exits 0 even with a --banco path that does not exist.
        const CliRun own =
            runCli({QStringLiteral("--banco"), QStringLiteral("/nao/existe"), c.name, QStringLiteral("--help")});
        EXPECT_EQ(own.code, 0) << qPrintable(c.name);
        EXPECT_EQ(own.out, helpText(c));
        EXPECT_TRUE(own.err.isEmpty());
    }
}

TEST(CliRun, CommandsRunOnTheEditionNamed)
{
    const QString path = test::editionCopy(test::clearEdition(80));
    // Both --banco=PATH and --banco PATH name the edition. The second run, with no argument to
    // estado, reads back the RJ the first run left in that copy.
    CliRun r = runCli({QStringLiteral("--banco=") + path, QStringLiteral("estado"), QStringLiteral("rj")});
    EXPECT_EQ(r.code, 0) << qPrintable(r.err);
    EXPECT_EQ(r.out, QStringLiteral("RJ\n"));
    r = runCli({QStringLiteral("--banco"), path, QStringLiteral("estado")});
    EXPECT_EQ(r.out, QStringLiteral("RJ\n"));
}

} // namespace

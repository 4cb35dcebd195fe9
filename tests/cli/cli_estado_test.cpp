/*
 * Runs the estado command and general argument handling of the command-line program as a child
 * process, and checks exit codes, stdout and stderr. cli() starts the program named by FARQ_CLI,
 * or farmaquion-cli beside the test binary, and returns its exit code with both streams.
 * savedState() reads the stored column through EditionDatabase, so the checks do not depend on the
 * command under test. Each test works on the path test::editionCopy returns for a generated
 * edition. Exit 0 is success, exit 2 is refused input, and exit 1 is a failure that leaves the
 * stored value as it was.
 */
#include "catalogue/schema_upgrade.h"
#include "shell/database.h"
#include "support/edition_fixture.h"

#include <QCoreApplication>
#include <QProcess>

#include <gtest/gtest.h>

using namespace farq;

namespace {

struct CliRun {
    int code;
    QString out;
    QString err;
};

// Waits up to two minutes for the process. The code is exitCode() as given, whatever the exit
// status.
CliRun cli(const QStringList& args)
{
    QProcess p;
    p.start(qEnvironmentVariable("FARQ_CLI", QCoreApplication::applicationDirPath() + "/farmaquion-cli"), args);
    EXPECT_TRUE(p.waitForFinished(120000));
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

// Takes the FARPARAESTADO column of row 0 of FARPARAMETROS.
QString savedState(const QString& path)
{
    EditionDatabase db;
    db.connect(path);
    return db.query(QStringLiteral("select FARPARAESTADO from FARPARAMETROS"))
        .row(0)
        .text(QStringLiteral("FARPARAESTADO"));
}

} // namespace

TEST(CliEstado, ShowsAndSavesTheState)
{
    const QString path = test::editionCopy(test::codedEdition(80));
    CliRun r = cli({"--banco", path, "estado"});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    // The state is printed alone with a trailing newline, and a successful run writes nothing to
    // stderr.
    EXPECT_EQ(r.out, QStringLiteral("SP\n"));
    EXPECT_TRUE(r.err.isEmpty());
    // The lowercase "mg" is expected to be saved as "MG" (checked on the next lines), both in the
    // table and in the program's own output.
    r = cli({"--banco", path, "estado", "mg"});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(savedState(path), QStringLiteral("MG"));
    // The "--banco=path" form must open the same edition as "--banco path".
    EXPECT_EQ(cli({"--banco=" + path, "estado"}).out, QStringLiteral("MG\n"));
}

TEST(CliEstado, UnknownStateIsRefusedAndNothingChanges)
{
    const QString path = test::editionCopy(test::clearEdition(80));
    // These cover an unknown code, a code with a quote and an empty argument. Each must be refused
    // as bad input (exit 2) with a message, and print nothing on stdout.
    for (const char* bad : {"XX", "S'P", ""}) {
        const CliRun r = cli({"--banco", path, "estado", QString::fromLatin1(bad)});
        EXPECT_EQ(r.code, 2) << bad;
        EXPECT_TRUE(r.out.isEmpty());
        EXPECT_FALSE(r.err.isEmpty());
    }
    // The generated edition holds SP, so any write by a refused run would show up here.
    EXPECT_EQ(savedState(path), QStringLiteral("SP"));
}

// Without a parameters row there is nowhere to save the state: a failure
// that says so, not an empty line and success.
TEST(CliEstado, AnEditionWithoutTheParametersRowSavesNothingAndSaysWhy)
{
    const QString path = test::editionCopy(test::clearEdition(80));
    {
        EditionDatabase db;
        db.connect(path);
        // Removes every row, so the command has no row to update.
        db.execute(QStringLiteral("DELETE FROM FARPARAMETROS"));
    }
    const CliRun r = cli({"--banco", path, "estado", "MG"});
    EXPECT_EQ(r.code, 1) << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("O estado não foi salvo"))) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("FARPARAMETROS"))) << r.err.toStdString();
    EditionDatabase db;
    db.connect(path);
    // Still no rows: the failed save must not insert a row to write into.
    EXPECT_EQ(db.query(QStringLiteral("select count(*) N from FARPARAMETROS")).row(0).integer(QStringLiteral("N")), 0);
}

TEST(CliEstado, UpgradesAnOldEditionFirst)
{
    const QString path = test::editionCopy(test::oldLayoutEdition());
    const CliRun r = cli({"--banco", path, "estado"});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("SP\n"));
    EditionDatabase db;
    db.connect(path);
    // After the command, the upgrade check reports the new fields present and the states table
    // opens without throwing.
    EXPECT_TRUE(VerificaNovosCampos(db));
    EXPECT_NO_THROW(openStates(db));
}

// Each case pairs arguments with an exit code and a piece of stderr. Exit 1 is a missing edition,
// named by its path. Exit 2 is usage: an unknown command or option, a missing value, an extra
// argument, a repeated --banco in either form, an oversized state, or no arguments at all.
TEST(CliGeneral, ExitCodesAndMessages)
{
    const QString path = test::editionCopy(test::clearEdition(80));
    struct Case {
        QStringList args;
        int code;
        const char* errContains;
    } cases[] = {
        {{"--banco", "/nao/existe/FARQDB.GDB", "estado"}, 1, "/nao/existe/FARQDB.GDB"},
        {{"--banco", path, "nada"}, 2, "comando desconhecido"},
        {{"--banco", path, "estado", "--xyz"}, 2, "--xyz"},
        {{"--banco"}, 2, "--banco"},
        {{"--banco", path, "estado", "SP", "RJ"}, 2, "estado"},
        {{"--banco", path, "--banco", path, "estado"}, 2, "--banco foi dada mais de uma vez"},
        {{"--banco=" + path, "--banco", "/outra/FARQDB.GDB", "estado"}, 2, "--banco foi dada mais de uma vez"},
        // A state code far longer than the column is bad input, not a
        // failure of the engine.
        {{"--banco", path, "estado", QString(4000, QLatin1Char('M'))}, 2, "não é um estado desta edição"},
        {{"--banco", path, "consulta", "medicamentos-produto", "--produto", "00001", "--estado",
          QString(4000, QLatin1Char('M'))},
         2,
         "--estado"},
        {{}, 2, "uso:"},
    };
    for (const Case& c : cases) {
        const CliRun r = cli(c.args);
        EXPECT_EQ(r.code, c.code) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.errContains))) << r.err.toStdString();
        // No case may print anything on stdout.
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
    }
    // Per-command help exits 0 and writes its usage line to stdout, even without --banco.
    const CliRun help = cli({"estado", "--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_TRUE(help.out.contains(QStringLiteral("estado [UF]")));
    EXPECT_EQ(cli({"--help"}).code, 0);
}

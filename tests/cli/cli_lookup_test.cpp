// Which edition the command line opens when --banco is not given, through a
// copy of the real program in a folder of the test's own, with a settings
// folder and a data folder of its own: the places it names when it finds
// none, the first edition put into the data folder, and the order of the
// setting, the program's folder and the data folder.
#include "support/edition_fixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

using namespace farq;

namespace {

struct CliResult {
    int code = -1;
    QString out;
    QString err;
};

class CliLookup : public ::testing::Test {
protected:
    void SetUp() override
    {
        program = home.filePath(QStringLiteral("programa/farmaquion-cli"));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(program).absolutePath()));
        ASSERT_TRUE(QFile::copy(qEnvironmentVariable("FARQ_CLI", QCoreApplication::applicationDirPath()
                                                                     + QStringLiteral("/farmaquion-cli")),
                                program));
        ASSERT_TRUE(QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        besideProgram = home.filePath(QStringLiteral("programa/FARQDB.GDB"));
        userData = home.filePath(QStringLiteral("dados/farmaquion/FARQDB.GDB"));
        settingsFile = home.filePath(QStringLiteral("config/Farmaquion/farmaquion.ini"));
    }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("dados")));
        return env;
    }

    CliResult cli(const QStringList& args)
    {
        QProcess p;
        p.setProcessEnvironment(environment());
        p.start(program, args);
        EXPECT_TRUE(p.waitForFinished(120000));
        CliResult r;
        r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = QString::fromUtf8(p.readAllStandardOutput());
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }

    // A generated edition with its own state, somewhere else.
    QString received(const QString& name, const QString& state, bool coded = false)
    {
        gen::GeneratorOptions o = coded ? test::codedEdition(60) : test::clearEdition(60);
        o.state = state;
        const QString target = incoming.filePath(name);
        EXPECT_TRUE(QFile::rename(test::editionCopy(o), target));
        return target;
    }

    QTemporaryDir home;
    QTemporaryDir incoming;
    QString program, besideProgram, userData, settingsFile;
};

TEST_F(CliLookup, NoEditionNamesThePlacesAndTheFirstOneGoesToTheDataFolder)
{
    const CliResult none = cli({QStringLiteral("estado")});
    EXPECT_EQ(none.code, 1);
    EXPECT_EQ(none.out, QString());
    EXPECT_TRUE(none.err.startsWith(QStringLiteral("farmaquion-cli: nenhuma edição encontrada")))
        << qPrintable(none.err);
    for (const QString& place : {besideProgram, userData, settingsFile})
        EXPECT_TRUE(none.err.contains(place)) << qPrintable(place) << "\n" << qPrintable(none.err);
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(userData).absolutePath())) << "a look made a folder";

    const QString first = received(QStringLiteral("primeira.gdb"), QStringLiteral("PR"));
    const CliResult installed = cli({QStringLiteral("nova-edicao"), first});
    EXPECT_EQ(installed.code, 0) << qPrintable(installed.err);
    EXPECT_EQ(installed.out, QStringLiteral("edição 811 instalada em %1\n").arg(userData));
    EXPECT_EQ(installed.err, QString());
    EXPECT_TRUE(QFileInfo(first).isFile());
    EXPECT_FALSE(QFileInfo::exists(besideProgram));
    EXPECT_EQ(cli({QStringLiteral("estado")}).out, QStringLiteral("PR\n"));

    // The next edition replaces it there, the backup beside it, the state kept.
    const CliResult next = cli({QStringLiteral("nova-edicao"), received(QStringLiteral("segunda.gdb"), "AM", true)});
    EXPECT_EQ(next.code, 0) << qPrintable(next.err);
    EXPECT_TRUE(QFileInfo(QFileInfo(userData).absolutePath() + QStringLiteral("/FARQDB.anterior.GDB")).isFile());
    EXPECT_EQ(cli({QStringLiteral("estado")}).out, QStringLiteral("PR\n"));
    EXPECT_EQ(QDir(QFileInfo(program).absolutePath()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("farmaquion-cli")});
}

TEST_F(CliLookup, TheSettingThenTheProgramsFolderThenTheDataFolder)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(userData).absolutePath()));
    ASSERT_TRUE(QFile::rename(received(QStringLiteral("dados.gdb"), QStringLiteral("BA")), userData));
    EXPECT_EQ(cli({QStringLiteral("estado")}).out, QStringLiteral("BA\n"));

    ASSERT_TRUE(QFile::rename(received(QStringLiteral("pasta.gdb"), QStringLiteral("CE")), besideProgram));
    EXPECT_EQ(cli({QStringLiteral("estado")}).out, QStringLiteral("CE\n"));

    const QString configured = received(QStringLiteral("configurada.gdb"), QStringLiteral("GO"));
    {
        QSettings s(settingsFile, QSettings::IniFormat);
        s.setValue(QStringLiteral("banco"), configured);
    }
    EXPECT_EQ(cli({QStringLiteral("estado")}).out, QStringLiteral("GO\n"));
    // --banco before everything.
    EXPECT_EQ(cli({QStringLiteral("--banco"), userData, QStringLiteral("estado")}).out, QStringLiteral("BA\n"));

    // A setting naming a file that is not there fails with that file's name:
    // the programs never fall back to another edition than the one chosen.
    {
        QSettings s(settingsFile, QSettings::IniFormat);
        s.setValue(QStringLiteral("banco"), incoming.filePath(QStringLiteral("sumiu.gdb")));
    }
    const CliResult gone = cli({QStringLiteral("estado")});
    EXPECT_EQ(gone.code, 1);
    EXPECT_TRUE(gone.err.contains(incoming.filePath(QStringLiteral("sumiu.gdb")))) << qPrintable(gone.err);
}

// A "banco" setting or --banco naming a server's edition: nova-edicao says
// where the installation is done instead of putting a first edition in the
// data folder (and asks no login for it).
TEST_F(CliLookup, ANewEditionForAServedEditionIsInstalledOnTheServer)
{
    const QString first = received(QStringLiteral("primeira.gdb"), QStringLiteral("PR"));
    for (const bool inSetting : {true, false}) {
        SCOPED_TRACE(inSetting);
        QStringList args;
        if (inSetting) {
            QSettings s(settingsFile, QSettings::IniFormat);
            s.setValue(QStringLiteral("banco"), QStringLiteral("servidor/3051:/srv/farmaquion/FARQDB.GDB"));
        } else {
            QFile::remove(settingsFile);
            args << QStringLiteral("--banco") << QStringLiteral("servidor:/srv/farmaquion/FARQDB.GDB");
        }
        const CliResult r = cli(args << QStringLiteral("nova-edicao") << first);
        EXPECT_EQ(r.code, 1);
        EXPECT_TRUE(r.err.contains(QStringLiteral("a nova edição é instalada na máquina do servidor, com "
                                                  "farmaquion-cli --banco /srv/farmaquion/FARQDB.GDB nova-edicao")))
            << qPrintable(r.err);
        EXPECT_FALSE(QFileInfo::exists(QFileInfo(userData).absolutePath()));
    }
}

// A signal while the first edition is being put in the data folder: before
// the file takes its name nothing is left there (exit 1); after it, the
// edition is installed and the command says so (exit 0).
TEST_F(CliLookup, ASignalAroundTheFirstEditionsCommit)
{
    const QString first = received(QStringLiteral("primeira.gdb"), QStringLiteral("PR"));
    const QString folder = QFileInfo(userData).absolutePath();
    struct Case {
        const char* step;
        int code;
        bool installed;
    };
    for (const Case c : {Case{"instalacao-antes-da-troca", 1, false}, Case{"instalacao-depois-da-troca", 0, true}}) {
        SCOPED_TRACE(c.step);
        QProcessEnvironment env = environment();
        env.insert(QStringLiteral("FARQ_PAUSA_TESTE"), QLatin1String(c.step));
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(program, {QStringLiteral("nova-edicao"), first});
        QString err;
        while (!err.contains(QStringLiteral("pausa: ")) && p.state() != QProcess::NotRunning) {
            p.waitForReadyRead(50);
            err += QString::fromUtf8(p.readAllStandardError());
        }
        ASSERT_TRUE(err.contains(QStringLiteral("pausa: ") + QLatin1String(c.step))) << qPrintable(err);
        ::kill(pid_t(p.processId()), SIGTERM);
        ASSERT_TRUE(p.waitForFinished(60000));
        err += QString::fromUtf8(p.readAllStandardError());
        EXPECT_EQ(p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, c.code) << qPrintable(err);
        const QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
        EXPECT_EQ(left, c.installed ? QStringList{QStringLiteral("FARQDB.GDB")} : QStringList{}) << qPrintable(err);
    }
    EXPECT_EQ(cli({QStringLiteral("estado")}).out, QStringLiteral("PR\n"));
}

} // namespace

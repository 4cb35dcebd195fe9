// cmake --install lays out a program folder that runs from anywhere: the two
// programs, their manuals and the Firebird root beside them, nothing of the tests. The
// installed command line finds its edition beside itself, whatever the
// working folder, and reads the root's own firebird.conf.
#include "catalogue/edition.h"
#include "cli/cli.h"
#include "support/edition_fixture.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace farq;

namespace {

const QStringList kEngineEntries = {"plugins", "intl", "lib", "UDF", "firebird.msg"};

struct CliRun {
    int code = -1;
    QString out;
    QString err;
};

class InstalledFolder : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        prefix_ = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/farq-install-XXXXXX"));
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral(FARQ_CMAKE_COMMAND), {QStringLiteral("--install"), QStringLiteral(FARQ_BUILD_DIR),
                                                     QStringLiteral("--prefix"), prefix_->path()});
        installed_ = p.waitForFinished(300000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        log_ = QString::fromUtf8(p.readAll());
    }

    static void TearDownTestSuite()
    {
        // The links to the system's engine go first, as links, so that
        // nothing could ever reach through them.
        for (const QString& e : kEngineEntries)
            QFile::remove(bin() + QStringLiteral("/firebird/") + e);
        prefix_.reset();
    }

    void SetUp() override { ASSERT_TRUE(installed_) << qPrintable(log_); }

    static QString bin() { return prefix_->path() + QStringLiteral("/bin"); }

    // An edition beside the installed program, as the user puts it there.
    static QString placeEdition()
    {
        const QString target = bin() + QStringLiteral("/FARQDB.GDB");
        QFile::remove(target);
        EXPECT_TRUE(QFile::copy(test::editionCopy(test::clearEdition()), target));
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
        return target;
    }

    // The installed farmaquion-cli from another working folder, with the
    // engine root it finds beside itself unless `firebird` names one.
    static CliRun installedCli(const QStringList& args, const QString& workingFolder, const QString& firebird = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("FIREBIRD"));
        if (!firebird.isEmpty())
            env.insert(QStringLiteral("FIREBIRD"), firebird);
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("pt_BR.UTF-8"));
        QProcess p;
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(workingFolder);
        p.start(bin() + QStringLiteral("/farmaquion-cli"), args);
        CliRun r;
        if (!p.waitForFinished(120000))
            return r;
        r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = QString::fromUtf8(p.readAllStandardOutput());
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }

    // The same command line in this process, through the same entry.
    static CliRun inProcess(const QStringList& args)
    {
        CliRun r;
        QTextStream out(&r.out);
        QTextStream err(&r.err);
        r.code = cli::run(args, out, err);
        return r;
    }

    static inline std::unique_ptr<QTemporaryDir> prefix_;
    static inline bool installed_ = false;
    static inline QString log_;
};

TEST_F(InstalledFolder, HoldsTheProgramsTheManualsAndTheFirebirdRootOnly)
{
    QSet<QString> expected{"bin",
                           "bin/farmaquion",
                           "bin/farmaquion-cli",
                           "bin/firebird",
                           "bin/firebird/firebird.conf",
                           "bin/firebird/plugins.conf",
                           "bin/Farmaquion_Instalação.pdf",
                           "bin/Farmaquion_Utilização.pdf",
                           "bin/ExportaTXT.pdf"};
    for (const QString& e : kEngineEntries)
        if (QFileInfo::exists(QStringLiteral(FARQ_SYSTEM_FIREBIRD_ROOT "/") + e))
            expected.insert(QStringLiteral("bin/firebird/") + e);
    QSet<QString> found;
    QDirIterator it(prefix_->path(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories); // links are listed, not followed
    while (it.hasNext())
        found.insert(QDir(prefix_->path()).relativeFilePath(it.next()));
    auto listed = [](const QSet<QString>& paths) {
        QStringList l(paths.begin(), paths.end());
        l.sort();
        return l.join(QLatin1Char('\n')).toStdString();
    };
    EXPECT_EQ(listed(found), listed(expected)) << qPrintable(log_);

    for (const char* program : {"farmaquion", "farmaquion-cli"})
        EXPECT_TRUE(QFileInfo(bin() + QLatin1Char('/') + QLatin1String(program)).isExecutable()) << program;

    QFile conf(bin() + QStringLiteral("/firebird/firebird.conf"));
    ASSERT_TRUE(conf.open(QIODevice::ReadOnly));
    QFile built(QStringLiteral(FARQ_BUILD_DIR "/bin/firebird/firebird.conf"));
    ASSERT_TRUE(built.open(QIODevice::ReadOnly));
    const QByteArray text = conf.readAll();
    EXPECT_EQ(text, built.readAll());
    EXPECT_TRUE(text.contains("\nServerMode = SuperClassic\n")) << text.constData();

    // The links resolve to the engine on this machine.
    for (const char* file : {"plugins/libEngine12.so", "intl/libfbintl.so", "firebird.msg"})
        EXPECT_TRUE(QFileInfo(bin() + QStringLiteral("/firebird/") + QLatin1String(file)).isFile()) << file;
}

TEST_F(InstalledFolder, CommandLineOpensTheEditionBesideItFromAnotherFolder)
{
    const QString edition = placeEdition();
    QTemporaryDir elsewhere;
    // A file of the same name in the working folder is not the edition.
    QFile decoy(elsewhere.filePath(QStringLiteral("FARQDB.GDB")));
    ASSERT_TRUE(decoy.open(QIODevice::WriteOnly));
    decoy.close();

    const CliRun estado = installedCli({QStringLiteral("estado")}, elsewhere.path());
    EXPECT_EQ(estado.code, 0) << qPrintable(estado.err);
    EXPECT_EQ(estado.out, QStringLiteral("SP\n"));
    EXPECT_EQ(estado.err, QString());

    const QStringList page{QStringLiteral("consulta"),  QStringLiteral("medicamentos-produto"),
                           QStringLiteral("--produto"), QStringLiteral("00001"),
                           QStringLiteral("--estado"),  QStringLiteral("RJ")};
    const CliRun installed = installedCli(page, elsewhere.path());
    EXPECT_EQ(installed.code, 0) << qPrintable(installed.err);
    EXPECT_TRUE(installed.out.startsWith(QStringLiteral("Laboratório ( ICMS 20,0 % ) \n")))
        << qPrintable(installed.out);
    const CliRun here = inProcess(QStringList{QStringLiteral("--banco"), edition} + page);
    ASSERT_EQ(here.code, 0) << qPrintable(here.err);
    EXPECT_EQ(installed.out, here.out);
}

TEST_F(InstalledFolder, ItsFirebirdRootLetsAnotherProgramShareTheEdition)
{
    const QString path = placeEdition();
    QTemporaryDir elsewhere;
    // This process holds the edition open, as the window does.
    Edition window;
    window.open(path);
    const CliRun shared = installedCli({QStringLiteral("estado")}, elsewhere.path());
    EXPECT_EQ(shared.code, 0) << qPrintable(shared.err);
    EXPECT_EQ(shared.out, QStringLiteral("SP\n"));

    // The same engine with a root whose firebird.conf asks for exclusive
    // access cannot: the installed root's own configuration is what counts.
    QTemporaryDir exclusive;
    for (const QString& e : kEngineEntries) {
        const QFileInfo link(bin() + QStringLiteral("/firebird/") + e);
        if (!link.exists())
            continue;
        ASSERT_TRUE(QFile::link(link.symLinkTarget(), exclusive.filePath(e))) << qPrintable(e);
    }
    QFile conf(exclusive.filePath(QStringLiteral("firebird.conf")));
    ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
    conf.write("ServerMode = Super\n");
    conf.close();
    const CliRun refused = installedCli({QStringLiteral("estado")}, elsewhere.path(), exclusive.path());
    for (const QString& e : kEngineEntries)
        QFile::remove(exclusive.filePath(e));
    EXPECT_EQ(refused.code, 1) << qPrintable(refused.out);
    EXPECT_TRUE(refused.err.startsWith(QStringLiteral("farmaquion-cli: não foi possível abrir a edição ")))
        << qPrintable(refused.err);
}

} // namespace

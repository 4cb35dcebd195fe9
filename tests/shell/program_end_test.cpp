// How the programs end. The window ends cleanly on SIGTERM and Ctrl-C; the
// command line stops with 1 and nothing half-written; a start whose engine
// does not answer says which file and which lock folder, and ends; the
// engine's lock files live in a folder of the programs' own.
#include "catalogue/edition.h"
#include "shell/database.h"
#include "support/cli_run.h"
#include "support/edition_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <functional>

using namespace farq;

namespace {

QString binDir() { return QCoreApplication::applicationDirPath(); }
QString cliProgram() { return qEnvironmentVariable("FARQ_CLI", binDir() + QStringLiteral("/farmaquion-cli")); }

// Waits up to ms for a condition, polling.
bool waitFor(const std::function<bool()>& done, int ms)
{
    for (int waited = 0; waited < ms; waited += 20) {
        if (done())
            return true;
        QThread::msleep(20);
    }
    return done();
}

// Whether a process has this file open.
bool holdsOpen(qint64 pid, const QString& file)
{
    const QString canonical = QFileInfo(file).canonicalFilePath();
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QFileInfo& fd : fds.entryInfoList(QDir::Files | QDir::System))
        if (fd.symLinkTarget() == canonical)
            return true;
    return false;
}

// The files of the engine's lock folder a process has mapped.
QStringList mappedUnder(qint64 pid, const QString& folder)
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    if (!maps.open(QIODevice::ReadOnly))
        return {};
    QStringList files;
    // A folder that does not exist holds nothing: its canonical path would be
    // empty, and every file would seem to lie under it.
    const QFileInfo info(folder);
    if (!info.exists())
        return {};
    const QString prefix = info.canonicalFilePath() + QLatin1Char('/');
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const qsizetype at = line.indexOf('/');
        if (at < 0)
            continue;
        const QString file = QString::fromLocal8Bit(line.mid(at));
        if (file.startsWith(prefix) && !files.contains(file))
            files << file;
    }
    return files;
}

qint64 priceRows(const QString& edition)
{
    Edition e;
    e.open(edition);
    return e.db().query(QStringLiteral("select count(*) N from FARPRECOS")).row(0).integer(QStringLiteral("N"));
}

// The window program run on an edition of the test's own: a copy of the
// program beside a copy of the edition (the window opens FARQDB.GDB beside
// itself).
struct WindowProgram {
    QTemporaryDir dir;
    QString edition;
    QProcess process;

    bool start(const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
    {
        edition = dir.filePath(QStringLiteral("FARQDB.GDB"));
        const QString program = dir.filePath(QStringLiteral("farmaquion"));
        if (!QFile::copy(test::editionCopy(test::clearEdition(200)), edition)
            || !QFile::copy(binDir() + QStringLiteral("/farmaquion"), program))
            return false;
        process.setProcessEnvironment(env);
        process.start(program, {});
        // Up once it holds the edition open and its event loop runs.
        return process.waitForStarted() && waitFor([&] { return holdsOpen(process.processId(), edition); }, 30000)
               && (QThread::msleep(500), process.state() == QProcess::Running);
    }
    ~WindowProgram()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(30000);
        }
    }
};

} // namespace

// The engine's own handler took the signals: it shut the connection down
// and the window went on, showing "connection shutdown" at every action.
TEST(ProgramEnd, WindowEndsCleanlyOnSigtermAndCtrlC)
{
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        WindowProgram window;
        ASSERT_TRUE(window.start()) << qPrintable(QString::fromUtf8(window.process.readAllStandardError()));
        ::kill(pid_t(window.process.processId()), signal);
        ASSERT_TRUE(window.process.waitForFinished(15000)) << "the window did not end";
        EXPECT_EQ(window.process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(window.process.exitCode(), 0) << qPrintable(QString::fromUtf8(window.process.readAllStandardError()));
        EXPECT_GT(priceRows(window.edition), 0);
    }
}

TEST(ProgramEnd, CtrlCDuringAnExportStopsWithOneAndLeavesNoFile)
{
    const QString edition = test::editionCopy(test::clearEdition(6000));
    QTemporaryDir out;
    const QString file = out.filePath(QStringLiteral("precos.txt"));
    // At the start, while the lines are written, and near the end.
    for (int atBytes : {0, 1, 400000}) {
        SCOPED_TRACE(atBytes);
        QProcess run;
        run.start(cliProgram(), {QStringLiteral("--banco"), edition, QStringLiteral("exporta"),
                                 QStringLiteral("--tipo"), QStringLiteral("M"), QStringLiteral("--saida"), file});
        ASSERT_TRUE(run.waitForStarted());
        const bool reached = waitFor(
            [&] {
                if (atBytes == 0)
                    return holdsOpen(run.processId(), edition);
                for (const QFileInfo& f : QDir(out.path()).entryInfoList(QDir::Files | QDir::Hidden))
                    if (f.size() >= atBytes)
                        return true;
                return run.state() != QProcess::Running;
            },
            60000);
        ASSERT_TRUE(reached);
        ASSERT_EQ(run.state(), QProcess::Running) << "the export ended before the signal";
        ::kill(pid_t(run.processId()), SIGINT);
        ASSERT_TRUE(run.waitForFinished(15000));
        const QString err = QString::fromUtf8(run.readAllStandardError());
        EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(run.exitCode(), 1) << qPrintable(err);
        EXPECT_TRUE(err.contains(QStringLiteral("interrompido pelo sinal SIGINT"))) << qPrintable(err);
        EXPECT_FALSE(err.contains(QStringLiteral("sucesso"))) << qPrintable(err);
        EXPECT_TRUE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }
}

TEST(ProgramEnd, CtrlCWhileEstadoWaitsStopsWithOneAndSavesNothing)
{
    const QString edition = test::editionCopy(test::clearEdition(60));
    Edition holder;
    holder.open(edition);
    // estado MG waits on the parameters row this test holds changed.
    auto hold = holder.db().begin(EditionDatabase::Transaction::Kind::ReadWrite);
    hold.execute(QStringLiteral("UPDATE FARPARAMETROS SET FARPARAESTADO = 'RJ'"));
    for (int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        QProcess run;
        run.start(cliProgram(), {QStringLiteral("--banco"), edition, QStringLiteral("estado"), QStringLiteral("MG")});
        ASSERT_TRUE(run.waitForStarted());
        ASSERT_FALSE(run.waitForFinished(3000)) << qPrintable(QString::fromUtf8(run.readAllStandardError()));
        ::kill(pid_t(run.processId()), signal);
        const bool ended = run.waitForFinished(15000);
        if (!ended)
            run.kill();
        ASSERT_TRUE(ended) << "the signal was lost";
        EXPECT_EQ(run.exitCode(), 1);
        EXPECT_TRUE(QString::fromUtf8(run.readAllStandardError()).contains(QStringLiteral("interrompido")));
    }
    hold.rollback();
    EXPECT_EQ(holder.db()
                  .query(QStringLiteral("select FARPARAESTADO from FARPARAMETROS"))
                  .row(0)
                  .text(QStringLiteral("FARPARAESTADO")),
              QStringLiteral("SP"));
}

TEST(ProgramEnd, LockFilesLiveInTheProgramsOwnFolder)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("FIREBIRD_LOCK"));
    const QString edition = test::editionCopy(test::clearEdition(4000));
    // The folder of the edition's owner (this user), not the engine's own.
    const QString kLockFolder = EditionDatabase::defaultLockFolderFor(edition);
    QTemporaryDir out;
    struct Program {
        const char* name;
        std::function<bool(QProcess&)> start;
    };
    // The command line while it exports, and the window: both in the same
    // folder, so that they share one edition.
    QProcess cli;
    cli.setProcessEnvironment(env);
    cli.start(cliProgram(), {QStringLiteral("--banco"), edition, QStringLiteral("exporta"), QStringLiteral("--tipo"),
                             QStringLiteral("M"), QStringLiteral("--saida"), out.filePath(QStringLiteral("p.txt"))});
    ASSERT_TRUE(cli.waitForStarted());
    ASSERT_TRUE(waitFor([&] { return !mappedUnder(cli.processId(), kLockFolder).isEmpty(); }, 30000));
    ::kill(pid_t(cli.processId()), SIGSTOP);
    const QStringList cliLocks = mappedUnder(cli.processId(), kLockFolder);
    const QStringList cliDefault = mappedUnder(cli.processId(), QStringLiteral("/tmp/firebird"));
    ::kill(pid_t(cli.processId()), SIGCONT);
    ASSERT_TRUE(cli.waitForFinished(60000));
    EXPECT_FALSE(cliLocks.isEmpty());
    EXPECT_TRUE(cliDefault.isEmpty()) << qPrintable(cliDefault.join(' '));

    WindowProgram window;
    ASSERT_TRUE(window.start(env));
    EXPECT_FALSE(mappedUnder(window.process.processId(), kLockFolder).isEmpty());
    EXPECT_TRUE(mappedUnder(window.process.processId(), QStringLiteral("/tmp/firebird")).isEmpty());
}

// A start that meets an engine that does not answer says so and ends. Two
// ways the engine keeps a start waiting: a lock another connection holds
// (the generics rate still to be filled while a state row is held changed)
// and another process stopped with the edition open in the middle of its
// work.
TEST(ProgramEnd, AStartTheEngineDoesNotAnswerSaysWhichFileAndFolderAndEnds)
{
    const std::chrono::seconds patience =
        std::chrono::duration_cast<std::chrono::seconds>(startBound()) + std::chrono::seconds(30);
    {
        SCOPED_TRACE("a lock held by another connection");
        const QString edition = test::editionCopy(test::clearEdition(60));
        Edition holder;
        holder.open(edition);
        holder.db().execute(QStringLiteral("UPDATE FARESTADOS SET ALIQUOTAGENERICO = NULL"));
        auto hold = holder.db().begin(EditionDatabase::Transaction::Kind::ReadWrite);
        hold.execute(QStringLiteral("UPDATE FARESTADOS SET DESCRICAO = DESCRICAO WHERE ESTADO = 'MG'"));
        const test::CliRun r =
            test::runCli({QStringLiteral("--banco"), edition, QStringLiteral("estado")}, int(patience.count()) * 1000);
        EXPECT_EQ(r.code, 1) << qPrintable(r.err);
        EXPECT_TRUE(r.err.contains(QStringLiteral("não respondeu"))) << qPrintable(r.err);
        EXPECT_TRUE(r.err.contains(edition)) << qPrintable(r.err);
        EXPECT_TRUE(r.err.contains(EditionDatabase::lockFolder())) << qPrintable(r.err);
    }
    {
        SCOPED_TRACE("a process stopped with the edition open");
        const QString edition = test::editionCopy(test::clearEdition(6000));
        QTemporaryDir out;
        QProcess peer;
        peer.start(cliProgram(),
                   {QStringLiteral("--banco"), edition, QStringLiteral("exporta"), QStringLiteral("--tipo"),
                    QStringLiteral("M"), QStringLiteral("--saida"), out.filePath(QStringLiteral("p.txt"))});
        ASSERT_TRUE(peer.waitForStarted());
        // Stopped while it writes its lines, the engine of the edition waits
        // for it.
        ASSERT_TRUE(waitFor(
            [&] {
                for (const QFileInfo& f : QDir(out.path()).entryInfoList(QDir::Files | QDir::Hidden))
                    if (f.size() > 0)
                        return true;
                return false;
            },
            60000));
        ::kill(pid_t(peer.processId()), SIGSTOP);
        const test::CliRun r =
            test::runCli({QStringLiteral("--banco"), edition, QStringLiteral("estado")}, int(patience.count()) * 1000);
        ::kill(pid_t(peer.processId()), SIGCONT);
        peer.waitForFinished(60000);
        EXPECT_EQ(r.code, 1) << qPrintable(r.err);
        EXPECT_TRUE(r.err.contains(QStringLiteral("não respondeu"))) << qPrintable(r.err);
        EXPECT_TRUE(r.err.contains(edition)) << qPrintable(r.err);
        EXPECT_TRUE(r.err.contains(EditionDatabase::lockFolder())) << qPrintable(r.err);
    }
}

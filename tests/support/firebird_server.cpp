/*
 * Runs a private Firebird server for tests. start() first links the system engine's files into a
 * root inside a temporary folder and picks a free loopback port. It then writes a firebird.conf
 * bound to that port and creates the security database and its users through isql on the embedded
 * engine. Finally it launches the server with FIREBIRD and FIREBIRD_LOCK pointing at that root and
 * polls the port until connections succeed. freeze and thaw pause and resume the process with
 * signals, while stop, kill and the destructor end it. All of this state lives in Impl, which
 * holds the options, the temporary folder and the process.
 */
#include "support/firebird_server.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

namespace farq::test {
namespace {

// The engine files a root links to (as the programs' own root does).
const QStringList kEngineEntries = {QStringLiteral("plugins"), QStringLiteral("intl"), QStringLiteral("lib"),
                                    QStringLiteral("UDF"), QStringLiteral("firebird.msg")};

// True only when the file opened and the write did not fail; an empty text leaves an empty file.
bool writeText(const QString& path, const QString& text)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text.toUtf8()) >= 0;
}

// A loopback TCP connect succeeds only once something listens on the port. A new socket is opened
// and closed on every check, and SOCK_CLOEXEC keeps it out of any child process.
bool accepting(int port)
{
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0)
        return false;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(s);
    return ok;
}

QString isqlProgram() { return QStringLiteral("isql-fb"); }

} // namespace

struct FirebirdServer::Impl {
    ServerOptions options;
    // The folder is declared before the process, so the process is destroyed first and the folder,
    // with the root and the log, is removed after it.
    QTemporaryDir dir{QDir::tempPath() + QStringLiteral("/farq-servidor-XXXXXX")};
    QProcess process;
    QString root() const { return dir.filePath(QStringLiteral("root")); }
    // The server's own output file, then at most the last 4000 bytes of the engine's firebird.log.
    // A file that cannot be opened adds nothing.
    QString log() const
    {
        QFile f(dir.filePath(QStringLiteral("servidor.log")));
        QString text = f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()) : QString();
        QFile engineLog(root() + QStringLiteral("/firebird.log"));
        if (engineLog.open(QIODevice::ReadOnly))
            text += QString::fromLocal8Bit(engineLog.readAll().right(4000));
        return text;
    }
};

FirebirdServer::FirebirdServer(ServerOptions options) : d(std::make_unique<Impl>()) { d->options = std::move(options); }

// The test is over: the server has a moment to end as its service would,
// then is ended at once (its root, lock folder and files are the test's
// own). Ending on SIGTERM took the server up to 15 s after some cases.
FirebirdServer::~FirebirdServer()
{
    // A server that was never started, or has already ended, needs nothing.
    if (!running())
        return;
    // A stopped process acts on SIGTERM only once it runs again, so it is resumed first.
    thaw();
    d->process.terminate();
    if (!d->process.waitForFinished(1000))
        kill();
}

// The environment variable comes first, then the path set at build time, then the distribution's
// usual path.
QString FirebirdServer::serverProgram()
{
    const QString given = qEnvironmentVariable("FARQ_FIREBIRD_SERVER");
    if (!given.isEmpty())
        return given;
#ifdef FARQ_FIREBIRD_SERVER
    return QStringLiteral(FARQ_FIREBIRD_SERVER);
#else
    return QStringLiteral("/usr/sbin/firebird");
#endif
}

// Binding to port 0 lets the kernel choose an unused port, and getsockname reads which one it
// chose. The socket is closed before returning so that the server can bind that port. The result
// is 0 when any step fails.
int FirebirdServer::freePort()
{
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0)
        return 0;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = 0;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int port = 0;
    socklen_t len = sizeof a;
    if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0
        && ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    ::close(s);
    return port;
}

// FIREBIRD and FIREBIRD_LOCK make isql use the private root's configuration, security database and
// locks. ISC_USER and ISC_PASSWORD are removed so that credentials from the caller's environment
// cannot replace -user SYSDBA. With an empty database no file is opened, so the script itself must
// create or connect to one.
bool runIsql(const QString& root, const QString& database, const QString& script, QString* output)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FIREBIRD"), root);
    env.insert(QStringLiteral("FIREBIRD_LOCK"), root + QStringLiteral("/lock"));
    env.remove(QStringLiteral("ISC_USER"));
    env.remove(QStringLiteral("ISC_PASSWORD"));
    p.setProcessEnvironment(env);
    // Merged channels put isql's errors into output alongside its normal messages.
    p.setProcessChannelMode(QProcess::MergedChannels);
    QStringList args{QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("-user"), QStringLiteral("SYSDBA")};
    if (!database.isEmpty())
        args << database;
    p.start(isqlProgram(), args);
    if (!p.waitForStarted(10000)) {
        *output = QStringLiteral("isql-fb did not start (firebird3.0-utils)");
        return false;
    }
    p.write(script.toUtf8());
    p.closeWriteChannel();
    const bool finished = p.waitForFinished(60000);
    *output = QString::fromLocal8Bit(p.readAll());
    // True only when isql ended on its own within 60 s with exit code 0; output holds whatever it
    // printed either way.
    return finished && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

bool FirebirdServer::start(QString* error)
{
    // The reason is stored only when the caller passed somewhere to put it.
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (!d->dir.isValid())
        return fail(QStringLiteral("no temporary folder"));
    const QString program = serverProgram();
    if (!QFileInfo(program).isExecutable())
        return fail(QStringLiteral("the Firebird server %1 is missing: install firebird3.0-server (bash "
                                   "scripts/setup.sh); its system service is never started")
                        .arg(program));
    const QString root = d->root();
    // mkpath also creates the root itself, which every later step writes into.
    QDir().mkpath(root + QStringLiteral("/lock"));
    // Entries missing from the system engine are skipped; one that exists but cannot be linked
    // ends the start.
    const QString engine = QStringLiteral(FARQ_SYSTEM_FIREBIRD_ROOT);
    for (const QString& entry : kEngineEntries)
        if (QFileInfo::exists(engine + QLatin1Char('/') + entry)
            && !QFile::link(engine + QLatin1Char('/') + entry, root + QLatin1Char('/') + entry))
            return fail(QStringLiteral("cannot link %1 into %2").arg(entry, root));

    port_ = freePort();
    if (port_ == 0)
        return fail(QStringLiteral("no free loopback port"));
    const QString security = root + QStringLiteral("/security3.fdb");
    const QString conf = QStringLiteral("# A test's own server: loopback only, its own security database.\n"
                                        "RemoteServicePort = %1\n"
                                        "RemoteBindAddress = 127.0.0.1\n"
                                        "ServerMode = Super\n"
                                        "SecurityDatabase = %2\n"
                                        "AuthServer = Srp256, Srp\n"
                                        "UserManager = Srp\n"
                                        "WireCrypt = %3\n"
                                        "UdfAccess = None\n"
                                        "RemoteAuxPort = 0\n")
                             .arg(port_)
                             .arg(security, d->options.wireCrypt);
    if (!writeText(root + QStringLiteral("/firebird.conf"), conf)
        || !writeText(root + QStringLiteral("/databases.conf"), QString())
        || !writeText(root + QStringLiteral("/plugins.conf"), QString()))
        return fail(QStringLiteral("cannot write the configuration of %1").arg(root));

    // The security database and its users, through the embedded engine: the
    // passwords go by the script on stdin.
    QString output;
    const QString users =
        QStringLiteral("CREATE DATABASE '%1' USER 'SYSDBA';\n"
                       "CREATE USER SYSDBA PASSWORD '%2' USING PLUGIN Srp;\n"
                       "CREATE USER %3 PASSWORD '%4' USING PLUGIN Srp;\n"
                       "CREATE USER %5 PASSWORD '%6' USING PLUGIN Srp;\n"
                       "COMMIT;\n")
            .arg(security, QLatin1String(kAdminPassword), QLatin1String(kReader), QLatin1String(kReaderPassword),
                 QLatin1String(kReadOnly), QLatin1String(kReadOnlyPassword));
    // No database is named here: the script's CREATE DATABASE makes the security file at the path
    // firebird.conf names.
    if (!runIsql(root, QString(), users, &output))
        return fail(QStringLiteral("cannot create the security database: ") + output);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FIREBIRD"), root);
    env.insert(QStringLiteral("FIREBIRD_LOCK"), root + QStringLiteral("/lock"));
    d->process.setProcessEnvironment(env);
    // Standard output truncates servidor.log and standard error appends to it, so one run's output
    // and errors end up in the same file that log() reads.
    d->process.setStandardOutputFile(d->dir.filePath(QStringLiteral("servidor.log")));
    d->process.setStandardErrorFile(d->dir.filePath(QStringLiteral("servidor.log")), QIODevice::Append);
    d->process.start(program, {});
    if (!d->process.waitForStarted(10000))
        return fail(QStringLiteral("the server did not start: ") + d->process.errorString());
    QElapsedTimer t;
    t.start();
    // The port is checked every 50 ms. If the process ends first, start fails with the log. After
    // 20 s the process is killed and start fails with the port and the log.
    while (!accepting(port_)) {
        if (d->process.state() != QProcess::Running)
            return fail(QStringLiteral("the server ended at once: ") + d->log());
        if (t.elapsed() > 20000) {
            kill();
            return fail(QStringLiteral("the server did not listen on port %1 in 20 s: %2").arg(port_).arg(d->log()));
        }
        QThread::msleep(50);
    }
    return true;
}

bool FirebirdServer::running() const { return d->process.state() == QProcess::Running; }

// SIGSTOP leaves the process in QProcess's Running state, so running() stays true while it is
// frozen.
void FirebirdServer::freeze()
{
    if (running())
        ::kill(pid_t(d->process.processId()), SIGSTOP);
}

void FirebirdServer::thaw()
{
    if (running())
        ::kill(pid_t(d->process.processId()), SIGCONT);
}

void FirebirdServer::stop()
{
    if (!running())
        return;
    // A server with a client still reading may not end on SIGTERM for a long
    // while; after 5 s it is ended as a service manager would end it.
    thaw(); // a frozen server hears its end only once it runs again
    d->process.terminate();
    if (!d->process.waitForFinished(5000))
        kill();
}

void FirebirdServer::kill()
{
    if (!running())
        return;
    // QProcess::kill sends SIGKILL; the wait of up to 15 s lets the process be reaped before
    // running() is checked again.
    d->process.kill();
    d->process.waitForFinished(15000);
}

QString FirebirdServer::remote(const QString& path) const
{
    return QStringLiteral("127.0.0.1/%1:%2").arg(port_).arg(path);
}

} // namespace farq::test

// The edition served by a Firebird server of the test's own: the command line
// and the database class against it, with the users of a shared server.
#include "catalogue/server_rights.h"
#include "shell/database.h"
#include "shell/edition_location.h"
#include "support/cli_run.h"
#include "support/edition_fixture.h"
#include "support/firebird_server.h"
#include "support/scoped_environment.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace farq;
using test::FirebirdServer;

namespace {

// Each of these six helpers wraps one of the fixture's fixed credentials as a QString, so it can
// be passed directly to connect(), cliAs() and the expected messages.
QString admin() { return QLatin1String(FirebirdServer::kAdmin); }
QString adminPassword() { return QLatin1String(FirebirdServer::kAdminPassword); }
QString reader() { return QLatin1String(FirebirdServer::kReader); }
QString readerPassword() { return QLatin1String(FirebirdServer::kReaderPassword); }
QString readOnly() { return QLatin1String(FirebirdServer::kReadOnly); }
QString readOnlyPassword() { return QLatin1String(FirebirdServer::kReadOnlyPassword); }

// A user and password for the command line, in its environment (never on
// its command line); a null one is left out.
QProcessEnvironment loginEnvironment(const QString& user, const QString& password)
{
    // The child starts from the whole system environment, so it keeps PATH, FARQ_CLI and the
    // suite's other settings, and only the login variables are adjusted.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // ISC_USER and ISC_PASSWORD are dropped so the Firebird client library never picks up a login
    // the case did not give; only FARQ_USUARIO and FARQ_SENHA carry it.
    env.remove(QStringLiteral("ISC_USER"));
    env.remove(QStringLiteral("ISC_PASSWORD"));
    // The test is isNull, not isEmpty. A default QString() leaves the variable unset, which is how
    // cases exercise a missing user or password; an empty string would still be set.
    if (!user.isNull())
        env.insert(QStringLiteral("FARQ_USUARIO"), user);
    if (!password.isNull())
        env.insert(QStringLiteral("FARQ_SENHA"), password);
    return env;
}

// Runs the command line named by FARQ_CLI with the given login and arguments. It waits up to
// timeoutMs (two minutes by default) and returns the exit code, stdout as raw bytes and stderr
// decoded as UTF-8.
test::CliRun cliAs(const QString& user, const QString& password, const QStringList& args, int timeoutMs = 120000)
{
    QProcess p;
    p.setProcessEnvironment(loginEnvironment(user, password));
    p.start(qEnvironmentVariable("FARQ_CLI"), args);
    // This is an EXPECT, not an ASSERT: an overrun is reported, but the function still returns
    // what was read, so the caller's checks run against the output seen.
    EXPECT_TRUE(p.waitForFinished(timeoutMs)) << "the command line did not end";
    test::CliRun r;
    // A run that did not end normally gets -1. That value cannot be mistaken for the 0, 1 and 2
    // these cases expect.
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    // Stdout stays as bytes because cases compare it byte for byte. Stderr is decoded so it can be
    // matched against the Portuguese messages.
    r.out = p.readAllStandardOutput();
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// One server for the suite; cases that stop or reconfigure a server start
// their own.
class Served : public test::ServedSuite {
protected:
    // A fresh edition on the server, the reader granted the programs'
    // rights and the read-only user SELECT alone.
    static QString servedCopy(const gen::GeneratorOptions& options = test::codedEdition(300), QString* file = nullptr)
    {
        // The local path is handed back through file when asked, for cases that also open the file
        // directly or expect its path in a message.
        const QString path = test::editionCopy(options);
        if (file)
            *file = path;
        // From here on every step goes through the server as the admin, who can grant. The caller
        // receives the remote notation.
        const QString remote = server_->remote(path);
        EditionDatabase db;
        db.connect(remote, {admin(), adminPassword()});
        // The reader gets the programs' rights. The read-only user then gets only the SELECT
        // entries of programRights, so any write it attempts fails on a missing UPDATE right.
        rights::applyGrants(db, reader());
        // The read-only grants take effect only once this read-write transaction commits.
        auto tx = db.begin(EditionDatabase::Transaction::Kind::ReadWrite);
        for (const rights::Right& r : rights::programRights())
            if (r.privilege == QLatin1String("SELECT"))
                tx.execute(QStringLiteral("GRANT SELECT ON %1 TO USER %2").arg(r.table, readOnly()));
        tx.commit();
        return remote;
    }

    // Reads FARPARAMETROS as the admin rather than as the user under test, so the check does not
    // depend on that user's rights. The value is trimmed to drop any padding.
    static QString savedState(const QString& remote)
    {
        EditionDatabase db;
        db.connect(remote, {admin(), adminPassword()});
        return db.query(QStringLiteral("select FARPARAESTADO from FARPARAMETROS"))
            .row(0)
            .text(QStringLiteral("FARPARAESTADO"))
            .trimmed();
    }
};

// A single page query shared by several cases, so that outputs from separate runs can be compared
// byte for byte.
const QStringList kPage = {"consulta", "medicamentos-laboratorio", "--laboratorio", "001", "--estado", "SP"};

TEST(EditionLocation, ReadsTheServersNotation)
{
    struct Case {
        const char* text;
        const char* server;
        const char* port;
        const char* path;
    };
    const Case cases[] = {
        {"/dados/FARQDB.GDB", "", "", "/dados/FARQDB.GDB"},
        {"FARQDB.GDB", "", "", "FARQDB.GDB"},
        {"servidor:/dados/FARQDB.GDB", "servidor", "", "/dados/FARQDB.GDB"},
        {"192.168.0.10/3051:/dados/FARQDB.GDB", "192.168.0.10", "3051", "/dados/FARQDB.GDB"},
        {"srv.farmacia.local:C:\\Farmaquion\\FARQDB.GDB", "srv.farmacia.local", "", "C:\\Farmaquion\\FARQDB.GDB"},
        {"[::1]/3050:/dados/FARQDB.GDB", "[::1]", "3050", "/dados/FARQDB.GDB"},
        {"C:\\Farmaquion\\FARQDB.GDB", "", "", "C:\\Farmaquion\\FARQDB.GDB"}, // a drive, not a server
        {"/tmp/a:b/FARQDB.GDB", "", "", "/tmp/a:b/FARQDB.GDB"},               // a colon in a local path
        {"edicoes/x:y.gdb", "", "", "edicoes/x:y.gdb"},                       // not a port
        {"servidor:", "", "", "servidor:"},                                   // no path
    };
    for (const Case& c : cases) {
        const EditionLocation l = parseEditionLocation(QString::fromUtf8(c.text));
        EXPECT_EQ(l.server, QString::fromUtf8(c.server)) << c.text;
        EXPECT_EQ(l.port, QString::fromUtf8(c.port)) << c.text;
        EXPECT_EQ(l.path, QString::fromUtf8(c.path)) << c.text;
        // An empty expected server means a local location, so remote() must be false.
        EXPECT_EQ(l.remote(), *c.server != 0) << c.text;
    }
}

TEST(ServerRights, GrantsReadingEveryTableAndWritingTheStateAndTheMarks)
{
    // The lower-case "leitor" comes back upper-cased as LEITOR in every statement.
    const QStringList g = rights::grantStatements(QStringLiteral("leitor"));
    EXPECT_TRUE(g.contains(QStringLiteral("GRANT SELECT ON FARPRECOS TO USER LEITOR")));
    EXPECT_TRUE(g.contains(QStringLiteral("GRANT UPDATE (FARPARAESTADO) ON FARPARAMETROS TO USER LEITOR")));
    EXPECT_TRUE(g.contains(QStringLiteral("GRANT UPDATE (SELECAO) ON FARMEDICAMENTOS TO USER LEITOR")));
    EXPECT_TRUE(g.contains(QStringLiteral("GRANT UPDATE (FLAGSELECAO) ON FARLABORATORIOS TO USER LEITOR")));
    EXPECT_TRUE(g.contains(QStringLiteral("GRANT UPDATE (FLAGSELECAO) ON FARAPRESENTACOES TO USER LEITOR")));
    // No statement may grant ALL, DELETE or INSERT. The user can read, and can change only the
    // state column and the selection marks.
    for (const QString& s : g)
        EXPECT_FALSE(s.contains(QLatin1String("ALL")) || s.contains(QLatin1String("DELETE"))
                     || s.contains(QLatin1String("INSERT")))
            << qPrintable(s);
    // Eighteen statements in all, four of which are the column UPDATEs checked above.
    EXPECT_EQ(g.size(), 14 + 4);
}

TEST(ServerRights, PermissoesPrintsTheGrantsWithoutAnEdition)
{
    // permissoes only prints statements, so it needs no login, and an edition path that does not
    // exist does not matter.
    const test::CliRun r = cliAs(QString(), QString(), {"--banco", "/nao/existe.gdb", "permissoes", "leitor"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    QByteArray expected;
    // The expected output is each statement in grantStatements' order, each followed by ";\n".
    for (const QString& s : rights::grantStatements(QStringLiteral("leitor")))
        expected += s.toUtf8() + ";\n";
    EXPECT_EQ(r.out, expected);
    // A user name carrying SQL text is rejected with exit 2, the same as omitting the user
    // entirely.
    EXPECT_EQ(cliAs(QString(), QString(), {"permissoes", "leitor; drop table x"}).code, 2);
    EXPECT_EQ(cliAs(QString(), QString(), {"permissoes"}).code, 2);
}

TEST_F(Served, TheConnectionIsEncrypted)
{
    EditionDatabase db;
    // Connects as the reader and asks the engine itself whether the wire is encrypted and which
    // user the session runs as.
    db.connect(servedCopy(), {reader(), readerPassword()});
    EXPECT_TRUE(db.isRemote());
    const DataSet ds = db.query(
        QStringLiteral("select rdb$get_context('SYSTEM', 'WIRE_ENCRYPTED') E, current_user U from rdb$database"));
    EXPECT_EQ(ds.row(0).text(QStringLiteral("E")), QStringLiteral("TRUE"));
    // The session user must be the reader, not the admin who set up the grants.
    EXPECT_EQ(ds.row(0).text(QStringLiteral("U")).trimmed(), reader());
}

TEST_F(Served, CommandsGiveTheSameBytesAsEmbedded)
{
    QString file;
    // The served copy and the local one come from the same generated edition, so their outputs can
    // be compared.
    const QString remote = servedCopy(test::codedEdition(300), &file);
    const QString local = test::editionCopy(test::codedEdition(300));
    QTemporaryDir dir;
    const QList<QStringList> commands = {
        kPage,
        {"consulta", "medicamentos-codigo"},
        {"consulta", "medicamentos-substancia", "--formato", "json"},
        {"relatorio", "--tipo", "M", "--texto"},
        {"incluidos"},
        {"estado"},
        {"exporta", "--tipo", "M", "--saida", "{out}"},
        {"exporta", "--tipo", "M", "--produtos", "{produtos}", "--saida", "{out}"},
    };
    // c is taken by value because the "{out}" placeholder is rewritten in place on each pass:
    // served 0 runs embedded on the local copy, served 1 runs through the server.
    for (QStringList c : commands) {
        QByteArray bytes[2];
        QString messages[2];
        for (int served = 0; served < 2; ++served) {
            const QString out = dir.filePath(QStringLiteral("out%1").arg(served));
            // On pass 0, "{out}" becomes out0. On pass 1, out0 starts with dir.path() and so
            // becomes out1. Each pass therefore writes its own file.
            for (QString& a : c)
                if (a == QLatin1String("{out}") || a.startsWith(dir.path()))
                    a = out;
            QStringList args = QStringList{"--banco", served ? remote : local} + c;
            // "{produtos}" becomes two product codes, so the second export also marks products.
            args.replaceInStrings(QStringLiteral("{produtos}"), QStringLiteral("00001,00002"));
            const test::CliRun r = cliAs(reader(), readerPassword(), args);
            ASSERT_EQ(r.code, 0) << c.join(' ').toStdString() << ": " << r.err.toStdString();
            // Stderr may name the output file, which differs between the passes, so the path is
            // put back to "{out}" before the messages are compared.
            messages[served] = QString(r.err).replace(out, QStringLiteral("{out}"));
            // Commands that write a file are compared by that file's bytes; all other commands are
            // compared by their stdout.
            if (args.contains(out)) {
                QFile f(out);
                ASSERT_TRUE(f.open(QIODevice::ReadOnly));
                bytes[served] = f.readAll();
            } else {
                bytes[served] = r.out;
            }
        }
        // Without this check, an empty result on both sides would pass the comparison trivially.
        EXPECT_FALSE(bytes[0].isEmpty()) << c.join(' ').toStdString();
        EXPECT_EQ(bytes[0], bytes[1]) << c.join(' ').toStdString();
        EXPECT_EQ(messages[0], messages[1]) << c.join(' ').toStdString();
    }
}

TEST_F(Served, EightClientsAtOnce)
{
    // Eight command lines run at once against one served edition. Even-indexed clients read kPage
    // and must match a lone run. Odd-indexed clients each export one product and must match the
    // same export run alone.
    const QString remote = servedCopy();
    const test::CliRun alone = cliAs(reader(), readerPassword(), QStringList{"--banco", remote} + kPage);
    ASSERT_EQ(alone.code, 0) << alone.err.toStdString();
    ASSERT_FALSE(alone.out.isEmpty());

    QProcessEnvironment env = loginEnvironment(reader(), readerPassword());
    QStringList products;
    {
        EditionDatabase db;
        db.connect(remote, {reader(), readerPassword()});
        // Takes the first eight M products in code order. Only products[1], [3], [5] and [7] are
        // used, one for each exporting client.
        const DataSet ds = db.query(QStringLiteral("select first 8 FARMEDCODIGO C from FARMEDICAMENTOS where "
                                                   "FARMEDTIPO = 'M' order by FARMEDCODIGO"));
        for (std::size_t i = 0; i < ds.size(); ++i)
            products << ds.row(i).text(QStringLiteral("C")).trimmed();
    }
    ASSERT_EQ(products.size(), 8);
    std::vector<std::unique_ptr<QProcess>> clients;
    // All eight clients are started before any is waited on, so their runs overlap.
    for (int i = 0; i < 8; ++i) {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env);
        // Half read the page, half export with marks of their own.
        if (i % 2 == 0)
            p->start(qEnvironmentVariable("FARQ_CLI"), QStringList{"--banco", remote} + kPage);
        else
            p->start(qEnvironmentVariable("FARQ_CLI"),
                     {"--banco", remote, "exporta", "--tipo", "M", "--produtos", products[i], "--saida",
                      QDir::temp().filePath(QStringLiteral("farq-srv-%1-%2.txt").arg(::getpid()).arg(i))});
        clients.push_back(std::move(p));
    }
    for (int i = 0; i < 8; ++i) {
        QProcess& p = *clients[size_t(i)];
        ASSERT_TRUE(p.waitForFinished(120000)) << i;
        EXPECT_EQ(p.exitCode(), 0) << i << ": " << p.readAllStandardError().toStdString();
        if (i % 2 == 0) {
            EXPECT_EQ(p.readAllStandardOutput(), alone.out) << i;
        } else {
            // Each export holds its own product alone, as when it runs by
            // itself: another's marks never reach it.
            const QString file = QDir::temp().filePath(QStringLiteral("farq-srv-%1-%2.txt").arg(::getpid()).arg(i));
            // The lone export runs after the concurrent one has ended, on the same edition. Equal
            // bytes therefore show that no other client's marks entered the file.
            const QString aloneFile = file + QStringLiteral(".so");
            const test::CliRun solo =
                cliAs(reader(), readerPassword(),
                      {"--banco", remote, "exporta", "--tipo", "M", "--produtos", products[i], "--saida", aloneFile});
            ASSERT_EQ(solo.code, 0) << solo.err.toStdString();
            QFile f(file);
            QFile g(aloneFile);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << i;
            ASSERT_TRUE(g.open(QIODevice::ReadOnly)) << i;
            const QByteArray together = f.readAll();
            EXPECT_FALSE(together.isEmpty()) << i;
            EXPECT_EQ(together, g.readAll()) << i;
            f.remove();
            g.remove();
        }
    }
    // No marks are left behind.
    EditionDatabase db;
    db.connect(remote, {admin(), adminPassword()});
    EXPECT_EQ(db.query(QStringLiteral("select count(*) N from FARMEDICAMENTOS where SELECAO = 'S'"))
                  .row(0)
                  .integer(QStringLiteral("N")),
              0);
}

TEST_F(Served, WrongPasswordIsRefusedWithoutShowingIt)
{
    const QString remote = servedCopy();
    const QString wrong = QStringLiteral("senha-errada-123");
    // The reader's name is paired with a wrong password.
    const test::CliRun r = cliAs(reader(), wrong, QStringList{"--banco", remote} + kPage);
    // Exit 1 signals a refused login, with nothing on stdout and a single stderr line naming only
    // the server.
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.out.isEmpty());
    EXPECT_EQ(r.err, QStringLiteral("farmaquion-cli: usuário ou senha recusados pelo servidor 127.0.0.1\n"));
    // The wrong password must not be echoed anywhere in the message.
    EXPECT_FALSE(r.err.contains(wrong));
    // An unknown user reads the same: which of the two was wrong is not told.
    EXPECT_EQ(cliAs(QStringLiteral("NINGUEM"), wrong, QStringList{"--banco", remote} + kPage).err, r.err);
}

TEST_F(Served, ThePasswordIsNeverAnOptionAndNeverGuessed)
{
    const QString remote = servedCopy();
    // --senha is not an option, so the run exits with 2. The value "x" must not be echoed back in
    // the error.
    test::CliRun r = cliAs(reader(), QString(), {"--banco", remote, "--senha", "x", "estado"});
    EXPECT_EQ(r.code, 2);
    EXPECT_FALSE(r.err.contains(QLatin1String(": x")));
    // No password in the environment and no terminal to ask on.
    r = cliAs(reader(), QString(), {"--banco", remote, "estado"});
    // Exit 1, with a message that points the user to FARQ_SENHA.
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(QLatin1String("FARQ_SENHA"))) << r.err.toStdString();
    // No user at all.
    r = cliAs(QString(), readerPassword(), {"--banco", remote, "estado"});
    // With no user, exit 2 and a message pointing to --usuario.
    EXPECT_EQ(r.code, 2);
    EXPECT_TRUE(r.err.contains(QLatin1String("--usuario"))) << r.err.toStdString();
    // --usuario wins over the environment.
    r = cliAs(QStringLiteral("NINGUEM"), readerPassword(), {"--banco", remote, "--usuario", reader(), "estado"});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QByteArray("SP\n"));
}

TEST_F(Served, UnreachableServerIsNamedWithItsPort)
{
    // freePort gives a port with no listener, so the connection is refused. The message must name
    // the server together with that port number.
    const int port = FirebirdServer::freePort();
    const QString remote = QStringLiteral("127.0.0.1/%1:/dados/FARQDB.GDB").arg(port);
    QElapsedTimer t;
    t.start();
    const test::CliRun r = cliAs(reader(), readerPassword(), QStringList{"--banco", remote} + kPage, 30000);
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("servidor 127.0.0.1 na porta %1").arg(port))) << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty());
}

// A listener that takes the connection and never answers: the client gives
// up on its own and names the server.
TEST_F(Served, ASilentServerIsGivenUp)
{
    // A loopback listener on a kernel-chosen port (sin_port is left 0). Connections wait in the
    // backlog and are never accepted, so the client gets no answer.
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(s, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // getsockname needs the buffer size on entry; it then writes back the address holding the port
    // that was bound.
    socklen_t len = sizeof a;
    ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(::listen(s, 8), 0);
    ASSERT_EQ(::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len), 0);
    const int port = ntohs(a.sin_port);
    // Given up within half the start's bound: one second here, ten for the
    // programs' own bound.
    const test::ScopedEnvironment bound("FARQ_LIMITE_INICIO_MS", "2000");
    const test::CliRun r =
        cliAs(reader(), readerPassword(),
              QStringList{"--banco", QStringLiteral("127.0.0.1/%1:/dados/FARQDB.GDB").arg(port)} + kPage, 60000);
    ::close(s);
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(QLatin1String("127.0.0.1"))) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QString::number(port))) << r.err.toStdString();
}

TEST_F(Served, AReadOnlyUserReadsAndIsToldWhichRightIsMissing)
{
    const QString remote = servedCopy();
    const QStringList banco{"--banco", remote};
    // With SELECT alone, the read-only user can still read a page.
    test::CliRun r = cliAs(readOnly(), readOnlyPassword(), banco + kPage);
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_FALSE(r.out.isEmpty());

    // Saving the state needs UPDATE on FARPARAMETROS. The message names the missing right and the
    // table, and savedState shows SP left as it was.
    r = cliAs(readOnly(), readOnlyPassword(), banco + QStringList{"estado", "MG"});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("CONSULTA não tem o direito de UPDATE"))) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QLatin1String("FARPARAMETROS"))) << r.err.toStdString();
    EXPECT_EQ(savedState(remote), QStringLiteral("SP"));

    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("precos.txt"));
    // An export with --produtos must mark products, so it needs UPDATE. It is refused before any
    // output file exists.
    r = cliAs(readOnly(), readOnlyPassword(),
              banco + QStringList{"exporta", "--tipo", "M", "--produtos", "00001", "--saida", out});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("CONSULTA não tem o direito de UPDATE"))) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(out));
    // Exports without marks of their own only read.
    r = cliAs(readOnly(), readOnlyPassword(), banco + QStringList{"exporta", "--tipo", "M", "--saida", out});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(QFile::exists(out));

    // The reader, granted by permissoes, saves the state.
    r = cliAs(reader(), readerPassword(), banco + QStringList{"estado", "MG"});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(savedState(remote), QStringLiteral("MG"));
}

TEST_F(Served, PermissoesAplicarGrantsTheRights)
{
    const QString path = test::editionCopy(test::codedEdition(80));
    // This copy skips servedCopy, so nothing is granted on it yet.
    const QString remote = server_->remote(path);
    // Nothing granted yet: the reader cannot even read.
    test::CliRun r = cliAs(reader(), readerPassword(), {"--banco", remote, "estado"});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(QLatin1String("SELECT"))) << r.err.toStdString();
    // The admin applies the reader's grants; afterwards the reader can save RJ and reads it back.
    r = cliAs(admin(), adminPassword(), {"--banco", remote, "permissoes", reader(), "--aplicar"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    r = cliAs(reader(), readerPassword(), {"--banco", remote, "estado", "RJ"});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QByteArray("RJ\n"));
}

// An edition of the older layout must be upgraded by its owner first: a
// user with the programs' rights is told so, and nothing changes.
TEST_F(Served, AnOlderLayoutIsUpgradedByItsOwner)
{
    // The reader is refused on the older layout with exit 1. The admin's estado run passes, and
    // after it the reader's run passes too.
    const QString remote = servedCopy(test::oldLayoutEdition());
    test::CliRun r = cliAs(reader(), readerPassword(), {"--banco", remote, "estado"});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("não pode atualizar a estrutura desta edição"))) << r.err.toStdString();
    r = cliAs(admin(), adminPassword(), {"--banco", remote, "estado"});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    r = cliAs(reader(), readerPassword(), {"--banco", remote, "estado"});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
}

TEST_F(Served, NovaEdicaoOnAWorkstationSaysWhereEditionsAreInstalled)
{
    // A file this machine does not hold: the server's disk, out of reach.
    const QString remote = server_->remote(QStringLiteral("/srv/outra-maquina/FARQDB.GDB"));
    // nova-edicao through a served location whose file this machine does not hold fails with exit
    // 1. The message points to the server's machine and to the --banco form.
    const test::CliRun r = cliAs(reader(), readerPassword(), {"--banco", remote, "nova-edicao", "/tmp/nova.gdb"});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("máquina do servidor"))) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QLatin1String("farmaquion-cli --banco"))) << r.err.toStdString();
}

// On the server machine a new edition is installed through the served
// location (or the file's path). Programs attached through the server are
// named and the installation refused, the edition left as it was; once they
// are gone, the installation runs on the file.
TEST_F(Served, InstallOnTheServerMachineWithClientsAttached)
{
    QString file;
    const QString remote = servedCopy(test::codedEdition(300), &file);
    gen::GeneratorOptions next = test::codedEdition(300);
    // The new edition is numbered 813; the served copy reads 812, as checked below.
    next.edition = 813;
    const QString source = test::editionCopy(next);
    // The attached client is held through a unique_ptr so it can be detached at a chosen point
    // with reset().
    auto client = std::make_unique<EditionDatabase>();
    client->connect(remote, {reader(), readerPassword()});

    // The admin tries to install while the reader is attached. The refusal gives the count of
    // attached programs, the file's local path, and each program as user at host.
    test::CliRun r = cliAs(admin(), adminPassword(), {"--banco", remote, "nova-edicao", source});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("a nova edição não foi instalada: 1 programa(s) usam a edição %1 pelo "
                                              "servidor: LEITOR em 127.0.0.1")
                                   .arg(file)))
        << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("a edição em uso ficou como estava"))) << r.err.toStdString();
    // The admin's password must not appear in the error.
    EXPECT_FALSE(r.err.contains(adminPassword())) << r.err.toStdString();
    // The client still reads the edition it had, untouched.
    EXPECT_FALSE(client->replaced());
    EXPECT_EQ(client->query(QStringLiteral("select FARNUMEROEDICAO from FARPARAMETROS"))
                  .row(0)
                  .integer(QStringLiteral("FARNUMEROEDICAO")),
              812);

    // The file's own path, with the server holding it for the client: the
    // engine's refusal in Portuguese, nothing changed.
    r = cliAs(QString(), QString(), {"--banco", file, "nova-edicao", source});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("está aberta pelo servidor Firebird desta máquina")))
        << r.err.toStdString();

    // Detaching the client leaves no program on the edition; only then does the installation
    // through the server succeed.
    client.reset();
    r = cliAs(admin(), adminPassword(), {"--banco", remote, "nova-edicao", source});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EditionDatabase after;
    after.connect(remote, {admin(), adminPassword()});
    EXPECT_EQ(after.query(QStringLiteral("select FARNUMEROEDICAO from FARPARAMETROS"))
                  .row(0)
                  .integer(QStringLiteral("FARNUMEROEDICAO")),
              813);
    // The workstations' user keeps the rights it had on the edition replaced.
    EditionDatabase station;
    station.connect(remote, {reader(), readerPassword()});
    EXPECT_EQ(station.query(QStringLiteral("select FARNUMEROEDICAO from FARPARAMETROS"))
                  .row(0)
                  .integer(QStringLiteral("FARNUMEROEDICAO")),
              813);
    // The reader's column UPDATE on FARPARAESTADO still holds on the edition that replaced the old
    // one.
    EXPECT_NO_THROW(station.execute(QStringLiteral("update FARPARAMETROS set FARPARAESTADO = 'MG'")));
}

// A price variation on a served edition reads its earlier edition as a file
// of this machine; one on another server's disk is out of reach and said so.
TEST_F(Served, VariacaoWithAnEarlierEditionOnAnotherMachine)
{
    const QString remote = servedCopy();
    const test::CliRun r =
        cliAs(reader(), readerPassword(),
              {"--banco", remote, "variacao", "--anterior", "10.255.255.1:/srv/FARQDB.anterior.GDB"});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(
        r.err.contains(QStringLiteral("a edição anterior 10.255.255.1:/srv/FARQDB.anterior.GDB está no disco do "
                                      "servidor 10.255.255.1, que esta estação não alcança")))
        << r.err.toStdString();
}

TEST(ServerWireCrypt, AServerThatRefusesEncryptionIsNamed)
{
    // A server of its own with wire encryption disabled. The command line ends with exit 1, a
    // message about encryption, and the server and port named.
    FirebirdServer plain({.wireCrypt = QStringLiteral("Disabled")});
    QString error;
    ASSERT_TRUE(plain.start(&error)) << qPrintable(error);
    const QString remote = plain.remote(test::editionCopy(test::codedEdition(80)));
    const test::CliRun r = cliAs(admin(), adminPassword(), {"--banco", remote, "estado"}, 30000);
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(QLatin1String("criptografia"))) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("servidor 127.0.0.1 (porta %1)").arg(plain.port())))
        << r.err.toStdString();
}

// The server goes away while a page's rows are read: the reading fails with
// the server named, and nothing waits.
TEST(ServerStopped, InTheMiddleOfReadingRows)
{
    // Two passes, each with a new server and edition: stop() on the first pass, kill() on the
    // second.
    for (const bool killed : {false, true}) {
        FirebirdServer s;
        QString error;
        ASSERT_TRUE(s.start(&error)) << qPrintable(error);
        // With 3000 products, rows remain after the first batch of ten, so the server goes away in
        // the middle of the cursor.
        const QString remote = s.remote(test::editionCopy(test::codedEdition(3000)));
        EditionDatabase db;
        db.connect(remote, {admin(), adminPassword()});
        auto cursor = db.openCursor(QStringLiteral("select * from FARPRECOS"));
        DataSet batch;
        ASSERT_TRUE(cursor->fetch(batch, 10));
        if (killed)
            s.kill();
        else
            s.stop();
        QElapsedTimer t;
        t.start();
        try {
            // Reading on must throw ServerUnreachable naming the server. Draining every row
            // without it is a failure.
            while (cursor->fetch(batch, 500)) {
            }
            ADD_FAILURE() << "every row read from a stopped server";
        } catch (const ServerUnreachable& e) {
            EXPECT_TRUE(e.message().contains(QLatin1String("servidor 127.0.0.1"))) << e.message().toStdString();
        }
        // Either way the failure must come within 30 seconds.
        EXPECT_LT(t.elapsed(), 30000);
        // The cursor is released before the connection it was opened on.
        cursor.reset();
        // On a dead server, disconnect may throw DatabaseError, which is accepted. Any other
        // exception fails the EXPECT_NO_THROW.
        EXPECT_NO_THROW({
            try {
                db.disconnect();
            } catch (const DatabaseError&) {
                // The attachment is gone all the same.
            }
        });
    }
}

// The bound of silence of a served edition for one case (the programs
// read FARQ_ESPERA_SERVIDOR).
class SilenceBound {
public:
    // Sets FARQ_ESPERA_SERVIDOR in this process's own environment, where the in-process database
    // class reads it, and unsets it on destruction. Copying is deleted so that no second object
    // can unset the value early.
    explicit SilenceBound(const char* seconds) { qputenv("FARQ_ESPERA_SERVIDOR", seconds); }
    ~SilenceBound() { qunsetenv("FARQ_ESPERA_SERVIDOR"); }
    SilenceBound(const SilenceBound&) = delete;
    SilenceBound& operator=(const SilenceBound&) = delete;
};

// The server's process stops where it is, as a machine that hangs: the
// connection stays open and nothing answers (no TCP error ever comes). The
// reading is given up once the server has been silent for the bound, with
// the server named, and the connection then ends at once.
TEST(ServerFrozen, InTheMiddleOfReadingRows)
{
    // A two-second bound: the message must read "2 s", and at least 1500 ms must pass.
    const SilenceBound bound("2");
    FirebirdServer s;
    QString error;
    ASSERT_TRUE(s.start(&error)) << qPrintable(error);
    const QString remote = s.remote(test::editionCopy(test::codedEdition(3000)));
    EditionDatabase db;
    db.connect(remote, {admin(), adminPassword()});
    auto cursor = db.openCursor(QStringLiteral("select * from FARPRECOS"));
    DataSet batch;
    ASSERT_TRUE(cursor->fetch(batch, 10));
    // Ten rows have been read. From here the server's process stops answering while the connection
    // stays open.
    s.freeze();
    QElapsedTimer t;
    t.start();
    try {
        while (cursor->fetch(batch, 500)) {
        }
        ADD_FAILURE() << "every row read from a frozen server";
    } catch (const ServerUnreachable& e) {
        EXPECT_EQ(e.message(), QStringLiteral("o servidor 127.0.0.1 (porta %1) não respondeu em 2 s: ele parou de "
                                              "atender ou a rede não chega mais até ele; a conexão foi encerrada")
                                   .arg(s.port()));
    }
    // The lower bound shows the reading waited out most of the two-second silence. The upper bound
    // shows it did not hang.
    EXPECT_GE(t.elapsed(), 1500);
    EXPECT_LT(t.elapsed(), 20000);
    // The timer restarts so the teardown is timed on its own: it must not wait for the frozen
    // server.
    t.restart();
    cursor.reset();
    try {
        db.disconnect();
    } catch (const DatabaseError&) {
        // The connection is gone all the same.
    }
    EXPECT_FALSE(db.isConnected());
    EXPECT_LT(t.elapsed(), 5000) << "ending the connection waited for the frozen server";
    // The server is thawed only after the connection has ended without it.
    s.thaw();
}

// A page of the command line while the server freezes: exit 1 with the
// server named, no hang, and nothing written after the message.
TEST(ServerFrozen, ACommandLinePageEndsWithTheServerNamed)
{
    FirebirdServer s;
    QString error;
    ASSERT_TRUE(s.start(&error)) << qPrintable(error);
    // With 20000 products the page runs long enough for the server to be frozen in its middle.
    const QString remote = s.remote(test::editionCopy(test::codedEdition(20000)));
    QProcess p;
    QProcessEnvironment env = loginEnvironment(admin(), adminPassword());
    // A three-second silence bound, set for the child alone through its environment.
    env.insert(QStringLiteral("FARQ_ESPERA_SERVIDOR"), QStringLiteral("3"));
    p.setProcessEnvironment(env);
    p.start(qEnvironmentVariable("FARQ_CLI"), {"--banco", remote, "consulta", "medicamentos-substancia"});
    ASSERT_TRUE(p.waitForStarted());
    // The page's first lines are out: the server freezes in its middle.
    QByteArray out;
    // Polls every 100 ms until the first output arrives or the process ends.
    while (out.isEmpty() && p.state() == QProcess::Running) {
        p.waitForReadyRead(100);
        out += p.readAllStandardOutput();
    }
    ASSERT_EQ(p.state(), QProcess::Running) << "the page ended before the server froze";
    s.freeze();
    QElapsedTimer t;
    t.start();
    // The thaw comes before the assertion, so a failed assertion does not leave the server frozen.
    const bool ended = p.waitForFinished(60000);
    s.thaw();
    ASSERT_TRUE(ended) << "the command line hung on the frozen server";
    // The bound is 3 s, so an exit before 2 s would mean the run did not wait on the silence.
    EXPECT_GE(t.elapsed(), 2000);
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 1);
    const QString err = QString::fromUtf8(p.readAllStandardError());
    EXPECT_TRUE(err.contains(QStringLiteral("o servidor 127.0.0.1 (porta %1) não respondeu em 3 s").arg(s.port())))
        << err.toStdString();
}

TEST(ServerStopped, ACommandLineEndsWithTheServerNamed)
{
    FirebirdServer s;
    QString error;
    ASSERT_TRUE(s.start(&error)) << qPrintable(error);
    const QString remote = s.remote(test::editionCopy(test::codedEdition(20000)));
    QProcess p;
    QProcessEnvironment env = loginEnvironment(admin(), adminPassword());
    p.setProcessEnvironment(env);
    QTemporaryDir dir;
    p.start(qEnvironmentVariable("FARQ_CLI"),
            {"--banco", remote, "exporta", "--tipo", "M", "--saida", dir.filePath(QStringLiteral("p.txt"))});
    ASSERT_TRUE(p.waitForStarted());
    // 1.5 seconds lets the export get going before the kill. The export may also finish first, so
    // a zero exit is accepted.
    QThread::msleep(1500);
    s.kill();
    ASSERT_TRUE(p.waitForFinished(60000)) << "the command line hung";
    const QString err = QString::fromUtf8(p.readAllStandardError());
    // Only a failed run is checked: exit 1, the server named, and no partial output file left
    // behind.
    if (p.exitCode() != 0) {
        EXPECT_EQ(p.exitCode(), 1);
        EXPECT_TRUE(err.contains(QLatin1String("servidor 127.0.0.1"))) << err.toStdString();
        EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("p.txt"))));
    }
}

} // namespace

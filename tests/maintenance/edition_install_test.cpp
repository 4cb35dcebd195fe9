// Installing a new edition file: what a good file leaves behind (the new
// edition upgraded and open with the user's state, the previous one as a
// backup) and the failure drills, after each of which the edition in use must
// be intact, open and unchanged, with nothing temporary beside it.
#include "catalogue/schema.h"
#include "catalogue/schema_upgrade.h"
#include "maintenance/edition_install.h"
#include "shell/database.h"
#include "support/damaged_edition.h"
#include "support/edition_fixture.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace farq;
using namespace farq::maintenance;

namespace {

QByteArray digest(const QString& path)
{
    // A file that cannot be opened gives an empty QByteArray. Otherwise the result is the SHA-256
    // of all its bytes.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(&f);
    return h.result();
}

// The file's identity on the disk: the same file, not one of the same name.
std::pair<dev_t, ino_t> identity(const QString& path)
{
    struct stat st {};
    // stat follows symbolic links, so a link's identity is that of the file it names. A failed
    // stat gives {0, 0}.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {0, 0};
    return {st.st_dev, st.st_ino};
}

QStringList folderEntries(const QString& dir)
{
    // Hidden and system entries are included and sorted by name. A leftover temporary file
    // therefore shows up in any comparison, even if its name begins with a dot.
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

std::int64_t count(EditionDatabase& db, const QString& sql)
{
    return db.query(sql).row(0).integer(QStringLiteral("N"));
}

QString stepNames(const std::vector<InstallStep>& steps)
{
    QStringList names;
    // Steps are printed as their numbers joined by commas, so a mismatch shows the whole sequence.
    for (InstallStep s : steps)
        names << QString::number(int(s));
    return names.join(QLatin1Char(','));
}

// The edition in use: opened as the program opens it, the user's state saved.
class InstallTest : public ::testing::Test {
protected:
    // Copies, opens, upgrades and saves the state first, then takes the baseline. The saved state
    // is part of what expectUnchanged compares against, as are the file identity, the parameters,
    // the FARPRECOS count and the folder listing.
    void openEdition(const gen::GeneratorOptions& options = test::clearEdition(120), const QString& state = "RJ")
    {
        path = test::editionCopy(options);
        folder = QFileInfo(path).absolutePath();
        edition.open(path);
        edition.upgrade();
        edition.saveState(state);
        before.id = identity(path);
        before.params = edition.params();
        before.prices = count(edition.db(), QStringLiteral("select count(*) N from FARPRECOS"));
        before.entries = folderEntries(folder);
    }

    // A new edition somewhere else, as the user receives it.
    QString sourceFile(const gen::GeneratorOptions& options)
    {
        // The generated copy is moved into the incoming temporary folder as nova-1.gdb, nova-2.gdb
        // and so on. Sources never sit in the edition's folder or appear in its listing.
        const QString copy = test::editionCopy(options);
        const QString target = incoming.filePath(QStringLiteral("nova-%1.gdb").arg(++sources));
        EXPECT_TRUE(QFile::rename(copy, target));
        return target;
    }

    InstallResult install(const QString& source, InstallHooks hooks = {}, bool allowOlder = false)
    {
        // Any step hook in the given hooks is replaced by the recorder, so every install through
        // here fills steps. The state passed is the edition's current one.
        hooks.step = [this](InstallStep s) { steps.push_back(s); };
        return installNewEdition(edition, {.source = source, .state = edition.params().state, .allowOlder = allowOlder},
                                 hooks);
    }

    // The edition in use as it was: the same file, open, the same rows and
    // parameters, and nothing new in its folder.
    void expectUnchanged()
    {
        // Checks the open connection, the path and the disk identity as well as rows and
        // parameters. The state is also read back through readParams, so it must be stored in the
        // database and not only held in memory.
        EXPECT_TRUE(edition.db().isConnected());
        EXPECT_EQ(edition.db().path(), path);
        EXPECT_EQ(identity(path), before.id);
        EXPECT_EQ(edition.params().number, before.params.number);
        EXPECT_EQ(edition.params().state, before.params.state);
        EXPECT_EQ(count(edition.db(), QStringLiteral("select count(*) N from FARPRECOS")), before.prices);
        EXPECT_EQ(readParams(edition.db()).state, before.params.state);
        EXPECT_EQ(folderEntries(folder), before.entries);
    }

    Edition edition;
    QString path;
    QString folder;
    // The baseline taken by openEdition, compared by expectUnchanged after each refused or failed
    // installation.
    struct {
        std::pair<dev_t, ino_t> id;
        EditionParams params;
        std::int64_t prices = 0;
        QStringList entries;
    } before;
    QTemporaryDir incoming;
    int sources = 0;
    std::vector<InstallStep> steps;
};

// The full sequence of a successful installation, from checking the file to connecting to the new
// edition.
const std::vector<InstallStep> kAllSteps = {InstallStep::Checking,  InstallStep::Compiling, InstallStep::Updating,
                                            InstallStep::Installed, InstallStep::Testing,   InstallStep::Connected};

} // namespace

TEST_F(InstallTest, CodedEditionReplacesTheEditionWithTheUsersStateAndKeepsTheOldOneBeside)
{
    openEdition(test::clearEdition(120), QStringLiteral("RJ"));
    const QString source = sourceFile(test::codedEdition(120)); // its own state: SP
    // A file from a read-only medium: the new edition is writable as the old one was.
    QFile::setPermissions(source, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    // The source is made read-only first. The installed edition must then take the old file's
    // permissions, not those of the source.
    const QByteArray sourceBytes = digest(source);
    const auto oldPermissions = QFileInfo(path).permissions();
    // A temporary file left by an installation the machine cut short.
    QFile leftover(temporaryPrefixFor(path) + QStringLiteral("abc123"));
    // A file named with temporaryPrefixFor(path) imitates a leftover. The folder listing below
    // allows only the two editions, so the installation must remove it.
    ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
    leftover.close();

    const InstallResult r = install(source);
    EXPECT_EQ(r.outcome, InstallResult::Outcome::Installed);
    EXPECT_EQ(stepNames(steps), stepNames(kAllSteps));
    // 811 and 812 are the numbers of the clear and coded fixtures.
    EXPECT_EQ(r.currentNumber, 811);
    EXPECT_EQ(r.incomingNumber, 812);

    // The edition object is open on the new edition, coded, with the state.
    EXPECT_TRUE(edition.db().isConnected());
    // The edition object now reads 812 with the user's RJ, not the SP the incoming file carried.
    EXPECT_EQ(edition.params().number, 812);
    EXPECT_EQ(edition.params().state, QStringLiteral("RJ"));
    EXPECT_TRUE(edition.coded());
    // The path names a different file now. The backup has the old identity, so the previous
    // edition was moved aside, not copied.
    EXPECT_NE(identity(path), before.id);
    EXPECT_EQ(QFileInfo(path).permissions(), oldPermissions);

    // The previous edition is the backup, whole; nothing else is left.
    EXPECT_EQ(r.backup, backupPathFor(path));
    // ".anterior" goes in before the extension.
    EXPECT_EQ(QFileInfo(r.backup).fileName(), QStringLiteral("FARQDB.anterior.GDB"));
    EXPECT_TRUE(r.backupProblem.isEmpty());
    EXPECT_EQ(identity(r.backup), before.id);
    EXPECT_EQ(folderEntries(folder), (QStringList{"FARQDB.GDB", "FARQDB.anterior.GDB"}));
    // Opened on its own, the backup keeps number 811 and the user's state.
    Edition previous;
    previous.open(r.backup);
    EXPECT_EQ(previous.params().number, 811);
    EXPECT_EQ(previous.params().state, QStringLiteral("RJ"));

    // The chosen file itself is never touched.
    EXPECT_EQ(digest(source), sourceBytes);
}

TEST_F(InstallTest, OldLayoutIsUpgradedAndEveryParametersRowGetsTheState)
{
    openEdition(test::clearEdition(120), QStringLiteral("MG"));
    const QString source = sourceFile(test::oldLayoutEdition(811));
    {
        // Two more parameter rows are added to the source before the install: one with another
        // state and one with a NULL state. After the install all three must carry MG.
        EditionDatabase db;
        db.connect(source);
        db.execute(
            QStringLiteral("INSERT INTO FARPARAMETROS (ID, FARPARAESTADO, FARNUMEROEDICAO) VALUES (2, 'SP', 811)"));
        db.execute(QStringLiteral("INSERT INTO FARPARAMETROS (ID, FARPARAESTADO) VALUES (3, NULL)"));
    }
    install(source);

    EditionDatabase& db = edition.db();
    // The structure check passes on the installed file, so the upgrade ran on the new edition. The
    // count below needs the FARPPRE_ZERO column to exist and expects it left empty.
    EXPECT_TRUE(VerificaNovosCampos(db));
    EXPECT_EQ(count(db, QStringLiteral("select count(*) N from FARPRECOS where FARPPRE_ZERO is not null")), 0);
    const DataSet states = openStates(db); // ALIQUOTAGENERICO is there
    // Each open state row must carry ALIQUOTAGENERICO with 12.0 for MG and 0.0 for every other
    // state.
    for (const Row s : states)
        EXPECT_EQ(s.number(QStringLiteral("ALIQUOTAGENERICO")), s.text("ESTADO") == QLatin1String("MG") ? 12.0 : 0.0);
    const DataSet params = db.query(QStringLiteral("select ID, FARPARAESTADO from FARPARAMETROS order by ID"));
    ASSERT_EQ(params.size(), 3u);
    for (const Row p : params)
        EXPECT_EQ(p.text(QStringLiteral("FARPARAESTADO")), QStringLiteral("MG")) << p.integer(QStringLiteral("ID"));
    EXPECT_EQ(folderEntries(folder), (QStringList{"FARQDB.GDB", "FARQDB.anterior.GDB"}));
}

TEST(InstallThroughALink, TheFileBehindTheLinkIsReplacedAndTheLinkKeepsWorking)
{
    // The program's folder names the edition through a link to a data folder.
    const QString real = test::editionCopy(test::clearEdition(60));
    QTemporaryDir program;
    const QString link = program.filePath(QStringLiteral("FARQDB.GDB"));
    ASSERT_TRUE(QFile::link(real, link));
    Edition edition;
    edition.open(link);
    QTemporaryDir incoming;
    const QString source = incoming.filePath(QStringLiteral("nova.gdb"));
    ASSERT_TRUE(QFile::rename(test::editionCopy(test::codedEdition(60)), source));

    // No hooks are passed, so no steps are recorded here.
    const InstallResult r = installNewEdition(edition, {.source = source, .state = edition.params().state});
    // The edition stays on the link's path, and the link still names the same real file. The
    // backup is made beside the real file, so the program folder holds only the link.
    EXPECT_EQ(edition.db().path(), link);
    EXPECT_EQ(edition.params().number, 812);
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), real);
    EXPECT_EQ(r.backup, backupPathFor(real));
    EXPECT_EQ(folderEntries(program.path()), QStringList{QStringLiteral("FARQDB.GDB")});
    Edition behind;
    behind.open(real);
    EXPECT_EQ(behind.params().number, 812);
}

TEST_F(InstallTest, TheSameEditionNumberInstallsWithoutAsking)
{
    openEdition(test::clearEdition(120));
    // A larger edition with another seed keeps number 811 but has a different FARPRECOS count. The
    // ASSERT_NE makes sure the installed file can be told apart.
    gen::GeneratorOptions same = test::clearEdition(150);
    same.seed = 7;
    InstallHooks hooks;
    int asked = 0;
    // The hook counts and refuses, so any question at all would both show in asked and block the
    // install.
    hooks.confirmOlder = [&](int, int) { return ++asked, false; };
    const QString source = sourceFile(same);
    std::int64_t prices = 0;
    {
        // The connection lives only in this block, so it is closed before the install.
        EditionDatabase db;
        db.connect(source);
        prices = count(db, QStringLiteral("select count(*) N from FARPRECOS"));
    }
    ASSERT_NE(prices, before.prices);
    const InstallResult r = install(source, hooks);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(r.outcome, InstallResult::Outcome::Installed);
    EXPECT_EQ(edition.params().number, 811);
    EXPECT_EQ(count(edition.db(), QStringLiteral("select count(*) N from FARPRECOS")), prices);
}

TEST_F(InstallTest, AnOlderEditionAsksAndGoesInOnlyWhenAllowed)
{
    openEdition(test::codedEdition(120));
    const QString source = sourceFile(test::clearEdition(120));

    // Refused by the user: nothing changed, nothing left.
    InstallHooks no;
    std::vector<std::pair<int, int>> asked;
    no.confirmOlder = [&](int current, int offered) {
        asked.emplace_back(current, offered);
        return false;
    };
    EXPECT_EQ(install(source, no).outcome, InstallResult::Outcome::Declined);
    // The question names the edition in use (812, coded) and the one offered (811, clear).
    EXPECT_EQ(asked, (std::vector<std::pair<int, int>>{{812, 811}}));
    expectUnchanged();

    // Nobody to ask (the command line without --forcar): refused with the reason.
    try {
        // No confirmOlder hook and allowOlder false: the install must throw InstallError, and the
        // message must name both numbers.
        install(source);
        ADD_FAILURE() << "an older edition went in without being allowed";
    } catch (const InstallError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("edição 811, anterior à edição 812")))
            << qPrintable(e.message());
    }
    expectUnchanged();

    // Allowed: in it goes, without a question.
    asked.clear();
    // allowOlder lets the install through without calling the refusing hook, and the clear edition
    // replaces the coded one.
    EXPECT_EQ(install(source, no, true).outcome, InstallResult::Outcome::Installed);
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(edition.params().number, 811);
    EXPECT_FALSE(edition.coded());
}

namespace {

// One failure drill: how the chosen file is made (from the edition in use and
// a scratch folder), hooks for the copy, and what the reason must say.
struct Drill {
    // Each drill gives a name, a source built from the edition's path and a scratch folder, a
    // substring the reason must contain, and an optional hook for the copy's writes.
    const char* name;
    std::function<QString(const QString& edition, const QString& scratch)> source;
    QString reason; // a part of the message
    // The hook receives the target file, the data and its size, and returns the byte count
    // written, or -1 on failure.
    std::function<qint64(QFile&, const char*, qint64)> write = {};
};

// Any nova.gdb left in scratch by an earlier call is removed, the generated copy is moved in, and
// the optional change runs on a connection that lives only inside the if block.
QString generated(const QString& scratch, gen::GeneratorOptions options,
                  const std::function<void(EditionDatabase&)>& change = {})
{
    const QString copy = test::editionCopy(options);
    const QString target = scratch + QStringLiteral("/nova.gdb");
    QFile::remove(target);
    EXPECT_TRUE(QFile::rename(copy, target));
    if (change) {
        EditionDatabase db;
        db.connect(target);
        change(db);
    }
    return target;
}

// The file is closed when f leaves scope, so the bytes are written before the path is used.
QString writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

const std::vector<Drill>& drills()
{
    // Built once and reused. The short text file is 13 bytes in UTF-8, since "ç" and "ã" take two
    // bytes each, and that count appears in the reason. The long text file is long enough that the
    // reason concerns its header, not its size.
    static const std::vector<Drill> list = {
        {"missing source", [](const QString&, const QString& s) { return s + QStringLiteral("/nao-existe.gdb"); },
         QStringLiteral("não existe")},
        {"a folder", [](const QString&, const QString& s) { return s; }, QStringLiteral("não é um arquivo")},
        {"a short text file",
         [](const QString&, const QString& s) { return writeBytes(s + QStringLiteral("/leia.gdb"), "edição 812\n"); },
         QStringLiteral("tem só 13 bytes")},
        {"a long text file",
         [](const QString&, const QString& s) {
             return writeBytes(s + QStringLiteral("/texto.gdb"),
                               QByteArray("FARQDB edição de teste\r\n").repeated(2000));
         },
         QStringLiteral("não começa como um banco Firebird")},
        {"a truncated copy",
         [](const QString&, const QString& s) {
             // Only the first half of a coded edition is written, so the header looks right and
             // the reason must come from a deeper check.
             const QString full = generated(s, test::codedEdition(2000));
             QFile f(full);
             EXPECT_TRUE(f.open(QIODevice::ReadOnly));
             const QByteArray half = f.read(f.size() / 2);
             f.close();
             return writeBytes(s + QStringLiteral("/cortada.gdb"), half);
         },
         QStringLiteral("a nova edição está danificada")},
        {"a copy damaged inside its data pages (its row counts still read)",
         [](const QString&, const QString& s) {
             const QString file = generated(s, test::clearEdition(2000));
             // The data pages of FARPRECOS are damaged yet its row count still reads, so a row
             // count alone cannot reveal the damage.
             EXPECT_GT(test::damageDataPages(file, QStringLiteral("FARPRECOS")), 0);
             EditionDatabase db;
             db.connect(file);
             EXPECT_GT(db.query(QStringLiteral("select count(*) N from FARPRECOS")).row(0).integer("N"), 0);
             return file;
         },
         QStringLiteral("a nova edição está danificada (")},
        {"the edition itself", [](const QString& e, const QString&) { return e; },
         QStringLiteral("é a própria edição em uso")},
        {"the edition by another name",
         [](const QString& e, const QString& s) {
             // A symbolic link, a hard link made with ::link, and the edition's own path all name
             // the file in use. All three must be refused.
             const QString link = s + QStringLiteral("/atalho.gdb");
             EXPECT_TRUE(QFile::link(e, link));
             return link;
         },
         QStringLiteral("é a própria edição em uso")},
        {"the edition by a second name of the same file",
         [](const QString& e, const QString& s) {
             const QString link = s + QStringLiteral("/mesma.gdb");
             EXPECT_EQ(::link(QFile::encodeName(e).constData(), QFile::encodeName(link).constData()), 0);
             return link;
         },
         QStringLiteral("é a própria edição em uso")},
        {"a database that is not an edition",
         [](const QString&, const QString& s) {
             return generated(s, test::clearEdition(60),
                              [](EditionDatabase& db) { db.execute(QStringLiteral("DROP TABLE FARNOVOS")); });
         },
         QStringLiteral("faltam as tabelas FARNOVOS")},
        {"an edition without its parameters row",
         [](const QString&, const QString& s) {
             return generated(s, test::clearEdition(60),
                              [](EditionDatabase& db) { db.execute(QStringLiteral("DELETE FROM FARPARAMETROS")); });
         },
         QStringLiteral("FARPARAMETROS não tem nenhuma linha")},
        {"an on-disk format this engine does not open",
         [](const QString&, const QString& s) {
             // The two bytes written at offset 18 change the file's on-disk format. The reason
             // must carry the text of the error raised on opening it.
             const QString file = generated(s, test::clearEdition(60));
             QFile f(file);
             EXPECT_TRUE(f.open(QIODevice::ReadWrite));
             f.seek(18);
             f.write(QByteArray("\x0b\x80", 2)); // format 11 of a Firebird file
             return file;
         },
         QStringLiteral("unsupported on-disk structure")},
        {"a copy failing half way",
         [](const QString&, const QString& s) { return generated(s, test::clearEdition(2000)); },
         QStringLiteral("disco cheio"),
         [](QFile& target, const char* data, qint64 size) -> qint64 {
             // The first write, made while the target is still empty, stores half the chunk and
             // returns that short count. Every later one sets ENOSPC and returns -1, and the
             // reason must say "disco cheio".
             if (target.size() > 0) {
                 errno = ENOSPC;
                 return -1;
             }
             return target.write(data, size / 2);
         }},
        {"the upgrade failing on the copy",
         [](const QString&, const QString& s) {
             // The substance prices were upgraded by hand, the prices were not.
             return generated(s, test::oldLayoutEdition(811), [](EditionDatabase& db) {
                 // With FARPRE_ZERO already on FARPRECOSSUBSTANCIAS, the upgrade of the copy must
                 // fail, leaving the edition in use untouched.
                 db.execute(QStringLiteral("ALTER TABLE FARPRECOSSUBSTANCIAS ADD FARPRE_ZERO DOUBLE PRECISION"));
             });
         },
         QStringLiteral("Não foi possível atualizar a estrutura da nova edição")},
    };
    return list;
}

} // namespace

TEST_F(InstallTest, FailureDrillsLeaveTheEditionIntactOpenAndAlone)
{
    openEdition(test::clearEdition(120));
    for (const Drill& d : drills()) {
        SCOPED_TRACE(d.name);
        // A new scratch folder per drill, with the step record cleared, so each drill is judged
        // alone.
        QTemporaryDir scratch;
        const QString source = d.source(path, scratch.path());
        steps.clear();
        InstallHooks hooks;
        hooks.write = d.write;
        QString reason;
        try {
            install(source, hooks);
        } catch (const InstallError& e) {
            reason = e.message();
        }
        // An install that does not throw leaves reason empty, and every drill's reason is
        // non-empty. A drill that succeeds therefore fails here.
        EXPECT_TRUE(reason.contains(d.reason)) << qPrintable(reason);
        expectUnchanged();
        // The edition still answers, and the failure never reached the steps
        // that replace it.
        EXPECT_FALSE(steps.empty());
        // Only Checking, Compiling and Updating may appear. Installed, Testing and Connected would
        // mean the failure came after the edition was replaced.
        for (InstallStep s : steps)
            EXPECT_TRUE(s == InstallStep::Checking || s == InstallStep::Compiling || s == InstallStep::Updating);
        // Prints each reason as shown to the user, with its CR separators made visible.
        std::printf("  %-48s -> %s\n", d.name, qPrintable(installFailureText(reason).replace('\r', " | ")));
    }
    // After every drill, a good file still goes in.
    install(sourceFile(test::codedEdition(120)));
    // A good file must still install after every drill, so nothing the drills left behind may
    // block it.
    EXPECT_EQ(edition.params().number, 812);
}

// A disk that really fills up half way through the copy: a small memory
// file system holding the edition, and a new edition larger than its room.
TEST(InstallOnAFullDisk, TheEditionStaysAndNothingIsLeft)
{
    // A tmpfs sized to the current edition plus a third of the new one. A 3000-item edition cannot
    // fit, and the copy runs out of room partway.
    QTemporaryDir mountPoint;
    const QString dir = mountPoint.path();
    const QString source = test::editionCopy(test::clearEdition(3000));
    const QString current = test::editionCopy(test::clearEdition(120));
    const qint64 room = QFileInfo(current).size() + QFileInfo(source).size() / 3;
    QProcess mount;
    mount.start(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                          QStringLiteral("size=%1").arg(room), QStringLiteral("farq-cheio"), dir});
    // Mounting needs root. Otherwise the test is skipped and the mount's error output reported.
    if (!mount.waitForFinished(30000) || mount.exitStatus() != QProcess::NormalExit || mount.exitCode() != 0)
        GTEST_SKIP() << "cannot mount a small file system here (needs root): "
                     << mount.readAllStandardError().toStdString();
    // umount runs from the destructor even when an assertion ends the test early. The Edition
    // block below closes first, since it ends before this object is destroyed.
    struct Unmount {
        QString dir;
        ~Unmount() { QProcess::execute(QStringLiteral("umount"), {dir}); }
    } unmount{dir};

    const QString path = dir + QStringLiteral("/FARQDB.GDB");
    ASSERT_TRUE(QFile::copy(current, path));
    // Owner-only permissions on the copied edition.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    {
        Edition edition;
        edition.open(path);
        edition.saveState(QStringLiteral("BA"));
        const auto id = identity(path);
        std::string reason;
        try {
            installNewEdition(edition, {.source = source, .state = edition.params().state});
            ADD_FAILURE() << "the copy fitted: the file system is too large for the drill";
        } catch (const InstallError& e) {
            reason = e.message().toStdString();
        }
        EXPECT_NE(reason.find("disco cheio"), std::string::npos) << reason;
        std::printf("  full disk -> %s\n", reason.c_str());
        EXPECT_TRUE(edition.db().isConnected());
        // The same file stays in place with its state and number, and only FARQDB.GDB is in the
        // folder, so the partial copy was removed.
        EXPECT_EQ(identity(path), id);
        EXPECT_EQ(edition.params().state, QStringLiteral("BA"));
        EXPECT_EQ(readParams(edition.db()).number, 811);
        EXPECT_EQ(folderEntries(dir), QStringList{QStringLiteral("FARQDB.GDB")});
    }
}

TEST(SameFile, NamesOfOneFileAreOneFile)
{
    // Two files with equal bytes are still different files. A symbolic link, a hard link and a
    // path through "./" all name a.gdb.
    QTemporaryDir dir;
    const QString a = writeBytes(dir.filePath(QStringLiteral("a.gdb")), "a");
    const QString b = writeBytes(dir.filePath(QStringLiteral("b.gdb")), "a");
    ASSERT_TRUE(QFile::link(a, dir.filePath(QStringLiteral("atalho.gdb"))));
    ASSERT_EQ(::link(QFile::encodeName(a).constData(), QFile::encodeName(dir.filePath("segundo.gdb")).constData()), 0);
    EXPECT_TRUE(sameFile(a, a));
    EXPECT_TRUE(sameFile(a, dir.filePath(QStringLiteral("atalho.gdb"))));
    EXPECT_TRUE(sameFile(a, dir.filePath(QStringLiteral("segundo.gdb"))));
    EXPECT_TRUE(sameFile(a, dir.path() + QStringLiteral("/./a.gdb")));
    EXPECT_FALSE(sameFile(a, b));
    EXPECT_FALSE(sameFile(a, dir.filePath(QStringLiteral("nenhum.gdb"))));
}

TEST(InstallTexts, MessagesAndStatementAsTheWindowSendsThem)
{
    // The reason follows the fixed heading after a CR.
    EXPECT_EQ(installFailureText(QStringLiteral("motivo")),
              QStringLiteral("Aconteceu um erro ao tentar atualizar o sistema\rmotivo"));
    EXPECT_EQ(restoreStateStatement(QStringLiteral("SP")),
              QStringLiteral("UPDATE FARPARAMETROS SET FARPARAESTADO = 'SP'"));
    // An apostrophe in the state is doubled inside the quotes: X' becomes 'X'''.
    EXPECT_EQ(restoreStateStatement(QStringLiteral("X'")),
              QStringLiteral("UPDATE FARPARAMETROS SET FARPARAESTADO = 'X'''"));
    EXPECT_EQ(backupPathFor(QStringLiteral("/a/b/FARQDB.GDB")), QStringLiteral("/a/b/FARQDB.anterior.GDB"));
    // A name without an extension gets ".anterior" at the end.
    EXPECT_EQ(backupPathFor(QStringLiteral("/a/b/edicao")), QStringLiteral("/a/b/edicao.anterior"));
}

// The user's first edition: no edition open, the target in a data folder
// not made yet. The new file keeps its own state, nothing is backed up, and
// the edition is open there afterwards; a file already at the target is
// never replaced this way.
TEST(FirstEdition, GoesToTheTargetWithItsOwnStateAndNoBackup)
{
    // The target's folders do not exist yet, and the Edition below is never opened. The source
    // carries state PR while SP is passed.
    QTemporaryDir home;
    const QString target = home.filePath(QStringLiteral("dados/farmaquion/FARQDB.GDB"));
    QTemporaryDir incoming;
    const QString source = incoming.filePath(QStringLiteral("recebida.gdb"));
    gen::GeneratorOptions options = test::codedEdition(60);
    options.state = QStringLiteral("PR");
    ASSERT_TRUE(QFile::rename(test::editionCopy(options), source));
    const QByteArray sourceBytes = digest(source);

    Edition edition;
    std::vector<InstallStep> steps;
    InstallHooks hooks;
    hooks.step = [&](InstallStep s) { steps.push_back(s); };
    const InstallResult r =
        installNewEdition(edition, {.source = source, .state = QStringLiteral("SP"), .target = target}, hooks);
    EXPECT_EQ(r.outcome, InstallResult::Outcome::Installed);
    EXPECT_TRUE(r.backup.isEmpty());
    EXPECT_TRUE(r.backupProblem.isEmpty()) << qPrintable(r.backupProblem);
    EXPECT_EQ(stepNames(steps), stepNames(kAllSteps));
    ASSERT_TRUE(edition.db().isConnected());
    EXPECT_EQ(edition.db().path(), target);
    EXPECT_EQ(edition.params().number, 812);
    // The saved state is PR from the file, not the SP passed in.
    EXPECT_EQ(edition.savedState(), QStringLiteral("PR"));
    EXPECT_EQ(folderEntries(QFileInfo(target).absolutePath()), QStringList{QStringLiteral("FARQDB.GDB")});
    EXPECT_EQ(digest(source), sourceBytes);

    // Once there, a "first" edition is refused: the one in place stays.
    edition.db().disconnect();
    // The installed edition was closed first. Its bytes are then checked unchanged after a second
    // "first" install onto an existing target is refused.
    const QByteArray installed = digest(target);
    Edition none;
    EXPECT_THROW(installNewEdition(none, {.source = source, .state = QString(), .target = target}), InstallError);
    EXPECT_EQ(digest(target), installed);
    EXPECT_FALSE(none.db().isConnected());
    EXPECT_EQ(folderEntries(QFileInfo(target).absolutePath()), QStringList{QStringLiteral("FARQDB.GDB")});
}

TEST(FirstEdition, ABadFileLeavesNoEditionAndNothingInTheFolder)
{
    QTemporaryDir home;
    // The target's folders are not made beforehand.
    const QString target = home.filePath(QStringLiteral("farmaquion/FARQDB.GDB"));
    QTemporaryDir incoming;
    const QString source = incoming.filePath(QStringLiteral("texto.gdb"));
    {
        QFile f(source);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
    }
    Edition edition;
    EXPECT_THROW(installNewEdition(edition, {.source = source, .state = QString(), .target = target}), InstallError);
    EXPECT_FALSE(QFileInfo::exists(target));
    // An empty listing holds both if the folder was never made and if it was made and left empty.
    EXPECT_EQ(folderEntries(QFileInfo(target).absolutePath()), QStringList{});
    EXPECT_FALSE(edition.db().isConnected());
}

// Another program has the edition open while a new one is installed: it
// finds the mark in the replaced file, its writes are refused there (never
// landing in the backup), and it follows the path to the new edition.
TEST_F(InstallTest, AProgramWithTheEditionOpenFollowsTheNewEditionAndNeverWritesIntoTheBackup)
{
    // A second Edition on the same path stands in for another program. It is not marked before the
    // install.
    openEdition(test::clearEdition(120), QStringLiteral("RJ"));
    Edition other;
    other.open(path);
    EXPECT_FALSE(other.db().replaced());

    const InstallResult r = install(sourceFile(test::codedEdition(120)));
    ASSERT_EQ(r.backup, backupPathFor(path));

    // The mark is found with one query, and the path holds another file.
    EXPECT_TRUE(other.db().replaced());
    // The installing edition was reopened on the new file, so only the other one sees the mark.
    EXPECT_FALSE(edition.db().replaced());
    // A state saved by the other program is refused: the backup keeps its own.
    EXPECT_THROW(other.saveState(QStringLiteral("SP")), EditionReplaced);
    {
        // The other program's refused write left the backup with RJ and 811.
        Edition backup;
        backup.open(r.backup);
        EXPECT_EQ(backup.params().state, QStringLiteral("RJ"));
        EXPECT_EQ(backup.params().number, 811);
    }
    // After following the path, the other program is on the new edition. Its saved state is seen
    // by the installer after reloadParams.
    followNewEdition(other);
    EXPECT_FALSE(other.db().replaced());
    EXPECT_EQ(other.params().number, 812);
    other.saveState(QStringLiteral("SP"));
    edition.reloadParams();
    EXPECT_EQ(edition.params().state, QStringLiteral("SP"));
}

TEST_F(InstallTest, TwoInstallsAtOnceTheSecondIsRefusedAndTheFirstGoesIn)
{
    openEdition(test::clearEdition(120));
    // The first source is a 2000-item edition, the second a small one, both coded.
    const QString first = sourceFile(test::codedEdition(2000));
    const QString second = sourceFile(test::codedEdition(120));
    Edition other;
    other.open(path);
    QString refused;
    InstallHooks hooks;
    // The first pulse during the first install tries the second install from another Edition on
    // the same file. Later pulses do nothing once a result is recorded. With no pulse at all,
    // refused stays empty and the checks below fail.
    hooks.pulse = [&] {
        if (!refused.isEmpty())
            return;
        try {
            installNewEdition(other, {.source = second, .state = other.params().state});
            refused = QStringLiteral("(installed)");
        } catch (const InstallError& e) {
            refused = e.message();
        }
    };
    install(first, hooks);
    EXPECT_TRUE(refused.contains(QStringLiteral("Outra instalação de nova edição já está em andamento nesta edição")))
        << qPrintable(refused);
    // Both installs run in this process, so the message must name this process's id.
    EXPECT_TRUE(refused.contains(QStringLiteral("processo %1").arg(::getpid()))) << qPrintable(refused);
    EXPECT_EQ(edition.params().number, 812);
    EXPECT_EQ(folderEntries(folder), (QStringList{"FARQDB.GDB", "FARQDB.anterior.GDB"}));
}

TEST_F(InstallTest, AWriteThatDoesNotEndIsWaitedForThenTheInstallationGivesUpAndTakesItsMarkAway)
{
    openEdition(test::clearEdition(120), QStringLiteral("RJ"));
    Edition other;
    other.open(path);
    // An uncommitted write to FARPARAMETROS is held open on the other connection while the install
    // runs.
    auto writing = other.db().begin(Transaction::Kind::ReadWrite);
    writing.execute(QStringLiteral("UPDATE FARPARAMETROS SET FARPARAESTADO = 'BA'"));

    InstallHooks hooks;
    // The install waits 1500 ms for the write to end, then gives up with the reason checked below.
    hooks.writersPatience = std::chrono::milliseconds(1500);
    QString reason;
    try {
        install(sourceFile(test::codedEdition(120)), hooks);
    } catch (const InstallError& e) {
        reason = e.message();
    }
    EXPECT_TRUE(reason.contains(QStringLiteral("está sendo gravada por"))) << qPrintable(reason);
    EXPECT_TRUE(reason.contains(QStringLiteral("a nova edição não foi instalada"))) << qPrintable(reason);
    // Nothing changed, and the write goes on into the edition, which is no
    // longer marked.
    EXPECT_FALSE(other.db().replaced());
    // The write commits into the edition in use, and the installer reads BA with the number and
    // file unchanged.
    writing.commit();
    edition.reloadParams();
    EXPECT_EQ(edition.params().state, QStringLiteral("BA"));
    EXPECT_EQ(edition.params().number, 811);
    EXPECT_EQ(identity(path), before.id);
}

TEST_F(InstallTest, AMarkLeftByAnInstallationKilledHalfWayIsTakenAwayAtTheNextStart)
{
    openEdition(test::clearEdition(120));
    // A mark naming a process with the text "morto" imitates one left by an installation killed
    // partway.
    edition.db().markReplaced(QStringLiteral("processo 999999 (morto)"));
    Edition next;
    next.open(path);
    EXPECT_FALSE(next.db().markAtOpen().isEmpty());
    EXPECT_THROW(next.saveState(QStringLiteral("SP")), EditionReplaced);
    // The first call removes the mark and returns true. After the state is saved, a second call
    // finds nothing to clear and returns false.
    EXPECT_TRUE(clearStaleMark(next));
    EXPECT_TRUE(next.db().markAtOpen().isEmpty());
    EXPECT_FALSE(next.db().replaced());
    next.saveState(QStringLiteral("SP"));
    EXPECT_FALSE(clearStaleMark(next));
}

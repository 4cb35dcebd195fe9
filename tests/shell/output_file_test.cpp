// The one writer of the program's files: complete or nothing, the earlier
// file kept on failure, the reason in Portuguese, and never the open edition
// or a file that is not a regular one.
#include "catalogue/edition.h"
#include "shell/output_file.h"
#include "support/edition_fixture.h"
#include "support/small_disk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace farq;

namespace {

// Returns an empty array when the file cannot be opened, so a missing file reads the same as an
// empty one.
QByteArray read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Writes the earlier file straight through QFile, not through the code under test.
void put(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Hidden and System entries are listed so that a leftover dot-named temporary, a FIFO or a device
// shows up; the case-sensitive sort puts upper case first, so FARQDB.GDB precedes atalho.gdb in
// the expected lists.
QStringList filesIn(const QString& dir)
{
    QStringList files = QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System);
    files.sort(Qt::CaseSensitive);
    return files;
}

// Counts FARPRECOS rows through a fresh Edition, to show that the edition's contents survived the
// refused writes.
qint64 priceRows(const QString& edition)
{
    Edition e;
    e.open(edition);
    return e.db().query(QStringLiteral("select count(*) N from FARPRECOS")).row(0).integer(QStringLiteral("N"));
}

} // namespace

TEST(OutputFile, NeverReplacesTheOpenEditionHoweverItIsNamed)
{
    const QString path = test::editionCopy(test::clearEdition(60));
    const QString dir = QFileInfo(path).absolutePath();
    const qint64 rows = priceRows(path);
    // Three more names for the one file follow: a symbolic link, a folder to step back out of with
    // .., and a hard link made with POSIX link.
    ASSERT_TRUE(QFile::link(path, dir + QStringLiteral("/atalho.gdb")));
    ASSERT_TRUE(QDir(dir).mkdir(QStringLiteral("sub")));
    ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(dir + "/outro-nome.gdb").constData()), 0);

    struct Case {
        const char* how;
        QString target;
    };
    // Each case names the open edition by a different route; the hard link has a canonical path of
    // its own, so the refusal cannot rest on the path text alone.
    const Case cases[] = {
        {"the same name", path},
        {"a symbolic link", dir + QStringLiteral("/atalho.gdb")},
        {"a path through ..", dir + QStringLiteral("/sub/../FARQDB.GDB")},
        {"a relative path", QDir::current().relativeFilePath(path)},
        {"a hard link", dir + QStringLiteral("/outro-nome.gdb")},
    };
    {
        Edition edition;
        edition.open(path);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.how);
            const QString error = writeFileAtomically(c.target, QByteArray("preços\r\n"));
            EXPECT_TRUE(error.contains(QStringLiteral("edição aberta"))) << qPrintable(error);
            // The message begins with the path as the caller gave it, not a resolved form.
            EXPECT_TRUE(error.startsWith(QStringLiteral("Não foi possível gravar o arquivo ") + c.target))
                << qPrintable(error);
            // The streamed writer is refused at open, with the same reason in failure().
            OutputFile streamed(c.target);
            EXPECT_FALSE(streamed.open(QIODevice::WriteOnly));
            EXPECT_TRUE(streamed.failure().contains(QStringLiteral("edição aberta")));
        }
        // The link was not replaced by a regular file, and the listing below shows no temporary
        // left behind.
        EXPECT_TRUE(QFileInfo(dir + QStringLiteral("/atalho.gdb")).isSymLink());
        EXPECT_EQ(filesIn(dir), (QStringList{QStringLiteral("FARQDB.GDB"), QStringLiteral("atalho.gdb"),
                                             QStringLiteral("outro-nome.gdb")}));
    }
    // Once no connection holds it, the file is an ordinary one again.
    EXPECT_EQ(priceRows(path), rows);
    // A second copy that nobody holds open is written normally, and the empty string means
    // success.
    const QString other = test::editionCopy(test::clearEdition(60));
    EXPECT_EQ(writeFileAtomically(other, QByteArray("x")), QString());
}

TEST(OutputFile, RefusesWhatIsNotARegularFile)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("fila"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // A null device of the test's own, never the system's.
    const QString device = dir.filePath(QStringLiteral("nulo"));
    // Creating a character device usually needs privilege, so without it the device case is simply
    // left out.
    const bool haveDevice = ::mknod(QFile::encodeName(device).constData(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    struct Case {
        QString target;
        const char* reason;
    };
    // Each target pairs with a Portuguese fragment the error must contain: FIFO, folder, missing
    // parent folder, and an empty name.
    std::vector<Case> cases = {
        {fifo, "FIFO"},
        {dir.path(), "pasta"},
        {dir.filePath(QStringLiteral("nao/existe/precos.txt")), "não existe"},
        {QString(), "nenhum nome"},
    };
    if (haveDevice)
        cases.push_back({device, "dispositivo"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        const QString error = writeFileAtomically(c.target, QByteArray("x"));
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.reason))) << qPrintable(error);
        // refusedTarget must also give a non-empty reason for each of these targets.
        EXPECT_EQ(refusedTarget(c.target).isEmpty(), false);
    }
    // The FIFO and the device are still there with their kind, not replaced by regular files.
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(fifo).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    if (haveDevice) {
        ASSERT_EQ(::stat(QFile::encodeName(device).constData(), &st), 0);
        EXPECT_TRUE(S_ISCHR(st.st_mode));
    }
    EXPECT_EQ(filesIn(dir.path()), haveDevice ? (QStringList{QStringLiteral("fila"), QStringLiteral("nulo")})
                                              : QStringList{QStringLiteral("fila")});
}

TEST(OutputFile, WritesThroughALinkAndKeepsThePermissions)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("precos.txt"));
    const QString link = dir.filePath(QStringLiteral("atalho.txt"));
    put(target, "anterior");
    // Owner read-write plus group read, a mode the rewrite must carry over to the new file.
    ASSERT_TRUE(QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    ASSERT_TRUE(QFile::link(target, link));
    // Written through the link: the link stays a link and its target gets the new bytes.
    EXPECT_EQ(writeFileAtomically(link, QByteArray("novo")), QString());
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(read(target), QByteArray("novo"));
    // 0x7077 keeps Qt's owner, group and other bits and drops the user bits, which describe the
    // running user rather than the file.
    EXPECT_EQ(QFile::permissions(target) & 0x7077, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    // Only the link and its target remain, with no temporary beside them.
    EXPECT_EQ(filesIn(dir.path()), (QStringList{QStringLiteral("atalho.txt"), QStringLiteral("precos.txt")}));
}

TEST(OutputFile, StreamedFileAppearsOnlyWhenCommitted)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("precos.txt"));
    put(target, "anterior");
    {
        OutputFile file(target);
        // Each line is 33 bytes in UTF-8, because the ç takes two, so 5000 lines make 165000
        // bytes.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // More than the buffer: part of it is on the disk already.
        for (int i = 0; i < 5000; ++i)
            ASSERT_EQ(file.write(QByteArray("linha de preço de trinta bytes\r\n")), 33);
        // Mid-write the name still reads the earlier content, while a second file, the one being
        // written, sits in the folder.
        EXPECT_EQ(read(target), QByteArray("anterior"));
        EXPECT_EQ(filesIn(dir.path()).size(), 2);
    } // gone without a commit
    // Destroying the writer without commit() discards its file and leaves the earlier one.
    EXPECT_EQ(read(target), QByteArray("anterior"));
    EXPECT_EQ(filesIn(dir.path()), QStringList{QStringLiteral("precos.txt")});

    OutputFile file(target);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    for (int i = 0; i < 5000; ++i)
        file.write(QByteArray("linha de preço de trinta bytes\r\n"));
    // commit() puts the 165000 bytes in place under the target's name, leaving only that file.
    ASSERT_TRUE(file.commit()) << qPrintable(file.failure());
    EXPECT_EQ(read(target).size(), 5000 * 33);
    EXPECT_EQ(filesIn(dir.path()), QStringList{QStringLiteral("precos.txt")});
}

// The last bytes of a small file reach the disk only at the commit: a full
// disk there must fail the write, keep the earlier file and say why.
TEST(OutputFile, FullDiskKeepsTheEarlierFileAndSaysSo)
{
    test::SmallDisk disk(64);
    if (!disk.mounted())
        GTEST_SKIP() << "cannot mount a tmpfs here";
    const QString target = disk.path(QStringLiteral("precos.txt"));
    put(target, "anterior");
    // Almost no room is left, so neither 9000 bytes nor a 100000-byte stream can fit, while 1000
    // bytes can.
    ASSERT_TRUE(disk.leaveFree(4));
    // The file list taken here must match after each failure, so no temporary may survive.
    const QStringList before = disk.files();

    struct Case {
        const char* name;
        std::function<QString()> write;
    };
    const Case cases[] = {
        {"whole, under one buffer", [&] { return writeFileAtomically(target, QByteArray(9000, 'p')); }},
        {"streamed, over one buffer",
         [&] {
             OutputFile file(target);
             if (!file.open(QIODevice::WriteOnly))
                 return file.failure();
             for (int i = 0; i < 100; ++i)
                 if (file.write(QByteArray(1000, 'p')) != 1000)
                     return file.failure();
             // Both a failed write and a failed commit return failure(), so either point of
             // failure yields the same message.
             return file.commit() ? QString() : file.failure();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString error = c.write();
        // The exact text: the fixed prefix, the target as given, and the reason ENOSPC maps to.
        EXPECT_EQ(error, QStringLiteral("Não foi possível gravar o arquivo %1: disco cheio").arg(target));
        EXPECT_EQ(read(target), QByteArray("anterior"));
        EXPECT_EQ(disk.files(), before);
    }
    // What fits is written.
    EXPECT_EQ(writeFileAtomically(target, QByteArray(1000, 'p')), QString());
    EXPECT_EQ(read(target), QByteArray(1000, 'p'));
}

// A write the system refuses at the commit on any machine: a file size limit
// (EFBIG), with every earlier file kept.
TEST(OutputFile, RefusedWriteAtTheCommitIsAFailureWithItsReason)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("relatorio.pdf"));
    put(target, "anterior");
    struct rlimit previous;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
    // Ignoring SIGXFSZ turns an over-limit write into an EFBIG error instead of ending the
    // process.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = previous;
    // A file size limit of 4096 bytes: 10000 bytes exceed it and 100 bytes fit.
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // Both writes happen under the limit; the limit and the handler are restored right after,
    // before any check runs.
    const QString tooLarge = writeFileAtomically(target, QByteArray(10000, 'p'));
    const QString fits = writeFileAtomically(dir.filePath(QStringLiteral("pequeno.pdf")), QByteArray(100, 'p'));
    ::setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);

    // Only the end is checked: the reason EFBIG maps to.
    EXPECT_TRUE(tooLarge.endsWith(QStringLiteral(": o arquivo ficou grande demais para o disco")))
        << qPrintable(tooLarge);
    EXPECT_EQ(fits, QString());
    EXPECT_EQ(read(target), QByteArray("anterior"));
    EXPECT_EQ(filesIn(dir.path()), (QStringList{QStringLiteral("pequeno.pdf"), QStringLiteral("relatorio.pdf")}));
}

TEST(OutputFile, EverySystemReasonIsPortuguese)
{
    // Every errno value from 1 to 139 must map to a non-empty reason with no fallback Unknown
    // text.
    for (int e = 1; e < 140; ++e) {
        const QString reason = systemReason(e);
        EXPECT_FALSE(reason.isEmpty()) << e;
        EXPECT_FALSE(reason.contains(QStringLiteral("Unknown"), Qt::CaseInsensitive)) << e;
    }
    EXPECT_EQ(systemReason(ENOSPC), QStringLiteral("disco cheio"));
    EXPECT_EQ(systemReason(EACCES), QStringLiteral("permissão negada"));
}

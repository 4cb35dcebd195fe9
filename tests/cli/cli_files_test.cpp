// The files the command line writes: never the edition it has open, never a
// FIFO or a device, and on a full disk nothing but the earlier file and a
// failure that says "disco cheio".
#include "catalogue/edition.h"
#include "support/cli_run.h"
#include "support/edition_fixture.h"
#include "support/small_disk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>

using namespace farq;

namespace {

// Returns an empty array when the file cannot be opened, so a missing file compares unequal to the
// earlier content instead of stopping the test.
QByteArray read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The edition still opens and holds every price row.
qint64 priceRows(const QString& edition)
{
    Edition e;
    e.open(edition);
    return e.db().query(QStringLiteral("select count(*) N from FARPRECOS")).row(0).integer(QStringLiteral("N"));
}

// entryList is called without a sort flag, so the names are sorted here to make the comparison
// independent of directory order. Case-sensitive sorting puts "FARQDB.GDB" before "atalho.gdb".
QStringList sorted(QStringList files)
{
    files.sort(Qt::CaseSensitive);
    return files;
}

} // namespace

TEST(CliFiles, OutputNamingTheOpenEditionIsRefusedAndTheEditionStays)
{
    const QString path = test::editionCopy(test::clearEdition(120));
    const QString dir = QFileInfo(path).absolutePath();
    // The row count is taken once, so each refused run can be checked against it.
    const qint64 rows = priceRows(path);
    ASSERT_GT(rows, 0);
    ASSERT_TRUE(QFile::link(path, dir + QStringLiteral("/atalho.gdb")));
    ASSERT_TRUE(QDir(dir).mkdir(QStringLiteral("sub")));
    // Three names reach the same file: its own path, a symlink, and a path through "sub/..". This
    // path resolves only because "sub" was created just above.
    const QString names[] = {path, dir + QStringLiteral("/atalho.gdb"), dir + QStringLiteral("/sub/../FARQDB.GDB")};
    for (const QString& target : names) {
        SCOPED_TRACE(target.toStdString());
        // Three writers are tried against each name: a plain export, an export filtered by
        // laboratory, and a page written as PDF.
        const QStringList commands[] = {
            {"exporta", "--tipo", "M", "--saida", target},
            {"exporta", "--tipo", "M", "--laboratorios", "001", "--saida", target},
            {"consulta", "medicamentos-produto", "--produto", "00001", "--pdf", target},
        };
        for (const QStringList& command : commands) {
            const test::CliRun r = test::runCli(QStringList{"--banco", path} + command);
            EXPECT_EQ(r.code, 1) << qPrintable(command.join(' ')) << ": " << qPrintable(r.err);
            EXPECT_TRUE(r.err.contains(QStringLiteral("é o arquivo da edição aberta"))) << qPrintable(r.err);
            EXPECT_EQ(priceRows(path), rows);
        }
    }
    // Only the edition and the link may remain, with no hidden or temporary file left by a refused
    // run.
    EXPECT_EQ(sorted(QDir(dir).entryList(QDir::Files | QDir::Hidden)),
              (QStringList{QStringLiteral("FARQDB.GDB"), QStringLiteral("atalho.gdb")}));
    // The link itself must survive as a link, not be turned into a regular file.
    EXPECT_TRUE(QFileInfo(dir + QStringLiteral("/atalho.gdb")).isSymLink());
}

TEST(CliFiles, OutputThatIsNotARegularFileIsRefused)
{
    const QString path = test::editionCopy(test::clearEdition(120));
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("fila"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // A device node of the test's own (the null device), never the system's:
    // a writer that replaced it would replace only this one.
    const QString device = dir.filePath(QStringLiteral("nulo"));
    QStringList targets{fifo};
    // mknod can fail without privilege. In that case only the FIFO is tested, and the device
    // checks after the loop are skipped.
    if (::mknod(QFile::encodeName(device).constData(), S_IFCHR | 0666, makedev(1, 3)) == 0)
        targets << device;
    for (const QString& target : targets) {
        for (const QStringList& command :
             {QStringList{"exporta", "--tipo", "S", "--saida", target},
              QStringList{"consulta", "medicamentos-produto", "--produto", "00001", "--pdf", target}}) {
            const test::CliRun r = test::runCli(QStringList{"--banco", path} + command);
            EXPECT_EQ(r.code, 1) << qPrintable(target) << ": " << qPrintable(r.err);
            EXPECT_TRUE(r.err.contains(QStringLiteral("não é um arquivo comum"))) << qPrintable(r.err);
        }
    }
    // After every refusal the FIFO is still a FIFO, so no writer replaced it with a regular file.
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(fifo).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    if (targets.size() > 1) {
        ASSERT_EQ(::stat(QFile::encodeName(device).constData(), &st), 0);
        EXPECT_TRUE(S_ISCHR(st.st_mode));
    }
}

// A small export or PDF is held in a buffer until the commit; on a nearly
// full disk that last write fails. The program must say so and keep the
// earlier file.
TEST(CliFiles, NearlyFullDiskFailsWithDiscoCheioAndKeepsTheEarlierFile)
{
    // The test is skipped when the small disk cannot be mounted.
    test::SmallDisk disk(64);
    if (!disk.mounted())
        GTEST_SKIP() << "cannot mount a tmpfs here";
    const QString path = test::editionCopy(test::clearEdition(400));
    // Both target files get this content before the disk is nearly filled, so each run has an
    // earlier file to keep.
    const QString earlier = QStringLiteral("arquivo anterior\r\n");
    for (const QString& name : {QStringLiteral("precos.txt"), QStringLiteral("pagina.pdf")}) {
        QFile f(disk.path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(earlier.toLatin1());
    }
    ASSERT_TRUE(disk.leaveFree(4));
    // A snapshot of the disk's files is taken here, and every run must leave it unchanged, with no
    // partial or temporary file left behind.
    const QStringList files = disk.files();

    struct Case {
        const char* what;
        QStringList args;
        QString file;
    };
    const Case cases[] = {
        {"a small export (solutions, codes)",
         {"exporta", "--tipo", "S", "--conteudo", "codigo", "--saida", disk.path(QStringLiteral("precos.txt"))},
         disk.path(QStringLiteral("precos.txt"))},
        {"a page as PDF",
         {"consulta", "medicamentos-produto", "--produto", "00001", "--pdf", disk.path(QStringLiteral("pagina.pdf"))},
         disk.path(QStringLiteral("pagina.pdf"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const test::CliRun r = test::runCli(QStringList{"--banco", path} + c.args);
        EXPECT_EQ(r.code, 1) << qPrintable(r.err);
        EXPECT_TRUE(r.err.contains(QStringLiteral("disco cheio"))) << qPrintable(r.err);
        // The failed run must not also report success.
        EXPECT_FALSE(r.err.contains(QStringLiteral("sucesso"))) << qPrintable(r.err);
        EXPECT_EQ(read(c.file), earlier.toLatin1());
        EXPECT_EQ(disk.files(), files);
    }
}

// nova-edicao, incluidos and excluidos through the real command line: exit
// codes, what goes to stdout and stderr, and the edition after a refusal.
#include "catalogue/edition.h"
#include "maintenance/change_lists.h"
#include "support/cli_run.h"
#include "support/edition_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace farq;
using test::runCli;

namespace {

// Moves a fresh edition copy into the given folder under the given name and returns the new path.
// A failed rename is recorded as a test failure, but the path is still returned, so the later
// steps fail on a missing file.
QString moved(const QString& copy, const QString& folder, const QString& name)
{
    const QString target = folder + QLatin1Char('/') + name;
    EXPECT_TRUE(QFile::rename(copy, target));
    return target;
}

// Lists every file in the folder that holds path, hidden ones included, sorted by name. The tests
// use it to show what an install or a refusal left beside the edition.
QStringList files(const QString& path)
{
    return QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

} // namespace

TEST(CliNovaEdicao, InstallsKeepsTheStateAndSaysWhere)
{
    // The edition in use is a clear one and the incoming file a coded one. Afterwards the
    // installed number must read 812.
    const QString edition = test::editionCopy(test::clearEdition(80));
    QTemporaryDir incoming;
    // The incoming file's name has a space and accented letters, so the install is checked with a
    // non-ASCII path.
    const QString source = moved(test::editionCopy(test::codedEdition(80)), incoming.path(), "Nova edição.gdb");
    // Saving PE before the install lets the later estado query show that the saved state survives
    // the swap.
    ASSERT_EQ(runCli({"--banco", edition, "estado", "PE"}).code, 0);

    const test::CliRun r = runCli({"--banco", edition, "nova-edicao", source});
    EXPECT_EQ(r.code, 0) << qPrintable(r.err);
    // The previous edition is kept beside the new one under this fixed name, and the success
    // message names both paths.
    const QString backup = QFileInfo(edition).absolutePath() + "/FARQDB.anterior.GDB";
    EXPECT_EQ(QString::fromUtf8(r.out),
              QStringLiteral("edição 812 instalada em %1 (a anterior ficou em %2)\n").arg(edition, backup));
    EXPECT_EQ(r.err, QString());
    // Only the edition and its one backup remain in the folder; no temporary file is left behind.
    EXPECT_EQ(files(edition), (QStringList{"FARQDB.GDB", "FARQDB.anterior.GDB"}));
    EXPECT_EQ(runCli({"--banco", edition, "estado"}).out, QByteArray("PE\n"));
    Edition installed;
    installed.open(edition);
    EXPECT_EQ(installed.params().number, 812);
}

TEST(CliNovaEdicao, RefusalsExitWithTheReasonAndTheEditionIntact)
{
    // Here the coded edition, number 812, is in use. The clear file is therefore older and must be
    // refused unless --forcar is given.
    const QString edition = test::editionCopy(test::codedEdition(80));
    QTemporaryDir incoming;
    const QString older = moved(test::editionCopy(test::clearEdition(80)), incoming.path(), "antiga.gdb");
    struct Case {
        const char* name;
        QStringList args;
        int code;
        QString err; // a part of stderr
    };
    // Usage errors (no file, two files, an unknown option) exit 2. Problems with the file itself
    // exit 1.
    const Case cases[] = {
        {"no file", {"nova-edicao"}, 2, "informe um arquivo"},
        {"two files", {"nova-edicao", older, older}, 2, "informe um arquivo"},
        {"unknown option", {"nova-edicao", older, "--forca"}, 2, "opção desconhecida: --forca"},
        {"missing file", {"nova-edicao", incoming.filePath("nada.gdb")}, 1, "nada.gdb não existe"},
        {"the edition itself", {"nova-edicao", edition}, 1, "é a própria edição em uso"},
        {"an older edition", {"nova-edicao", older}, 1, "anterior à edição 812 em uso; use --forcar"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const test::CliRun r = runCli(QStringList{"--banco", edition} + c.args);
        EXPECT_EQ(r.code, c.code);
        EXPECT_TRUE(r.out.isEmpty()) << r.out.constData();
        EXPECT_TRUE(r.err.startsWith("farmaquion-cli: ")) << qPrintable(r.err);
        EXPECT_TRUE(r.err.contains(c.err)) << qPrintable(r.err);
        // After each refusal there is still no backup and the edition still reads 812, so nothing
        // was touched.
        EXPECT_EQ(files(edition), QStringList{"FARQDB.GDB"});
        Edition e;
        e.open(edition);
        EXPECT_EQ(e.params().number, 812);
    }
    // --forcar: the older edition goes in.
    const test::CliRun forced = runCli({"--banco", edition, "nova-edicao", older, "--forcar"});
    // With --forcar the same older file installs, and the number goes down to 811.
    EXPECT_EQ(forced.code, 0) << qPrintable(forced.err);
    Edition e;
    e.open(edition);
    EXPECT_EQ(e.params().number, 811);
}

// The filters find names whatever their case and accents, as the page's
// fields do: "amox" lists the Amoxicilina rows, "ACIDO FOLICO" the "ÁCIDO
// FÓLICO" one; each line is the page's own.
TEST(CliListas, FiltersFoldCaseAndAccents)
{
    gen::GeneratorOptions o = test::clearEdition(120);
    // The test needs rows that match "amox", and the list it gets is asserted to be non-empty.
    o.changeListCases = true;
    const QString edition = test::editionCopy(o);
    const test::CliRun amox = runCli({"--banco", edition, "excluidos", "--medicamento", "amox"});
    ASSERT_EQ(amox.code, 0) << qPrintable(amox.err);
    const QStringList lines = QString::fromUtf8(amox.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    // section(" | ", 1, 1) takes the second " | "-separated field of each line. That field must
    // start with Amoxicilina.
    for (const QString& l : lines)
        EXPECT_TRUE(l.section(QStringLiteral(" | "), 1, 1).startsWith(QStringLiteral("Amoxicilina"))) << qPrintable(l);
    Edition e;
    e.open(edition);
    QString expected;
    // The expected text is built from the library's own reader and line formatter with the same
    // filter. The command line must therefore match it byte for byte and in the same order.
    for (const maintenance::ChangeRow& r :
         maintenance::readChangeList(e, maintenance::excludedList(), maintenance::typedFilters("amox", {}, {})))
        expected += maintenance::cliLine(r) + QLatin1Char('\n');
    EXPECT_EQ(QString::fromUtf8(amox.out), expected);

    const test::CliRun acido = runCli({"--banco", edition, "excluidos", "--medicamento", "ACIDO FOLICO"});
    ASSERT_EQ(acido.code, 0) << qPrintable(acido.err);
    // An upper-case query without accents must still find the accented name.
    EXPECT_TRUE(QString::fromUtf8(acido.out).contains(QStringLiteral("ÁCIDO FÓLICO"))) << acido.out.constData();
}

TEST(CliListas, TextFileIsThePagesFileAndHelpSaysTheLayout)
{
    gen::GeneratorOptions o = test::codedEdition(120);
    o.changeListCases = true;
    const QString edition = test::editionCopy(o);
    QTemporaryDir out;
    // Both lists go through the same checks: file contents, help text, an unwritable file and a
    // stray argument.
    for (const char* name : {"incluidos", "excluidos"}) {
        SCOPED_TRACE(name);
        const maintenance::ChangeList& list = *maintenance::findChangeList(QString::fromLatin1(name));
        const QString txt = out.filePath(QStringLiteral("%1.txt").arg(QLatin1String(name)));
        const test::CliRun r = runCli({"--banco", edition, name, "--medicamento", "a", "--txt", txt});
        EXPECT_EQ(r.code, 0) << qPrintable(r.err);
        EXPECT_TRUE(r.out.isEmpty());
        Edition e;
        e.open(edition);
        QFile f(txt);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // textFileBytes over the same rows gives the page's file, so the file written through the
        // command line must equal it exactly.
        EXPECT_EQ(f.readAll(), maintenance::textFileBytes(
                                   maintenance::readChangeList(e, list, maintenance::typedFilters("a", {}, {}))));

        // --help needs no --banco, exits 0, and must describe the layout as fields separated by "
        // | ".
        const test::CliRun help = runCli({name, "--help"});
        EXPECT_EQ(help.code, 0);
        EXPECT_TRUE(QString::fromUtf8(help.out).contains(QStringLiteral("separados por \" | \"")))
            << help.out.constData();
        // A file that cannot be written: exit 1, the reason, nothing on stdout.
        const test::CliRun bad = runCli({"--banco", edition, name, "--txt", out.filePath("falta/x.txt")});
        // The folder falta does not exist inside the temporary folder, so the file cannot be
        // created. That is a failure, exit 1, not a usage error.
        EXPECT_EQ(bad.code, 1);
        EXPECT_TRUE(bad.err.contains(QStringLiteral("Não foi possível gravar o arquivo"))) << qPrintable(bad.err);
        // A stray positional argument is a usage error, exit 2.
        EXPECT_EQ(runCli({"--banco", edition, name, "sobra"}).code, 2);
    }
}

// farmaquion-cli exporta against the writer the window uses: the same bytes
// for the same request, the selection options, and the refusals.
#include "catalogue/state_rules.h"
#include "export/export_selection.h"
#include "export/export_writer.h"

#include "catalogue/edition.h"
#include "support/edition_fixture.h"
#include "support/export_marks.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace farq::exporter {
namespace {

using price::PriceType;

// Outcome of one CLI run: the exit code, or -1 when the process crashed or was killed so it never
// matches 0, 1 or 2, then the raw standard output, and standard error as UTF-8 text.
struct CliResult {
    int code = -1;
    QByteArray out;
    QString err;
};

// Each test works on a disk copy of a generated edition that the fixture opens in process and that
// the CLI opens through --banco, so both see the same rows and marks. Output files go into a
// temporary directory removed with the fixture.
class ExportCli : public ::testing::Test {
protected:
    // Must run before cli or writer, since both use path_ and the opened edition; calling it again
    // replaces the copy and reopens the edition, as the refusal cases do.
    void open(const gen::GeneratorOptions& options = test::clearEdition())
    {
        path_ = test::editionCopy(options);
        edition.open(path_);
        edition.upgrade();
    }

    CliResult cli(const QStringList& args)
    {
        // FARQ_CLI names the executable under test; when it is unset the test fails with a message
        // instead of aborting.
        const QString program = qEnvironmentVariable("FARQ_CLI");
        EXPECT_FALSE(program.isEmpty()) << "FARQ_CLI is not set";
        QProcess p;
        // The database option comes before the exporta command, the test's own options after it.
        p.start(program, QStringList{QStringLiteral("--banco"), path_, QStringLiteral("exporta")} + args);
        // Five minutes, the limit for one export run.
        EXPECT_TRUE(p.waitForFinished(300000));
        CliResult r;
        r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = p.readAllStandardOutput();
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }

    // Runs the window's ExportJob in process into memory, with the free-trade-zone flag read from
    // the edition's saved state, giving the bytes a CLI file must equal. A failed job fails the
    // test with its message.
    QByteArray writer(const ExportRequest& r)
    {
        ExportJob job(edition, r.kind, farq::price::isFreeTradeZone(edition.savedState()));
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        const ExportOutcome o = job.write(r, buffer);
        EXPECT_TRUE(o.ok()) << qPrintable(o.message);
        return buffer.data();
    }

    // Gives empty bytes for a file that cannot be opened, so a missing output never equals a
    // non-empty expectation.
    static QByteArray read(const QString& file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    int marks() { return test::exportMarks(edition); }

    // The codes marked "S" in one list.
    QStringList flags(SelectionList list)
    {
        // listColumns gives the key, table and mark column names of the list, which fill in the
        // select text.
        const ListColumns c = listColumns(list);
        QStringList codes;
        for (const Row row :
             edition.db().query(QStringLiteral("select %1 from %2 where %3 = 'S'")
                                    .arg(QLatin1String(c.key), QLatin1String(c.table), QLatin1String(c.mark))))
            codes << row.text(QLatin1String(c.key)).trimmed();
        return codes;
    }

    Edition edition;
    QString path_;
    QTemporaryDir dir;
};

// One CLI invocation and the equivalent change to the default request; the name also names the
// output file.
struct SameBytesCase {
    const char* name;
    char kind;
    QStringList args;
    std::function<void(ExportRequest&)> set;
};

// For each case the CLI's file must equal byte for byte what the in-process writer produces for
// the same request, and the CLI must print nothing on standard output.
TEST_F(ExportCli, SameBytesAsTheWindowsWriter)
{
    open();
    // Generated editions mark only solutions as parenteral nutrition.
    edition.db().execute(QStringLiteral("UPDATE FARMEDICAMENTOS SET PARENTERAL = 'S' WHERE FARMEDCODIGO = '%1'")
                             .arg(QLatin1String(gen::known::kMaterial)));
    const SameBytesCase cases[] = {
        {"medicines defaults", 'M', {}, [](ExportRequest&) {}},
        {"medicines fixed codes PFB generic",
         'M',
         {"--arquivo", "fixo", "--conteudo", "codigo", "--preco", "PFB", "--generico"},
         [](ExportRequest& r) {
             r.fileType = FileType::TamanhoFixo;
             r.content = Content::Codigo;
             // The CLI's "PFB" selects the factory price type PFAB.
             r.priceType = PriceType::PFAB;
             r.generico = true;
         }},
        {"medicines names restricted",
         'M',
         {"--conteudo", "descricao", "--sem-ean", "--sem-tiss", "--restrito"},
         [](ExportRequest& r) {
             r.content = Content::Descricao;
             // --sem-ean and --sem-tiss turn off the two trailing code columns.
             r.ean = r.tiss = false;
             r.restrito = true;
         }},
        {"materials fixed hierarchy",
         'I',
         {"--arquivo", "fixo", "--hierarquia"},
         [](ExportRequest& r) {
             r.fileType = FileType::TamanhoFixo;
             r.hierarquia = true;
         }},
        {"materials delimited codes parenteral",
         'I',
         {"--conteudo", "codigo", "--sem-tuss", "--parenteral"},
         [](ExportRequest& r) {
             r.content = Content::Codigo;
             r.tuss = false;
             r.parenteral = true;
         }},
        {"solutions fixed names",
         'S',
         {"--arquivo", "fixo", "--conteudo", "descricao", "--sem-tiss"},
         [](ExportRequest& r) {
             r.fileType = FileType::TamanhoFixo;
             r.content = Content::Descricao;
             r.tiss = false;
         }},
    };
    for (const SameBytesCase& c : cases) {
        const QString file = dir.filePath(QString::fromLatin1(c.name) + QStringLiteral(".txt"));
        const CliResult r =
            cli(QStringList{QStringLiteral("--tipo"), QString(QLatin1Char(c.kind)), QStringLiteral("--saida"), file}
                + c.args);
        ASSERT_EQ(r.code, 0) << c.name << ": " << qPrintable(r.err);
        EXPECT_TRUE(r.out.isEmpty()) << c.name;
        // The zone flag passed here is false; the job built in writer reads the zone from the
        // edition's state.
        ExportRequest request = defaultRequest(QLatin1Char(c.kind), false);
        c.set(request);
        const QByteArray expected = writer(request);
        // A non-empty expectation keeps the equality below from passing on two empty files.
        EXPECT_FALSE(expected.isEmpty()) << c.name;
        EXPECT_EQ(read(file), expected) << c.name;
    }
}

// Listing laboratories 001 and 003 on the command line must export the same bytes as marking them
// in process. The one presentation mark already in the edition is neither used nor cleared.
TEST_F(ExportCli, ListedItemsAreExportedAloneAndTheEditionsMarksStay)
{
    open();
    // A mark left by an earlier session (the window's) neither narrows the
    // listed export nor is touched by it.
    writeMark(edition.db(), SelectionList::Presentations, QStringLiteral("0001"), true);
    const QString file = dir.filePath(QStringLiteral("labs.txt"));
    const CliResult r = cli({QStringLiteral("--tipo"), QStringLiteral("M"), QStringLiteral("--laboratorios"),
                             QStringLiteral("001,003"), QStringLiteral("--saida"), file});
    ASSERT_EQ(r.code, 0) << qPrintable(r.err);
    // Only the earlier presentation mark remains: the listed run added none and removed none.
    EXPECT_EQ(marks(), 1);
    EXPECT_EQ(flags(SelectionList::Presentations), QStringList{QStringLiteral("0001")});

    // The expectation comes from marking the two laboratories in process and exporting only marked
    // rows, then clearing the marks so they cannot affect later checks.
    resetMarks(edition.db());
    writeMark(edition.db(), SelectionList::Laboratories, QStringLiteral("001"), true);
    writeMark(edition.db(), SelectionList::Laboratories, QStringLiteral("003"), true);
    ExportRequest request = defaultRequest(QLatin1Char('M'), false);
    request.todos = false;
    const QByteArray expected = writer(request);
    resetMarks(edition.db());
    EXPECT_EQ(read(file), expected);
    EXPECT_FALSE(expected.isEmpty());
    // Smaller than the unrestricted export, so the list really narrowed it.
    EXPECT_LT(expected.size(), writer(defaultRequest(QLatin1Char('M'), false)).size());
}

// The bytes the window's writer gives for the laboratories marked alone.
QByteArray laboratoriesAlone(Edition& edition, const QStringList& codes)
{
    // Marks are cleared before and after, so the result depends only on the given codes and the
    // edition is left unmarked.
    resetMarks(edition.db());
    for (const QString& code : codes)
        writeMark(edition.db(), SelectionList::Laboratories, code, true);
    ExportJob job(edition, QLatin1Char('M'), false);
    ExportRequest request = job.defaults();
    request.todos = false;
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(job.write(request, buffer).ok());
    resetMarks(edition.db());
    return buffer.data();
}

// Two CLI runs for different laboratories start together on the same edition file, four rounds
// over. If one run's marks were visible to the other, a file would also hold the other
// laboratory's rows.
TEST_F(ExportCli, TwoListedExportsAtOnceEachWriteExactlyWhatTheyAsked)
{
    open();
    const QByteArray expected[] = {laboratoriesAlone(edition, {QStringLiteral("001")}),
                                   laboratoriesAlone(edition, {QStringLiteral("002")})};
    // The two expectations must differ, or a swapped or merged output could pass.
    ASSERT_NE(expected[0], expected[1]);
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        QProcess runs[2];
        QString files[2];
        for (int i = 0; i < 2; ++i) {
            // Names carry the run and the round so no round reads an older file.
            files[i] = dir.filePath(QStringLiteral("lab%1-%2.txt").arg(i).arg(round));
            runs[i].start(qEnvironmentVariable("FARQ_CLI"),
                          {QStringLiteral("--banco"), path_, QStringLiteral("exporta"), QStringLiteral("--tipo"),
                           QStringLiteral("M"), QStringLiteral("--laboratorios"), QStringLiteral("00%1").arg(i + 1),
                           QStringLiteral("--saida"), files[i]});
        }
        for (int i = 0; i < 2; ++i) {
            ASSERT_TRUE(runs[i].waitForFinished(120000));
            const QString err = QString::fromUtf8(runs[i].readAllStandardError());
            EXPECT_EQ(runs[i].exitCode(), 0) << qPrintable(err);
            EXPECT_EQ(read(files[i]), expected[i]) << "laboratory 00" << i + 1 << ": " << qPrintable(err);
        }
        // Both runs leave the edition with no marks.
        EXPECT_EQ(marks(), 0);
    }
}

TEST_F(ExportCli, MarksOfAListedExportAreNeverSeenAndAKilledOneLeavesNone)
{
    // A 4000-sized edition makes the export last long enough to be sampled and killed mid-write.
    open(test::clearEdition(4000));
    // Every laboratory but the first: a long run whose marks are many.
    QStringList labs;
    for (const Row row : edition.db().query(QStringLiteral("select FARLABCODIGO from FARLABORATORIOS")))
        labs << row.text(QStringLiteral("FARLABCODIGO")).trimmed();
    // Sorting and dropping the first code makes the list cover every laboratory but one, a real
    // restriction with many marks.
    labs.sort();
    labs.removeFirst();
    const QStringList args{QStringLiteral("--banco"),  path_,
                           QStringLiteral("exporta"),  QStringLiteral("--tipo"),
                           QStringLiteral("M"),        QStringLiteral("--laboratorios"),
                           labs.join(QLatin1Char(','))};
    // While a listed export runs, other connections never see its marks.
    QProcess run;
    run.start(qEnvironmentVariable("FARQ_CLI"),
              args + QStringList{QStringLiteral("--saida"), dir.filePath(QStringLiteral("lista.txt"))});
    ASSERT_TRUE(run.waitForStarted());
    int seen = 0;
    int samples = 0;
    // Polls the marks count from this test's own connection every 10 ms until the run ends.
    while (!run.waitForFinished(10)) {
        seen = std::max(seen, marks());
        ++samples;
    }
    EXPECT_EQ(run.exitCode(), 0) << qPrintable(QString::fromUtf8(run.readAllStandardError()));
    // More than five samples shows the polling overlapped the run.
    EXPECT_GT(samples, 5);
    EXPECT_EQ(seen, 0);

    // Killed while it writes its lines, it leaves no mark and no price file.
    QDir out(dir.path());
    out.mkdir(QStringLiteral("morto"));
    const QString killed = dir.filePath(QStringLiteral("morto/precos.txt"));
    QProcess victim;
    victim.start(qEnvironmentVariable("FARQ_CLI"), args + QStringList{QStringLiteral("--saida"), killed});
    ASSERT_TRUE(victim.waitForStarted());
    QDir folder(dir.filePath(QStringLiteral("morto")));
    // True once any file in the folder, hidden ones included, has content, taken as the sign that
    // the export is writing.
    auto writing = [&] {
        for (const QFileInfo& f : folder.entryInfoList(QDir::Files | QDir::Hidden))
            if (f.size() > 0)
                return true;
        return false;
    };
    // Waits in 2 ms steps until writing starts or the process ends.
    while (!writing() && victim.state() == QProcess::Running)
        QThread::msleep(2);
    // If the export finished first the kill would prove nothing, so the test stops here.
    ASSERT_EQ(victim.state(), QProcess::Running) << "the export ended before it could be killed";
    victim.kill();
    ASSERT_TRUE(victim.waitForFinished(30000));
    // The killed run must leave neither the requested file nor any mark in the edition.
    EXPECT_FALSE(QFileInfo::exists(killed));
    EXPECT_EQ(marks(), 0);

    // A later export of the marked items finds no mark: every row, as "Todos".
    const QString file = dir.filePath(QStringLiteral("marcados.txt"));
    const CliResult r = cli(
        {QStringLiteral("--tipo"), QStringLiteral("M"), QStringLiteral("--marcados"), QStringLiteral("--saida"), file});
    ASSERT_EQ(r.code, 0) << qPrintable(r.err);
    EXPECT_EQ(read(file), writer(defaultRequest(QLatin1Char('M'), false)));
}

// With one product marked before the run, --marcados exports what the marks select, matching the
// in-process marked export, and the mark is still there afterwards.
TEST_F(ExportCli, MarkedUsesTheMarksAndKeepsThem)
{
    open();
    writeMark(edition.db(), SelectionList::Products, QStringLiteral("00001"), true);
    ExportRequest request = defaultRequest(QLatin1Char('M'), false);
    request.todos = false;
    const QByteArray expected = writer(request);
    const QString file = dir.filePath(QStringLiteral("marcados.txt"));
    const CliResult r = cli(
        {QStringLiteral("--tipo"), QStringLiteral("M"), QStringLiteral("--marcados"), QStringLiteral("--saida"), file});
    ASSERT_EQ(r.code, 0) << qPrintable(r.err);
    EXPECT_EQ(read(file), expected);
    EXPECT_EQ(marks(), 1);
}

// One refused invocation; edition sets the generated edition's number so options can be refused by
// edition.
struct RefusalCase {
    const char* name;
    int edition;
    QStringList args; // --saida is added
};

// Each case regenerates a small edition with its number and expects exit code 2, a message on
// standard error, no output file and no marks left behind. Editions 725 and 799 sit one below the
// first editions that offer "restrito" (726) and "parenteral" (800).
TEST_F(ExportCli, OptionsTheWindowWouldNotOfferAreRefused)
{
    const RefusalCase cases[] = {
        {"hierarchy for medicines", 811, {"--tipo", "M", "--hierarquia"}},
        {"generic for materials", 811, {"--tipo", "I", "--generico"}},
        {"no EAN for materials", 811, {"--tipo", "I", "--sem-ean"}},
        {"price type for solutions", 811, {"--tipo", "S", "--preco", "PFB"}},
        {"price type for materials", 811, {"--tipo", "I", "--preco", "PMC"}},
        {"restricted for solutions", 811, {"--tipo", "S", "--restrito"}},
        {"parenteral for medicines", 811, {"--tipo", "M", "--parenteral"}},
        {"oncological in a state without the rule", 811, {"--tipo", "M", "--oncologico"}},
        {"restricted before 726", 725, {"--tipo", "M", "--restrito"}},
        {"parenteral before 800", 799, {"--tipo", "I", "--parenteral"}},
        {"unknown kind", 811, {"--tipo", "X"}},
        {"no kind", 811, {}},
        {"bad content", 811, {"--tipo", "M", "--conteudo", "tudo"}},
        {"bad price type", 811, {"--tipo", "M", "--preco", "PFAB"}},
        {"unknown product", 811, {"--tipo", "M", "--produtos", "99999"}},
        {"a material in the medicines list", 811, {"--tipo", "M", "--produtos", "00004"}},
        {"marked and listed", 811, {"--tipo", "M", "--marcados", "--laboratorios", "001"}},
    };
    for (const RefusalCase& c : cases) {
        gen::GeneratorOptions o = test::clearEdition(120);
        o.edition = c.edition;
        open(o);
        const QString file = dir.filePath(QStringLiteral("recusado.txt"));
        const CliResult r = cli(c.args + QStringList{QStringLiteral("--saida"), file});
        // 2 marks a refusal, distinct from 1 for a failed export.
        EXPECT_EQ(r.code, 2) << c.name << ": " << qPrintable(r.err);
        EXPECT_FALSE(r.err.trimmed().isEmpty()) << c.name;
        EXPECT_FALSE(QFileInfo::exists(file)) << c.name;
        EXPECT_EQ(marks(), 0) << c.name;
    }
}

TEST_F(ExportCli, OfferedOptionsOfTheEditionAreAccepted)
{
    // Edition 800 offers "Nutrição Parenteral"; GO exempts oncological medicines.
    gen::GeneratorOptions o = test::clearEdition(120);
    o.edition = 800;
    o.state = QStringLiteral("GO");
    open(o);
    // Both options must give exit code 0 and an output file.
    for (const QStringList& args :
         {QStringList{"--tipo", "I", "--parenteral"}, QStringList{"--tipo", "M", "--oncologico"}}) {
        const QString file = dir.filePath(QStringLiteral("aceito.txt"));
        const CliResult r = cli(args + QStringList{QStringLiteral("--saida"), file});
        EXPECT_EQ(r.code, 0) << qPrintable(args.join(' ')) << ": " << qPrintable(r.err);
        EXPECT_TRUE(QFileInfo::exists(file));
        // Removed so the next option's existence check proves its own run.
        QFile::remove(file);
    }
}

// Without a terminal on standard error the CLI prints no "exportando" progress. Under script(1),
// which runs the command on a pseudo-terminal, it shows progress from 0 to the number of lines
// written.
TEST_F(ExportCli, ProgressOnlyWhenStderrIsATerminal)
{
    open();
    const QString file = dir.filePath(QStringLiteral("progresso.txt"));
    const CliResult plain = cli({QStringLiteral("--tipo"), QStringLiteral("S"), QStringLiteral("--saida"), file});
    ASSERT_EQ(plain.code, 0) << qPrintable(plain.err);
    EXPECT_FALSE(plain.err.contains(QStringLiteral("exportando")));

    const QString script = QStandardPaths::findExecutable(QStringLiteral("script"));
    if (script.isEmpty())
        GTEST_SKIP() << "no script(1) to give the command a terminal";
    const QStringList command{qEnvironmentVariable("FARQ_CLI"),
                              QStringLiteral("--banco"),
                              path_,
                              QStringLiteral("exporta"),
                              QStringLiteral("--tipo"),
                              QStringLiteral("S"),
                              QStringLiteral("--saida"),
                              file};
    // Each argument is wrapped in single quotes because script -c takes one shell command string.
    QStringList quoted;
    for (const QString& a : command)
        quoted << QLatin1Char('\'') + a + QLatin1Char('\'');
    QProcess p;
    // -q quiets script's own messages, -e returns the command's exit code, and the typescript goes
    // to /dev/null; the command's terminal output arrives on script's standard output.
    p.start(script, {QStringLiteral("-qec"), quoted.join(QLatin1Char(' ')), QStringLiteral("/dev/null")});
    ASSERT_TRUE(p.waitForFinished(120000));
    const QString shown = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_EQ(p.exitCode(), 0) << qPrintable(shown);
    const QByteArray bytes = read(file);
    // The line count of the written file is the total that the first and last progress messages
    // must name.
    const qsizetype rows = bytes.count('\n');
    EXPECT_TRUE(shown.contains(QStringLiteral("exportando: 0 de %1 linhas").arg(rows))) << qPrintable(shown);
    EXPECT_TRUE(shown.contains(QStringLiteral("exportando: %1 de %1 linhas").arg(rows))) << qPrintable(shown);
}

// An output path inside a missing directory makes the export fail with code 1 and leaves no file.
TEST_F(ExportCli, UnwritableOutputIsAFailureWithNoFile)
{
    open();
    const QString file = dir.filePath(QStringLiteral("nao/existe/precos.txt"));
    const CliResult r = cli({QStringLiteral("--tipo"), QStringLiteral("M"), QStringLiteral("--saida"), file});
    EXPECT_EQ(r.code, 1) << qPrintable(r.err);
    EXPECT_FALSE(QFileInfo::exists(file));
}

} // namespace
} // namespace farq::exporter

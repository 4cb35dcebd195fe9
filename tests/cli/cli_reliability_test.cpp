// The programs as a careful user and a hostile machine meet them: stdout that
// cannot be written, a lock folder that cannot be used, two programs saving
// the state at once, file names that are not text, a read-only edition,
// engine failures, over-long values, and signals while a PDF is painted or an
// edition generated. Every failure exits 1 (2 for bad input) with its reason
// in Portuguese; nothing is reported as done that was not.
#include "catalogue/edition.h"
#include "maintenance/change_lists.h"
#include "print/pdf_writer.h"
#include "print/print_form.h"
#include "shell/text_fold.h"
#include "support/cli_run.h"
#include "support/edition_fixture.h"
#include "support/held_change.h"
#include "support/raw_process.h"
#include "support/small_disk.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <memory>
#include <thread>

#include <sys/stat.h>

using namespace farq;

namespace {

QByteArray cliProgram()
{
    return QFile::encodeName(
        qEnvironmentVariable("FARQ_CLI", QCoreApplication::applicationDirPath() + QStringLiteral("/farmaquion-cli")));
}

std::vector<QByteArray> bytes(const QStringList& args)
{
    std::vector<QByteArray> out;
    for (const QString& a : args)
        out.push_back(QFile::encodeName(a));
    return out;
}

QString savedState(const QString& path)
{
    EditionDatabase db;
    db.connect(path);
    return db.query(QStringLiteral("select FARPARAESTADO from FARPARAMETROS"))
        .row(0)
        .text(QStringLiteral("FARPARAESTADO"))
        .trimmed();
}

// Every line of the messages is Portuguese: none is the engine's English
// text alone (it may follow a Portuguese reason, in parentheses).
void expectPortuguese(const QString& err)
{
    static const QRegularExpression english(
        QStringLiteral("^(farmaquion-cli: )?(erro do banco de dados: )?(I/O error|Permission denied|unsupported "
                       "on-disk|update conflicts|deadlock|Not a directory|Dynamic SQL Error|lock time-out|file .* is "
                       "not a valid database)"));
    for (const QString& line : err.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        EXPECT_FALSE(english.match(line).hasMatch()) << qPrintable(line);
    EXPECT_FALSE(err.contains(QStringLiteral("QRegularExpression"))) << qPrintable(err);
}

QProcessEnvironment environmentWith(const QString& name, const QString& value)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(name, value);
    return env;
}

test::CliRun runCliIn(const QProcessEnvironment& env, const QStringList& args)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QFile::decodeName(cliProgram()), args);
    EXPECT_TRUE(p.waitForFinished(120000));
    test::CliRun r;
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

} // namespace

// ------------------------------------------------------------------ stdout

// The result written to stdout is lost when stdout cannot take it: a full
// device, a full disk, a descriptor closed before the start. That is a
// failure with its reason, never an exit of 0.
TEST(Reliability, StdoutThatCannotBeWrittenFailsWithItsReason)
{
    const QString edition = test::editionCopy(test::clearEdition(300));
    test::SmallDisk disk(64);
    QByteArray fullFile;
    if (disk.mounted() && disk.leaveFree(0))
        fullFile = QFile::encodeName(disk.path(QStringLiteral("saida.txt")));

    struct Case {
        const char* what;
        test::Stdout where;
        QByteArray file;
        const char* reason;
    };
    std::vector<Case> cases = {
        {"a full device (/dev/full)", test::Stdout::File, "/dev/full", "disco cheio"},
        {"stdout closed at the start", test::Stdout::ClosedAtStart, {}, "a saída padrão está fechada"},
    };
    if (!fullFile.isEmpty())
        cases.push_back({"a file on a full disk", test::Stdout::File, fullFile, "disco cheio"});
    const QStringList commands[] = {
        {"relatorio", "--tipo", "M", "--texto"},
        {"consulta", "medicamentos-produto", "--produto", "00001"},
        {"estado"},
    };
    for (const Case& c : cases) {
        for (const QStringList& command : commands) {
            SCOPED_TRACE(std::string(c.what) + ": " + command.join(' ').toStdString());
            const test::RawRun r =
                test::runRaw(cliProgram(), bytes(QStringList{"--banco", edition} + command), c.where, c.file);
            EXPECT_EQ(r.code, 1) << qPrintable(r.err);
            EXPECT_TRUE(r.err.contains(QStringLiteral("não foi possível escrever a saída padrão: ")
                                       + QString::fromUtf8(c.reason)))
                << qPrintable(r.err);
        }
    }
    // A command that writes nothing to stdout does not fail for a closed one.
    const QString list = QFileInfo(edition).absolutePath() + QStringLiteral("/lista.txt");
    const test::RawRun quiet = test::runRaw(cliProgram(), bytes({"--banco", edition, "incluidos", "--txt", list}),
                                            test::Stdout::ClosedAtStart);
    EXPECT_EQ(quiet.code, 0) << qPrintable(quiet.err);
    EXPECT_TRUE(QFileInfo::exists(list));
    // The edition never took the closed descriptor's number.
    EXPECT_EQ(savedState(edition), QStringLiteral("SP"));
}

// ------------------------------------------------------------------ lock folder

// The engine maps its lock files into memory: on a full disk it ended the
// process with SIGBUS and no word. Every fault of the lock folder is a
// message and exit 1, checked before the engine starts.
TEST(Reliability, LockFolderThatCannotBeUsedIsAMessageNotACrash)
{
    const QString edition = test::editionCopy(test::clearEdition(120));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("um-arquivo"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    test::SmallDisk full(256);
    test::SmallDisk readOnly(256);
    struct Case {
        const char* what;
        QString folder;
        const char* reason;
    };
    std::vector<Case> cases = {
        {"a file", file, "não é uma pasta"},
        {"a folder under a file", file + QStringLiteral("/trava"), "não é uma pasta"},
    };
    if (full.mounted() && full.leaveFree(0))
        cases.push_back({"a full disk", full.root(), "disco cheio"});
    if (readOnly.mounted() && readOnly.makeReadOnly())
        cases.push_back({"a read-only disk", readOnly.root(), "somente leitura"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const QStringList& command :
             {QStringList{"estado"}, QStringList{"consulta", "medicamentos-produto", "--produto", "00001"}}) {
            const test::CliRun r = runCliIn(environmentWith(QStringLiteral("FIREBIRD_LOCK"), c.folder),
                                            QStringList{"--banco", edition} + command);
            EXPECT_EQ(r.code, 1) << qPrintable(r.err);
            EXPECT_TRUE(r.err.contains(QStringLiteral("pasta dos arquivos de trava"))) << qPrintable(r.err);
            EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.reason))) << qPrintable(r.err);
            EXPECT_TRUE(r.out.isEmpty());
            expectPortuguese(r.err);
        }
    }
    EXPECT_EQ(lockFolderProblem(dir.path()), QString());
}

// ------------------------------------------------------------------ estado

// The later of two programs saving the state met the earlier one's change
// and failed with the engine's "update conflicts". It waits and tries again.
TEST(Reliability, SavingTheStateWaitsForAnotherProgramsChangeAndWins)
{
    const QString edition = test::editionCopy(test::clearEdition(80));
    test::HeldChange holder(edition, test::kHeldStateChange);

    Edition saver;
    saver.open(edition);
    std::atomic<bool> saved{false};
    QString failure;
    std::thread other([&] {
        try {
            saver.saveState(QStringLiteral("MG"));
            saved = true;
        } catch (const Error& e) {
            failure = e.message();
        }
    });
    QThread::msleep(500);
    holder.commit(); // the first program's change lands while the second waits
    other.join();
    EXPECT_TRUE(saved) << qPrintable(failure);
    EXPECT_EQ(savedState(edition), QStringLiteral("MG"));
    EXPECT_EQ(saver.savedState(), QStringLiteral("MG"));
}

TEST(Reliability, EstadoCommandsAtOnceAllSucceed)
{
    const QString edition = test::editionCopy(test::clearEdition(80));
    const QStringList states{QStringLiteral("MG"), QStringLiteral("RJ")};
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        std::vector<std::unique_ptr<QProcess>> runs;
        for (int i = 0; i < 8; ++i) {
            runs.push_back(std::make_unique<QProcess>());
            runs.back()->start(QFile::decodeName(cliProgram()), {"--banco", edition, "estado", states[i % 2]});
        }
        for (auto& run : runs) {
            ASSERT_TRUE(run->waitForFinished(60000));
            const QString err = QString::fromUtf8(run->readAllStandardError());
            EXPECT_EQ(run->exitCode(), 0) << qPrintable(err);
            expectPortuguese(err);
        }
        EXPECT_TRUE(states.contains(savedState(edition)));
    }
}

// A program that holds the row for good: the wait is bounded and says why.
TEST(Reliability, SavingTheStateGivesUpOnARowHeldForGood)
{
    const QString edition = test::editionCopy(test::clearEdition(80));
    test::HeldChange holder(edition, test::kHeldStateChange);
    Edition saver;
    saver.open(edition);
    // A bound of a few seconds here; the programs wait kStateWriteBound.
    const std::chrono::seconds bound{2};
    QElapsedTimer timer;
    timer.start();
    try {
        saver.saveState(QStringLiteral("MG"), bound);
        FAIL() << "saved over a row another program holds";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("O estado não foi salvo"))) << qPrintable(e.message());
        EXPECT_TRUE(e.message().contains(QStringLiteral("outro programa"))) << qPrintable(e.message());
        EXPECT_TRUE(e.message().contains(QStringLiteral("não terminou em 2 segundos"))) << qPrintable(e.message());
    }
    EXPECT_LT(timer.elapsed(), (bound + std::chrono::seconds(20)).count() * 1000);
    holder.rollback();
    EXPECT_EQ(savedState(edition), QStringLiteral("SP"));
}

// ------------------------------------------------------------------ file names

// A name that is not valid UTF-8 was written under another name (its bytes
// replaced) and reported as done.
TEST(Reliability, FileNamesAreWrittenExactlyOrRefused)
{
    const QString edition = test::editionCopy(test::clearEdition(120));
    struct Case {
        const char* what;
        QByteArray name;
        bool written;
    };
    const Case cases[] = {
        {"plain", "precos.txt", true},
        {"accents in UTF-8", "pre\xc3\xa7os-caf\xc3\xa9.txt", true},
        {"a Latin-1 byte", "pre\xe7os.txt", false},
        {"a lone continuation byte", "a\x80z.txt", false},
        {"a cut sequence", "caf\xc3.txt", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QByteArray folder = QFile::encodeName(dir.path());
        const QByteArray target = folder + '/' + c.name;
        for (const std::vector<QByteArray>& command :
             {std::vector<QByteArray>{"exporta", "--tipo", "S", "--saida", target},
              std::vector<QByteArray>{"incluidos", "--txt", target}}) {
            std::vector<QByteArray> args{"--banco", QFile::encodeName(edition)};
            args.insert(args.end(), command.begin(), command.end());
            const test::RawRun r = test::runRaw(cliProgram(), args, test::Stdout::Discarded);
            EXPECT_EQ(r.code, c.written ? 0 : 2) << qPrintable(r.err);
            struct stat st;
            EXPECT_EQ(::stat(target.constData(), &st) == 0, c.written);
            if (!c.written) {
                EXPECT_TRUE(r.err.contains(QStringLiteral("não é um texto válido"))) << qPrintable(r.err);
            }
            // Nothing under any other name.
            QStringList names = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
            EXPECT_EQ(names.size(), c.written ? 1 : 0) << qPrintable(names.join(' '));
            ::unlink(target.constData());
        }
    }
}

// ------------------------------------------------------------------ read-only edition

// "no permission for read-write access": an edition on read-only media could
// not even be consulted.
TEST(Reliability, AReadOnlyEditionIsConsultedAndWritesSayWhyNot)
{
    test::SmallDisk media(4096);
    if (!media.mounted())
        GTEST_SKIP() << "cannot mount a tmpfs here";
    const QString writable = test::editionCopy(test::clearEdition(300));
    const QString edition = media.path(QStringLiteral("FARQDB.GDB"));
    ASSERT_TRUE(QFile::copy(writable, edition));
    ASSERT_TRUE(media.makeReadOnly());
    QTemporaryDir temp;
    const QProcessEnvironment env = environmentWith(QStringLiteral("TMPDIR"), temp.path());

    const QStringList reading[] = {
        {"estado"},
        {"consulta", "medicamentos-produto", "--produto", "00001"},
        {"relatorio", "--tipo", "M", "--texto"},
        {"incluidos"},
    };
    for (const QStringList& command : reading) {
        SCOPED_TRACE(command.join(' ').toStdString());
        const test::CliRun ro = runCliIn(env, QStringList{"--banco", edition} + command);
        const test::CliRun rw = runCliIn(env, QStringList{"--banco", writable} + command);
        EXPECT_EQ(ro.code, 0) << qPrintable(ro.err);
        EXPECT_EQ(ro.out, rw.out);
    }
    // An export marks items in the edition: done in the private copy, the
    // file is the same.
    QTemporaryDir out;
    const test::CliRun exported = runCliIn(env, {"--banco", edition, "exporta", "--tipo", "M", "--laboratorios", "001",
                                                 "--saida", out.filePath(QStringLiteral("ro.txt"))});
    EXPECT_EQ(exported.code, 0) << qPrintable(exported.err);
    const test::CliRun expected = runCliIn(env, {"--banco", writable, "exporta", "--tipo", "M", "--laboratorios", "001",
                                                 "--saida", out.filePath(QStringLiteral("rw.txt"))});
    ASSERT_EQ(expected.code, 0) << qPrintable(expected.err);
    QFile a(out.filePath(QStringLiteral("ro.txt"))), b(out.filePath(QStringLiteral("rw.txt")));
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    EXPECT_EQ(a.readAll(), b.readAll());

    // Saving the state needs a write: refused, saying why.
    const test::CliRun save = runCliIn(env, {"--banco", edition, "estado", "MG"});
    EXPECT_EQ(save.code, 1);
    EXPECT_TRUE(save.err.contains(QStringLiteral("só pode ser lida"))) << qPrintable(save.err);
    EXPECT_TRUE(save.err.contains(QStringLiteral("somente leitura"))) << qPrintable(save.err);
    expectPortuguese(save.err);
    // No private copy stays behind.
    EXPECT_EQ(QDir(temp.path()).entryList({QStringLiteral("farmaquion-*")}, QDir::AllEntries | QDir::Hidden),
              QStringList());
}

// ------------------------------------------------------------------ messages

TEST(Reliability, EngineFailuresAreSaidInPortuguese)
{
    QTemporaryDir dir;
    const QString notAnEdition = dir.filePath(QStringLiteral("texto.gdb"));
    {
        QFile f(notAnEdition);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(16384, 'x'));
    }
    // An edition of an on-disk structure this engine does not read: the
    // header page's version (bytes 18-19) of another major version.
    const QString otherOds = dir.filePath(QStringLiteral("ods.gdb"));
    ASSERT_TRUE(QFile::copy(test::editionCopy(test::clearEdition(80)), otherOds));
    {
        QFile f(otherOds);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.seek(18));
        const char ods11[2] = {char(0x0B), char(0x80)};
        f.write(ods11, 2);
    }
    struct Case {
        const char* what;
        QString edition;
        const char* reason;
    };
    const Case cases[] = {
        {"not a database", notAnEdition, "não é um banco de dados de edição"},
        {"another on-disk structure", otherOds, "versão do banco de dados que este programa não lê"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const test::CliRun r = test::runCli({"--banco", c.edition, "estado"});
        EXPECT_EQ(r.code, 1);
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.reason))) << qPrintable(r.err);
        expectPortuguese(r.err);
    }
}

TEST(Reliability, OverLongValuesAreRefusedNamingTheOption)
{
    const QString edition = test::editionCopy(test::clearEdition(80));
    const QString longText(70000, QLatin1Char('A'));
    struct Case {
        QStringList args;
        const char* option;
    };
    const Case cases[] = {
        {{"incluidos", "--medicamento", longText}, "--medicamento"},
        {{"excluidos", "--apresentacao", longText}, "--apresentacao"},
        {{"consulta", "consulta-tiss", "--familia", "M", "--tiss", longText}, "--tiss"},
        {{"relatorio", "--tipo", "M", "--texto", "--produto-de", longText}, "--produto-de"},
        {{"relatorio", "--tipo", "M", "--texto", "--laboratorio-ate=" + longText}, "--laboratorio-ate"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        const test::CliRun r = test::runCli(QStringList{"--banco", edition} + c.args);
        EXPECT_EQ(r.code, 2) << qPrintable(r.err.left(300));
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.option))) << qPrintable(r.err.left(300));
        EXPECT_TRUE(r.err.contains(QStringLiteral("longo demais"))) << qPrintable(r.err.left(300));
        expectPortuguese(r.err);
    }
}

TEST(Reliability, OutputThatLeadsIntoTheSystemsViewsIsRefusedWithTheTrueReason)
{
    const QString edition = test::editionCopy(test::clearEdition(80));
    struct Case {
        const char* target;
        const char* reason;
    };
    const Case cases[] = {
        {"/proc/version", "uma pasta do sistema (proc)"},
        {"/dev/stdout", "canal aberto do próprio programa"},
        {"/proc/self/fd/1", "canal aberto do próprio programa"},
        {"/sys/kernel/farq-teste", "uma pasta do sistema (sysfs)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        for (const QStringList& command :
             {QStringList{"exporta", "--tipo", "S", "--saida", QString::fromLatin1(c.target)},
              QStringList{"relatorio", "--tipo", "S", "--pdf", QString::fromLatin1(c.target)}}) {
            const test::CliRun r = test::runCli(QStringList{"--banco", edition} + command);
            EXPECT_EQ(r.code, 1) << qPrintable(r.err);
            EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.reason))) << qPrintable(r.err);
            EXPECT_FALSE(r.err.contains(QStringLiteral("a pasta não existe"))) << qPrintable(r.err);
            EXPECT_TRUE(r.out.isEmpty());
        }
    }
}

// An emoji in a list filter was split in two halves of a surrogate pair: an
// invalid pattern, one toolkit warning per row and no match.
TEST(Reliability, FiltersWithCharactersBeyondTheBasicPlaneMatch)
{
    const struct {
        const char* text;
        const char* pattern;
        bool matches;
    } cases[] = {
        {"Caixa \xF0\x9F\x98\x80 com 10", "%\xF0\x9F\x98\x80%", true},
        {"Caixa \xF0\x9F\x98\x80 com 10", "%Caixa _ com%", true},
        {"Caixa com 10", "%\xF0\x9F\x98\x80%", false},
        {"a.b", "a.b", true},
        {"axb", "a.b", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(FoldedFilter(QString::fromUtf8(c.pattern)).matches(QString::fromUtf8(c.text)), c.matches);
    }
    const QString edition = test::editionCopy(test::codedEdition(120));
    const test::CliRun r = test::runCli({"--banco", edition, "incluidos", "--apresentacao", "\U0001F600"});
    EXPECT_EQ(r.code, 0) << qPrintable(r.err);
    EXPECT_TRUE(r.err.isEmpty()) << qPrintable(r.err.left(400));
}

// ------------------------------------------------------------------ signals

// Ctrl-C while a long PDF was painted went unheard until the grace period
// ended, blaming the database. The painting stops between two pages.
TEST(Reliability, PaintingAPdfStopsBetweenTwoPagesWhenAsked)
{
    print::PrintJob job;
    job.form = print::findPrintForm(QStringLiteral("QRP"));
    ASSERT_NE(job.form, nullptr);
    job.date = QDate(2026, 11, 1);
    QStringList lines;
    for (int i = 0; i < 4000; ++i)
        lines << QStringLiteral("Linha %1 do relatório").arg(i);
    job.lines = lines;
    int painted = 0;
    const print::PdfDocument pdf = print::renderPdf(
        job, [&](int done, int) { painted = done; }, [&] { return painted >= 2; });
    EXPECT_TRUE(pdf.stopped);
    EXPECT_TRUE(pdf.bytes.isEmpty());
    EXPECT_EQ(painted, 2);
    EXPECT_TRUE(pdf.error.contains(QStringLiteral("interrompida na página 3 de"))) << qPrintable(pdf.error);

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("relatorio.pdf"));
    painted = 0;
    const QString error = print::writePdf(
        file, job, [&](int done, int) { painted = done; }, [&] { return painted >= 1; });
    EXPECT_TRUE(error.contains(QStringLiteral("interrompida"))) << qPrintable(error);
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// gerar-edicao went on after SIGTERM and left its file; it stops, and no
// partial file stays (an earlier file of that name is kept).
TEST(Reliability, GeneratorStopsOnSigtermAndLeavesNoPartialFile)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("nova.gdb"));
    {
        QFile earlier(target);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("anterior");
    }
    QProcess run;
    run.start(QStringLiteral(FARQ_GENERATOR), {QStringLiteral("--linhas"), QStringLiteral("60000"), target});
    ASSERT_TRUE(run.waitForStarted());
    // Until the edition being built has its first rows.
    QElapsedTimer waited;
    waited.start();
    bool building = false;
    while (!building && waited.elapsed() < 60000 && run.state() == QProcess::Running) {
        for (const QFileInfo& f : QDir(dir.path()).entryInfoList(QDir::Files | QDir::Hidden))
            if (f.fileName() != QStringLiteral("nova.gdb") && f.size() > 1024 * 1024)
                building = true;
        QThread::msleep(50);
    }
    ASSERT_TRUE(building) << "the generator never started writing";
    ASSERT_EQ(run.state(), QProcess::Running) << "the generation ended before the signal";
    ::kill(pid_t(run.processId()), SIGTERM);
    const bool ended = run.waitForFinished(15000);
    if (!ended)
        run.kill();
    ASSERT_TRUE(ended) << "SIGTERM was ignored";
    const QString err = QString::fromUtf8(run.readAllStandardError());
    EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run.exitCode(), 1) << qPrintable(err);
    EXPECT_TRUE(err.contains(QStringLiteral("interrompido pelo sinal SIGTERM"))) << qPrintable(err);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("nova.gdb")});
    QFile kept(target);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("anterior"));
}

// The peak memory of the command line's report text and substance page of a
// whole edition, before and after they were written as their rows are read,
// side by side in one run. Each case runs in a child process of its own
// (this program again, or farmaquion-cli beside it) and is measured by the
// child's peak resident memory and CPU time:
//
//   FARQ_BENCH_EDITION=/var/tmp/e200k.gdb bench_stream_memory [benchmark flags]
//
// Without FARQ_BENCH_EDITION a coded edition (812) of 30,000 price rows is
// generated in a temporary folder. The cases:
//   - floor: the edition opened and its states read, nothing else (what
//     any command of the process costs);
//   - report text, whole: the report made in memory, then its text
//     (how `relatorio --texto` made it before);
//   - report text, streamed: the rows ordered through run files and each
//     line written as it comes (how it makes it now);
//   - substance page, whole lists: every list of the page read into memory,
//     the rows 2048 at a time (before);
//   - substance page, streamed: only the entries named kept, the rows 256 at
//     a time (now);
//   - and, when farmaquion-cli is beside this program, the command line
//     itself: `estado`, `relatorio --tipo M --texto`, `consulta
//     medicamentos-substancia`.
// Each child's output goes to /dev/null (run one by hand, `bench_stream_memory
// --filho relatorio-fluxo EDITION > file`, to compare the bytes). The counter peak_MB is the child's
// peak resident memory; the time is its CPU time.
#include "bench_edition.h"
#include "edition_generator.h"

#include "catalogue/edition.h"
#include "catalogue/state_rules.h"
#include "consult/page_catalogue.h"
#include "consult/page_lines.h"
#include "consult/page_runner.h"
#include "reports/price_report.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTextStream>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace farq;

namespace {

// ---------------------------------------------------------------- children

int childFloor(Edition& edition) { return price::loadStates(edition.db()).empty() ? 1 : 0; }

int childReport(Edition& edition, QTextStream& out, bool streamed)
{
    const reports::ReportOptions options{.state = QStringLiteral("SP")};
    if (!streamed) {
        out << reports::reportText(*reports::runReport(edition, options));
        return 0;
    }
    reports::ReportLineMaker maker(options.kind, false);
    QStringList lines;
    auto write = [&] {
        for (const QString& l : std::as_const(lines))
            out << l << '\n';
        lines.clear();
    };
    reports::streamReport(
        edition, options,
        [&](const reports::PriceReport& head) {
            out << head.title << '\n';
            lines = maker.headings();
            write();
        },
        [&](reports::ReportRow&& row) {
            maker.add(row, lines);
            write();
        });
    return 0;
}

int childPage(Edition& edition, QTextStream& out, bool streamed)
{
    const consult::PageDescription& page = consult::medicinesBySubstance();
    const consult::PageData data = streamed ? consult::loadPageData(edition, page, {}, std::vector<QString>{})
                                            : consult::loadPageData(edition, page);
    const consult::PageRequest request = consult::resolveRequest(page, data, consult::PageInputs{});
    consult::PageTextStream text(consult::PageTextStream::Form::Text);
    consult::runPageStreamed(
        edition, page, request, [&](std::vector<consult::PageLine>&& lines) { out << text.add(lines); }, QLocale(),
        streamed ? 256 : 2048);
    out << text.end();
    return 0;
}

int runChild(int argc, char** argv)
{
    // As the command line runs: a GUI application on the offscreen platform.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    EditionDatabase::prepareClientEnvironment();
    const std::string mode = argv[2];
    Edition edition;
    edition.open(QString::fromLocal8Bit(argv[3]));
    edition.upgrade();
    // Standard output: /dev/null when measured, a file to compare the two
    // ways' bytes when run by hand.
    QFile stdOut;
    stdOut.open(stdout, QIODevice::WriteOnly);
    QTextStream out(&stdOut);
    if (mode == "piso")
        return childFloor(edition);
    if (mode == "relatorio-inteiro" || mode == "relatorio-fluxo")
        return childReport(edition, out, mode == "relatorio-fluxo");
    if (mode == "pagina-inteira" || mode == "pagina-fluxo")
        return childPage(edition, out, mode == "pagina-fluxo");
    return 2;
}

// ---------------------------------------------------------------- parent

struct Fixture {
    QTemporaryDir dir;
    QString edition;
    QString self;
    QString cli;
};

Fixture& fixture()
{
    static std::unique_ptr<Fixture> f = [] {
        auto x = std::make_unique<Fixture>();
        x->edition = bench::codedBenchEdition(x->dir, 30000);
        {
            Edition e; // the schema upgraded once, before any child
            e.open(x->edition);
            e.upgrade();
        }
        x->self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
        const QString cli = QFileInfo(x->self).dir().filePath(QStringLiteral("farmaquion-cli"));
        if (QFileInfo(cli).isExecutable())
            x->cli = cli;
        return x;
    }();
    return *f;
}

// Runs the program with its arguments, its output to /dev/null; the peak
// resident memory in MB and the CPU time in seconds of the child.
bool runMeasured(const QString& program, const QStringList& arguments, double& peakMb, double& cpuSeconds)
{
    std::vector<QByteArray> bytes{QFile::encodeName(program)};
    for (const QString& a : arguments)
        bytes.push_back(QFile::encodeName(a));
    std::vector<char*> argv;
    for (QByteArray& b : bytes)
        argv.push_back(b.data());
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0)
        return false;
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    if (::wait4(pid, &status, 0, &usage) != pid)
        return false;
    peakMb = double(usage.ru_maxrss) / 1024.0;
    cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
                 + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void measure(benchmark::State& state, bool ourChild, const QStringList& arguments)
{
    Fixture& f = fixture();
    if (!ourChild && f.cli.isEmpty()) {
        state.SkipWithError("farmaquion-cli não está ao lado do benchmark");
        return;
    }
    double peak = 0;
    for (auto _ : state) {
        double cpu = 0;
        const bool ok =
            ourChild ? runMeasured(f.self, QStringList{QStringLiteral("--filho")} + arguments + QStringList{f.edition},
                                   peak, cpu)
                     : runMeasured(f.cli, QStringList{QStringLiteral("--banco"), f.edition} + arguments, peak, cpu);
        if (!ok)
            state.SkipWithError("o processo filho falhou");
        state.SetIterationTime(cpu);
    }
    state.counters["peak_MB"] = peak;
}

#define MEMORY_CASE(name, ourChild, ...)                                                                               \
    void name(benchmark::State& state) { measure(state, ourChild, {__VA_ARGS__}); }                                    \
    BENCHMARK(name)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)

MEMORY_CASE(BM_Floor, true, QStringLiteral("piso"));
MEMORY_CASE(BM_ReportTextWhole, true, QStringLiteral("relatorio-inteiro"));
MEMORY_CASE(BM_ReportTextStreamed, true, QStringLiteral("relatorio-fluxo"));
MEMORY_CASE(BM_SubstancePageWholeLists, true, QStringLiteral("pagina-inteira"));
MEMORY_CASE(BM_SubstancePageStreamed, true, QStringLiteral("pagina-fluxo"));
MEMORY_CASE(BM_CliEstado, false, QStringLiteral("estado"));
MEMORY_CASE(BM_CliRelatorioTexto, false, QStringLiteral("relatorio"), QStringLiteral("--tipo"), QStringLiteral("M"),
            QStringLiteral("--texto"));
MEMORY_CASE(BM_CliSubstancePage, false, QStringLiteral("consulta"), QStringLiteral("medicamentos-substancia"));

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--filho") == 0)
        return runChild(argc, argv);
    QCoreApplication app(argc, argv);
    EditionDatabase::prepareClientEnvironment();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// The export writer against the fetch of its own rows, side by side in one
// run, in CPU time of the whole process (the embedded engine works on the
// program's threads):
//
//   FARQ_BENCH_EDITION=/var/tmp/e200k.gdb bench_export_ratio [benchmark flags]
//
// On a shared machine give repetitions and interleave them, so that a drift
// of the machine's speed falls on every benchmark alike:
// --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true.
//
// Without FARQ_BENCH_EDITION a coded edition (812) of 30,000 price rows is
// generated in a temporary folder; FARQ_BENCH_LAB names the laboratory of the
// one-laboratory export (default 001). At the end the ratios the goals are
// stated in are printed from the medians (or the means when there are no
// repetitions):
//   - full export / fetch of every row of its statement (every column read),
//     with the window's gauge (the rows counted first) and without it;
//   - one-laboratory export / full export.
//
// With --sql it prints the full export's statement instead (one line), as
// the run sends it; with --sql-engine-plan the same statement without the
// join plan, as the engine would plan it (bench/export_vs_isql.sh runs them
// in isql-fb).
#include "bench_edition.h"
#include "edition_generator.h"

#include "export/export_writer.h"

#include "catalogue/edition.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

using namespace farq;
using namespace farq::exporter;

namespace {

struct Fixture {
    QTemporaryDir dir;
    Edition edition;
    std::unique_ptr<ExportJob> job;
    ExportRequest request;
    QString laboratory;
};

Fixture& fixture()
{
    static std::unique_ptr<Fixture> f = [] {
        auto x = std::make_unique<Fixture>();
        x->edition.open(bench::codedBenchEdition(x->dir, 30000));
        x->edition.upgrade();
        x->job = std::make_unique<ExportJob>(x->edition, QLatin1Char('M'), false);
        x->request = x->job->defaults();
        x->laboratory = qEnvironmentVariable("FARQ_BENCH_LAB", QStringLiteral("001"));
        return x;
    }();
    return *f;
}

// Every row of the full medicines export's statement, a batch at a time,
// every column read and nothing kept.
void BM_FetchMedicines(benchmark::State& state)
{
    Fixture& f = fixture();
    const QString sql = f.job->queryFor(f.request, {});
    std::size_t rows = 0;
    for (auto _ : state) {
        auto cursor = f.edition.db().openCursor(sql);
        DataSet batch;
        rows = 0;
        while (cursor->fetch(batch, kExportBatchRows))
            rows += batch.size();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_FetchMedicines)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

ExportOutcome exportOnce(Fixture& f, const ExportRequest& request, const RunMarks& marks, benchmark::State& state)
{
    const QString file = f.dir.filePath(QStringLiteral("precos.txt"));
    ExportOutcome o = f.job->writeFile(request, file, {}, marks);
    if (!o.ok())
        state.SkipWithError(o.message.toStdString().c_str());
    return o;
}

// The medicines price file with the window's defaults, every row.
void BM_ExportMedicines(benchmark::State& state)
{
    Fixture& f = fixture();
    qint64 rows = 0;
    for (auto _ : state)
        rows = exportOnce(f, f.request, {}, state).rows;
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_ExportMedicines)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// The same file as the command line writes it when no terminal shows its
// progress (a scheduled export): without the gauge's count.
void BM_ExportMedicinesWithoutGauge(benchmark::State& state)
{
    Fixture& f = fixture();
    f.job->setGaugeShown(false);
    qint64 rows = 0;
    for (auto _ : state)
        rows = exportOnce(f, f.request, {}, state).rows;
    f.job->setGaugeShown(true);
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_ExportMedicinesWithoutGauge)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// The command line's `exporta --tipo M --laboratorios 001`: one laboratory
// marked for the run alone.
void BM_ExportOneLaboratory(benchmark::State& state)
{
    Fixture& f = fixture();
    ExportRequest request = f.request;
    request.todos = false;
    RunMarks marks;
    marks.lists.push_back({SelectionList::Laboratories, {f.laboratory}});
    qint64 rows = 0;
    for (auto _ : state)
        rows = exportOnce(f, request, marks, state).rows;
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_ExportOneLaboratory)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// Keeps each benchmark's CPU time per iteration (the median of the
// repetitions when there are any) for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> cpu;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.error_occurred)
                continue;
            const std::string name = r.run_name.function_name;
            const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
            if (median || (r.run_type == Run::RT_Iteration && r.repetitions <= 1))
                cpu[name] = r.GetAdjustedCPUTime();
        }
    }
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    EditionDatabase::prepareClientEnvironment();
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg != "--sql" && arg != "--sql-engine-plan")
            continue;
        Fixture& f = fixture();
        const QString sql =
            arg == "--sql" ? f.job->queryFor(f.request, {}) : exportQuery(f.job->effective(f.request), {});
        std::printf("%s\n", sql.simplified().toUtf8().constData());
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto ratio = [&](const char* what, const char* a, const char* b) {
        if (reporter.cpu.count(a) && reporter.cpu.count(b) && reporter.cpu[b] > 0)
            std::printf("%s: %.3f\n", what, reporter.cpu[a] / reporter.cpu[b]);
    };
    ratio("razão exportação completa / leitura", "BM_ExportMedicines", "BM_FetchMedicines");
    ratio("razão exportação completa sem contagem / leitura", "BM_ExportMedicinesWithoutGauge", "BM_FetchMedicines");
    ratio("razão um laboratório / exportação completa", "BM_ExportOneLaboratory", "BM_ExportMedicines");
    benchmark::Shutdown();
    return 0;
}

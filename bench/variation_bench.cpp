// The price variation and the counter's price on large editions.
//  - Variation: two editions of 100,000 price rows (the current one and the
//    generator's earlier one), compared for medicines in SP, PMC: the whole
//    command's work, the private copy of the earlier edition included (goal:
//    under 2 s, and the memory the comparison takes under 150 MB: the
//    counters rss_growth_mb and peak_mb).
//  - Counter: a code looked up on an edition of 200,000 price rows (goal:
//    under 100 ms), with the lookup indices the schema upgrade adds and, side
//    by side, on a copy without them (every row read).
// Editions given instead of generated: FARQ_BENCH_ATUAL, FARQ_BENCH_ANTERIOR
// and FARQ_BENCH_BALCAO (copies are used; the originals are never changed).
#include "bench_edition.h"
#include "catalogue/edition.h"
#include "edition_generator.h"
#include "shell/database.h"
#include "variation/counter_price.h"
#include "variation/earlier_edition.h"
#include "variation/page_price.h"
#include "variation/price_variation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <fstream>
#include <memory>
#include <string>

using namespace farq;
using namespace farq::variation;

namespace {

double peakMb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;
}

double currentMb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

// CPU seconds of the whole process (every thread: the earlier edition's
// reader and the engine's own threads too), user and system.
double processCpuMs()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3)
           + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

struct Pair {
    QTemporaryDir currentDir;
    QTemporaryDir earlierDir;
    QString current;
    QString earlier;
    Edition edition;
};

Pair& pair()
{
    static std::unique_ptr<Pair> p = [] {
        auto x = std::make_unique<Pair>();
        gen::GeneratorOptions o;
        o.edition = 812;
        o.priceRows = 100000;
        x->current = bench::benchEdition(x->currentDir, qEnvironmentVariable("FARQ_BENCH_ATUAL"), o);
        gen::GeneratorOptions e = o;
        e.edition = 811;
        e.earlier = true;
        x->earlier = bench::benchEdition(x->earlierDir, qEnvironmentVariable("FARQ_BENCH_ANTERIOR"), e);
        x->edition.open(x->current);
        x->edition.upgrade();
        return x;
    }();
    return *p;
}

void BM_Variation(benchmark::State& state)
{
    Pair& p = pair();
    const double before = currentMb();
    std::size_t rows = 0;
    qint64 compared = 0;
    const double cpu = processCpuMs();
    for (auto _ : state) {
        EarlierEdition earlier(p.earlier, p.current);
        const auto result =
            compareEditions(earlier.edition(), p.edition, {.family = QLatin1Char('M'), .state = QStringLiteral("SP")});
        rows = result->rows.size();
        compared = result->comparedRows;
        benchmark::DoNotOptimize(rows);
    }
    state.counters["process_cpu_ms"] = (processCpuMs() - cpu) / double(state.iterations());
    state.counters["rows"] = double(rows);
    state.counters["compared"] = double(compared);
    state.counters["rss_growth_mb"] = peakMb() - before;
    state.counters["peak_mb"] = peakMb();
}
BENCHMARK(BM_Variation)->Unit(benchmark::kMillisecond)->Iterations(3);

// The reference measured side by side: one read of the current edition's
// medicine rows with their names, as any page that lists them all does.
void BM_ReadCurrentRows(benchmark::State& state)
{
    Pair& p = pair();
    const variation::FamilyPage& family = *findFamily(QLatin1Char('M'));
    std::size_t rows = 0;
    const double cpu = processCpuMs();
    for (auto _ : state) {
        auto cursor = p.edition.db().openCursor(familyRowsQuery(p.edition.db(), family, true));
        DataSet batch;
        rows = 0;
        while (cursor->fetch(batch, 2000))
            rows += batch.size();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["process_cpu_ms"] = (processCpuMs() - cpu) / double(state.iterations());
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_ReadCurrentRows)->Unit(benchmark::kMillisecond)->Iterations(3);

// The other read the comparison needs: the earlier edition's medicine rows,
// codes and prices only, from its private copy (made once, outside the
// timing; BM_EarlierCopy gives the copy's share).
void BM_ReadEarlierRows(benchmark::State& state)
{
    Pair& p = pair();
    const variation::FamilyPage& family = *findFamily(QLatin1Char('M'));
    EarlierEdition earlier(p.earlier, p.current);
    std::size_t rows = 0;
    const double cpu = processCpuMs();
    for (auto _ : state) {
        auto cursor = earlier.edition().db().openCursor(familyRowsQuery(earlier.edition().db(), family, false));
        DataSet batch;
        rows = 0;
        while (cursor->fetch(batch, 2000))
            rows += batch.size();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["process_cpu_ms"] = (processCpuMs() - cpu) / double(state.iterations());
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_ReadEarlierRows)->Unit(benchmark::kMillisecond)->Iterations(3);

// The private copy alone, for the share it takes.
void BM_EarlierCopy(benchmark::State& state)
{
    Pair& p = pair();
    const double cpu = processCpuMs();
    for (auto _ : state) {
        EarlierEdition earlier(p.earlier, p.current);
        benchmark::DoNotOptimize(earlier.edition().params().number);
    }
    state.counters["process_cpu_ms"] = (processCpuMs() - cpu) / double(state.iterations());
}
BENCHMARK(BM_EarlierCopy)->Unit(benchmark::kMillisecond)->Iterations(3);

struct Counter {
    QTemporaryDir dir;
    QTemporaryDir plainDir;
    Edition indexed; // upgraded: the lookup indices
    Edition plain;   // never upgraded: no lookup index
    QString ean, tiss, code;
};

Counter& counter()
{
    static std::unique_ptr<Counter> c = [] {
        auto x = std::make_unique<Counter>();
        gen::GeneratorOptions o;
        o.edition = 812;
        o.priceRows = 200000;
        o.sharedEan = true;
        const QString path = bench::benchEdition(x->dir, qEnvironmentVariable("FARQ_BENCH_BALCAO"), o);
        const QString plain = x->plainDir.filePath(QStringLiteral("FARQDB.GDB"));
        QFile::copy(path, plain);
        x->indexed.open(path);
        x->indexed.upgrade();
        x->plain.open(plain);
        // A row near the end of the table, so that a scan reads nearly all.
        const DataSet last = x->indexed.db().query(QStringLiteral(
            "select first 1 skip 150000 FARPRELABOR, FARPREMEDIC, FARPREAPRE, FARPREEAN, FARPRESTISS from FARPRECOS"));
        const Row r = last.row(0);
        x->ean = r.text(QStringLiteral("FARPREEAN")).trimmed();
        x->tiss = r.text(QStringLiteral("FARPRESTISS")).trimmed();
        x->code = r.text(QStringLiteral("FARPRELABOR")).trimmed() + QLatin1Char('.')
                  + r.text(QStringLiteral("FARPREMEDIC")).trimmed() + QLatin1Char('.')
                  + r.text(QStringLiteral("FARPREAPRE")).trimmed();
        return x;
    }();
    return *c;
}

void BM_Counter(benchmark::State& state, bool indexed, int which)
{
    Counter& c = counter();
    Edition& e = indexed ? c.indexed : c.plain;
    const QString code = which == 0   ? c.ean
                         : which == 1 ? c.tiss
                         : which == 2 ? c.code
                                      : QStringLiteral("7899999999999");
    std::size_t found = 0;
    for (auto _ : state) {
        found = findByCode(e, code, QStringLiteral("SP")).size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["found"] = double(found);
}
BENCHMARK_CAPTURE(BM_Counter, ean_indexed, true, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Counter, tiss_indexed, true, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Counter, code_indexed, true, 2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Counter, unknown_indexed, true, 3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Counter, ean_without_index, false, 0)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_Counter, unknown_without_index, false, 3)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    EditionDatabase::prepareClientEnvironment();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

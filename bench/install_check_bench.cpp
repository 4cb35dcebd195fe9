// What checking a new edition whole costs before it replaces the edition in
// use, on an edition of 100,000 price rows, side by side: the engine's own
// validation (what the installation runs: every page of every table and
// index read and checked), reading every record of every table through the
// client (the other way to read everything, which misses damaged indexes),
// the row counts the installation read before (which miss records damaged
// inside their pages), and the copy of the file the installation makes
// anyway.
//
// FARQ_BENCH_EDITION: an edition generated before (gerar-edicao --linhas
// 100000 --edicao 812 FILE) instead of generating one here.
#include "bench_edition.h"
#include "catalogue/schema.h"
#include "edition_generator.h"
#include "shell/database.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

using namespace farq;

namespace {

struct Fixture {
    QTemporaryDir dir;
    QString path;
};

Fixture& fixture()
{
    static std::unique_ptr<Fixture> f = [] {
        auto x = std::make_unique<Fixture>();
        x->path = bench::codedBenchEdition(x->dir, 100000);
        return x;
    }();
    return *f;
}

void BM_EngineValidation(benchmark::State& state)
{
    const QString path = fixture().path;
    for (auto _ : state) {
        const QStringList lines = EditionDatabase::validateFile(path);
        if (!lines.join('\n').contains(QLatin1String("Validation finished")))
            state.SkipWithError("the validation did not finish");
        benchmark::DoNotOptimize(lines.size());
    }
}
BENCHMARK(BM_EngineValidation)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadEveryRecord(benchmark::State& state)
{
    EditionDatabase db;
    db.connect(fixture().path);
    std::size_t rows = 0;
    for (auto _ : state) {
        rows = 0;
        for (const QString& table : schema::tableNames()) {
            auto cursor = db.openCursor(QStringLiteral("select * from ") + table);
            DataSet batch;
            while (cursor->fetch(batch, 2000))
                rows += batch.size();
        }
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_ReadEveryRecord)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RowCounts(benchmark::State& state)
{
    EditionDatabase db;
    db.connect(fixture().path);
    for (auto _ : state)
        for (const QString& table : schema::tableNames())
            benchmark::DoNotOptimize(db.query(QStringLiteral("select count(*) from ") + table).size());
}
BENCHMARK(BM_RowCounts)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CopyOfTheFile(benchmark::State& state)
{
    const QString path = fixture().path;
    const QString copy = fixture().dir.filePath(QStringLiteral("copia.gdb"));
    for (auto _ : state) {
        QFile::remove(copy);
        benchmark::DoNotOptimize(QFile::copy(path, copy));
    }
    QFile::remove(copy);
}
BENCHMARK(BM_CopyOfTheFile)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();

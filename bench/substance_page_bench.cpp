// Speed of the substance page without filters on a generated coded edition of
// 100,000 price rows: fetching its rows, against writing the page from the
// database and showing it in the window (goal: at most 1.5 times the fetch),
// and writing its text file.
#include "bench_edition.h"
#include "catalogue/edition.h"
#include "catalogue/state_rules.h"
#include "consult/page_catalogue.h"
#include "consult/page_runner.h"
#include "consult/ui/UFarmaquiConsMediSubs.h"
#include "edition_generator.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

using namespace farq;
using namespace farq::consult;

namespace {

struct Fixture {
    QTemporaryDir dir;
    Edition edition;
    PageRequest request;
    const PageDescription* page = &medicinesBySubstance();
    QString sql;
};

Fixture& fixture()
{
    static std::unique_ptr<Fixture> f = [] {
        auto x = std::make_unique<Fixture>();
        // FARQ_BENCH_EDITION: an edition generated before (gerar-edicao
        // --edicao 812 --linhas 100000) instead of generating one (two minutes).
        x->edition.open(bench::codedBenchEdition(x->dir, 100000));
        x->edition.saveState(QStringLiteral("RJ")); // the oncological override in force
        x->request.fields = {{}, {}};               // both fields empty: every row
        x->request.state = price::savedStateRecord(x->edition.db());
        x->request.type = price::PriceType::PMC;
        x->sql = priceQuery(*x->page, x->request, x->edition.coded());
        return x;
    }();
    return *f;
}

void BM_FetchSubstanceRows(benchmark::State& state)
{
    Fixture& f = fixture();
    std::size_t rows = 0;
    for (auto _ : state) {
        const DataSet ds = f.edition.db().query(f.sql);
        rows = ds.size();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = double(rows);
}
// Wall time first, and the CPU of every thread of the process: the window's
// page is read, written and laid out on three threads at once.
BENCHMARK(BM_FetchSubstanceRows)->Unit(benchmark::kMillisecond)->Iterations(5)->MeasureProcessCPUTime()->UseRealTime();

// The page writer alone, from rows already read.
void BM_WriteSubstancePage(benchmark::State& state)
{
    Fixture& f = fixture();
    const DataSet rows = f.edition.db().query(f.sql);
    const price::OncologyContext onco = price::OncologyContext::load(f.edition.db(), f.request.state.estado);
    std::size_t lines = 0;
    for (auto _ : state) {
        const Page p = writePage(*f.page, f.request, rows, f.edition.crypt(), onco);
        lines = p.lines.size();
        benchmark::DoNotOptimize(lines);
    }
    state.counters["lines"] = double(lines);
}
BENCHMARK(BM_WriteSubstancePage)->Unit(benchmark::kMillisecond)->Iterations(5);

// "Executar" as the window runs it: the rows read, the page written and shown
// on the text page, laid out and painted.
void BM_SubstancePageWrittenAndShown(benchmark::State& state)
{
    Fixture& f = fixture();
    ui::SharedValues shared;
    ui::WindowContext context{f.edition, shared};
    TFFarConsMedSubs form(context);
    form.resize(1200, 800);
    form.show();
    QApplication::processEvents();
    for (auto _ : state) {
        form.execute();
        benchmark::DoNotOptimize(form.editor()->document()->size());
        QApplication::processEvents();
        form.editor()->viewport()->repaint();
    }
    state.counters["lines"] = double(form.editor()->document()->blockCount());
}
BENCHMARK(BM_SubstancePageWrittenAndShown)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// The written page put on the text page, laid out and painted.
void BM_ShowSubstancePage(benchmark::State& state)
{
    Fixture& f = fixture();
    const std::optional<Page> page = runPage(f.edition, *f.page, f.request);
    ui::SharedValues shared;
    ui::WindowContext context{f.edition, shared};
    TFFarConsMedSubs form(context);
    form.resize(1200, 800);
    form.show();
    form.execute();
    for (auto _ : state) {
        form.showPage(*page);
        benchmark::DoNotOptimize(form.editor()->document()->size());
        QApplication::processEvents();
        form.editor()->viewport()->repaint();
    }
}
BENCHMARK(BM_ShowSubstancePage)->Unit(benchmark::kMillisecond)->Iterations(3);

// "Gerar .txt" without filters: every row of the substance price table.
void BM_SubstanceTextList(benchmark::State& state)
{
    Fixture& f = fixture();
    const QString path = f.dir.filePath(QStringLiteral("substancias.txt"));
    for (auto _ : state) {
        const QString error = writeTextList(f.edition, *f.page, f.request, path);
        if (!error.isEmpty())
            state.SkipWithError(error.toStdString().c_str());
    }
}
BENCHMARK(BM_SubstanceTextList)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qEnvironmentVariable("QT_QPA_PLATFORM", QStringLiteral("offscreen")).toUtf8());
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    EditionDatabase::prepareClientEnvironment();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// Speed of the consultation pages on a coded edition with one product sold in
// 2,000 presentations: fetching the price rows, writing the page from them
// (goal: at most 1.5 times the fetch), and showing a 20,000-line page in the
// window (goal: under 1 s).
#include "bench_edition.h"
#include "catalogue/edition.h"
#include "catalogue/state_rules.h"
#include "consult/page_catalogue.h"
#include "consult/page_runner.h"
#include "consult/ui/consult_page.h"
#include "edition_generator.h"

#include <QApplication>
#include <QComboBox>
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

// Members are destroyed in reverse order, so the edition closes before the temporary folder
// holding its file is removed.
struct Fixture {
    QTemporaryDir dir;
    Edition edition;
    PageRequest request;
    const PageDescription* page = &medicinesByProduct();
    QString sql;
};

Fixture& fixture()
{
    // Built once, on the first call, by the first benchmark that runs; every later benchmark
    // reuses the same generated edition, and because each benchmark calls this before its timed
    // loop, the generation is never timed.
    static std::unique_ptr<Fixture> f = [] {
        auto x = std::make_unique<Fixture>();
        gen::GeneratorOptions o;
        o.edition = 812;
        o.bigProductPresentations = 2000;
        // The empty given path makes benchEdition generate the edition rather than copy one, so
        // FARQ_BENCH_EDITION has no effect here.
        x->edition.open(bench::benchEdition(x->dir, {}, o));
        x->request.fields = {{QStringLiteral("produto grande"), QString::fromLatin1(gen::known::kBigProduct)}};
        x->request.state = price::savedStateRecord(x->edition.db());
        x->request.type = price::PriceType::PMC;
        // The statement is built once, so the fetch benchmark times only the query and not the
        // building of its SQL.
        x->sql = priceQuery(*x->page, x->request, x->edition.coded());
        return x;
    }();
    return *f;
}

void BM_FetchPriceRows(benchmark::State& state)
{
    Fixture& f = fixture();
    std::size_t rows = 0;
    for (auto _ : state) {
        // Each iteration runs the whole query again; the counter keeps the row count of the last
        // one.
        const DataSet ds = f.edition.db().query(f.sql);
        rows = ds.size();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_FetchPriceRows)->Unit(benchmark::kMillisecond);

void BM_WritePage(benchmark::State& state)
{
    Fixture& f = fixture();
    // Rows and the oncological context are read once, before the loop, so the loop times only the
    // page writing; this is the figure the goal of at most 1.5 times the fetch compares.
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
BENCHMARK(BM_WritePage)->Unit(benchmark::kMillisecond);

// The whole page writer as the window runs it: rows, oncological context, page.
void BM_RunPageWriter(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        // runPage does the fetch, the context load and the writing in one call, so its time can be
        // checked against the two separate benchmarks added together.
        const std::optional<Page> p = runPage(f.edition, *f.page, f.request);
        benchmark::DoNotOptimize(p->lines.size());
    }
}
BENCHMARK(BM_RunPageWriter)->Unit(benchmark::kMillisecond);

// A page of about 20,000 lines: the big product's rows ten times over.
Page longPage()
{
    Fixture& f = fixture();
    const DataSet once = f.edition.db().query(f.sql);
    // The rows are copied in passes over the fetched rows until there are 20,000; the inner test
    // stops in the middle of a pass, so 2,000 rows give exactly ten full passes and 3,000 would
    // give six passes and two thirds.
    DataSet many(once.columns());
    while (many.size() < 20000)
        for (std::size_t i = 0; i < once.size() && many.size() < 20000; ++i) {
            std::vector<Value> v;
            for (int c = 0; c < once.columns().size(); ++c)
                v.push_back(once.at(i, c));
            many.appendRow(v);
        }
    const price::OncologyContext onco = price::OncologyContext::load(f.edition.db(), f.request.state.estado);
    return writePage(*f.page, f.request, many, f.edition.crypt(), onco);
}

void BM_ShowLongPageInWindow(benchmark::State& state)
{
    Fixture& f = fixture();
    // The page is written before the loop, so only showing it in the window is timed.
    const Page page = longPage();
    ui::SharedValues shared;
    ui::WindowContext context{f.edition, shared};
    ui::ConsultPage form(context, *f.page);
    form.resize(1200, 800);
    form.show();
    form.execute(); // the result screen
    for (auto _ : state) {
        form.showPage(page);
        // Until the page is laid out and painted.
        benchmark::DoNotOptimize(form.editor()->document()->size());
        // Pending layout and paint events are delivered, then the viewport is painted at once, so
        // the iteration ends only after the page is on screen.
        QApplication::processEvents();
        form.editor()->viewport()->repaint();
    }
    state.counters["lines"] = double(page.lines.size());
}
// Five fixed iterations, since each one lays out and paints a very long page.
BENCHMARK(BM_ShowLongPageInWindow)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    // An existing QT_QPA_PLATFORM is kept; otherwise offscreen lets the window benchmark run
    // without a display. It has to be set before QApplication is constructed.
    qputenv("QT_QPA_PLATFORM", qEnvironmentVariable("QT_QPA_PLATFORM", QStringLiteral("offscreen")).toUtf8());
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    // Called before any benchmark runs, and so before the fixture opens the edition.
    EditionDatabase::prepareClientEnvironment();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

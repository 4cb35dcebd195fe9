// The edition served by a Firebird server over loopback TCP against the same
// edition opened embedded, side by side in one run: a consultation page (the
// product with 2,000 presentations; goal: served at most 1.3 times embedded)
// and the medicines export of about 100,000 rows (goal: at most 1.5 times).
// The server is one of the benchmark's own (the tests' private root: never
// the machine's service). The ratios are printed at the end.
//
//   bench_server [--benchmark_repetitions=N]
#include "bench_edition.h"
#include "catalogue/edition.h"
#include "catalogue/state_rules.h"
#include "consult/page_catalogue.h"
#include "consult/page_runner.h"
#include "edition_generator.h"
#include "export/export_writer.h"
#include "support/firebird_server.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>

using namespace farq;

namespace {

struct Fixture {
    QTemporaryDir dir;
    test::FirebirdServer server;
    Edition embedded;
    Edition served;
    QString servedFile;
};

Fixture& fixture()
{
    static std::unique_ptr<Fixture> f = [] {
        auto x = std::make_unique<Fixture>();
        gen::GeneratorOptions o;
        o.edition = 812;
        o.priceRows = 167000;
        o.bigProductPresentations = 2000;
        const QString file = bench::benchEdition(x->dir, {}, o);
        {
            // Upgraded once, before the copy: both read the same bytes.
            Edition e;
            e.open(file);
            e.upgrade();
        }
        x->servedFile = x->dir.filePath(QStringLiteral("SERVIDA.GDB"));
        QFile::copy(file, x->servedFile);
        QString error;
        if (!x->server.start(&error)) {
            std::fprintf(stderr, "o servidor não subiu: %s\n", qPrintable(error));
            std::exit(2);
        }
        x->embedded.open(file);
        x->served.open(x->server.remote(x->servedFile), {QLatin1String(test::FirebirdServer::kAdmin),
                                                         QLatin1String(test::FirebirdServer::kAdminPassword)});
        return x;
    }();
    return *f;
}

Edition& editionOf(const benchmark::State& state)
{
    return state.range(0) == 0 ? fixture().embedded : fixture().served;
}

void BM_Page(benchmark::State& state)
{
    Edition& edition = editionOf(state);
    consult::PageRequest request;
    request.fields = {{QStringLiteral("produto grande"), QString::fromLatin1(gen::known::kBigProduct)}};
    request.state = price::savedStateRecord(edition.db());
    request.type = price::PriceType::PMC;
    std::size_t lines = 0;
    for (auto _ : state) {
        const std::optional<consult::Page> p = consult::runPage(edition, consult::medicinesByProduct(), request);
        lines = p ? p->lines.size() : 0;
        benchmark::DoNotOptimize(lines);
    }
    state.counters["linhas"] = double(lines);
    state.SetLabel(state.range(0) == 0 ? "embarcado" : "servidor");
}
BENCHMARK(BM_Page)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_Export(benchmark::State& state)
{
    Edition& edition = editionOf(state);
    exporter::ExportJob job(edition, QLatin1Char('M'), false);
    const exporter::ExportRequest request = job.defaults();
    const QString file = fixture().dir.filePath(QStringLiteral("medicamentos-%1.txt").arg(state.range(0)));
    qint64 rows = 0;
    for (auto _ : state) {
        const exporter::ExportOutcome o = job.writeFile(request, file);
        if (!o.ok()) {
            state.SkipWithError(qPrintable(o.message));
            return;
        }
        rows = o.rows;
    }
    state.counters["linhas"] = double(rows);
    state.SetLabel(state.range(0) == 0 ? "embarcado" : "servidor");
}
BENCHMARK(BM_Export)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

// Prints the served/embedded ratio of each benchmark after the table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.run_type != Run::RT_Iteration)
                continue;
            // "BM_Export/1/iterations:3": the name, then 0 embedded or 1 served.
            const std::string name = r.benchmark_name();
            const std::size_t slash = name.find('/');
            if (slash == std::string::npos || slash + 1 >= name.size())
                continue;
            times_[name.substr(0, slash)][name[slash + 1] == '1'] = r.GetAdjustedRealTime();
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (const auto& [name, t] : times_)
            if (t[0] > 0 && t[1] > 0)
                std::printf("%s: servidor/embarcado = %.2f (%.1f ms / %.1f ms)\n", name.c_str(), t[1] / t[0], t[1],
                            t[0]);
    }

private:
    std::map<std::string, std::array<double, 2>> times_;
};

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    EditionDatabase::prepareClientEnvironment();
    benchmark::Initialize(&argc, argv);
    fixture();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

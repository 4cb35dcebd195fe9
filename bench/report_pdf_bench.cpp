// The price report of every medicine as text and as PDF, side by side in one
// run: the PDF painted glyph by glyph (as every PDF was made before) and the
// PDF written straight as text. Wall and CPU time of the whole process:
//
//   FARQ_BENCH_EDITION=/var/tmp/e100k.gdb bench_report_pdf [benchmark flags]
//
// Without FARQ_BENCH_EDITION a coded edition (812) of 30,000 price rows is
// generated in a temporary folder. Each benchmark makes the whole report
// (rows, decoding, prices, ordering, lines) and then its text or its PDF;
// the text and the new PDF make only the lines they write.
// At the end the ratios of each PDF to the text are printed from the
// medians (or the means without repetitions), in wall and in CPU time.
#include "bench_edition.h"
#include "edition_generator.h"

#include "catalogue/edition.h"
#include "print/pdf_writer.h"
#include "reports/price_report.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

using namespace farq;

namespace {

struct Fixture {
    QTemporaryDir dir;
    Edition edition;
    reports::ReportOptions options{.state = QStringLiteral("SP")};
};

Fixture& fixture()
{
    static std::unique_ptr<Fixture> f = [] {
        auto x = std::make_unique<Fixture>();
        x->edition.open(bench::codedBenchEdition(x->dir, 30000));
        x->edition.upgrade();
        return x;
    }();
    return *f;
}

reports::PriceReport report(Fixture& f, benchmark::State& state, reports::ReportParts parts)
{
    std::optional<reports::PriceReport> r = reports::runReport(f.edition, f.options, QLocale(), {}, parts);
    if (!r)
        state.SkipWithError("relatório cancelado");
    return r.value_or(reports::PriceReport{});
}

// The report and its text (title and lines).
void BM_ReportText(benchmark::State& state)
{
    Fixture& f = fixture();
    qsizetype size = 0;
    for (auto _ : state) {
        const reports::PriceReport r = report(f, state, reports::ReportParts::Text);
        size = reports::reportText(r).size();
        benchmark::DoNotOptimize(size);
    }
    state.counters["chars"] = double(size);
}
BENCHMARK(BM_ReportText)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void pdf(benchmark::State& state, print::PdfRoute route, reports::ReportParts parts)
{
    Fixture& f = fixture();
    int pages = 0;
    qsizetype bytes = 0;
    for (auto _ : state) {
        const reports::PriceReport r = report(f, state, parts);
        const print::PdfDocument d = print::renderPdf(reports::reportPrintJob(r, QDate(2026, 12, 1)), {}, {}, route);
        if (!d.error.isEmpty())
            state.SkipWithError(d.error.toStdString().c_str());
        pages = d.pages;
        bytes = d.bytes.size();
    }
    state.counters["pages"] = double(pages);
    state.counters["bytes"] = double(bytes);
}

// The report (text and print lines, as it was made for any use) and its PDF
// painted glyph by glyph: the PDF as it was.
void BM_ReportPdfPainted(benchmark::State& state) { pdf(state, print::PdfRoute::Painted, reports::ReportParts::Both); }
BENCHMARK(BM_ReportPdfPainted)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// The report with its print lines alone and its PDF written as text: the
// PDF as the command line makes it now.
void BM_ReportPdf(benchmark::State& state) { pdf(state, print::PdfRoute::Text, reports::ReportParts::Print); }
BENCHMARK(BM_ReportPdf)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// Keeps each benchmark's wall and CPU time per iteration (the median of the
// repetitions when there are any) for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> wall, cpu;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.error_occurred)
                continue;
            const std::string name = r.run_name.function_name;
            const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
            if (median || (r.run_type == Run::RT_Iteration && r.repetitions <= 1)) {
                wall[name] = r.GetAdjustedRealTime();
                cpu[name] = r.GetAdjustedCPUTime();
            }
        }
    }
};

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qEnvironmentVariable("QT_QPA_PLATFORM", QStringLiteral("offscreen")).toUtf8());
    QGuiApplication app(argc, argv);
    EditionDatabase::prepareClientEnvironment();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto ratio = [&](const char* what, const char* a, const char* b) {
        if (reporter.cpu.count(a) && reporter.cpu.count(b) && reporter.cpu[b] > 0)
            std::printf("%s: %.2f (tempo real), %.2f (CPU)\n", what, reporter.wall[a] / reporter.wall[b],
                        reporter.cpu[a] / reporter.cpu[b]);
    };
    ratio("razão PDF pintado / texto", "BM_ReportPdfPainted", "BM_ReportText");
    ratio("razão PDF em texto / texto", "BM_ReportPdf", "BM_ReportText");
    ratio("razão PDF em texto / PDF pintado", "BM_ReportPdf", "BM_ReportPdfPainted");
    benchmark::Shutdown();
    return 0;
}

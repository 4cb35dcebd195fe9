// Speed of printing a long page: laying out the pages of a job (what the
// preview does before it shows anything) and making its PDF.
#include "print/pdf_writer.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

using namespace farq::print;

namespace {

// Builds a job of the given form with a fixed edition number and date, and with the requested
// number of synthetic price lines.
PrintJob longJob(const char* form, int lines)
{
    PrintJob job;
    job.form = findPrintForm(QString::fromLatin1(form));
    job.editionNumber = 812;
    job.date = QDate(2026, 11, 1);
    // Each description is padded with dots to 87 characters, then the 12-character price is added,
    // so every line is 99 characters wide.
    for (int i = 0; i < lines; ++i)
        job.lines << QStringLiteral("   Cápsula gelatinosa dura %1 mg, caixa com 30 unidades")
                             .arg(i)
                             .leftJustified(87, QLatin1Char('.'))
                         + QStringLiteral("    1.234,56");
    return job;
}

void BM_PageCount(benchmark::State& state, const char* form)
{
    // The job is built outside the loop; the line count comes from the benchmark argument.
    const PrintJob job = longJob(form, int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(pageCount(job));
    // Items are lines, so the rate is reported in lines per second.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_RenderPdf(benchmark::State& state, const char* form)
{
    const PrintJob job = longJob(form, int(state.range(0)));
    int pages = 0;
    for (auto _ : state)
        pages = renderPdf(job).pages;
    // The page count comes from the last render.
    state.counters["pages"] = pages;
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Each form is measured at 5,000 and 20,000 lines, under the labels portrait and landscape.
BENCHMARK_CAPTURE(BM_PageCount, portrait, "QRP")->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PageCount, landscape, "qrpZF")->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RenderPdf, portrait, "QRP")->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RenderPdf, landscape, "qrpZF")->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The offscreen platform is used only when none is set, and it must be set before
    // QGuiApplication is constructed.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

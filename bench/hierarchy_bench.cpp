// Speed of the material hierarchy window on a large edition (60,000 price
// rows): the path query, which runs at every key typed in the keyword (goal:
// well under the ~100 ms between two keys); the query that marks the nodes
// with materials, which reads every price row and so runs once when the
// window opens; and a node's page.
#include "bench_edition.h"
#include "catalogue/edition.h"
#include "consult/hierarchy_page.h"
#include "edition_generator.h"
#include "shell/database.h"

#include <QCoreApplication>
#include <QElapsedTimer>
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
};

Fixture& fixture()
{
    static std::unique_ptr<Fixture> f = [] {
        auto x = std::make_unique<Fixture>();
        gen::GeneratorOptions o;
        o.edition = 812;
        o.priceRows = 60000;
        o.hierarchyRows = true;
        x->edition.open(bench::benchEdition(x->dir, {}, o));
        return x;
    }();
    return *f;
}

void BM_LoadPaths(benchmark::State& state, const char* keyword)
{
    Fixture& f = fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(loadPaths(f.edition.db(), QString::fromUtf8(keyword)).size());
}
BENCHMARK_CAPTURE(BM_LoadPaths, every_path, "")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadPaths, keyword, "d'água")->Unit(benchmark::kMillisecond);

void BM_NodesWithMaterials(benchmark::State& state)
{
    Fixture& f = fixture();
    std::size_t nodes = 0;
    for (auto _ : state) {
        nodes = std::size_t(nodesWithMaterials(f.edition.db()).size());
        benchmark::DoNotOptimize(nodes);
    }
    state.counters["nodes"] = double(nodes);
}
BENCHMARK(BM_NodesWithMaterials)->Unit(benchmark::kMillisecond);

// A double click: the node's rows and its page.
void BM_NodePage(benchmark::State& state)
{
    Fixture& f = fixture();
    const std::optional<HierarchyNode> node = findNode(loadPaths(f.edition.db()), 3, 3);
    const PageData data = loadPageData(f.edition, materialHierarchy());
    const PageRequest request = nodeRequest(*node, data);
    std::size_t lines = 0;
    for (auto _ : state) {
        lines = runNodePage(f.edition, *node, request)->lines.size();
        benchmark::DoNotOptimize(lines);
    }
    state.counters["lines"] = double(lines);
}
BENCHMARK(BM_NodePage)->Unit(benchmark::kMillisecond);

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

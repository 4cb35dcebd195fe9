// Speed of the price choice over the rows of a page, and of the oncological
// decision read once per run against asking the edition about every row.
#include "catalogue/edition.h"
#include "catalogue/price_rule.h"
#include "edition_generator.h"
#include "shell/database.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QStringList>
#include <QTemporaryDir>

using namespace farq;
using namespace farq::price;

namespace {

constexpr int kRows = 1000;

// The folder is declared before the connection, so the connection is destroyed first and the file
// is removed last.
struct Bench {
    QTemporaryDir dir;
    EditionDatabase db;
    DataSet rows;
    StateRecord state;
    Bench()
    {
        gen::GeneratorOptions o;
        // Only the row count is set; the edition number keeps the generator's default.
        o.priceRows = kRows;
        const QString path = dir.filePath(QStringLiteral("FARQDB.GDB"));
        gen::generateEdition(path, o);
        db.connect(path);
        // All price rows are held in memory, so the price loop below reads nothing from the
        // database.
        rows = db.query(QStringLiteral("select * from FARPRECOS"));
        state = stateFromRow(db.query(QStringLiteral("select * from FARESTADOS where ESTADO = 'GO'")).row(0));
    }
};

Bench& bench()
{
    static Bench b;
    return b;
}

void BM_CalculaPreco(benchmark::State& st)
{
    Bench& b = bench();
    // The argument is the Variant converted to int when the benchmark was registered, converted
    // back here.
    const auto variant = static_cast<Variant>(st.range(0));
    // The context is loaded once, outside the loop, as a run loads it once.
    const OncologyContext ctx = OncologyContext::load(b.db, b.state.estado);
    PriceRequest req;
    for (auto _ : st) {
        for (const Row row : b.rows)
            benchmark::DoNotOptimize(CalculaPreco(row, b.state, req, variant, ctx));
    }
    // Items are rows: three iterations over 1,000 rows report 3,000 items, so the rate shown is
    // per row.
    st.SetItemsProcessed(st.iterations() * qint64(b.rows.size()));
}
BENCHMARK(BM_CalculaPreco)
    ->Arg(int(Variant::MedicinesByProduct))
    ->Arg(int(Variant::MaterialsByProduct))
    ->Arg(int(Variant::PriceReport))
    ->Arg(int(Variant::Export));

// What a run costs for the oncological decision: one context per run...
void BM_OncologyContextLoad(benchmark::State& st)
{
    Bench& b = bench();
    for (auto _ : st)
        benchmark::DoNotOptimize(OncologyContext::load(b.db, b.state.estado));
}
BENCHMARK(BM_OncologyContextLoad)->Unit(benchmark::kMillisecond);

// ...against the state look-up and the substance count for every row.
void BM_OncologyTwoQueriesPerRow(benchmark::State& st)
{
    Bench& b = bench();
    // The medicine code of each row is quoted and appended to this text, giving one count query
    // per row.
    const QString count = QStringLiteral(
        "SELECT\n      COUNT(farsubstancias.oncologico)  ACHEI\nFROM farsubstancias INNER join "
        "farmedicamentosubstancias\nON farsubstancias.farsubcodigo = farmedicamentosubstancias.farmedsubcodigosub\n"
        "INNER JOIN farmedicamentos ON farmedicamentosubstancias.farmedsubcodigomed = farmedicamentos.farmedcodigo\n"
        "WHERE farsubstancias.oncologico = 'S'\nAND farmedicamentos.farmedcodigo = ");
    for (auto _ : st) {
        int found = 0;
        for (const Row row : b.rows) {
            // The result is thrown away; only the cost of asking for the state again on every row
            // is measured.
            b.db.query(oncologyStateQuery(b.state.estado));
            // A row counts as oncological when its medicine has at least one substance marked 'S'.
            found += b.db.query(count + sqlQuote(row.text(QStringLiteral("FARPREMEDIC"))))
                         .row(0)
                         .integer(QStringLiteral("ACHEI"))
                     > 0;
        }
        benchmark::DoNotOptimize(found);
    }
    st.SetItemsProcessed(st.iterations() * qint64(b.rows.size()));
}
// Three fixed iterations, since each one sends two queries for every one of the 1,000 rows.
BENCHMARK(BM_OncologyTwoQueriesPerRow)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Runs before the first benchmark builds Bench and connects.
    EditionDatabase::prepareClientEnvironment();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

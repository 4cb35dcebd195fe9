/*
 * Builds a complete edition database file filled with invented laboratories, products,
 * presentations, substances, states, a category hierarchy and price rows, all drawn from a
 * Mersenne Twister seeded from the options, so the same options give the same content.
 * Generator::run creates the schema in a hidden file and then runs fixed steps: planCatalogue
 * fills in-memory vectors, with option-driven plan functions appending hand-made rows, and the
 * write steps turn those vectors into table rows. Price rows refer to laboratories, products and
 * presentations by vector index, so every write step depends on the plan staying as built.
 * earlierChange lets an "earlier" run drop or reprice rows deterministically, and
 * writeChangeListCases adds fixed rows to the change lists.
 */
#include "edition_generator.h"

#include "catalogue/schema.h"
#include "shell/cipher.h"
#include "shell/codec.h"
#include "shell/database.h"
#include "shell/interruption.h"
#include "shell/output_file.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <tuple>
#include <vector>

namespace farq::gen {
namespace {

// One FARESTADOS row: the state code, its name, its rate in percent, a generics rate (nonzero only
// for MG in kStates) that only the current layout writes, and the "S"/"N" oncological flag.
struct StateDef {
    const char* uf;
    const char* name;
    double rate;
    double genericRate;
    const char* onco;
};

// Every state with its rate: MG with its generics rate, ZF (whose rate is
// also one of the rates), a 17.5 %, a 19 %, an exempting state, a 12 % and a
// 0 % one, and a rate that matches no price column (25 %).
const StateDef kStates[] = {
    {"AC", "Acre", 17, 0, "N"},
    {"AL", "Alagoas", 18, 0, "N"},
    {"AM", "Amazonas", 18, 0, "N"},
    {"AP", "Amapá", 18, 0, "N"},
    {"BA", "Bahia", 18, 0, "N"},
    {"CE", "Ceará", 18, 0, "N"},
    {"DF", "Distrito Federal", 18, 0, "N"},
    {"ES", "Espírito Santo", 17, 0, "N"},
    {"GO", "Goiás", 17, 0, "S"},
    {"MA", "Maranhão", 18, 0, "N"},
    {"MG", "Minas Gerais", 18, 12, "N"},
    {"MS", "Mato Grosso do Sul", 17, 0, "N"},
    {"MT", "Mato Grosso", 17, 0, "N"},
    {"PA", "Pará", 17, 0, "N"},
    {"PB", "Paraíba", 18, 0, "N"},
    {"PE", "Pernambuco", 18, 0, "N"},
    {"PI", "Piauí", 18, 0, "N"},
    {"PR", "Paraná", 19, 0, "N"},
    {"RJ", "Rio de Janeiro", 20, 0, "S"},
    {"RN", "Rio Grande do Norte", 18, 0, "N"},
    {"RO", "Rondônia", 17.5, 0, "N"},
    {"RR", "Roraima", 17, 0, "N"},
    {"RS", "Rio Grande do Sul", 17, 0, "N"},
    {"SC", "Santa Catarina", 17, 0, "N"},
    {"SE", "Sergipe", 18, 0, "N"},
    {"SP", "São Paulo", 18, 0, "N"},
    {"TO", "Tocantins", 18, 0, "N"},
    {"ZF", "Zona Franca de Manaus", 18, 0, "N"},
    {"XD", "Exportação (isento)", 0, 0, "N"},
    {"XT", "Tributação especial", 12, 0, "N"},
    {"XV", "Alíquota vinte e cinco", 25, 0, "N"},
};

// Laboratories take stem i % 20 with their index appended, so the order of this list decides each
// generated laboratory's name.
const char* const kLabStems[] = {"Farmacêutica São João",
                                 "Indústria Química Paulista",
                                 "Laboratório Catarinense",
                                 "Medquímica Indústria",
                                 "Biolab Sanus",
                                 "Cristália Produtos",
                                 "União Química",
                                 "Hipolabor Farmacêutica",
                                 "Teuto Brasileiro",
                                 "Prati Donaduzzi",
                                 "Eurofarma Laboratórios",
                                 "Neo Química",
                                 "Blau Farmacêutica",
                                 "Halex Istar",
                                 "Baxter Hospitalar",
                                 "B. Braun Brasil",
                                 "Fresenius Kabi",
                                 "Cirúrgica Fernandes",
                                 "Descarpack Descartáveis",
                                 "Lamedid Comercial"};
// Indices 0 to 5 name the first six products directly, and index 10 is product 1's stem, so moving
// entries renames the well-known products.
const char* const kMedicineStems[] = {"Amoxicilina Triidratada",
                                      "Dipirona Sódica",
                                      "Paracetamol",
                                      "Ácido Acetilsalicílico",
                                      "Cloridrato de Metformina",
                                      "Losartana Potássica",
                                      "Omeprazol",
                                      "Sinvastatina",
                                      "Captopril",
                                      "Azitromicina Di-hidratada",
                                      "Ciclofosfamida",
                                      "Metotrexato Sódico",
                                      "Cisplatina",
                                      "Fluoruracila",
                                      "Dexametasona",
                                      "Prednisona",
                                      "Ibuprofeno",
                                      "Diclofenaco de Potássio",
                                      "Cefalexina Monoidratada",
                                      "Ondansetrona"};
const char* const kMaterialStems[] = {"Cateter Intravenoso",    "Seringa Descartável", "Agulha Hipodérmica",
                                      "Luva Cirúrgica Estéril", "Equipo Macrogotas",   "Compressa de Gaze",
                                      "Sonda Uretral",          "Atadura de Crepom",   "Máscara Cirúrgica Tripla",
                                      "Fio de Sutura Nylon"};
const char* const kSolutionStems[] = {"Solução Fisiológica", "Soro Glicosado",     "Ringer com Lactato",
                                      "Água para Injeção",   "Solução de Manitol", "Bicarbonato de Sódio"};
const char* const kPresentationStems[] = {
    "Comprimido revestido", "Cápsula gelatinosa dura",   "Solução injetável",   "Suspensão oral",
    "Frasco-ampola",        "Pó para solução injetável", "Creme dermatológico", "Unidade estéril",
    "Bolsa plástica",       "Caixa com envelopes"};
// Index i is substance code i + 1 in the tables; product substance lists hold these 0-based
// indices, and the oncological range tested by oncologicalSubstance relies on this order.
const char* const kSubstanceNames[] = {"Amoxicilina",
                                       "Dipirona",
                                       "Paracetamol",
                                       "Ácido acetilsalicílico",
                                       "Metformina",
                                       "Losartana",
                                       "Omeprazol",
                                       "Sinvastatina",
                                       "Captopril",
                                       "Azitromicina",
                                       "Ciclofosfamida",
                                       "Metotrexato",
                                       "Cisplatina",
                                       "Fluoruracila",
                                       "Dexametasona",
                                       "Prednisona",
                                       "Ibuprofeno",
                                       "Diclofenaco",
                                       "Cefalexina",
                                       "Ondansetrona",
                                       "Cafeína",
                                       "Codeína",
                                       "Clavulanato de potássio",
                                       "Hidroclorotiazida"};
// Substances 10 to 13 (ciclofosfamida .. fluoruracila) are oncological.
bool oncologicalSubstance(int index) { return index >= 10 && index <= 13; }

// Declared ahead because the last step of run calls it while its definition comes after
// generateEdition.
void writeChangeListCases(EditionDatabase& db);

// A signal asked the program to end: the edition being built is dropped.
void stopIfAsked()
{
    // run checks this before each step, and the exception unwinds through run's Cleanup, which
    // deletes the half-built file.
    if (interruption::requested())
        throw DatabaseError(QStringLiteral("interrompido pelo sinal %1; nenhum arquivo foi gravado")
                                .arg(QLatin1String(interruption::signalName(interruption::signalNumber()))));
}

// Holds the plan of the whole edition in memory: labs, products, presentations and prices are
// vectors whose indices serve as references, and the plan functions only append, so indices taken
// earlier stay valid. After planning, only writeHierarchy and fileHierarchyRows change the plan,
// by setting the hierarchy node of products.
class Generator {
public:
    // coded is on for editions above 811: descriptions are then encoded by desc, and NOVA_ORDEM
    // gets sort positions instead of NULL (or 0 in price rows).
    Generator(const GeneratorOptions& o) : opt(o), rng(o.seed), coded(o.edition > 811) {}

    // The edition is built under a hidden name beside path and takes its
    // name only when complete: a failure or a signal (SIGTERM, Ctrl-C) leaves
    // no partial file, and an earlier file of that name as it was.
    void run(const QString& path)
    {
        const QFileInfo target(path);
        // The temporary name starts with a dot, sits in the target's own directory so the final
        // rename stays within one file system, and carries the process id so two processes
        // building the same path use different files.
        const QString building = target.absolutePath() + QStringLiteral("/.") + target.fileName()
                                 + QStringLiteral(".gerando-") + QString::number(QCoreApplication::applicationPid());
        // Removes any file of that name first, so the new database is not created over a leftover.
        QFile::remove(building);
        // Declared before db.create so that any exception from create onward runs its destructor:
        // it closes the connection, swallowing a DatabaseError because a destructor must not throw
        // during unwinding, then deletes the temporary file. done is set only after the rename
        // succeeds.
        struct Cleanup {
            EditionDatabase& db;
            const QString& file;
            bool done = false;
            ~Cleanup()
            {
                if (done)
                    return;
                try {
                    db.disconnect();
                } catch (const DatabaseError&) {
                }
                QFile::remove(file);
            }
        } cleanup{db, building};
        db.create(building);
        // The write steps must match the layout chosen here: writeStates and priceInsert add their
        // extra columns only when oldLayout is false.
        for (const QString& s : schema::createStatements(opt.oldLayout ? schema::Layout::Old : schema::Layout::Current))
            db.execute(s);
        // The order is required: planning precedes every write; laboratories are written after
        // planning because add sets their med/mat/sol flags; fileHierarchyRows must follow
        // writeHierarchy, which would otherwise overwrite the nodes it sets; and writePrices comes
        // after both, so FARPREHIERARQUIA carries the final nodes.
        const std::function<void()> steps[] = {
            [&] { planCatalogue(); },
            [&] { writeParams(); },
            [&] { writeStates(); },
            [&] { writeLaboratories(); },
            [&] { writeProducts(); },
            [&] { writePresentations(); },
            [&] { writeSubstances(); },
            [&] { writeHierarchy(); },
            [&] { fileHierarchyRows(); },
            [&] { writePrices(); },
            [&] { writeChanges(); },
            [&] {
                if (opt.changeListCases)
                    writeChangeListCases(db);
            },
        };
        // The interruption check runs before each step and once more after the last, so a signal
        // stops the build only at a step boundary.
        for (const auto& step : steps) {
            stopIfAsked();
            step();
        }
        stopIfAsked();
        // Closed before renaming so the file is finished when it appears under path.
        db.disconnect();
        // rename replaces an existing file at path in one step on POSIX systems. errno is read
        // right away, and the exception leaves Cleanup to delete the temporary file, so the
        // earlier file at path stays as it was.
        if (::rename(QFile::encodeName(building).constData(), QFile::encodeName(path).constData()) != 0)
            throw DatabaseError(
                QStringLiteral("não foi possível dar ao arquivo o nome %1: %2").arg(path, systemReason(errno)));
        // Only from here is the temporary file kept; every earlier exit, including a failed
        // rename, deletes it.
        cleanup.done = true;
    }

private:
    // med, mat and sol start false; the add lambda of planCatalogue sets the one matching each
    // product family the lab gets a price row for, and they become FARLABMED/MAT/SOL.
    struct Lab {
        QString code, name;
        bool med = false, mat = false, sol = false;
    };
    // family is 'M', 'I' or 'S'; substances holds 0-based indices into kSubstanceNames and stays
    // empty for non-medicines; hierarchy 0 means no node.
    struct Product {
        QString code, name;
        QChar family;
        bool restricted, parenteral, released;
        std::vector<int> substances;
        int hierarchy = 0;
        bool alwaysGeneric = false; // every row "S"
    };
    // qty may be 0; ipi is the IPI percent written to FARAPRIPI and to every price row of the
    // presentation.
    struct Presentation {
        QString code, name;
        double qty, ipi;
    };
    // Indices into labs, products and presentations, not their codes; add keeps each triple unique
    // across prices.
    struct Price {
        int lab, product, presentation;
    };

    GeneratorOptions opt;
    // The one random stream of the plan; priceValues reseeds it for each row and restores it, so
    // writing prices does not shift any other draw.
    std::mt19937 rng;
    bool coded;
    EditionDatabase db;
    std::vector<Lab> labs;
    std::vector<Product> products;
    std::vector<Presentation> presentations;
    std::vector<Price> prices;
    // Ids of FARHIERARQUIA nodes with no children, filled by writeHierarchy: the 18 third-level
    // nodes, then the last node of the deep chain.
    std::vector<int> leafNodes;

    // pick(n) returns 0 to n - 1 and needs n of at least 1; uniform returns values in [a, b);
    // chance(p) is true with probability p. Each call advances rng, so adding or removing a call
    // changes every later draw.
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
    double uniform(double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); }
    bool chance(double p) { return uniform(0, 1) < p; }

    // In coded editions a nonempty text is converted to CP1252 and encoded with a fresh key from
    // pick(256); plain editions and empty texts pass through without drawing from rng.
    QString desc(const QString& plain)
    {
        if (!coded || plain.isEmpty())
            return plain;
        return QString::fromLatin1(encodeDescription(toCp1252(plain), pick(256)));
    }

    // Gives each item its 1-based place when sorted by name; stable_sort keeps equal names in
    // vector order. Example: names B, A, B at indices 0, 1, 2 give {0: 2, 1: 1, 2: 3}.
    template <typename T>
    std::map<int, int> sortPositions(const std::vector<T>& items)
    {
        std::vector<int> idx(items.size());
        for (size_t i = 0; i < idx.size(); ++i)
            idx[i] = int(i);
        std::stable_sort(idx.begin(), idx.end(), [&](int a, int b) { return items[a].name < items[b].name; });
        std::map<int, int> pos;
        for (size_t i = 0; i < idx.size(); ++i)
            pos[idx[i]] = int(i) + 1;
        return pos;
    }

    void planCatalogue()
    {
        const int rows = std::max(opt.priceRows, 60);
        // Counts grow with rows but have floors: for rows = 60, labs 60 / 25 = 2 → 8, products 60
        // / 6 = 10 → 12 and presentations 60 / 3 = 20 → 30; for rows = 1000 they are 40, 166 and
        // 333.
        const int labCount = std::clamp(rows / 25, 8, 999);
        for (int i = 0; i < labCount; ++i) {
            Lab l;
            // Codes are zero-padded: lab 0 is "001", product 0 is "00001" and presentation 0 is
            // "0001".
            l.code = QStringLiteral("%1").arg(i + 1, 3, 10, QLatin1Char('0'));
            // Lab 0's name has an apostrophe; the others cycle the stems with their index
            // appended, so their names differ.
            if (i == 0)
                l.name = QStringLiteral("Laboratório D'Ávila Ltda.");
            else
                l.name = QStringLiteral("%1 %2").arg(QString::fromUtf8(kLabStems[i % std::size(kLabStems)])).arg(i);
            labs.push_back(l);
        }
        const int productCount = std::clamp(rows / 6, 12, 99999);
        for (int i = 0; i < productCount; ++i) {
            Product p;
            p.code = QStringLiteral("%1").arg(i + 1, 5, 10, QLatin1Char('0'));
            // The first six products are fixed and make no draw here: r is -1, and the conditional
            // operators below call pick only for i ≥ 6.
            const int r = i < 6 ? -1 : pick(100);
            // Products 3 and 4 are a material and a solution, and 0, 1, 2 and 5 are medicines; the
            // rest are medicines for r < 60, materials for 60 to 84 and solutions for 85 to 99.
            p.family = (i == 3)            ? QLatin1Char('I')
                       : (i == 4)          ? QLatin1Char('S')
                       : (i < 6 || r < 60) ? QLatin1Char('M')
                                           : (r < 85 ? QLatin1Char('I') : QLatin1Char('S'));
            const char* const* stems = p.family == QLatin1Char('M')   ? kMedicineStems
                                       : p.family == QLatin1Char('I') ? kMaterialStems
                                                                      : kSolutionStems;
            const size_t nStems = p.family == QLatin1Char('M')   ? std::size(kMedicineStems)
                                  : p.family == QLatin1Char('I') ? std::size(kMaterialStems)
                                                                 : std::size(kSolutionStems);
            // For i < 6 the stem index is i itself, except product 1, which takes medicine stem 10
            // and is then renamed below; the index is taken modulo the list's size.
            QString name = QString::fromUtf8(stems[(i < 6 ? (i == 1 ? 10 : i) : pick(int(nStems))) % nStems]);
            if (i == 1)
                name = QStringLiteral("Ciclofosfamida Monoidratada");
            // The appended index keeps the names of generated products apart.
            if (i >= 6)
                name += QStringLiteral(" %1").arg(i);
            // Products 5, 22, 39 and every 17th after them get a long tail on their names.
            if (i % 17 == 5)
                name += QStringLiteral(" de liberação prolongada para uso hospitalar exclusivo em "
                                       "ambiente controlado, conforme orientação médica especializada");
            p.name = name;
            // Every product makes these draws in this order whatever its index; parenteral draws
            // only for solutions, because && skips chance otherwise.
            p.restricted = chance(0.15);
            p.parenteral = p.family == QLatin1Char('S') && chance(0.5);
            p.released = chance(0.8);
            if (p.family == QLatin1Char('M')) {
                // Product 1 always starts with substance 10, an oncological one; the others draw
                // any of the 24.
                const int first = (i == 1) ? 10 : pick(int(std::size(kSubstanceNames)));
                p.substances.push_back(first);
                // A second substance, 1 to 5 places after the first and wrapping at 24, is kept
                // only when it is not oncological and the product is not 0 or 2, so those two keep
                // exactly one substance. Example: first 22 and pick 3 give (22 + 1 + 3) % 24 = 2.
                if (chance(0.3)) {
                    int second = (first + 1 + pick(5)) % int(std::size(kSubstanceNames));
                    if (i != 0 && i != 2 && !oncologicalSubstance(second))
                        p.substances.push_back(second);
                }
                // Among the first six products only product 1 may keep an oncological substance;
                // for i ≥ 6 the predicate is false and nothing is removed.
                if (i != 1)
                    p.substances.erase(std::remove_if(p.substances.begin(), p.substances.end(),
                                                      [&](int s) { return i < 6 && oncologicalSubstance(s); }),
                                       p.substances.end());
                // A medicine left without a substance gets substance 0, so each medicine planned
                // here has at least one.
                if (p.substances.empty())
                    p.substances.push_back(0);
            }
            products.push_back(p);
        }
        const int presCount = std::clamp(rows / 3, 30, 9999);
        for (int i = 0; i < presCount; ++i) {
            Presentation a;
            a.code = QStringLiteral("%1").arg(i + 1, 4, 10, QLatin1Char('0'));
            QString n = QString::fromUtf8(kPresentationStems[pick(int(std::size(kPresentationStems)))]);
            // Strength runs from 5 to 500 in steps of 5; a unit count of 0 still appears in the
            // name.
            const int strength = (1 + pick(100)) * 5;
            const int units = std::array{0, 1, 10, 20, 30, 60}[size_t(pick(6))];
            a.name = QStringLiteral("%1 %2 mg, caixa com %3 unidades").arg(n).arg(strength).arg(units);
            if (i % 23 == 7)
                a.name += QStringLiteral(" acondicionadas em embalagem hospitalar com identificação "
                                         "individual e lacre de segurança");
            // Presentations 3, 14, 25 and every 11th after them have quantity 0 whatever their
            // units; presentation 9 has IPI 150, and only the others draw an IPI.
            a.qty = (i % 11 == 3) ? 0.0 : units;
            a.ipi = (i == 9) ? 150.0 : std::array{0.0, 5.0, 12.0, 15.0}[size_t(pick(4))];
            presentations.push_back(a);
        }

        // Price rows: unique (lab, product, presentation).
        std::set<std::tuple<int, int, int>> used;
        // add drops a triple that is already planned, so callers may propose duplicates; a new row
        // is appended and marks its lab as selling that product's family. A caller that needs the
        // new row's index must check that prices grew.
        auto add = [&](int l, int p, int a) {
            if (used.insert({l, p, a}).second) {
                prices.push_back({l, p, a});
                if (products[size_t(p)].family == QLatin1Char('M'))
                    labs[size_t(l)].med = true;
                else if (products[size_t(p)].family == QLatin1Char('I'))
                    labs[size_t(l)].mat = true;
                else
                    labs[size_t(l)].sol = true;
            }
        };
        // The well-known products first.
        for (int l : {0, 1, 2})
            for (int k = 0; k < 3; ++k)
                add(l, 0, l * 3 + k);
        // Fixed rows: oncological product 1 by labs 0 and 3, product 2 by labs 1 and 2, material 3
        // by labs 0 and 4, and solution 4 by labs 5 and 0, each with its own presentation from 10
        // to 17.
        add(0, 1, 10);
        add(3, 1, 11);
        add(1, 2, 12);
        add(2, 2, 13);
        add(0, 3, 14);
        add(4, 3, 15);
        add(5, 4, 16);
        add(0, 4, 17);
        // Product 5 gets one row per k, cycling labs and presentations; past the least common
        // multiple of labCount and presCount the pairs repeat and add drops them (with 8 labs and
        // 30 presentations, after 120).
        for (int k = 0; k < opt.bigProductPresentations; ++k)
            add(k % labCount, 5, k % presCount);
        // Without big presentations, product 5 still gets one row: lab 6 with presentation 18.
        if (opt.bigProductPresentations == 0)
            add(6, 5, 18);
        // Random rows use products from 6 on only; guard caps the attempts at 20 per wanted row,
        // so a catalogue whose combinations run out still ends. With rows = 60 there are at most
        // 1200 attempts.
        int guard = 0;
        while (int(prices.size()) < rows && guard++ < rows * 20)
            add(pick(labCount), 6 + pick(productCount - 6), pick(presCount));
        // Option rows come after the random fill, so they add to rows instead of counting toward
        // it; none of these functions draws from rng.
        if (opt.layoutBoundaryRows)
            planBoundaryRows(add);
        if (opt.codeRows)
            planCodeRows(add);
        if (opt.hierarchyRows)
            planHierarchyRows(add);
        if (opt.reportRows)
            planReportRows(add);
        if (opt.laboratorySubstanceRows)
            planLaboratorySubstanceRows(add);
        // Gone rows are planned last and get the base counts, so they only combine base labs,
        // products from 6 on and base presentations.
        if (opt.earlier)
            planGoneRows(add, labCount, productCount, presCount);
    }

    // Rows the earlier edition lists and the later one does not: combinations
    // the later plan never made, chosen without drawing from the generator
    // (so that every other row stays as the later edition has it).
    template <typename Add>
    void planGoneRows(Add& add, int labCount, int productCount, int presCount)
    {
        // At least 3 rows, or one per 60 planned rows; e.g. 300 prices give 5.
        const int gone = std::max(3, int(prices.size()) / 60);
        // k walks a fixed pattern; a combination that is already planned does not count, and the
        // loop gives up after 50 tries per wanted row. Example: k = 2 with 8 labs, 12 products and
        // 30 presentations gives lab 2, product 6 + 14 % 6 = 8 and presentation 31 % 30 = 1.
        for (int k = 0, made = 0; made < gone && k < gone * 50; ++k) {
            const std::size_t before = prices.size();
            add(k % labCount, 6 + (k * 7) % (productCount - 6), (k * 13 + 5) % presCount);
            if (prices.size() > before)
                ++made;
        }
    }

    // Presentation names of exact lengths around the wrap limit L and the
    // leader width W of the product pages (L = W = 80; solutions L = 102, W = 78).
    template <typename Add>
    void planBoundaryRows(Add& add)
    {
        // nameOf pads the numbered label with "abcdefghij" and cuts it, so the name is exactly
        // length characters, and a blank at the cut end becomes 'x'. For length 77 and n = 1, the
        // 35-character label gets 42 padding letters.
        auto nameOf = [](int length, int n) {
            QString t = QStringLiteral("Apresentação de %1 caracteres nº %2 ").arg(length).arg(n);
            while (t.size() < length)
                t += QStringLiteral("abcdefghij");
            t.truncate(length);
            if (t.endsWith(QLatin1Char(' ')))
                t[length - 1] = QLatin1Char('x'); // no blank to trim at the end
            return t;
        };
        // Each definition adds one product with the given known code and one row per length, all
        // sold by lab 0.
        struct Def {
            const char* code;
            QChar family;
            const char* name;
            std::vector<int> lengths;
        } defs[] = {
            {known::kBoundaryMedicine, QLatin1Char('M'), "Medicamento de bordas de página", {77, 78, 155}},
            {known::kBoundaryMaterial, QLatin1Char('I'), "Material de bordas de página", {77, 78, 155}},
            {known::kBoundarySolution, QLatin1Char('S'), "Solução de bordas de página", {75, 76, 99, 100, 176}},
        };
        // n runs across all three products, so the presentation codes go from B001 to B011 without
        // repeats.
        int n = 0;
        for (const Def& d : defs) {
            Product p;
            p.code = QString::fromLatin1(d.code);
            p.name = QString::fromUtf8(d.name);
            p.family = d.family;
            p.restricted = false;
            p.parenteral = false;
            p.released = true;
            if (d.family == QLatin1Char('M'))
                p.substances.push_back(0);
            products.push_back(p);
            for (int length : d.lengths) {
                Presentation a;
                a.code = QStringLiteral("B%1").arg(++n, 3, 10, QLatin1Char('0'));
                a.name = nameOf(length, n);
                a.qty = 1;
                a.ipi = 5.0;
                presentations.push_back(a);
                // Each presentation is new, so add always appends here.
                add(0, int(products.size()) - 1, int(presentations.size()) - 1);
            }
        }
    }

    template <typename Add>
    void planReportRows(Add& add);

    void writeParams()
    {
        // One parameters row with ID 1: the configured state and edition, a fixed edition date,
        // and "S" for FARMOSTRAEAN.
        auto b = db.prepareBulk(QStringLiteral("INSERT INTO FARPARAMETROS (ID, FARPARAESTADO, FARNUMEROEDICAO, "
                                               "FARDATAEDICAO, FARMOSTRAEAN) VALUES (?, ?, ?, ?, ?)"));
        b->run({1, opt.state, opt.edition, QDate(2026, 11, 1), QStringLiteral("S")});
        b->commit();
    }

    void writeStates()
    {
        // The old layout has no ALIQUOTAGENERICO column, so the generics rate is appended only for
        // the current one, matching the column list chosen below.
        const bool current = !opt.oldLayout;
        auto b = db.prepareBulk(current ? QStringLiteral("INSERT INTO FARESTADOS (ESTADO, DESCRICAO, ALIQUOTA, "
                                                         "ICMS_ONCOLOGICO, ALIQUOTAGENERICO) VALUES (?, ?, ?, ?, ?)")
                                        : QStringLiteral("INSERT INTO FARESTADOS (ESTADO, DESCRICAO, ALIQUOTA, "
                                                         "ICMS_ONCOLOGICO) VALUES (?, ?, ?, ?)"));
        for (const StateDef& s : kStates) {
            std::vector<Value> v{QString::fromLatin1(s.uf), QString::fromUtf8(s.name), s.rate,
                                 QString::fromLatin1(s.onco)};
            if (current)
                v.push_back(s.genericRate);
            b->run(v);
        }
        b->commit();
    }

    static QString flag(bool b) { return b ? QStringLiteral("S") : QStringLiteral("N"); }

    void writeLaboratories()
    {
        // Positions are by plain name, taken before desc encodes it; they go to NOVA_ORDEM only in
        // coded editions, NULL otherwise.
        const auto pos = sortPositions(labs);
        auto b = db.prepareBulk(QStringLiteral(
            "INSERT INTO FARLABORATORIOS (FARLABCODIGO, FARLABDESCRICAO, FARLABFLAG, FARLABMED, FARLABMAT, "
            "FARLABSOL, FLAGSELECAO, NOVA_ORDEM) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
        for (size_t i = 0; i < labs.size(); ++i) {
            const Lab& l = labs[i];
            // In coded editions desc draws one key per lab here, so these names consume rng in lab
            // order.
            b->run({l.code, desc(l.name), QStringLiteral("A"), flag(l.med), flag(l.mat), flag(l.sol),
                    QStringLiteral("N"), coded ? Value(pos.at(int(i))) : Value()});
        }
        b->commit();
    }

    void writeProducts()
    {
        const auto pos = sortPositions(products);
        auto b = db.prepareBulk(QStringLiteral(
            "INSERT INTO FARMEDICAMENTOS (FARMEDCODIGO, FARMEDDESCRICAO, FARMEDFLAG, FARMEDTIPO, SELECAO, "
            "RESTRITO, NOVA_ORDEM, PARENTERAL, LIBERADO) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        for (size_t i = 0; i < products.size(); ++i) {
            const Product& p = products[i];
            // FARMEDTIPO takes the family letter, SELECAO is "N", and NOVA_ORDEM follows the same
            // rule as for laboratories.
            b->run({p.code, desc(p.name), QStringLiteral("A"), QString(p.family), QStringLiteral("N"),
                    flag(p.restricted), coded ? Value(pos.at(int(i))) : Value(), flag(p.parenteral), flag(p.released)});
        }
        b->commit();
    }

    void writePresentations()
    {
        const auto pos = sortPositions(presentations);
        auto b = db.prepareBulk(QStringLiteral(
            "INSERT INTO FARAPRESENTACOES (FARAPRCODIGO, FARAPRDESCRICAO, FARAPRFLAG, FARAPRQTDE, FARAPRIPI, "
            "FLAGSELECAO, NOVA_ORDEM) VALUES (?, ?, ?, ?, ?, ?, ?)"));
        for (size_t i = 0; i < presentations.size(); ++i) {
            const Presentation& a = presentations[i];
            // Presentations added by option functions are written too, since they share the
            // vector.
            b->run({a.code, desc(a.name), QStringLiteral("A"), a.qty, a.ipi, QStringLiteral("N"),
                    coded ? Value(pos.at(int(i))) : Value()});
        }
        b->commit();
    }

    void writeSubstances()
    {
        auto b = db.prepareBulk(
            QStringLiteral("INSERT INTO FARSUBSTANCIAS (FARSUBCODIGO, FARSUBDESCRICAO, ONCOLOGICO) VALUES (?, ?, ?)"));
        // Every substance in the list is written with code i + 1, unencoded, with ONCOLOGICO taken
        // from its index.
        for (int i = 0; i < int(std::size(kSubstanceNames)); ++i)
            b->run({i + 1, QString::fromUtf8(kSubstanceNames[i]), flag(oncologicalSubstance(i))});
        b->commit();
        auto m = db.prepareBulk(QStringLiteral(
            "INSERT INTO FARMEDICAMENTOSUBSTANCIAS (FARMEDSUBCODIGOSUB, FARMEDSUBCODIGOMED) VALUES (?, ?)"));
        // Links use the same i + 1 codes against product codes; only medicines have substances, so
        // only they appear.
        for (const Product& p : products)
            for (int s : p.substances)
                m->run({s + 1, p.code});
        m->commit();
        // Distinct (lab, substance) pairs over every planned price row, including those
        // writePrices skips in an earlier edition; the set orders them by lab index, then by
        // substance. A lab without medicine rows gets none.
        std::set<std::pair<int, int>> labSubs;
        for (const Price& pr : prices)
            for (int s : products[size_t(pr.product)].substances)
                labSubs.insert({pr.lab, s});
        auto ls = db.prepareBulk(QStringLiteral("INSERT INTO FARLABORATORIOSUBSTANCIAS (FARLABCODIGO, FARLABSUBS, "
                                                "FARLABSUBSDESCRICAO) VALUES (?, ?, ?)"));
        for (const auto& [l, s] : labSubs)
            ls->run({labs[size_t(l)].code, s + 1, QString::fromUtf8(kSubstanceNames[s])});
        ls->commit();
    }

    void writeHierarchy()
    {
        // Three top nodes, each with children and grandchildren, and one chain
        // that runs down all eight levels.
        struct Node {
            int id, parent, level;
            QString name;
        };
        std::vector<Node> nodes;
        // Ids follow creation order: top 1 holds ids 1 to 10, top 2 holds 11 to 20 and top 3 holds
        // 21 to 30, and the chain then takes 31 to 37 for levels 2 to 8.
        int next = 1;
        const char* const tops[] = {"Materiais Médicos", "Material de Enfermagem", "Órteses e Próteses"};
        for (const char* t : tops) {
            const int top = next++;
            nodes.push_back({top, 0, 1, QString::fromUtf8(t)});
            for (int c = 0; c < 3; ++c) {
                const int child = next++;
                nodes.push_back({child, top, 2, QStringLiteral("Grupo %1.%2").arg(top).arg(c + 1)});
                for (int g = 0; g < 2; ++g) {
                    const int leaf = next++;
                    nodes.push_back(
                        {leaf, child, 3, QStringLiteral("Subgrupo %1.%2.%3 d'água").arg(top).arg(c + 1).arg(g + 1)});
                    leafNodes.push_back(leaf);
                }
            }
        }
        // The chain hangs under node 1, each new node the parent of the next; only its level-8
        // node counts as a leaf.
        int parent = 1;
        for (int level = 2; level <= 8; ++level) {
            const int id = next++;
            nodes.push_back({id, parent, level, QStringLiteral("Nível %1 da cadeia profunda").arg(level)});
            parent = id;
        }
        leafNodes.push_back(parent);
        auto b = db.prepareBulk(
            QStringLiteral("INSERT INTO FARHIERARQUIA (ID, SUPERIOR, DESCRICAO, NIVEL) VALUES (?, ?, ?, ?)"));
        // Ids and parents are written as doubles and NIVEL as int; top nodes have parent 0.
        for (const Node& n : nodes)
            b->run({double(n.id), double(n.parent), n.name, n.level});
        b->commit();

        // FARAUXILIAR: one row per path from a top node down to each node.
        std::map<int, const Node*> byId;
        for (const Node& n : nodes)
            byId[n.id] = &n;
        // The columns run DESCRICAO1, ID1 to DESCRICAO8, ID8, then TEM_MED: 16 repeated
        // placeholders plus one make 17 values per row.
        QString sql = QStringLiteral("INSERT INTO FARAUXILIAR (");
        for (int i = 1; i <= 8; ++i)
            sql += QStringLiteral("DESCRICAO%1, ID%1, ").arg(i);
        sql += QStringLiteral("TEM_MED) VALUES (") + QStringLiteral("?, ").repeated(16) + QStringLiteral("?)");
        auto a = db.prepareBulk(sql);
        for (const Node& n : nodes) {
            std::vector<const Node*> path;
            // Walks parents up to a top node (parent 0), inserting at the front, so path runs from
            // the top down. Example: node 4 gives the path 1, 2, 4.
            for (const Node* p = &n; p; p = p->parent > 0 ? byId[p->parent] : nullptr)
                path.insert(path.begin(), p);
            std::vector<Value> v;
            for (int i = 0; i < 8; ++i) {
                if (i < int(path.size())) {
                    // Names are cut to 50 characters; levels beyond the path stay NULL in both
                    // columns.
                    v.push_back(path[size_t(i)]->name.left(50));
                    v.push_back(double(path[size_t(i)]->id));
                } else {
                    v.push_back(Value());
                    v.push_back(Value());
                }
            }
            const bool leaf = std::find(leafNodes.begin(), leafNodes.end(), n.id) != leafNodes.end();
            // TEM_MED is "S" only for leaf nodes.
            v.push_back(flag(leaf));
            a->run(v);
        }
        a->commit();
        // Material i gets node 0 when i % 7 == 6 and otherwise the leaf at i % 19; e.g. product 3
        // gets leafNodes[3], node 7. This also overwrites the hierarchy materials, which
        // fileHierarchyRows sets again afterwards.
        for (size_t i = 0; i < products.size(); ++i)
            if (products[i].family == QLatin1Char('I'))
                products[i].hierarchy = (i % 7 == 6) ? 0 : leafNodes[i % leafNodes.size()];
    }

    // Builds the values of one FARPRECOS row, or with substanceTable one FARPRECOSSUBSTANCIAS row
    // for the 0-based substance, in the exact column order of priceInsert(substanceTable); order
    // becomes NOVA_ORDEM.
    std::vector<Value> priceValues(const Price& pr, int order, bool substanceTable, int substance)
    {
        const Lab& l = labs[size_t(pr.lab)];
        const Product& p = products[size_t(pr.product)];
        const Presentation& a = presentations[size_t(pr.presentation)];
        // The figures of one price row depend on the row alone, so that its
        // substance rows repeat them.
        const std::mt19937 saved = rng;
        // The seed mixes opt.seed with the three indices in wrapping 32-bit arithmetic, so a row's
        // figures depend only on the seed and the row. The draws both tables share come before the
        // price-table-only chance(0.9), so each substance row repeats its price row's values.
        rng.seed(opt.seed * 7919u + std::uint32_t(pr.lab) * 1000003u + std::uint32_t(pr.product) * 1009u
                 + std::uint32_t(pr.presentation));
        // Restore puts the saved main stream back on every return, exception or not, so building
        // price rows never moves the draws made outside this function.
        struct Restore {
            std::mt19937& r;
            std::mt19937 s;
            ~Restore() { r = s; }
        } restore{rng, saved};
        auto money = [](double v) { return std::round(v * 100.0) / 100.0; };
        // Base runs from 2.00 to 900.00 in cents. Example: base 100.00 gives pfab 72.00 and the
        // six rate columns 100.00, 98.50, 103.00, 72.00, 70.92 and 74.16.
        double base = std::round(uniform(2.0, 900.0) * 100.0) / 100.0;
        // In an earlier edition, the base is scaled by earlierChange's factor for this row before
        // anything is derived from it.
        if (opt.earlier)
            base = money(base * earlierChange(pr.lab, pr.product, pr.presentation).factor);
        const double pfab = money(base * 0.72);
        // Only medicines can be generic: product 2 and always-generic products always are, the
        // others with 20 % chance; chance is not drawn when an earlier operand already decides.
        const bool generic = p.family == QLatin1Char('M') && (pr.product == 2 || p.alwaysGeneric || chance(0.2));
        // Rate columns: PMC 18, 17, 20; PFAB 18, 17, 20.
        std::vector<Value> v{l.code, p.code, substanceTable ? a.code : a.code};
        // Substance codes are written 1-based, like FARSUBCODIGO.
        if (substanceTable)
            v.push_back(substance + 1);
        v.push_back(QStringLiteral("MED"));
        // Products whose index is a multiple of 5 carry the current edition; the others carry an
        // edition up to 39 lower.
        v.push_back(opt.edition - (pr.product % 5 == 0 ? 0 : pick(40)));
        // FARPREPORTARIA is an empty string for a material on every 9th presentation, and
        // otherwise "S" with 30 % chance; the first case makes no draw.
        v.push_back(p.family == QLatin1Char('I') && pr.presentation % 9 == 0 ? QString() : flag(chance(0.3)));
        // A generic is written "S", or lower-case "s" on presentations divisible by 4, unless the
        // product is always generic.
        v.push_back(generic ? (pr.presentation % 4 == 0 && !p.alwaysGeneric ? QStringLiteral("s") : QStringLiteral("S"))
                            : QStringLiteral("N"));
        v.push_back(QStringLiteral("N"));
        v.push_back(base);
        v.push_back(money(base * 0.985));
        v.push_back(money(base * 1.03));
        v.push_back(pfab);
        v.push_back(money(pfab * 0.985));
        v.push_back(money(pfab * 1.03));
        v.push_back(a.ipi);
        v.push_back(p.hierarchy);
        // The EAN is "789" followed by 10 zero-padded digits, 13 characters in all.
        QString ean = QStringLiteral("789%1").arg(pick(1000000000) + 1000000000LL * 0, 10, 10, QLatin1Char('0'));
        // With sharedEan, three well-known rows get one EAN: lab 0 with product 0 and presentation
        // 0, lab 1 with product 0 and presentation 3, and lab 0 with product 3 and presentation
        // 14. planCatalogue plans all three.
        if (opt.sharedEan
            && ((pr.product == 0 && pr.presentation == 0 && pr.lab == 0)
                || (pr.product == 0 && pr.presentation == 3 && pr.lab == 1)
                || (pr.product == 3 && pr.presentation == 14 && pr.lab == 0)))
            ean = QLatin1String(known::kSharedEan);
        v.push_back(ean);
        v.push_back(QStringLiteral("CG%1").arg(pr.presentation));
        v.push_back(QString(p.family));
        // In coded editions the three names are encoded again with keys from this row's own
        // stream, so a substance row carries the same bytes as its price row.
        v.push_back(desc(p.name));
        v.push_back(desc(a.name));
        v.push_back(desc(l.name));
        v.push_back(money(base * 0.91)); // FARPREZF
        // EX1 to EX5 are 0; EX6 follows.
        for (int i = 0; i < 5; ++i)
            v.push_back(0.0);
        v.push_back(money(base * 0.88)); // FARPREEX6
        v.push_back(money(pfab * 0.91)); // FARPPRE_ZFFAB
        v.push_back(order);
        if (!opt.oldLayout) {
            // 0 % price: missing (0) for some oncological rows, as editions do.
            const bool noZero = pr.product == 1 && pr.lab == 3;
            // For lab 3's rows of oncological product 1, both zero-percent columns hold 0.
            v.push_back(noZero ? 0.0 : money(base * 0.82));
            v.push_back(money(base * 0.93));
            v.push_back(noZero ? 0.0 : money(pfab * 0.82));
            v.push_back(money(pfab * 0.93));
        }
        if (!substanceTable) {
            // Price table only: TISS is 90000000 + presentation × 7 + lab, zero-padded to 10; e.g.
            // presentation 2 with lab 1 gives "0090000015". TUSS is filled with 90 % chance as
            // 10000000 + product × 13 + presentation, and is an empty string otherwise.
            v.push_back(QStringLiteral("%1").arg(90000000 + pr.presentation * 7 + pr.lab, 10, 10, QLatin1Char('0')));
            v.push_back(chance(0.9) ? QStringLiteral("%1").arg(10000000 + pr.product * 13 + pr.presentation)
                                    : QString());
            v.push_back(money(base * 0.992)); // PMC17_5
            v.push_back(money(pfab * 0.992)); // PFAB17_5
            v.push_back(money(base * 0.905)); // PMCZF17
            v.push_back(money(base * 0.907)); // PMCZF17_5
            v.push_back(money(base * 0.91));  // PMCZF18
            v.push_back(money(pfab * 0.905));
            v.push_back(money(pfab * 0.907));
            v.push_back(money(pfab * 0.91));
        }
        return v;
    }

    // Builds the INSERT whose column list matches, one for one, the values priceValues produces
    // for the same flag; withCodeValues parses this list to find columns, so all three must change
    // together.
    QString priceInsert(bool substanceTable)
    {
        QStringList cols{QStringLiteral("FARPRELABOR"), QStringLiteral("FARPREMEDIC"), QStringLiteral("FARPREAPRE")};
        if (substanceTable)
            cols << QStringLiteral("FARMEDSUBCODIGOSUB");
        cols << QStringLiteral("FARPRETIPO") << QStringLiteral("FARPREEDICAO") << QStringLiteral("FARPREPORTARIA")
             << QStringLiteral("FARPREGENERICO") << QStringLiteral("FARPREEXCECAO");
        for (int i = 1; i <= 6; ++i)
            cols << QStringLiteral("FARPREALIQ%1").arg(i);
        cols << QStringLiteral("FARPREIPI") << QStringLiteral("FARPREHIERARQUIA") << QStringLiteral("FARPREEAN")
             << QStringLiteral("FARPRECGREM") << QStringLiteral("FARPREMEDSOLU") << QStringLiteral("FARMEDDESCRICAO")
             << QStringLiteral("FARAPRDESCRICAO") << QStringLiteral("FARLABDESCRICAO") << QStringLiteral("FARPREZF");
        for (int i = 1; i <= 6; ++i)
            cols << QStringLiteral("FARPREEX%1").arg(i);
        cols << QStringLiteral("FARPPRE_ZFFAB") << QStringLiteral("NOVA_ORDEM");
        if (!opt.oldLayout) {
            // The zero and twelve percent columns are prefixed FARPRE_ in the substance table but
            // FARPPRE_ in the price table.
            const QString p = substanceTable ? QStringLiteral("FARPRE_") : QStringLiteral("FARPPRE_");
            cols << p + QStringLiteral("ZERO") << p + QStringLiteral("DOZE") << p + QStringLiteral("ZEROFAB")
                 << p + QStringLiteral("DOZEFAB");
        }
        if (!substanceTable)
            cols << QStringLiteral("FARPRESTISS") << QStringLiteral("TUSS") << QStringLiteral("PMC17_5")
                 << QStringLiteral("PFAB17_5") << QStringLiteral("PMCZF17") << QStringLiteral("PMCZF17_5")
                 << QStringLiteral("PMCZF18") << QStringLiteral("PFABZF17") << QStringLiteral("PFABZF17_5")
                 << QStringLiteral("PFABZF18");
        // One placeholder per column.
        QStringList marks;
        for (int i = 0; i < cols.size(); ++i)
            marks << QStringLiteral("?");
        return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(substanceTable ? QStringLiteral("FARPRECOSSUBSTANCIAS") : QStringLiteral("FARPRECOS"),
                 cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    }

    // Writes FARPRECOS rows, then FARPRECOSSUBSTANCIAS rows, with both bulks open at once and
    // committed at the end.
    void writePrices()
    {
        // Sort position of price rows: product, laboratory, presentation by name.
        std::vector<int> idx(prices.size());
        for (size_t i = 0; i < idx.size(); ++i)
            idx[i] = int(i);
        // Ties on all three names keep plan order; order[i] becomes price i's 1-based position.
        // Positions cover every planned row, so the positions of rows skipped below go unused.
        std::stable_sort(idx.begin(), idx.end(), [&](int x, int y) {
            const Price& a = prices[size_t(x)];
            const Price& b = prices[size_t(y)];
            return std::tie(products[size_t(a.product)].name, labs[size_t(a.lab)].name,
                            presentations[size_t(a.presentation)].name)
                   < std::tie(products[size_t(b.product)].name, labs[size_t(b.lab)].name,
                              presentations[size_t(b.presentation)].name);
        });
        std::vector<int> order(prices.size());
        for (size_t i = 0; i < idx.size(); ++i)
            order[size_t(idx[i])] = int(i) + 1;

        auto b = db.prepareBulk(priceInsert(false));
        auto s = db.prepareBulk(priceInsert(true));
        for (size_t i = 0; i < prices.size(); ++i) {
            const Price& pr = prices[i];
            if (notYetListed(pr))
                continue;
            // Only FARPRECOS rows receive code values; i is the same prices index planCodeRows
            // recorded. Plain editions write 0 as the order.
            b->run(withCodeValues(priceValues(pr, coded ? order[i] : 0, false, 0), i));
        }
        // Substance price rows: one per substance of each medicine row (the
        // big product's rows are left out to keep the table small).
        for (size_t i = 0; i < prices.size(); ++i) {
            const Price& pr = prices[i];
            // Rows earlierChange marks as not yet listed are skipped too; non-medicines have no
            // substances and so no substance rows.
            if ((pr.product == 5 && opt.bigProductPresentations > 0) || notYetListed(pr))
                continue;
            for (int sub : products[size_t(pr.product)].substances)
                s->run(priceValues(pr, coded ? order[i] : 0, true, sub));
        }
        b->commit();
        s->commit();
    }

    // True only in an earlier edition for rows earlierChange marks; the later edition lists every
    // planned row.
    bool notYetListed(const Price& pr) const
    {
        return opt.earlier && earlierChange(pr.lab, pr.product, pr.presentation).notYetListed;
    }

    // Fills FAREXCLUIDOS and FARNOVOS with six rows each taken from the plan: indices 0, 7, …, 35
    // and 3, 10, …, 38, modulo the number of prices.
    void writeChanges()
    {
        for (const char* table : {"FAREXCLUIDOS", "FARNOVOS"}) {
            // The column prefix is FARANTE for excluded rows and FARNOVO for new ones.
            const QString p = QLatin1String(table) == QLatin1String("FAREXCLUIDOS") ? QStringLiteral("FARANTE")
                                                                                    : QStringLiteral("FARNOVO");
            auto b = db.prepareBulk(QStringLiteral("INSERT INTO %1 (%2CLAB, %2LABO, %2CMED, %2MEDI, %2CAPR, %2EAN, "
                                                   "%2TISS, TUSS) VALUES (?, ?, ?, ?, ?, ?, ?, ?)")
                                        .arg(QLatin1String(table), p));
            for (int i = 0; i < 6; ++i) {
                const Price& pr =
                    prices[size_t((i * 7 + (p == QLatin1String("FARNOVO") ? 3 : 0)) % int(prices.size()))];
                // Names are plain and cut to 40 characters; the EAN is "7890000" with i in six
                // digits, the TISS is 80000000 + i, and the TUSS is an empty QString for odd i and
                // 20000 + i for even i.
                b->run(
                    {labs[size_t(pr.lab)].code, labs[size_t(pr.lab)].name.left(40), products[size_t(pr.product)].code,
                     products[size_t(pr.product)].name.left(40), presentations[size_t(pr.presentation)].code,
                     QStringLiteral("7890000%1").arg(i, 6, 10, QLatin1Char('0')),
                     QStringLiteral("%1").arg(80000000 + i), i % 2 ? QString() : QStringLiteral("%1").arg(20000 + i)});
            }
            b->commit();
        }
    }

    // ------------------------------------------------------------ code rows

    // Values of a price row that the code pages look at, in place of the
    // generated ones (null optional: keep; a null Value: store NULL).
    struct CodeValues {
        std::optional<Value> ean, tiss, tuss, hierarchy, edition;
    };
    // Keys are indices into prices recorded during planning; prices is only appended to, so they
    // stay valid.
    std::map<std::size_t, CodeValues> codeValues; // by index into prices

    template <typename Add>
    void planCodeRows(Add& add)
    {
        // The code laboratory comes after the base labs, and random and gone rows pick only base
        // labs, so it sells only the rows given below.
        Lab codeLaboratory;
        codeLaboratory.code = QString::fromLatin1(known::kCodeLaboratory);
        codeLaboratory.name = QStringLiteral("Laboratório de Códigos Curtos");
        labs.push_back(codeLaboratory);
        const int codeLab = int(labs.size()) - 1;
        // newProduct appends a released, unrestricted product with a known code; medicines get
        // substance 0.
        auto newProduct = [&](const char* code, QChar family, const char* name) {
            Product p;
            p.code = QString::fromLatin1(code);
            p.name = QString::fromUtf8(name);
            p.family = family;
            p.restricted = false;
            p.parenteral = false;
            p.released = true;
            if (family == QLatin1Char('M'))
                p.substances.push_back(0);
            products.push_back(p);
            return int(products.size()) - 1;
        };
        int n = 0;
        // A row of a new presentation "K<n>" (stored "K1  "); its name has the
        // given text or, from a length, a text of exactly that length.
        auto row = [&](int l, int p, QString name, CodeValues values) {
            Presentation a;
            a.code = QStringLiteral("K%1").arg(++n);
            a.name = std::move(name);
            a.qty = 1;
            a.ipi = 0;
            presentations.push_back(a);
            add(l, p, int(presentations.size()) - 1);
            codeValues[prices.size() - 1] = std::move(values);
        };
        // sized makes a text of exactly length characters, with a trailing blank turned into 'x'.
        auto sized = [&](int length) {
            QString t = QStringLiteral("Apresentação de %1 caracteres para os códigos ").arg(length);
            while (t.size() < length)
                t += QStringLiteral("abcdefghij");
            t.truncate(length);
            if (t.endsWith(QLatin1Char(' ')))
                t[length - 1] = QLatin1Char('x');
            return t;
        };
        // Fields below are either left unset (the generated value is kept), set to null (stored as
        // NULL) or set to a value such as QString().
        const Value null;
        const int medicine = newProduct(known::kCodeMedicine, QLatin1Char('M'), "Medicamento de Códigos Curtos");
        // The first code row sets every code field, including edition 12345 in FARPREEDICAO, and
        // is sold by the code laboratory.
        row(codeLab, medicine, QStringLiteral("Comprimido de EAN curto"),
            {.ean = QStringLiteral("7891"),
             .tiss = QStringLiteral("0000000123"),
             .tuss = QString::fromLatin1(known::kTussMedicine),
             .edition = 12345});
        // The TISS "123" is short, and the TUSS is the same known code with a leading blank.
        row(0, medicine, QStringLiteral("Comprimido sem EAN"),
            {.ean = null,
             .tiss = QStringLiteral("123"),
             .tuss = QStringLiteral(" ") + QString::fromLatin1(known::kTussMedicine)});
        // The EAN is QString() here, against null on the row before; TISS and TUSS are NULL.
        row(codeLab, medicine, QStringLiteral("Comprimido de EAN em branco"),
            {.ean = QString(), .tiss = null, .tuss = null});
        // Lab 0's row repeats the first row's TUSS under another TISS.
        row(0, medicine, QStringLiteral("Xarope de TUSS repetido"),
            {.tiss = QStringLiteral("0000000124"), .tuss = QString::fromLatin1(known::kTussMedicine)});
        // The code laboratory sells a second medicine: a change of product within its group.
        row(codeLab, 0, QStringLiteral("Cápsula do laboratório de códigos"), {.tuss = QStringLiteral("10101013")});

        // The material rows set FARPREHIERARQUIA to 0, NULL and 12 in turn.
        const int material = newProduct(known::kCodeMaterial, QLatin1Char('I'), "Material de Códigos Curtos");
        row(codeLab, material, QStringLiteral("Unidade de hierarquia zero"),
            {.tiss = QStringLiteral("0000000123"), .tuss = QString::fromLatin1(known::kTussMaterial), .hierarchy = 0});
        row(0, material, QStringLiteral("Unidade sem hierarquia"),
            {.tiss = QStringLiteral("0000000456"),
             .tuss = QString::fromLatin1(known::kTussMaterial),
             .hierarchy = null});
        row(codeLab, material, QStringLiteral("Unidade de hierarquia doze"),
            {.tiss = QStringLiteral("0000000457"), .hierarchy = 12});

        // Solution rows: one with its own TISS and TUSS, one with a NULL EAN and the TISS of the
        // first medicine row.
        const int solution = newProduct(known::kCodeSolution, QLatin1Char('S'), "Solução de Códigos Curtos");
        row(codeLab, solution, QStringLiteral("Bolsa de TISS próprio"),
            {.tiss = QStringLiteral("0000000789"), .tuss = QStringLiteral("30303031")});
        row(0, solution, QStringLiteral("Bolsa de TISS comum"), {.ean = null, .tiss = QStringLiteral("0000000123")});

        // Products whose presentation names take the listed exact lengths; their rows keep every
        // generated code value.
        const int medicineSizes =
            newProduct(known::kCodeBoundaryMedicine, QLatin1Char('M'), "Medicamento de bordas dos códigos");
        for (int length : {60, 61, 78, 79, 89, 90, 168})
            row(codeLab, medicineSizes, sized(length), {});
        const int materialSizes =
            newProduct(known::kCodeBoundaryMaterial, QLatin1Char('I'), "Material de bordas dos códigos");
        for (int length : {73, 74, 86, 87, 88})
            row(codeLab, materialSizes, sized(length), {});
        const int solutionSizes = newProduct(known::kCodeBoundarySolution, QLatin1Char('S'), "Solução de bordas");
        for (int length : {39, 54, 55, 56, 68, 69})
            row(codeLab, solutionSizes, sized(length), {});
    }

    // A FARPRECOS row's values with its code values put in.
    std::vector<Value> withCodeValues(std::vector<Value> v, std::size_t row)
    {
        // A row without recorded code values is returned unchanged.
        const auto it = codeValues.find(row);
        if (it == codeValues.end())
            return v;
        // Column positions come from parsing the FARPRECOS INSERT between its first pair of
        // parentheses and splitting on ", "; a column's index there is its index in v, because
        // priceValues follows the same order.
        const QString insert = priceInsert(false);
        const qsizetype open = insert.indexOf(QLatin1Char('('));
        const QStringList cols =
            insert.mid(open + 1, insert.indexOf(QLatin1Char(')')) - open - 1).split(QStringLiteral(", "));
        const CodeValues& c = it->second;
        const std::pair<const char*, const std::optional<Value>*> changes[] = {{"FARPREEAN", &c.ean},
                                                                               {"FARPRESTISS", &c.tiss},
                                                                               {"TUSS", &c.tuss},
                                                                               {"FARPREHIERARQUIA", &c.hierarchy},
                                                                               {"FARPREEDICAO", &c.edition}};
        // Only set optionals replace values; a set optional holding a null Value writes NULL.
        for (const auto& [column, value] : changes)
            if (*value)
                v[size_t(cols.indexOf(QLatin1String(column)))] = **value;
        return v;
    }

    // Materials filed under the deep chain's level-4 node: one with
    // presentations around the page's 80-column wrap, sold by two
    // laboratories, and one with two presentations.
    std::vector<int> hierarchyProducts;

    // Adds two material products with known codes and H-coded presentations; fileHierarchyRows
    // sets their hierarchy after writeHierarchy.
    template <typename Add>
    void planHierarchyRows(Add& add)
    {
        struct Def {
            const char* code;
            const char* name;
            std::vector<std::pair<int, int>> rows; // laboratory, presentation length (0: a short name)
        } defs[] = {
            {known::kHierarchyMaterial, "Cânula de Traqueostomia", {{0, 77}, {1, 78}, {0, 0}}},
            {known::kHierarchyMaterial2, "Bolsa de Colostomia", {{0, 0}, {0, 0}}},
        };
        // n runs over both products, giving H001 to H005.
        int n = 0;
        for (const Def& d : defs) {
            Product p;
            p.code = QString::fromLatin1(d.code);
            p.name = QString::fromUtf8(d.name);
            p.family = QLatin1Char('I');
            p.restricted = false;
            p.parenteral = false;
            p.released = true;
            products.push_back(p);
            hierarchyProducts.push_back(int(products.size()) - 1);
            for (const auto& [lab, length] : d.rows) {
                Presentation a;
                a.code = QStringLiteral("H%1").arg(++n, 3, 10, QLatin1Char('0'));
                a.name = QStringLiteral("Unidade estéril nº %1, embalagem individual").arg(n);
                // Pads one character at a time until the name reaches length, with a blank
                // whenever k is divisible by 8 and 'a' + k % 26 otherwise, so no cut is needed;
                // length 0 keeps the short base name.
                for (int k = 0; a.name.size() < length; ++k)
                    a.name += k % 8 == 0 ? QLatin1Char(' ') : QLatin1Char(char('a' + k % 26));
                if (a.name.endsWith(QLatin1Char(' ')))
                    a.name.back() = QLatin1Char('z'); // no blank for the page to trim
                a.qty = 1;
                a.ipi = 0.0;
                presentations.push_back(a);
                add(lab, int(products.size()) - 1, int(presentations.size()) - 1);
            }
        }
    }

    // Runs after writeHierarchy, which set these materials' hierarchy from leafNodes, and before
    // writePrices, which writes it.
    void fileHierarchyRows()
    {
        for (int i : hierarchyProducts)
            products[std::size_t(i)].hierarchy = known::kHierarchyLevel4Node;
    }

    // Rows of laboratorySubstanceRows (GeneratorOptions).
    template <typename Add>
    void planLaboratorySubstanceRows(Add& add)
    {
        // medicine takes 1-based substance codes and stores them 0-based; an always-generic
        // product gets "S" on every row.
        auto medicine = [&](const char* code, const char* name, std::vector<int> substances, bool alwaysGeneric) {
            Product p;
            p.code = QString::fromLatin1(code);
            p.name = QString::fromUtf8(name);
            p.family = QLatin1Char('M');
            p.restricted = false;
            p.parenteral = false;
            p.released = true;
            for (int s : substances)
                p.substances.push_back(s - 1);
            p.alwaysGeneric = alwaysGeneric;
            products.push_back(p);
            return int(products.size()) - 1;
        };
        int n = 0;
        // Presentation codes run from C001, with quantity 10 and IPI 0.
        auto presentation = [&](const QString& name) {
            Presentation a;
            a.code = QStringLiteral("C%1").arg(++n, 3, 10, QLatin1Char('0'));
            a.name = name;
            a.qty = 10;
            a.ipi = 0.0;
            presentations.push_back(a);
            return int(presentations.size()) - 1;
        };
        // Indented by three blanks: 71, 72, 102 and 103 characters.
        const int two = medicine(known::kTwoSubstances, "Cafeína com Codeína",
                                 {known::kSubstanceCafeina, known::kSubstanceCodeina}, false);
        // Letters are appended and the text is then cut, so each name is exactly length
        // characters.
        for (int length : {68, 69, 99, 100}) {
            QString t = QStringLiteral("Comprimido de %1 caracteres ").arg(length);
            for (int k = 0; t.size() < length; ++k)
                t += QLatin1Char(char('a' + k % 26));
            t.truncate(length);
            add(0, two, presentation(t));
        }
        // Generic on every row through alwaysGeneric; lab 0 sells two presentations and lab 1 one.
        const int onco =
            medicine(known::kGenericOncological, "Cisplatina Genérica", {known::kSubstanceCisplatina}, true);
        add(0, onco, presentation(QStringLiteral("Solução injetável 1 mg/ml, frasco-ampola com 50 ml")));
        add(0, onco, presentation(QStringLiteral("Solução injetável 1 mg/ml, frasco-ampola com 100 ml")));
        add(1, onco, presentation(QStringLiteral("Pó liófilo para solução injetável 50 mg")));
        // A lab with every family flag set but no price row: it is appended after the last add
        // here, and planGoneRows only picks base labs.
        Lab none;
        none.code = QString::fromLatin1(known::kLabWithoutRows);
        none.name = QStringLiteral("Laboratório Sem Preços Ltda.");
        none.med = none.mat = none.sol = true;
        labs.push_back(none);
    }
};

// The price report's rows: a product name of 70 characters (the group line
// has no room to pad it) sold by two laboratories, presentations on both
// sides of the report's one-line limit (87 characters) and of its wrap, and
// a name with an apostrophe for the range bounds.
template <typename Add>
void Generator::planReportRows(Add& add)
{
    // exactly pads with " abcdefghij" and cuts, so the text has exactly length characters; a label
    // longer than length is simply cut, as for 30 and 40 below, and a trailing blank becomes 'x'.
    auto exactly = [](QString text, int length) {
        while (text.size() < length)
            text += QStringLiteral(" abcdefghij");
        text.truncate(length);
        if (text.endsWith(QLatin1Char(' ')))
            text[length - 1] = QLatin1Char('x');
        return text;
    };
    auto product = [&](const char* code, const QString& name) {
        Product p;
        p.code = QLatin1String(code);
        p.name = name;
        p.family = QLatin1Char('M');
        p.restricted = false;
        p.parenteral = false;
        p.released = true;
        p.substances.push_back(0);
        products.push_back(p);
        return int(products.size()) - 1;
    };
    auto presentation = [&](int length) {
        Presentation a;
        // The code is "R" with the new presentation's index modulo 1000, zero-padded; e.g. index
        // 345 gives "R345".
        a.code = QStringLiteral("R%1").arg(int(presentations.size()) % 1000, 3, 10, QLatin1Char('0'));
        a.name = exactly(QStringLiteral("Apresentação do relatório com %1 caracteres").arg(length), length);
        a.qty = 1;
        a.ipi = 0.0;
        presentations.push_back(a);
        return int(presentations.size()) - 1;
    };
    // A product name of exactly 70 characters; lab 0 sells presentations of 87, 88, 95 and 120
    // characters, and lab 1 one of 40.
    const int longName =
        product(known::kReportLongName, exactly(QStringLiteral("Medicamento de nome longo para o relatório"), 70));
    for (int length : {87, 88, 95, 120})
        add(0, longName, presentation(length));
    add(1, longName, presentation(40));
    // The apostrophe product has one row, from lab 0.
    const int apostrophe = product(known::kReportApostrophe, QStringLiteral("Pomada D'Ouro Cicatrizante"));
    add(0, apostrophe, presentation(30));
}

} // namespace

// Decides, from the three indices alone, how an earlier edition differs for one price row: not
// listed, a different price factor, or neither. The seed is not used, so the same triples are
// affected in every run.
EarlierChange earlierChange(int laboratory, int product, int presentation)
{
    // A mix of the three indices, the same in every run.
    std::uint32_t h = std::uint32_t(laboratory) * 2654435761u ^ std::uint32_t(product) * 40503u
                      ^ std::uint32_t(presentation) * 2246822519u;
    // Shift-xor and multiply steps spread the bits, so the remainders below vary from row to row.
    h ^= h >> 15;
    h *= 2246822519u;
    h ^= h >> 13;
    EarlierChange c;
    // The well-known products (indices below 6) are always listed.
    if (product >= 6 && h % 31 == 7) {
        // About one row in 31 among products 6 onward is missing from the earlier edition; such a
        // row gets no factor.
        c.notYetListed = true;
        return c;
    }
    // About one row in 10 gets a factor from kFactors, chosen by h / 10. Example: h = 1233 gives
    // 1233 % 10 = 3 and 123 % 8 = 3, so factor 0.80 (1233 % 31 is 24, so the row is listed).
    if (h % 10 == 3) {
        // The earlier price, against the later one: rises of 3 % to 30 % in
        // the later edition, and some falls.
        static const double kFactors[] = {0.97, 0.95, 0.90, 0.80, 0.77, 1.04, 1.12, 1.25};
        c.factor = kFactors[(h / 10) % std::size(kFactors)];
    }
    return c;
}

// Builds the edition at path from options; failures and interruptions reach the caller as
// DatabaseError, after run has removed the temporary file.
void generateEdition(const QString& path, const GeneratorOptions& options)
{
    Generator g(options);
    g.run(path);
}

namespace {

// The edge cases of the lists of excluded and included items. Their names are
// plain text in every edition; the presentations they name are the
// generator's own (0001, 0003) or one that is gone (9999).
void writeChangeListCases(EditionDatabase& db)
{
    // One change-list row with its target table; tuss is the only field that may be NULL.
    struct ChangeRow {
        const char* table;
        const char* lab;
        const char* labName;
        const char* product;
        const char* productName;
        const char* presentation;
        const char* ean;
        const char* tiss;
        const char* tuss; // nullptr: null
    };
    // The cases: an excluded row with existing codes; an excluded row with a gone lab and
    // presentation 9999, an empty EAN and a NULL TUSS; an included row from a lab given by a known
    // code; and two included rows of one product with different presentations.
    const ChangeRow rows[] = {
        {"FAREXCLUIDOS", "001", known::kChangeLab, "00012", known::kChangeExcludedProduct, "0003", "7891234567895",
         "90000012", known::kChangeExcludedTuss},
        {"FAREXCLUIDOS", "002", known::kChangeGoneLab, "00013", known::kChangeGoneProduct, "9999", "", "90000013",
         nullptr},
        {"FARNOVOS", known::kChangeHiddenLab, "LABORATÓRIO INTERNO", "00014", "PRODUTO INTERNO", "0001",
         "7890000009230", "90009230", "20923"},
        {"FARNOVOS", "001", known::kChangeLab, "00015", known::kChangeIncludedProduct, "0003", "7891234500153",
         "90000015", "20015"},
        {"FARNOVOS", "001", known::kChangeLab, "00015", known::kChangeIncludedProduct, "0001", "7891234500151",
         "90000016", "20016"},
    };
    // Each row prepares and commits its own bulk, since the rows go to two tables.
    for (const ChangeRow& r : rows) {
        const QString p = QLatin1String(r.table) == QLatin1String("FAREXCLUIDOS") ? QStringLiteral("FARANTE")
                                                                                  : QStringLiteral("FARNOVO");
        auto b = db.prepareBulk(QStringLiteral("INSERT INTO %1 (%2CLAB, %2LABO, %2CMED, %2MEDI, %2CAPR, %2EAN, "
                                               "%2TISS, TUSS) VALUES (?, ?, ?, ?, ?, ?, ?, ?)")
                                    .arg(QLatin1String(r.table), p));
        // Strings are read as UTF-8, and a null tuss pointer becomes a NULL Value.
        b->run({QString::fromUtf8(r.lab), QString::fromUtf8(r.labName), QString::fromUtf8(r.product),
                QString::fromUtf8(r.productName), QString::fromUtf8(r.presentation), QString::fromUtf8(r.ean),
                QString::fromUtf8(r.tiss), r.tuss ? Value(QString::fromUtf8(r.tuss)) : Value()});
        b->commit();
    }
}

} // namespace

} // namespace farq::gen

#include "catalogue/price_rule.h"

#include "catalogue/state_rules.h"

#include "catalogue/edition.h"
#include "shell/database.h"

#include <QStringList>

#include <array>
#include <cmath>
#include <vector>

namespace farq::price {
namespace {

// ---------------------------------------------------------------------------
// Price columns. A slot is "the price for this rate"; each price table names
// its consumer (PMC) and factory (PFAB) column for every slot.

enum class Slot { Rate18, Rate17, Rate20, Rate12, Rate0, Rate17_5, ZoneFree, Ex6, Count };

struct TableLayout {
    const char* table;
    std::array<const char*, int(Slot::Count)> pmc;
    std::array<const char*, int(Slot::Count)> pfab;
};

// Rate18, Rate17, Rate20 (also 19), Rate12, Rate0, Rate17_5, ZoneFree, Ex6
const TableLayout kPrecos{
    "FARPRECOS",
    {"FARPREALIQ1", "FARPREALIQ2", "FARPREALIQ3", "FARPPRE_DOZE", "FARPPRE_ZERO", "PMC17_5", "FARPREZF", "FARPREEX6"},
    {"FARPREALIQ4", "FARPREALIQ5", "FARPREALIQ6", "FARPPRE_DOZEFAB", "FARPPRE_ZEROFAB", "PFAB17_5", "FARPPRE_ZFFAB",
     "FARPREEX6"},
};
const TableLayout kPrecosSubstancias{
    "FARPRECOSSUBSTANCIAS",
    {"FARPREALIQ1", "FARPREALIQ2", "FARPREALIQ3", "FARPRE_DOZE", "FARPRE_ZERO", nullptr, "FARPREZF", "FARPREEX6"},
    {"FARPREALIQ4", "FARPREALIQ5", "FARPREALIQ6", "FARPRE_DOZEFAB", "FARPRE_ZEROFAB", nullptr, "FARPPRE_ZFFAB",
     "FARPREEX6"},
};

// ---------------------------------------------------------------------------
// Steps. Every step that applies overwrites the price; the last one wins.

enum class Test { Rate, ZoneFree, Generic, Oncological };
enum class Cmp { Exact, Rounded };
// Whose column a step reads: the price type in force, or always the
// consumer / factory one.
enum class ColumnOf { Asked, Consumer, Factory };
// When a step runs: only with a price type in force (None skips it), with
// the price type in force being exactly PMC or PFAB, or always.
enum class Runs { Priced, OnlyPmc, OnlyPfab, Always };

struct Step {
    Test test;
    Slot slot;
    double rate = 0.0;    // Rate
    Cmp cmp = Cmp::Exact; // Rate
    ColumnOf column = ColumnOf::Asked;
    Runs runs = Runs::Priced;
    bool anyCase = false; // Generic: FARPREGENERICO compared without regard to case
};

Step rate(double r, Cmp c, Slot s, ColumnOf col = ColumnOf::Asked, Runs runs = Runs::Priced)
{
    return Step{Test::Rate, s, r, c, col, runs, false};
}
Step zoneFree(ColumnOf col = ColumnOf::Asked, Runs runs = Runs::Priced)
{
    return Step{Test::ZoneFree, Slot::ZoneFree, 0.0, Cmp::Exact, col, runs, false};
}
Step generic(bool anyCase, Slot target, ColumnOf col = ColumnOf::Asked, Runs runs = Runs::Priced)
{
    return Step{Test::Generic, target, 0.0, Cmp::Exact, col, runs, anyCase};
}
Step oncological()
{
    return Step{Test::Oncological, Slot::Rate0, 0.0, Cmp::Exact, ColumnOf::Asked, Runs::Priced, false};
}

using Steps = std::vector<Step>;
Steps operator+(Steps a, const Steps& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// FARPREGENERICO compared without regard to case, or exactly with "S".
constexpr bool kAnyCase = true;
constexpr bool kExactS = false;

constexpr Cmp X = Cmp::Exact;
constexpr Cmp R = Cmp::Rounded;

// The rate steps as sequences. A 19 % state reads the columns shared with
// 20 %, tested just before 20 in every variant.
Steps exactRates(ColumnOf col = ColumnOf::Asked)
{
    return {rate(18, X, Slot::Rate18, col),    rate(17, X, Slot::Rate17, col), rate(19, X, Slot::Rate20, col),
            rate(20, X, Slot::Rate20, col),    rate(12, X, Slot::Rate12, col), rate(0, X, Slot::Rate0, col),
            rate(17.5, X, Slot::Rate17_5, col)};
}
Steps roundedRates()
{
    return {rate(18, R, Slot::Rate18), rate(17, R, Slot::Rate17), rate(19, R, Slot::Rate20),
            rate(20, R, Slot::Rate20), rate(12, R, Slot::Rate12), rate(0, R, Slot::Rate0)};
}
Steps exact17_5() { return {rate(17.5, X, Slot::Rate17_5)}; }

// The price report's first pass: the price type in force (PMC box, else
// factory), 0 % compared rounded for PMC and exactly for PFAB; the generic
// step always gives the consumer 12 % column.
Steps reportPass()
{
    return {rate(18, X, Slot::Rate18),
            rate(17, X, Slot::Rate17),
            rate(19, X, Slot::Rate20),
            rate(20, X, Slot::Rate20),
            rate(12, X, Slot::Rate12),
            rate(17.5, X, Slot::Rate17_5),
            rate(0, R, Slot::Rate0, ColumnOf::Asked, Runs::OnlyPmc),
            rate(0, X, Slot::Rate0, ColumnOf::Asked, Runs::OnlyPfab),
            generic(kExactS, Slot::Rate12, ColumnOf::Consumer)};
}
// The report's factory pass (kind "I" after the first pass, kind "S" alone).
Steps reportFactoryPass()
{
    const ColumnOf f = ColumnOf::Factory;
    return {rate(18, X, Slot::Rate18, f), rate(17, X, Slot::Rate17, f), rate(19, X, Slot::Rate20, f),
            rate(20, X, Slot::Rate20, f), rate(12, X, Slot::Rate12, f), rate(17.5, X, Slot::Rate17_5, f),
            rate(0, X, Slot::Rate0, f)};
}

// How the result is rounded to two decimals.
enum class Rounding {
    AsStored,     // the column's value as stored
    TwoDecimals,  // every step's price
    RoundedSteps, // only the prices of the steps compared rounded
};

constexpr QChar kAnyKind = QChar(u'*');

// One row per variant of the rule.
struct Rule {
    Variant variant;
    QChar kind; // report / export kind; kAnyKind for the pages
    const TableLayout* table;
    StateKind state;
    OfferedTypes types;
    Steps steps;
    Rounding rounding;
    bool zeroWhenEmpty; // 0 instead of an empty price when no step applies
    FlagKeeping flag;
};

const std::vector<Rule>& rules()
{
    using enum Variant;
    using S = StateKind;
    using T = OfferedTypes;
    using F = FlagKeeping;
    const ColumnOf asked = ColumnOf::Asked, consumer = ColumnOf::Consumer, factory = ColumnOf::Factory;
    static const std::vector<Rule> kRules{
        // variant, kind, rows, state, price types, steps, result rounding, 0 when empty, flag
        {MedicinesByProduct, kAnyKind, &kPrecos, S::Chosen, T::PmcPfabOrNeither,
         exactRates() + Steps{zoneFree(), generic(kAnyCase, Slot::Rate12), oncological()}, Rounding::AsStored, false,
         F::KeptByPage},
        {MedicinesByLaboratory, kAnyKind, &kPrecos, S::Chosen, T::PmcPfabOrNeither,
         exactRates() + Steps{zoneFree(), generic(kExactS, Slot::Rate12), oncological()}, Rounding::AsStored, false,
         F::ClearedEveryRow},
        {MaterialsByLaboratory, kAnyKind, &kPrecos, S::Chosen, T::FactoryOnly, exactRates(), Rounding::AsStored, false,
         F::None},
        {MaterialsByProduct, kAnyKind, &kPrecos, S::Saved, T::FactoryOnly,
         roundedRates() + exact17_5() + Steps{generic(kExactS, Slot::Rate12)}, Rounding::AsStored, false, F::None},
        {SolutionsByProduct, kAnyKind, &kPrecos, S::Saved, T::FactoryOnly, roundedRates(), Rounding::TwoDecimals, true,
         F::None},
        {SolutionsByLaboratory, kAnyKind, &kPrecos, S::Chosen, T::FactoryOnly, roundedRates() + exact17_5(),
         Rounding::RoundedSteps, false, F::None},
        {MedicinesBySubstance, kAnyKind, &kPrecosSubstancias, S::Saved, T::PmcPfabOrNeither,
         roundedRates()
             + Steps{generic(kExactS, Slot::Ex6, asked, Runs::Always), zoneFree(consumer, Runs::Always), oncological()},
         Rounding::AsStored, true, F::ClearedEveryRow},
        {MaterialHierarchy, kAnyKind, &kPrecos, S::Chosen, T::FactoryOnly, roundedRates(), Rounding::AsStored, false,
         F::None},
        {PriceReport, QChar(u'M'), &kPrecos, S::Chosen, T::PmcOrFactory, reportPass(), Rounding::TwoDecimals, true,
         F::None},
        {PriceReport, QChar(u'I'), &kPrecos, S::Chosen, T::PmcOrFactory, reportPass() + reportFactoryPass(),
         Rounding::TwoDecimals, true, F::None},
        {PriceReport, QChar(u'S'), &kPrecos, S::Chosen, T::FactoryOnly, reportFactoryPass(), Rounding::TwoDecimals,
         true, F::None},
        {Export, QChar(u'M'), &kPrecos, S::Saved, T::PmcOrFactory,
         exactRates() + Steps{generic(kAnyCase, Slot::Rate12), zoneFree(), oncological()}, Rounding::AsStored, true,
         F::None},
        {Export, QChar(u'I'), &kPrecos, S::Saved, T::FactoryOnly,
         roundedRates() + exact17_5() + Steps{generic(kExactS, Slot::Rate12, factory), zoneFree(consumer)},
         Rounding::AsStored, true, F::None},
        {Export, QChar(u'S'), &kPrecos, S::Saved, T::FactoryOnly,
         roundedRates() + exact17_5() + Steps{generic(kExactS, Slot::Ex6), zoneFree(consumer)}, Rounding::AsStored,
         true, F::None},
    };
    return kRules;
}

// The row for a variant; the report and the export pick theirs by kind
// ("I" and "S"; any other kind is read as medicines).
const Rule& ruleFor(Variant variant, QChar kind)
{
    const Rule* fallback = nullptr;
    for (const Rule& r : rules()) {
        if (r.variant != variant)
            continue;
        if (r.kind == kAnyKind || r.kind == kind)
            return r;
        if (r.kind == QChar(u'M'))
            fallback = &r;
    }
    return *fallback;
}

QChar kindOf(Variant variant, const PriceRequest& request)
{
    switch (variant) {
    case Variant::PriceReport: return request.reportKind;
    case Variant::Export: return request.exportKind;
    default: return kAnyKind;
    }
}

// The price type in force for a rule: the pages with boxes take the request
// as it is; factory-only pages always read factory prices; the report and
// the export read PMC when asked, factory otherwise.
PriceType typeInForce(OfferedTypes types, PriceType asked)
{
    switch (types) {
    case OfferedTypes::PmcPfabOrNeither: return asked;
    case OfferedTypes::FactoryOnly: return PriceType::PFAB;
    case OfferedTypes::PmcOrFactory: return asked == PriceType::PMC ? PriceType::PMC : PriceType::PFAB;
    }
    return asked;
}

bool stepRuns(Runs runs, PriceType t)
{
    switch (runs) {
    case Runs::Priced: return t != PriceType::None;
    case Runs::OnlyPmc: return t == PriceType::PMC;
    case Runs::OnlyPfab: return t == PriceType::PFAB;
    case Runs::Always: return true;
    }
    return false;
}

const char* columnOf(const TableLayout& table, Slot slot, ColumnOf col, PriceType t)
{
    const bool factory = col == ColumnOf::Factory || (col == ColumnOf::Asked && t == PriceType::PFAB);
    return (factory ? table.pfab : table.pmc)[int(slot)];
}

// `rounded`: roundRate(a), worked out once a row.
bool rateMatches(double a, double rounded, const Step& s) { return (s.cmp == Cmp::Exact ? a : rounded) == s.rate; }

double roundTwo(double v) { return std::round(v * 100.0) / 100.0; }

QString withoutTrailingBlanks(const QString& s)
{
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1) == QLatin1Char(' '))
        --n;
    return s.left(n);
}

constexpr const char* kGenericColumn = "FARPREGENERICO";
constexpr const char* kProductColumn = "FARPREMEDIC";

// A row's columns read by name.
struct RowReader {
    const Row& row;
    double number(const char* column) const { return row.number(QString::fromLatin1(column)); }
    QString text(const char* column) const { return row.text(QString::fromLatin1(column)); }
    QString name(const char* column) const { return QString::fromLatin1(column); }
    bool oncological(const OncologyContext& oncology) const { return oncology.applies(text(kProductColumn)); }
};

} // namespace

StateRecord stateFromRow(const Row& row)
{
    auto text = [&](const char* c) {
        const QString name = QString::fromLatin1(c);
        return row.has(name) ? row.text(name) : QString();
    };
    auto number = [&](const char* c) {
        const QString name = QString::fromLatin1(c);
        return row.has(name) ? row.number(name) : 0.0;
    };
    StateRecord s;
    s.estado = text("ESTADO").trimmed();
    s.descricao = text("DESCRICAO");
    s.aliquota = number("ALIQUOTA");
    s.aliquotaGenerico = number("ALIQUOTAGENERICO");
    s.icmsOncologico = text("ICMS_ONCOLOGICO");
    return s;
}

StateKind stateKind(Variant variant) { return ruleFor(variant, QChar(u'M')).state; }

OfferedTypes offeredTypes(Variant variant, QChar kind) { return ruleFor(variant, kind).types; }

FlagKeeping flagKeeping(Variant variant) { return ruleFor(variant, QChar(u'M')).flag; }

void keepOncologicalFlag(Variant variant, bool& flag, const PriceResult& result)
{
    switch (flagKeeping(variant)) {
    case FlagKeeping::None: break;
    case FlagKeeping::KeptByPage: flag = flag || result.oncological; break;
    case FlagKeeping::ClearedEveryRow: flag = result.oncological; break;
    }
}

double roundRate(double rate)
{
    // Halves to the even neighbour, whatever rounding mode is in force.
    const double lower = std::floor(rate);
    const double diff = rate - lower;
    if (diff < 0.5)
        return lower;
    if (diff > 0.5)
        return lower + 1.0;
    return std::fmod(lower, 2.0) == 0.0 ? lower : lower + 1.0;
}

bool genericRateApplies(const StateRecord& state) { return roundRate(state.aliquotaGenerico) > 0.0; }

QString exportPriceLabel(QChar exportKind, PriceType type)
{
    return ruleFor(Variant::Export, exportKind).types != OfferedTypes::FactoryOnly && type == PriceType::PMC
               ? QStringLiteral("PMC")
               : QStringLiteral("PFB");
}

QString oncologyStateQuery(const QString& stateCode)
{
    return QStringLiteral("SELECT ICMS_ONCOLOGICO FROM FARESTADOS WHERE ESTADO = ") + sqlQuote(stateCode);
}

// Every product for which the per-product count of oncological substances
// (through FARMEDICAMENTOSUBSTANCIAS and FARMEDICAMENTOS) is above 0.
const QString kOncologicalProductsQuery = QStringLiteral(
    "SELECT DISTINCT farmedicamentos.farmedcodigo "
    "FROM farsubstancias INNER join farmedicamentosubstancias "
    "ON farsubstancias.farsubcodigo = farmedicamentosubstancias.farmedsubcodigosub "
    "INNER JOIN farmedicamentos ON farmedicamentosubstancias.farmedsubcodigomed = farmedicamentos.farmedcodigo "
    "WHERE farsubstancias.oncologico = 'S'");

OncologyContext OncologyContext::load(EditionDatabase& db, const QString& stateCode)
{
    // Any database failure (an edition without ICMS_ONCOLOGICO, or without
    // the ONCOLOGICO column) leaves the override inactive, silently.
    OncologyContext ctx;
    try {
        const DataSet state = db.query(oncologyStateQuery(stateCode));
        if (state.empty() || !exemptsOncological(state.row(0).text(QStringLiteral("ICMS_ONCOLOGICO"))))
            return ctx;
        const DataSet products = db.query(kOncologicalProductsQuery);
        QSet<QString> codes;
        for (const Row r : products)
            codes.insert(withoutTrailingBlanks(r.text(QStringLiteral("FARMEDCODIGO"))));
        ctx.oncologicalProducts = std::move(codes);
        ctx.stateExempts = true;
    } catch (const DatabaseError&) {
        return OncologyContext{};
    }
    return ctx;
}

bool OncologyContext::applies(const QString& productCode) const
{
    return stateExempts && oncologicalProducts.contains(withoutTrailingBlanks(productCode));
}

namespace {

// Each step of the rule that runs for the price type in force, with the
// column it reads (steps without a column for this table are skipped).
template <class Visit>
void forEachStep(const Rule& rule, PriceType t, Visit&& visit)
{
    for (const Step& s : rule.steps) {
        if (!stepRuns(s.runs, t))
            continue;
        if (const char* column = columnOf(*rule.table, s.slot, s.column, t))
            visit(s, column);
    }
}

// The rule's steps over one row, whose columns `read` gives (RowReader,
// BatchReader).
template <class Read>
PriceResult choosePrice(const Rule& rule, PriceType t, const StateRecord& state, const OncologyContext& oncology,
                        const Read& read)
{
    const double a = state.aliquota;
    const double rounded = roundRate(a);

    PriceResult result;
    auto take = [&](const Step& s, const char* column) {
        double v = read.number(column);
        if (rule.rounding == Rounding::TwoDecimals
            || (rule.rounding == Rounding::RoundedSteps && s.test == Test::Rate && s.cmp == Cmp::Rounded))
            v = roundTwo(v);
        result.price = v;
        result.column = read.name(column);
    };

    forEachStep(rule, t, [&](const Step& s, const char* column) {
        switch (s.test) {
        case Test::Rate:
            if (rateMatches(a, rounded, s))
                take(s, column);
            break;
        case Test::ZoneFree:
            if (isFreeTradeZone(state))
                take(s, column);
            break;
        case Test::Generic: {
            const QString g = read.text(kGenericColumn);
            const bool isGeneric = s.anyCase ? g.toUpper() == QLatin1String("S") : g == QLatin1String("S");
            if (genericRateApplies(state) && isGeneric)
                take(s, column);
            break;
        }
        case Test::Oncological:
            if (read.oncological(oncology) && read.number(column) > 0.0) {
                take(s, column);
                result.oncological = true;
            }
            break;
        }
    });
    if (!result.price && rule.zeroWhenEmpty)
        result.price = 0.0;
    return result;
}

} // namespace

PriceResult CalculaPreco(const Row& row, const StateRecord& state, const PriceRequest& request, Variant variant,
                         const OncologyContext& oncology)
{
    const Rule& rule = ruleFor(variant, kindOf(variant, request));
    return choosePrice(rule, typeInForce(rule.types, request.type), state, oncology, RowReader{row});
}

// One row of a RowPricer's data set.
struct BatchReader {
    RowPricer& pricer;
    std::size_t row;
    const Value& value(const char* column) const { return pricer.rows_.at(row, pricer.column(column).index); }
    double number(const char* column) const { return value(column).toDouble(); }
    QString text(const char* column) const { return value(column).toText(); }
    QString name(const char* column) const { return pricer.column(column).text; }
    // Rows of one product come together: the last product's answer is kept.
    bool oncological(const OncologyContext& oncology) const
    {
        const Value& product = value(kProductColumn);
        if (!oncology.stateExempts)
            return false;
        if (!pricer.lastProduct_ || !(*pricer.lastProduct_ == product)) {
            pricer.lastProduct_ = product;
            pricer.lastOncological_ = oncology.applies(product.toText());
        }
        return pricer.lastOncological_;
    }
};

RowPricer::RowPricer(const DataSet& rows, const StateRecord& state, const PriceRequest& request, Variant variant,
                     const OncologyContext& oncology)
    : rows_(rows), state_(state), oncology_(oncology)
{
    const Rule& rule = ruleFor(variant, kindOf(variant, request));
    rule_ = std::size_t(&rule - rules().data());
    type_ = typeInForce(rule.types, request.type);
}

const RowPricer::Column& RowPricer::column(const char* name)
{
    for (const Column& c : columns_)
        if (c.name == name)
            return c;
    const QString text = QString::fromLatin1(name);
    const int index = rows_.columnIndex(text);
    if (index < 0)
        throw NoSuchColumn(text); // as a row read by name
    columns_.push_back({name, index, text});
    return columns_.back();
}

PriceResult RowPricer::operator()(std::size_t row)
{
    return choosePrice(rules()[rule_], type_, state_, oncology_, BatchReader{*this, row});
}

QStringList columnsRead(Variant variant, const PriceRequest& request)
{
    const Rule& rule = ruleFor(variant, kindOf(variant, request));
    const PriceType t = typeInForce(rule.types, request.type);
    QStringList columns;
    auto add = [&](const char* column) {
        const QString c = QString::fromLatin1(column);
        if (!columns.contains(c))
            columns << c;
    };
    forEachStep(rule, t, [&](const Step& s, const char* column) {
        add(column);
        if (s.test == Test::Generic)
            add(kGenericColumn);
        if (s.test == Test::Oncological)
            add(kProductColumn);
    });
    return columns;
}

} // namespace farq::price

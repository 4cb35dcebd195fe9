/*
 * Compares one product family's prices between an earlier and the current edition, then turns the
 * resulting rows into grid cells, text lines, CSV, filtered and reordered views, a summary and a
 * histogram. compareEditions reads the earlier edition on a second thread into a hash of prices by
 * code while the calling thread reads the current rows with their names as stored. It then walks
 * the current rows against that hash, marking each code it finds and keeping only changed and new
 * rows, and reads the earlier edition again for the unmarked products to name the gone rows. The
 * filter, order, summary and histogram functions work on pointers into the result's row vector, so
 * those pointers hold only while that vector is left unchanged.
 */
#include "variation/price_variation.h"

#include "catalogue/edition.h"
#include "shell/codec.h"
#include "shell/database.h"
#include "shell/number_format.h"
#include "shell/sql_literal.h"
#include "variation/page_price.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <limits>
#include <thread>

namespace farq::variation {
namespace {

// Rows fetched per cursor call; the step callback runs once per batch, so this also sets how often
// progress is reported and cancellation is noticed.
constexpr std::size_t kBatchRows = 2000;
// Product codes in one "in (...)" list (the engine takes at most 1,500).
constexpr qsizetype kProductsPerStatement = 500;

// The earlier edition's price of a presentation, and whether the current
// edition still lists it.
struct EarlierPrice {
    qint64 cents = 0;
    // Set when the current edition lists the code, or once a gone row has been made for it; codes
    // still false after the current pass are the gone ones.
    bool seen = false;
};

// The columns of a batch, found once per query.
struct Columns {
    int lab, product, presentation, productName, labName, presentationName;
    explicit Columns(const DataSet& ds)
        : lab(ds.columnIndex(QStringLiteral("FARPRELABOR"))), product(ds.columnIndex(QStringLiteral("FARPREMEDIC"))),
          presentation(ds.columnIndex(QStringLiteral("FARPREAPRE"))),
          productName(ds.columnIndex(QStringLiteral("FARMEDDESCRICAO"))),
          labName(ds.columnIndex(QStringLiteral("FARLABDESCRICAO"))),
          presentationName(ds.columnIndex(QStringLiteral("FARAPRDESCRICAO")))
    {}
};

// Builds the catalogue code from the laboratory, product and presentation columns; the product is
// its second dot-separated section, which the gone-row pass relies on.
QString codeOf(const DataSet& batch, std::size_t i, const Columns& c)
{
    return catalogueCode(batch.at(i, c.lab).toText(), batch.at(i, c.product).toText(),
                         batch.at(i, c.presentation).toText());
}

// Names a gone row from the earlier edition, decoded with the crypt passed in; the current rows go
// through a decoding cache instead.
void nameRow(VariationRow& row, const DataSet& batch, std::size_t i, const Columns& c, const Crypt& crypt)
{
    row.product = crypt.decode(batch.at(i, c.productName).toText()).trimmed();
    row.laboratory = crypt.decode(batch.at(i, c.labName).toText()).trimmed();
    row.presentation = crypt.decode(batch.at(i, c.presentationName).toText()).trimmed();
}

// Reads every row of the query a batch at a time; false when cancelled.
template <typename Each>
bool readRows(EditionDatabase& db, const QString& sql, Each each, const std::function<bool(qint64)>& step)
{
    auto cursor = db.openCursor(sql);
    DataSet batch;
    while (cursor->fetch(batch, kBatchRows)) {
        // The column indexes are looked up once per batch rather than once per row.
        const Columns c(batch);
        for (std::size_t i = 0; i < batch.size(); ++i)
            each(batch, i, c);
        // After each batch the step gets that batch's row count; a false return ends the read with
        // false. With no step the query is read to its end and the result is always true.
        if (step && !step(qint64(batch.size())))
            return false;
    }
    return true;
}

} // namespace

void sortRows(std::vector<VariationRow>& rows)
{
    // The size of a change as it is shown (one decimal), so that rows showing
    // the same variation follow their codes; a price that was 0,00 changed
    // beyond any percent. New and gone rows come after every change.
    constexpr qint64 kBeyond = std::numeric_limits<qint64>::max();
    // Rank of a changed row: the absolute percent as shown with one decimal, the point dropped.
    // Example: 12.34 gives "12.3", then 123; -12.34 also gives 123, so a rise and a fall of the
    // same shown size tie and fall back to their codes.
    auto rank = [&](const VariationRow& r) -> qint64 {
        // New and gone rows all rank -1, below any change (whose ranks are at least 0), so they
        // come last, mixed together and ordered by code alone.
        if (r.change != Change::Changed)
            return -1;
        // No percent means the earlier price was 0; kBeyond puts such rows before every other
        // change.
        if (!r.percent)
            return kBeyond;
        QString t = formatFixed(std::fabs(*r.percent), 1);
        t.remove(QLatin1Char('.'));
        return t.toLongLong();
    };
    std::vector<std::pair<qint64, std::size_t>> keys;
    keys.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        keys.emplace_back(rank(rows[i]), i);
    // Larger rank first, then the smaller code, which makes the order total as long as codes do
    // not repeat.
    std::sort(keys.begin(), keys.end(), [&](const auto& a, const auto& b) {
        if (a.first != b.first)
            return a.first > b.first;
        return rows[a.second].code < rows[b.second].code;
    });
    std::vector<VariationRow> sorted;
    sorted.reserve(rows.size());
    for (const auto& k : keys)
        sorted.push_back(std::move(rows[k.second]));
    rows = std::move(sorted);
}

std::optional<VariationResult> compareEditions(Edition& earlier, Edition& current, const VariationRequest& request,
                                               const VariationProgress& progress)
{
    const FamilyPage* family = findFamily(request.family);
    if (!family)
        throw Error(QStringLiteral("tipo de produto \"%1\" desconhecido; use M, I ou S").arg(request.family));
    const QString state = request.state.trimmed().toUpper();
    // Builds an edition's pricer for the requested state and type. A DatabaseError passes through
    // as is; any other Error from it is reported as the state missing from that edition, named by
    // which.
    auto pricerFor = [&](Edition& e, const QString& which) {
        try {
            return PagePricer(e.db(), *family, state, request.type);
        } catch (const DatabaseError&) {
            throw;
        } catch (const Error&) {
            throw Error(QStringLiteral("o estado \"%1\" não existe na %2 (FARESTADOS)").arg(state, which));
        }
    };
    // Both pricers are built before any reading starts, so a missing state fails before either
    // database is read.
    const PagePricer earlierPricer = pricerFor(earlier, QStringLiteral("edição anterior"));
    const PagePricer currentPricer = pricerFor(current, QStringLiteral("edição atual"));

    VariationResult result;
    result.family = family->family;
    result.familyName = family->name;
    result.state = state;
    // Taken from the pricer rather than the request, since the family's page decides the type
    // shown.
    result.type = currentPricer.type();
    result.earlierNumber = earlier.params().number;
    result.currentNumber = current.params().number;

    // The two editions are read at once, each on its own connection: the
    // earlier one's prices by code, without names (most rows keep their
    // price, and their names are never needed), and the current one's rows
    // with their names as stored, decoded only for the rows that changed.
    struct CurrentRow {
        QString code;
        qint64 cents;
        QString product, laboratory, presentation; // as stored
    };
    std::vector<CurrentRow> now;
    // Earlier prices by code, filled only by the reader thread and read by this thread only after
    // the join.
    QHash<QString, EarlierPrice> before;
    // Set by either side on cancellation or failure; each side's step returns false once it sees
    // it, so both reads stop within a batch.
    std::atomic<bool> stop{false};
    // Atomic because the reader thread adds to it while this thread reads it for progress.
    std::atomic<qint64> earlierDone{0};
    std::exception_ptr earlierFailure;
    // Captures locals by reference, so every path out of this function joins the thread before
    // those locals go away.
    std::thread earlierReader([&] {
        try {
            readRows(
                earlier.db(), familyRowsQuery(earlier.db(), *family, false),
                [&](const DataSet& batch, std::size_t i, const Columns& c) {
                    // QHash::insert replaces an existing entry, so for a code listed twice in the
                    // earlier edition the last row read gives its price.
                    before.insert(codeOf(batch, i, c), {earlierPricer.cents(batch.row(i)), false});
                },
                [&](qint64 n) {
                    earlierDone += n;
                    return !stop.load();
                });
        } catch (...) {
            earlierFailure = std::current_exception();
            stop = true;
        }
    });
    qint64 done = 0;
    bool cancelled = false;
    try {
        cancelled = !readRows(
            current.db(), familyRowsWithNamesQuery(current.db(), *family),
            [&](const DataSet& batch, std::size_t i, const Columns& c) {
                // Names are kept as stored; most rows keep their price and are dropped before any
                // decoding.
                now.push_back({codeOf(batch, i, c), currentPricer.cents(batch.row(i)),
                               batch.at(i, c.productName).toText(), batch.at(i, c.labName).toText(),
                               batch.at(i, c.presentationName).toText()});
            },
            [&](qint64 n) {
                done += n;
                // Progress gets both editions' rows so far and 0 as the total, which is not known
                // yet; a false reply sets stop, which the reader thread sees after its next batch.
                if (progress && !progress(done + earlierDone.load(), 0))
                    stop = true;
                return !stop.load();
            });
    } catch (...) {
        // On a failure here the reader is stopped and joined before the exception goes on, since
        // the thread still refers to this frame's locals.
        stop = true;
        earlierReader.join();
        throw;
    }
    earlierReader.join();
    // A failure on the earlier side is rethrown after the join and outranks cancellation.
    if (earlierFailure)
        std::rethrow_exception(earlierFailure);
    // Failures were rethrown above, so either flag here means the caller cancelled.
    if (cancelled || stop.load())
        return std::nullopt;
    // Rows read from both editions; the remaining progress calls report it as done.
    const qint64 total = done + earlierDone.load();

    // A row whose price is the same is dropped before its names are decoded.
    const Crypt& crypt = current.crypt();
    // Counts every current row read, including rows whose price did not change.
    result.comparedRows = qint64(now.size());
    // Laboratories and products come back row after row: each name is
    // decoded once.
    QHash<QString, QString> decoded;
    // Caches decoded names by their stored text. Example: 300 rows of one laboratory decode its
    // name once. Presentations are decoded row by row, without the cache.
    auto decodeOnce = [&](const QString& stored) {
        const auto known = decoded.constFind(stored);
        if (known != decoded.cend())
            return *known;
        return *decoded.insert(stored, crypt.decode(stored).trimmed());
    };
    for (CurrentRow& r : now) {
        const auto found = before.find(r.code);
        if (found != before.end()) {
            // The code is marked before the price check, so a row whose price is unchanged is not
            // later taken for a gone row.
            found->seen = true;
            if (found->cents == r.cents)
                continue;
        }
        VariationRow row;
        row.code = std::move(r.code);
        row.after = r.cents;
        if (found != before.end()) {
            row.change = Change::Changed;
            row.before = found->cents;
            // Example: before 1000 and after 1125 cents give 125 * 100 / 1000 = 12.5. A zero
            // earlier price leaves percent empty.
            if (found->cents != 0)
                row.percent = double(r.cents - found->cents) * 100.0 / double(found->cents);
        } else {
            row.change = Change::New;
        }
        row.product = decodeOnce(r.product);
        row.laboratory = decodeOnce(r.laboratory);
        row.presentation = crypt.decode(r.presentation).trimmed();
        result.rows.push_back(std::move(row));
    }
    // Frees the current rows before the second read of the earlier edition.
    now = {};

    // The gone rows, named from the earlier edition: only the rows of their
    // products are read again, a few hundred products a statement. The
    // products are named on the products' side of the join, so that the
    // engine reaches each one by its key and then its rows by their product
    // (named on the price rows' side, it joins every product first).
    QStringList goneProducts;
    {
        QSet<QString> products;
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            if (!it->seen)
                products.insert(it.key().section(QLatin1Char('.'), 1, 1));
        goneProducts = QStringList(products.cbegin(), products.cend());
        goneProducts.sort();
    }
    const Crypt& earlierCrypt = earlier.crypt();
    const QString goneQuery = familyRowsWithNamesQuery(earlier.db(), *family);
    // One statement per slice of up to kProductsPerStatement products. Example: 1,200 products
    // give statements of 500, 500 and 200.
    for (qsizetype from = 0; from < goneProducts.size(); from += kProductsPerStatement) {
        QStringList quoted;
        for (const QString& p : goneProducts.mid(from, kProductsPerStatement))
            quoted << sqlQuote(p);
        const QString sql =
            goneQuery + QStringLiteral(" and M.FARMEDCODIGO in (") + quoted.join(QLatin1Char(',')) + QLatin1Char(')');
        if (!readRows(earlier.db(), sql,
                      [&](const DataSet& batch, std::size_t i, const Columns& c) {
                          QString code = codeOf(batch, i, c);
                          const auto found = before.find(code);
                          // A product's rows also hold codes the current edition still lists or
                          // codes missing from the hash; only unmarked codes become gone rows.
                          if (found == before.end() || found->seen)
                              return;
                          found->seen = true; // a code listed twice gives one row
                          VariationRow row;
                          row.code = std::move(code);
                          row.before = found->cents;
                          row.change = Change::Gone;
                          nameRow(row, batch, i, c, earlierCrypt);
                          result.rows.push_back(std::move(row));
                      },
                      {}))
            return std::nullopt;
        // The read itself has no step, so cancellation is asked between statements, still with 0
        // as the total.
        if (progress && !progress(total, 0))
            return std::nullopt;
    }
    before = {};
    sortRows(result.rows);
    // The only call with a known total, when done equals total; a false reply still discards the
    // finished result.
    if (progress && !progress(total, total))
        return std::nullopt;
    return result;
}

// ------------------------------------------------------------------ shown

const QStringList kGridHeadings = {
    QStringLiteral("Código"),       QStringLiteral("Produto"),        QStringLiteral("Laboratório"),
    QStringLiteral("Apresentação"), QStringLiteral("Preço anterior"), QStringLiteral("Preço atual"),
    QStringLiteral("Variação"),     QStringLiteral("Situação"),
};

// Lower-case codes for the CSV's situacao column; a value outside the enum gives an empty string.
QString changeCode(Change change)
{
    switch (change) {
    case Change::Changed: return QStringLiteral("alterado");
    case Change::New: return QStringLiteral("novo");
    case Change::Gone: return QStringLiteral("excluido");
    }
    return QString();
}

QString changeLabel(Change change)
{
    switch (change) {
    case Change::Changed: return QStringLiteral("Alterado");
    case Change::New: return QStringLiteral("Novo");
    case Change::Gone: return QStringLiteral("Excluído");
    }
    return QString();
}

QString percentText(const std::optional<double>& percent, const QLocale& locale)
{
    if (!percent)
        return QString();
    // Uses the locale's decimal point. Example: 12.5 under a comma locale gives "12,5", then
    // "+12,5 %"; -3 gives "-3,0 %", whose minus sign stands in place of the plus.
    const QString t = formatFixed(*percent, 1, {locale.decimalPoint(), {}});
    return (t.startsWith(QLatin1Char('-')) ? QString() : QStringLiteral("+")) + t + QStringLiteral(" %");
}

QStringList gridCells(const VariationRow& row, const QLocale& locale)
{
    // Missing prices (a new row's earlier one, a gone row's current one) give empty cells.
    auto money = [&](const std::optional<qint64>& c) { return c ? formatCents(*c, locale) : QString(); };
    // Cells follow the order of kGridHeadings, which the model and the text lines index by
    // position.
    return {row.code,
            row.product,
            row.laboratory,
            row.presentation,
            money(row.before),
            money(row.after),
            percentText(row.percent, locale),
            changeLabel(row.change)};
}

QStringList textLines(const std::vector<VariationRow>& rows, const QLocale& locale)
{
    QStringList out;
    out.reserve(qsizetype(rows.size()));
    for (const VariationRow& r : rows)
        out << gridCells(r, locale).join(QStringLiteral(" | "));
    return out;
}

const QString kCsvHeader =
    QStringLiteral("codigo;produto;laboratorio;apresentacao;preco_anterior;preco_atual;variacao_percentual;situacao");

namespace {

// A field is quoted only when it holds ';', '"', CR or LF, with inner quotes doubled. Example: a"b
// becomes "a""b".
QString csvField(const QString& text)
{
    if (!text.contains(QLatin1Char(';')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n'))
        && !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace

QString csvText(const std::vector<VariationRow>& rows, const QString& lineEnd)
{
    QString out = kCsvHeader + lineEnd;
    for (const VariationRow& r : rows) {
        // Names go through csvField; prices and percent are written with plainCents and
        // formatFixed, without the locale used by the grid.
        const QStringList fields = {
            csvField(r.code),
            csvField(r.product),
            csvField(r.laboratory),
            csvField(r.presentation),
            r.before ? plainCents(*r.before) : QString(),
            r.after ? plainCents(*r.after) : QString(),
            r.percent ? formatFixed(*r.percent, 1) : QString(),
            changeCode(r.change),
        };
        out += fields.join(QLatin1Char(';'));
        out += lineEnd;
    }
    return out;
}

QByteArray csvFileBytes(const std::vector<VariationRow>& rows)
{
    // CR LF line ends, and the text is converted to Windows-1252 bytes.
    return toCp1252(csvText(rows, QStringLiteral("\r\n")));
}

// ------------------------------------------------------------------ filters

QString foldText(const QString& text)
{
    // Decomposition splits an accented letter into its base and a combining mark, which is
    // dropped; case folding follows. Example: "Ácido" becomes "acido".
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString out;
    out.reserve(decomposed.size());
    for (const QChar c : decomposed)
        if (c.category() != QChar::Mark_NonSpacing)
            out += c;
    return out.toCaseFolded();
}

std::vector<const VariationRow*> filterRows(const std::vector<VariationRow>& rows, const VariationFilter& filter)
{
    // The filter text is trimmed and folded once; each product name is folded per row.
    const QString text = foldText(filter.text.trimmed());
    std::vector<const VariationRow*> out;
    for (const VariationRow& r : rows) {
        // A changed row whose prices are equal is neither a rise nor a fall; it is shown when
        // either box is on.
        const bool kindShown = r.change == Change::New    ? filter.added
                               : r.change == Change::Gone ? filter.gone
                               : r.rose()                 ? filter.rises
                               : r.fell()                 ? filter.falls
                                                          : (filter.rises || filter.falls);
        if (!kindShown)
            continue;
        // The laboratory must match exactly, case included; an empty filter accepts every
        // laboratory.
        if (!filter.laboratory.isEmpty() && r.laboratory != filter.laboratory)
            continue;
        if (!text.isEmpty() && !foldText(r.product).contains(text))
            continue;
        // Holds pointers into rows, valid while that vector is left unchanged.
        out.push_back(&r);
    }
    return out;
}

// ------------------------------------------------------------------ grid order

void sortByColumn(std::vector<const VariationRow*>& rows, int column, bool descending)
{
    // Valid columns run from 0 to kGridHeadings.size() - 1; any other value, such as -1 for a
    // cleared heading, leaves the order untouched.
    if (column < 0 || column >= kGridHeadings.size())
        return;
    // One key per row, worked out once: a number, or a text; none goes last.
    struct Key {
        bool present = true;
        double number = 0;
        QString text;
    };
    auto keyOf = [column](const VariationRow& r) -> Key {
        auto number = [](const auto& value) {
            // A missing value gives a key marked absent. Example: a new row in column 4 has no
            // earlier price.
            return value ? Key{.present = true, .number = double(*value), .text = {}} : Key{.present = false};
        };
        switch (column) {
        case 0: return {.text = r.code};
        case 1: return {.text = foldText(r.product)};
        case 2: return {.text = foldText(r.laboratory)};
        case 3: return {.text = foldText(r.presentation)};
        case 4: return number(r.before);
        case 5: return number(r.after);
        case 6: return number(r.percent);
        default: return {.text = foldText(changeLabel(r.change))};
        }
    };
    std::vector<std::pair<Key, const VariationRow*>> keyed;
    keyed.reserve(rows.size());
    for (const VariationRow* r : rows)
        keyed.emplace_back(keyOf(*r), r);
    // Columns 4 to 6 (the two prices and the percent) compare as numbers; the others compare their
    // text.
    const bool numeric = column >= 4 && column <= 6;
    std::stable_sort(keyed.begin(), keyed.end(), [&](const auto& a, const auto& b) {
        // Present keys come before absent ones in both directions, so rows without a value stay
        // last.
        if (a.first.present != b.first.present)
            return a.first.present;
        // Two absent keys are equal, and the stable sort keeps their given order.
        if (!a.first.present)
            return false;
        const int c = numeric ? (a.first.number < b.first.number   ? -1
                                 : a.first.number > b.first.number ? 1
                                                                   : 0)
                              : a.first.text.compare(b.first.text);
        // Descending only flips the comparison, so equal keys keep their given order either way.
        return descending ? c > 0 : c < 0;
    });
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i] = keyed[i].second;
}

// ------------------------------------------------------------------ summary

VariationSummary summarize(const std::vector<const VariationRow*>& rows)
{
    VariationSummary s;
    // Summed in one order whatever the rows' (a sorted grid gives the same mean).
    std::vector<double> percents;
    // Of two equal changes the lower code is named.
    auto before = [](const VariationRow* a, const VariationRow* b) { return a->code < b->code; };
    // Each row is counted once; only changed rows with a percent feed the mean and the extremes.
    for (const VariationRow* r : rows) {
        switch (r->change) {
        case Change::New: ++s.added; continue;
        case Change::Gone: ++s.gone; continue;
        case Change::Changed: break;
        }
        // A changed row with a zero earlier price and a positive current one counts as a rise but
        // has no percent, so it is skipped below.
        if (r->rose())
            ++s.rose;
        else if (r->fell())
            ++s.fell;
        if (!r->percent)
            continue;
        percents.push_back(*r->percent);
        const double p = *r->percent;
        // Strictly larger wins, and an equal percent wins only with a smaller code, so the row
        // named is the same in any input order.
        if (p > 0
            && (!s.largestRise || p > *s.largestRise->percent
                || (p == *s.largestRise->percent && before(r, s.largestRise))))
            s.largestRise = r;
        if (p < 0
            && (!s.largestFall || p < *s.largestFall->percent
                || (p == *s.largestFall->percent && before(r, s.largestFall))))
            s.largestFall = r;
    }
    if (!percents.empty()) {
        // Summing in sorted order makes the floating-point total independent of the input order.
        // Example: 25, -5 and 10 sum to 30, giving a mean of 10.
        std::sort(percents.begin(), percents.end());
        double sum = 0.0;
        for (const double p : percents)
            sum += p;
        s.meanPercent = sum / double(percents.size());
    }
    return s;
}

QString summaryLine(const VariationSummary& s, const QLocale& locale)
{
    QString t = QStringLiteral("Subiram %1, caíram %2, novos %3, excluídos %4")
                    .arg(s.rose)
                    .arg(s.fell)
                    .arg(s.added)
                    .arg(s.gone);
    // Each optional part is added only when the summary has it; a mean of exactly 0 still shows,
    // since it is present.
    if (s.meanPercent)
        t += QStringLiteral("; variação média %1").arg(percentText(s.meanPercent, locale));
    if (s.largestRise)
        t += QStringLiteral("; maior alta %1 (%2)")
                 .arg(percentText(s.largestRise->percent, locale), s.largestRise->code);
    if (s.largestFall)
        t += QStringLiteral("; maior queda %1 (%2)")
                 .arg(percentText(s.largestFall->percent, locale), s.largestFall->code);
    return t;
}

// ------------------------------------------------------------------ histogram

std::vector<HistogramBin> histogram(const std::vector<const VariationRow*>& rows)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    std::vector<HistogramBin> bins = {
        {QStringLiteral("até -20 %"), -inf, -20}, {QStringLiteral("-20 a -10 %"), -20, -10},
        {QStringLiteral("-10 a -5 %"), -10, -5},  {QStringLiteral("-5 a 0 %"), -5, 0},
        {QStringLiteral("0 a 5 %"), 0, 5},        {QStringLiteral("5 a 10 %"), 5, 10},
        {QStringLiteral("10 a 20 %"), 10, 20},    {QStringLiteral("20 % ou mais"), 20, inf},
    };
    // Only changed rows with a percent are placed; new and gone rows and rows with a zero earlier
    // price are skipped.
    for (const VariationRow* r : rows) {
        if (r->change != Change::Changed || !r->percent)
            continue;
        for (HistogramBin& b : bins)
            if (*r->percent >= b.from && *r->percent < b.to) {
                ++b.count;
                break;
            }
    }
    return bins;
}

} // namespace farq::variation

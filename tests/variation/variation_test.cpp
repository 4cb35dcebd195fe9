// The price variation: the earlier edition is only read, the files that
// cannot serve as one are refused with their reason, and the rows, filters,
// summary, histogram and CSV say what changed.
#include "catalogue/edition.h"
#include "shell/database.h"
#include "support/edition_fixture.h"
#include "variation/counter_price.h"
#include "variation/earlier_edition.h"
#include "variation/price_variation.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cmath>

using namespace farq;
using namespace farq::variation;

namespace {

// Hashes the file's whole contents with SHA-256; a file that cannot be opened gives an empty
// array, so two unreadable files would compare equal.
QByteArray digest(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(&f);
    return h.result();
}

// Turns a generator's options into those of the edition before it: the earlier flag is set and the
// edition number drops by one, so edition n is compared against n - 1.
gen::GeneratorOptions earlierOf(gen::GeneratorOptions o)
{
    o.earlier = true;
    o.edition -= 1;
    return o;
}

// Keeps both copied paths next to the result, so a test can reopen the current file after the
// comparison has closed it.
struct Compared {
    QString current;
    QString earlier;
    VariationResult result;
};

// Copies both generated editions to files, opens and upgrades only the current one, opens the
// other through EarlierEdition and compares them; by default the request asks for state SP.
Compared compare(const gen::GeneratorOptions& current, const gen::GeneratorOptions& earlier,
                 const VariationRequest& request = {.state = QStringLiteral("SP")})
{
    Compared c{test::editionCopy(current), test::editionCopy(earlier), {}};
    Edition e;
    e.open(c.current);
    e.upgrade();
    EarlierEdition before(c.earlier, c.current);
    // No progress callback is given, so nothing can cancel the run; the result is dereferenced on
    // the assumption that it holds a value.
    c.result = *compareEditions(before.edition(), e, request);
    return c;
}

} // namespace

// The earlier edition is built in the old layout, so any upgrade would add a column; its hash and
// modification time are taken before anything opens it.
TEST(EarlierEdition, IsOnlyReadNeverUpgradedNorChanged)
{
    gen::GeneratorOptions old = earlierOf(test::clearEdition(300));
    old.oldLayout = true;
    const QString earlier = test::editionCopy(old);
    const QByteArray before = digest(earlier);
    const QDateTime modified = QFileInfo(earlier).lastModified();
    const QString current = test::editionCopy(test::clearEdition(300));
    {
        Edition e;
        e.open(current);
        e.upgrade();
        EarlierEdition opened(earlier, current);
        const auto result = compareEditions(opened.edition(), e, {.state = QStringLiteral("SP")});
        ASSERT_TRUE(result);
        EXPECT_FALSE(result->rows.empty());
    }
    // Same bytes and same modification time after the comparison: the earlier file was only read.
    EXPECT_EQ(digest(earlier), before);
    EXPECT_EQ(QFileInfo(earlier).lastModified(), modified);
    // Still the old layout: nothing upgraded it.
    Edition again;
    again.open(earlier);
    // "first 0" brings back no rows, only the columns; FARPPRE_ZERO missing means no upgrade
    // reached this file.
    EXPECT_FALSE(
        again.db().query(QStringLiteral("select first 0 * from FARPRECOS")).hasColumn(QStringLiteral("FARPPRE_ZERO")));
}

// Runs with an accented application name while LC_CTYPE is the plain C locale, and expects the
// earlier edition to open anyway.
TEST(EarlierEdition, OpensUnderAnApplicationNameWithAccents)
{
    // The window's application name has accents; the engine, in the C
    // locale, cannot take them in the copy's path.
    const QString name = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName(QStringLiteral("Revista Eletrônica"));
    // A machine whose language is not installed runs in the plain C locale.
    const std::string ctype = std::setlocale(LC_CTYPE, nullptr);
    std::setlocale(LC_CTYPE, "C");
    const gen::GeneratorOptions o = test::clearEdition(120);
    const QString current = test::editionCopy(o);
    // An Error is turned into a reported failure, so the restores below still run and later tests
    // in the same process get the old locale and name back.
    try {
        EarlierEdition e(test::editionCopy(earlierOf(o)), current);
        EXPECT_TRUE(e.edition().params().number);
    } catch (const Error& e) {
        ADD_FAILURE() << e.message().toStdString();
    }
    std::setlocale(LC_CTYPE, ctype.c_str());
    QCoreApplication::setApplicationName(name);
}

// Each path that cannot serve as an earlier edition must throw EarlierEditionError, and its
// message must contain the reason given in the table below.
TEST(EarlierEdition, FilesThatCannotServeAreRefusedWithTheirReason)
{
    const QString current = test::editionCopy(test::clearEdition(120));
    const QString dir = QFileInfo(current).absolutePath();
    // A text file with a .gdb name, which cannot be opened as a database.
    QFile text(dir + QStringLiteral("/texto.gdb"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("isto não é um banco\n");
    text.close();
    // A symbolic link to the current edition, which has to be recognised as the edition in use
    // even though its path differs.
    ASSERT_TRUE(QFile::link(current, dir + QStringLiteral("/atalho.gdb")));
    {
        // A real but empty database: it opens, yet it has none of the tables of an edition. The
        // scope closes it before the cases run.
        EditionDatabase empty;
        empty.create(dir + QStringLiteral("/vazio.gdb"));
    }
    // Cases: a file that does not exist (the default name), the current path itself, the link, a
    // path through "sub/..", the folder itself, the text file and the empty database.
    struct Case {
        QString path;
        QString says;
    } cases[] = {
        {dir + QStringLiteral("/FARQDB.anterior.GDB"), QStringLiteral("não existe")},
        {current, QStringLiteral("é a própria edição em uso")},
        {dir + QStringLiteral("/atalho.gdb"), QStringLiteral("é a própria edição em uso")},
        {dir + QStringLiteral("/sub/../FARQDB.GDB"), QStringLiteral("é a própria edição em uso")},
        {dir, QStringLiteral("não é um arquivo de edição")},
        {dir + QStringLiteral("/texto.gdb"), QStringLiteral("não é uma edição da revista")},
        {dir + QStringLiteral("/vazio.gdb"), QStringLiteral("não é uma edição da revista")},
    };
    // "sub" has to exist for "sub/../FARQDB.GDB" to resolve. That case points at the current copy
    // only if that copy is named FARQDB.GDB.
    QDir(dir).mkdir(QStringLiteral("sub"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        try {
            // The constructor must throw. A successful open is a failure, and any exception other
            // than EarlierEditionError leaves the test.
            EarlierEdition e(c.path, current);
            ADD_FAILURE() << "accepted";
        } catch (const EarlierEditionError& e) {
            EXPECT_TRUE(e.message().contains(c.says)) << e.message().toStdString();
        }
    }
    // The default earlier path is FARQDB.anterior.GDB beside the current file. That is the same
    // file as the first case, which does not exist yet.
    EXPECT_EQ(defaultEarlierPath(current), dir + QStringLiteral("/FARQDB.anterior.GDB"));
}

// Compares a coded edition with the one before it and checks each row's fields, the three kinds of
// change, the default order and the price against the counter lookup.
TEST(PriceVariation, RowsSayWhatChangedInTheirOrder)
{
    const gen::GeneratorOptions current = test::codedEdition(600);
    const Compared c = compare(current, earlierOf(current));
    const auto& rows = c.result.rows;
    ASSERT_FALSE(rows.empty());
    int changed = 0, added = 0, gone = 0;
    for (const VariationRow& r : rows) {
        EXPECT_FALSE(r.product.isEmpty()) << r.code.toStdString();
        EXPECT_FALSE(r.laboratory.isEmpty());
        switch (r.change) {
        case Change::Changed:
            ++changed;
            // A changed row needs both prices and a percent; for example, 1000 to 1100 gives (1100
            // - 1000) * 100 / 1000 = 10.
            ASSERT_TRUE(r.before && r.after);
            EXPECT_NE(*r.before, *r.after);
            ASSERT_TRUE(r.percent);
            EXPECT_NEAR(*r.percent, double(*r.after - *r.before) * 100.0 / double(*r.before), 1e-9);
            break;
        case Change::New:
            ++added;
            EXPECT_FALSE(r.before);
            EXPECT_TRUE(r.after);
            break;
        case Change::Gone:
            ++gone;
            EXPECT_TRUE(r.before);
            EXPECT_FALSE(r.after);
            break;
        }
    }
    // The generated pair has to produce at least one changed, one new and one gone row, or the
    // ordering checks below would prove little.
    EXPECT_GT(changed, 0);
    EXPECT_GT(added, 0);
    EXPECT_GT(gone, 0);
    // Changed rows first, by the size of their change, then new and gone by code.
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const VariationRow& a = rows[i - 1];
        const VariationRow& b = rows[i];
        SCOPED_TRACE(b.code.toStdString());
        if (a.change == Change::Changed && b.change == Change::Changed) {
            // Sizes are compared at one decimal. |10.04| and |-9.96| both round to 100 tenths, so
            // they count as equal and the lower code must come first.
            const double pa = std::round(std::fabs(*a.percent) * 10);
            const double pb = std::round(std::fabs(*b.percent) * 10);
            EXPECT_TRUE(pa > pb || (pa == pb && a.code < b.code));
        } else {
            // No changed row may follow a new or gone one. After them, new and gone rows share one
            // ascending code order rather than two groups.
            EXPECT_FALSE(a.change != Change::Changed && b.change == Change::Changed);
            if (a.change != Change::Changed) {
                EXPECT_LT(a.code, b.code);
            }
        }
    }

    // The counter prices a code as the variation does.
    Edition e;
    e.open(c.current);
    const VariationRow& first = rows.front();
    // Looks up the first row's code in the reopened, already upgraded current file for state SP,
    // the same state the comparison used.
    const auto found = findByCode(e, first.code, QStringLiteral("SP"));
    ASSERT_EQ(found.size(), 1u);
    // The counter's PMC for that code must equal the variation's current price.
    EXPECT_EQ(found.front().priceFor(price::PriceType::PMC), *first.after);
    EXPECT_EQ(found.front().product, first.product);
}

// Two copies generated from the same options hold the same prices, so there is nothing to report.
TEST(PriceVariation, AnEditionAgainstACopyOfItselfHasNoRow)
{
    const gen::GeneratorOptions o = test::clearEdition(300);
    EXPECT_TRUE(compare(o, o).result.rows.empty());
}

// Removes RO from the earlier edition's states, then asks for RO, and expects an Error that names
// the state and the table.
TEST(PriceVariation, AStateTheEarlierEditionLacksIsSaid)
{
    const gen::GeneratorOptions o = test::clearEdition(120);
    const QString current = test::editionCopy(o);
    const QString earlier = test::editionCopy(earlierOf(o));
    {
        Edition e;
        e.open(earlier);
        e.db().execute(QStringLiteral("delete from FARESTADOS where ESTADO = 'RO'"));
    }
    Edition e;
    e.open(current);
    EarlierEdition before(earlier, current);
    try {
        compareEditions(before.edition(), e, {.state = QStringLiteral("RO")});
        ADD_FAILURE() << "compared without the state";
    } catch (const Error& err) {
        EXPECT_EQ(err.message(), QStringLiteral("o estado \"RO\" não existe na edição anterior (FARESTADOS)"));
    }
}

// The callback ignores its two arguments and returns false on its very first call (++calls is 1,
// not < 1), so the comparison stops at once and gives an empty result.
TEST(PriceVariation, ACancelStopsTheComparison)
{
    const gen::GeneratorOptions o = test::clearEdition(300);
    const QString current = test::editionCopy(o);
    Edition e;
    e.open(current);
    EarlierEdition before(test::editionCopy(earlierOf(o)), current);
    int calls = 0;
    const auto result = compareEditions(before.edition(), e, {.state = QStringLiteral("SP")},
                                        [&](qint64, qint64) { return ++calls < 1; });
    EXPECT_FALSE(result);
}

namespace {

// Builds a row from two optional prices held in hundredths (1100 prints as 11.00). No earlier
// price means New, otherwise no current price means Gone, otherwise Changed. The percent is set
// only when both prices exist and the earlier one is not 0, so 0 to 500 is Changed with no
// percent.
VariationRow row(const char* code, const char* product, const char* lab, std::optional<qint64> before,
                 std::optional<qint64> after)
{
    VariationRow r;
    r.code = QString::fromUtf8(code);
    r.product = QString::fromUtf8(product);
    r.laboratory = QString::fromUtf8(lab);
    r.presentation = QStringLiteral("Caixa");
    r.before = before;
    r.after = after;
    r.change = !before ? Change::New : !after ? Change::Gone : Change::Changed;
    if (before && after && *before != 0)
        r.percent = double(*after - *before) * 100.0 / double(*before);
    return r;
}

// Six rows covering a rise, a fall, a rise from 0,00 without a percent, a small rise, a new row
// and a gone row, put through sortRows so callers get the default order.
std::vector<VariationRow> sample()
{
    std::vector<VariationRow> rows = {
        row("001.00001.0001", "Ácido Fólico", "Lab A", 1000, 1100),       // +10 %
        row("001.00002.0001", "Dipirona; gotas", "Lab A", 2000, 1500),    // -25 %
        row("002.00003.0001", "ACIDO acetilsalicílico", "Lab B", 0, 500), // from 0,00
        row("002.00004.0001", "Paracetamol", "Lab B", 1000, 1030),        // +3 %
        row("003.00005.0001", "Novo \"forte\"", "Lab C", std::nullopt, 700),
        row("003.00006.0001", "Antigo", "Lab C", 800, std::nullopt),
    };
    sortRows(rows);
    return rows;
}

// Lists the codes of the rows in the given order, so an order or a filter can be compared against
// an expected list.
QStringList codes(const std::vector<const VariationRow*>& rows)
{
    QStringList out;
    for (const VariationRow* r : rows)
        out << r->code;
    return out;
}

} // namespace

TEST(PriceVariation, SortFiltersSummaryAndHistogram)
{
    const std::vector<VariationRow> rows = sample();
    QStringList order;
    for (const VariationRow& r : rows)
        order << r.code;
    // Default order: the changed row without a percent (0,00 to 5,00) comes first, then -25 %, +10
    // % and +3 % by the size of the change, then the new and gone rows by code.
    EXPECT_EQ(order, (QStringList{"002.00003.0001", "001.00002.0001", "001.00001.0001", "002.00004.0001",
                                  "003.00005.0001", "003.00006.0001"}));

    // Each filter's expected codes stay in the default order. The spaces around " acido " are
    // ignored, and the rise from 0,00 counts as a rise.
    struct Case {
        const char* what;
        VariationFilter filter;
        QStringList expected;
    } cases[] = {
        {"everything", {}, order},
        {"text without case and accents", {.text = QStringLiteral(" acido ")}, {"002.00003.0001", "001.00001.0001"}},
        {"text with accents", {.text = QStringLiteral("FÓLICO")}, {"001.00001.0001"}},
        {"laboratory", {.laboratory = QStringLiteral("Lab C")}, {"003.00005.0001", "003.00006.0001"}},
        {"rises only",
         {.rises = true, .falls = false, .added = false, .gone = false},
         {"002.00003.0001", "001.00001.0001", "002.00004.0001"}},
        {"falls and gone",
         {.rises = false, .falls = true, .added = false, .gone = true},
         {"001.00002.0001", "003.00006.0001"}},
        {"nothing", {.rises = false, .falls = false, .added = false, .gone = false}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(codes(filterRows(rows, c.filter)), c.expected);
    }

    const auto all = filterRows(rows, {});
    // Three rows rose, counting the one from 0,00, but the mean uses only the three rows with a
    // percent: (10 - 25 + 3) / 3 = -4.0.
    const VariationSummary s = summarize(all);
    EXPECT_EQ(s.rose, 3);
    EXPECT_EQ(s.fell, 1);
    EXPECT_EQ(s.added, 1);
    EXPECT_EQ(s.gone, 1);
    ASSERT_TRUE(s.meanPercent);
    EXPECT_NEAR(*s.meanPercent, (10.0 - 25.0 + 3.0) / 3.0, 1e-9);
    // In Brazilian Portuguese the decimals take a comma and the largest rise and fall each name
    // their code.
    EXPECT_EQ(summaryLine(s, QLocale(QLocale::Portuguese, QLocale::Brazil)),
              QStringLiteral("Subiram 3, caíram 1, novos 1, excluídos 1; variação média -4,0 %; maior alta +10,0 % "
                             "(001.00001.0001); maior queda -25,0 % (001.00002.0001)"));
    // With no rows the line keeps only the counts; the mean and the extremes are left out.
    EXPECT_EQ(summaryLine(summarize({})), QStringLiteral("Subiram 0, caíram 0, novos 0, excluídos 0"));

    std::vector<int> counts;
    for (const HistogramBin& b : histogram(all))
        counts.push_back(b.count);
    // Eight bins whose counts add up to 3, the number of rows that have a percent.
    EXPECT_EQ(counts, (std::vector<int>{1, 0, 0, 0, 1, 0, 1, 0}));
}

// Checks the CSV text, the CSV file bytes and the text and grid forms of the same sample rows.
TEST(PriceVariation, CsvAndTextLines)
{
    const std::vector<VariationRow> rows = sample();
    // Each line ends with the given terminator, and the header comes first. Prices use a dot and
    // two decimals; an absent price or percent is an empty field.
    const QString csv = csvText(rows, QStringLiteral("\n"));
    const QStringList lines = csv.split(QLatin1Char('\n'));
    EXPECT_EQ(lines.at(0), kCsvHeader);
    EXPECT_EQ(lines.at(1), QStringLiteral("002.00003.0001;ACIDO acetilsalicílico;Lab B;Caixa;0.00;5.00;;alterado"));
    // A field holding the separator ";" is quoted.
    EXPECT_EQ(lines.at(2), QStringLiteral("001.00002.0001;\"Dipirona; gotas\";Lab A;Caixa;20.00;15.00;-25.0;alterado"));
    // Quotes inside a field are doubled and the whole field is quoted.
    EXPECT_EQ(lines.at(5), QStringLiteral("003.00005.0001;\"Novo \"\"forte\"\"\";Lab C;Caixa;;7.00;;novo"));
    EXPECT_EQ(lines.at(6), QStringLiteral("003.00006.0001;Antigo;Lab C;Caixa;8.00;;;excluido"));
    // The last line also ends with the terminator, so the split leaves one empty string at the
    // end.
    EXPECT_TRUE(csv.endsWith(QStringLiteral("excluido\n")));

    const QByteArray file = csvFileBytes(rows);
    // The file writes í as the single byte 0xED, not as UTF-8, and ends its lines with CRLF.
    EXPECT_TRUE(file.contains("ACIDO acetilsalic\xEDlico;Lab B;Caixa;0.00;5.00;;alterado\r\n"));
    // Seven CRLFs, the header plus the six rows, and no empty line anywhere.
    EXPECT_EQ(file.count("\r\n"), 7);
    EXPECT_FALSE(file.contains("\n\n"));

    const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    // Text lines use " | " between cells, decimal commas, " %" after the percent and a capitalised
    // situation; "Dipirona; gotas" needs no quotes here.
    EXPECT_EQ(textLines(rows, br).at(1),
              QStringLiteral("001.00002.0001 | Dipirona; gotas | Lab A | Caixa | 20,00 | 15,00 | -25,0 % | Alterado"));
    // The grid says "Excluído" with its accent, where the CSV writes "excluido".
    EXPECT_EQ(gridCells(rows.back(), br).last(), QStringLiteral("Excluído"));
}

// A click on a grid heading orders the rows by that column: numbers by their
// value, names without case and accents; the filters and the summary stay.
TEST(PriceVariation, GridOrderByAColumn)
{
    // Two more rows: "ácido bórico" at (1000 - 950) * 100 / 950 = 5.26, shown as +5,3, and "lab
    // a", the same laboratory as "Lab A" in another case, at -10 %. sortRows runs again so the
    // default order includes them.
    std::vector<VariationRow> rows = sample();
    rows.push_back(row("004.00007.0001", "ácido bórico", "Lab D", 950, 1000)); // +5,3 %
    rows.push_back(row("004.00008.0001", "Zinco", "lab a", 10000, 9000));      // -10 %
    sortRows(rows);
    const std::vector<const VariationRow*> all = filterRows(rows, {});
    const QStringList byDefault = codes(all);
    // Columns: 0 code, 1 product, 2 laboratory, 4 earlier price, 5 current price, 6 variation and
    // 7 situation; -1 means no column.
    struct Case {
        const char* what;
        int column;
        bool descending;
        QStringList expected;
    } cases[] = {
        {"code",
         0,
         false,
         {"001.00001.0001", "001.00002.0001", "002.00003.0001", "002.00004.0001", "003.00005.0001", "003.00006.0001",
          "004.00007.0001", "004.00008.0001"}},
        // "ácido bórico", "ACIDO acetilsalicílico" and "Ácido Fólico" read as
        // "acido ..." whatever their case and accents.
        {"product",
         1,
         false,
         {"002.00003.0001", "004.00007.0001", "001.00001.0001", "003.00006.0001", "001.00002.0001", "003.00005.0001",
          "002.00004.0001", "004.00008.0001"}},
        // "Lab A" and "lab a" are one laboratory; ties keep the default order.
        {"laboratory descending",
         2,
         true,
         {"004.00007.0001", "003.00005.0001", "003.00006.0001", "002.00003.0001", "002.00004.0001", "001.00002.0001",
          "001.00001.0001", "004.00008.0001"}},
        // 9,50 < 10,00 < 20,00 < 100,00 as numbers (as text "100,00" would
        // come before "20,00"); the new row, without an earlier price, last.
        {"earlier price",
         4,
         false,
         {"002.00003.0001", "003.00006.0001", "004.00007.0001", "001.00001.0001", "002.00004.0001", "001.00002.0001",
          "004.00008.0001", "003.00005.0001"}},
        {"current price descending",
         5,
         true,
         {"004.00008.0001", "001.00002.0001", "001.00001.0001", "002.00004.0001", "004.00007.0001", "003.00005.0001",
          "002.00003.0001", "003.00006.0001"}},
        // -25 < -10 < +3 < +5,3 < +10; no percent (from 0,00, new, gone) last.
        {"variation",
         6,
         false,
         {"001.00002.0001", "004.00008.0001", "002.00004.0001", "004.00007.0001", "001.00001.0001", "002.00003.0001",
          "003.00005.0001", "003.00006.0001"}},
        {"variation descending",
         6,
         true,
         {"001.00001.0001", "004.00007.0001", "002.00004.0001", "004.00008.0001", "001.00002.0001", "002.00003.0001",
          "003.00005.0001", "003.00006.0001"}},
        {"situation",
         7,
         false,
         {"002.00003.0001", "001.00002.0001", "001.00001.0001", "004.00008.0001", "004.00007.0001", "002.00004.0001",
          "003.00006.0001", "003.00005.0001"}},
        {"no column: the default order", -1, false, byDefault},
    };
    // Summary and histogram are taken once from the default order, and each sorted copy must match
    // them.
    const VariationSummary summary = summarize(all);
    const auto bins = histogram(all);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // sortByColumn sorts in place, so each case starts from its own copy of the default order.
        std::vector<const VariationRow*> sorted = all;
        sortByColumn(sorted, c.column, c.descending);
        EXPECT_EQ(codes(sorted), c.expected);
        // The same rows, so the same summary line and histogram.
        EXPECT_EQ(summaryLine(summarize(sorted)), summaryLine(summary));
        std::vector<int> counts, sortedCounts;
        for (const HistogramBin& b : bins)
            counts.push_back(b.count);
        for (const HistogramBin& b : histogram(sorted))
            sortedCounts.push_back(b.count);
        EXPECT_EQ(sortedCounts, counts);
    }
    // A filtered grid keeps its filter whatever the order.
    std::vector<const VariationRow*> rises =
        filterRows(rows, {.rises = true, .falls = false, .added = false, .gone = false});
    sortByColumn(rises, 1, false);
    EXPECT_EQ(codes(rises), (QStringList{"002.00003.0001", "004.00007.0001", "001.00001.0001", "002.00004.0001"}));
}

// Two rises of the same size: the summary names the same row in any order.
TEST(PriceVariation, SummaryOfEqualChangesDoesNotHangOnTheOrder)
{
    // 1000 to 1200 and 500 to 600 are both +20 %, and 1000 to 800 and 500 to 400 are both -20 %.
    // The summary names the lower code of each tie, 001.00001.0001 and 000.00001.0001.
    const std::vector<VariationRow> rows = {
        row("002.00001.0001", "B", "L", 1000, 1200), row("001.00001.0001", "A", "L", 500, 600),
        row("003.00001.0001", "C", "L", 1000, 800), row("000.00001.0001", "D", "L", 500, 400)};
    std::vector<const VariationRow*> order = filterRows(rows, {});
    const QString first = summaryLine(summarize(order));
    EXPECT_TRUE(first.contains(QStringLiteral("(001.00001.0001)"))) << first.toStdString();
    EXPECT_TRUE(first.contains(QStringLiteral("(000.00001.0001)"))) << first.toStdString();
    // Reversing the input must not change which rows the line names.
    std::reverse(order.begin(), order.end());
    EXPECT_EQ(summaryLine(summarize(order)), first);
}

#pragma once
// The price changes between an earlier edition and the current one, for one
// product family, one state and one price type: the price compared is the one
// the family's product page shows. The "Variação de Preços" window and the
// command line's variacao read the same rows from here.
#include "catalogue/price_rule.h"

#include <QByteArray>
#include <QChar>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace farq {
class Edition;
}

namespace farq::variation {

enum class Change { Changed, New, Gone };

struct VariationRow {
    QString code; // LLL.PPPPP.AAAA
    QString product;
    QString laboratory;
    QString presentation;
    std::optional<qint64> before; // cents; none for a new row
    std::optional<qint64> after;  // cents; none for a gone row
    // (after - before) / before in percent; none for new and gone rows and
    // for a price that was 0,00 before.
    std::optional<double> percent;
    Change change = Change::Changed;

    bool rose() const { return change == Change::Changed && after.value_or(0) > before.value_or(0); }
    bool fell() const { return change == Change::Changed && after.value_or(0) < before.value_or(0); }
};

struct VariationRequest {
    QChar family = QLatin1Char('M');
    QString state; // UF
    price::PriceType type = price::PriceType::PMC;
};

struct VariationResult {
    QChar family;
    QString familyName;
    QString state;
    price::PriceType type = price::PriceType::PMC; // the type the family's page shows
    std::optional<int> earlierNumber;
    std::optional<int> currentNumber;
    qint64 comparedRows = 0; // price rows of the current edition read
    // Changed rows by the size of their change (largest first, then by
    // code), then the new and the gone ones by code.
    std::vector<VariationRow> rows;
};

// Rows read so far and the total (0 while it is not known yet); false
// cancels (compareEditions then returns none). Called on the caller's thread.
using VariationProgress = std::function<bool(qint64 done, qint64 total)>;

// Compares the two editions, reading both at once (the earlier one on a
// thread of its own). Throws Error (the state missing in either edition, an
// unknown family) and DatabaseError.
std::optional<VariationResult> compareEditions(Edition& earlier, Edition& current, const VariationRequest& request,
                                               const VariationProgress& progress = {});

// The order of the rows (the one compareEditions gives).
void sortRows(std::vector<VariationRow>& rows);

// ------------------------------------------------------------------ shown

// The columns of the window's grid and of the text lines.
extern const QStringList kGridHeadings;
// The cells of one row as the window shows them (regional numbers).
QStringList gridCells(const VariationRow& row, const QLocale& locale = QLocale());
// "alterado", "novo", "excluido" (the file's situacao).
QString changeCode(Change change);
// "Alterado", "Novo", "Excluído".
QString changeLabel(Change change);
// "+12,5 %", "-3,0 %"; empty without a percent.
QString percentText(const std::optional<double>& percent, const QLocale& locale = QLocale());

// The lines of --formato texto: the grid's cells of every row joined by " | ".
QStringList textLines(const std::vector<VariationRow>& rows, const QLocale& locale = QLocale());

// The CSV file: the header line, then one line per row; lines end with
// lineEnd. Fields holding ';', '"' or a line break are quoted.
extern const QString kCsvHeader;
QString csvText(const std::vector<VariationRow>& rows, const QString& lineEnd);
// The file written by "Exportar" and --saida: Windows-1252, CR LF.
QByteArray csvFileBytes(const std::vector<VariationRow>& rows);

// ------------------------------------------------------------------ filters

struct VariationFilter {
    QString laboratory; // exact name; empty: every laboratory
    QString text;       // in the product name, case and accents not counting
    bool rises = true;
    bool falls = true;
    bool added = true;
    bool gone = true;
};
// Lower case without accents ("Ácido" and "acido" read alike).
QString foldText(const QString& text);
std::vector<const VariationRow*> filterRows(const std::vector<VariationRow>& rows, const VariationFilter& filter);

// ------------------------------------------------------------------ grid order

// The rows in the order of one of the grid's columns (kGridHeadings), as a
// click on its heading asks: prices and variations by their value, the code
// as written, the names and the situation with case and accents folded. Ties
// keep the order given (the default one: the largest change first); a row
// without a value in the column (a new row's earlier price) goes last either
// way. A column out of range leaves the order as it is.
void sortByColumn(std::vector<const VariationRow*>& rows, int column, bool descending);

// ------------------------------------------------------------------ summary

struct VariationSummary {
    int rose = 0;
    int fell = 0;
    int added = 0;
    int gone = 0;
    std::optional<double> meanPercent; // over the changed rows that have a percent
    const VariationRow* largestRise = nullptr;
    const VariationRow* largestFall = nullptr;
};
// The same whatever the order of the rows.
VariationSummary summarize(const std::vector<const VariationRow*>& rows);
// "Subiram 12, caíram 3, novos 2, excluídos 1; variação média +4,1 %; maior alta +25,0 % (001.00001.0001);
// maior queda -10,0 % (002.00003.0004)".
QString summaryLine(const VariationSummary& summary, const QLocale& locale = QLocale());

// ------------------------------------------------------------------ histogram

struct HistogramBin {
    QString label;
    double from; // percent, inclusive (-infinity for the first)
    double to;   // percent, exclusive (+infinity for the last)
    int count = 0;
};
// The changed rows with a percent, in fixed bins from "até -20 %" to "20 % ou mais".
std::vector<HistogramBin> histogram(const std::vector<const VariationRow*>& rows);

} // namespace farq::variation

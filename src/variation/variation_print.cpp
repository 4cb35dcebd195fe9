/*
 * Lays out the printed variation as fixed-width text, sending every line, titles included, through
 * cells so each value is padded or cut to its column's width. variationPrintJob fills the header
 * fields from the result, then adds the summary, a blank line, a bar chart placed after those
 * lines, and one line per row in the order given.
 */
#include "variation/variation_print.h"

#include "variation/page_price.h"

namespace farq::variation {
namespace {

// The printed columns: title, width, right-aligned.
struct PrintColumn {
    const char* title;
    int width;
    bool right;
};
const PrintColumn kColumns[] = {
    {.title = "Código", .width = 14, .right = false},      {.title = "Produto", .width = 34, .right = false},
    {.title = "Laboratório", .width = 24, .right = false}, {.title = "Apresentação", .width = 42, .right = false},
    {.title = "Anterior", .width = 12, .right = true},     {.title = "Atual", .width = 12, .right = true},
    {.title = "Variação", .width = 10, .right = true},     {.title = "Situação", .width = 9, .right = false},
};

QString cells(const QStringList& values)
{
    QString line;
    for (std::size_t i = 0; i < std::size(kColumns); ++i) {
        const PrintColumn& c = kColumns[i];
        // value() gives an empty string for a missing index, so short lists print as blank
        // columns. Each value is cut to its width, then padded; for example, "Produto" in width 34
        // becomes 7 letters and 27 spaces.
        const QString v = values.value(qsizetype(i)).left(c.width);
        if (i > 0)
            line += QLatin1Char(' ');
        line += c.right ? v.rightJustified(c.width) : v.leftJustified(c.width);
    }
    // No blanks after the last column.
    while (line.endsWith(QLatin1Char(' ')))
        line.chop(1);
    return line;
}

} // namespace

QString variationTitle(const VariationResult& result)
{
    return QStringLiteral("Variação de Preços - %1 - Estado %2 - %3")
        .arg(result.familyName, result.state, priceTypeLabel(result.type));
}

QString printColumnTitles()
{
    QStringList titles;
    for (const PrintColumn& c : kColumns)
        titles << QString::fromUtf8(c.title);
    return cells(titles);
}

// Reuses the grid's cells, so the printed columns must keep gridCells' order.
QString printLine(const VariationRow& row, const QLocale& locale) { return cells(gridCells(row, locale)); }

const QString kHistogramTitle = QStringLiteral("Variações (%)");

// A bin whose upper bound is 0 or below is green; a bin reaching above 0 is red.
QColor histogramColour(const HistogramBin& bin) { return bin.to <= 0 ? QColor(0, 140, 0) : QColor(200, 40, 40); }

print::PrintJob variationPrintJob(const VariationResult& result, const std::vector<const VariationRow*>& rows,
                                  const QDate& date, const QLocale& locale)
{
    print::PrintJob job;
    job.form = print::findPrintForm(QString::fromLatin1(kVariationPrintForm));
    job.editionNumber = result.currentNumber;
    job.date = date;
    job.subtitle = variationTitle(result);
    job.searchText = QStringLiteral("Edição anterior %1")
                         .arg(result.earlierNumber ? QString::number(*result.earlierNumber) : QStringLiteral("?"));
    job.columnTitles = {printColumnTitles()};
    job.lines << summaryLine(summarize(rows), locale) << QString();
    // The histogram of the rows printed, under the summary, before the rows.
    print::BarChart chart;
    chart.title = kHistogramTitle;
    for (const HistogramBin& b : histogram(rows))
        chart.bars.push_back({.label = b.label, .count = b.count, .colour = histogramColour(b)});
    // afterLine is the number of lines so far (summary and blank, so 2), which puts the chart
    // before the first row line.
    chart.afterLine = int(job.lines.size());
    job.chart = std::move(chart);
    for (const VariationRow* r : rows)
        job.lines << printLine(*r, locale);
    return job;
}

} // namespace farq::variation

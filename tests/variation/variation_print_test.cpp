// The printed price variation (print and PDF of its window), without a
// window: landscape pages whose header band names the family, the state and
// the price type; on the first page the summary and the histogram of the
// rows; then every row once, in the order given.
#include "print/pdf_writer.h"
#include "support/pdf_probe.h"
#include "variation/variation_print.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

using namespace farq;
using namespace farq::variation;

namespace {

// 240 rows: changes of -30 % to +30 % (every bin gets some), a few new and
// gone ones.
std::vector<VariationRow> manyRows()
{
    std::vector<VariationRow> rows;
    for (int i = 0; i < 240; ++i) {
        VariationRow r;
        r.code = QStringLiteral("%1.%2.0001").arg(i % 7 + 1, 3, 10, QLatin1Char('0')).arg(i, 5, 10, QLatin1Char('0'));
        r.product = QStringLiteral("Produto %1").arg(i);
        r.laboratory = QStringLiteral("Laboratório %1").arg(i % 7);
        r.presentation = QStringLiteral("Caixa com %1 comprimidos").arg(i % 30 + 1);
        if (i % 40 == 0) {
            r.change = Change::New;
            r.after = 1000 + i;
        } else if (i % 40 == 1) {
            r.change = Change::Gone;
            r.before = 1000 + i;
        } else {
            r.before = 10000;
            r.after = 10000 + (i % 61 - 30) * 100; // -30 % .. +30 %
            if (*r.after == *r.before)
                *r.after += 1;
            r.percent = double(*r.after - *r.before) * 100.0 / double(*r.before);
        }
        rows.push_back(r);
    }
    sortRows(rows);
    return rows;
}

VariationResult resultOf(std::vector<VariationRow> rows)
{
    VariationResult result;
    result.family = QLatin1Char('M');
    result.familyName = QStringLiteral("Medicamentos");
    result.state = QStringLiteral("RJ");
    result.type = price::PriceType::PFAB;
    result.earlierNumber = 811;
    result.currentNumber = 812;
    result.rows = std::move(rows);
    return result;
}

struct Word {
    QString text;
    QRectF box; // points, from the top left of the page
};

// Every word of a page with its box, as poppler lays the page out.
std::vector<Word> pdfWords(const QString& pdf, int page)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {"-bbox", "-f", QString::number(page), "-l", QString::number(page), pdf, "-"});
    p.waitForFinished(30000);
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    std::vector<Word> out;
    for (auto m = word.globalMatch(html); m.hasNext();) {
        const auto w = m.next();
        out.push_back({w.captured(5), QRectF(QPointF(w.captured(1).toDouble(), w.captured(2).toDouble()),
                                             QPointF(w.captured(3).toDouble(), w.captured(4).toDouble()))});
    }
    return out;
}

} // namespace

TEST(VariationPrint, HeaderBandHistogramThenEveryRow)
{
    const VariationResult result = resultOf(manyRows());
    std::vector<const VariationRow*> rows;
    for (const VariationRow& r : result.rows)
        rows.push_back(&r);
    const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    const print::PrintJob job = variationPrintJob(result, rows, QDate(2026, 12, 1), br);

    ASSERT_NE(job.form, nullptr);
    EXPECT_EQ(job.form->layout.orientation, print::Orientation::Landscape);
    EXPECT_EQ(job.subtitle, QStringLiteral("Variação de Preços - Medicamentos - Estado RJ - PFAB"));
    EXPECT_EQ(job.searchText, QStringLiteral("Edição anterior 811"));
    ASSERT_EQ(job.columnTitles.size(), 1);

    // The histogram of the rows printed, bin by bin.
    ASSERT_TRUE(job.chart);
    const std::vector<HistogramBin> bins = histogram(rows);
    ASSERT_EQ(job.chart->bars.size(), bins.size());
    for (std::size_t i = 0; i < bins.size(); ++i) {
        EXPECT_EQ(job.chart->bars[i].label, bins[i].label);
        EXPECT_EQ(job.chart->bars[i].count, bins[i].count);
        EXPECT_GT(bins[i].count, 0) << "every bin shows a bar";
    }

    // Page by page: the summary, the histogram's band, then the rows; the
    // band on the first page only, between the summary and the first row.
    const std::vector<print::PageContent> pages = print::pageContents(job);
    ASSERT_GE(pages.size(), 3u);
    EXPECT_EQ(int(pages.size()), print::pageCount(job));
    EXPECT_EQ(pages[0].lines.value(0), summaryLine(summarize(rows), br));
    EXPECT_EQ(pages[0].lines.value(1), QString());
    EXPECT_EQ(pages[0].lines.value(2), printLine(result.rows.front(), br));
    ASSERT_TRUE(pages[0].chartMm);
    EXPECT_GE(pages[0].chartMm->height(), job.chart->heightMm);
    for (std::size_t p = 1; p < pages.size(); ++p)
        EXPECT_FALSE(pages[p].chartMm) << "page " << p + 1;
    QStringList printed;
    for (const print::PageContent& page : pages)
        printed << page.lines;
    QStringList expected = {summaryLine(summarize(rows), br), QString()};
    for (const VariationRow& r : result.rows)
        expected << printLine(r, br);
    EXPECT_EQ(printed, expected);

    // The same on paper: landscape pages, the header band on each, the
    // histogram's title, labels and counts on the first.
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("variacao.pdf"));
    ASSERT_EQ(print::writePdf(pdf, job), QString());
    if (qEnvironmentVariableIsSet("FARQ_KEEP_PDF"))
        QFile::copy(pdf, qEnvironmentVariable("FARQ_KEEP_PDF"));
    ASSERT_EQ(test::pdfPages(pdf), int(pages.size()));
    const QSizeF size = test::pdfPageSize(pdf);
    EXPECT_GT(size.width(), size.height());
    for (int page = 1; page <= int(pages.size()); ++page) {
        const QString text = test::pdfPageText(pdf, page);
        SCOPED_TRACE(page);
        EXPECT_TRUE(text.contains(QStringLiteral("Farmáquion - Edição 812")));
        EXPECT_TRUE(text.contains(job.subtitle));
        EXPECT_TRUE(text.contains(job.searchText));
        EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Código\\s+Produto\\s+Laboratório"))));
        EXPECT_EQ(text.contains(kHistogramTitle), page == 1);
    }
    const QString first = test::pdfPageText(pdf, 1);
    for (const HistogramBin& b : bins)
        EXPECT_TRUE(first.simplified().contains(b.label.simplified())) << b.label.toStdString();
    // The histogram lies between the summary and the first row.
    const qsizetype title = first.indexOf(kHistogramTitle);
    EXPECT_LT(first.indexOf(QStringLiteral("Subiram")), title);
    const QRegularExpression firstRow(QStringLiteral("^\\s*%1\\s+%2")
                                          .arg(QRegularExpression::escape(result.rows.front().code),
                                               QRegularExpression::escape(result.rows.front().product)),
                                      QRegularExpression::MultilineOption);
    EXPECT_GT(first.indexOf(firstRow), title);
    // Between the chart's title and its labels only the counts are printed,
    // one over each bar, from left to right in the bins' order.
    const std::vector<Word> words = pdfWords(pdf, 1);
    double titleBottom = -1, labelsTop = -1;
    for (const Word& w : words) {
        if (w.text == QStringLiteral("Variações"))
            titleBottom = w.box.bottom();
        if (w.text == QStringLiteral("até") && labelsTop < 0)
            labelsTop = w.box.top();
    }
    ASSERT_GT(titleBottom, 0);
    ASSERT_GT(labelsTop, titleBottom);
    std::vector<Word> counts;
    for (const Word& w : words)
        if (w.box.top() > titleBottom && w.box.bottom() < labelsTop)
            counts.push_back(w);
    std::sort(counts.begin(), counts.end(), [](const Word& a, const Word& b) { return a.box.left() < b.box.left(); });
    QStringList printedCounts, binCounts;
    for (const Word& w : counts)
        printedCounts << w.text;
    for (const HistogramBin& b : bins)
        binCounts << QString::number(b.count);
    EXPECT_EQ(printedCounts, binCounts);
}

// A filtered, re-ordered grid prints its rows in its order, with their own
// histogram.
TEST(VariationPrint, PrintsTheRowsShownInTheirOrder)
{
    const VariationResult result = resultOf(manyRows());
    std::vector<const VariationRow*> rows =
        filterRows(result.rows, {.rises = false, .falls = true, .added = false, .gone = false});
    sortByColumn(rows, 1, true);
    const print::PrintJob job = variationPrintJob(result, rows, QDate(2026, 12, 1));
    ASSERT_TRUE(job.chart);
    int rises = 0;
    for (const print::BarChart::Bar& b : job.chart->bars)
        if (b.colour == histogramColour({.label = {}, .from = 0, .to = 1}))
            rises += b.count;
    EXPECT_EQ(rises, 0);
    ASSERT_EQ(job.lines.size(), qsizetype(rows.size()) + 2);
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(job.lines[qsizetype(i) + 2], printLine(*rows[i]));
}

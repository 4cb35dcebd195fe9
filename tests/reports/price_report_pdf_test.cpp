// The printed price report through the command line: a PDF of many pages
// with the header band on every one, the landscape form for "ZF", and a
// file that is written whole or not at all.
#include "catalogue/edition.h"
#include "cli/cli.h"
#include "reports/price_report.h"
#include "support/edition_fixture.h"
#include "support/pdf_probe.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

using namespace farq;

namespace {

struct CliResult {
    int code;
    QString out, err;
};

CliResult runCli(const QStringList& args)
{
    QString out, err;
    QTextStream o(&out), e(&err);
    const int code = cli::run(args, o, e);
    return {code, out, err};
}

gen::GeneratorOptions codedReportEdition()
{
    gen::GeneratorOptions o = test::codedEdition(300);
    o.reportRows = true;
    return o;
}

QString normalised(const QString& text) { return text.simplified(); }

} // namespace

TEST(ReportPdf, EveryPageHasTheHeaderBandAndTheBodyFollowsTheText)
{
    const QString edition = test::editionCopy(codedReportEdition());
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("relatorio.pdf"));
    const CliResult r = runCli({"--banco", edition, "relatorio", "--tipo", "M", "--pdf", pdf});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty());
    const CliResult text = runCli({"--banco", edition, "relatorio", "--tipo", "M", "--texto"});
    ASSERT_EQ(text.code, 0);
    const QStringList lines = text.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);

    const int pages = test::pdfPages(pdf);
    ASSERT_GE(pages, 3);
    const QSizeF size = test::pdfPageSize(pdf);
    EXPECT_LT(size.width(), size.height()) << "portrait";
    QString body;
    for (int page = 1; page <= pages; ++page) {
        const QString t = test::pdfPageText(pdf, page);
        SCOPED_TRACE(page);
        EXPECT_TRUE(t.contains(QStringLiteral("Farmáquion - Edição 812")));
        EXPECT_TRUE(t.contains(QRegularExpression(QStringLiteral("Data\\s+\\d\\d/\\d\\d/\\d{4}"))));
        EXPECT_TRUE(t.contains(QRegularExpression(QStringLiteral("Página\\s+%1\\b").arg(page))));
        EXPECT_TRUE(t.contains(QStringLiteral("Relatório de Preços ( Medicamentos ) SP 18%")));
        body += t;
    }
    // The headings once, at the top of the first page; the last line on the last page.
    EXPECT_TRUE(test::pdfPageText(pdf, 1).contains(QStringLiteral("Apresentação")));
    EXPECT_EQ(body.count(QStringLiteral("Apresentação  ")), 1);
    EXPECT_TRUE(normalised(test::pdfPageText(pdf, pages)).contains(normalised(lines.last())))
        << lines.last().toStdString();
    // Every group line of the text is printed (a long name over lines of
    // its own, apart from its laboratory: blanks and line ends aside).
    const auto squeezed = [](QString s) { return s.remove(QRegularExpression(QStringLiteral("\\s+"))); };
    const QString all = squeezed(body);
    for (const QString& line : lines.mid(3)) {
        if (!line.startsWith(QStringLiteral("   "))) {
            EXPECT_TRUE(all.contains(squeezed(line))) << line.toStdString();
        }
    }
}

TEST(ReportPdf, FreeTradeZoneIsLandscapeWithTheThreePrices)
{
    const QString edition = test::editionCopy(codedReportEdition());
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("zf.pdf"));
    const CliResult r =
        runCli({"--banco", edition, "relatorio", "--tipo", "M", "--estado", "ZF", "--pmc", "--pdf", pdf});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QSizeF size = test::pdfPageSize(pdf);
    EXPECT_GT(size.width(), size.height()) << "landscape";
    const int pages = test::pdfPages(pdf);
    ASSERT_GE(pages, 2);
    for (int page = 1; page <= pages; ++page)
        EXPECT_TRUE(test::pdfPageText(pdf, page).contains(QStringLiteral("Farmáquion - Edição 812"))) << page;
    const QString first = test::pdfPageText(pdf, 1);
    EXPECT_TRUE(first.contains(QRegularExpression(QStringLiteral("17%\\s+17\\.5%\\s+18%"))));
    // The three prices of a row stay on its line.
    EXPECT_TRUE(first.contains(QRegularExpression(QStringLiteral("\\.{3,}\\s+[\\d.,]+\\s+[\\d.,]+\\s+[\\d.,]+\\n"))));
}

TEST(ReportPdf, AFailedReportLeavesTheEarlierFileAndAnUnwritablePlaceWritesNothing)
{
    const QString edition = test::editionCopy(test::clearEdition(80));
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("anterior.pdf"));
    {
        QFile f(pdf);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("anterior");
    }
    const CliResult bad = runCli({"--banco", edition, "relatorio", "--tipo", "M", "--edicao", "81x", "--pdf", pdf});
    EXPECT_EQ(bad.code, 2);
    EXPECT_TRUE(bad.err.contains(QStringLiteral("--edicao"))) << bad.err.toStdString();
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("anterior"));

    const QString missing = dir.filePath(QStringLiteral("nao-existe/relatorio.pdf"));
    const CliResult r = runCli({"--banco", edition, "relatorio", "--tipo", "S", "--pdf", missing});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("nenhum arquivo foi gravado"))) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(missing));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("anterior.pdf")});
}

TEST(ReportPdf, ALongGroupLineWrapsAndTheReportKeepsItsSize)
{
    // A product name far longer than the page is one line among hundreds: it
    // wraps, and the rest of the report keeps its 12-pixel font.
    Edition edition;
    edition.open(test::editionCopy(codedReportEdition()));
    const auto report = reports::runReport(edition, {.state = QStringLiteral("SP")});
    ASSERT_TRUE(report);
    const print::PrintJob job = reports::reportPrintJob(*report, QDate(2026, 11, 2));
    const QFont font = print::detailFont(job);
    EXPECT_DOUBLE_EQ(font.pointSizeF(), 9.0);
    const double width = print::printableWidthMm(job.form->layout);
    qsizetype longest = 0;
    for (const QString& line : report->lines) {
        if (line.startsWith(QStringLiteral("   "))) {
            EXPECT_LE(print::lineWidthMm(font, line), width) << line.toStdString();
        }
        longest = std::max(longest, line.size());
    }
    EXPECT_GT(longest, 130);
}

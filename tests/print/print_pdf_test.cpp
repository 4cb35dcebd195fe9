// Print jobs as PDF files: the pages as printed, and the file written whole
// or not at all.
#include "print/pdf_writer.h"
#include "print/print_form.h"
#include "support/pdf_probe.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPageLayout>
#include <QPdfWriter>
#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

using namespace farq;
using namespace farq::print;
using test::pdfPages;
using test::pdfPageText;

namespace {

PrintJob jobOf(const char* form, const QString& text)
{
    PrintJob job;
    job.form = findPrintForm(QString::fromLatin1(form));
    job.editionNumber = 811;
    job.date = QDate(2026, 11, 1);
    job.setText(text);
    return job;
}

QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Files may not grow beyond a few bytes while it lives: every write past
// that fails, as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit limited = previous_;
        limited.rlim_cur = bytes;
        active_ = setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }
    bool active() const { return active_; }

private:
    rlimit previous_{};
    void (*previousHandler_)(int) = nullptr;
    bool active_ = false;
};

// Numbered body lines, each findable on paper: "LINHA 00042 ...".
QStringList numberedLines(int count, int width)
{
    QStringList lines;
    for (int i = 1; i <= count; ++i) {
        QString l = QStringLiteral("LINHA %1 ").arg(i, 5, 10, QLatin1Char('0'));
        lines << l + QString(width - l.size(), QLatin1Char('.'));
    }
    return lines;
}

// The numbers of the body lines found on a page's text, in order.
QList<int> lineNumbers(const QString& pageText)
{
    QList<int> numbers;
    static const QRegularExpression line(QStringLiteral("LINHA (\\d{5})"));
    for (auto m = line.globalMatch(pageText); m.hasNext();)
        numbers << m.next().captured(1).toInt();
    return numbers;
}

} // namespace

TEST(PrintPdf, EveryPageCarriesTheHeaderBandAndTheTextFlowsOn)
{
    struct Case {
        const char* form;
        const char* tag;
        const char* subtitle; // as printed
        QStringList columnTitles;
        int width; // of a body line
        bool landscape;
    } cases[] = {
        {"TFFarConsMediRel", "EAN", "EAN / TISS", {}, 99, false},
        {"qrpZF", "", "Relatório de Preços ( Medicamentos ) ZF 17%", {}, 125, true},
        {"TFRELEXCLUIDOS",
         "",
         "Excluídos",
         {QStringLiteral("Laboratório     Medicamentos     Apresentação     Código Farmáquion")},
         140,
         true},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        PrintJob job = jobOf(c.form, QString());
        job.tag = QString::fromLatin1(c.tag);
        job.subtitle = QStringLiteral("Relatório de Preços ( Medicamentos ) ZF 17%");
        job.searchText = QStringLiteral("AMOXICILINA TRIIDRATADA");
        job.columnTitles = c.columnTitles;
        job.lines = numberedLines(400, c.width);
        const QString pdf = dir.filePath(QString::fromLatin1(c.form) + QStringLiteral(".pdf"));
        ASSERT_EQ(writePdf(pdf, job), QString()) << c.form;
        const int pages = pdfPages(pdf);
        ASSERT_GE(pages, 4) << c.form;
        EXPECT_EQ(pages, pageCount(job)) << c.form;
        const QSizeF size = test::pdfPageSize(pdf);
        EXPECT_EQ(size.width() > size.height(), c.landscape) << c.form;
        QList<int> printed;
        for (int page = 1; page <= pages; ++page) {
            const QString text = pdfPageText(pdf, page);
            const std::string where =
                QStringLiteral("%1 page %2").arg(QString::fromLatin1(c.form)).arg(page).toStdString();
            EXPECT_TRUE(text.contains(printTitle(*job.form, 811))) << where;
            EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Data\\s+01/11/2026")))) << where;
            EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Página\\s+%1\\b").arg(page)))) << where;
            EXPECT_TRUE(text.contains(QString::fromUtf8(c.subtitle))) << where;
            EXPECT_TRUE(text.contains(job.searchText)) << where;
            for (const QString& t : c.columnTitles)
                EXPECT_TRUE(text.simplified().contains(t.simplified())) << where;
            const QList<int> onPage = lineNumbers(text);
            EXPECT_FALSE(onPage.isEmpty()) << where;
            printed << onPage;
        }
        // Every line once, in order: nothing lost or repeated at a page break.
        QList<int> expected;
        for (int i = 1; i <= 400; ++i)
            expected << i;
        EXPECT_EQ(printed, expected) << c.form;
    }
}

TEST(PrintPdf, SamePagesOnEveryDevice)
{
    // The pages come from the form's layout, not from the resolution (and
    // so the rounding of font metrics) of the device painted on.
    struct Case {
        const char* form;
        int lines;
        int width;
        bool columnTitles;
    } cases[] = {
        {"TFFarConsMediRel", 3000, 99, false}, {"TFFarConsMatLabRel", 3000, 99, false}, {"QRP", 3000, 99, false},
        {"qrpZF", 3000, 125, false},           {"TFincluidos", 3000, 140, true},
    };
    for (const Case& c : cases) {
        PrintJob job = jobOf(c.form, QString());
        job.lines = numberedLines(c.lines, c.width);
        if (c.columnTitles)
            job.columnTitles << QStringLiteral("Laboratório") << QStringLiteral("Medicamentos");
        const int expected = pageCount(job);
        EXPECT_GT(expected, 30) << c.form;
        for (int dpi : {72, 96, 150, 300, 600, 1200}) {
            QBuffer out;
            out.open(QIODevice::WriteOnly);
            QPdfWriter writer(&out);
            writer.setResolution(dpi);
            EXPECT_EQ(paintJob(writer, job), expected) << c.form << " at " << dpi << " dpi";
        }
    }
}

TEST(PrintPdf, WideLinesShrinkTheFontUntilTheyFit)
{
    struct Case {
        const char* form;
        int columns; // of the widest line
        bool shrinks;
    } cases[] = {
        {"TFFarConsMediRel", 101, false}, // 101 columns fit a portrait page at 9 pt
        {"TFFarConsMediRel", 127, true},
        {"TFFarConsMediRel", 139, true},
        {"TFFarConsMatLabRel", 139, true},
        {"QRP", 99, false},
        {"qrpZF", 139, false},          // a landscape page holds them at 9 pt
        {"qrpZF", 200, false},          // the price report wraps a longer line instead
        {"TFRELEXCLUIDOS", 400, false}, // the lists wrap instead
    };
    for (const Case& c : cases) {
        const QString wide(c.columns, QLatin1Char('M'));
        PrintJob job = jobOf(c.form, QStringLiteral("curta\n") + wide + QStringLiteral("\ncurta"));
        const PrintLayout& layout = job.form->layout;
        const QFont font = detailFont(job);
        const double width = printableWidthMm(layout);
        const QString where = QStringLiteral("%1, %2 columns").arg(QString::fromLatin1(c.form)).arg(c.columns);
        if (!c.shrinks) {
            EXPECT_DOUBLE_EQ(font.pointSizeF(), layout.detail.pointSize()) << where.toStdString();
            continue;
        }
        // The largest size, in quarter points, at which the line fits.
        EXPECT_LT(font.pointSizeF(), layout.detail.pointSize()) << where.toStdString();
        EXPECT_LE(lineWidthMm(font, wide), width) << where.toStdString();
        QFont larger = font;
        larger.setPointSizeF(font.pointSizeF() + 0.25);
        EXPECT_GT(lineWidthMm(larger, wide), width) << where.toStdString();
        EXPECT_EQ(pageCount(job), 1) << where.toStdString(); // nothing wrapped
    }
    // A list line wider than the page wraps onto the next lines.
    PrintJob list = jobOf("TFRELEXCLUIDOS", QString(400, QLatin1Char('M')));
    const PrintJob one = jobOf("TFRELEXCLUIDOS", QStringLiteral("M"));
    EXPECT_EQ(pageCount(list), 1);
    list.lines = QStringList(200, QString(400, QLatin1Char('M')));
    PrintJob narrow = one;
    narrow.lines = QStringList(200, QStringLiteral("M"));
    EXPECT_GT(pageCount(list), 2 * pageCount(narrow));
}

TEST(PrintPdf, WideLinesKeepTheirColumnsOnPaper)
{
    // A 139-character line (free-trade-zone prices and IPI) prints on one
    // line of a portrait page, a 127-character one on a landscape page.
    struct Case {
        const char* form;
        int columns;
    } cases[] = {{"TFFarConsMateRel", 139}, {"TFFarConsMatLabRel", 127}, {"qrpZF", 139}};
    QTemporaryDir dir;
    for (const Case& c : cases) {
        const QString wide =
            QStringLiteral("INICIO") + QString(c.columns - 9, QLatin1Char('.')) + QStringLiteral("FIM");
        const QString pdf = dir.filePath(QStringLiteral("largo-%1.pdf").arg(QString::fromLatin1(c.form)));
        ASSERT_EQ(writePdf(pdf, jobOf(c.form, QStringLiteral("Laboratório\n") + wide)), QString());
        bool together = false;
        for (const QString& l : pdfPageText(pdf, 1).split(QLatin1Char('\n')))
            together = together || (l.contains(QStringLiteral("INICIO")) && l.contains(QStringLiteral("FIM")));
        EXPECT_TRUE(together) << c.form << "\n" << pdfPageText(pdf, 1).toStdString();
    }
}

namespace {

struct WordBox {
    QString text;
    QRectF box; // points
};

// Every word of a page with its box, as poppler lays the page out.
std::vector<WordBox> pdfWords(const QString& pdf, int page)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {"-bbox", "-f", QString::number(page), "-l", QString::number(page), pdf, "-"});
    p.waitForFinished(30000);
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    std::vector<WordBox> out;
    for (auto m = word.globalMatch(html); m.hasNext();) {
        const auto w = m.next();
        const QPointF from(w.captured(1).toDouble(), w.captured(2).toDouble());
        const QPointF to(w.captured(3).toDouble(), w.captured(4).toDouble());
        out.push_back({w.captured(5), QRectF(from, to)});
    }
    return out;
}

} // namespace

// A search text longer than the page is wide goes on as many header lines as
// it takes: every word on the paper, none past the right edge, all above the
// body.
TEST(PrintPdf, LongSearchTextWrapsInTheHeader)
{
    QStringList words;
    for (int i = 1; i <= 40; ++i)
        words << QStringLiteral("PALAVRA%1").arg(i, 2, 10, QLatin1Char('0'));
    QTemporaryDir dir;
    for (const char* form : {"TFFarConsMediRel", "qrpZF"}) {
        PrintJob job = jobOf(form, QString());
        job.searchText = words.join(QLatin1Char(' '));
        job.lines = numberedLines(300, 90);
        const QString pdf = dir.filePath(QString::fromLatin1(form) + QStringLiteral(".pdf"));
        ASSERT_EQ(writePdf(pdf, job), QString()) << form;
        const int pages = pdfPages(pdf);
        ASSERT_EQ(pages, pageCount(job)) << form;
        const double pageWidth = test::pdfPageSize(pdf).width();
        for (int page = 1; page <= pages; ++page) {
            const std::vector<WordBox> found = pdfWords(pdf, page);
            double searchBottom = 0;
            double bodyTop = 1e9;
            QStringList seen;
            for (const WordBox& w : found) {
                if (w.text.startsWith(QStringLiteral("PALAVRA"))) {
                    seen << w.text;
                    EXPECT_LE(w.box.right(), pageWidth) << form << " " << qPrintable(w.text);
                    searchBottom = std::max(searchBottom, w.box.bottom());
                } else if (w.text == QStringLiteral("LINHA")) {
                    bodyTop = std::min(bodyTop, w.box.top());
                }
            }
            EXPECT_EQ(seen, words) << form << " page " << page;
            EXPECT_LT(searchBottom, bodyTop) << form << " page " << page;
        }
        // The header grew by the extra lines: the body holds fewer lines a page.
        PrintJob shortSearch = job;
        shortSearch.searchText = QStringLiteral("AMOXICILINA");
        EXPECT_GE(pageCount(job), pageCount(shortSearch)) << form;
    }
}

// A long job tells its progress after every page, so a window can show it.
TEST(PrintPdf, ProgressAfterEveryPage)
{
    PrintJob job = jobOf("TFFarConsMediRel", QString());
    job.lines = numberedLines(700, 90);
    QList<QPair<int, int>> calls;
    const PdfDocument pdf = renderPdf(job, [&](int painted, int pages) { calls << qMakePair(painted, pages); });
    ASSERT_GT(pdf.pages, 3);
    ASSERT_EQ(calls.size(), pdf.pages);
    for (int i = 0; i < calls.size(); ++i)
        EXPECT_EQ(calls[i], qMakePair(i + 1, pdf.pages)) << i;
    // The same document with or without anyone watching.
    EXPECT_EQ(renderPdf(job).pages, pdf.pages);
}

TEST(PrintPdf, WrittenWholeOrNotAtAll)
{
    QTemporaryDir dir;
    const PrintJob job = jobOf("TFFarConsSolRel", QStringLiteral("Laboratório"));
    const QString earlier = QStringLiteral("%PDF-1.4 o relatório de ontem");

    // A folder that does not exist: nothing written, the reason names the file.
    const QString nowhere = dir.filePath(QStringLiteral("sem-pasta/x.pdf"));
    EXPECT_TRUE(writePdf(nowhere, job).contains(nowhere));
    EXPECT_FALSE(QFile::exists(nowhere));

    // A folder in the file's place: it stays a folder.
    const QString folder = dir.filePath(QStringLiteral("pasta.pdf"));
    ASSERT_TRUE(QDir().mkdir(folder));
    EXPECT_TRUE(writePdf(folder, job).contains(folder));
    EXPECT_TRUE(QFileInfo(folder).isDir());

    // A job without a form prints nothing and keeps the earlier file.
    const QString path = dir.filePath(QStringLiteral("x.pdf"));
    writeFile(path, earlier.toUtf8());
    PrintJob noForm = job;
    noForm.form = nullptr;
    EXPECT_FALSE(writePdf(path, noForm).isEmpty());
    EXPECT_EQ(contents(path), earlier.toUtf8());

    // The disk fills up while the file is written: the earlier file stays
    // whole and no temporary file is left behind.
    {
        FileSizeLimit full(512);
        ASSERT_TRUE(full.active());
        const QString error = writePdf(path, job);
        EXPECT_TRUE(error.startsWith(QStringLiteral("Não foi possível gravar o arquivo ") + path))
            << error.toStdString();
    }
    EXPECT_EQ(contents(path), earlier.toUtf8());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"x.pdf"});

    // Written: the whole document replaces the earlier file.
    EXPECT_EQ(writePdf(path, job), QString());
    EXPECT_EQ(pdfPages(path), 1);
    EXPECT_TRUE(pdfPageText(path, 1).contains(QStringLiteral("Soluções")));
    EXPECT_TRUE(contents(path).trimmed().endsWith("%%EOF"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"x.pdf"});
}

namespace {

// A page of a PDF as a grey image at a low resolution.
QImage pageImage(const QString& pdf, int page, const QString& stem)
{
    QProcess p;
    p.start(QStringLiteral("pdftoppm"), {"-r", "60", "-gray", "-png", "-f", QString::number(page), "-l",
                                         QString::number(page), "-singlefile", pdf, stem});
    p.waitForFinished(30000);
    return QImage(stem + QStringLiteral(".png"));
}

// The share of pixels of two images of one size that differ by more than a
// light grey.
double differingShare(const QImage& a, const QImage& b)
{
    if (a.size() != b.size() || a.isNull())
        return 1.0;
    qint64 differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            differing += std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y))) > 96;
    return double(differing) / double(a.width() * a.height());
}

} // namespace

// A job written straight as text has the pages of the painted one: the same
// number and size, the same text on each page as a reader extracts it, and
// pages that look the same. A job with a character its fonts cannot show as
// text is painted.
TEST(PrintPdf, WrittenAsTextItIsThePaintedDocument)
{
    struct Case {
        const char* form;
        QStringList columnTitles;
        int width;
        QString search;
    } cases[] = {
        {"QRP", {}, 101, {}},
        {"qrpZF", {}, 125, QStringLiteral("AMOXICILINA (TRIIDRATADA) \\ 50%")},
        {"TFincluidos", {QStringLiteral("Laboratório     Medicamentos     Apresentação")}, 140, {}},
        {"TFFarConsMediRel", {}, 120, QStringLiteral("Dipirona Sódica € “aspas” ção")}, // shrinks to fit
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        PrintJob job = jobOf(c.form, QString());
        job.subtitle = QStringLiteral("Relatório de Preços ( Medicamentos ) SP 18%");
        job.priceBasis = QStringLiteral("Preço PMC");
        job.searchText = c.search;
        job.columnTitles = c.columnTitles;
        job.lines = numberedLines(300, c.width);
        job.lines[3] =
            QStringLiteral("   Solução injetável (frasco) 5% \\ açúcar…...........") + QString(30, QLatin1Char('.'));
        job.lines[4] = QString();
        const PdfDocument text = renderPdf(job, {}, {}, PdfRoute::Text);
        const PdfDocument painted = renderPdf(job, {}, {}, PdfRoute::Painted);
        ASSERT_TRUE(text.error.isEmpty() && painted.error.isEmpty());
        EXPECT_FALSE(text.bytes.contains("/Producer")); // written as text, not by the painter
        const QString a = dir.filePath(QStringLiteral("texto.pdf"));
        const QString b = dir.filePath(QStringLiteral("pintado.pdf"));
        writeFile(a, text.bytes);
        writeFile(b, painted.bytes);
        ASSERT_EQ(pdfPages(a), pdfPages(b));
        EXPECT_EQ(pdfPages(a), pageCount(job));
        EXPECT_EQ(test::pdfPageSize(a), test::pdfPageSize(b));
        for (const int page : {1, pdfPages(b) / 2, pdfPages(b)}) {
            SCOPED_TRACE(page);
            EXPECT_EQ(pdfPageText(a, page).toStdString(), pdfPageText(b, page).toStdString());
            const QImage left = pageImage(a, page, dir.filePath(QStringLiteral("a")));
            const QImage right = pageImage(b, page, dir.filePath(QStringLiteral("b")));
            ASSERT_FALSE(left.isNull());
            EXPECT_LT(differingShare(left, right), 0.002);
        }
    }
    // Characters outside the Windows character set: the painter's fonts.
    PrintJob job = jobOf("QRP", QString());
    job.lines = numberedLines(10, 60);
    job.lines[2] = QStringLiteral("Ωmega 3 – ✓");
    const PdfDocument painted = renderPdf(job);
    ASSERT_TRUE(painted.error.isEmpty());
    EXPECT_TRUE(painted.bytes.contains("/Producer"));
    const QString c = dir.filePath(QStringLiteral("outros.pdf"));
    writeFile(c, painted.bytes);
    EXPECT_TRUE(pdfPageText(c, 1).contains(QStringLiteral("Ωmega 3")));
    // A chart is drawn: the painter's too.
    PrintJob charted = jobOf("TFFarVariacaoPrecoRel", QString());
    charted.lines = numberedLines(10, 60);
    charted.chart = BarChart{.title = QStringLiteral("Gráfico"), .bars = {{.label = QStringLiteral("a"), .count = 3}}};
    const PdfDocument drawn = renderPdf(charted);
    ASSERT_TRUE(drawn.error.isEmpty());
    EXPECT_TRUE(drawn.bytes.contains("/Producer"));
}

// A chart among the body's lines takes a band of whole lines that never
// breaks over two pages: where the rest of a page is too short it starts the
// next one, and no body line is lost or repeated around it.
TEST(PrintPdf, AChartBandNeverBreaksOverTwoPages)
{
    PrintJob plain = jobOf("TFFarVariacaoPrecoRel", QString());
    plain.lines = numberedLines(300, 90);
    const std::vector<PageContent> without = pageContents(plain);
    ASSERT_GE(without.size(), 3u);
    const qsizetype perPage = without[0].lines.size();
    const PrintLayout& layout = plain.form->layout;
    const double pageHeightMm =
        QPageLayout(QPageSize(layout.paper),
                    layout.orientation == Orientation::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                    layout.marginsMm, QPageLayout::Millimeter)
            .paintRect(QPageLayout::Millimeter)
            .height();

    struct Case {
        const char* what;
        int afterLine;
        int chartPage;        // 0-based; -1: the last page
        qsizetype linesAbove; // body lines over the band on its page; -1: not asked
    } cases[] = {
        {"first thing of the body", 0, 0, 0},
        {"under two lines", 2, 0, 2},
        {"too little room left: the next page", int(perPage) - 3, 1, 0},
        {"after the last line", 300, -1, -1},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PrintJob job = plain;
        job.chart =
            BarChart{.title = QStringLiteral("Gráfico"),
                     .bars = {{.label = QStringLiteral("a"), .count = 3}, {.label = QStringLiteral("b"), .count = 5}},
                     .afterLine = c.afterLine,
                     .heightMm = 40};
        const std::vector<PageContent> pages = pageContents(job);
        EXPECT_EQ(int(pages.size()), pageCount(job));
        QStringList printed;
        std::vector<int> chartPages;
        for (std::size_t p = 0; p < pages.size(); ++p) {
            const std::optional<QRectF>& band = pages[p].chartMm;
            if (band) {
                chartPages.push_back(int(p));
                if (c.linesAbove >= 0)
                    EXPECT_EQ(c.afterLine - printed.size(), c.linesAbove);
                EXPECT_GE(band->height(), 40);
                // Under the header band, above the bottom margin.
                EXPECT_GT(band->top(), 0);
                EXPECT_LE(band->bottom(), pageHeightMm + 1e-6);
            }
            printed << pages[p].lines;
        }
        EXPECT_EQ(chartPages, std::vector<int>{c.chartPage < 0 ? int(pages.size()) - 1 : c.chartPage});
        EXPECT_EQ(printed, plain.lines);
        // The PDF has the pages worked out.
        const QString pdf = dir.filePath(QStringLiteral("grafico.pdf"));
        ASSERT_EQ(writePdf(pdf, job), QString());
        EXPECT_EQ(pdfPages(pdf), int(pages.size()));
    }
}

// The print preview: the pages it shows are the pages of the PDF its
// "Salvar PDF" writes, for long jobs on portrait and landscape forms.
#include "print/pdf_writer.h"
#include "print/ui/print_preview.h"
#include "support/pdf_probe.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QScreen>
#include <QTemporaryDir>
#include <QToolBar>

#include <gtest/gtest.h>

using namespace farq;
using namespace farq::print;

namespace {

// A long page: a heading, then groups of rows in the consultation pages' layout.
PrintJob longJob(const char* form, int rows, int width)
{
    // Builds two heading lines (a title and a blank), then the rows, with a laboratory line before
    // every 40th row: 5000 rows give 125 laboratory lines, so the job holds 2 + 125 + 5000 = 5127
    // lines.
    PrintJob job;
    job.form = findPrintForm(QString::fromLatin1(form));
    job.editionNumber = 812;
    job.date = QDate(2026, 11, 1);
    job.searchText = QStringLiteral("AMOXICILINA");
    job.lines << QStringLiteral("Medicamento / Apresentação") << QString();
    for (int i = 0; i < rows; ++i) {
        if (i % 40 == 0)
            job.lines << QStringLiteral("LABORATÓRIO %1").arg(i / 40);
        // Three leading blanks mark a presentation line, and the row number is zero-padded to five
        // digits, so row 7 reads "00007" and the prefix is always 35 characters long.
        QString row = QStringLiteral("   AMOXICILINA 500 MG CAPS X %1 ").arg(i, 5, 10, QLatin1Char('0'));
        // Dots fill the line up to width − 12, leaving room for the 12-character price. With width
        // 99 that is 99 − 12 − 35 = 52 dots, so every row is exactly width characters long.
        row += QString(width - 12 - row.size(), QLatin1Char('.'));
        // The price is "1.234," followed by i % 100 in two digits (row 107 gives "1.234,07"),
        // right-aligned in 12 characters.
        row += QStringLiteral("%1").arg(QStringLiteral("1.234,%1").arg(i % 100, 2, 10, QLatin1Char('0')), 12);
        job.lines << row;
    }
    return job;
}

// What the preview handler saw. pages stays −1 when no preview widget is found, and messages
// collects every text that previewJob reports.
struct Preview {
    int pages = -1;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QStringList messages;
};

// Opens the job's preview, reads its pages and saves the PDF from its toolbar.
Preview previewAndSave(const PrintJob& job, const QString& pdf)
{
    Preview seen;
    // The handler replaces the dialog's own run. It shows the dialog, counts the pages, reads the
    // printer's orientation, presses the toolbar action named "SavePdf" and closes, all before
    // previewJob returns.
    ui::previewHandler() = [&](QPrintPreviewDialog& d) {
        d.show();
        // Pending events are handled before pageCount is read, so the dialog gets a chance to lay
        // out its pages first.
        QApplication::processEvents();
        if (auto* w = d.findChild<QPrintPreviewWidget*>())
            seen.pages = w->pageCount();
        seen.orientation = d.printer()->pageLayout().orientation();
        if (QAction* save = d.findChild<QAction*>(QStringLiteral("SavePdf")))
            save->trigger();
        d.close();
    };
    // The current chooser is kept and restored below. The stub answers with the given path; the
    // empty path in the second test acts as a cancelled file dialog.
    const auto chooser = ui::pdfPathChooser();
    ui::pdfPathChooser() = [&](QWidget*) { return pdf; };
    ui::previewJob(job, nullptr, [&](const QString& m) { seen.messages << m; });
    // Both lambdas capture locals by reference, so the handler is cleared before seen goes out of
    // scope.
    ui::previewHandler() = nullptr;
    ui::pdfPathChooser() = chooser;
    return seen;
}

} // namespace

TEST(PrintPreview, ShowsThePagesOfThePdf)
{
    struct Case {
        const char* form;
        int rows;
        int width;
        QPageLayout::Orientation orientation;
    } cases[] = {
        {"TFFarConsMediRel", 5000, 99, QPageLayout::Portrait},
        {"TFFarConsMatLabRel", 3000, 99, QPageLayout::Portrait},
        {"qrpZF", 4000, 125, QPageLayout::Landscape},
        {"TFRELEXCLUIDOS", 3000, 140, QPageLayout::Landscape},
    };
    // Each case writes its own PDF, named after its form, into the temporary folder.
    QTemporaryDir dir;
    for (const Case& c : cases) {
        const PrintJob job = longJob(c.form, c.rows, c.width);
        const QString pdf = dir.filePath(QString::fromLatin1(c.form) + QStringLiteral(".pdf"));
        const Preview preview = previewAndSave(job, pdf);
        EXPECT_TRUE(preview.messages.isEmpty()) << c.form;
        EXPECT_EQ(preview.orientation, c.orientation) << c.form;
        ASSERT_TRUE(QFile::exists(pdf)) << c.form;
        // More than 30 pages, so any difference between the preview's and the PDF's pagination
        // would show.
        EXPECT_GT(preview.pages, 30) << c.form;
        EXPECT_EQ(test::pdfPages(pdf), preview.pages) << c.form;
        const QSizeF size = test::pdfPageSize(pdf);
        EXPECT_EQ(size.width() > size.height(), c.orientation == QPageLayout::Landscape) << c.form;
    }
}

TEST(PrintPreview, SavePdfReportsWhatWentWrong)
{
    const PrintJob job = longJob("TFFarConsSolRel", 10, 99);
    QTemporaryDir dir;
    // The "sem-pasta" folder is never created, so writing the PDF must fail, and the one reported
    // message must name the path.
    const QString nowhere = dir.filePath(QStringLiteral("sem-pasta/x.pdf"));
    const Preview failed = previewAndSave(job, nowhere);
    ASSERT_EQ(failed.messages.size(), 1);
    EXPECT_TRUE(failed.messages[0].contains(nowhere)) << failed.messages[0].toStdString();
    EXPECT_FALSE(QFile::exists(nowhere));
    // Cancelling the file dialog writes nothing and says nothing.
    const Preview cancelled = previewAndSave(job, QString());
    EXPECT_TRUE(cancelled.messages.isEmpty());
    // Ten rows, a laboratory line and two headings fit on a single page.
    EXPECT_EQ(cancelled.pages, 1);
}

// The preview opens large, the page as wide as the window, with a close
// button in its toolbar.
TEST(PrintPreview, OpensLargeFittingThePageWidthWithACloseButton)
{
    const PrintJob job = longJob("TFFarConsMediRel", 200, 99);
    QRect geometry;
    QRect screen;
    // These start as values the checks reject, so a missing preview widget fails the zoom checks.
    QPrintPreviewWidget::ZoomMode zoom = QPrintPreviewWidget::CustomZoom;
    double factor = 0;
    bool closeShown = false;
    int result = -1;
    ui::previewHandler() = [&](QPrintPreviewDialog& d) {
        d.show();
        QApplication::processEvents();
        geometry = d.geometry();
        screen = d.screen()->availableGeometry();
        if (auto* w = d.findChild<QPrintPreviewWidget*>()) {
            zoom = w->zoomMode();
            factor = w->zoomFactor();
        }
        QAction* close = d.findChild<QAction*>(QStringLiteral("ClosePreview"));
        // A failing ASSERT leaves only the lambda, which leaves result at −1 and also fails the
        // checks after previewJob.
        ASSERT_TRUE(close);
        EXPECT_EQ(close->text(), QStringLiteral("Fechar"));
        if (auto* bar = d.findChild<QToolBar*>())
            closeShown = bar->widgetForAction(close) && bar->widgetForAction(close)->isVisible();
        close->trigger();
        // Closing through "Fechar" must leave the dialog rejected.
        result = d.result();
    };
    ui::previewJob(job, nullptr);
    ui::previewHandler() = nullptr;
    // The whole screen, but for the frame a platform may draw around it.
    EXPECT_GE(geometry.width(), screen.width() - 8);
    EXPECT_GE(geometry.height(), screen.height() - 8);
    EXPECT_EQ(zoom, QPrintPreviewWidget::FitToWidth);
    EXPECT_GT(factor, 0.5); // the issue saw 38.8 % in a small window
    EXPECT_TRUE(closeShown);
    EXPECT_EQ(result, QDialog::Rejected);
}

/*
 * Converts one HTML manual into an A4 PDF. The HTML is laid out by `QTextDocument` in 96-dpi
 * units, cut into page-height slices, and each slice is painted scaled up to the writer's 300 dpi
 * with a title-and-page-number footer below it. The PDF is built in a memory buffer and written to
 * disk only after the painter finishes, so any failure before that leaves no file; the error
 * string in the result is empty only on success.
 */
#include "manual_pdf.h"

#include "shell/output_file.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QTextDocument>
#include <QUrl>

namespace farq::manual {
namespace {

// The page is laid out in units of a 96-dpi screen and painted scaled to the
// writer's resolution, so pixel sizes in the HTML (images, widths) mean what
// they mean on screen.
constexpr double kLayoutDpi = 96.0;
// The PDF's resolution; the painting scale is 300 / 96 = 3.125.
constexpr int kResolution = 300;
// Page margins in millimetres, in `QMarginsF` order: left, top, right, bottom.
const QMarginsF kMarginsMm{20, 18, 20, 16};
// Height taken from the bottom of the paint area for the footer, so body text never runs into it.
constexpr double kFooterMm = 9;

// 25.4 mm equals 96 layout units; for example the 9 mm footer is about 34 units.
double toLayout(double mm) { return mm / 25.4 * kLayoutDpi; }

} // namespace

ManualPdf renderManual(const QString& htmlPath, const QString& styleSheet, const QString& pdfPath)
{
    ManualPdf result;
    QFile html(htmlPath);
    if (!html.open(QIODevice::ReadOnly)) {
        result.error = QStringLiteral("Não foi possível ler %1: %2").arg(htmlPath, html.errorString());
        return result;
    }
    QTextDocument doc;
    // The trailing slash makes relative image paths resolve inside the HTML file's folder instead
    // of its parent.
    doc.setBaseUrl(QUrl::fromLocalFile(QFileInfo(htmlPath).absolutePath() + QLatin1Char('/')));
    doc.setDefaultStyleSheet(styleSheet);
    QFont body(QStringLiteral("Liberation Sans"));
    body.setStyleHint(QFont::SansSerif);
    body.setPointSizeF(10.5);
    doc.setDefaultFont(body);
    // With no document margin, the page layout's margins are the only ones applied.
    doc.setDocumentMargin(0);
    doc.setHtml(QString::fromUtf8(html.readAll()));
    const QString title = doc.metaInformation(QTextDocument::DocumentTitle);

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter pdf(&buffer);
    pdf.setResolution(kResolution);
    pdf.setPageLayout(
        QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, kMarginsMm, QPageLayout::Millimeter));
    pdf.setTitle(title);
    pdf.setCreator(QStringLiteral("Farmáquion Revista Eletrônica"));

    // On A4 the paint area is 170 × 263 mm, giving a width of about 642.5 units and a body height
    // of 254 mm, which is 960 units.
    const QRectF paintMm = pdf.pageLayout().paintRect(QPageLayout::Millimeter);
    const double width = toLayout(paintMm.width());
    const double bodyHeight = toLayout(paintMm.height() - kFooterMm);
    // Giving the document a page size makes it paginate, so `pageCount` counts slices of
    // `bodyHeight`.
    doc.setPageSize(QSizeF(width, bodyHeight));
    result.pages = doc.pageCount();

    QPainter painter;
    if (!painter.begin(&pdf)) {
        result.error = QStringLiteral("Não foi possível começar o PDF %1").arg(pdfPath);
        return result;
    }
    const double scale = kResolution / kLayoutDpi;
    QFont foot(body);
    foot.setPointSizeF(8);
    for (int page = 0; page < result.pages; ++page) {
        if (page > 0)
            pdf.newPage();
        painter.save();
        painter.scale(scale, scale);
        // Moving the painter up by page × bodyHeight and drawing only that slice places each
        // page's part of the continuous layout at the top of its sheet.
        painter.translate(0, -page * bodyHeight);
        doc.drawContents(&painter, QRectF(0, page * bodyHeight, width, bodyHeight));
        painter.restore();

        // The foot, in the writer's own pixels and the font's own points.
        const double top = (bodyHeight + toLayout(kFooterMm) * 0.35) * scale;
        painter.setPen(QPen(QColor(0, 120, 0), 0.8 * scale));
        painter.drawLine(QPointF(0, top), QPointF(width * scale, top));
        painter.setFont(foot);
        painter.setPen(QColor(70, 70, 70));
        const QRectF line(0, top + 3 * scale, width * scale, toLayout(kFooterMm) * 0.6 * scale);
        painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, title);
        painter.drawText(line, Qt::AlignRight | Qt::AlignVCenter,
                         QStringLiteral("Página %1 de %2").arg(page + 1).arg(result.pages));
    }
    // `end` is where the PDF is finalised into the buffer; a failure here returns before anything
    // is written to disk.
    if (!painter.end()) {
        result.error = QStringLiteral("Não foi possível terminar o PDF %1").arg(pdfPath);
        return result;
    }
    // The buffer is written only after a successful `end`; the function's return value becomes the
    // result's error.
    result.error = writeFileAtomically(pdfPath, buffer.data());
    return result;
}

} // namespace farq::manual

#include "print/print_job.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTextDocument>
#include <QTextOption>

#include <algorithm>
#include <cmath>

namespace farq::print {
namespace {

QFont fontOf(const DetailFont& detail, double points)
{
    QFont f(QString::fromUtf8(detail.family));
    f.setStyleHint(QFont::TypeWriter);
    f.setFixedPitch(true);
    f.setPointSizeF(points);
    return f;
}

QFont labelFont()
{
    QFont f(QStringLiteral("Arial"), 12, QFont::Bold);
    f.setStyleHint(QFont::SansSerif);
    return f;
}

} // namespace

void PrintJob::setText(const QString& text) { lines = text.split(QLatin1Char('\n')); }

QFont detailFont(const PrintJob& job, double width, QPaintDevice* device)
{
    const PrintLayout& layout = job.form->layout;
    const int points = int(layout.detail.pointSize());
    QFont font = fontOf(layout.detail, points);
    if (!layout.shrinkToFit)
        return font;
    // Wide pages (the free-trade-zone prices, the IPI column) would wrap at
    // the form's size and lose their columns: the font shrinks until the
    // longest line fits the printable width.
    qsizetype longest = 0;
    for (const QString& line : job.lines)
        longest = std::max(longest, line.size());
    if (longest == 0)
        return font;
    const double needed = QFontMetricsF(font, device).horizontalAdvance(QString(longest, QLatin1Char('M')));
    if (needed > width) {
        double size = points * width / needed;
        size = std::floor(size * 4.0) / 4.0;
        font.setPointSizeF(std::max(size, 4.0));
        while (font.pointSizeF() > 4.0
               && QFontMetricsF(font, device).horizontalAdvance(QString(longest, QLatin1Char('M'))) > width)
            font.setPointSizeF(font.pointSizeF() - 0.25);
    }
    return font;
}

void preparePrintDevice(QPagedPaintDevice& device, const PrintLayout& layout)
{
    device.setPageLayout(QPageLayout(QPageSize(layout.paper),
                                     layout.orientation == Orientation::Landscape ? QPageLayout::Landscape
                                                                                  : QPageLayout::Portrait,
                                     layout.marginsMm, QPageLayout::Millimeter));
}

int paintJob(QPagedPaintDevice& device, const PrintJob& job)
{
    if (!job.form)
        return 0;
    preparePrintDevice(device, job.form->layout);
    QPainter painter(&device);
    if (!painter.isActive())
        return 0;
    const double dpmm = device.logicalDpiY() / 25.4;
    const double width = device.width();
    const double headerHeight = job.form->layout.minHeaderMm * dpmm;
    const double bodyHeight = device.height() - headerHeight;

    QTextDocument doc;
    doc.documentLayout()->setPaintDevice(&device);
    doc.setDefaultFont(detailFont(job, width, &device));
    doc.setDocumentMargin(0);
    QTextOption option = doc.defaultTextOption();
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    doc.setDefaultTextOption(option);
    doc.setPlainText(job.lines.join(QLatin1Char('\n')));
    doc.setPageSize(QSizeF(width, bodyHeight));
    const int pages = std::max(1, doc.pageCount());

    const QString title = printTitle(*job.form, job.editionNumber);
    const QString subtitle = printSubtitle(*job.form, job.tag, job.subtitle);
    const QString date = printDateText(job.date);
    const QFont label = labelFont();
    const double lineHeight = QFontMetricsF(label, &device).height();

    for (int i = 0; i < pages; ++i) {
        if (i > 0)
            device.newPage();
        // Page header band.
        painter.setFont(label);
        painter.setPen(Qt::black);
        const QRectF band(0, 0, width, headerHeight);
        painter.drawText(QRectF(0, 0, width, lineHeight), Qt::AlignHCenter | Qt::AlignTop, title);
        const QRectF second(0, lineHeight * 1.2, width, lineHeight);
        painter.drawText(second, Qt::AlignLeft | Qt::AlignTop, date);
        painter.drawText(second, Qt::AlignHCenter | Qt::AlignTop, subtitle);
        painter.drawText(second, Qt::AlignRight | Qt::AlignTop, printPageText(i + 1));
        painter.drawText(QRectF(0, lineHeight * 2.4, width, lineHeight), Qt::AlignLeft | Qt::AlignTop,
                         job.searchText);
        painter.drawLine(QPointF(0, band.bottom() - dpmm), QPointF(width, band.bottom() - dpmm));
        // Detail: this page's slice of the text.
        painter.save();
        painter.translate(0, headerHeight - i * bodyHeight);
        QAbstractTextDocumentLayout::PaintContext ctx;
        ctx.clip = QRectF(0, i * bodyHeight, width, bodyHeight);
        ctx.palette.setColor(QPalette::Text, Qt::black);
        painter.setClipRect(ctx.clip);
        doc.documentLayout()->draw(&painter, ctx);
        painter.restore();
    }
    painter.end();
    return pages;
}

} // namespace farq::print

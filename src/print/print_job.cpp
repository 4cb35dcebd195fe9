#include "print/print_job.h"

#include "print/job_plan.h"

#include "shell/interruption.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPen>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace farq::print {

const QPaintDevice* referenceDevice()
{
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_Mono);
        const int dotsPerMetre = int(std::lround(kReferenceDpi / 0.0254));
        image.setDotsPerMeterX(dotsPerMetre);
        image.setDotsPerMeterY(dotsPerMetre);
        return image;
    }();
    return &device;
}

QPageLayout pageLayoutOf(const PrintLayout& layout)
{
    return QPageLayout(QPageSize(layout.paper),
                       layout.orientation == Orientation::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       layout.marginsMm, QPageLayout::Millimeter);
}

namespace {

constexpr double kSmallestPoints = 4.0;
constexpr double kShrinkStep = 0.25;

QFont fontOf(const DetailFont& detail, double points)
{
    QFont f(QString::fromUtf8(detail.family));
    f.setStyleHint(QFont::TypeWriter);
    f.setFixedPitch(true);
    // Fixed-pitch columns need no shaping (no kerning, no ligatures).
    f.setStyleStrategy(QFont::PreferNoShaping);
    f.setPointSizeF(points);
    return f;
}

QFont labelFont()
{
    QFont f(QStringLiteral("Arial"));
    f.setStyleHint(QFont::SansSerif);
    f.setPointSizeF(12);
    f.setBold(true);
    return f;
}

// The printable area in reference units.
QSizeF printableSize(const PrintLayout& layout)
{
    const QRectF mm = pageLayoutOf(layout).paintRect(QPageLayout::Millimeter);
    return QSizeF(fromMm(mm.width()), fromMm(mm.height()));
}

QStringList wrapped(const QString& line, const QFont& font, double width)
{
    QTextLayout layout(line, font, referenceDevice());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setUseDesignMetrics(true);
    layout.setTextOption(option);
    QStringList parts;
    layout.beginLayout();
    for (QTextLine l = layout.createLine(); l.isValid(); l = layout.createLine()) {
        l.setLineWidth(width);
        parts << line.mid(l.textStart(), l.textLength());
    }
    layout.endLayout();
    if (parts.isEmpty())
        parts << QString();
    return parts;
}

// The width of a line in a font at the reference resolution. A fixed-pitch
// font gives each of the characters it has one advance, so a line of those
// alone is as wide as its length in them (the sum the metrics would make,
// without laying the line out); any other line is measured.
class LineMeasure {
public:
    explicit LineMeasure(const QFont& font) : metrics_(font, referenceDevice())
    {
        if (!QFontInfo(font).fixedPitch())
            return;
        advance_ = metrics_.horizontalAdvance(QLatin1Char('M'));
        for (char16_t c = 0x20; c < 0x100; ++c)
            plain_[c] = (c < 0x7f || c >= 0xa0) && c != 0xad && metrics_.inFont(QChar(c))
                        && metrics_.horizontalAdvance(QChar(c)) == advance_;
    }
    double operator()(const QString& line) const
    {
        if (advance_ <= 0)
            return metrics_.horizontalAdvance(line);
        for (const QChar c : line)
            if (c.unicode() >= 0x100 || !plain_[c.unicode()])
                return metrics_.horizontalAdvance(line);
        return advance_ * double(line.size());
    }

private:
    QFontMetricsF metrics_;
    double advance_ = 0;
    std::array<bool, 0x100> plain_{};
};

// The detail font of a job, with the width of every line in it when they
// were measured on the way (the form's own size).
struct FittedDetail {
    QFont font;
    std::vector<double> widths;
};

FittedDetail fittedDetail(const PrintJob& job)
{
    const PrintLayout& layout = job.form->layout;
    const double points = layout.detail.pointSize();
    FittedDetail fitted{fontOf(layout.detail, points), {}};
    const LineMeasure measure(fitted.font);
    fitted.widths.reserve(std::size_t(job.lines.size()));
    for (const QString& line : job.lines)
        fitted.widths.push_back(measure(line));
    if (!layout.shrinkToFit || fitted.widths.empty())
        return fitted;
    // Wide pages (the free-trade-zone prices, the IPI column) would wrap at
    // the form's size and lose their columns: the font shrinks until the
    // longest line fits the printable width.
    const double width = printableSize(layout).width();
    const auto widest = std::max_element(fitted.widths.begin(), fitted.widths.end());
    if (*widest <= width)
        return fitted;
    const QString& longest = job.lines[widest - fitted.widths.begin()];
    double size = std::max(kSmallestPoints, std::floor(points * width / *widest / kShrinkStep) * kShrinkStep);
    fitted.font.setPointSizeF(size);
    while (size > kSmallestPoints && QFontMetricsF(fitted.font, referenceDevice()).horizontalAdvance(longest) > width) {
        size -= kShrinkStep;
        fitted.font.setPointSizeF(size);
    }
    fitted.widths.clear(); // measured at another size
    return fitted;
}

} // namespace

Plan planOf(const PrintJob& job)
{
    const PrintLayout& layout = job.form->layout;
    Plan plan;
    plan.page = printableSize(layout);
    FittedDetail fitted = fittedDetail(job);
    plan.detail = fitted.font;
    plan.label = labelFont();
    plan.columns = plan.detail;
    plan.columns.setBold(true);

    const QFontMetricsF labelMetrics(plan.label, referenceDevice());
    const QFontMetricsF detailMetrics(plan.detail, referenceDevice());
    plan.labelLine = labelMetrics.height();
    plan.detailLine = detailMetrics.lineSpacing();

    // Header band: the title, the date / subtitle / page row, the search
    // text (when there is one, on as many lines as it takes); the column
    // titles sit on the rule that closes the band.
    if (!job.searchText.isEmpty())
        plan.search = wrapped(job.searchText, plan.label, plan.page.width());
    if (!job.priceBasis.isEmpty())
        plan.basis = wrapped(job.priceBasis, plan.label, plan.page.width());
    const qsizetype below = plan.search.size() + plan.basis.size(); // lines under the date row
    const double texts = plan.labelLine * (below == 0 ? 2.2 : 3.4 + kSearchLineStep * double(below - 1));
    const double columns = job.columnTitles.size() * plan.detailLine;
    const double content = columns > 0 ? texts + plan.labelLine * 0.2 + columns : texts;
    plan.header = std::max(fromMm(layout.minHeaderMm), content + fromMm(2));
    plan.rule = plan.header - fromMm(1);
    plan.columnsTop = plan.rule - fromMm(1) - columns;

    const double width = plan.page.width();
    const LineMeasure measure(plan.detail);
    plan.lines.reserve(job.lines.size());
    qsizetype chartAt = -1;
    for (qsizetype i = 0; i < job.lines.size(); ++i) {
        if (job.chart && i == job.chart->afterLine)
            chartAt = plan.lines.size();
        const QString& line = job.lines[i];
        const double w = fitted.widths.empty() ? measure(line) : fitted.widths[std::size_t(i)];
        if (w <= width)
            plan.lines << line;
        else
            plan.lines << wrapped(line, plan.detail, width);
    }
    const double body = plan.page.height() - plan.header;
    plan.linesPerPage = std::max(1, int(std::floor(body / plan.detailLine + 1e-9)));
    if (job.chart) {
        if (chartAt < 0)
            chartAt = plan.lines.size();
        // The band takes whole body lines, never more than a page's, and
        // starts a page of its own when the rest of the page is too short.
        plan.chartSlots =
            std::clamp(int(std::ceil(fromMm(job.chart->heightMm) / plan.detailLine - 1e-9)), 1, plan.linesPerPage);
        const qsizetype used = chartAt % plan.linesPerPage;
        const qsizetype pad = used + plan.chartSlots > plan.linesPerPage ? plan.linesPerPage - used : 0;
        QStringList room;
        for (qsizetype i = 0; i < pad + plan.chartSlots; ++i)
            room << QString();
        plan.lines = plan.lines.mid(0, chartAt) + room + plan.lines.mid(chartAt);
        plan.chartFrom = chartAt;
        plan.chartLine = chartAt + pad;
    }
    plan.pages = std::max<qsizetype>(1, (plan.lines.size() + plan.linesPerPage - 1) / plan.linesPerPage);
    plan.detailAscent = detailMetrics.ascent();
    plan.labelAscent = labelMetrics.ascent();
    return plan;
}

namespace {

QRectF chartBand(const Plan& plan, qsizetype firstOfPage)
{
    return QRectF(0, plan.header + double(plan.chartLine - firstOfPage) * plan.detailLine, plan.page.width(),
                  plan.chartSlots * plan.detailLine);
}

// The chart in its band: the title, the bars over a base line with their
// counts above them and their labels below.
void paintChart(QPainter& painter, const BarChart& chart, const QRectF& band, const Plan& plan, const QFont& detail,
                const QFont& bold)
{
    const double line = plan.detailLine;
    const double slot = std::min(fromMm(28), band.width() / double(std::max<std::size_t>(1, chart.bars.size())));
    const double left = band.left() + (band.width() - slot * double(chart.bars.size())) / 2;
    const double titleBottom = band.top() + line * 1.5;
    const double base = band.bottom() - line * 2.5;
    const double highest = titleBottom + line * 1.2; // room for the tallest bar's count
    painter.save();
    painter.setFont(bold);
    painter.drawText(QRectF(band.left(), band.top(), band.width(), line * 1.2), Qt::AlignHCenter | Qt::AlignTop,
                     chart.title);
    int most = 1;
    for (const BarChart::Bar& b : chart.bars)
        most = std::max(most, b.count);
    painter.setFont(detail);
    for (std::size_t i = 0; i < chart.bars.size(); ++i) {
        const BarChart::Bar& b = chart.bars[i];
        const double x = left + slot * double(i);
        const double h = (base - highest) * double(b.count) / double(most);
        const QRectF bar(x + slot * 0.2, base - h, slot * 0.6, h);
        if (b.count > 0)
            painter.fillRect(bar, b.colour);
        painter.drawText(QRectF(x, bar.top() - line * 1.1, slot, line), Qt::AlignHCenter | Qt::AlignBottom,
                         QString::number(b.count));
        painter.drawText(QRectF(x, base + line * 0.2, slot, line * 2.2),
                         Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, b.label);
    }
    painter.drawLine(QPointF(left, base), QPointF(left + slot * double(chart.bars.size()), base));
    painter.restore();
}

} // namespace

void PrintJob::setText(const QString& text) { lines = text.split(QLatin1Char('\n')); }

double printableWidthMm(const PrintLayout& layout)
{
    return pageLayoutOf(layout).paintRect(QPageLayout::Millimeter).width();
}

double lineWidthMm(const QFont& font, const QString& line)
{
    return QFontMetricsF(font, referenceDevice()).horizontalAdvance(line) * 25.4 / kReferenceDpi;
}

QFont detailFont(const PrintJob& job) { return job.form ? fittedDetail(job).font : QFont(); }

int pageCount(const PrintJob& job) { return job.form ? planOf(job).pages : 0; }

std::vector<PageContent> pageContents(const PrintJob& job)
{
    std::vector<PageContent> pages;
    if (!job.form)
        return pages;
    const Plan plan = planOf(job);
    const double toMm = 25.4 / kReferenceDpi;
    for (int page = 0; page < plan.pages; ++page) {
        PageContent content;
        const qsizetype first = qsizetype(page) * plan.linesPerPage;
        const qsizetype last = std::min(plan.lines.size(), first + plan.linesPerPage);
        for (qsizetype i = first; i < last; ++i)
            if (!plan.isChartRoom(i))
                content.lines << plan.lines[i];
        if (plan.chartLine >= first && plan.chartLine < last) {
            const QRectF band = chartBand(plan, first);
            content.chartMm = QRectF(band.left() * toMm, band.top() * toMm, band.width() * toMm, band.height() * toMm);
        }
        pages.push_back(std::move(content));
    }
    return pages;
}

void preparePrintDevice(QPagedPaintDevice& device, const PrintLayout& layout)
{
    device.setPageLayout(pageLayoutOf(layout));
}

int paintJob(QPagedPaintDevice& device, const PrintJob& job, const PaintProgress& progress, const PaintStop& stop)
{
    // A long job stops between two pages when the user or a signal asks
    // (Ctrl-C ends the program within a page's time, not the whole job's).
    auto stopping = [&] { return (stop && stop()) || interruption::requested(); };
    if (!job.form)
        return 0;
    preparePrintDevice(device, job.form->layout);
    const Plan plan = planOf(job);
    if (stopping())
        return 0;

    QPainter painter;
    if (!painter.begin(&device))
        return 0;
    // Reference units to the device's pixels. A font takes its size from the
    // device's resolution; asked for at this scale it comes out shaped at
    // the reference size, as the plan measured it.
    painter.scale(device.logicalDpiX() / kReferenceDpi, device.logicalDpiY() / kReferenceDpi);
    const double fontScale = kReferenceDpi / device.logicalDpiY();
    auto onDevice = [fontScale](QFont f) {
        f.setPointSizeF(f.pointSizeF() * fontScale);
        return f;
    };
    const QFont label = onDevice(plan.label);
    const QFont detail = onDevice(plan.detail);
    const QFont columns = onDevice(plan.columns);
    const double detailAscent = plan.detailAscent;

    const double width = plan.page.width();
    const double row = plan.labelLine;
    const QString title = printTitle(*job.form, job.editionNumber);
    const QString subtitle = printSubtitle(*job.form, job.tag, job.subtitle);
    const QString date = printDateText(job.date);
    painter.setPen(QPen(Qt::black, fromMm(0.25)));

    for (int page = 0; page < plan.pages; ++page) {
        if (stopping()) {
            painter.end();
            return 0;
        }
        if (page > 0 && !device.newPage()) {
            painter.end();
            return 0;
        }
        // Header band.
        painter.setFont(label);
        painter.drawText(QRectF(0, 0, width, row), Qt::AlignHCenter | Qt::AlignTop, title);
        const QRectF second(0, row * 1.2, width, row);
        painter.drawText(second, Qt::AlignLeft | Qt::AlignTop, date);
        painter.drawText(second, Qt::AlignHCenter | Qt::AlignTop, subtitle);
        painter.drawText(second, Qt::AlignRight | Qt::AlignTop, printPageText(page + 1));
        for (qsizetype i = 0; i < plan.search.size(); ++i)
            painter.drawText(QRectF(0, row * (2.4 + kSearchLineStep * double(i)), width, row),
                             Qt::AlignLeft | Qt::AlignTop, plan.search[i]);
        for (qsizetype i = 0; i < plan.basis.size(); ++i)
            painter.drawText(QRectF(0, row * (2.4 + kSearchLineStep * double(plan.search.size() + i)), width, row),
                             Qt::AlignLeft | Qt::AlignTop, plan.basis[i]);
        painter.setFont(columns);
        for (qsizetype i = 0; i < job.columnTitles.size(); ++i)
            painter.drawText(QPointF(0, plan.columnsTop + i * plan.detailLine + detailAscent), job.columnTitles[i]);
        painter.drawLine(QPointF(0, plan.rule), QPointF(width, plan.rule));
        // Detail: this page's lines.
        painter.setFont(detail);
        const qsizetype first = qsizetype(page) * plan.linesPerPage;
        const qsizetype last = std::min(plan.lines.size(), first + plan.linesPerPage);
        for (qsizetype i = first; i < last; ++i)
            if (!plan.isChartRoom(i))
                painter.drawText(QPointF(0, plan.header + (i - first) * plan.detailLine + detailAscent), plan.lines[i]);
        if (job.chart && plan.chartLine >= first && plan.chartLine < last)
            paintChart(painter, *job.chart, chartBand(plan, first), plan, detail, columns);
        if (progress)
            progress(page + 1, plan.pages);
    }
    if (!painter.end())
        return 0;
    return plan.pages;
}

} // namespace farq::print

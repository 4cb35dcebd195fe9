#pragma once
// A print job (a form, its header texts and the body's lines) and the one
// builder that lays it over pages: the header band on every page, the body
// flowing from page to page in the form's detail font.
//
// The layout is worked out once, in units of a fixed reference resolution,
// from the form's paper, margins and fonts alone; every device (the
// preview's printer, a printer, the PDF writer at any resolution) paints
// that same layout scaled to its own resolution. So the preview, the paper
// and the PDF of one job always have the same pages.
#include "print/print_form.h"

#include <QColor>
#include <QDate>
#include <QFont>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class QPagedPaintDevice;

namespace farq::print {

// A bar chart printed in the body, in a band of its own (the price
// variation's histogram): a title, then one bar per entry with its count
// above it and its label below.
struct BarChart {
    struct Bar {
        QString label;
        int count = 0;
        QColor colour = Qt::black;
    };
    QString title;
    std::vector<Bar> bars;
    int afterLine = 0;    // body lines printed before the band
    double heightMm = 55; // the band's height (never more than a page's body)
};

struct PrintJob {
    const PrintForm* form = nullptr;
    // Header texts.
    std::optional<int> editionNumber; // after the form's title prefix
    QDate date;                       // the print date: windows give today's, tests a fixed one
    QString tag;                      // lbSender: may replace the form's subtitle
    QString subtitle;                 // for forms whose subtitle the caller sets (the price report's title)
    QString searchText;               // QRLabel3
    QString priceBasis;               // whose prices the body shows (state and price type); a line of its own
    QStringList columnTitles;         // lines under the header texts, in the detail font, ruled off below
    // The body, one entry per printed line.
    QStringList lines;
    // A chart among the body's lines; it never breaks over two pages.
    std::optional<BarChart> chart;

    // The body from a plain text, one line per text line.
    void setText(const QString& text);
};

// The detail font of a job: the form's, made smaller when the layout asks
// for it and the longest line would not fit the printable width.
QFont detailFont(const PrintJob& job);
// The printable width in millimetres of the form's page.
double printableWidthMm(const PrintLayout& layout);
// The width in millimetres a line takes in a font.
double lineWidthMm(const QFont& font, const QString& line);

// The number of pages the job takes on any device.
int pageCount(const PrintJob& job);

// What one page holds, as every device paints it: the body lines (long ones
// wrapped) and, on the page that has it, where the chart's band lies, in
// millimetres from the top of the printable area.
struct PageContent {
    QStringList lines;
    std::optional<QRectF> chartMm;
};
std::vector<PageContent> pageContents(const PrintJob& job);

// Gives the device the form's paper, orientation and margins.
void preparePrintDevice(QPagedPaintDevice& device, const PrintLayout& layout);
// Called after each page painted with the pages painted so far and the
// pages of the job: long jobs let the window show their progress.
using PaintProgress = std::function<void(int painted, int pages)>;

// Asked before each page: true stops the painting there (a cancel button).
// A signal that asks the program to end (interruption) stops it as well.
using PaintStop = std::function<bool()>;

// Prepares the device and paints the job on it; returns the number of pages
// painted, 0 when nothing could be painted (no form, the device refused) or
// the painting was stopped.
int paintJob(QPagedPaintDevice& device, const PrintJob& job, const PaintProgress& progress = {},
             const PaintStop& stop = {});

} // namespace farq::print

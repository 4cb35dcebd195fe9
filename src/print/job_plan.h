#pragma once
// The layout of a print job, worked out once in units of a fixed reference
// resolution: what the painter and the PDF writer both put on each page.
#include "print/print_job.h"

#include <QFont>
#include <QPageLayout>
#include <QSizeF>
#include <QStringList>

class QPaintDevice;

namespace farq::print {

// Every length of the layout is worked out at this resolution; fonts are
// shaped at their size here and painted scaled to the device. A device's
// own font metrics (rounded to its pixels, hinted) never decide where a line
// or a page breaks.
inline constexpr double kReferenceDpi = 1200.0;
inline double fromMm(double mm) { return mm * kReferenceDpi / 25.4; }
// A device of the reference resolution, for font metrics.
const QPaintDevice* referenceDevice();
QPageLayout pageLayoutOf(const PrintLayout& layout);

// Where everything of a job goes, in reference units from the top left of
// the printable area.
struct Plan {
    QFont detail;
    QFont label;
    QFont columns;
    QSizeF page;           // printable area
    double labelLine = 0;  // a header text line
    double detailLine = 0; // a body line
    double columnsTop = 0; // first column-title line
    double rule = 0;       // the rule under the header texts
    double header = 0;     // the header band
    double labelAscent = 0;
    double detailAscent = 0;
    QStringList search; // the search text, wrapped to the width of the page
    QStringList basis;  // the price basis, wrapped likewise
    int linesPerPage = 1;
    QStringList lines; // the body, long lines wrapped, with blank room for the chart
    int pages = 1;
    // The chart's room among the lines: chartFrom..chartLine is the blank
    // that moves it to a page of its own when it would break, then
    // chartSlots lines of band.
    qsizetype chartFrom = -1;
    qsizetype chartLine = -1;
    int chartSlots = 0;
    bool isChartRoom(qsizetype line) const
    {
        return chartFrom >= 0 && line >= chartFrom && line < chartLine + chartSlots;
    }
};

// The plan of a job that has a form.
Plan planOf(const PrintJob& job);

// From one line of a wrapped search text to the next, in header text lines.
inline constexpr double kSearchLineStep = 1.1;

} // namespace farq::print

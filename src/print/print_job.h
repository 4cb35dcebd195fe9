#pragma once
// A print job (a form, its header texts and the body's lines) and the one
// builder that lays it over pages: the header band on every page, the body
// flowing from page to page in the form's detail font.
#include "print/print_form.h"

#include <QDate>
#include <QFont>
#include <QString>
#include <QStringList>

#include <optional>

class QPaintDevice;
class QPagedPaintDevice;

namespace farq::print {

struct PrintJob {
    const PrintForm* form = nullptr;
    // Header texts.
    std::optional<int> editionNumber; // after the form's title prefix
    QDate date;                       // the print date: windows give today's, tests a fixed one
    QString tag;                      // lbSender: may replace the form's subtitle
    QString subtitle;                 // for forms whose subtitle the caller sets (the price report's title)
    QString searchText;               // QRLabel3
    QStringList columnTitles;         // lines under the header texts, in the detail font, ruled off below
    // The body, one entry per printed line.
    QStringList lines;

    // The body from a plain text, one line per text line.
    void setText(const QString& text);
};

// The detail font of a job: the form's, made smaller when the layout asks
// for it and the longest line would not fit the width.
QFont detailFont(const PrintJob& job, double width, QPaintDevice* device);

// Gives the device the form's paper, orientation and margins.
void preparePrintDevice(QPagedPaintDevice& device, const PrintLayout& layout);
// Prepares the device and paints the job on it; returns the number of pages
// painted, 0 when nothing could be painted (no form, the device refused).
int paintJob(QPagedPaintDevice& device, const PrintJob& job);

} // namespace farq::print

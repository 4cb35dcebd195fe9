#pragma once
// A print job as a PDF document: the same pages the preview and the printer
// show, written complete or not at all.
#include "print/print_job.h"

#include <QByteArray>
#include <QString>

namespace farq::print {

struct PdfDocument {
    QByteArray bytes;
    int pages = 0;
    QString error;        // Portuguese; empty when the document was made
    bool stopped = false; // by `stop` or a signal, before its last page
};

// How the pages are made: written straight as text where the job's texts
// allow it (the same pages, far faster), or always painted.
enum class PdfRoute { Text, Painted };

// The job's PDF document in memory. `stop` (and a signal asking the program
// to end) stops it between two pages, with an error that says so.
PdfDocument renderPdf(const PrintJob& job, const PaintProgress& progress = {}, const PaintStop& stop = {},
                      PdfRoute route = PdfRoute::Text);

// Writes the job as a PDF file: every byte written and the file committed,
// or nothing changes (an earlier file of that name stays as it was).
// Returns the reason of a failure, in Portuguese, or an empty text.
QString writePdf(const QString& path, const PrintJob& job, const PaintProgress& progress = {},
                 const PaintStop& stop = {});

} // namespace farq::print

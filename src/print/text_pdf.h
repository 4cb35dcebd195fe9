#pragma once
// A print job written straight as a PDF of text: the pages of its plan, each
// line one string in its font, the fonts embedded whole. It looks as the
// painted PDF does and reads as the same text, at a fraction of its cost
// (no glyph placed one by one, far less to compress).
#include "print/print_job.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace farq::print {

struct TextPdf {
    QByteArray bytes;
    int pages = 0;        // 0 when stopped
    int painted = 0;      // pages written before a stop
    bool stopped = false; // by `stop` or a signal, before its last page
};

// The job (which has a form) as a PDF of text; nothing when one of its
// texts has a character that the fonts embedded this way cannot show, or
// when it has a chart (the painter writes such a job). `progress` and `stop`
// as in paintJob.
std::optional<TextPdf> textPdf(const PrintJob& job, const QString& title, const QString& creator,
                               const PaintProgress& progress = {}, const PaintStop& stop = {});

} // namespace farq::print

/*
 * Turns a print job into PDF bytes in memory by one of two routes. The text route (textPdf) is
 * used when it is asked for and the job has a form; otherwise paintJob paints the pages onto a
 * QPdfWriter that writes into a QBuffer. Both routes report through counted, which keeps the last
 * page done and the page total, and both are given stopping. A stopped or empty result loses its
 * bytes and carries a Portuguese error. writePdf writes only a document without an error, through
 * writeFileAtomically.
 */
#include "print/pdf_writer.h"

#include "print/text_pdf.h"
#include "shell/interruption.h"
#include "shell/output_file.h"

#include <QBuffer>
#include <QPdfWriter>

namespace farq::print {
namespace {

constexpr int kPdfDpi = 300;
const QString kCreator = QStringLiteral("Farmáquion");

} // namespace

PdfDocument renderPdf(const PrintJob& job, const PaintProgress& progress, const PaintStop& stop, PdfRoute route)
{
    PdfDocument pdf;
    int painted = 0;
    int pages = 0;
    // Example: stopped after 3 of 10 pages, painted = 3 and pages = 10, which gives the message
    // "página 4 de 10".
    auto counted = [&](int done, int of) {
        painted = done;
        pages = of;
        if (progress)
            progress(done, of);
    };
    // Once set, pdf.stopped stays true, so every later check also reports a stop.
    auto stopping = [&] {
        if (interruption::requested() || (stop && stop()))
            pdf.stopped = true;
        return pdf.stopped;
    };
    std::optional<TextPdf> text;
    if (route == PdfRoute::Text && job.form)
        text = textPdf(job, printTitle(*job.form, job.editionNumber), kCreator, counted, stopping);
    // The buffer is created outside both branches but opened only on the painted route, so bytes
    // moved in from the text route are left untouched.
    QBuffer buffer(&pdf.bytes);
    if (text) {
        pdf.bytes = std::move(text->bytes);
        pdf.pages = text->pages;
        pdf.stopped = text->stopped;
        painted = text->painted;
    } else {
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setResolution(kPdfDpi);
        writer.setCreator(kCreator);
        if (job.form)
            writer.setTitle(printTitle(*job.form, job.editionNumber));
        pdf.pages = paintJob(writer, job, counted, stopping);
    } // the writer finishes the document here
    // pages stays 0 unless progress has been reported at least once, which selects the "before the
    // first page" message.
    if (pdf.stopped) {
        pdf.pages = 0;
        pdf.bytes.clear();
        pdf.error =
            pages > 0
                ? QStringLiteral("a geração do PDF foi interrompida na página %1 de %2").arg(painted + 1).arg(pages)
                : QStringLiteral("a geração do PDF foi interrompida antes da primeira página");
    } else if (pdf.pages == 0) {
        // Without a stop, zero pages means there was no form to lay out or the painting failed.
        pdf.bytes.clear();
        pdf.error = job.form
                        ? QStringLiteral("Não foi possível gerar as páginas do relatório")
                        : QStringLiteral("Não foi possível gerar o relatório: formulário de impressão desconhecido");
    }
    return pdf;
}

QString writePdf(const QString& path, const PrintJob& job, const PaintProgress& progress, const PaintStop& stop)
{
    const PdfDocument pdf = renderPdf(job, progress, stop);
    // The error comes back with the path in parentheses, and no file is written.
    if (!pdf.error.isEmpty())
        return QStringLiteral("%1 (%2)").arg(pdf.error, path);
    return writeFileAtomically(path, pdf.bytes);
}

} // namespace farq::print

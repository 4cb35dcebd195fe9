#include "print/pdf_writer.h"

#include "shell/output_file.h"

#include <QBuffer>
#include <QPdfWriter>

namespace farq::print {
namespace {

constexpr int kPdfDpi = 300;

} // namespace

PdfDocument renderPdf(const PrintJob& job, const PaintProgress& progress)
{
    PdfDocument pdf;
    QBuffer buffer(&pdf.bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(kPdfDpi);
        writer.setCreator(QStringLiteral("Farmáquion"));
        if (job.form)
            writer.setTitle(printTitle(*job.form, job.editionNumber));
        pdf.pages = paintJob(writer, job, progress);
    } // the writer finishes the document here
    if (pdf.pages == 0) {
        pdf.bytes.clear();
        pdf.error = job.form
                        ? QStringLiteral("Não foi possível gerar as páginas do relatório")
                        : QStringLiteral("Não foi possível gerar o relatório: formulário de impressão desconhecido");
    }
    return pdf;
}

QString writePdf(const QString& path, const PrintJob& job, const PaintProgress& progress)
{
    const PdfDocument pdf = renderPdf(job, progress);
    if (!pdf.error.isEmpty())
        return QStringLiteral("%1 (%2)").arg(pdf.error, path);
    return writeFileAtomically(path, pdf.bytes);
}

} // namespace farq::print

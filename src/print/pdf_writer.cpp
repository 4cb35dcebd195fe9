#include "print/pdf_writer.h"

#include <QBuffer>
#include <QPdfWriter>
#include <QSaveFile>

namespace farq::print {
namespace {

constexpr int kPdfDpi = 300;

QString writeFailure(const QString& path, const QString& reason)
{
    return QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(path, reason);
}

} // namespace

PdfDocument renderPdf(const PrintJob& job)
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
        pdf.pages = paintJob(writer, job);
    } // the writer finishes the document here
    if (pdf.pages == 0) {
        pdf.bytes.clear();
        pdf.error = job.form
                        ? QStringLiteral("Não foi possível gerar as páginas do relatório")
                        : QStringLiteral("Não foi possível gerar o relatório: formulário de impressão desconhecido");
    }
    return pdf;
}

QString writePdf(const QString& path, const PrintJob& job)
{
    const PdfDocument pdf = renderPdf(job);
    if (!pdf.error.isEmpty())
        return QStringLiteral("%1 (%2)").arg(pdf.error, path);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return writeFailure(path, file.errorString());
    if (file.write(pdf.bytes) != pdf.bytes.size() || !file.flush()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return writeFailure(path, reason);
    }
    if (!file.commit())
        return writeFailure(path, file.errorString());
    return QString();
}

} // namespace farq::print

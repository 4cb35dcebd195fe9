#include "print/ui/print_preview.h"

#include "print/pdf_writer.h"

#include <QAction>
#include <QFileDialog>
#include <QMessageBox>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QToolBar>

namespace farq::print::ui {

std::function<void(QPrintPreviewDialog&)>& previewHandler()
{
    static std::function<void(QPrintPreviewDialog&)> handler;
    return handler;
}

std::function<QString(QWidget*)>& pdfPathChooser()
{
    static std::function<QString(QWidget*)> chooser = [](QWidget* parent) {
        return QFileDialog::getSaveFileName(parent, QStringLiteral("Salvar como PDF"), QString(),
                                            QStringLiteral("PDF (*.pdf)"));
    };
    return chooser;
}

void previewJob(const PrintJob& job, QWidget* parent, const std::function<void(const QString&)>& showMessage)
{
    if (!job.form)
        return;
    QPrinter printer(QPrinter::HighResolution);
    preparePrintDevice(printer, job.form->layout);
    QPrintPreviewDialog preview(&printer, parent);
    preview.setObjectName(QStringLiteral("PrintPreview"));
    preview.setWindowTitle(printSubtitle(*job.form, job.tag, job.subtitle));
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [&job](QPrinter* p) { paintJob(*p, job); });
    if (QToolBar* bar = preview.findChild<QToolBar*>()) {
        QAction* pdf = bar->addAction(QStringLiteral("Salvar PDF"));
        pdf->setObjectName(QStringLiteral("SavePdf"));
        pdf->setToolTip(QStringLiteral("Salvar o relatório como PDF"));
        QObject::connect(pdf, &QAction::triggered, &preview, [&job, &preview, &showMessage] {
            const QString path = pdfPathChooser()(&preview);
            if (path.isEmpty())
                return;
            const QString error = writePdf(path, job);
            if (error.isEmpty())
                return;
            if (showMessage)
                showMessage(error);
            else
                QMessageBox::warning(&preview, QStringLiteral("Salvar PDF"), error);
        });
    }
    if (previewHandler())
        previewHandler()(preview);
    else
        preview.exec();
}

} // namespace farq::print::ui

#include "print/ui/print_preview.h"

#include "print/pdf_writer.h"
#include "shell/ui/desktop.h"

#include <QAction>
#include <QCoreApplication>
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
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, [&job](QPrinter* p) {
        const farq::ui::BusyCursor busy;
        paintJob(*p, job);
    });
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
    // A visible way out, beside the keyboard's Esc: first in the toolbar,
    // where a narrow window never folds it away.
    if (QToolBar* bar = preview.findChild<QToolBar*>()) {
        QAction* first = bar->actions().isEmpty() ? nullptr : bar->actions().first();
        auto* close = new QAction(QStringLiteral("Fechar"), bar);
        close->setObjectName(QStringLiteral("ClosePreview"));
        close->setToolTip(QStringLiteral("Fechar a visualização"));
        bar->insertAction(first, close);
        bar->insertSeparator(first);
        QObject::connect(close, &QAction::triggered, &preview, &QDialog::reject);
    }
    // Large, the page as wide as the window.
    farq::ui::fillScreen(&preview);
    const QString fitWidth = QCoreApplication::translate("QPrintPreviewDialog", "Fit width");
    for (QAction* a : preview.findChildren<QAction*>())
        if (a->isCheckable() && a->text() == fitWidth) {
            a->trigger();
            break;
        }
    if (previewHandler())
        previewHandler()(preview);
    else
        preview.exec();
}

} // namespace farq::print::ui

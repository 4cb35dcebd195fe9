#include "print/ui/print_preview.h"

#include "print/pdf_writer.h"
#include "widgets/desktop.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProgressDialog>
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
        // The dialog adds ".pdf" to a name without it (and asks before it
        // replaces a file of that name).
        QFileDialog dialog(parent, QStringLiteral("Salvar como PDF"), QString(), QStringLiteral("PDF (*.pdf)"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("pdf"));
        farq::ui::readableFileDialog(dialog);
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first()
                                                                                       : QString();
    };
    return chooser;
}

QString withPdfSuffix(const QString& path)
{
    if (path.isEmpty() || path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        return path;
    return path + QStringLiteral(".pdf");
}

namespace {

// Long paintings show the busy cursor, then (past a moment) a progress
// window; the program's windows keep painting meanwhile, and clicks wait
// until the work is done.
void withProgress(QWidget* parent, const QString& text, const std::function<void(const PaintProgress&)>& work)
{
    const farq::ui::BusyCursor busy;
    QProgressDialog progress(text, QString(), 0, 1, parent);
    progress.setObjectName(QStringLiteral("PaintProgress"));
    progress.setWindowTitle(QStringLiteral("Relatório"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setCancelButton(nullptr);
    progress.setMinimumDuration(400);
    work([&progress](int painted, int pages) {
        progress.setMaximum(pages);
        progress.setValue(painted);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
}

} // namespace

void previewJob(const PrintJob& job, QWidget* parent, const std::function<void(const QString&)>& showMessage)
{
    if (!job.form)
        return;
    QPrinter printer(QPrinter::HighResolution);
    preparePrintDevice(printer, job.form->layout);
    QPrintPreviewDialog preview(&printer, parent);
    preview.setObjectName(QStringLiteral("PrintPreview"));
    preview.setWindowTitle(printSubtitle(*job.form, job.tag, job.subtitle));
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, [&job, parent](QPrinter* p) {
        withProgress(parent, QStringLiteral("Preparando a visualização do relatório..."),
                     [&](const PaintProgress& progress) { paintJob(*p, job, progress); });
    });
    if (QToolBar* bar = preview.findChild<QToolBar*>()) {
        QAction* pdf = bar->addAction(QStringLiteral("Salvar PDF"));
        pdf->setObjectName(QStringLiteral("SavePdf"));
        pdf->setToolTip(QStringLiteral("Salvar o relatório como PDF"));
        QObject::connect(pdf, &QAction::triggered, &preview, [&job, &preview, &showMessage] {
            const QString path = withPdfSuffix(pdfPathChooser()(&preview));
            if (path.isEmpty())
                return;
            QString error;
            withProgress(&preview, QStringLiteral("Gravando o PDF..."),
                         [&](const PaintProgress& progress) { error = writePdf(path, job, progress); });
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

#include "print/ui/print_preview.h"

#include "print/pdf_writer.h"
#include "shell/regional.h"
#include "widgets/desktop.h"
#include "widgets/work_progress.h"
#include "widgets/worker.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTimer>
#include <QToolBar>

#include <optional>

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

// Long paintings run on a worker: the busy cursor, then (past a moment) a
// progress window with "Cancelar", which stops the painting at the next
// page; the program's windows keep painting meanwhile. False when cancelled.
bool withProgress(QWidget* parent, const QString& text,
                  const std::function<void(const PaintProgress&, const PaintStop&)>& work)
{
    farq::ui::Worker worker;
    return farq::ui::runWithProgress(worker, parent,
                                     {.title = QStringLiteral("Relatório"),
                                      .label =
                                          [text](qint64 painted, qint64 pages) {
                                              return pages > 0 ? QStringLiteral("%1 página %2 de %3")
                                                                     .arg(text, farq::programLocale().toString(painted),
                                                                          farq::programLocale().toString(pages))
                                                               : text;
                                          }},
                                     [&](farq::ui::Worker& w) {
                                         work([&w](int painted, int pages) { w.report(painted, pages); },
                                              [&w] { return w.cancelRequested(); });
                                     });
}

} // namespace

std::optional<int> printWaiting(QPrinter& printer, const PrintJob& job, QWidget* parent)
{
    int pages = 0;
    if (!withProgress(parent, QStringLiteral("Imprimindo o relatório:"),
                      [&](const PaintProgress& progress, const PaintStop& stop) {
                          // A cancelled print run is abandoned, not sent with the pages painted so far.
                          bool aborted = false;
                          pages = paintJob(printer, job, progress, [&] {
                              if (!aborted && stop()) {
                                  aborted = true;
                                  printer.abort();
                              }
                              return aborted;
                          });
                      }))
        return std::nullopt;
    return pages;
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
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, [&job, &preview](QPrinter* p) {
        // The pages shown so far are replaced as the job is painted: the
        // preview paints nothing until the new ones are there.
        auto* pages = preview.findChild<QPrintPreviewWidget*>();
        if (pages)
            pages->setUpdatesEnabled(false);
        const bool painted = withProgress(
            preview.parentWidget() ? preview.parentWidget() : &preview, QStringLiteral("Preparando o relatório:"),
            [&](const PaintProgress& progress, const PaintStop& stop) { paintJob(*p, job, progress, stop); });
        if (pages)
            pages->setUpdatesEnabled(true);
        // Cancelled: the preview closes rather than show part of the job.
        if (!painted)
            QTimer::singleShot(0, &preview, &QDialog::reject);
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
            if (!withProgress(&preview, QStringLiteral("Gravando o PDF:"),
                              [&](const PaintProgress& progress, const PaintStop& stop) {
                                  error = writePdf(path, job, progress, stop);
                              }))
                return; // cancelled: no file written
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
    // The print dialog may take a moment to find the printers: the busy
    // cursor shows until it is there. The job is then painted on a worker
    // (paintRequested), with its progress and "Cancelar".
    const QString printText = QCoreApplication::translate("QPrintPreviewDialog", "Print");
    for (QAction* a : preview.findChildren<QAction*>())
        if (a->text() == printText) {
            QObject::disconnect(a, &QAction::triggered, &preview, nullptr);
            QObject::connect(a, &QAction::triggered, &preview, [&preview, &printer] {
                std::optional<farq::ui::BusyCursor> busy(std::in_place);
                QPrintDialog dialog(&printer, &preview);
                busy.reset();
                if (dialog.exec() != QDialog::Accepted)
                    return;
                if (auto* pages = preview.findChild<QPrintPreviewWidget*>())
                    pages->print();
                preview.accept();
            });
            break;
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

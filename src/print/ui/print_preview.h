#pragma once
// The print preview of a job: the toolkit's preview with its print button
// and a "Salvar PDF" action. The preview, the printer and the PDF all paint
// through print::paintJob, so they show the same pages.
#include "print/print_job.h"

#include <QString>

#include <functional>
#include <optional>

class QPrintPreviewDialog;
class QPrinter;
class QWidget;

namespace farq::print::ui {

// Shows the job's preview and returns when the user closes it. A failure to
// save the PDF is reported through showMessage (a message box when empty).
void previewJob(const PrintJob& job, QWidget* parent, const std::function<void(const QString& text)>& showMessage = {});

// Paints the job on a printer as the windows wait for long work: on a
// worker, the busy cursor, then a progress window with "Cancelar". The pages
// painted; 0 when the printer refused the job; nothing when cancelled.
std::optional<int> printWaiting(QPrinter& printer, const PrintJob& job, QWidget* parent);

// Shows the preview dialog; tests replace it to look at the dialog without
// waiting for a user.
std::function<void(QPrintPreviewDialog&)>& previewHandler();
// Asks where the preview's "Salvar PDF" writes (empty: cancelled);
// replaceable for tests.
std::function<QString(QWidget* parent)>& pdfPathChooser();
// The name the PDF is written to: ".pdf" added to a name without it.
QString withPdfSuffix(const QString& path);

} // namespace farq::print::ui

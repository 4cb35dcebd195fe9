#include "widgets/error_display.h"

#include "shell/cipher.h"
#include "shell/interruption.h"

#include <QApplication>
#include <QMessageBox>

namespace farq::ui {

ErrorHandler& errorHandler()
{
    static ErrorHandler handler = [](const QString& title, const QString& text) {
        QMessageBox::critical(QApplication::activeWindow(), title, text);
    };
    return handler;
}

void showError(const QString& text)
{
    // A failure while the last one is being shown (a window that fails to
    // paint behind the message box, say) goes to stderr instead of opening
    // box after box.
    static bool showing = false;
    if (showing || interruption::requested()) {
        qWarning("%s", qUtf8Printable(text));
        return;
    }
    showing = true;
    struct Reset {
        ~Reset() { showing = false; }
    } reset;
    if (const ErrorHandler& handler = errorHandler())
        handler(kErrorTitle, text);
}

void reportUndecodable(qint64 count)
{
    if (count > 0)
        showError(decodeFailureMessage(count));
}

} // namespace farq::ui

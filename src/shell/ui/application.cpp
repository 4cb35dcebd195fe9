#include "shell/ui/application.h"

#include "shell/errors.h"

#include <QMessageBox>

#include <exception>

namespace farq::ui {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

Application::ErrorHandler& Application::errorHandler()
{
    static ErrorHandler handler = [](const QString& title, const QString& text) {
        QMessageBox::critical(QApplication::activeWindow(), title, text);
    };
    return handler;
}

void Application::showError(const QString& text)
{
    // A failure while the last one is being shown (a window that fails to
    // paint behind the message box, say) goes to stderr instead of opening
    // box after box.
    static bool showing = false;
    if (showing) {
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

bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const farq::Error& e) {
        showError(e.message());
    } catch (const std::exception& e) {
        // Not one of ours: still a message rather than the end of the
        // program and of the user's work.
        showError(QStringLiteral("Erro inesperado: %1").arg(QString::fromLocal8Bit(e.what())));
    }
    return true; // the event was dealt with, if not as its handler meant
}

} // namespace farq::ui

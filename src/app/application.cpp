#include "app/application.h"

#include "shell/cipher.h"
#include "shell/errors.h"
#include "shell/interruption.h"

#include <QMessageBox>
#include <QThread>

#include <exception>
#include <vector>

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

void Application::endOnSignals()
{
    interruption::install(
        [] {
            // From the watching thread to the event loop: exit() ends every
            // running loop, the modal ones included. Before the application
            // exists, main looks at interruption::requested() itself.
            if (QCoreApplication* app = QCoreApplication::instance())
                QMetaObject::invokeMethod(
                    app, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
        },
        // A statement the window waits for is cancelled only when the loop
        // has not ended by then.
        std::chrono::seconds(2));
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    // The handler of an event that an event loop dispatches is one
    // operation: the descriptions it could not decode are reported once when
    // it ends, not once each. Events sent from inside it (a window shown, a
    // repaint while it lets events run) belong to it.
    static std::vector<int> running; // the event loop of each handler in progress
    const bool ours = QThread::currentThread() == thread();
    const int loop = ours ? QThread::currentThread()->loopLevel() : 0;
    const bool operation = ours && (running.empty() || running.back() < loop);
    if (ours)
        running.push_back(loop);
    struct Pop {
        bool ours;
        ~Pop()
        {
            if (ours)
                running.pop_back();
        }
    } pop{ours};

    bool handled = true; // the event was dealt with, if not as its handler meant
    try {
        handled = QApplication::notify(receiver, event);
    } catch (const farq::Error& e) {
        showError(e.message());
    } catch (const std::exception& e) {
        // Not one of ours: still a message rather than the end of the
        // program and of the user's work.
        showError(QStringLiteral("Erro inesperado: %1").arg(QString::fromLocal8Bit(e.what())));
    }
    if (operation)
        if (const qint64 undecodable = takeDecodeFailures())
            showError(decodeFailureMessage(undecodable));
    return handled;
}

} // namespace farq::ui

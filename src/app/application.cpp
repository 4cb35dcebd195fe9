#include "app/application.h"

#include "shell/errors.h"
#include "shell/interruption.h"

#include <exception>

namespace farq::ui {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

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
    return handled;
}

} // namespace farq::ui

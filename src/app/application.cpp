#include "app/application.h"

#include "shell/errors.h"
#include "shell/interruption.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QKeyEvent>
#include <QMessageBox>
#include <QRadioButton>
#include <QThread>

#include <exception>

namespace farq::ui {
namespace {

// Enter on a focused button presses it, as Space does, in every window (the
// toolkit's buttons outside dialogs take only Space).
class EnterPressesButtons : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            return false;
        if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        auto* button = qobject_cast<QAbstractButton*>(watched);
        if (!button || qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button))
            return false;
        if (!button->isEnabled() || !button->isVisible() || !button->hasFocus())
            return false;
        button->click();
        return true;
    }
};

} // namespace

Application::Application(int& argc, char** argv) : QApplication(argc, argv)
{
    installEventFilter(new EnterPressesButtons(this));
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

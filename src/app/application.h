#pragma once
// The windows' one error boundary. A failure of ours (farq::Error) raised by
// any event handler (a menu command, a button, a change of a list, a queued
// call) ends that handler and is shown to the user in a message box; the
// program goes on. Handlers keep only the clean-up that is theirs (a failed
// page stays hidden and empty) and let the failure travel up to here.
#include "widgets/error_display.h"

#include <QApplication>
#include <QString>

#include <functional>

namespace farq::ui {

class Application : public QApplication {
public:
    Application(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // Shows a failure that reached the boundary: the title (kErrorTitle) and
    // the error's message. By default a message box over the active window;
    // tests put a recorder in its place.
    // (ui::errorHandler, error_display.h).
    using ErrorHandler = ui::ErrorHandler;
    static ErrorHandler& errorHandler() { return ui::errorHandler(); }

    // What the boundary does with a failure caught elsewhere, for code that
    // must catch it itself (ui::showError).
    static void showError(const QString& text) { ui::showError(text); }

    // SIGTERM and SIGINT end the event loops (every modal window's too), as
    // a session's logout expects; long work stops at its next step.
    static void endOnSignals();
};

} // namespace farq::ui

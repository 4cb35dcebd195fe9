#pragma once
// The windows' one error boundary. A failure of ours (farq::Error) raised by
// any event handler (a menu command, a button, a change of a list, a queued
// call) ends that handler and is shown to the user in a message box; the
// program goes on. Handlers keep only the clean-up that is theirs (a failed
// page stays hidden and empty) and let the failure travel up to here.
#include <QApplication>
#include <QString>

#include <functional>

namespace farq::ui {

inline const QString kErrorTitle = QStringLiteral("Erro");

class Application : public QApplication {
public:
    Application(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // Shows a failure that reached the boundary: the title (kErrorTitle) and
    // the error's message. By default a message box over the active window;
    // tests put a recorder in its place.
    using ErrorHandler = std::function<void(const QString& title, const QString& text)>;
    static ErrorHandler& errorHandler();

    // What the boundary does with a failure caught elsewhere, for code that
    // must catch it itself. Once a signal has asked the program to end
    // nothing is shown (the work it cancelled fails on its way out).
    static void showError(const QString& text);

    // SIGTERM and SIGINT end the event loops (every modal window's too), as
    // a session's logout expects; long work stops at its next step.
    static void endOnSignals();
};

} // namespace farq::ui

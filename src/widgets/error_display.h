#pragma once
// How the windows show a failure, and the coded names an operation left
// empty: one message box over the active window, replaceable by tests. The
// application's error boundary shows what reaches it through here, and a
// window shows here what its operation's result says.
#include <QString>

#include <functional>

namespace farq::ui {

inline const QString kErrorTitle = QStringLiteral("Erro");

using ErrorHandler = std::function<void(const QString& title, const QString& text)>;
// By default a message box over the active window; tests put a recorder in
// its place.
ErrorHandler& errorHandler();

// Shows the text under kErrorTitle. Once a signal has asked the program to
// end nothing is shown (the work it cancelled fails on its way out).
void showError(const QString& text);

// The coded names one operation could not decode (its result's count), said
// once with their number; nothing when there were none.
void reportUndecodable(qint64 count);

} // namespace farq::ui

#pragma once
// The one family of failures of ours. Every error carries a message for the
// user, in Portuguese; the windows show it in a message box and the command
// line writes it to stderr, each at one boundary.
#include <QString>

#include <stdexcept>

namespace farq {

class Error : public std::runtime_error {
public:
    explicit Error(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

// A failure reported by the engine (or by the database layer); message()
// carries the engine's own text.
class DatabaseError : public Error {
public:
    explicit DatabaseError(const QString& message) : Error(message) {}
};

} // namespace farq

#pragma once
// The one family of failures of ours. Every error carries a message for the
// user, in Portuguese; the windows show it in a message box and the command
// line writes it to stderr, each at one boundary.
#include <QString>

#include <algorithm>
#include <stdexcept>
#include <utility>
#include <vector>

namespace farq {

class Error : public std::runtime_error {
public:
    explicit Error(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

// A failure reported by the engine (or by the database layer). message()
// says it in Portuguese, with the engine's own text after it; the engine's
// status codes (its gds numbers) and the system's errno, where it gave one,
// let a caller react to a kind of failure (an update conflict) rather than
// to a text.
class DatabaseError : public Error {
public:
    explicit DatabaseError(const QString& message, std::vector<long> engineCodes = {}, int systemError = 0)
        : Error(message), codes_(std::move(engineCodes)), systemError_(systemError)
    {}
    const std::vector<long>& engineCodes() const { return codes_; }
    bool hasCode(long code) const { return std::find(codes_.begin(), codes_.end(), code) != codes_.end(); }
    int systemError() const { return systemError_; }

private:
    std::vector<long> codes_;
    int systemError_ = 0;
};

} // namespace farq

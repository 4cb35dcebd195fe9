#pragma once
// SQL literals built from the user's text: the one way a text enters a
// statement.
#include <QString>

namespace farq {

// A text as an SQL literal: in single quotes, quotes inside doubled. A null
// character, which no stored text holds and which would end the statement
// where the engine reads it, becomes U+FFFD (sent as '?').
QString sqlQuote(const QString& text);

} // namespace farq

#pragma once
// Files the program writes (price lists, .txt lists, PDFs) appear complete or
// not at all: the bytes go to a temporary file beside the target, which
// replaces the target only when every byte is written and flushed. On any
// failure the earlier file stays as it was and nothing temporary is left.
#include <QByteArray>
#include <QString>

namespace farq {

// Writes the bytes to path. Returns an empty text, or the reason in
// Portuguese ("Não foi possível gravar o arquivo X: ...").
QString writeFileAtomically(const QString& path, const QByteArray& bytes);

// The message of a failure to write path.
QString writeFailure(const QString& path, const QString& reason);

} // namespace farq

// Texts typed or passed by the user become SQL literals only through
// sqlQuote. Whatever the text, the statement the engine reads (the
// Windows-1252 bytes, up to the first null byte, as the engine reads them)
// holds exactly one literal, it ends where the program put its end, and it
// reads back as the text (a null character, which the engine would take
// for the end of the statement, as '?').
#include "shell/codec.h"
#include "shell/sql_literal.h"

#include <cstdint>
#include <cstdlib>

namespace {

// Reads a literal that opens at `at`; returns the position after it, or -1
// when the statement ends inside it.
qsizetype literalEnd(const QByteArray& sql, qsizetype at, QByteArray& content)
{
    content.clear();
    for (qsizetype i = at + 1; i < sql.size(); ++i) {
        if (sql[i] != '\'') {
            content += sql[i];
            continue;
        }
        if (i + 1 < sql.size() && sql[i + 1] == '\'') {
            content += '\'';
            ++i;
            continue;
        }
        return i + 1;
    }
    return -1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Both the text a window may hold (UTF-16 from any paste) and the bytes
    // of a command line argument.
    for (const QString& text : {QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size)),
                                QString(reinterpret_cast<const QChar*>(data), qsizetype(size / 2))}) {
        const QString statement = QStringLiteral("select 1 from RDB$DATABASE where X = ") + farq::sqlQuote(text)
                                  + QStringLiteral(" and Y = 1");
        // What the engine reads: the bytes up to the first null one.
        QByteArray sent = farq::toCp1252(statement);
        sent.truncate(qstrnlen(sent.constData(), size_t(sent.size())));
        const qsizetype open = sent.indexOf('\'');
        if (open < 0)
            std::abort();
        QByteArray content;
        const qsizetype end = literalEnd(sent, open, content);
        if (end < 0)
            std::abort(); // the statement ends inside the literal
        if (sent.mid(end) != " and Y = 1")
            std::abort(); // the text ended the literal early
        // The text itself, a null character read as '?'.
        QByteArray expected = farq::toCp1252(text);
        expected.replace('\0', '?');
        if (content != expected)
            std::abort();
    }
    return 0;
}

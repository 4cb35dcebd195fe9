/*
 * Lets googletest print QString, QStringList and PageLine values as readable text when an
 * expectation fails, instead of raw bytes.
 */
#pragma once
// Readable failure messages for Qt values and page lines.
#include "consult/page_lines.h"

#include <QString>
#include <QStringList>

#include <ostream>

// Placed in Qt's namespace, which is empty unless Qt is built with one, so that argument-dependent
// lookup finds these printers.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os)
{
    *os << "[";
    for (const QString& s : l)
        *os << "\n  \"" << s.toStdString() << '"';
    *os << "]";
}
inline std::ostream& operator<<(std::ostream& os, const QString& s) { return os << s.toStdString(); }
QT_END_NAMESPACE

namespace farq::consult {
// Prints [b] when the line is bold, then the colour's name, then the quoted text.
inline void PrintTo(const PageLine& l, std::ostream* os)
{
    *os << (l.bold ? "[b]" : "") << "[" << colourName(l.colour).toStdString() << "] \"" << l.text.toStdString() << '"';
}
} // namespace farq::consult

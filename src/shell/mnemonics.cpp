/*
 * Gives each caption of a list an accelerator of its own by putting '&' before one character, and
 * reads marked captions back. withMnemonics keeps one set of taken upper-case letters for the
 * whole list, so earlier captions get their letters first; shownCaption and mnemonicOf undo the
 * marking and read '&&' as one literal '&'.
 */
#include "shell/mnemonics.h"

#include <QSet>

namespace farq {

QStringList withMnemonics(const QStringList& captions)
{
    QSet<QChar> taken;
    QStringList out;
    out.reserve(captions.size());
    for (const QString& caption : captions) {
        auto usable = [&](qsizetype i) {
            const QChar c = caption[i];
            return c.unicode() < 128 && c.isLetterOrNumber() && !taken.contains(c.toUpper());
        };
        qsizetype pick = -1;
        // Word initials are tried first. For example, with 'A' taken, "Abrir arquivo" rejects both
        // initials, and the second pass picks 'b', giving "A&brir arquivo".
        for (qsizetype i = 0; i < caption.size() && pick < 0; ++i)
            if ((i == 0 || caption[i - 1].isSpace()) && usable(i))
                pick = i;
        for (qsizetype i = 0; i < caption.size() && pick < 0; ++i)
            if (usable(i))
                pick = i;
        QString marked;
        marked.reserve(caption.size() + 2);
        for (qsizetype i = 0; i < caption.size(); ++i) {
            if (i == pick)
                marked += QLatin1Char('&');
            marked += caption[i];
            if (caption[i] == QLatin1Char('&'))
                marked += QLatin1Char('&');
        }
        // The letter is stored in upper case so 'a' and 'A' clash; a caption with no pick reserves
        // nothing.
        if (pick >= 0)
            taken.insert(caption[pick].toUpper());
        out << marked;
    }
    return out;
}

QString shownCaption(const QString& marked)
{
    QString out;
    out.reserve(marked.size());
    for (qsizetype i = 0; i < marked.size(); ++i) {
        if (marked[i] == QLatin1Char('&') && i + 1 < marked.size())
            ++i; // "&x" shows x, "&&" shows one "&"
        out += marked[i];
    }
    return out;
}

QChar mnemonicOf(const QString& marked)
{
    for (qsizetype i = 0; i + 1 < marked.size(); ++i) {
        if (marked[i] != QLatin1Char('&'))
            continue;
        if (marked[i + 1] != QLatin1Char('&'))
            return marked[i + 1].toUpper();
        // Skips the second '&' of a pair so that it is not taken as a marker.
        ++i;
    }
    return {};
}

} // namespace farq

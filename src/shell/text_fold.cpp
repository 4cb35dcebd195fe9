#include "shell/text_fold.h"

#include <utility>

namespace farq {

QString foldCaseAndAccents(const QString& text)
{
    // Canonical decomposition puts every accent (and the cedilla) after its
    // letter as a combining mark; dropping the marks leaves the bare letters.
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString out;
    out.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        switch (c.category()) {
        case QChar::Mark_NonSpacing:
        case QChar::Mark_SpacingCombining:
        case QChar::Mark_Enclosing: break;
        default: out += c;
        }
    }
    return out.toCaseFolded();
}

FoldedFilter::FoldedFilter(const QString& typed) : empty_(typed.isEmpty()), folded_(foldCaseAndAccents(typed))
{
    plain_ = !folded_.contains(QLatin1Char('%')) && !folded_.contains(QLatin1Char('_'));
    if (plain_ || empty_)
        return;
    // The text between the wildcards is escaped a run at a time: a character
    // outside the basic plane (an emoji) is two UTF-16 units that must stay
    // together, and "_" stands for one character, not one unit.
    QString rx;
    QString run;
    for (const QChar c : folded_) {
        if (c != QLatin1Char('%') && c != QLatin1Char('_')) {
            run += c;
            continue;
        }
        rx += QRegularExpression::escape(std::exchange(run, QString()));
        rx += c == QLatin1Char('%') ? QStringLiteral(".*") : QStringLiteral(".");
    }
    rx += QRegularExpression::escape(run);
    pattern_ = QRegularExpression(rx, QRegularExpression::DotMatchesEverythingOption);
}

bool FoldedFilter::matches(const QString& text) const
{
    if (empty_)
        return true;
    const QString folded = foldCaseAndAccents(text);
    return plain_ ? folded.contains(folded_) : pattern_.match(folded).hasMatch();
}

} // namespace farq

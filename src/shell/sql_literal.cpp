/*
 * Quotes user text as an SQL literal. Example: d'água becomes 'd''água'.
 */
#include "shell/sql_literal.h"

namespace farq {

QString sqlQuote(const QString& text)
{
    QString q = text;
    q.replace(QLatin1Char('\''), QStringLiteral("''"));
    q.replace(QChar(u'\0'), QChar::ReplacementCharacter);
    return QLatin1Char('\'') + q + QLatin1Char('\'');
}

} // namespace farq

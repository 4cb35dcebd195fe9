/*
 * Formats dates the Brazilian way, dd/MM/yyyy, through one shared Portuguese (Brazil) locale.
 */
#include "shell/regional.h"

namespace farq {

const QLocale& programLocale()
{
    static const QLocale brazil(QLocale::Portuguese, QLocale::Brazil);
    return brazil;
}

QString shortDate(const QDate& date) { return programLocale().toString(date, QStringLiteral("dd/MM/yyyy")); }

} // namespace farq

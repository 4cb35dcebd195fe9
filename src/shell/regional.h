#pragma once
// The program's own regional settings for dates: Brazilian (01/11/2026),
// whatever the locale of the machine it runs on.
#include <QDate>
#include <QLocale>
#include <QString>

namespace farq {

// Brazilian Portuguese.
const QLocale& programLocale();

// A date in the program's short format: day, month and year, "dd/MM/yyyy".
QString shortDate(const QDate& date);

} // namespace farq

#pragma once
// Numbers as fixed-point text, for pages, reports and export files alike:
// rounded to a number of decimals with halves away from zero, on the number
// as it reads in its shortest decimal form (2.675 gives 2.68, as the stored
// price reads). Huge numbers keep every digit; a non-finite number reads as
// 0. Never "-0.00".
#include <QString>

namespace farq {

struct NumberStyle {
    QString decimalPoint = QStringLiteral(".");
    QString groupSeparator; // empty: no grouping; otherwise every three digits
};

QString formatFixed(double value, int decimals, const NumberStyle& style = {});

} // namespace farq

#include "shell/number_format.h"

#include <QLocale>

#include <cmath>
#include <cstdint>

namespace farq {
namespace {

// The digits of |value| rounded to `decimals`, without a decimal point: the
// last `decimals` digits are the fraction.
QString roundedDigits(double magnitude, int decimals)
{
    // Most numbers are far from a half: rounding the scaled value gives the
    // same digits as rounding the shortest decimal form, and is cheap.
    static const double kScale[] = {1.0, 10.0, 100.0, 1000.0, 10000.0};
    if (decimals >= 0 && decimals <= 4 && magnitude < 1e12) {
        const double scaled = magnitude * kScale[decimals];
        const double whole = std::floor(scaled);
        const double frac = scaled - whole;
        if (std::fabs(frac - 0.5) > 1e-6 + scaled * 1e-12) {
            QString digits = QString::number(std::int64_t(whole) + (frac > 0.5 ? 1 : 0));
            if (digits.size() <= decimals)
                digits.prepend(QString(decimals + 1 - digits.size(), QLatin1Char('0')));
            return digits;
        }
    }
    // Near a half, or too large for 64 bits: round the decimal text itself.
    const QString shortest = QString::number(magnitude, 'f', QLocale::FloatingPointShortest);
    const qsizetype dot = shortest.indexOf(QLatin1Char('.'));
    const QString whole = dot < 0 ? shortest : shortest.left(dot);
    QString frac = dot < 0 ? QString() : shortest.mid(dot + 1);
    bool roundUp = false;
    if (frac.size() > decimals) {
        roundUp = frac.at(decimals) >= QLatin1Char('5');
        frac.truncate(decimals);
    }
    while (frac.size() < decimals)
        frac += QLatin1Char('0');
    QString digits = whole + frac;
    if (roundUp) {
        qsizetype i = digits.size() - 1;
        for (; i >= 0; --i) {
            if (digits.at(i) == QLatin1Char('9')) {
                digits[i] = QLatin1Char('0');
            } else {
                digits[i] = QChar(digits.at(i).unicode() + 1);
                break;
            }
        }
        if (i < 0)
            digits.prepend(QLatin1Char('1'));
    }
    return digits;
}

} // namespace

QString formatFixed(double value, int decimals, const NumberStyle& style)
{
    if (!std::isfinite(value))
        value = 0.0;
    if (decimals < 0)
        decimals = 0;
    const QString digits = roundedDigits(std::fabs(value), decimals);
    const QStringView whole = QStringView(digits).left(digits.size() - decimals);

    QString out;
    out.reserve(digits.size() + digits.size() / 3 + 2);
    bool zero = true;
    for (QChar c : digits)
        if (c != QLatin1Char('0'))
            zero = false;
    if (value < 0 && !zero)
        out += QLatin1Char('-');
    if (style.groupSeparator.isEmpty()) {
        out += whole;
    } else {
        const qsizetype n = whole.size();
        for (qsizetype i = 0; i < n; ++i) {
            if (i > 0 && (n - i) % 3 == 0)
                out += style.groupSeparator;
            out += whole.at(i);
        }
    }
    if (decimals > 0) {
        out += style.decimalPoint;
        out += QStringView(digits).right(decimals);
    }
    return out;
}

} // namespace farq

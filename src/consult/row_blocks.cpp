#include "consult/row_blocks.h"

#include "shell/number_format.h"

namespace farq::consult {

QString formatMoney(double value, const QLocale& locale)
{
    return formatFixed(value, 2, {locale.decimalPoint(), locale.groupSeparator()});
}

QString formatRate(double value, const QLocale& locale) { return formatFixed(value, 1, {locale.decimalPoint(), {}}); }

QString formatEdition(std::optional<qint64> edition) { return QString::number(edition.value_or(0)); }

QString rightAligned(const QString& text, int width) { return text.rightJustified(width, QLatin1Char(' ')); }

QString withLeader(const QString& line, int width)
{
    if (line.size() >= width)
        return line;
    return line + QString(width - line.size(), QLatin1Char('.'));
}

QString priceField(std::optional<double> price, int width, const QLocale& locale)
{
    return rightAligned(formatMoney(price.value_or(0.0), locale), width);
}

QString editionField(std::optional<qint64> edition, int width) { return rightAligned(formatEdition(edition), width); }

QStringList rowLines(const RowShape& shape, const QString& description, std::optional<qint64> edition,
                     const QString& columns)
{
    QStringList out;
    QString line = shape.indent + description;
    if (line.size() > shape.wrapLimit) {
        out << line.left(shape.wrapLimit);
        line = shape.continuation + line.mid(shape.wrapLimit);
    }
    QString last = withLeader(line, shape.leaderWidth);
    if (shape.editionWidth > 0)
        last += editionField(edition, shape.editionWidth);
    out << last + shape.separator + columns;
    return out;
}

} // namespace farq::consult

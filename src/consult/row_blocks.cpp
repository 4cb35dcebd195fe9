/*
 * Formats the numbers of a consultation row and assembles its lines. Money gets two decimals and
 * the locale's separators, rates get one decimal and no grouping, and editions are plain integers,
 * each padded to a fixed width. rowLines then joins the description, dots, edition, separator and
 * columns.
 */
#include "consult/row_blocks.h"

#include "shell/number_format.h"

#include <QStringBuilder>

#include <algorithm>

namespace farq::consult {

// Each thread keeps the last locale it used and that locale's two separators, and refreshes them
// only when a different locale arrives.
QString formatMoney(double value, const QLocale& locale)
{
    // A page formats thousands of prices in one locale: its separators are
    // read once.
    thread_local QLocale styled;
    thread_local NumberStyle style{styled.decimalPoint(), styled.groupSeparator()};
    if (!(locale == styled)) {
        styled = locale;
        style = {locale.decimalPoint(), locale.groupSeparator()};
    }
    return formatFixed(value, 2, style);
}

// The empty group separator is what turns grouping off.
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

// The wrap happens at most once. With wrapLimit 80, a 200-character indented line yields 80
// characters and then a continuation of 123, which is not wrapped again and gets no dots.
QStringList rowLines(const RowShape& shape, const QString& description, std::optional<qint64> edition,
                     const QString& columns)
{
    QStringList out;
    QString line = shape.indent % description;
    if (line.size() > shape.wrapLimit) {
        out << line.left(shape.wrapLimit);
        line = shape.continuation % QStringView(line).mid(shape.wrapLimit);
    }
    // The last line in one piece: the text, its dots (withLeader), the
    // edition right-aligned (editionField), the separator and the columns.
    const QString editionText = shape.editionWidth > 0 ? formatEdition(edition) : QString();
    const qsizetype dots = std::max<qsizetype>(0, shape.leaderWidth - line.size());
    // With editionWidth 5, edition 12 becomes three blanks and "12"; an edition longer than the
    // width gets no padding.
    const qsizetype pad = std::max<qsizetype>(0, shape.editionWidth - editionText.size());
    QString last;
    last.reserve(line.size() + dots + pad + editionText.size() + shape.separator.size() + columns.size());
    last += line;
    last.resize(last.size() + dots, QLatin1Char('.'));
    if (shape.editionWidth > 0) {
        last.resize(last.size() + pad, QLatin1Char(' '));
        last += editionText;
    }
    last += shape.separator;
    last += columns;
    out << last;
    return out;
}

} // namespace farq::consult

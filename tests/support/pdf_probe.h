#pragma once
// What a PDF file holds, read with poppler's tools: its pages, the size of
// a page and each page's text as laid out.
#include <QProcess>
#include <QSizeF>
#include <QString>
#include <QStringList>

namespace farq::test {

inline QString pdfInfo(const QString& pdf, const QString& field)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdf});
    p.waitForFinished(30000);
    for (const QString& l : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (l.startsWith(field + QLatin1Char(':')))
            return l.mid(field.size() + 1).trimmed();
    return QString();
}

inline int pdfPages(const QString& pdf) { return pdfInfo(pdf, QStringLiteral("Pages")).toInt(); }

// The first page's size in points ("595.276 x 841.89 pts (A4)").
inline QSizeF pdfPageSize(const QString& pdf)
{
    const QStringList w = pdfInfo(pdf, QStringLiteral("Page size")).split(QLatin1Char(' '));
    return w.size() >= 3 ? QSizeF(w[0].toDouble(), w[2].toDouble()) : QSizeF();
}

inline QString pdfPageText(const QString& pdf, int page)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"),
            {"-layout", "-f", QString::number(page), "-l", QString::number(page), pdf, "-"});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace farq::test

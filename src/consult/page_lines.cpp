/*
 * Turns a written page into the forms it leaves the program in: its line texts and plain text,
 * colour names and RGB values, the command line's text and a JSON array. PageTextStream keeps its
 * form and whether any JSON object has been written yet, so add() can be called batch after batch
 * and end() closes what add() opened. pageAsText and pageAsJson are one add() followed by end().
 * Two helpers serve the page search and the caret: a substring search from a position and a check
 * of the page's opening word.
 */
#include "consult/page_lines.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace farq::consult {

QStringList Page::texts() const
{
    QStringList out;
    out.reserve(qsizetype(lines.size()));
    for (const PageLine& l : lines)
        out << l.text;
    return out;
}

QString Page::plainText() const { return texts().join(QLatin1Char('\n')); }

QString colourName(LineColour colour)
{
    switch (colour) {
    case LineColour::Normal: return QStringLiteral("normal");
    case LineColour::Blue: return QStringLiteral("azul");
    case LineColour::Red: return QStringLiteral("vermelho");
    case LineColour::Black: return QStringLiteral("preto");
    }
    // Reached only for a value outside the enumerators, which falls back to the default name.
    return QStringLiteral("normal");
}

Rgb colourRgb(LineColour colour)
{
    switch (colour) {
    case LineColour::Blue: return {0, 0, 255};
    case LineColour::Red: return {255, 0, 0};
    case LineColour::Normal:
    case LineColour::Black: break;
    }
    // Normal and Black both end here as black.
    return {0, 0, 0};
}

namespace {

QString jsonString(const QString& s)
{
    // The array form escapes the text exactly as JSON wants it.
    QByteArray a = QJsonDocument(QJsonArray{s}).toJson(QJsonDocument::Compact);
    // Compact toJson of a one-element array gives ["..."]; dropping its first and last byte leaves
    // the escaped string with its quotes.
    return QString::fromUtf8(a.mid(1, a.size() - 2));
}

} // namespace

QString PageTextStream::add(const std::vector<PageLine>& lines)
{
    QString out;
    for (const PageLine& l : lines) {
        if (form_ == Form::Text) {
            out += l.text;
            out += QLatin1Char('\n');
            continue;
        }
        // first_ lives across add() calls, so only the very first object opens the array and every
        // later one follows a comma.
        out += first_ ? QStringLiteral("[\n") : QStringLiteral(",\n");
        first_ = false;
        out += QStringLiteral("  {\"texto\": %1, \"cor\": \"%2\", \"negrito\": %3}")
                   .arg(jsonString(l.text), colourName(l.colour),
                        l.bold ? QStringLiteral("true") : QStringLiteral("false"));
    }
    return out;
}

QString PageTextStream::end()
{
    if (form_ == Form::Text)
        return {};
    // With no line written the array was never opened, so the whole empty array is written here.
    return first_ ? QStringLiteral("[]\n") : QStringLiteral("\n]\n");
}

QString pageAsText(const Page& page)
{
    PageTextStream text(PageTextStream::Form::Text);
    QString out = text.add(page.lines);
    return out + text.end();
}

QString pageAsJson(const Page& page)
{
    PageTextStream json(PageTextStream::Form::Json);
    QString out = json.add(page.lines);
    return out + json.end();
}

std::optional<qsizetype> findInPage(const QString& pageText, const QString& needle, qsizetype from,
                                    Qt::CaseSensitivity caseSensitivity)
{
    // An empty needle, or a start outside 0 to the text's size, finds nothing instead of matching
    // at from.
    if (needle.isEmpty() || from < 0 || from > pageText.size())
        return std::nullopt;
    const qsizetype at = pageText.indexOf(needle, from, caseSensitivity);
    if (at < 0)
        return std::nullopt;
    return at;
}

bool beginsWithCaretWord(const QString& pageText, const QString& caretWord)
{
    return !caretWord.isEmpty() && pageText.left(caretWord.size()) == caretWord;
}

} // namespace farq::consult

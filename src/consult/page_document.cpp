/*
 * Writes a page's lines into a QTextDocument, one block per line, with character formats prepared
 * once for each weight and colour. The constructor clears the document and opens an edit block
 * that finish closes. add may run any number of times in between. fillPageDocument performs these
 * three steps for a whole page.
 */
#include "consult/page_document.h"

#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

namespace farq::consult {

QFont pageFont(int points)
{
    QFont f(QStringLiteral("Courier New"), points);
    f.setStyleHint(QFont::TypeWriter);
    // Plain Latin text in a fixed-pitch face needs no shaping: a long page
    // lays out in half the time.
    f.setStyleStrategy(QFont::PreferNoShaping);
    f.setFixedPitch(true);
    return f;
}

PageDocumentBuilder::PageDocumentBuilder(QTextDocument& document)
{
    document.clear();
    document.setDefaultFont(pageFont());
    // Undo is disabled, so the filled page keeps no undo history.
    document.setUndoRedoEnabled(false);
    cursor_ = QTextCursor(&document);
    cursor_.beginEditBlock();
    // formats_ is indexed by weight (0 normal, 1 bold) and by LineColour. The Normal colour keeps
    // the document's default foreground.
    for (int bold = 0; bold < 2; ++bold)
        for (int c = 0; c < 4; ++c) {
            QTextCharFormat& f = formats_[bold][c];
            f.setFontWeight(bold ? QFont::Bold : QFont::Normal);
            const Rgb rgb = colourRgb(LineColour(c));
            if (LineColour(c) != LineColour::Normal)
                f.setForeground(QColor(rgb.r, rgb.g, rgb.b));
        }
}

void PageDocumentBuilder::add(const std::vector<PageLine>& lines)
{
    const QTextBlockFormat block;
    for (const PageLine& line : lines) {
        const QTextCharFormat& f = formats_[line.bold ? 1 : 0][int(line.colour)];
        // The cleared document already has one empty block, and the first line goes into it.
        // Inserting a block here too would leave an empty first paragraph.
        if (first_) {
            cursor_.setBlockCharFormat(f);
            first_ = false;
        } else {
            cursor_.insertBlock(block, f);
        }
        cursor_.insertText(line.text, f);
    }
}

void PageDocumentBuilder::finish() { cursor_.endEditBlock(); }

void fillPageDocument(QTextDocument& document, const Page& page)
{
    PageDocumentBuilder builder(document);
    builder.add(page.lines);
    builder.finish();
}

} // namespace farq::consult

#pragma once
// The text page as one rich-text document: every line a paragraph in the
// fixed-width page font with its line's colour and weight.
#include "consult/page_lines.h"

#include <QFont>
#include <QTextCharFormat>
#include <QTextCursor>

#include <vector>

class QTextDocument;

namespace farq::consult {

// "Courier New" 9 pt (fixed pitch, so any monospaced face stands in).
QFont pageFont(int points = 9);

// Fills a document with a page's lines as they are written, in one edit
// that finish() closes.
class PageDocumentBuilder {
public:
    explicit PageDocumentBuilder(QTextDocument& document); // the document's content goes
    void add(const std::vector<PageLine>& lines);
    void finish();

private:
    QTextCursor cursor_;
    QTextCharFormat formats_[2][4]; // by weight and colour
    bool first_ = true;
};

// Replaces the document's content with the page, in one edit.
void fillPageDocument(QTextDocument& document, const Page& page);

} // namespace farq::consult

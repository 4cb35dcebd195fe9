#pragma once
// The text page of the consultation windows: rich text in the fixed-width
// page font, black on the page's background, read-only unless the page lets
// the user type, no wrap, a vertical scroll bar, a selection that stays
// visible without the focus.
#include "consult/page_lines.h"

#include <QColor>

#include <memory>

class QPlainTextEdit;
class QTextDocument;
class QWidget;

namespace farq::ui {

QPlainTextEdit* newTextPage(QWidget* parent, const QColor& background, bool editable = false);

// A text page's document before its lines go in (on any thread).
void prepareTextPage(QTextDocument& document);

// Replaces the text page's content with a written page, in one edit (the
// caller places the caret once the page is shown).
void putPage(QPlainTextEdit& editor, const consult::Page& page);
// The same with the page's document already built (without a parent, in the
// editor's thread); the editor takes it.
void putDocument(QPlainTextEdit& editor, std::unique_ptr<QTextDocument> document);

} // namespace farq::ui

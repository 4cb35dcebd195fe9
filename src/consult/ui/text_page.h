#pragma once
// The text page of the consultation windows: rich text in the fixed-width
// page font, black on the page's background, read-only unless the page lets
// the user type, no wrap, a vertical scroll bar, a selection that stays
// visible without the focus.
#include "consult/page_lines.h"

#include <QColor>

class QPlainTextEdit;
class QWidget;

namespace farq::ui {

QPlainTextEdit* newTextPage(QWidget* parent, const QColor& background, bool editable = false);

// Replaces the text page's content with a written page, in one edit (the
// caller places the caret once the page is shown).
void putPage(QPlainTextEdit& editor, const consult::Page& page);

} // namespace farq::ui

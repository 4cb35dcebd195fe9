#include "consult/ui/text_page.h"

#include "consult/page_document.h"

#include <QPlainTextEdit>
#include <QTextDocument>

#include <memory>

namespace farq::ui {

QPlainTextEdit* newTextPage(QWidget* parent, const QColor& background, bool editable)
{
    auto* editor = new QPlainTextEdit(parent);
    editor->setObjectName(QStringLiteral("Editor"));
    editor->setReadOnly(!editable);
    if (!editable)
        editor->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    editor->setFont(consult::pageFont());
    editor->setLineWrapMode(QPlainTextEdit::NoWrap);
    editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    editor->viewport()->setCursor(Qt::PointingHandCursor);
    QPalette p = editor->palette();
    p.setColor(QPalette::Base, background);
    p.setColor(QPalette::Text, Qt::black);
    // The selection stays visible without the focus.
    p.setColor(QPalette::Inactive, QPalette::Highlight, p.color(QPalette::Active, QPalette::Highlight));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText, p.color(QPalette::Active, QPalette::HighlightedText));
    editor->setPalette(p);
    return editor;
}

void prepareTextPage(QTextDocument& document)
{
    // Laid out a line at a time, as far as the view shows: a page of a
    // hundred thousand lines opens, and its end is reached, at once.
    document.setDocumentLayout(new QPlainTextDocumentLayout(&document));
}

void putPage(QPlainTextEdit& editor, const consult::Page& page)
{
    auto document = std::make_unique<QTextDocument>();
    prepareTextPage(*document);
    consult::fillPageDocument(*document, page);
    putDocument(editor, std::move(document));
}

void putDocument(QPlainTextEdit& editor, std::unique_ptr<QTextDocument> document)
{
    QTextDocument* doc = document.release();
    doc->setParent(&editor);
    // The editor deletes a document of its own; the pages' documents are
    // children of the editor and go when the next page replaces them.
    QTextDocument* old = editor.document();
    const bool previousPage = old && old->parent() == &editor;
    editor.setDocument(doc);
    if (previousPage)
        delete old;
}

} // namespace farq::ui

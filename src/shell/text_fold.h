#pragma once
// Names compared the way a user reads them: accents, cedillas and case do not
// matter ("amox" finds "Amoxicilina", "agua" finds "Água"). Every list filter
// and every search field compares through here, so the windows and the
// command line find the same rows.
#include <QRegularExpression>
#include <QString>

namespace farq {

// The text with accents, cedillas and case folded away (blanks kept).
QString foldCaseAndAccents(const QString& text);

// A filter typed by the user, matched anywhere in a text, accents and case
// aside; "%" (any run of characters) and "_" (any one character) typed in it
// keep the meaning they have in the database's LIKE.
class FoldedFilter {
public:
    explicit FoldedFilter(const QString& typed = QString());
    bool empty() const { return empty_; }
    // Whether the text holds the filter (an empty filter holds everywhere).
    bool matches(const QString& text) const;

private:
    bool empty_ = true;
    bool plain_ = true; // no wildcard: a plain substring test
    QString folded_;
    QRegularExpression pattern_;
};

} // namespace farq

#pragma once
// A search field of a consultation page: its label and an editable list of
// the entries of one lookup (clear-text names, codes as lookup values) that
// drops down while typing, or, for a typed code, a plain edit field. A page
// composes as many as its description has.
#include "consult/page_description.h"
#include "consult/page_runner.h"

#include <QWidget>

#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;

namespace farq::ui {

class LookupField : public QWidget {
    Q_OBJECT
public:
    LookupField(const consult::Lookup& lookup, QWidget* parent = nullptr);

    void setEntries(std::vector<consult::ListEntry> entries);
    const std::vector<consult::ListEntry>& entries() const { return entries_; }

    // The text the field shows and its lookup value (empty when the text
    // names no entry).
    consult::FieldChoice choice() const;
    // The list's current entry (the last one chosen or put in the field).
    int current() const { return current_; }
    // Puts an entry into the field: its name, then its code.
    void select(int index);
    // Empties the field.
    void clear();
    // Puts a text into a typed-code field (the code as it was searched).
    void setText(const QString& text);

    const consult::Lookup& lookup() const { return lookup_; }
    bool typed() const { return edit_ != nullptr; }
    QComboBox* combo() const { return combo_; } // a list field's list (null for a typed code)
    QLineEdit* edit() const { return edit_; }   // a typed-code field's edit (null for a list)
    QWidget* input() const;                     // whichever of the two the user types into
    QLabel* label() const { return label_; }

signals:
    // The user chose an entry from the list.
    void entryChosen(int index);
    // The user emptied the field.
    void emptied();
    void enterPressed();

private:
    void textEdited(const QString& text);
    void chosen(int index);
    int entryOfText(const QString& text) const;

    const consult::Lookup& lookup_;
    std::vector<consult::ListEntry> entries_;
    int current_ = 0;
    QString code_; // the lookup value
    bool updating_ = false;
    QLabel* label_ = nullptr;
    QComboBox* combo_ = nullptr;
    QLineEdit* edit_ = nullptr;
};

} // namespace farq::ui

#pragma once
// A search field of a consultation page: its label and an editable list of
// the entries of one lookup (clear-text names, codes as lookup values), or,
// for a typed code, a plain edit field. A page composes as many as its
// description has.
//
// Typing in a list keeps the typed text and drops down the entries that begin
// with it, then those that contain it (accents and case aside); the arrows
// move through them and a click chooses one. Enter takes the highlighted
// entry, or with none highlighted the first that matches, and asks the page
// to run; text that matches no entry stays as typed (the field then names no
// entry and has no lookup value). The arrow button drops down the whole list.
#include "consult/lookup_match.h"
#include "consult/page_description.h"
#include "consult/page_runner.h"

#include <QWidget>

#include <vector>

class QAbstractItemView;
class QComboBox;
class QCompleter;
class QLabel;
class QLineEdit;
class QModelIndex;
class QStringListModel;

namespace farq::ui {

class LookupMatchModel;

class LookupField : public QWidget {
    Q_OBJECT
public:
    LookupField(const consult::Lookup& lookup, QWidget* parent = nullptr);
    ~LookupField() override;

    void setEntries(std::vector<consult::ListEntry> entries);
    const std::vector<consult::ListEntry>& entries() const { return entries_; }

    // The text the field shows and its lookup value (empty when the text
    // names no entry).
    consult::FieldChoice choice() const;
    // Whether the text the field shows is the name of an entry of the list.
    bool namesEntry() const { return named_ >= 0; }
    // The list's current entry (the last one chosen or put in the field).
    int current() const { return current_; }
    // Puts an entry into the field: its name, then its code.
    void select(int index);
    // Empties the field.
    void clear();
    // Puts a text into a typed-code field (the code as it was searched).
    void setText(const QString& text);

    // The entries shown while typing, in the order shown, and their list.
    const std::vector<int>& matches() const { return matches_; }
    QAbstractItemView* matchList() const;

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
    // Enter: the field holds what the page is to run for.
    void enterPressed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void textEdited(const QString& text);
    void showMatches();
    void matchActivated(const QModelIndex& index);
    void enterKey(); // Enter in the field or its list
    int entryOfMatchRow(const QModelIndex& index) const;
    void chosen(int index);
    void take(int index); // the field shows that entry

    const consult::Lookup& lookup_;
    std::vector<consult::ListEntry> entries_;
    consult::LookupIndex index_;
    std::vector<int> matches_;
    int current_ = 0;
    int named_ = -1; // the entry the text names
    bool updating_ = false;
    QLabel* label_ = nullptr;
    QComboBox* combo_ = nullptr;
    QLineEdit* edit_ = nullptr;
    QStringListModel* names_ = nullptr;
    LookupMatchModel* matchModel_ = nullptr;
    QCompleter* completer_ = nullptr;
};

} // namespace farq::ui

#include "consult/ui/lookup_field.h"

#include <QAbstractItemView>
#include <QAbstractListModel>
#include <QAbstractProxyModel>
#include <QComboBox>
#include <QCompleter>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QStringListModel>
#include <QVBoxLayout>

namespace farq::ui {

namespace {

constexpr int kVisibleRows = 16;

// A typed Alt+letter is a menu's accelerator, never text for the field.
bool isAltLetter(const QKeyEvent* e)
{
    const Qt::KeyboardModifiers m = e->modifiers();
    return (m & Qt::AltModifier) && !(m & Qt::ControlModifier) && !e->text().isEmpty();
}

} // namespace

// The entries that match the typed text, in the order they are shown.
class LookupMatchModel : public QAbstractListModel {
public:
    LookupMatchModel(const std::vector<consult::ListEntry>& entries, const std::vector<int>& matches, QObject* parent)
        : QAbstractListModel(parent), entries_(entries), matches_(matches)
    {}

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(matches_.size()); }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= int(matches_.size()))
            return {};
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return entries_[std::size_t(matches_[std::size_t(index.row())])].name;
        return {};
    }

    // The matches changed: the views read them anew.
    void reload()
    {
        beginResetModel();
        endResetModel();
    }

private:
    const std::vector<consult::ListEntry>& entries_;
    const std::vector<int>& matches_;
};

LookupField::LookupField(const consult::Lookup& lookup, QWidget* parent) : QWidget(parent), lookup_(lookup)
{
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(2);
    label_ = new QLabel(lookup.label, this);
    QFont lf(QStringLiteral("Arial"), 10, QFont::Bold);
    lf.setStyleHint(QFont::SansSerif);
    label_->setFont(lf);
    QPalette lp = label_->palette();
    lp.setColor(QPalette::WindowText, Qt::white);
    label_->setPalette(lp);
    box->addWidget(label_);

    if (lookup.kind == consult::FieldKind::TypedCode) {
        // A plain edit field without length limit.
        edit_ = new QLineEdit(this);
        edit_->setObjectName(QLatin1String(lookup.objectName));
        edit_->setMinimumWidth(220);
        QFont f(QStringLiteral("Arial"), 9);
        f.setStyleHint(QFont::SansSerif);
        edit_->setFont(f);
        box->addWidget(edit_);
        connect(edit_, &QLineEdit::textEdited, this, [this](const QString& text) {
            if (text.isEmpty())
                emit emptied();
        });
        connect(edit_, &QLineEdit::returnPressed, this, &LookupField::enterPressed);
        return;
    }

    combo_ = new QComboBox(this);
    combo_->setObjectName(QLatin1String(lookup.objectName));
    combo_->setEditable(true);
    combo_->setInsertPolicy(QComboBox::NoInsert);
    combo_->setMinimumWidth(420);
    combo_->setMaxVisibleItems(kVisibleRows);
    // Lists of ten thousand names: the box is not measured against every
    // name, and the drop-down list takes every row as high as the first.
    combo_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo_->setMinimumContentsLength(72);
    if (auto* view = qobject_cast<QListView*>(combo_->view()))
        view->setUniformItemSizes(true);
    QFont f(QStringLiteral("Arial"), 9);
    f.setStyleHint(QFont::SansSerif);
    combo_->setFont(f);
    names_ = new QStringListModel(this);
    combo_->setModel(names_);
    // The toolkit's own completion puts the first entry in place of what is
    // typed; the field narrows the list itself.
    combo_->setCompleter(nullptr);
    box->addWidget(combo_);

    QLineEdit* line = combo_->lineEdit();
    matchModel_ = new LookupMatchModel(entries_, matches_, this);
    completer_ = new QCompleter(matchModel_, this);
    completer_->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    completer_->setMaxVisibleItems(kVisibleRows);
    completer_->setWidget(line);
    auto* list = new QListView;
    list->setObjectName(QStringLiteral("LookupMatches"));
    list->setUniformItemSizes(true);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setFont(f);
    completer_->setPopup(list); // the completer owns the list from here
    // Installed after the completer's own filter, so it sees the keys first.
    list->installEventFilter(this);
    line->installEventFilter(this);
    combo_->installEventFilter(this); // the box has the focus and hands keys to its line

    connect(completer_, qOverload<const QModelIndex&>(&QCompleter::activated), this, &LookupField::matchActivated);
    connect(combo_, &QComboBox::currentIndexChanged, this, &LookupField::chosen);
    // Choosing from the whole list the entry that is already current (after
    // the text was edited to another name) changes no index: take it again.
    connect(combo_, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < int(entries_.size()) && index != named_)
            chosen(index);
    });
    connect(line, &QLineEdit::textEdited, this, &LookupField::textEdited);
    // Enter is taken by the event filter: the box hands its keys to the
    // line, which would hand Enter back, and a page must run once.
}

LookupField::~LookupField() = default;

QAbstractItemView* LookupField::matchList() const { return completer_ ? completer_->popup() : nullptr; }

void LookupField::setEntries(std::vector<consult::ListEntry> entries)
{
    if (!combo_) {
        entries_ = std::move(entries);
        return;
    }
    updating_ = true;
    entries_ = std::move(entries);
    matches_.clear();
    matchModel_->reload();
    std::vector<QString> names;
    names.reserve(entries_.size());
    QStringList shown;
    shown.reserve(qsizetype(entries_.size()));
    for (const consult::ListEntry& e : entries_) {
        names.push_back(e.name);
        shown << e.name;
    }
    index_ = consult::LookupIndex(names);
    names_->setStringList(shown);
    combo_->setCurrentIndex(-1);
    combo_->clearEditText();
    named_ = -1;
    current_ = 0;
    updating_ = false;
}

QWidget* LookupField::input() const { return edit_ ? static_cast<QWidget*>(edit_) : static_cast<QWidget*>(combo_); }

void LookupField::setText(const QString& text)
{
    if (edit_ && edit_->text() != text)
        edit_->setText(text);
}

consult::FieldChoice LookupField::choice() const
{
    if (edit_)
        return {edit_->text(), edit_->text()};
    const QString text = combo_->currentText();
    if (named_ < 0)
        return {text, QString()};
    // An entry whose name could not be decoded shows no text but is chosen.
    const consult::ListEntry& entry = entries_[std::size_t(named_)];
    return {text, entry.code, text.isEmpty() && entry.undecodable};
}

void LookupField::textEdited(const QString& text)
{
    if (updating_)
        return;
    // The text names an entry only when it is that entry's name; the one the
    // user chose last wins among entries of the same name.
    named_ = index_.entryNamed(text, named_ >= 0 ? named_ : current_);
    if (named_ >= 0)
        current_ = named_;
    matches_ = index_.matches(text);
    matchModel_->reload();
    if (text.isEmpty()) {
        completer_->popup()->hide();
        emit emptied();
        return;
    }
    showMatches();
}

void LookupField::showMatches()
{
    if (matches_.empty()) {
        completer_->popup()->hide();
        return;
    }
    // The list drops down under the whole field, nothing highlighted: the
    // text stays as typed until an entry is chosen.
    const QRect field(combo_->lineEdit()->mapFrom(combo_, QPoint(0, 0)), combo_->size());
    completer_->complete(field);
    QAbstractItemView* list = completer_->popup();
    list->selectionModel()->clear();
    list->scrollToTop();
}

int LookupField::entryOfMatchRow(const QModelIndex& index) const
{
    QModelIndex source = index;
    if (index.model() != matchModel_)
        if (auto* proxy = qobject_cast<const QAbstractProxyModel*>(index.model()))
            source = proxy->mapToSource(index);
    if (!source.isValid() || source.row() < 0 || source.row() >= int(matches_.size()))
        return -1;
    return matches_[std::size_t(source.row())];
}

void LookupField::matchActivated(const QModelIndex& index)
{
    const int entry = entryOfMatchRow(index);
    completer_->popup()->hide();
    if (entry >= 0)
        chosen(entry);
}

void LookupField::enterKey()
{
    // Part of a name: the first entry that matches it is taken.
    if (combo_ && named_ < 0 && !combo_->currentText().trimmed().isEmpty()) {
        const std::vector<int> found = index_.matches(combo_->currentText());
        if (!found.empty())
            take(found.front());
    }
    emit enterPressed();
}

void LookupField::chosen(int index)
{
    if (updating_ || index < 0 || index >= int(entries_.size()))
        return;
    // The field may already name it (its name was typed in full): no change.
    const bool change = index != named_;
    take(index);
    if (change)
        emit entryChosen(index);
}

void LookupField::take(int index)
{
    updating_ = true;
    combo_->setCurrentIndex(index);
    combo_->setEditText(entries_[std::size_t(index)].name);
    updating_ = false;
    current_ = index;
    named_ = index;
    matches_.clear();
    matchModel_->reload();
}

void LookupField::select(int index)
{
    if (!combo_ || index < 0 || index >= int(entries_.size()))
        return;
    take(index);
}

void LookupField::clear()
{
    if (edit_) {
        edit_->clear();
        return;
    }
    updating_ = true;
    completer_->popup()->hide();
    combo_->setCurrentIndex(-1);
    combo_->clearEditText();
    updating_ = false;
    named_ = -1;
    matches_.clear();
    matchModel_->reload();
}

bool LookupField::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (isAltLetter(key))
        return true;
    QAbstractItemView* list = completer_->popup();
    if (watched == list) {
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            return false; // the completer moves through the list, typing goes on in the field
        const QModelIndex highlighted = list->currentIndex();
        const bool chosenRow = highlighted.isValid() && list->selectionModel()->isSelected(highlighted);
        const int entry = chosenRow ? entryOfMatchRow(highlighted) : -1;
        list->hide();
        if (entry >= 0) {
            take(entry);
            emit enterPressed();
        } else {
            enterKey();
        }
        return true;
    }
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        enterKey();
        return true;
    }
    if (watched == combo_)
        return false; // the box hands what is left to its line, filtered there
    // The arrows in the field open the entries that match what was typed
    // (a field that names an entry steps through the whole list instead).
    const bool arrow = key->key() == Qt::Key_Down || key->key() == Qt::Key_Up;
    if (arrow && key->modifiers() == Qt::NoModifier && named_ < 0 && !combo_->currentText().isEmpty()) {
        matches_ = index_.matches(combo_->currentText());
        matchModel_->reload();
        showMatches();
        if (!matches_.empty() && list->isVisible()) {
            const int row = key->key() == Qt::Key_Down ? 0 : int(matches_.size()) - 1;
            list->setCurrentIndex(list->model()->index(row, 0));
        }
        return true;
    }
    return false;
}

} // namespace farq::ui

#include "consult/ui/lookup_field.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace farq::ui {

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
    combo_->setMaxVisibleItems(16);
    QFont f(QStringLiteral("Arial"), 9);
    f.setStyleHint(QFont::SansSerif);
    combo_->setFont(f);
    combo_->completer()->setCompletionMode(QCompleter::PopupCompletion);
    combo_->completer()->setCaseSensitivity(Qt::CaseInsensitive);
    combo_->completer()->setFilterMode(Qt::MatchStartsWith);
    box->addWidget(combo_);

    connect(combo_, &QComboBox::currentIndexChanged, this, &LookupField::chosen);
    // Choosing the entry that is already current (after the text was edited
    // to another name) changes no index: take its code again.
    connect(combo_, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < int(entries_.size()) && entries_[std::size_t(index)].code != code_)
            chosen(index);
    });
    connect(combo_->lineEdit(), &QLineEdit::textEdited, this, &LookupField::textEdited);
    connect(combo_->lineEdit(), &QLineEdit::returnPressed, this, &LookupField::enterPressed);
}

void LookupField::setEntries(std::vector<consult::ListEntry> entries)
{
    entries_ = std::move(entries);
    if (!combo_)
        return;
    updating_ = true;
    combo_->clear();
    for (const consult::ListEntry& e : entries_)
        combo_->addItem(e.name, e.code);
    combo_->setCurrentIndex(-1);
    combo_->clearEditText();
    code_.clear();
    current_ = 0;
    updating_ = false;
}

QWidget* LookupField::input() const { return edit_ ? static_cast<QWidget*>(edit_) : static_cast<QWidget*>(combo_); }

consult::FieldChoice LookupField::choice() const
{
    if (edit_)
        return {edit_->text(), edit_->text()};
    const QString text = combo_->currentText();
    // An entry whose name could not be decoded shows no text but is chosen.
    const bool undecodable = text.isEmpty() && !code_.isEmpty() && current_ >= 0
                             && std::size_t(current_) < entries_.size() && entries_[std::size_t(current_)].undecodable
                             && entries_[std::size_t(current_)].code == code_;
    return {text, code_, undecodable};
}

void LookupField::setText(const QString& text)
{
    if (edit_ && edit_->text() != text)
        edit_->setText(text);
}

int LookupField::entryOfText(const QString& text) const
{
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].name.compare(text, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

void LookupField::textEdited(const QString& text)
{
    // Typed text: the list positions on the entry of that name, else on the
    // first entry that begins with it; nothing matching leaves no code.
    int i = text.isEmpty() ? -1 : entryOfText(text);
    for (std::size_t k = 0; i < 0 && !text.isEmpty() && k < entries_.size(); ++k)
        if (entries_[k].name.startsWith(text, Qt::CaseInsensitive))
            i = int(k);
    QCompleter* completer = combo_->completer();
    if (completer && completer->popup()->isVisible() && completer->completionCount() > 0)
        completer->popup()->setCurrentIndex(completer->completionModel()->index(0, 0));
    code_ = i >= 0 ? entries_[std::size_t(i)].code : QString();
    if (i >= 0)
        current_ = i;
    if (text.isEmpty())
        emit emptied();
}

void LookupField::chosen(int index)
{
    if (updating_ || index < 0 || index >= int(entries_.size()))
        return;
    current_ = index;
    code_ = entries_[std::size_t(index)].code;
    emit entryChosen(index);
}

void LookupField::select(int index)
{
    if (!combo_ || index < 0 || index >= int(entries_.size()))
        return;
    updating_ = true;
    combo_->setCurrentIndex(index);
    combo_->setEditText(entries_[std::size_t(index)].name);
    updating_ = false;
    current_ = index;
    code_ = entries_[std::size_t(index)].code;
}

void LookupField::clear()
{
    if (edit_) {
        edit_->clear();
        return;
    }
    updating_ = true;
    combo_->setCurrentIndex(-1);
    combo_->clearEditText();
    updating_ = false;
    code_.clear();
}

} // namespace farq::ui

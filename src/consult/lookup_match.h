#pragma once
// How typed text finds the entries of a search field's list: accents and case
// do not matter ("amoxi" finds "Amoxicilina", "acido" finds "Ácido"). Each
// entry's key is folded once when the list is set, never per keystroke, so a
// list of tens of thousands of names narrows as fast as the user types.
#include <QString>

#include <vector>

namespace farq::consult {

// The text with accents, cedillas and case folded away and surrounding blanks
// removed: the key two names are compared by.
QString foldedKey(const QString& text);

class LookupIndex {
public:
    LookupIndex() = default;
    // One key per name, in list order.
    explicit LookupIndex(const std::vector<QString>& names);

    int size() const { return int(keys_.size()); }

    // The entries whose name begins with the text, then those that contain it
    // elsewhere, each tier in list order. Empty text matches nothing.
    std::vector<int> matches(const QString& text) const;

    // The entry whose name is the text (accents and case aside), -1 when none.
    // Where several entries bear that name, `preferred` wins when it is one of
    // them (the entry the user chose), else the first.
    int entryNamed(const QString& text, int preferred = -1) const;

private:
    std::vector<QString> keys_;
};

} // namespace farq::consult

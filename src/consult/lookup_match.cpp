/*
 * Matches typed text against a list of names by comparing trimmed keys folded for case and
 * accents. The constructor folds each name once into keys_, in list order, so matches and
 * entryNamed only fold the typed text.
 */
#include "consult/lookup_match.h"

#include "shell/text_fold.h"

namespace farq::consult {

QString foldedKey(const QString& text) { return foldCaseAndAccents(text.trimmed()); }

LookupIndex::LookupIndex(const std::vector<QString>& names)
{
    keys_.reserve(names.size());
    for (const QString& n : names)
        keys_.push_back(foldedKey(n));
}

std::vector<int> LookupIndex::matches(const QString& text) const
{
    const QString key = foldedKey(text);
    std::vector<int> out;
    if (key.isEmpty())
        return out;
    std::vector<int> inside;
    for (std::size_t i = 0; i < keys_.size(); ++i) {
        const QString& k = keys_[i];
        // For example, with key "ami", "amina" goes to the first tier and "vitamina" (found at 3)
        // to the second. A key found only at 0 is already a prefix.
        if (k.startsWith(key))
            out.push_back(int(i));
        else if (k.size() > key.size() && k.indexOf(key, 1) > 0)
            inside.push_back(int(i));
    }
    out.insert(out.end(), inside.begin(), inside.end());
    return out;
}

int LookupIndex::entryNamed(const QString& text, int preferred) const
{
    const QString key = foldedKey(text);
    if (key.isEmpty())
        return -1;
    // An out-of-range or mismatching preferred index falls back to the first exact match.
    if (preferred >= 0 && preferred < size() && keys_[std::size_t(preferred)] == key)
        return preferred;
    for (std::size_t i = 0; i < keys_.size(); ++i)
        if (keys_[i] == key)
            return int(i);
    return -1;
}

} // namespace farq::consult

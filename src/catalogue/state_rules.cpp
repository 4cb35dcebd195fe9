/*
 * Implements the state lookups: code comparisons that ignore trailing blanks, and loading of the
 * states list and the saved state through the shared queries and stateFromRow.
 */
#include "catalogue/state_rules.h"

#include "catalogue/edition.h"
#include "shell/database.h"

namespace farq::price {
namespace {

// Only trailing spaces are dropped: "ZF  " matches ZF, but " ZF" does not.
QString withoutTrailingBlanks(const QString& text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1) == QLatin1Char(' '))
        --end;
    return text.left(end);
}

} // namespace

bool isFreeTradeZone(const QString& stateCode) { return withoutTrailingBlanks(stateCode) == kFreeTradeZone; }

bool exemptsOncological(const QString& icmsOncologico)
{
    return withoutTrailingBlanks(icmsOncologico) == QLatin1String("S");
}

std::vector<StateRecord> loadStates(EditionDatabase& db)
{
    const DataSet ds = db.query(kStatesQuery);
    std::vector<StateRecord> out;
    out.reserve(ds.size());
    for (const Row row : ds)
        out.push_back(stateFromRow(row));
    return out;
}

StateRecord savedStateRecord(EditionDatabase& db)
{
    const DataSet ds = db.query(kSavedStateQuery);
    if (ds.empty())
        return {};
    return stateFromRow(ds.row(0));
}

std::optional<StateRecord> findState(const std::vector<StateRecord>& states, const QString& code)
{
    // The code is trimmed and compared without case, so " sp" finds SP; an empty code finds
    // nothing and no search is made.
    const QString wanted = code.trimmed();
    if (wanted.isEmpty())
        return std::nullopt;
    for (const StateRecord& s : states)
        if (s.estado.compare(wanted, Qt::CaseInsensitive) == 0)
            return s;
    return std::nullopt;
}

bool stateExists(EditionDatabase& db, const QString& code)
{
    const QString uf = code.trimmed().toUpper();
    // ESTADO holds two characters: a longer code names no state.
    if (uf.isEmpty() || uf.size() > 2)
        return false;
    // The code is upper-cased before it is quoted, so "sp " looks up SP.
    return !db.query(QStringLiteral("select ESTADO from FARESTADOS where ESTADO = %1").arg(sqlQuote(uf))).empty();
}

} // namespace farq::price

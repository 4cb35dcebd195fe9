/*
 * Reads an edition's system tables to tell how far its schema upgrade has gone, and reduces it to
 * four flags that tests compare with the three named states. The database overload does the work.
 * It lists each table's column names and checks that each of the three wanted groups is complete.
 * Only when the generics rate column exists does it query that column's values. The path overload
 * opens a connection and hands it to the database overload.
 */
#pragma once
// How far an edition's schema upgrade has gone, for tests of upgrades that
// stop half-way.
#include "shell/database.h"

#include <QStringList>

#include <initializer_list>

namespace farq::test {

// The state of an edition's upgrade: which of its three groups of columns
// are there, and whether the generics rate has its values.
struct UpgradeState {
    bool substancePrices;
    bool prices;
    bool genericRate;
    bool genericRateFilled;
    bool operator==(const UpgradeState&) const = default;
};

inline UpgradeState upgradeState(EditionDatabase& db)
{
    // The system table pads names with blanks, so trim lets contains() match the plain names
    // below.
    auto columns = [&](const char* table) {
        QStringList names;
        for (const Row r : db.query(
                 QStringLiteral("select trim(RDB$FIELD_NAME) N from RDB$RELATION_FIELDS where RDB$RELATION_NAME = '%1'")
                     .arg(QLatin1String(table))))
            names << r.text(QStringLiteral("N"));
        return names;
    };
    // True only when every wanted name is present; an empty wanted list would give true.
    auto all = [](const QStringList& names, std::initializer_list<const char*> wanted) {
        for (const char* w : wanted)
            if (!names.contains(QLatin1String(w)))
                return false;
        return true;
    };
    // Value-initialised, so genericRateFilled stays false when the generics rate column is
    // missing.
    UpgradeState s{};
    s.substancePrices =
        all(columns("FARPRECOSSUBSTANCIAS"), {"FARPRE_ZERO", "FARPRE_DOZE", "FARPRE_ZEROFAB", "FARPRE_DOZEFAB"});
    s.prices = all(columns("FARPRECOS"), {"FARPPRE_ZERO", "FARPPRE_DOZE", "FARPPRE_ZEROFAB", "FARPPRE_DOZEFAB"});
    s.genericRate = all(columns("FARESTADOS"), {"ALIQUOTAGENERICO"});
    if (s.genericRate) {
        const DataSet mg = db.query(QStringLiteral("select ALIQUOTAGENERICO G from FARESTADOS where ESTADO = 'MG'"));
        const DataSet others = db.query(QStringLiteral(
            "select count(*) N from FARESTADOS where ESTADO <> 'MG' and (ALIQUOTAGENERICO is null or ALIQUOTAGENERICO <> 0)"));
        // Filled means MG holds exactly 12 and every other state holds 0, with null counting as
        // unfilled. For example, MG at 12 with one other state null gives N = 1, so the result is
        // false.
        s.genericRateFilled = !mg.empty() && !mg.row(0).isNull(QStringLiteral("G"))
                              && mg.row(0).number(QStringLiteral("G")) == 12.0
                              && others.row(0).integer(QStringLiteral("N")) == 0;
    }
    return s;
}

inline const UpgradeState kOld{false, false, false, false};
inline const UpgradeState kUpgraded{true, true, true, true};
// The state of an upgrade that added all the columns but stopped before filling the generics rate.
inline const UpgradeState kColumnsOnly{true, true, true, false};

inline UpgradeState upgradeState(const QString& edition)
{
    EditionDatabase db;
    db.connect(edition);
    return upgradeState(db);
}

} // namespace farq::test

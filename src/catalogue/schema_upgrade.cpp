#include "catalogue/schema_upgrade.h"

#include "catalogue/state_rules.h"
#include "shell/database.h"

#include <QThread>

namespace farq {

bool VerificaNovosCampos(EditionDatabase& db)
{
    const DataSet probe = db.query(upgrade::kProbePrices);
    // The name as the database reports it, compared exactly.
    return probe.columns().contains(QStringLiteral("FARPPRE_ZERO"), Qt::CaseSensitive);
}

DataSet openStates(EditionDatabase& db)
{
    DataSet states = db.query(price::kStatesQuery);
    for (const char* column : {"ESTADO", "DESCRICAO", "ALIQUOTA", "ALIQUOTAGENERICO"})
        if (!states.columns().contains(QLatin1String(column)))
            throw DatabaseError(QStringLiteral("Coluna %1 não encontrada em FARESTADOS").arg(QLatin1String(column)));
    return states;
}

namespace {

const char* const kSubstanceColumns[] = {"FARPRE_ZERO", "FARPRE_DOZE", "FARPRE_ZEROFAB", "FARPRE_DOZEFAB"};
const QString kProbeSubstancePrices = QStringLiteral("select FIRST 1 * from FARPRECOSSUBSTANCIAS");
// Whether the generics rate still waits for its values: the column is there
// and no state has one (the upgrade adds it empty and fills it next).
const QString kGenericRateFilled = QStringLiteral("select count(*) N, count(ALIQUOTAGENERICO) F from FARESTADOS");

// Another start may run the same upgrade on the same edition at the same
// time; a step that fails because the other got there first is looked at
// again this many times.
constexpr int kAttempts = 4;

bool statesOpen(EditionDatabase& db)
{
    try {
        openStates(db);
        return true;
    } catch (const DatabaseError&) {
        return false;
    }
}

bool substancePricesPresent(EditionDatabase& db)
{
    const QStringList columns = db.query(kProbeSubstancePrices).columns();
    for (const char* c : kSubstanceColumns)
        if (!columns.contains(QLatin1String(c), Qt::CaseSensitive))
            return false;
    return true;
}

bool genericRatePending(EditionDatabase& db)
{
    const DataSet counts = db.query(kGenericRateFilled);
    const Row r = counts.row(0);
    return r.integer(QStringLiteral("N")) > 0 && r.integer(QStringLiteral("F")) == 0;
}

// The columns that are missing, added in one transaction: the edition gets
// all of them or none (an upgrade killed half-way leaves it as it was). The
// engine cannot use a column in the transaction that adds it, so the values
// of the generics rate come in a second one (fillGenericRate), which a later
// start runs when it finds the column still empty.
void addMissingColumns(EditionDatabase& db, bool prices)
{
    for (int attempt = 1;; ++attempt) {
        const bool substance = !substancePricesPresent(db);
        const bool price = prices && !VerificaNovosCampos(db);
        const bool generic = !statesOpen(db);
        if (!substance && !price && !generic)
            return;
        try {
            auto tx = db.begin(EditionDatabase::Transaction::Kind::ReadWrite);
            if (substance)
                tx.execute(upgrade::kAddSubstancePrices);
            if (price)
                tx.execute(upgrade::kAddPrices);
            if (generic)
                tx.execute(upgrade::kAddGenericRate);
            tx.commit();
            return;
        } catch (const DatabaseError&) {
            // Another start may have added them meanwhile: look again.
            if (attempt == kAttempts)
                throw;
            QThread::msleep(100 * attempt);
        }
    }
}

void fillGenericRate(EditionDatabase& db)
{
    for (int attempt = 1; genericRatePending(db); ++attempt) {
        try {
            auto tx = db.begin(EditionDatabase::Transaction::Kind::ReadWrite);
            tx.execute(upgrade::kGenericRateZero);
            tx.execute(upgrade::kGenericRateMG);
            tx.commit();
            return;
        } catch (const DatabaseError&) {
            if (attempt == kAttempts)
                throw;
            QThread::msleep(100 * attempt);
        }
    }
}

} // namespace

void CriaNovosCampos(EditionDatabase& db)
{
    addMissingColumns(db, true);
    fillGenericRate(db);
    openStates(db);
}

void probeGenericRate(EditionDatabase& db)
{
    if (!statesOpen(db))
        addMissingColumns(db, false);
    fillGenericRate(db);
    openStates(db);
}

namespace {

// The first column of every index of FARPRECOS.
const QString kLeadingIndexColumns =
    QStringLiteral("select trim(S.RDB$FIELD_NAME) C from RDB$INDICES I join RDB$INDEX_SEGMENTS S on S.RDB$INDEX_NAME = "
                   "I.RDB$INDEX_NAME where I.RDB$RELATION_NAME = 'FARPRECOS' and S.RDB$FIELD_POSITION = 0");

} // namespace

void addLookupIndices(EditionDatabase& db)
{
    try {
        QStringList leading;
        for (const Row r : db.query(kLeadingIndexColumns))
            leading << r.text(QStringLiteral("C")).trimmed();
        for (const LookupIndex& index : kLookupIndices) {
            const QString first = QString::fromLatin1(index.columns).section(QLatin1Char(','), 0, 0).trimmed();
            if (leading.contains(first, Qt::CaseInsensitive))
                continue;
            try {
                auto tx = db.begin(EditionDatabase::Transaction::Kind::ReadWrite);
                tx.execute(QStringLiteral("CREATE INDEX %1 ON FARPRECOS (%2)")
                               .arg(QLatin1String(index.name), QLatin1String(index.columns)));
                tx.commit();
            } catch (const DatabaseError&) {
                // Another start made it meanwhile, or the edition takes none.
            }
        }
    } catch (const DatabaseError&) {
        // Without the system tables' answer the edition is left as it is.
    }
}

void upgradeAtStart(EditionDatabase& db)
{
    if (!VerificaNovosCampos(db))
        CriaNovosCampos(db);
    probeGenericRate(db);
}

void upgradeAfterNewEdition(EditionDatabase& db)
{
    if (!VerificaNovosCampos(db))
        CriaNovosCampos(db);
}

} // namespace farq

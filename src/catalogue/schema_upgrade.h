#pragma once
// Brings an edition of an older layout up to the layout the program reads:
// the 0 % and 12 % price columns and the generics tax-rate column.
#include "shell/dataset.h"

namespace farq {

class EditionDatabase;

namespace upgrade {

inline const QString kProbePrices = QStringLiteral("select FIRST 1 * from FARPRECOS");

inline const QString kAddSubstancePrices = QStringLiteral(
    " ALTER TABLE FARPRECOSSUBSTANCIAS  ADD FARPRE_ZERO DOUBLE PRECISION,   ADD \"FARPRE_DOZE \" DOUBLE PRECISION,  "
    "ADD FARPRE_ZEROFAB DOUBLE PRECISION,  ADD FARPRE_DOZEFAB DOUBLE PRECISION ");
inline const QString kAddPrices =
    QStringLiteral(" ALTER TABLE FARPRECOS  ADD FARPPRE_ZERO DOUBLE PRECISION,  ADD FARPPRE_DOZE DOUBLE PRECISION,  "
                   "ADD FARPPRE_ZEROFAB DOUBLE PRECISION,  ADD FARPPRE_DOZEFAB DOUBLE PRECISION ");
inline const QString kAddGenericRate = QStringLiteral("ALTER TABLE FARESTADOS ADD ALIQUOTAGENERICO Float;");
inline const QString kGenericRateZero = QStringLiteral("UPDATE FARESTADOS SET  ALIQUOTAGENERICO = 0");
inline const QString kGenericRateMG =
    QStringLiteral("UPDATE FARESTADOS SET  ALIQUOTAGENERICO = 12 WHERE ESTADO = 'MG' ");

} // namespace upgrade

// True when FARPRECOS has the new price columns (FARPPRE_ZERO).
bool VerificaNovosCampos(EditionDatabase& db);
// Adds the missing columns, all of them in one transaction (an upgrade
// stopped half-way leaves the edition as it was), then gives the generics
// rate its values in a second one (the engine cannot use a column in the
// transaction that adds it); a later start finishes what a stopped one left,
// and two starts upgrading one edition at once both succeed. Each statement
// is sent only when its columns are missing, so an edition half-upgraded
// before (the substance prices there, FARPRECOS without its own) is
// finished.
void CriaNovosCampos(EditionDatabase& db);
// Opens the states as the program's states data set does: fails when the
// table has no ALIQUOTAGENERICO.
DataSet openStates(EditionDatabase& db);
// The generics-rate probe and fix-up that the start of the program runs:
// adds the column when the states cannot be opened, and fills it when it is
// there with no value in any state (left so by a stopped upgrade).
void probeGenericRate(EditionDatabase& db);

// The indices of the price rows that the lookups by code need (EAN, TISS,
// catalogue code), each made unless an index already leads with its column.
// An index only speeds lookups up: an edition that cannot take one (no right
// to alter it, a read-only file) is left as it is, silently.
struct LookupIndex {
    const char* name;
    const char* columns; // the first one is the one looked for
};
inline constexpr LookupIndex kLookupIndices[] = {
    {.name = "FARQ_PRECOS_EAN", .columns = "FARPREEAN"},
    {.name = "FARQ_PRECOS_TISS", .columns = "FARPRESTISS"},
    {.name = "FARQ_PRECOS_CODIGO", .columns = "FARPRELABOR, FARPREMEDIC, FARPREAPRE"},
};
void addLookupIndices(EditionDatabase& db);

// The whole check at start: VerificaNovosCampos, CriaNovosCampos when needed,
// then the generics-rate probe. (Edition::upgrade adds the lookup indices
// after it.)
void upgradeAtStart(EditionDatabase& db);
// After a new edition file is installed (the probe waits for the next start).
void upgradeAfterNewEdition(EditionDatabase& db);

} // namespace farq

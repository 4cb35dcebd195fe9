#pragma once
// What the program knows about a state, said once: the free-trade zone, the
// oncological exemption, the states list and the saved state, and which
// free-trade-zone prices a price type reads.
#include "catalogue/price_rule.h"

#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace farq {
class EditionDatabase;
}

namespace farq::price {

inline const QString kFreeTradeZone = QStringLiteral("ZF");

// The free-trade zone "ZF" (a state code as stored: trailing blanks do not count).
bool isFreeTradeZone(const QString& stateCode);
inline bool isFreeTradeZone(const StateRecord& state) { return isFreeTradeZone(state.estado); }

// ICMS_ONCOLOGICO "S": the state exempts oncological medicines (compared as
// the engine compares CHAR values: trailing blanks do not count).
bool exemptsOncological(const QString& icmsOncologico);

// The states, in the order of their codes.
inline const QString kStatesQuery = QStringLiteral("select * from FARESTADOS\r\nORDER BY Estado");
// The saved state: the parameters row joined with its state.
inline const QString kSavedStateQuery =
    QStringLiteral("select * from FarParametros,FarEstados\r\nwhere FarParaEstado = Estado");

std::vector<StateRecord> loadStates(EditionDatabase& db);
// The saved state's record; an empty record when the parameters' state is not
// a row of FARESTADOS (its rate then counts as 0).
StateRecord savedStateRecord(EditionDatabase& db);
// The state of that code among the states (trailing blanks and case do not
// count); none when the edition has no such state.
std::optional<StateRecord> findState(const std::vector<StateRecord>& states, const QString& code);
// Whether FARESTADOS has a row of that code.
bool stateExists(EditionDatabase& db, const QString& code);

// The three free-trade-zone prices of a price type, in their print order:
// the consumer columns when PMC is asked, the factory ones otherwise (PFAB,
// and also when no price type is checked).
using ZfColumns = std::array<const char*, 3>;
inline constexpr ZfColumns kZfConsumer = {"PMCZF17", "PMCZF17_5", "PMCZF18"};
inline constexpr ZfColumns kZfFactory = {"PFABZF17", "PFABZF17_5", "PFABZF18"};
inline constexpr std::array<int, 3> kZfWidths = {12, 13, 13};
inline const ZfColumns& zfColumns(PriceType type) { return type == PriceType::PMC ? kZfConsumer : kZfFactory; }

// The price type of two exclusive boxes (both may be unchecked).
inline PriceType typeOfBoxes(bool pmc, bool pfab)
{
    return pmc ? PriceType::PMC : pfab ? PriceType::PFAB : PriceType::None;
}

} // namespace farq::price

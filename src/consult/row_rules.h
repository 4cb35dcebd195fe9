#pragma once
// Group and row rules shared by the consultation pages (see page_description.h).
#include "consult/page_description.h"

namespace farq::consult::rules {

// Groups by laboratory: the decoded FARLABDESCRICAO as stored (untrimmed) is
// both the key and the blue group line.
QString laboratoryKey(const RowFacts& facts);
std::vector<PageLine> laboratoryLine(const RowFacts& facts);
inline constexpr GroupRule kByLaboratory{.key = laboratoryKey, .lines = laboratoryLine};

// Groups by product: the decoded FARMEDDESCRICAO as stored (untrimmed) is
// both the key and the blue group line.
QString productKey(const RowFacts& facts);
std::vector<PageLine> productLine(const RowFacts& facts);
inline constexpr GroupRule kByProduct{.key = productKey, .lines = productLine};

// A generic's group line carries " ( ICMS 12 % )": the state has a generic
// rate, FARPREGENERICO is exactly "S" and the row's price is not the
// oncological one. Decided by the group's first row.
bool genericMark(const RowFacts& facts);
inline const QString kGenericSuffix = QStringLiteral(" ( ICMS 12 % )");

// Medicines grouped by product: the product line with the generic mark, or,
// when the first row's price is the oncological one, the product line and a
// second blue line "Medicamento oncológico ( ICMS 0 % )".
std::vector<PageLine> medicineLines(const RowFacts& facts);
inline constexpr GroupRule kByMedicine{.key = productKey, .lines = medicineLines};

// The decoded presentation text FARAPRDESCRICAO, trimmed.
QString presentation(const RowFacts& facts);

// The decoded product name FARMEDDESCRICAO, trimmed.
QString product(const RowFacts& facts);
// The product name line: " " and the trimmed product name, in the default colour.
std::vector<PageLine> productNameLine(const RowFacts& facts);
// Groups by product name: a product name line whenever the product changes.
inline constexpr GroupRule kByProductName{.key = product, .lines = productNameLine};

// "<product> - <presentation>", both trimmed.
QString productAndPresentation(const RowFacts& facts);

// Codes, always exactly as stored (CHAR values keep their blanks):
// the catalogue code FARPRELABOR "." FARPREMEDIC "." FARPREAPRE;
QString catalogueCode(const RowFacts& facts);
// the same, then "." and the hierarchy number FARPREHIERARQUIA unless it reads "0";
QString catalogueCodeWithHierarchy(const RowFacts& facts);
// the EAN, two blanks and the TISS code; fifteen blanks in place of an empty EAN;
QString eanAndTiss(const RowFacts& facts);
// the TISS code FARPRESTISS;
QString tiss(const RowFacts& facts);
// the TUSS code.
QString tuss(const RowFacts& facts);

} // namespace farq::consult::rules

#pragma once
// Group and row rules shared by the consultation pages (see page_description.h).
#include "consult/page_description.h"

namespace farq::consult::rules {

// Groups by laboratory: the decoded FARLABDESCRICAO as stored (untrimmed) is
// both the key and the blue group line.
QString laboratoryKey(const RowFacts& facts);
std::vector<PageLine> laboratoryLine(const RowFacts& facts);
inline constexpr GroupRule kByLaboratory{.key = laboratoryKey, .lines = laboratoryLine};

// The decoded presentation text FARAPRDESCRICAO, trimmed.
QString presentation(const RowFacts& facts);

// The decoded product name FARMEDDESCRICAO, trimmed.
QString product(const RowFacts& facts);
// The product line: " " and the product name, in the default colour.
std::vector<PageLine> productLine(const RowFacts& facts);
// Groups by product: a product line whenever the product changes.
inline constexpr GroupRule kByProduct{.key = product, .lines = productLine};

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

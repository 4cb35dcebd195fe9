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

} // namespace farq::consult::rules

#include "consult/row_rules.h"

namespace farq::consult::rules {

QString laboratoryKey(const RowFacts& facts) { return facts.decoded("FARLABDESCRICAO"); }

std::vector<PageLine> laboratoryLine(const RowFacts& facts) { return {groupLine(laboratoryKey(facts))}; }

QString presentation(const RowFacts& facts) { return facts.decoded("FARAPRDESCRICAO").trimmed(); }

} // namespace farq::consult::rules

#include "consult/row_rules.h"

namespace farq::consult::rules {

QString laboratoryKey(const RowFacts& facts) { return facts.decoded("FARLABDESCRICAO"); }

std::vector<PageLine> laboratoryLine(const RowFacts& facts) { return {groupLine(laboratoryKey(facts))}; }

QString productKey(const RowFacts& facts) { return facts.decoded("FARMEDDESCRICAO"); }

std::vector<PageLine> productLine(const RowFacts& facts) { return {groupLine(productKey(facts))}; }

bool genericMark(const RowFacts& facts)
{
    return price::genericRateApplies(facts.state) && facts.text("FARPREGENERICO") == QLatin1String("S")
           && !facts.oncological;
}

std::vector<PageLine> medicineLines(const RowFacts& facts)
{
    if (genericMark(facts))
        return {groupLine(productKey(facts) + kGenericSuffix)};
    if (facts.oncological)
        return {groupLine(productKey(facts)), groupLine(QStringLiteral("Medicamento oncológico ( ICMS 0 % )"))};
    return {groupLine(productKey(facts))};
}

QString presentation(const RowFacts& facts) { return facts.decoded("FARAPRDESCRICAO").trimmed(); }

} // namespace farq::consult::rules

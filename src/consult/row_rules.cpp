/*
 * Derives the group keys, group lines, row descriptions and code columns of the consultation pages
 * from one row's facts. Names are read decoded and codes as stored text. The trimmed variants
 * serve the descriptions, while the keys keep the stored blanks.
 */
#include "consult/row_rules.h"

namespace farq::consult::rules {

QString laboratoryKey(const RowFacts& facts) { return facts.decoded("FARLABDESCRICAO"); }

std::vector<PageLine> laboratoryLine(const RowFacts& facts) { return {groupLine(laboratoryKey(facts))}; }

QString productKey(const RowFacts& facts) { return facts.decoded("FARMEDDESCRICAO"); }

std::vector<PageLine> productLine(const RowFacts& facts) { return {groupLine(productKey(facts))}; }

bool genericMark(const RowFacts& facts)
{
    // All three conditions must hold, so an oncological row never gets the generic mark, whatever
    // FARPREGENERICO says.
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

QString product(const RowFacts& facts) { return facts.decoded("FARMEDDESCRICAO").trimmed(); }

std::vector<PageLine> productNameLine(const RowFacts& facts) { return {rowLine(QLatin1Char(' ') + product(facts))}; }

QString productAndPresentation(const RowFacts& facts)
{
    return product(facts) + QStringLiteral(" - ") + presentation(facts);
}

QString catalogueCode(const RowFacts& facts)
{
    return facts.text("FARPRELABOR") + QLatin1Char('.') + facts.text("FARPREMEDIC") + QLatin1Char('.')
           + facts.text("FARPREAPRE");
}

QString catalogueCodeWithHierarchy(const RowFacts& facts)
{
    // A hierarchy without value reads as empty text and leaves a lone ".".
    const QString hierarchy = facts.text("FARPREHIERARQUIA").trimmed();
    return hierarchy == QLatin1String("0") ? catalogueCode(facts) : catalogueCode(facts) + QLatin1Char('.') + hierarchy;
}

QString eanAndTiss(const RowFacts& facts)
{
    const QString ean = facts.text("FARPREEAN");
    // A 13-character EAN plus its two blanks also fills 15 columns, so the TISS code starts at the
    // same column either way.
    return (ean.isEmpty() ? QString(15, QLatin1Char(' ')) : ean + QStringLiteral("  ")) + tiss(facts);
}

QString tiss(const RowFacts& facts) { return facts.text("FARPRESTISS"); }

QString tuss(const RowFacts& facts) { return facts.text("TUSS"); }

} // namespace farq::consult::rules

// The consultation-by-substance page: the medicine presentations that contain
// a substance, or every substance of a medicine, or both (both fields empty:
// every row), from the substance price table, at the saved state's prices.
#include "consult/page_catalogue.h"
#include "consult/row_rules.h"
#include "consult/substance_list.h"

#include <QStringBuilder>

namespace farq::consult {
namespace {

// Indexes request.fields and the page's lookups, which list the substance first and the medicine
// second.
enum Field { Substance = 0, Product = 1 }; // in the strip's order

// Read with text, not decoded, since the substance lookup sets codedNames to false, and trimmed,
// unlike the decoded product name it follows in keys and lines.
QString substance(const RowFacts& facts) { return facts.text("FARSUBDESCRICAO").trimmed(); }

// Product, laboratory and substance: a presentation with two substances is
// listed under each of them, and each laboratory of a product has its group.
QString substanceKey(const RowFacts& facts)
{
    // Only the laboratory and substance are trimmed. A product "A", laboratory "L " and substance
    // "S" give "A - L - S", so rows differing in any of the three start separate groups.
    return QString(facts.decoded("FARMEDDESCRICAO") % QLatin1String(" - ") % facts.decoded("FARLABDESCRICAO").trimmed()
                   % QLatin1String(" - ") % substance(facts));
}

// The group line is the product, five blanks, the laboratory in parentheses, " - " and the
// substance. A generic gets the ICMS 12 suffix on that one line, while an oncological row gets a
// second line instead. genericMark is already false for oncological rows, so the two branches
// never compete.
std::vector<PageLine> substanceLines(const RowFacts& facts)
{
    QString line = QLatin1Char(' ') % facts.decoded("FARMEDDESCRICAO") % QLatin1String("     ( ")
                   % facts.decoded("FARLABDESCRICAO") % QLatin1String(" ) ") % QLatin1String(" - ") % substance(facts);
    if (rules::genericMark(facts))
        return {groupLine(line + rules::kGenericSuffix)};
    if (facts.oncological)
        return {groupLine(line), groupLine(QStringLiteral("Medicamento Oncológico ( ICMS 0 % )"))};
    return {groupLine(line)};
}

// Reads both fields by position, substituting a default FieldChoice for one the request lacks, and
// passes product before substance as substanceListQuery expects. This query feeds the text file,
// not the page itself.
QString listQuery(const PageRequest& request)
{
    auto field = [&](Field f) {
        return std::size_t(f) < request.fields.size() ? request.fields[std::size_t(f)] : FieldChoice{};
    };
    return substanceListQuery(field(Product), field(Substance));
}

} // namespace

// The page's own query joins the substance price table to FARSUBSTANCIAS and keeps medicine rows.
// Each chosen field appends its " and ..." condition with its code, while an empty field, being
// NoFilter, appends nothing, so both empty list every row. Groups follow substanceKey, and rows
// use a 102 wrap, dots to 72 and a "..." separator. The text list adds the "Gerar .txt" file built
// by listQuery and substanceListBytes.
const PageDescription& medicinesBySubstance()
{
    static const PageDescription page{
        .formClass = "TFFarConsMedSubs",
        .cliName = "medicamentos-substancia",
        .family = QLatin1Char('M'),
        .lookups = {{.objectName = "wwDBLookupCombo2",
                     .label = QStringLiteral("Substância"),
                     .list = {.query = QStringLiteral("select * from FARSUBSTANCIAS "),
                              .order = ordering::List::MedSubsSubstances,
                              .codeColumn = "FARSUBCODIGO",
                              .nameColumn = "FARSUBDESCRICAO",
                              .codedNames = false},
                     .whenEmpty = WhenEmpty::NoFilter,
                     .cliOption = "--substancia",
                     .listName = QStringLiteral("substâncias")},
                    {.objectName = "wwDBLookupCombo1",
                     .label = QStringLiteral("Medicamento"),
                     .list = {.query = QStringLiteral("select * from FARMEDICAMENTOS where FarMedTipo='M' "),
                              .order = ordering::List::MedSubsProducts},
                     .whenEmpty = WhenEmpty::NoFilter,
                     .cliOption = "--produto",
                     .listName = QStringLiteral("medicamentos")}},
        .mainField = Substance,
        .query = {.base = QStringLiteral(
                      " select farsubdescricao, FARPREMEDIC,         farmeddescricao,        farlabdescricao,        "
                      "faraprdescricao,         farpreedicao,        farprealiq1,        farprealiq2,        "
                      "farprealiq3,farprealiq4, farprealiq5, farprealiq6,        farpregenerico, FARPRE_DOZEFAB, "
                      "FARPRE_ZEROFAB,         farpreex6,        farprezf,  FARPRE_ZERO, FARPRE_DOZE,    "
                      "farmeddescricao || farlabdescricao || farsubdescricao as textoDesc from "
                      "farprecossubstancias,farsubstancias where farsubcodigo = farmedsubcodigosub       and "
                      "farpremedsolu = 'M'   "),
                  // The product's filter comes first.
                  .filters = {{.field = Product, .before = QStringLiteral(" and farpremedic = ")},
                              {.field = Substance, .before = QStringLiteral(" and farmedsubcodigosub = ")}},
                  .order = ordering::List::MedSubsPrices},
        .headings = {{.text = QStringLiteral(" Medicamento / Laboratório / Substância ( ICMS "),
                      .rate = true,
                      .after = QStringLiteral(" % )")},
                     {.text = QStringLiteral("   Apresentação") + QString(90, QLatin1Char(' '))}},
        .group = {.key = substanceKey, .lines = substanceLines},
        .row = {.description = rules::presentation, .shape = {102, 72, QStringLiteral("...")}},
        .prices = price::Variant::MedicinesBySubstance,
        // The page begins with a blank: the caret stays after the last line.
        .caretWord = QStringLiteral("Medicamento"),
        .print = {.form = "TFFarConsMedSubsRel"},
        .textList = {.query = listQuery, .bytes = substanceListBytes, .done = kSubstanceListDone},
    };
    return page;
}

} // namespace farq::consult

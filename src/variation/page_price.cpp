/*
 * Describes the three family product pages and prices price rows as those pages do, on any edition
 * layout. priceRowSelect lists the FARPRECOS columns, putting a null double in place of a price
 * column an older layout lacks, and the family queries add the product join and filter.
 * stateAsUpgraded reads the state with the generics rate an upgrade would fill; a PagePricer keeps
 * that state, the family's variant and oncology context and hands each row to price::CalculaPreco.
 * toCents turns the result into whole cents, formatCents and plainCents turn cents back into text.
 */
#include "variation/page_price.h"

#include "catalogue/state_rules.h"
#include "shell/database.h"
#include "shell/number_format.h"
#include "shell/sql_literal.h"

#include <QLocale>

#include <cmath>

namespace farq::variation {

const std::vector<FamilyPage>& familyPages()
{
    // The product pages: Medicamentos › Medicamento, Materiais › Material,
    // Soluções › Solução. Their product lists hold the products of the
    // family; the materials page also asks for the rows' own family letter.
    static const std::vector<FamilyPage> pages{
        {.family = QLatin1Char('M'),
         .name = QStringLiteral("Medicamentos"),
         .variant = price::Variant::MedicinesByProduct,
         .choosesType = true,
         .rowFilter = QStringLiteral("M.FARMEDTIPO = 'M'")},
        {.family = QLatin1Char('I'),
         .name = QStringLiteral("Materiais"),
         .variant = price::Variant::MaterialsByProduct,
         .choosesType = false,
         .rowFilter = QStringLiteral("M.FARMEDTIPO = 'I' and P.FARPREMEDSOLU = 'I'")},
        {.family = QLatin1Char('S'),
         .name = QStringLiteral("Soluções"),
         .variant = price::Variant::SolutionsByProduct,
         .choosesType = false,
         .rowFilter = QStringLiteral("M.FARMEDTIPO = 'S'")},
    };
    return pages;
}

const FamilyPage* findFamily(QChar family)
{
    // The letter is uppercased first: 'm' finds Medicamentos; an unknown letter gives null.
    for (const FamilyPage& f : familyPages())
        if (f.family == family.toUpper())
            return &f;
    return nullptr;
}

price::PriceType shownType(const FamilyPage& family, price::PriceType asked)
{
    // Pages without the choice always show PFAB: Materiais asked for PMC gets PFAB.
    return family.choosesType ? asked : price::PriceType::PFAB;
}

QString priceTypeLabel(price::PriceType type)
{
    switch (type) {
    case price::PriceType::PMC: return QStringLiteral("PMC");
    case price::PriceType::PFAB: return QStringLiteral("PFAB");
    case price::PriceType::None: break;
    }
    // None, or any other value, has no label and gives an empty text.
    return QString();
}

const QStringList kPriceColumns = {
    QStringLiteral("FARPREALIQ1"),     QStringLiteral("FARPREALIQ2"),     QStringLiteral("FARPREALIQ3"),
    QStringLiteral("FARPREALIQ4"),     QStringLiteral("FARPREALIQ5"),     QStringLiteral("FARPREALIQ6"),
    QStringLiteral("FARPPRE_DOZE"),    QStringLiteral("FARPPRE_DOZEFAB"), QStringLiteral("FARPPRE_ZERO"),
    QStringLiteral("FARPPRE_ZEROFAB"), QStringLiteral("PMC17_5"),         QStringLiteral("PFAB17_5"),
    QStringLiteral("FARPREZF"),        QStringLiteral("FARPPRE_ZFFAB"),   QStringLiteral("FARPREEX6"),
};

namespace {

// Columns every edition has; an edition without one of them is not an
// edition this program reads.
const QStringList kCodeColumns = {QStringLiteral("FARPRELABOR"), QStringLiteral("FARPREMEDIC"),
                                  QStringLiteral("FARPREAPRE"), QStringLiteral("FARPREGENERICO")};
const QStringList kNameColumns = {QStringLiteral("FARMEDDESCRICAO"), QStringLiteral("FARLABDESCRICAO"),
                                  QStringLiteral("FARAPRDESCRICAO"), QStringLiteral("FARPREEAN"),
                                  QStringLiteral("FARPRESTISS"),     QStringLiteral("FARPREMEDSOLU")};

} // namespace

QString priceRowSelect(EditionDatabase& db, bool withNames, const QString& moreColumns)
{
    // Reads only the column names of FARPRECOS as this edition has them.
    const QStringList present = db.query(QStringLiteral("select first 0 * from FARPRECOS")).columns();
    QString sql = QStringLiteral("select ") + moreColumns;
    for (const QString& c : kCodeColumns)
        sql += QStringLiteral("P.") + c + QStringLiteral(", ");
    if (withNames)
        for (const QString& c : kNameColumns)
            sql += QStringLiteral("P.") + c + QStringLiteral(", ");
    for (qsizetype i = 0; i < kPriceColumns.size(); ++i) {
        const QString& c = kPriceColumns[i];
        // Names are compared without case, as the engine may report them in another case.
        if (present.contains(c, Qt::CaseInsensitive))
            sql += QStringLiteral("P.") + c;
        else
            sql += QStringLiteral("cast(null as double precision) ") + c;
        // The last column ends with a blank so "from" follows directly.
        sql += i + 1 < kPriceColumns.size() ? QStringLiteral(", ") : QStringLiteral(" ");
    }
    return sql + QStringLiteral("from FARPRECOS P");
}

namespace {

QString familyRows(const QString& select, const FamilyPage& family)
{
    // An inner join, unlike counterQuery's left join: a price row whose product is missing from
    // FARMEDICAMENTOS is never listed on a family page.
    return select + QStringLiteral(" join FARMEDICAMENTOS M on M.FARMEDCODIGO = P.FARPREMEDIC where ")
           + family.rowFilter;
}

} // namespace

QString familyRowsQuery(EditionDatabase& db, const FamilyPage& family, bool withNames)
{
    return familyRows(priceRowSelect(db, withNames), family);
}

QString familyRowsWithNamesQuery(EditionDatabase& db, const FamilyPage& family)
{
    // The three descriptions come in as moreColumns with withNames false, so EAN, TISS and the
    // family letter are left out.
    return familyRows(
        priceRowSelect(db, false, QStringLiteral("P.FARMEDDESCRICAO, P.FARLABDESCRICAO, P.FARAPRDESCRICAO, ")), family);
}

std::optional<price::StateRecord> stateAsUpgraded(EditionDatabase& db, const QString& stateCode)
{
    const DataSet states = db.query(price::kStatesQuery);
    std::optional<price::StateRecord> found;
    bool anyGenericRate = false;
    const bool hasGenericRate = states.hasColumn(QStringLiteral("ALIQUOTAGENERICO"));
    // The loop runs through every state, as anyGenericRate must see all rows; were a code
    // repeated, the last match would win. "mg " finds "MG".
    for (const Row r : states) {
        if (hasGenericRate && !r.isNull(QStringLiteral("ALIQUOTAGENERICO")))
            anyGenericRate = true;
        if (r.text(QStringLiteral("ESTADO")).trimmed().compare(stateCode.trimmed(), Qt::CaseInsensitive) == 0)
            found = price::stateFromRow(r);
    }
    // The upgrade adds the column and fills it when no state has a value.
    if (found && !anyGenericRate)
        found->aliquotaGenerico = found->estado == QLatin1String("MG") ? 12.0 : 0.0;
    return found;
}

PagePricer::PagePricer(EditionDatabase& db, const FamilyPage& family, const QString& stateCode, price::PriceType type)
    : family_(family), type_(shownType(family, type))
{
    const std::optional<price::StateRecord> state = stateAsUpgraded(db, stateCode);
    if (!state)
        throw Error(QStringLiteral("o estado \"%1\" não existe nesta edição (FARESTADOS)").arg(stateCode));
    state_ = *state;
    // The oncology context is loaded only for variants that keep flags; others keep a
    // default-constructed one.
    if (price::flagKeeping(family.variant) != price::FlagKeeping::None)
        oncology_ = price::OncologyContext::load(db, state_.estado);
}

qint64 PagePricer::cents(const Row& row) const
{
    const price::PriceResult r =
        price::CalculaPreco(row, state_, price::PriceRequest{.type = type_}, family_.variant, oncology_);
    // A price the choice leaves empty becomes 0 through orZero.
    return toCents(r.orZero());
}

qint64 toCents(double price)
{
    // Infinite or NaN prices read as 0 cents.
    if (!std::isfinite(price))
        return 0;
    const double scaled = std::fabs(price) * 100.0;
    const double whole = std::floor(scaled);
    const double frac = scaled - whole;
    // Away from a half the rounding is direct: 12.344 gives 1234.4, so 1234. The tolerance grows
    // with size, and past 1e15 the text path is always taken.
    if (scaled < 1e15 && std::fabs(frac - 0.5) > 1e-6 + scaled * 1e-12) {
        const qint64 c = qint64(whole) + (frac > 0.5 ? 1 : 0);
        return price < 0 ? -c : c;
    }
    // Near a half: as the page's text rounds it.
    QString t = formatFixed(price, 2);
    t.remove(QLatin1Char('.'));
    return t.toLongLong();
}

QString formatCents(qint64 cents, const QLocale& locale)
{
    // With ',' as point and '.' as group, 123456 cents read 1.234,56.
    return formatFixed(double(cents) / 100.0, 2, {locale.decimalPoint(), locale.groupSeparator()});
}

QString plainCents(qint64 cents) { return formatFixed(double(cents) / 100.0, 2); }

QString catalogueCode(const QString& laboratory, const QString& product, const QString& presentation)
{
    auto code = [](const QString& c) {
        qsizetype n = c.size();
        // Only trailing blanks go, leading ones stay: "12 ", "345  ", "6" give "12.345.6"; empty
        // codes still leave their dots.
        while (n > 0 && c.at(n - 1) == QLatin1Char(' '))
            --n;
        return QStringView(c).left(n);
    };
    QString out;
    out.reserve(laboratory.size() + product.size() + presentation.size() + 2);
    out += code(laboratory);
    out += QLatin1Char('.');
    out += code(product);
    out += QLatin1Char('.');
    out += code(presentation);
    return out;
}

} // namespace farq::variation

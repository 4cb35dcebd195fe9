#pragma once
// The price a family's product page shows for one price row, one state and
// one price type, read from any edition, including one of an older layout
// that is never upgraded (an earlier edition): what the upgrade would add
// reads as it would after the upgrade. The price variation and the counter
// price both price their rows through here, the windows and the command line
// alike.
#include "catalogue/price_rule.h"

#include <QChar>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace farq {
class EditionDatabase;
class Crypt;
} // namespace farq

namespace farq::variation {

// A product family and the product page that lists its presentations.
struct FamilyPage {
    QChar family;           // M, I, S
    QString name;           // "Medicamentos"
    price::Variant variant; // the price choice of the family's product page
    bool choosesType;       // the page offers PMC and PFAB; otherwise factory prices only
    QString rowFilter;      // the price rows the family's product pages list (P: FARPRECOS, M: FARMEDICAMENTOS)
};

const std::vector<FamilyPage>& familyPages();
const FamilyPage* findFamily(QChar family);

// The price type the family's page shows when type is asked for.
price::PriceType shownType(const FamilyPage& family, price::PriceType asked);
// "PMC" or "PFAB".
QString priceTypeLabel(price::PriceType type);

// The price columns of FARPRECOS that a price choice may read.
extern const QStringList kPriceColumns;

// "select P.X, ... from FARPRECOS P": the codes, the generic flag, every
// price column of kPriceColumns and, withNames, the three descriptions, EAN,
// TISS and the family letter; a price column the edition lacks (an older
// layout) is selected as a null double, as the schema upgrade would add it.
// moreColumns ("M.X, ") come first.
QString priceRowSelect(EditionDatabase& db, bool withNames = true, const QString& moreColumns = QString());
// The price rows of a family's product pages: priceRowSelect joined with the
// products, filtered by the family.
QString familyRowsQuery(EditionDatabase& db, const FamilyPage& family, bool withNames = true);
// The same rows with their codes, prices and only the three names a row of
// the price variation shows (product, laboratory, presentation).
QString familyRowsWithNamesQuery(EditionDatabase& db, const FamilyPage& family);

// The state as the edition's product pages see it: its FARESTADOS row, with
// the generics rate that the schema upgrade would give an edition without one
// (12 for MG, 0 elsewhere). None when the edition has no such state.
std::optional<price::StateRecord> stateAsUpgraded(EditionDatabase& db, const QString& stateCode);

// Prices the rows of one edition as one family's product page does.
class PagePricer {
public:
    // Throws Error when the edition has no such state.
    PagePricer(EditionDatabase& db, const FamilyPage& family, const QString& stateCode, price::PriceType type);
    // In cents, as the page shows it ("#,###,##0.00"): a price the choice
    // leaves empty shows as 0,00.
    qint64 cents(const Row& row) const;
    price::PriceType type() const { return type_; }
    const price::StateRecord& state() const { return state_; }

private:
    const FamilyPage& family_;
    price::PriceType type_;
    price::StateRecord state_;
    price::OncologyContext oncology_;
};

// A price as the page rounds it, in cents (halves away from zero on the
// number as it reads in its shortest decimal form).
qint64 toCents(double price);
// "#,###,##0.00" with the locale's separators.
QString formatCents(qint64 cents, const QLocale& locale);
// With a point and two decimals, no grouping (files).
QString plainCents(qint64 cents);

// The catalogue code "LLL.PPPPP.AAAA" from the three stored codes (trailing
// blanks do not count).
QString catalogueCode(const QString& laboratory, const QString& product, const QString& presentation);

} // namespace farq::variation

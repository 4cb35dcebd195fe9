/*
 * Turns a code typed at the counter into the presentations it names, each priced as its family's
 * page shows it. parseTypedCode sorts the trimmed text into a catalogue code or an EAN/TISS
 * number, and counterQuery wraps the price-row select from page_price in a where clause for that
 * kind. findByCode runs the statement, decodes the stored names and prices each row through a
 * PagePricer built once per family. counterTextLines and counterJson then render the rows with the
 * price of the type asked for.
 */
#include "variation/counter_price.h"

#include "catalogue/edition.h"
#include "shell/database.h"
#include "shell/sql_literal.h"
#include "variation/page_price.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <map>
#include <memory>

namespace farq::variation {

TypedCode parseTypedCode(const QString& typed)
{
    TypedCode code;
    code.text = typed.trimmed();
    if (code.text.isEmpty())
        return code;
    static const QRegularExpression catalogue(QStringLiteral("^([^.\\s]{1,3})\\.([^.\\s]{1,5})\\.([^.\\s]{1,4})$"));
    if (const QRegularExpressionMatch m = catalogue.match(code.text); m.hasMatch()) {
        code.kind = TypedCode::Kind::Catalogue;
        code.laboratory = m.captured(1);
        code.product = m.captured(2);
        code.presentation = m.captured(3);
        return code;
    }
    // Any other non-empty text, a malformed dotted code included, is looked up as EAN or TISS, so
    // it finds no rows instead of being refused.
    code.kind = TypedCode::Kind::EanOrTiss;
    return code;
}

namespace {

// TISS codes are kept with 10 digits; a shorter number typed is also looked
// for with its leading zeros.
constexpr int kTissDigits = 10;

bool allDigits(const QString& t)
{
    for (const QChar c : t)
        if (!c.isDigit())
            return false;
    // An empty text is not all digits, so the zero-padding below needs at least one digit.
    return !t.isEmpty();
}

} // namespace

QString counterQuery(const QString& select, const TypedCode& code)
{
    QString where;
    switch (code.kind) {
    // findByCode stops on an empty code before asking for a statement, so this empty text is never
    // run.
    case TypedCode::Kind::Empty: return QString();
    case TypedCode::Kind::Catalogue:
        where = QStringLiteral("P.FARPRELABOR = %1 and P.FARPREMEDIC = %2 and P.FARPREAPRE = %3")
                    .arg(sqlQuote(code.laboratory), sqlQuote(code.product), sqlQuote(code.presentation));
        break;
    case TypedCode::Kind::EanOrTiss:
        where = QStringLiteral("P.FARPREEAN = %1 or P.FARPRESTISS = %1").arg(sqlQuote(code.text));
        // A short number is also tried padded: "12345" adds P.FARPRESTISS = '0000012345'; ten
        // digits or more are looked up only as typed.
        if (allDigits(code.text) && code.text.size() < kTissDigits)
            where += QStringLiteral(" or P.FARPRESTISS = %1")
                         .arg(sqlQuote(code.text.rightJustified(kTissDigits, QLatin1Char('0'))));
        break;
    }
    // A left join, so a price row whose product is missing from FARMEDICAMENTOS still appears,
    // with null M columns; the order by gives the code order findByCode promises.
    return select + QStringLiteral(" left join FARMEDICAMENTOS M on M.FARMEDCODIGO = P.FARPREMEDIC where ") + where
           + QStringLiteral(" order by P.FARPRELABOR, P.FARPREMEDIC, P.FARPREAPRE");
}

std::vector<CounterPresentation> findByCode(Edition& edition, const QString& typed, const QString& stateCode)
{
    const TypedCode code = parseTypedCode(typed);
    if (code.kind == TypedCode::Kind::Empty)
        return {};
    EditionDatabase& db = edition.db();
    // M.FARMEDTIPO comes first in the column list so each row carries its product's family letter
    // beside the price columns.
    const DataSet rows = db.query(counterQuery(priceRowSelect(db, true, QStringLiteral("M.FARMEDTIPO, ")), code));

    // Prices of each family as its product page shows them, made once.
    struct Pricers {
        std::unique_ptr<PagePricer> pmc;
        std::unique_ptr<PagePricer> pfab;
    };
    std::map<QChar, Pricers> pricers;
    // Pricers are built on a family's first row and reused; a null pfab marks a family not yet
    // built. With no rows no PagePricer is built, so an unknown state throws only when something
    // is found.
    auto pricersOf = [&](const FamilyPage& f) -> Pricers& {
        Pricers& p = pricers[f.family];
        if (!p.pfab) {
            p.pfab = std::make_unique<PagePricer>(db, f, stateCode, price::PriceType::PFAB);
            // Only a family whose page chooses the type gets a PMC pricer; for the others pmc
            // stays empty and priceFor falls back to PFAB.
            if (f.choosesType)
                p.pmc = std::make_unique<PagePricer>(db, f, stateCode, price::PriceType::PMC);
        }
        return p;
    };

    const Crypt& crypt = edition.crypt();
    std::vector<CounterPresentation> found;
    for (const Row r : rows) {
        CounterPresentation p;
        p.laboratoryCode = r.text(QStringLiteral("FARPRELABOR")).trimmed();
        p.productCode = r.text(QStringLiteral("FARPREMEDIC")).trimmed();
        p.presentationCode = r.text(QStringLiteral("FARPREAPRE")).trimmed();
        p.code = catalogueCode(p.laboratoryCode, p.productCode, p.presentationCode);
        // Descriptions are stored encoded and go through the edition's Crypt before trimming;
        // codes, EAN and TISS are read as stored.
        p.product = crypt.decode(r.text(QStringLiteral("FARMEDDESCRICAO"))).trimmed();
        p.laboratory = crypt.decode(r.text(QStringLiteral("FARLABDESCRICAO"))).trimmed();
        p.presentation = crypt.decode(r.text(QStringLiteral("FARAPRDESCRICAO"))).trimmed();
        p.ean = r.text(QStringLiteral("FARPREEAN")).trimmed();
        p.tiss = r.text(QStringLiteral("FARPRESTISS")).trimmed();
        // The product's family (the page that lists it); the row's own letter
        // for a product the products table lacks.
        QString letter = r.text(QStringLiteral("FARMEDTIPO")).trimmed();
        if (letter.isEmpty())
            letter = r.text(QStringLiteral("FARPREMEDSOLU")).trimmed();
        // Letter order: the product's FARMEDTIPO, else the row's FARPREMEDSOLU, else Medicamentos
        // when the letter is empty or not one findFamily knows (it uppercases, so "i" finds
        // Materiais).
        const FamilyPage* family = letter.isEmpty() ? nullptr : findFamily(letter.at(0));
        if (!family)
            family = findFamily(QLatin1Char('M'));
        p.family = family->family;
        Pricers& pr = pricersOf(*family);
        p.pfab = pr.pfab->cents(r);
        if (pr.pmc)
            p.pmc = pr.pmc->cents(r);
        found.push_back(std::move(p));
    }
    return found;
}

QString notFoundMessage(const QString& typed)
{
    // The trimmed text is shown, as that is what was looked up.
    return QStringLiteral("nenhuma apresentação com o código %1").arg(typed.trimmed());
}

QStringList counterTextLines(const std::vector<CounterPresentation>& found, price::PriceType type,
                             const QLocale& locale)
{
    QStringList out;
    // Eight fields per line; the price is priceFor(type), so PMC asked of a Materiais row prints
    // its PFAB.
    for (const CounterPresentation& p : found)
        out << QStringList{p.code, p.product, p.laboratory,      p.presentation,
                           p.ean,  p.tiss,    QString(p.family), formatCents(p.priceFor(type), locale)}
                   .join(QStringLiteral(" | "));
    return out;
}

namespace {

QString jsonString(const QString& s)
{
    // Serialising a one-element array and dropping its brackets leaves one escaped JSON string:
    // a"b becomes "a\"b" with its quotes.
    const QByteArray a = QJsonDocument(QJsonArray{s}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(a.mid(1, a.size() - 2));
}

} // namespace

QString counterJson(const std::vector<CounterPresentation>& found, price::PriceType type, const QLocale& locale)
{
    QString out = QStringLiteral("[");
    bool first = true;
    for (const CounterPresentation& p : found) {
        out += first ? QStringLiteral("\n") : QStringLiteral(",\n");
        first = false;
        // Every value, the price included, is a JSON string; the multi-argument arg fills %1 to %8
        // in one pass, so a "%2" inside a name is not substituted again.
        out += QStringLiteral("  {\"codigo\": %1, \"produto\": %2, \"laboratorio\": %3, \"apresentacao\": %4, "
                              "\"ean\": %5, \"tiss\": %6, \"familia\": %7, \"preco\": %8}")
                   .arg(jsonString(p.code), jsonString(p.product), jsonString(p.laboratory), jsonString(p.presentation),
                        jsonString(p.ean), jsonString(p.tiss), jsonString(QString(p.family)),
                        jsonString(formatCents(p.priceFor(type), locale)));
    }
    // No rows give "[]\n"; otherwise one object per line and the closing bracket on its own line.
    out += first ? QStringLiteral("]\n") : QStringLiteral("\n]\n");
    return out;
}

} // namespace farq::variation

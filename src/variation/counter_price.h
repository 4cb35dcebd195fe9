#pragma once
// The price at the counter: the presentation(s) that a code names, as a
// bar-code scanner types it (an EAN), or a TISS code, or a catalogue code
// LLL.PPPPP.AAAA, each with the prices its family's product page shows. The
// main window's "Código" field and the command line's preco read them here.
#include "catalogue/price_rule.h"

#include <QChar>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace farq {
class Edition;
}

namespace farq::variation {

struct CounterPresentation {
    QString code; // LLL.PPPPP.AAAA
    QString laboratoryCode;
    QString productCode;
    QString presentationCode;
    QString product; // decoded, trimmed
    QString laboratory;
    QString presentation;
    QString ean; // trimmed
    QString tiss;
    QChar family;              // M, I, S
    std::optional<qint64> pmc; // cents; only families whose page offers PMC
    qint64 pfab = 0;           // cents
    // The price of the type asked for, as the family's page shows it.
    qint64 priceFor(price::PriceType type) const { return type == price::PriceType::PMC && pmc ? *pmc : pfab; }
};

// The code as typed: a catalogue code LLL.PPPPP.AAAA (codes may be shorter
// than their columns), otherwise an EAN or a TISS code.
struct TypedCode {
    enum class Kind { Empty, Catalogue, EanOrTiss } kind = Kind::Empty;
    QString text;                              // trimmed
    QString laboratory, product, presentation; // Catalogue
};
TypedCode parseTypedCode(const QString& typed);

// The statement that finds the rows of a typed code (an empty text for an
// empty code). Values are quoted literals.
QString counterQuery(const QString& select, const TypedCode& code);

// Every presentation the code names, in code order, priced for the state
// (its FARESTADOS row in the edition). Throws Error when the state is not a
// row of FARESTADOS, DatabaseError on the engine's failures.
std::vector<CounterPresentation> findByCode(Edition& edition, const QString& typed, const QString& stateCode);

// "nenhuma apresentação com o código CODIGO"
QString notFoundMessage(const QString& typed);

// One line per presentation: code, product, laboratory, presentation, EAN,
// TISS, family and price joined by " | ".
QStringList counterTextLines(const std::vector<CounterPresentation>& found, price::PriceType type,
                             const QLocale& locale = QLocale());
// The JSON array of preco --formato json.
QString counterJson(const std::vector<CounterPresentation>& found, price::PriceType type,
                    const QLocale& locale = QLocale());

} // namespace farq::variation

#pragma once
// The substance page's text file ("Gerar .txt"): every presentation of the
// substance price table that the page's search fields select, with its codes
// instead of prices, one line of ten quoted fields separated by ";" per row,
// Windows-1252 text with CR LF line ends.
#include "consult/page_runner.h"
#include "shell/dataset.h"

#include <QByteArray>
#include <QString>

namespace farq {
class Crypt;
}

namespace farq::consult {

// The list's query: the fixed text, then a line filtering by the product and
// one by the substance when their fields show text, then the order line (by
// the stored product description in every edition). Lines joined by CR LF.
QString substanceListQuery(const FieldChoice& product, const FieldChoice& substance);

// The file's bytes: for each row, laboratory code and name, product code and
// name, substance, presentation code and text, catalogue code (laboratory,
// product and presentation codes joined by "."), EAN and TISS, each in double
// quotes (a quote inside is written unchanged), ";" between them and CR LF
// after the last. The laboratory, product and presentation names are decoded;
// every other value, the substance name among them (substance names are never
// coded), is written as stored.
QByteArray substanceListBytes(const DataSet& rows, const Crypt& crypt);

inline const QString kSubstanceListDone = QStringLiteral("Geração efetuada com Sucesso !!!");

} // namespace farq::consult

#pragma once
// The printed price variation (print and PDF of the "Variação de Preços"
// window): a landscape page whose header names the family, the state and the
// price type, the column titles, then the summary and one line per row.
#include "print/print_job.h"
#include "variation/price_variation.h"

#include <QColor>
#include <QDate>
#include <QLocale>

namespace farq::variation {

inline constexpr const char* kVariationPrintForm = "TFFarVariacaoPrecoRel";

// "Variação de Preços - Medicamentos - Estado SP - PMC"
QString variationTitle(const VariationResult& result);
// The fixed-width column titles and row lines (long names are cut to their column).
QString printColumnTitles();
QString printLine(const VariationRow& row, const QLocale& locale = QLocale());

// The histogram's title and its bars' colours (falls green, rises red), in
// the window and on paper.
extern const QString kHistogramTitle;
QColor histogramColour(const HistogramBin& bin);

// The summary, the histogram of the rows, then the rows, in the order given.
print::PrintJob variationPrintJob(const VariationResult& result, const std::vector<const VariationRow*>& rows,
                                  const QDate& date, const QLocale& locale = QLocale());

} // namespace farq::variation

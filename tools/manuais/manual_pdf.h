#pragma once
// The product's manuals are HTML pages kept in the repository (docs/manuais)
// and turned into PDF files in the build: laid out by Qt's rich-text engine on
// A4 pages, with the manual's title and the page number at the foot of every
// page.
#include <QString>

namespace farq::manual {

struct ManualPdf {
    int pages = 0;
    QString error; // Portuguese; empty when the file was written
};

// Renders the HTML file (its images and links relative to its folder, the
// style sheet applied to it) into the PDF file, written complete or not at
// all.
ManualPdf renderManual(const QString& htmlPath, const QString& styleSheet, const QString& pdfPath);

} // namespace farq::manual

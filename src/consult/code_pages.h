#pragma once
// Pieces shared by the pages that list codes (catalogue, EAN, TISS and TUSS
// codes): their optional product and laboratory fields and filters, the
// typed code field, and the layouts the pages share.
#include "consult/page_description.h"

namespace farq::consult::codes {

// The product field: an entry of FARMEDICAMENTOS of the family's letter,
// "select * from FARMEDICAMENTOS where FarMedTipo='M' ", labelled
// "Medicamento", "Material" or "Solução". Optional: empty, it adds no filter.
Lookup productField(QChar family, ordering::List order);
// The labels of the product field by family.
ByFamily productLabels();

// The laboratory field: an entry of FARLABORATORIOS. Optional as well.
struct LaboratoryList {
    const char* objectName; // "wwDBLookupCombo2"
    QString query;          // "select * from FARLABORATORIOS   "
    ordering::List order;
};
Lookup laboratoryField(const LaboratoryList& list);

// The filters of the two fields: " and farpremedic = " and the product code,
// then laboratoryBefore and the laboratory code.
std::vector<QueryFilter> productThenLaboratory(const char* laboratoryBefore = "and farprelabor = ");

// The typed code field "edtTiss": as typed; padTo zeros in front of a shorter code.
Lookup typedCodeField(const QString& label, const char* cliOption, int padTo, int columnWidth);

// "Laboratório" and the presentation heading, bold in the normal colour.
std::vector<HeadingLine> laboratoryHeadings(const QString& presentationHeading);

// The medicines catalogue-code layout (also the TUSS listing's): "Laboratório"
// in blue, the product heading ending in the code's title in red, and
// "  Apresentação" in black, all bold;
std::vector<HeadingLine> medicineCodeHeadings(const QString& codeTitle);
// "  " and the presentation, wrapped once after 91 characters (continuing
// after one blank), dots up to column 62, the edition in five characters,
// six dots and the code.
RowShape medicineCodeShape();

// The columns the EAN / TISS pages select, up to FARPRESTISS.
QString eanTissColumns();

// The EAN / TISS pages: heading lines (an empty bold line, then bold blue
// "Laboratório", " Medicamento" and the presentation heading).
std::vector<HeadingLine> eanHeadings(const QString& presentationHeading);
// Their row: "  " and the presentation, dots up to column 80 (a longer text
// wraps once after 80 characters and continues after three blanks), then the
// EAN and TISS codes; the product line before every row.
RowRule eanRow();

// The TISS-only row: the description after three blanks, dots up to the
// column, a blank and the TISS code; never wrapped.
RowRule tissRow(QString (*description)(const RowFacts&), int dotsTo);

} // namespace farq::consult::codes

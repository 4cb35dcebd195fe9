#pragma once
// Pieces shared by the pages that list codes (catalogue, EAN, TISS and TUSS
// codes): their optional product and laboratory fields, the typed code field,
// and the EAN / TISS layout of the pages that show both codes.
#include "consult/page_description.h"

namespace farq::consult::codes {

// The product field: an entry of FARMEDICAMENTOS of the family's letter.
struct ProductList {
    QString label;                 // "Medicamento"
    QString query;                 // "select * from FARMEDICAMENTOS where FarMedTipo='M' "
    ordering::List order;
    EnterKey enter = EnterKey::Nothing;
    QString listName = QStringLiteral("produtos"); // in messages
};
// The laboratory field: an entry of FARLABORATORIOS.
struct LaboratoryList {
    const char* objectName;        // "wwDBLookupCombo2"
    QString query;                 // "select * from FARLABORATORIOS   "
    ordering::List order;
    EnterKey enter = EnterKey::Nothing;
};

// Both fields are optional: an empty one adds no filter.
Lookup productField(const ProductList& list);
Lookup laboratoryField(const LaboratoryList& list);

// The product field's list of the family a page was opened for:
// "select * from FARMEDICAMENTOS where FarMedTipo=  " and the letter as a literal.
ByFamily productQueriesByFamily(const QString& base);

// The typed code field "edtTiss": as typed; padTo zeros in front of a shorter code.
Lookup typedCodeField(const QString& label, const char* cliOption, int padTo, int columnWidth, WhenEmpty whenEmpty,
                      EnterKey enter);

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

} // namespace farq::consult::codes

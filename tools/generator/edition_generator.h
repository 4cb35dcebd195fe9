#pragma once
// Builds synthetic edition databases for the tests, the benchmarks and the
// demo: every table and column of an edition, plausible Portuguese data.
#include <QString>

#include <cstdint>

namespace farq::gen {

struct GeneratorOptions {
    int edition = 811;                    // 811 or below: clear names; 812 and above: coded names, NOVA_ORDEM set
    bool oldLayout = false;               // without the columns the schema upgrade adds
    std::uint32_t seed = 1;               // same seed, same file contents
    int priceRows = 400;                  // approximate number of FARPRECOS rows
    QString state = QStringLiteral("SP"); // FARPARAESTADO of the parameters row
    // One product sold in this many presentations (0: none such), for long pages.
    int bigProductPresentations = 0;
    // One medicine, one material and one solution whose presentation names
    // sit on the page layout's boundaries (products kBoundary*), for pages.
    bool layoutBoundaryRows = false;
    // Rows for the code pages (known::kCode*): codes shorter than their
    // columns, EANs short, blank and missing, TISS and TUSS codes to search,
    // hierarchies 0, none and a node, and presentation names sized for the
    // code pages' columns.
    bool codeRows = false;
    // Two materials filed under the level-4 node of the deep chain
    // (kHierarchyLevel4Node), one of them with presentations of 77 and 78
    // characters, for the hierarchy page.
    bool hierarchyRows = false;
    // Medicines for the price report (products kReport*): a 70-character
    // product name at two laboratories with presentations of 87, 88, 95 and
    // 120 characters, and a product name with an apostrophe.
    bool reportRows = false;
    // Rows of the lists of excluded and included items for their edge cases
    // (known::kChange*): a new item of the laboratory 923, an excluded item
    // whose presentation is gone, apostrophes and a double quote, and two new
    // presentations of one product.
    bool changeListCases = false;
    // Rows for the laboratory and substance pages: a medicine of two
    // substances whose presentations sit on the substance page's boundaries, a
    // generic oncological medicine sold by two laboratories, and a laboratory
    // of every kind without price rows (kTwoSubstances, kGenericOncological,
    // kLabWithoutRows).
    bool laboratorySubstanceRows = false;
    // The edition before the one the same options give otherwise (for the
    // price variation): about one price row in ten priced differently (rises
    // and falls of 3 % to 30 %), about one in thirty not listed yet (new in
    // the later edition), and a few rows the later edition no longer lists
    // (gone). Which rows is fixed by their codes (earlierChange).
    bool earlier = false;
    // One EAN (known::kSharedEan) on three presentations: two of the medicine
    // kProductMulti (laboratories 001 and 002) and one of the material
    // kMaterial (laboratory 001), as the counter's scanner may read it.
    bool sharedEan = false;
};

// How the earlier edition (GeneratorOptions::earlier) differs at a price row
// of laboratory, product and presentation indices (0-based, as planned):
// its prices are the later edition's times factor (1 when unchanged), or the
// row is missing from it (notYetListed).
struct EarlierChange {
    double factor = 1.0;
    bool notYetListed = false;
};
EarlierChange earlierChange(int laboratory, int product, int presentation);

// Well-known rows every generated edition holds, so tests can address them.
namespace known {
inline constexpr const char* kLabAccent = "001";        // "Laboratório D'Ávila Ltda."
inline constexpr const char* kProductMulti = "00001";   // medicine sold by several laboratories
inline constexpr const char* kProductOnco = "00002";    // oncological medicine (a substance with ONCOLOGICO 'S')
inline constexpr const char* kProductGeneric = "00003"; // generic medicine
inline constexpr const char* kMaterial = "00004";       // hospital material with a hierarchy node
inline constexpr const char* kSolution = "00005";       // parenteral solution
inline constexpr const char* kBigProduct = "00006";     // the product of bigProductPresentations
// With layoutBoundaryRows, sold by laboratory 001 only:
inline constexpr const char* kBoundaryMedicine = "A0001"; // presentations of 77, 78 and 155 characters
inline constexpr const char* kBoundaryMaterial = "A0002"; // the same lengths
inline constexpr const char* kBoundarySolution = "A0003"; // 75, 76, 99, 100 and 176 characters
// With codeRows; the codes are shorter than their columns, so they are stored
// with trailing blanks ("C1 ", "C1   ", presentations "K1  ").
inline constexpr const char* kCodeLaboratory = "C1"; // sells every product below
inline constexpr const char* kCodeMedicine = "C1";   // EAN short, missing and blank; TISS 0000000123 and "123"
inline constexpr const char* kCodeMaterial = "C2";   // hierarchies 0, none and 12; TISS 0000000123
inline constexpr const char* kCodeSolution = "C3";   // TISS 0000000123 and 0000000789
// Presentation names sized for the code pages' columns: medicines 60, 61, 78,
// 79, 89, 90 and 168 characters; materials 73, 74, 86, 87 and 88; solutions
// (after "Solução de bordas - ") 39, 54, 55, 56, 68 and 69.
inline constexpr const char* kCodeBoundaryMedicine = "C4";
inline constexpr const char* kCodeBoundaryMaterial = "C5";
inline constexpr const char* kCodeBoundarySolution = "C6";
inline constexpr const char* kTissTyped = "123";         // searched as 0000000123; one medicine stores "123" itself
inline constexpr const char* kTussMedicine = "10101012"; // two medicine rows (another stores " 10101012")
inline constexpr const char* kTussMaterial = "20202021"; // two material rows
// The hierarchy: top node 1 ("Materiais Médicos") and its chain down to level
// 8, whose level-4 node has no materials unless hierarchyRows adds them.
inline constexpr int kHierarchyTopNode = 1;
inline constexpr int kHierarchyLevel4Node = 33;
inline constexpr int kHierarchyDeepestNode = 37; // level 8, the one path through all eight levels
// With hierarchyRows, filed under kHierarchyLevel4Node: kHierarchyMaterial
// sold by laboratories 001 and 002, with presentations of 77 and 78
// characters; kHierarchyMaterial2 with two presentations of laboratory 001.
inline constexpr const char* kHierarchyMaterial = "H0001";
inline constexpr const char* kHierarchyMaterial2 = "H0002";
// With reportRows, medicines:
inline constexpr const char* kReportLongName = "R0001";   // 70-character name, laboratories 001 and 002
inline constexpr const char* kReportApostrophe = "R0002"; // "Pomada D'Ouro Cicatrizante", laboratory 001
// With changeListCases (names in upper case, as the publisher writes them):
inline constexpr const char* kChangeLab = "LABORATÓRIO D'ÁVILA LTDA.";          // laboratory 001 in both lists
inline constexpr const char* kChangeExcludedProduct = "DIPIRONA D'OESTE GOTAS"; // excluded: 001.00012.0003
inline constexpr const char* kChangeExcludedTuss = "TUSS\"12";                  // with a double quote
inline constexpr const char* kChangeGoneLab = "ZETA FARMA S.A."; // excluded: 002.00013.9999, presentation gone
inline constexpr const char* kChangeGoneProduct = "ÁCIDO FÓLICO";
inline constexpr const char* kChangeHiddenLab = "923";                       // a new item never listed
inline constexpr const char* kChangeIncludedProduct = "AMOXICILINA D'ÁVILA"; // new: 001.00015.0003 and .0001
// With laboratorySubstanceRows:
inline constexpr const char* kTwoSubstances = "A0004";      // substances 21 and 22; presentations of 68, 69, 99 and 100
                                                            // characters, sold by laboratory 001
inline constexpr const char* kGenericOncological = "A0005"; // generic ("S"), substance 13 (oncological), 0 % prices
                                                            // above 0; sold by laboratories 001 and 002
inline constexpr const char* kLabWithoutRows = "X01";       // flagged for medicines, materials and solutions
inline constexpr int kSubstanceCafeina = 21;
inline constexpr int kSubstanceCodeina = 22;
inline constexpr int kSubstanceCisplatina = 13; // oncological
// With sharedEan: 001.00001.0001, 002.00001.0004 and 001.00004.0015.
inline constexpr const char* kSharedEan = "7890000000017";
} // namespace known

// Creates (overwrites) the file at path. Throws farq::DatabaseError.
void generateEdition(const QString& path, const GeneratorOptions& options);

} // namespace farq::gen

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
    // Rows of the lists of excluded and included items for their edge cases
    // (known::kChange*): a new item of the laboratory 923, an excluded item
    // whose presentation is gone, apostrophes and a double quote, and two new
    // presentations of one product.
    bool changeListCases = false;
};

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
// With changeListCases (names in upper case, as the publisher writes them):
inline constexpr const char* kChangeLab = "LABORATÓRIO D'ÁVILA LTDA.";          // laboratory 001 in both lists
inline constexpr const char* kChangeExcludedProduct = "DIPIRONA D'OESTE GOTAS"; // excluded: 001.00012.0003
inline constexpr const char* kChangeExcludedTuss = "TUSS\"12";                  // with a double quote
inline constexpr const char* kChangeGoneLab = "ZETA FARMA S.A."; // excluded: 002.00013.9999, presentation gone
inline constexpr const char* kChangeGoneProduct = "ÁCIDO FÓLICO";
inline constexpr const char* kChangeHiddenLab = "923";                       // a new item never listed
inline constexpr const char* kChangeIncludedProduct = "AMOXICILINA D'ÁVILA"; // new: 001.00015.0003 and .0001
} // namespace known

// Creates (overwrites) the file at path. Throws farq::DatabaseError.
void generateEdition(const QString& path, const GeneratorOptions& options);

} // namespace farq::gen

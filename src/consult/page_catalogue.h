#pragma once
// Every consultation page description, by name.
#include "consult/page_description.h"

namespace farq::consult {

// Consultation by product.
const PageDescription& medicinesByProduct();
const PageDescription& materialsByProduct();
const PageDescription& solutionsByProduct();

// Catalogue codes, EAN and TISS codes, TUSS codes.
const PageDescription& medicinesByCode();
const PageDescription& materialsByCode();
const PageDescription& solutionsByCode();
const PageDescription& medicinesByEan();
const PageDescription& searchByTiss();
const PageDescription& materialsByTiss();
const PageDescription& solutionsByTiss();
const PageDescription& tussListing();
const PageDescription& searchByTuss();
// Consultation by laboratory.
const PageDescription& medicinesByLaboratory();
const PageDescription& materialsByLaboratory();
const PageDescription& solutionsByLaboratory();

// Consultation by substance.
const PageDescription& medicinesBySubstance();

} // namespace farq::consult

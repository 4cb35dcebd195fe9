#pragma once
// Every consultation page description, by name.
#include "consult/page_description.h"

namespace farq::consult {

// Consultation by product.
const PageDescription& medicinesByProduct();
const PageDescription& materialsByProduct();
const PageDescription& solutionsByProduct();

// Consultation by laboratory.
const PageDescription& medicinesByLaboratory();
const PageDescription& materialsByLaboratory();
const PageDescription& solutionsByLaboratory();

// Consultation by substance.
const PageDescription& medicinesBySubstance();

} // namespace farq::consult

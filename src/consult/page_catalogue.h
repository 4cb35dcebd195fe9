#pragma once
// Every consultation page description, by name.
#include "consult/page_description.h"

namespace farq::consult {

// Consultation by product.
const PageDescription& medicinesByProduct();
const PageDescription& materialsByProduct();
const PageDescription& solutionsByProduct();

} // namespace farq::consult

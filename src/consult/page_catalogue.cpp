/*
 * Lists the consultation page descriptions in menu order and finds one by its window class or its
 * command-line name. The first match in list order is returned, and null when none matches.
 */
#include "consult/page_catalogue.h"

namespace farq::consult {

const std::vector<const PageDescription*>& allPages()
{
    // In menu order.
    // clang-format off
    static const std::vector<const PageDescription*> pages = {
        &medicinesByLaboratory(),
        &medicinesByProduct(),
        &medicinesBySubstance(),
        &medicinesByCode(),
        &medicinesByEan(),
        &searchByTiss(),
        &tussListing(),
        &searchByTuss(),
        &materialsByLaboratory(),
        &materialsByProduct(),
        &materialsByCode(),
        &materialsByTiss(),
        &solutionsByLaboratory(),
        &solutionsByProduct(),
        &solutionsByCode(),
        &solutionsByTiss(),
    };
    // clang-format on
    return pages;
}

const PageDescription* findPage(const QString& name)
{
    // A name matching no listed page, including the material hierarchy page, which the list leaves
    // out, gives nullptr.
    for (const PageDescription* p : allPages())
        if (name == QLatin1String(p->formClass) || name == QLatin1String(p->cliName))
            return p;
    return nullptr;
}

} // namespace farq::consult

#include "consult/page_catalogue.h"

namespace farq::consult {

const std::vector<const PageDescription*>& allPages()
{
    // In menu order.
    static const std::vector<const PageDescription*> pages = {
        &medicinesByProduct(),   &materialsByProduct(),    &solutionsByProduct(),    &medicinesByLaboratory(),
        &medicinesBySubstance(), &materialsByLaboratory(), &solutionsByLaboratory(),
    };
    return pages;
}

const PageDescription* findPage(const QString& name)
{
    for (const PageDescription* p : allPages())
        if (name == QLatin1String(p->formClass) || name == QLatin1String(p->cliName))
            return p;
    return nullptr;
}

} // namespace farq::consult

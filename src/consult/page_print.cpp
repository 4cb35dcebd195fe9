#include "consult/page_print.h"

namespace farq::consult {

print::PrintJob pagePrintJob(const PageDescription& page, const PageRequest& request, const QString& pageText,
                             std::optional<int> editionNumber, const QDate& date)
{
    print::PrintJob job;
    job.form = print::findPrintForm(QString::fromLatin1(page.print.form));
    job.tag = page.print.tag;
    job.searchText = page.print.searchText == PrintSearchText::MainField ? request.main(page).text : QString();
    job.editionNumber = editionNumber;
    job.date = date;
    job.setText(pageText);
    return job;
}

} // namespace farq::consult

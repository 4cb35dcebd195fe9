#pragma once
// The print job of a written consultation page: its print form, the caller's
// tag, the search text and the page's text. The window and the command line
// print through this.
#include "consult/page_description.h"
#include "consult/page_runner.h"
#include "print/print_job.h"

#include <QDate>
#include <QString>

#include <optional>

namespace farq::consult {

// pageText: the page as it stands (an editable page prints what the user typed).
// The state and the price type a page was written with, as the window shows
// them beside the page and its print carries them in the header band
// ("Estado RJ - Rio de Janeiro - Preço PMC"); empty for a page without prices.
QString priceBasisText(const PageDescription& page, const PageRequest& request);

print::PrintJob pagePrintJob(const PageDescription& page, const PageRequest& request, const QString& pageText,
                             std::optional<int> editionNumber, const QDate& date);

} // namespace farq::consult

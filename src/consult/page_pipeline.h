#pragma once
// A page written and put into its text document while its rows are still
// being read: three steps on their own threads, so a long page is shown about
// as soon as its last row arrives.
#include "consult/page_runner.h"

#include <QLocale>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>

class QTextDocument;

namespace farq::consult {

// Rows read per batch: small enough that the writer starts early, large
// enough that handing batches over costs nothing.
inline constexpr std::size_t kPageBatchRows = 2048;

struct DocumentPage {
    bool caretToStart = false; // as Page::caretToStart
    qint64 undecodable = 0;    // as Page::undecodable
    // The page's lines one block each (fillPageDocument); belongs to the
    // calling thread, without a parent.
    std::unique_ptr<QTextDocument> document;
};

// Asked on the calling thread after every batch read, with the rows read so
// far, and now and then while the last lines are written: false stops the
// page (the other steps stop at their next batch; nothing is returned).
using PageCarryOn = std::function<bool(qint64 rowsRead)>;

// runPage, with the page's document built alongside (its lines go into the
// document only). The rows are read a
// batch at a time on the calling thread (the only one that uses the edition's
// connection); one thread writes their lines as they come, another puts the
// lines into the document. `afterRows` runs on the calling thread once every
// row is read. A failure of any step (a database error while the rows are
// read among them) stops the others and is thrown on the calling thread once
// they have stopped; no document is left behind. `prepare` runs on the
// document's thread before the first line goes in (a view sets its layout).
// `carryOn`, when given, may stop the page half-way (see above).
std::optional<DocumentPage> runPageDocument(Edition& edition, const PageDescription& page, const PageRequest& request,
                                            const QLocale& locale = QLocale(),
                                            const std::function<void()>& afterRows = {},
                                            const std::function<void(QTextDocument&)>& prepare = {},
                                            std::size_t batchRows = kPageBatchRows, const PageCarryOn& carryOn = {});

} // namespace farq::consult

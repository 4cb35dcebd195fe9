#include "consult/page_pipeline.h"

#include "catalogue/edition.h"
#include "consult/page_document.h"

#include <QTextDocument>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>

namespace farq::consult {

namespace {

// Items handed from one thread to the next, in order. pop() waits until an
// item comes, the giver closes (every item given) or anyone cancels (a step
// failed: the rest is dropped).
template <class T>
class Handover {
public:
    void push(T item)
    {
        {
            const std::lock_guard lock(mutex_);
            if (cancelled_)
                return;
            items_.push_back(std::move(item));
        }
        ready_.notify_one();
    }
    void close() { finish(false); }
    void cancel() { finish(true); }
    bool cancelled() const
    {
        const std::lock_guard lock(mutex_);
        return cancelled_;
    }
    // Every item given so far, without waiting (none when cancelled).
    std::deque<T> takeAll()
    {
        const std::lock_guard lock(mutex_);
        return std::exchange(items_, {});
    }
    std::optional<T> pop()
    {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [this] { return cancelled_ || closed_ || !items_.empty(); });
        if (cancelled_ || items_.empty())
            return std::nullopt;
        T item = std::move(items_.front());
        items_.pop_front();
        return item;
    }

private:
    void finish(bool cancel)
    {
        {
            const std::lock_guard lock(mutex_);
            closed_ = true;
            cancelled_ = cancelled_ || cancel;
            if (cancel)
                items_.clear();
        }
        ready_.notify_all();
    }

    mutable std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<T> items_;
    bool closed_ = false;
    bool cancelled_ = false;
};

// The steps of other threads that have ended, waited for with a bound.
class Ended {
public:
    void one()
    {
        {
            const std::lock_guard lock(mutex_);
            ++count_;
        }
        ended_.notify_all();
    }
    bool waitFor(int steps, std::chrono::milliseconds bound)
    {
        std::unique_lock lock(mutex_);
        return ended_.wait_for(lock, bound, [&] { return count_ >= steps; });
    }

private:
    std::mutex mutex_;
    std::condition_variable ended_;
    int count_ = 0;
};

// How often a stop is asked for while the last lines are written.
constexpr std::chrono::milliseconds kStopCheck{40};

} // namespace

std::optional<DocumentPage> runPageDocument(Edition& edition, const PageDescription& page, const PageRequest& request,
                                            const QLocale& locale, const std::function<void()>& afterRows,
                                            const std::function<void(QTextDocument&)>& prepare, std::size_t batchRows,
                                            const PageCarryOn& carryOn)
{
    if (stopsSilently(page, request))
        return std::nullopt;
    PageSource source = openPageSource(edition, page, request);
    std::unique_ptr<EditionDatabase::Cursor>& cursor = source.cursor;
    const price::OncologyContext& oncology = source.oncology;

    Handover<DataSet> rows;
    Handover<std::vector<PageLine>> lines;
    // What a step has used goes back to the step that made it, to be freed
    // there: memory freed by the thread that took it from the allocator
    // costs nothing, while every free from another thread contends for
    // that thread's heap (measured: the writer took twice its time alone,
    // the reading a third more).
    Handover<DataSet> usedRows;
    Handover<std::vector<PageLine>> usedLines;
    std::exception_ptr writerError, documentError;
    DocumentPage out;
    const Crypt crypt = edition.crypt(); // the writer's only
    QThread* const owner = QThread::currentThread();

    const auto stopAll = [&] {
        rows.cancel();
        lines.cancel();
    };
    // Both threads end before this function does: on a failure here they are
    // stopped first. What they use is declared before them, so that it
    // outlives them on every way out.
    Ended ended;
    std::thread writer, builder;
    struct Joined {
        std::thread& a;
        std::thread& b;
        const std::function<void()> stop;
        ~Joined()
        {
            if (a.joinable() || b.joinable())
                stop();
            if (a.joinable())
                a.join();
            if (b.joinable())
                b.join();
        }
    } joined{writer, builder, stopAll};

    writer = std::thread([&] {
        const struct Done {
            Ended& ended;
            ~Done() { ended.one(); }
        } done{ended};
        try {
            PageWriter w(page, request, crypt, oncology, locale);
            const auto give = [&](std::vector<PageLine>&& written) { lines.push(std::move(written)); };
            while (std::optional<DataSet> batch = rows.pop()) {
                w.add(*batch, give);
                usedRows.push(std::move(*batch));
                usedLines.takeAll();
            }
            if (rows.cancelled())
                return;
            const Page finished = w.finish(give);
            out.caretToStart = finished.caretToStart;
            out.undecodable = finished.undecodable;
            lines.close();
        } catch (...) {
            writerError = std::current_exception();
            stopAll();
        }
    });
    builder = std::thread([&] {
        const struct Done {
            Ended& ended;
            ~Done() { ended.one(); }
        } done{ended};
        try {
            auto document = std::make_unique<QTextDocument>();
            if (prepare)
                prepare(*document);
            PageDocumentBuilder fill(*document);
            while (std::optional<std::vector<PageLine>> written = lines.pop()) {
                fill.add(*written);
                usedLines.push(std::move(*written));
            }
            fill.finish();
            if (lines.cancelled())
                return;
            // The caller's from now on.
            document->moveToThread(owner);
            out.document = std::move(document);
        } catch (...) {
            documentError = std::current_exception();
            stopAll();
        }
    });

    DataSet batch;
    qint64 read = 0;
    bool stopped = false;
    while (cursor && !rows.cancelled() && cursor->fetch(batch, std::max<std::size_t>(batchRows, 1))) {
        read += qint64(batch.size());
        rows.push(std::move(batch));
        usedRows.takeAll();
        if (carryOn && !carryOn(read)) {
            stopped = true;
            break;
        }
    }
    cursor.reset();
    if (stopped)
        stopAll();
    else
        rows.close();
    if (afterRows)
        afterRows();
    // The last lines are still being written: a stop is heard meanwhile.
    while (carryOn && !stopped && !ended.waitFor(2, kStopCheck))
        if (!carryOn(read)) {
            stopped = true;
            stopAll();
        }
    writer.join();
    builder.join();
    if (writerError)
        std::rethrow_exception(writerError);
    if (documentError)
        std::rethrow_exception(documentError);
    if (stopped)
        return std::nullopt;
    return out;
}

} // namespace farq::consult

/*
 * Runs one piece of work on a new thread while the calling thread spins a local event loop, so
 * queued signals such as progressed keep reaching it during the wait. The loop quits on the
 * thread's finished signal, and an exception from the work travels back as an exception_ptr to be
 * rethrown on the caller's thread.
 */
#include "widgets/worker.h"

#include <QEventLoop>
#include <QThread>

#include <exception>
#include <memory>

namespace farq::ui {

Worker::Worker(QObject* parent) : QObject(parent) {}

Worker::~Worker() = default;

void Worker::run(const std::function<void(Worker& work)>& work)
{
    cancelled_ = false;
    running_ = true;
    struct Done {
        bool& running;
        ~Done() { running = false; }
    } done{running_};

    std::exception_ptr failure;
    std::unique_ptr<QThread> thread(QThread::create([&] {
        try {
            work(*this);
        } catch (...) {
            failure = std::current_exception();
        }
    }));
    QEventLoop loop;
    // Delivered after every progress the work reported before it ended.
    connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    thread->start();
    loop.exec();
    if (!thread->isFinished())
        cancel(); // the loops were ended from outside: the work stops early
    thread->wait();
    if (failure)
        std::rethrow_exception(failure);
}

void Worker::report(qint64 done, qint64 total) { emit progressed(done, total); }

void Worker::onWindowThread(const std::function<void()>& f)
{
    // When called on the Worker object's own thread, f runs directly, because a blocking queued
    // call there would wait on itself.
    if (QThread::currentThread() == thread())
        f();
    else
        QMetaObject::invokeMethod(this, f, Qt::BlockingQueuedConnection);
}

} // namespace farq::ui

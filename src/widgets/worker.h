#pragma once
// Long work of a window (an export, a report, an installation) on a thread of
// its own. The window starts it and waits for it as a modal dialog waits:
// its own events go on running, so every window keeps painting and the
// cancel button answers, while the work reports its progress by signals and
// looks at the cancel flag between its steps. Nothing of the work touches a
// widget; nothing of the window touches the edition while the work runs.
#include <QObject>

#include <atomic>
#include <functional>

namespace farq::ui {

class Worker : public QObject {
    Q_OBJECT
public:
    explicit Worker(QObject* parent = nullptr);
    ~Worker() override;

    // Runs work on a thread of its own and returns once it has ended; until
    // then this thread's events run. A failure of the work is thrown here,
    // on the window's thread (and so reaches the windows' error boundary).
    // When the event loops are ended meanwhile (a signal ends the program),
    // the work is asked to stop and waited for.
    void run(const std::function<void(Worker& work)>& work);
    bool running() const { return running_; }

    // From the window (or any thread): the work stops at its next step.
    void cancel() { cancelled_ = true; }
    // From the work: whether it must stop now.
    bool cancelRequested() const { return cancelled_; }

    // From the work: how far it got (total 0: unknown). Reaches the window
    // as progressed(), in order, while it waits.
    void report(qint64 done, qint64 total);
    // From the work: runs f on the window's thread and waits for it (a
    // question to the user in the middle of the work).
    void onWindowThread(const std::function<void()>& f);

signals:
    void progressed(qint64 done, qint64 total);

private:
    std::atomic<bool> cancelled_{false};
    bool running_ = false;
};

} // namespace farq::ui

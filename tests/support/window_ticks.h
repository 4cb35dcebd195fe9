#pragma once
// A timer of the window's thread that counts its ticks, for tests that show
// the window goes on with its events while long work runs elsewhere: the
// work waits for ticks that only a running event loop delivers.
#include <QObject>
#include <QSemaphore>
#include <QTimer>

namespace farq::test {

class WindowTicks {
public:
    WindowTicks()
    {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            ++count;
            ticked_.release();
        });
        timer_.start();
    }
    // From the work's thread: true once n more ticks came (at most 30 s).
    bool waitFor(int n) { return ticked_.tryAcquire(n, 30000); }

    int count = 0; // ticks so far (read on the window's thread)

private:
    QTimer timer_;
    QSemaphore ticked_;
};

} // namespace farq::test

// The one way windows run long work: on a thread of their own, the window's
// events running meanwhile, progress by signals, a cancel that stops the work
// at its next step, a failure thrown on the window's thread.
#include "shell/errors.h"
#include "support/window_ticks.h"
#include "widgets/worker.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <vector>

using farq::ui::Worker;

TEST(Worker, TheWindowsEventsRunWhileTheWorkRuns)
{
    Worker worker;
    farq::test::WindowTicks ticks;
    bool sawTicks = false;
    QThread* workThread = nullptr;
    worker.run([&](Worker&) {
        workThread = QThread::currentThread();
        // Only a window thread that goes on with its events lets these come.
        sawTicks = ticks.waitFor(3);
    });
    EXPECT_TRUE(sawTicks);
    EXPECT_GE(ticks.count, 3);
    EXPECT_NE(workThread, QThread::currentThread());
    EXPECT_FALSE(worker.running());
}

TEST(Worker, ProgressArrivesInOrderBeforeRunReturns)
{
    Worker worker;
    std::vector<qint64> seen;
    // As a window connects: with a context on the window's thread.
    QObject::connect(&worker, &Worker::progressed, &worker, [&](qint64 done, qint64 total) {
        EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
        EXPECT_EQ(total, 100);
        seen.push_back(done);
    });
    worker.run([](Worker& work) {
        for (qint64 i = 0; i <= 100; i += 10)
            work.report(i, 100);
    });
    ASSERT_EQ(seen.size(), 11u);
    for (std::size_t i = 0; i < seen.size(); ++i)
        EXPECT_EQ(seen[i], qint64(i) * 10);
}

TEST(Worker, CancelStopsTheWorkAtItsNextStep)
{
    Worker worker;
    // The window's cancel, from its event loop, once the work has begun.
    QObject::connect(&worker, &Worker::progressed, &worker, &Worker::cancel);
    qint64 steps = 0;
    bool stopped = false;
    worker.run([&](Worker& work) {
        work.report(0, 0);
        // Without the cancel this would go on for minutes.
        for (; steps < 1'000'000'000; ++steps) {
            if (work.cancelRequested()) {
                stopped = true;
                return;
            }
            QThread::usleep(100);
        }
    });
    EXPECT_TRUE(stopped);
    EXPECT_LT(steps, 1'000'000'000);
    // A new run starts without the old cancel.
    bool cancelledAtStart = true;
    worker.run([&](Worker& work) { cancelledAtStart = work.cancelRequested(); });
    EXPECT_FALSE(cancelledAtStart);
}

TEST(Worker, AFailureOfTheWorkIsThrownOnTheWindowsThread)
{
    Worker worker;
    EXPECT_THROW(worker.run([](Worker&) { throw farq::Error(QStringLiteral("disco cheio")); }), farq::Error);
    EXPECT_FALSE(worker.running());
}

TEST(Worker, TheWorkAsksTheWindowAndWaitsForTheAnswer)
{
    Worker worker;
    QThread* askedOn = nullptr;
    int answer = 0;
    worker.run([&](Worker& work) {
        work.onWindowThread([&] {
            askedOn = QThread::currentThread();
            answer = 42;
        });
        EXPECT_EQ(answer, 42); // the answer is there when the call returns
    });
    EXPECT_EQ(askedOn, QCoreApplication::instance()->thread());
}

#include "shell/interruption.h"

#include "shell/database.h"

#include <QCoreApplication>

#include <ibase.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace farq::interruption {
namespace {

std::atomic<int> caught{0};
int wakeUp[2] = {-1, -1};

std::function<void()>& callback()
{
    static std::function<void()> f;
    return f;
}
std::chrono::milliseconds patienceBeforeCancel{0};

extern "C" void onSignal(int signal)
{
    int none = 0;
    if (!caught.compare_exchange_strong(none, signal))
        ::_exit(128 + signal); // asked twice: no more waiting
    const char byte = char(signal);
    [[maybe_unused]] const ssize_t written = ::write(wakeUp[1], &byte, 1);
}

// The engine's own reaction to the signals (shutting every connection down)
// is refused should its handler ever run.
int refuseSignalShutdown(const int reason, const int, void*) { return reason == fb_shutrsn_signal ? 1 : 0; }

void watch()
{
    // This thread alone takes the two signals (install blocks them in the
    // thread that creates every other), so no thread of the engine or of the
    // toolkit is ever interrupted by them in the middle of its work.
    sigset_t ours;
    sigemptyset(&ours);
    sigaddset(&ours, SIGINT);
    sigaddset(&ours, SIGTERM);
    pthread_sigmask(SIG_UNBLOCK, &ours, nullptr);
    char byte;
    for (;;) {
        const ssize_t n = ::read(wakeUp[0], &byte, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        if (callback())
            callback()();
        std::this_thread::sleep_for(patienceBeforeCancel);
        EditionDatabase::cancelAll();
        // The program ends by itself in the time it takes to roll back and
        // detach; an engine that holds it (a process stopped with the
        // edition open, stuck lock files) would hold it forever.
        std::this_thread::sleep_for(std::chrono::seconds(kGraceSeconds));
        const QByteArray note = (QCoreApplication::applicationName()
                                 + QStringLiteral(": o banco de dados não respondeu ao pedido de término; "
                                                  "encerrado sem esperar por ele\n"))
                                    .toUtf8();
        [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, note.constData(), size_t(note.size()));
        quickExit(1);
    }
}

} // namespace

void install(std::function<void()> onSignalRequested, std::chrono::milliseconds patience)
{
    static std::once_flag once;
    std::call_once(once, [&] {
        callback() = std::move(onSignalRequested);
        patienceBeforeCancel = patience;
        if (::pipe2(wakeUp, O_CLOEXEC) != 0)
            return;
        sigset_t ours;
        sigemptyset(&ours);
        sigaddset(&ours, SIGINT);
        sigaddset(&ours, SIGTERM);
        pthread_sigmask(SIG_BLOCK, &ours, nullptr);
        std::thread(watch).detach();
        ISC_STATUS_ARRAY status;
        fb_shutdown_callback(status, refuseSignalShutdown, fb_shut_confirmation, nullptr);
        struct sigaction action = {};
        action.sa_handler = onSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(SIGINT, &action, nullptr);
        sigaction(SIGTERM, &action, nullptr);
    });
}

bool requested() { return caught.load() != 0; }

int signalNumber() { return caught.load(); }

const char* signalName(int signal)
{
    switch (signal) {
    case SIGINT: return "SIGINT (Ctrl-C)";
    case SIGTERM: return "SIGTERM";
    default: return "de término";
    }
}

void reset() { caught = 0; }

} // namespace farq::interruption

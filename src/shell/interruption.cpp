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

// The signal that came (its number, in the low byte) and the state of the
// writes: one word, so that a signal and a commit are ordered by one atomic
// exchange.
constexpr int kSignalMask = 0xff;
constexpr int kCommitting = 0x100; // a write is between beginCommit and endCommit
constexpr int kCommitted = 0x200;  // a write went in place
std::atomic<int> state{0};
bool finishing = false; // finishAfterCommit
int wakeUp[2] = {-1, -1};

std::function<void()>& callback()
{
    static std::function<void()> f;
    return f;
}
std::chrono::milliseconds patienceBeforeCancel{0};

extern "C" void onSignal(int signal)
{
    int old = state.load();
    do {
        if (old & kSignalMask)
            ::_exit(128 + signal); // asked twice: no more waiting
    } while (!state.compare_exchange_weak(old, old | (signal & kSignalMask)));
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
        // A write already under way (or, for a command, done) is left to end:
        // the command then reports what it did.
        const int now = state.load();
        const bool afterCommit = (now & kCommitting) || (finishing && (now & kCommitted));
        if (!afterCommit)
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
        quickExit(afterCommit && finishing ? 0 : 1);
    }
}

} // namespace

void install(std::function<void()> onSignalRequested, std::chrono::milliseconds patience, bool finishAfterCommit)
{
    static std::once_flag once;
    std::call_once(once, [&] {
        finishing = finishAfterCommit;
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

bool requested() { return (state.load() & kSignalMask) != 0; }

int signalNumber() { return state.load() & kSignalMask; }

bool beginCommit()
{
    int old = state.load();
    do {
        if (old & kSignalMask)
            return false;
    } while (!state.compare_exchange_weak(old, old | kCommitting));
    return true;
}

void endCommit(bool done, Commit what)
{
    if (done && what == Commit::Result)
        state.fetch_or(kCommitted);
    state.fetch_and(~kCommitting);
}

bool signalCameAfterCommit()
{
    const int now = state.load();
    return (now & kSignalMask) && (now & kCommitted);
}

void pauseForTest(const char* step)
{
    static const QByteArray wanted = qgetenv("FARQ_PAUSA_TESTE");
    if (wanted.isEmpty() || wanted != step)
        return;
    const QByteArray note = QByteArray("pausa: ") + step + "\n";
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, note.constData(), size_t(note.size()));
    // Or until the file FARQ_PAUSA_TESTE_FIM names appears.
    const QByteArray release = qgetenv("FARQ_PAUSA_TESTE_FIM");
    for (int i = 0; i < 3000 && !requested(); ++i) {
        if (!release.isEmpty() && ::access(release.constData(), F_OK) == 0)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

const char* signalName(int signal)
{
    switch (signal) {
    case SIGINT: return "SIGINT (Ctrl-C)";
    case SIGTERM: return "SIGTERM";
    default: return "de término";
    }
}

void reset() { state = 0; }

} // namespace farq::interruption

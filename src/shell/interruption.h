#pragma once
// Ending the programs by a signal: SIGINT (Ctrl-C) and SIGTERM (a session's
// logout, a service manager). The engine's client library would otherwise
// take both signals itself, shut every connection down and let the program
// go on with "connection shutdown" at every later action.
#include <chrono>
#include <functional>

namespace farq::interruption {

// Takes SIGINT and SIGTERM for the process. At the first signal requested()
// becomes true and onSignal runs on a thread of its own (not inside the
// signal handler): the window asks its event loop to end there. Work that
// runs on (a statement, a wait on a lock) is cancelled after `patience`
// (the command line has none: its work is the statement). When the program has not ended kGrace after the signal (the
// engine holds it and does not give it back), or at a second signal, the process ends at once with code 1, its
// temporary files removed and a line on stderr. Call it once, early in main, before the first connection.
void install(std::function<void()> onSignal = {}, std::chrono::milliseconds patience = {});

inline constexpr int kGraceSeconds = 5;

// A signal has asked the program to end; long work (an export, a file being
// written) stops at its next step and leaves nothing half-written.
bool requested();
// The signal that asked (SIGINT, SIGTERM), 0 when none did.
int signalNumber();
// "SIGINT (Ctrl-C)" or "SIGTERM".
const char* signalName(int signal);

// Forgets a request (tests that raise a signal themselves).
void reset();

} // namespace farq::interruption

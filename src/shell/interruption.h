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
//
// A command that is one piece of work (the command line) passes
// `finishAfterCommit`: once its result is in place (Commit::Result), a
// later signal no longer cancels it; the command finishes and reports
// success, and the grace exit ends it with 0.
void install(std::function<void()> onSignal = {}, std::chrono::milliseconds patience = {},
             bool finishAfterCommit = false);

inline constexpr int kGraceSeconds = 5;

// A signal has asked the program to end; long work (an export, a file being
// written) stops at its next step and leaves nothing half-written.
bool requested();
// The signal that asked (SIGINT, SIGTERM), 0 when none did.
int signalNumber();
// "SIGINT (Ctrl-C)" or "SIGTERM".
const char* signalName(int signal);

// The one rule for every write (a file put in its place, an edition
// replaced, a transaction committed): a signal that came before its commit
// stops it, and one that comes after leaves it done.
//
//     if (!interruption::beginCommit()) return refuse();   // a signal came: nothing written
//     const bool done = rename(...);                        // no signal stops this step now
//     interruption::endCommit(done);
//
// beginCommit is false once a signal has come; a signal that comes between
// beginCommit and endCommit neither cancels the database's work nor stops
// the write.
//
// What makes the command's result (a file written, an edition installed) is
// a Result: once it is done, a later signal leaves the command its success.
// A Step (the commit of a transaction on the way) is only refused after a
// signal.
enum class Commit { Step, Result };
bool beginCommit();
void endCommit(bool done, Commit what = Commit::Step);
// The command's result went in place before the signal came: with
// finishAfterCommit, the command's own outcome stands.
bool signalCameAfterCommit();

// A test hook: when FARQ_PAUSA_TESTE names this step, the program says
// "pausa: STEP" on stderr and waits (at most 30 s) for a signal, or for the
// file FARQ_PAUSA_TESTE_FIM names, before it goes on, so that a test can
// send its signal (or run another program) exactly there.
void pauseForTest(const char* step);

// Forgets a request and every commit (tests that raise a signal themselves).
void reset();

} // namespace farq::interruption

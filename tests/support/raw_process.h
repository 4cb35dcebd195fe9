#pragma once
// Runs a program with arguments given as raw bytes (a file name that is not
// valid UTF-8 cannot pass through QProcess) and with its standard output
// wherever a test needs it: a file, a device, or closed.
#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace farq::test {

struct RawRun {
    int code = -1; // -1 when the program did not end normally (a signal)
    int signal = 0;
    QString err;
};

enum class Stdout { Discarded, ClosedAtStart, File };

// stdoutFile: with Stdout::File, the file (or device) stdout is opened on.
inline RawRun runRaw(const QByteArray& program, const std::vector<QByteArray>& args, Stdout where,
                     const QByteArray& stdoutFile = "/dev/null")
{
    RawRun r;
    int errPipe[2];
    if (::pipe(errPipe) != 0)
        return r;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    switch (where) {
    case Stdout::Discarded: posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0); break;
    case Stdout::ClosedAtStart: posix_spawn_file_actions_addclose(&actions, 1); break;
    case Stdout::File:
        posix_spawn_file_actions_addopen(&actions, 1, stdoutFile.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        break;
    }
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
    posix_spawn_file_actions_addclose(&actions, errPipe[0]);
    posix_spawn_file_actions_addclose(&actions, errPipe[1]);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.constData()));
    for (const QByteArray& a : args)
        argv.push_back(const_cast<char*>(a.constData()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.constData(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(errPipe[1]);
    EXPECT_EQ(spawned, 0) << program.constData();
    QByteArray err;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(errPipe[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        err.append(buffer, n);
    }
    ::close(errPipe[0]);
    int status = 0;
    if (spawned == 0 && ::waitpid(pid, &status, 0) == pid) {
        if (WIFEXITED(status))
            r.code = WEXITSTATUS(status);
        else if (WIFSIGNALED(status))
            r.signal = WTERMSIG(status);
    }
    r.err = QString::fromUtf8(err);
    return r;
}

} // namespace farq::test

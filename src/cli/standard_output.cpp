/*
 * Wraps a standard descriptor in an unbuffered QIODevice that writes with raw write calls and
 * keeps the first failure as a Portuguese reason, which also becomes the device's error string.
 * guardStandardDescriptors runs before anything else opens files, and its bits tell the
 * constructor whether the descriptor was missing at start. Once a failure is recorded, every later
 * write returns -1. finish syncs a regular file, closes the descriptor and reports whether
 * anything failed.
 */
#include "cli/standard_output.h"

#include "shell/output_file.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace farq::cli {

int guardStandardDescriptors()
{
    int closed = 0;
    for (int fd = 0; fd <= 2; ++fd) {
        // fcntl with F_GETFD fails with EBADF only for a descriptor that is not open; any other
        // outcome leaves the descriptor untouched.
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        closed |= 1 << fd;
        // open() gives the lowest free number: this one.
        const int null = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        // If the null device was given another number, it is copied onto fd and the extra
        // descriptor is closed. If open failed, fd stays closed, but its bit is still set.
        if (null >= 0 && null != fd) {
            ::dup2(null, fd);
            ::close(null);
        }
    }
    return closed;
}

QString standardOutputFailure(const QString& reason)
{
    return QStringLiteral("não foi possível escrever a saída padrão: %1").arg(reason);
}

StandardOutput::StandardOutput(int fd, bool closed) : fd_(fd), closedAtStart_(closed)
{
    QIODevice::open(WriteOnly | Unbuffered);
}

StandardOutput::~StandardOutput() = default;

// Only the first failure is kept; later errors never overwrite its reason.
void StandardOutput::fail(int e)
{
    if (!failure_.isEmpty())
        return;
    switch (e) {
    case EBADF: failure_ = QStringLiteral("a saída padrão está fechada"); break;
    case EPIPE: failure_ = QStringLiteral("o programa que lia a saída foi encerrado (pipe fechado)"); break;
    default: failure_ = systemReason(e); break;
    }
    setErrorString(failure_);
}

qint64 StandardOutput::writeData(const char* data, qint64 size)
{
    if (!failure_.isEmpty())
        return -1;
    // A descriptor that was missing at start fails the first write with EBADF, even though the
    // null device now occupies that number.
    if (closedAtStart_) {
        fail(EBADF);
        return -1;
    }
    qint64 done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd_, data + done, size_t(size - done));
        // An interrupted write is retried, and partial writes loop until all size bytes have gone
        // out.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            fail(errno);
            return -1;
        }
        // A write that moves zero bytes is recorded as a full disk (ENOSPC).
        if (n == 0) {
            fail(ENOSPC);
            return -1;
        }
        done += n;
    }
    return size;
}

bool StandardOutput::finish()
{
    if (fd_ >= 0 && !closedAtStart_) {
        // A file on the disk: what the system still holds must reach it
        // (a network disk reports a full disk only here).
        struct stat st;
        // fsync runs only for regular files; EINVAL, meaning the file cannot be synced, is not a
        // failure.
        if (::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode) && ::fsync(fd_) != 0 && errno != EINVAL)
            fail(errno);
        // EINTR from close is not treated as a failure, and a close error never replaces an
        // earlier failure.
        if (::close(fd_) != 0 && errno != EINTR && failure_.isEmpty())
            fail(errno);
    }
    // fd_ is set to -1 so that a second call to finish does not close the descriptor again.
    fd_ = -1;
    if (isOpen())
        QIODevice::close();
    return failure_.isEmpty();
}

} // namespace farq::cli

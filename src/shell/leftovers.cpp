#include "shell/leftovers.h"

#include "shell/database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <atomic>

#include <csignal>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace farq {
namespace {

// A registration: "arquivo-PID-N" holding the temporary file's path, locked
// by its process. It is written under "novo-PID-N" first, so that a
// registration is never seen without its path and its lock.
const QString kEntryPrefix = QStringLiteral("arquivo-");

std::atomic<int> counter{0};

QByteArray nameOf(const QString& path) { return QFile::encodeName(path); }

} // namespace

QString leftoversFolder()
{
    return EditionDatabase::lockFolder() + QStringLiteral("/temporarios-") + QString::number(::getuid());
}

Leftover::Leftover(const QString& path)
{
    if (path.isEmpty())
        return;
    const QString folder = leftoversFolder();
    ::mkdir(nameOf(folder).constData(), 0700);
    const QString id = QStringLiteral("%1-%2").arg(::getpid()).arg(++counter);
    const QString fresh = folder + QStringLiteral("/novo-") + id;
    const int fd = ::open(nameOf(fresh).constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return; // nowhere to register: the file is only not cleaned after a crash
    const QByteArray bytes = nameOf(QFileInfo(path).absoluteFilePath());
    const QString entry = folder + QLatin1Char('/') + kEntryPrefix + id;
    if (::write(fd, bytes.constData(), size_t(bytes.size())) != bytes.size() || ::flock(fd, LOCK_EX | LOCK_NB) != 0
        || ::rename(nameOf(fresh).constData(), nameOf(entry).constData()) != 0) {
        ::unlink(nameOf(fresh).constData());
        ::close(fd);
        return;
    }
    fd_ = fd;
    entry_ = entry;
}

Leftover::~Leftover()
{
    if (fd_ < 0)
        return;
    ::unlink(nameOf(entry_).constData());
    ::close(fd_);
}

int removeLeftoversOfEndedRuns()
{
    const QDir folder(leftoversFolder());
    int removed = 0;
    const QStringList names = folder.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        const QString entry = folder.filePath(name);
        const bool registration = name.startsWith(kEntryPrefix);
        const int fd = ::open(nameOf(entry).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        // A live owner holds the lock; a registration still being written
        // ("novo-") belongs to a live process unless its process is gone.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            continue;
        }
        if (!registration) {
            const pid_t pid = pid_t(name.section(QLatin1Char('-'), 1, 1).toLongLong());
            if (pid > 0 && ::kill(pid, 0) == 0) {
                ::close(fd);
                continue;
            }
        }
        QByteArray path(4096, '\0');
        const ssize_t n = ::read(fd, path.data(), size_t(path.size()));
        path.truncate(n > 0 ? n : 0);
        // Only one of our temporary files: hidden, beside its target.
        const QString file = QFile::decodeName(path);
        if (registration && !path.isEmpty() && QFileInfo(file).fileName().startsWith(QLatin1Char('.'))
            && ::unlink(path.constData()) == 0)
            ++removed;
        ::unlink(nameOf(entry).constData());
        ::close(fd);
    }
    return removed;
}

} // namespace farq

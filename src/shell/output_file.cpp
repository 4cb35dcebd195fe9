/*
 * Writes files so that the target is only ever replaced by a complete copy. open resolves and
 * checks the target, then creates a uniquely named temporary file in the same folder. writeData
 * gathers bytes in a 64 KiB buffer, and commit flushes, fsyncs, checks the target again and
 * renames the temporary file over it. Two process-wide lists, each behind its own mutex, are
 * shared: the protected files that ProtectedFile objects register and refusal consults, and the
 * temporary files still being written, which removeUnfinishedFiles unlinks. Every failure keeps
 * its first reason in failure_ and removes the temporary file at once.
 */
#include "shell/output_file.h"

#include "shell/interruption.h"
#include "shell/leftovers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

namespace farq {
namespace {

// writeData flushes once buffer_ reaches this size. Example: seven writes of 10 KiB buffer 60 KiB
// after six; the seventh brings it to 70 KiB and flushBuffer writes all 70 KiB.
constexpr qsizetype kBufferSize = 64 * 1024;
// resolveTarget follows at most 40 links; if the 41st name is still a link, it fails with ELOOP.
constexpr int kMaxLinks = 40;

// ---------------------------------------------------------------- protected files

struct Identity {
    // Two paths name the same file exactly when both device and inode match, which covers hard
    // links, symbolic links and paths through "..".
    dev_t device;
    ino_t inode;
};

struct Protected {
    // Ties an entry to the ProtectedFile that added it, so reset removes only that object's entry.
    int id;
    QString path;
    Identity identity;
};

std::mutex& protectedMutex()
{
    static std::mutex m;
    return m;
}
std::vector<Protected>& protectedFiles()
{
    static std::vector<Protected> files;
    return files;
}

// stat follows symbolic links, so the identity is that of the final file. error receives errno
// only when the caller asks for it.
bool identify(const QString& path, Identity& out, int* error = nullptr)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
        if (error)
            *error = errno;
        return false;
    }
    out = {st.st_dev, st.st_ino};
    return true;
}

bool same(const Identity& a, const Identity& b) { return a.device == b.device && a.inode == b.inode; }

// The protected file that is the file of this identity (as it was when it
// was protected, or as its path names it now), or an empty text.
QString protectedAs(const Identity& target)
{
    std::lock_guard lock(protectedMutex());
    for (const Protected& p : protectedFiles()) {
        Identity now;
        // The saved identity catches the file wherever its name now points, and re-reading the
        // path catches a different file placed under the protected name since it was protected.
        if (same(p.identity, target) || (identify(p.path, now) && same(now, target)))
            return p.path;
    }
    return {};
}

// Temporary files being written, for removeUnfinishedFiles.
std::mutex& unfinishedMutex()
{
    static std::mutex m;
    return m;
}
std::vector<QByteArray>& unfinished()
{
    // Paths are stored already encoded, so removeUnfinishedFiles only has to call unlink.
    static std::vector<QByteArray> files;
    return files;
}

// ---------------------------------------------------------------- the target

// Why nothing may be written in the folder of path because it is one of the
// kernel's views (processes, devices, settings) rather than a disk, or an
// empty text. A name there may look like a file (/proc/version) or lead
// back to one of the program's own open channels (/dev/stdout).
QString kernelView(const QString& path)
{
    const QString folder = QFileInfo(path).absolutePath();
    struct statfs fs;
    // If statfs fails, the folder is not treated as a kernel view; later checks report the real
    // problem.
    if (::statfs(QFile::encodeName(folder).constData(), &fs) != 0)
        return {};
    const char* kind = nullptr;
    switch (fs.f_type) {
    case PROC_SUPER_MAGIC: kind = "proc"; break;
    case SYSFS_MAGIC: kind = "sysfs"; break;
    case DEVPTS_SUPER_MAGIC: kind = "devpts"; break;
    case CGROUP_SUPER_MAGIC:
    case CGROUP2_SUPER_MAGIC: kind = "cgroup"; break;
    case DEBUGFS_MAGIC: kind = "debugfs"; break;
    case SECURITYFS_MAGIC: kind = "securityfs"; break;
    default: return {};
    }
    // Matches folders such as /proc/self/fd or /proc/123/task/456/fd, whose entries lead to the
    // process's own open descriptors.
    static const QRegularExpression openChannel(QStringLiteral("^/proc/(self|thread-self|[0-9]+)(/task/[0-9]+)?/fd$"));
    if (openChannel.match(folder).hasMatch())
        return QStringLiteral("não é um arquivo: leva a um canal aberto do próprio programa (como a saída padrão); "
                              "informe o nome de um arquivo");
    return QStringLiteral("fica em %1, uma pasta do sistema (%2) que não guarda arquivos")
        .arg(QDir::toNativeSeparators(folder), QLatin1String(kind));
}

// The file a write to path replaces: symbolic links followed (so the link
// stays a link), the folder in its canonical form. Empty, with the reason,
// when there is no such place.
QString resolveTarget(const QString& path, QString& reason)
{
    // A name made only of spaces is refused like an empty one.
    if (path.trimmed().isEmpty()) {
        reason = QStringLiteral("nenhum nome de arquivo foi informado");
        return {};
    }
    QString resolved = QFileInfo(path).absoluteFilePath();
    for (int hops = 0;; ++hops) {
        // The check runs at every hop, because a link on disk can point into /proc or /dev.
        reason = kernelView(resolved);
        if (!reason.isEmpty())
            return {};
        const QFileInfo link(resolved);
        if (!link.isSymLink())
            break;
        if (hops == kMaxLinks) {
            reason = systemReason(ELOOP);
            return {};
        }
        // QFileInfo gives the link's target as an absolute path, so relative links resolve against
        // the link's own folder.
        resolved = link.symLinkTarget();
    }
    const QFileInfo file(resolved);
    // The canonical form resolves links and ".." in the folder and is empty when the folder does
    // not exist. It also makes the second check in putInPlace compare equal texts for the same
    // place.
    const QString folder = QFileInfo(file.absolutePath()).canonicalFilePath();
    if (folder.isEmpty()) {
        reason = QStringLiteral("a pasta %1 não existe").arg(QDir::toNativeSeparators(file.absolutePath()));
        return {};
    }
    // Example: /home/u/out.txt linking to ../dados/lista.txt resolves to /home/dados/lista.txt,
    // with the folder canonical.
    return folder + QLatin1Char('/') + file.fileName();
}

QString kindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return QStringLiteral("uma pasta");
    if (S_ISFIFO(mode))
        return QStringLiteral("um FIFO (pipe nomeado)");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("um dispositivo");
    if (S_ISSOCK(mode))
        return QStringLiteral("um soquete");
    return QStringLiteral("um arquivo especial");
}

// Why the resolved target may not be replaced, or an empty text.
QString refusal(const QString& target)
{
    struct stat st;
    // A missing file is not a refusal, because commit creates it. Any other stat error is
    // reported.
    if (::stat(QFile::encodeName(target).constData(), &st) != 0)
        return errno == ENOENT ? QString() : systemReason(errno);
    // Checked before the file type, so the open edition is named even though it is a regular file.
    const QString edition = protectedAs({st.st_dev, st.st_ino});
    if (!edition.isEmpty())
        return QStringLiteral("é o arquivo da edição aberta (%1); escolha outro nome")
            .arg(QDir::toNativeSeparators(edition));
    if (!S_ISREG(st.st_mode))
        return QStringLiteral("não é um arquivo comum: é %1").arg(kindOf(st.st_mode));
    // An existing file the user may not write is refused, even though rename itself needs only
    // write permission on the folder.
    if (::access(QFile::encodeName(target).constData(), W_OK) != 0)
        return systemReason(errno);
    return {};
}

QString checkTarget(const QString& path, QString& target)
{
    QString reason;
    // target is assigned even when refusal later turns it down; open keeps it in target_ only when
    // the check passes.
    target = resolveTarget(path, reason);
    if (target.isEmpty())
        return reason;
    return refusal(target);
}

} // namespace

// ---------------------------------------------------------------- messages

QString writeFailure(const QString& path, const QString& reason)
{
    return QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(path, reason);
}

QString systemReason(int e)
{
    switch (e) {
    case ENOSPC: return QStringLiteral("disco cheio");
    case EDQUOT: return QStringLiteral("cota de disco esgotada");
    case EACCES:
    case EPERM: return QStringLiteral("permissão negada");
    case EROFS: return QStringLiteral("o disco é somente leitura");
    case ENOENT: return QStringLiteral("a pasta não existe");
    case ENOTDIR: return QStringLiteral("uma parte do caminho não é uma pasta");
    case EISDIR: return QStringLiteral("é uma pasta");
    case EIO: return QStringLiteral("erro de entrada e saída no dispositivo");
    case EFBIG: return QStringLiteral("o arquivo ficou grande demais para o disco");
    case ENAMETOOLONG: return QStringLiteral("nome de arquivo longo demais");
    case ELOOP: return QStringLiteral("links simbólicos demais no caminho");
    case EMFILE:
    case ENFILE: return QStringLiteral("arquivos abertos demais");
    case EBUSY:
    case ETXTBSY: return QStringLiteral("o arquivo está em uso");
    case EXDEV: return QStringLiteral("o arquivo temporário ficou em outro disco");
    case EINVAL: return QStringLiteral("nome de arquivo inválido");
    case ENXIO:
    case ENODEV: return QStringLiteral("o dispositivo não está disponível");
    case ESTALE: return QStringLiteral("a pasta de rede não está mais disponível");
    case ENOMEM: return QStringLiteral("memória insuficiente");
    case EINTR: return QStringLiteral("a gravação foi interrompida");
    default: break;
    }
    // Unlisted values read as a numbered system error.
    return QStringLiteral("erro do sistema nº %1").arg(e);
}

QString fileFailureReason(const QFileDevice& file, int e)
{
    // A nonzero errno wins over the file's own error kind.
    if (e)
        return systemReason(e);
    switch (file.error()) {
    case QFileDevice::PermissionsError: return systemReason(EACCES);
    case QFileDevice::ResourceError: return QStringLiteral("faltou espaço em disco ou memória");
    case QFileDevice::ReadError: return QStringLiteral("erro de leitura");
    case QFileDevice::WriteError: return QStringLiteral("erro de gravação");
    case QFileDevice::OpenError: return QStringLiteral("o arquivo não pôde ser aberto");
    case QFileDevice::RemoveError: return QStringLiteral("o arquivo não pôde ser removido");
    case QFileDevice::RenameError: return QStringLiteral("o arquivo não pôde ser renomeado");
    case QFileDevice::CopyError: return QStringLiteral("o arquivo não pôde ser copiado");
    case QFileDevice::ResizeError: return QStringLiteral("o tamanho do arquivo não pôde ser mudado");
    case QFileDevice::TimeOutError: return QStringLiteral("tempo esgotado");
    case QFileDevice::PositionError: return QStringLiteral("erro de posição no arquivo");
    default: return QStringLiteral("erro de entrada e saída");
    }
}

QString refusedTarget(const QString& path)
{
    QString target;
    return checkTarget(path, target);
}

void ProtectedFile::reset(const QString& path)
{
    // The old entry is removed first, so reset with a new path replaces the protection instead of
    // adding a second one.
    std::lock_guard lock(protectedMutex());
    auto& files = protectedFiles();
    std::erase_if(files, [this](const Protected& p) { return p.id == id_; });
    id_ = 0;
    Identity identity;
    // If the path is empty or cannot be stat'ed, id_ stays 0 and nothing is protected.
    if (path.isEmpty() || !identify(path, identity))
        return;
    // Incremented under the mutex, so every live entry has its own id.
    static int lastId = 0;
    id_ = ++lastId;
    // The absolute path is stored so that later re-checks do not depend on the working folder.
    files.push_back({id_, QFileInfo(path).absoluteFilePath(), identity});
}

// ---------------------------------------------------------------- OutputFile

OutputFile::OutputFile(const QString& path) : path_(path) {}

// After a successful commit, temporary_ is empty and fd_ is -1, so nothing is removed.
OutputFile::~OutputFile() { dropTemporary(); }

bool OutputFile::fail(const QString& reason)
{
    // Only the first reason is kept; later failures do not replace it. The temporary file is still
    // dropped each time, and callers can return this result directly.
    if (failure_.isEmpty()) {
        failure_ = writeFailure(path_, reason);
        setErrorString(reason);
    }
    dropTemporary();
    return false;
}

bool OutputFile::open(OpenMode mode)
{
    if (isOpen() || fd_ >= 0)
        return fail(QStringLiteral("o arquivo já está aberto"));
    // Cleared only after the already-open check, so a fresh open starts without an earlier
    // failure.
    failure_.clear();
    // ReadWrite includes ReadOnly, so it is refused along with read-only.
    if (!(mode & WriteOnly) || (mode & ReadOnly))
        return fail(QStringLiteral("o arquivo só pode ser aberto para gravação"));
    const QString refused = checkTarget(path_, target_);
    if (!refused.isEmpty())
        return fail(refused);

    struct stat existing;
    // When a file is being replaced, the temporary starts at 0600 and gets the old mode
    // afterwards; a new file gets 0666 minus the umask.
    const bool replaces = ::stat(QFile::encodeName(target_).constData(), &existing) == 0;
    const QFileInfo target(target_);
    for (int attempt = 0; fd_ < 0; ++attempt) {
        // The temporary lives in the target's folder, so rename stays on one filesystem; a name
        // looks like .lista.txt.1a2b3c.parcial.
        temporary_ = target.absolutePath() + QStringLiteral("/.") + target.fileName() + QLatin1Char('.')
                     + QString::number(QRandomGenerator::global()->generate(), 36) + QStringLiteral(".parcial");
        fd_ = ::open(QFile::encodeName(temporary_).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                     replaces ? 0600 : 0666);
        if (fd_ < 0) {
            const int e = errno;
            temporary_.clear();
            // O_EXCL fails on a name that already exists. EEXIST is retried up to 101 attempts in
            // all, and any other error fails at once. temporary_ is cleared first, so a file
            // someone else created is never unlinked.
            if (e != EEXIST || attempt == 100)
                return failErrno(e);
        }
    }
    {
        std::lock_guard lock(unfinishedMutex());
        // The temporary is registered before any byte is written, so removeUnfinishedFiles always
        // finds it.
        unfinished().push_back(QFile::encodeName(temporary_));
    }
    registered_ = std::make_unique<Leftover>(temporary_);
    // The new file keeps the permissions of the one it replaces.
    if (replaces)
        ::fchmod(fd_, existing.st_mode & 07777);
    buffer_.clear();
    buffer_.reserve(kBufferSize);
    // Unbuffered passes each write straight to writeData; buffering happens only in buffer_.
    return QIODevice::open(mode | Unbuffered);
}

bool OutputFile::flushBuffer()
{
    const char* p = buffer_.constData();
    qsizetype left = buffer_.size();
    while (left > 0) {
        // write may take fewer bytes than asked, so the loop goes on from where it stopped.
        const ssize_t n = ::write(fd_, p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return failErrno(errno);
        // A write that accepts nothing is reported as a full disk.
        if (n == 0)
            return failErrno(ENOSPC);
        p += n;
        left -= n;
    }
    buffer_.clear();
    return true;
}

qint64 OutputFile::writeData(const char* data, qint64 size)
{
    // After any failure, every later write returns -1.
    if (fd_ < 0 || !failure_.isEmpty())
        return -1;
    buffer_.append(data, qsizetype(size));
    if (buffer_.size() >= kBufferSize && !flushBuffer())
        return -1;
    // The full size is reported even when the bytes are only buffered; a write error shows up at a
    // later flush or at commit.
    return size;
}

bool OutputFile::commit()
{
    const bool done = putInPlace();
    // The device is closed whether or not the file was put in place.
    if (isOpen())
        QIODevice::close();
    return done;
}

bool OutputFile::putInPlace()
{
    if (!failure_.isEmpty())
        return false;
    if (fd_ < 0)
        return fail(QStringLiteral("o arquivo não está aberto"));
    // A program asked to end leaves nothing half-done behind.
    if (interruption::requested())
        return fail(QStringLiteral("a gravação foi interrompida"));
    if (!flushBuffer())
        return false;
    int rc;
    // The data must be on disk before the rename, so that a crash leaves either the old file or
    // the whole new one.
    do
        rc = ::fsync(fd_);
    while (rc != 0 && errno == EINTR);
    if (rc != 0)
        return failErrno(errno);
    // fd_ becomes -1 before close, so dropTemporary never closes it twice. The temporary stays
    // listed until the rename succeeds.
    rc = ::close(std::exchange(fd_, -1));
    if (rc != 0 && errno != EINTR)
        return failErrno(errno);
    // The target may have changed while the file was written (a FIFO made in
    // its place, an edition opened under that name).
    QString target;
    const QString refused = checkTarget(path_, target);
    if (!refused.isEmpty())
        return fail(refused);
    // A link repointed during writing resolves to another file and is refused.
    if (target != target_)
        return fail(QStringLiteral("o caminho mudou durante a gravação"));
    // The commit: a signal that came before it leaves the earlier file; one
    // that comes after it leaves this one, and the command reports it.
    interruption::pauseForTest("gravacao-antes-da-troca");
    if (!interruption::beginCommit())
        return fail(QStringLiteral("a gravação foi interrompida"));
    const bool renamed =
        ::rename(QFile::encodeName(temporary_).constData(), QFile::encodeName(target_).constData()) == 0;
    // errno is read at once, before endCommit can change it.
    const int renameError = errno;
    interruption::endCommit(renamed, interruption::Commit::Result);
    if (!renamed)
        return failErrno(renameError);
    // The name is gone after the rename. It is dropped from the list and from temporary_, so
    // neither exit cleanup nor the destructor unlinks it.
    forget(std::exchange(temporary_, QString()));
    registered_.reset();
    interruption::pauseForTest("gravacao-depois-da-troca");
    // The new name on the disk too; the file itself is already complete.
    const int dir = ::open(QFile::encodeName(QFileInfo(target_).absolutePath()).constData(), O_RDONLY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

void OutputFile::dropTemporary()
{
    // A second call does nothing: each step checks its field before acting.
    if (fd_ >= 0)
        ::close(std::exchange(fd_, -1));
    if (!temporary_.isEmpty()) {
        const QString file = std::exchange(temporary_, QString());
        ::unlink(QFile::encodeName(file).constData());
        forget(file);
    }
    registered_.reset();
    buffer_.clear();
}

void OutputFile::forget(const QString& temporary)
{
    std::lock_guard lock(unfinishedMutex());
    // The entry is found by its encoded path, exactly as open stored it.
    std::erase(unfinished(), QFile::encodeName(temporary));
}

void removeUnfinishedFiles()
{
    std::lock_guard lock(unfinishedMutex());
    // Unlinks every listed temporary under the mutex, then empties the list.
    for (const QByteArray& file : unfinished())
        ::unlink(file.constData());
    unfinished().clear();
}

void OutputFile::cancelWriting()
{
    dropTemporary();
    if (isOpen())
        QIODevice::close();
}

// A close without commit discards the file.
void OutputFile::close() { cancelWriting(); }

// ---------------------------------------------------------------- whole files

QString writeFileAtomically(const QString& path, const QByteArray& bytes)
{
    OutputFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.failure();
    // Checks for a short write; cancelWriting makes sure the temporary is gone before the first
    // reason is returned.
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        file.cancelWriting();
        return file.failure();
    }
    return QString();
}

} // namespace farq

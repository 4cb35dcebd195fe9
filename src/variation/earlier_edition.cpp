/*
 * Opens an earlier edition for reading by copying the chosen file into a private temporary folder
 * and opening only the copy. The constructor checks in order that a path was given, that its file
 * is on this machine, exists, is a regular file and is not the edition in use, and that the
 * temporary folder exists; then it copies, opens the copy and probes the two tables comparisons
 * read, turning engine failures into EarlierEditionError. fileHere and defaultEarlierPath map
 * edition locations, local or served, to files. The destructor ends the copy's connection before
 * the folder is removed.
 */
#include "variation/earlier_edition.h"

#include "maintenance/edition_install.h"
#include "maintenance/served_edition.h"
#include "shell/output_file.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace farq::variation {

QString defaultEarlierPath(const QString& editionPath)
{
    const EditionLocation where = parseEditionLocation(editionPath);
    if (!where.remote())
        return maintenance::backupPathFor(editionPath);
    const QString file = maintenance::backupPathFor(where.path);
    // For a served edition the text before its file path, the server part, is kept and the backup
    // path of the file appended; where.path must end editionPath for the cut to land right.
    return editionPath.left(editionPath.size() - where.path.size()) + file;
}

bool sameFile(const QString& a, const QString& b)
{
    struct stat sa {};
    struct stat sb {};
    // If either path cannot be stat'ed (say it does not exist), the answer is false, so a missing
    // file never counts as the edition in use.
    if (::stat(QFile::encodeName(a).constData(), &sa) != 0 || ::stat(QFile::encodeName(b).constData(), &sb) != 0)
        return false;
    // Device and inode decide, so links and ".." spellings of one file match.
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

namespace {

// Closes a descriptor when it goes.
struct Fd {
    int fd = -1;
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// Copies the file byte for byte; the reason of a failure in Portuguese.
QString copyFile(const QString& from, const QString& to, const std::function<bool()>& cancelled)
{
    // Fd closes each descriptor on every early return and on the Cancelled throw.
    Fd in{::open(QFile::encodeName(from).constData(), O_RDONLY | O_CLOEXEC)};
    if (in.fd < 0)
        return systemReason(errno);
    // O_EXCL refuses an existing file and 0600 keeps the copy to its owner; in a fresh folder the
    // name is always new.
    Fd out{::open(QFile::encodeName(to).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600)};
    if (out.fd < 0)
        return systemReason(errno);
    std::vector<char> buffer(1 << 20);
    for (;;) {
        // Asked once per chunk, so a cancel lands between reads of up to 1 MiB; the partial copy
        // goes with the temporary folder.
        if (cancelled && cancelled())
            throw EarlierEdition::Cancelled();
        const ssize_t n = ::read(in.fd, buffer.data(), buffer.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return systemReason(errno);
        }
        if (n == 0)
            break;
        // Short writes loop until the chunk is out; EINTR retries without advancing done.
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(out.fd, buffer.data() + done, size_t(n - done));
            if (w < 0) {
                if (errno == EINTR)
                    continue;
                return systemReason(errno);
            }
            done += w;
        }
    }
    // Close is checked because a write failure can show only there; fd is cleared either way so Fd
    // does not close it twice.
    if (::close(out.fd) != 0) {
        out.fd = -1;
        return systemReason(errno);
    }
    out.fd = -1;
    return QString();
}

} // namespace

namespace {

// The file a path names on this machine: itself, or the file of an edition
// this machine serves; empty for a file on another machine's disk.
QString fileHere(const QString& path)
{
    const EditionLocation where = parseEditionLocation(path);
    if (!where.remote())
        return path;
    return maintenance::servedByThisMachine(where) ? where.path : QString();
}

} // namespace

EarlierEdition::EarlierEdition(const QString& path, const QString& currentPath, const std::function<bool()>& cancelled)
    : path_(path), dir_(QDir::tempPath() + QStringLiteral("/farq-anterior-XXXXXX"))
{
    const QString shown = QDir::toNativeSeparators(path);
    if (path.trimmed().isEmpty())
        throw EarlierEditionError(QStringLiteral("nenhum arquivo de edição anterior foi informado"));
    // The earlier edition is read as a file: one on the disk of the server of
    // a served edition is out of this machine's reach.
    const QString file = fileHere(path);
    if (file.isEmpty())
        throw EarlierEditionError(
            QStringLiteral("a edição anterior %1 está no disco do servidor %2, que esta estação não alcança: "
                           "informe com --anterior uma cópia dela nesta máquina")
                .arg(shown, parseEditionLocation(path).server));
    const QFileInfo info(file);
    if (!info.exists())
        throw EarlierEditionError(QStringLiteral("a edição anterior %1 não existe").arg(shown));
    if (!info.isFile())
        throw EarlierEditionError(QStringLiteral("%1 não é um arquivo de edição").arg(shown));
    // An empty currentPath skips the check, and a current edition served elsewhere maps to an
    // empty file that sameFile never matches.
    if (!currentPath.isEmpty() && sameFile(file, fileHere(currentPath)))
        throw EarlierEditionError(QStringLiteral("%1 é a própria edição em uso; escolha uma edição anterior, como a "
                                                 "cópia %2 que a instalação guarda")
                                      .arg(shown, kEarlierBackupName));
    if (!dir_.isValid())
        throw EarlierEditionError(
            QStringLiteral("não foi possível ler a edição anterior %1: a pasta temporária não pôde ser criada (%2)")
                .arg(shown, QDir::toNativeSeparators(QDir::tempPath())));
    const QString copy = dir_.filePath(QStringLiteral("ANTERIOR.GDB"));
    if (const QString reason = copyFile(file, copy, cancelled); !reason.isEmpty())
        throw EarlierEditionError(QStringLiteral("não foi possível ler a edição anterior %1: %2").arg(shown, reason));

    edition_ = std::make_unique<Edition>();
    try {
        edition_->open(copy);
        // The tables every comparison reads.
        edition_->db().query(QStringLiteral("select first 0 FARPRELABOR, FARPREMEDIC, FARPREAPRE from FARPRECOS"));
        edition_->db().query(QStringLiteral("select first 0 ESTADO, ALIQUOTA from FARESTADOS"));
    } catch (const DatabaseError& e) {
        // Released before throwing, since a throwing constructor never runs the destructor's
        // disconnect.
        edition_.reset();
        throw EarlierEditionError(
            QStringLiteral("%1 não é uma edição da revista que este programa leia (%2)").arg(shown, e.message()));
    }
}

EarlierEdition::~EarlierEdition()
{
    // The copy's connection ends before its folder goes.
    if (edition_) {
        try {
            // A disconnect failure is swallowed so the destructor never throws.
            edition_->db().disconnect();
        } catch (const DatabaseError&) {
        }
    }
    edition_.reset();
}

} // namespace farq::variation

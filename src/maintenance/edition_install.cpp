#include "maintenance/edition_install.h"

#include "catalogue/server_rights.h"

#include "catalogue/schema.h"
#include "catalogue/schema_upgrade.h"
#include "shell/database.h"
#include "shell/interruption.h"
#include "shell/leftovers.h"
#include "shell/output_file.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QSysInfo>
#include <QTemporaryFile>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace farq::maintenance {
namespace {

const InstallStepView kSteps[] = {
    {InstallStep::Checking, "Verificando arquivo...", 1},
    {InstallStep::Compiling, "Compilando novas informações...", 2},
    {InstallStep::Updating, "Atualizando informações...", 2},
    {InstallStep::Installed, "", 3},
    {InstallStep::Testing, "Testando conexão com as novas informações...", 4},
    {InstallStep::Connected, "Conexão efetuada com sucesso...", 4},
};

constexpr qint64 kCopyBlock = 1 << 20;
// The first page of a Firebird database: page type 1 (header), the page
// size at byte 16 and the on-disk format at byte 18, whose top bit marks a
// Firebird file.
constexpr qint64 kHeaderBytes = 1024;
constexpr int kHeaderPageType = 1;
constexpr int kOdsOffset = 18;
constexpr unsigned kFirebirdOdsFlag = 0x8000;

QString shown(const QString& path) { return QDir::toNativeSeparators(path); }

// A system error in the user's words.
QString systemReason(int error)
{
    switch (error) {
    case ENOSPC: return QStringLiteral("disco cheio (não há espaço livre)");
#ifdef EDQUOT
    case EDQUOT: return QStringLiteral("a cota de disco do usuário acabou");
#endif
    case EACCES:
    case EPERM: return QStringLiteral("permissão negada");
    case EROFS: return QStringLiteral("o disco é somente de leitura");
    case EIO: return QStringLiteral("erro de entrada e saída no disco");
    case ENOENT: return QStringLiteral("o arquivo ou a pasta não existe");
    case EISDIR: return QStringLiteral("é uma pasta");
    default: return farq::systemReason(error);
    }
}

QString reasonOf(const std::error_code& ec) { return systemReason(ec.value()); }

void syncFile(const QString& path)
{
#ifdef Q_OS_UNIX
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#else
    Q_UNUSED(path);
#endif
}

std::filesystem::path fsPath(const QString& path) { return std::filesystem::path(path.toStdU16String()); }

// Temporary files of an installation sit beside the edition, hidden, named
// after it: ".FARQDB.GDB.nova-XXXXXX" (the new edition while it is checked)
// and ".FARQDB.GDB.anterior-XXXXXX" (the previous one until it is the backup).
QString hiddenPrefix(const QString& editionPath, const char* kind)
{
    const QFileInfo f(editionPath);
    return f.absoluteDir().filePath(QLatin1Char('.') + f.fileName() + QLatin1Char('.') + QLatin1String(kind)
                                    + QLatin1Char('-'));
}

// A file of ours that goes when the installation fails.
class TemporaryFile {
public:
    TemporaryFile() = default;
    ~TemporaryFile()
    {
        if (!path_.isEmpty())
            QFile::remove(path_);
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    void own(const QString& path) { path_ = path; }
    const QString& path() const { return path_; }
    void release() { path_.clear(); }

private:
    QString path_;
};

// The edition's connection, closed for the rename and opened again on the
// way out unless the new edition took its place.
class ReopenOnFailure {
public:
    ReopenOnFailure(Edition& edition, const QString& path) : edition_(edition), path_(path) {}
    ~ReopenOnFailure()
    {
        if (!armed_)
            return;
        try {
            edition_.open(path_);
        } catch (const Error&) {
            // The file is as it was; the next use reports what keeps it shut.
        }
    }
    ReopenOnFailure(const ReopenOnFailure&) = delete;
    ReopenOnFailure& operator=(const ReopenOnFailure&) = delete;
    void disarm() { armed_ = false; }

private:
    Edition& edition_;
    QString path_;
    bool armed_ = true;
};

void checkSource(const QString& source, const QString& editionPath)
{
    if (source.trimmed().isEmpty())
        throw InstallError(kNoFileWarning);
    const QFileInfo info(source);
    if (!info.exists())
        throw InstallError(QStringLiteral("O arquivo %1 não existe.").arg(shown(source)));
    if (!info.isFile())
        throw InstallError(QStringLiteral("%1 não é um arquivo.").arg(shown(source)));
    if (sameFile(source, editionPath))
        throw InstallError(QStringLiteral("O arquivo escolhido é a própria edição em uso (%1). Escolha o arquivo "
                                          "da nova edição.")
                               .arg(shown(editionPath)));
}

// Leftovers of an installation that was cut off (killed, or the machine
// went down half way): temporary files of ours beside the edition. Only
// while holding the installation's lock, so never the copy of an
// installation that runs.
void removeLeftovers(const QString& editionPath)
{
    const QDir dir = QFileInfo(editionPath).absoluteDir();
    const QStringList names =
        dir.entryList({QFileInfo(hiddenPrefix(editionPath, "nova")).fileName() + QLatin1Char('*'),
                       QFileInfo(hiddenPrefix(editionPath, "anterior")).fileName() + QLatin1Char('*')},
                      QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names)
        QFile::remove(dir.filePath(name));
}

const QString kInterrupted =
    QStringLiteral("A instalação foi interrompida por um sinal antes de substituir a edição; a edição em uso não foi "
                   "alterada.");

QString thisProgram() { return QStringLiteral("processo %1 em %2").arg(::getpid()).arg(QSysInfo::machineHostName()); }

// One installation at a time on an edition: a lock file beside it, held as
// long as the installation runs (and gone with its process, whatever ends
// it). It holds who installs, for the message of the one refused.
class InstallLock {
public:
    explicit InstallLock(const QString& editionPath) : path_(hiddenPrefix(editionPath, "instalacao").chopped(1))
    {
        const QByteArray name = QFile::encodeName(path_);
        for (int attempt = 0; attempt < 10; ++attempt) {
            fd_ = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            if (fd_ < 0)
                throw InstallError(QStringLiteral("Não foi possível criar um arquivo na pasta da edição (%1): %2")
                                       .arg(shown(QFileInfo(editionPath).absolutePath()), systemReason(errno)));
            if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
                QByteArray who(512, '\0');
                const ssize_t n = ::read(fd_, who.data(), size_t(who.size()));
                who.truncate(n > 0 ? n : 0);
                ::close(fd_);
                fd_ = -1;
                throw InstallError(QStringLiteral("Outra instalação de nova edição já está em andamento nesta edição "
                                                  "(%1); espere que ela termine. A edição em uso não foi alterada.")
                                       .arg(who.isEmpty() ? QStringLiteral("outro programa") : QString::fromUtf8(who)));
            }
            // Still the file of that name (the previous holder removes it
            // when it ends): the lock is ours.
            struct stat held, named;
            if (::fstat(fd_, &held) == 0 && ::stat(name.constData(), &named) == 0 && held.st_ino == named.st_ino
                && held.st_dev == named.st_dev) {
                const QByteArray who = thisProgram().toUtf8();
                if (::ftruncate(fd_, 0) == 0) [[maybe_unused]]
                    const ssize_t w = ::pwrite(fd_, who.constData(), size_t(who.size()), 0);
                return;
            }
            ::close(fd_);
            fd_ = -1;
        }
        throw InstallError(QStringLiteral("Não foi possível reservar a edição para a instalação."));
    }
    ~InstallLock()
    {
        ::unlink(QFile::encodeName(path_).constData());
        ::close(fd_);
    }
    InstallLock(const InstallLock&) = delete;
    InstallLock& operator=(const InstallLock&) = delete;

private:
    QString path_;
    int fd_ = -1;
};

// The mark in the edition in use, taken away again unless the new edition
// took its place.
class MarkedEdition {
public:
    explicit MarkedEdition(EditionDatabase& db) : db_(db)
    {
        try {
            db_.markReplaced(QStringLiteral("nova edicao sendo instalada pelo %1 em %2")
                                 .arg(thisProgram(), QDateTime::currentDateTime().toString(Qt::ISODate)));
        } catch (const DatabaseError& e) {
            throw InstallError(
                QStringLiteral("Não foi possível avisar os programas que usam a edição em uso: %1").arg(e.message()));
        }
    }
    ~MarkedEdition()
    {
        if (kept_)
            return;
        try {
            if (db_.isConnected())
                db_.markReplaced(QString());
        } catch (const DatabaseError&) {
            // The next start of a program on this machine takes it away.
        }
    }
    MarkedEdition(const MarkedEdition&) = delete;
    MarkedEdition& operator=(const MarkedEdition&) = delete;
    void keep() { kept_ = true; }

private:
    EditionDatabase& db_;
    bool kept_ = false;
};

// The writes other programs had begun on the edition before it was marked
// (their commits did not see the mark): they end before the file is
// replaced, within hooks.writersPatience; then the installation gives up
// naming them.
const QString kWritersQuery =
    QStringLiteral("select t.MON$TRANSACTION_ID ID, a.MON$REMOTE_PROCESS PROGRAMA, a.MON$REMOTE_PID PID, "
                   "a.MON$REMOTE_ADDRESS ENDERECO, a.MON$USER USUARIO "
                   "from MON$TRANSACTIONS t join MON$ATTACHMENTS a on a.MON$ATTACHMENT_ID = t.MON$ATTACHMENT_ID "
                   "where t.MON$READ_ONLY = 0 and t.MON$ATTACHMENT_ID <> CURRENT_CONNECTION");

void waitForWriters(EditionDatabase& db, const InstallHooks& hooks)
{
    QElapsedTimer waited;
    waited.start();
    QSet<qint64> pending;
    QStringList who;
    for (bool first = true;; first = false) {
        DataSet rows;
        try {
            rows = db.query(kWritersQuery);
        } catch (const DatabaseError& e) {
            throw InstallError(
                QStringLiteral("Não foi possível saber quais programas gravam na edição em uso: %1").arg(e.message()));
        }
        QSet<qint64> now;
        who.clear();
        for (const Row r : rows) {
            const qint64 id = r.integer(QStringLiteral("ID"));
            if (!first && !pending.contains(id))
                continue; // begun after the mark: its commit sees it
            now.insert(id);
            QString program = QFileInfo(r.text(QStringLiteral("PROGRAMA")).trimmed()).fileName();
            if (program.isEmpty())
                program = QStringLiteral("um programa");
            QString one = program;
            if (!r.isNull(QStringLiteral("PID")))
                one += QStringLiteral(" (processo %1)").arg(r.integer(QStringLiteral("PID")));
            const QString address = r.text(QStringLiteral("ENDERECO")).trimmed();
            if (!address.isEmpty())
                one += QStringLiteral(" em %1").arg(address);
            who << one;
        }
        pending = now;
        if (pending.isEmpty())
            return;
        if (interruption::requested())
            throw InstallError(kInterrupted);
        if (waited.elapsed() >= hooks.writersPatience.count())
            throw InstallError(QStringLiteral("A edição em uso está sendo gravada por %1 há mais de %2 segundos; a "
                                              "nova edição não foi instalada. Tente de novo quando a gravação "
                                              "terminar.")
                                   .arg(who.join(QStringLiteral(", ")))
                                   .arg(hooks.writersPatience.count() / 1000));
        QThread::msleep(50);
    }
}

// Copies the source into the open temporary file, every byte written and
// flushed to the disk.
void copyInto(const QString& source, QFile& target, const InstallHooks& hooks)
{
    QFile in(source);
    errno = 0;
    if (!in.open(QIODevice::ReadOnly))
        throw InstallError(
            QStringLiteral("Não foi possível ler o arquivo %1: %2").arg(shown(source), fileFailureReason(in, errno)));
    const qint64 size = in.size();
    auto copyFailed = [&](const QString& reason) {
        return InstallError(QStringLiteral("Não foi possível copiar o arquivo %1 para a pasta da edição (%2): %3")
                                .arg(shown(source), shown(QFileInfo(target.fileName()).absolutePath()), reason));
    };
    QByteArray block(kCopyBlock, Qt::Uninitialized);
    qint64 copied = 0;
    for (;;) {
        errno = 0;
        const qint64 got = in.read(block.data(), block.size());
        if (got < 0)
            throw copyFailed(QStringLiteral("erro de leitura: ") + fileFailureReason(in, errno));
        if (got == 0)
            break;
        qint64 done = 0;
        while (done < got) {
            errno = 0;
            const qint64 n = hooks.write ? hooks.write(target, block.constData() + done, got - done)
                                         : target.write(block.constData() + done, got - done);
            if (n <= 0) {
                const int error = errno;
                throw copyFailed(fileFailureReason(target, error));
            }
            done += n;
        }
        copied += got;
        if (hooks.pulse)
            hooks.pulse();
    }
    errno = 0;
    if (!target.flush()) {
        const int error = errno;
        throw copyFailed(fileFailureReason(target, error));
    }
#ifdef Q_OS_UNIX
    if (::fsync(target.handle()) != 0)
        throw copyFailed(systemReason(errno));
#endif
    if (copied != size)
        throw copyFailed(
            QStringLiteral("o arquivo mudou de tamanho durante a cópia (%1 de %2 bytes)").arg(copied).arg(size));
}

// The first page says whether the file is a Firebird database at all; the
// engine then says whether it reads its on-disk format.
void checkHeader(const QString& copy, const QString& source)
{
    QFile f(copy);
    errno = 0;
    if (!f.open(QIODevice::ReadOnly))
        throw InstallError(QStringLiteral("Não foi possível ler a cópia do arquivo %1: %2")
                               .arg(shown(source), fileFailureReason(f, errno)));
    const QByteArray head = f.read(kHeaderBytes);
    const auto notDatabase = [&](const QString& why) {
        return InstallError(
            QStringLiteral("O arquivo %1 não é um banco de dados de edição: %2.").arg(shown(source), why));
    };
    if (head.size() < kHeaderBytes)
        throw notDatabase(QStringLiteral("tem só %1 bytes").arg(QFileInfo(source).size()));
    const unsigned ods = unsigned(static_cast<unsigned char>(head[kOdsOffset]))
                         | unsigned(static_cast<unsigned char>(head[kOdsOffset + 1])) << 8;
    if (static_cast<unsigned char>(head[0]) != kHeaderPageType || !(ods & kFirebirdOdsFlag))
        throw notDatabase(QStringLiteral("não começa como um banco Firebird"));
}

QString damaged(const QString& source, const QString& why)
{
    return QStringLiteral("O arquivo %1 não pode ser instalado: a nova edição está danificada (%2).")
        .arg(shown(source), why);
}

// Every page of the copy, read and checked by the engine's own validation:
// a record cut or overwritten inside a data page passes the reading of the
// row counts, and would stop the first export that reaches it.
void checkWhole(const QString& path, const QString& source)
{
    QStringList lines;
    try {
        lines = EditionDatabase::validateFile(path);
    } catch (const DatabaseError& e) {
        throw InstallError(damaged(
            source, QStringLiteral("a verificação do banco de dados falhou: %1")
                        .arg(QString(e.message()).replace(path, shown(source)).replace(shown(path), shown(source)))));
    }
    // "hh:mm:ss.ss Relation 133 (FARPRECOS) : 2 ERRORS found"
    static const QRegularExpression summary(QStringLiteral("\\((\\w+)\\)\\s*:\\s*(\\d+) ERRORS? found"));
    QStringList tables;
    bool errors = false;
    bool finished = false;
    for (const QString& line : lines) {
        if (line.contains(QLatin1String("Validation finished")))
            finished = true;
        if (line.contains(QLatin1String("Error"), Qt::CaseInsensitive))
            errors = true;
        const QRegularExpressionMatch m = summary.match(line);
        if (m.hasMatch()) {
            const int n = m.captured(2).toInt();
            tables << QStringLiteral("%1 %2 na tabela %3")
                          .arg(n)
                          .arg(n == 1 ? QStringLiteral("erro") : QStringLiteral("erros"), m.captured(1));
        }
    }
    if (!tables.isEmpty())
        throw InstallError(damaged(source, tables.join(QStringLiteral(", "))));
    if (errors)
        throw InstallError(damaged(source, QStringLiteral("a verificação do banco de dados encontrou erros")));
    if (!finished)
        throw InstallError(damaged(source, QStringLiteral("a verificação do banco de dados não chegou ao fim")));
}

// Opens the copy and checks that it is an edition: its tables, a parameters
// row, and every table readable to its last row (a copy cut short fails
// there). Returns its parameters.
EditionParams checkEdition(EditionDatabase& copy, const QString& path, const QString& source)
{
    // The engine names the file it opened: the copy, which the user never saw.
    const auto engineText = [&](const DatabaseError& e) {
        return QString(e.message()).replace(path, shown(source)).replace(shown(path), shown(source));
    };
    try {
        copy.connect(path);
    } catch (const DatabaseError& e) {
        throw InstallError(
            QStringLiteral("O arquivo %1 não pôde ser aberto como edição: %2").arg(shown(source), engineText(e)));
    }
    try {
        QSet<QString> tables;
        for (const Row r : copy.query(
                 QStringLiteral("select RDB$RELATION_NAME from RDB$RELATIONS where coalesce(RDB$SYSTEM_FLAG, 0) = 0")))
            tables.insert(r.text(QStringLiteral("RDB$RELATION_NAME")).trimmed().toUpper());
        QStringList missing;
        for (const QString& t : schema::tableNames())
            if (!tables.contains(t))
                missing << t;
        if (!missing.isEmpty())
            throw InstallError(QStringLiteral("O arquivo %1 não é uma edição da revista: faltam as tabelas %2.")
                                   .arg(shown(source), missing.join(QStringLiteral(", "))));
        if (copy.query(kParamsQuery).empty())
            throw InstallError(QStringLiteral("O arquivo %1 não é uma edição da revista: a tabela FARPARAMETROS não "
                                              "tem nenhuma linha.")
                                   .arg(shown(source)));
        for (const QString& t : schema::tableNames()) {
            try {
                copy.query(QStringLiteral("select count(*) from ") + t);
            } catch (const DatabaseError& e) {
                throw InstallError(
                    damaged(source, QStringLiteral("a tabela %1 não pôde ser lida: %2").arg(t, engineText(e))));
            }
        }
        return readParams(copy);
    } catch (const InstallError&) {
        throw;
    } catch (const DatabaseError& e) {
        throw InstallError(
            QStringLiteral("O arquivo %1 não pôde ser lido como edição: %2").arg(shown(source), engineText(e)));
    }
}

// Keeps the previous edition beside the new one: a second name for the same
// file where the disk allows it, a copy otherwise. Returns the temporary name
// it is kept under, or empty with the reason.
QString keepPrevious(const QString& editionPath, QString* problem)
{
    QTemporaryFile slot(hiddenPrefix(editionPath, "anterior") + QStringLiteral("XXXXXX"));
    errno = 0;
    if (!slot.open()) {
        *problem = fileFailureReason(slot, errno);
        return QString();
    }
    const QString name = slot.fileName();
    slot.setAutoRemove(false);
    slot.close();
    QFile::remove(name);
    std::error_code ec;
    std::filesystem::create_hard_link(fsPath(editionPath), fsPath(name), ec);
    if (!ec)
        return name;
    if (QFile::copy(editionPath, name)) {
        syncFile(name);
        return name;
    }
    QFile::remove(name);
    *problem = reasonOf(ec);
    return QString();
}

void syncFolder(const QString& path)
{
#ifdef Q_OS_UNIX
    const QByteArray name = QFile::encodeName(QFileInfo(path).absolutePath());
    const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#else
    Q_UNUSED(path);
#endif
}

} // namespace

void removeInstallLeftovers(const QString& editionPath)
{
    const QString path = QFileInfo(editionPath).canonicalFilePath();
    if (path.isEmpty())
        return;
    try {
        const InstallLock lock(path);
        removeLeftovers(path);
    } catch (const InstallError&) {
        // An installation runs (its files are its own), or the folder is
        // not ours to write.
    }
}

bool clearStaleMark(Edition& edition)
{
    EditionDatabase& db = edition.db();
    if (!db.isConnected() || db.markAtOpen().isEmpty())
        return false;
    const QString path = QFileInfo(db.path()).canonicalFilePath();
    if (path.isEmpty())
        return false; // not a file of this machine: its own server clears it
    const QByteArray lockName = QFile::encodeName(hiddenPrefix(path, "instalacao").chopped(1));
    const int fd = ::open(lockName.constData(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        const bool running = ::flock(fd, LOCK_SH | LOCK_NB) != 0;
        ::close(fd);
        if (running)
            return false;
    }
    db.markReplaced(QString());
    edition.open(QString(db.path()));
    return true;
}

void followNewEdition(Edition& edition, std::chrono::milliseconds patience)
{
    const QString path = edition.db().path();
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        try {
            edition.open(path);
            if (edition.db().markAtOpen().isEmpty() || clearStaleMark(edition))
                return;
        } catch (const DatabaseError& e) {
            if (waited.elapsed() >= patience.count())
                throw InstallError(
                    QStringLiteral("Não foi possível abrir a nova edição %1: %2").arg(shown(path), e.message()));
        }
        if (waited.elapsed() >= patience.count())
            throw InstallError(QStringLiteral("A edição %1 está sendo substituída por uma nova edição há mais de %2 "
                                              "segundos; tente de novo quando a instalação terminar.")
                                   .arg(shown(path))
                                   .arg(patience.count() / 1000));
        QThread::msleep(200);
    }
}

const InstallStepView& stepView(InstallStep step)
{
    for (const InstallStepView& v : kSteps)
        if (v.step == step)
            return v;
    return kSteps[0];
}

QString installFailureText(const QString& reason)
{
    return QStringLiteral("Aconteceu um erro ao tentar atualizar o sistema") + QLatin1Char('\r') + reason;
}

QString restoreStateStatement(const QString& state)
{
    return QStringLiteral("UPDATE FARPARAMETROS SET FARPARAESTADO = ") + sqlQuote(state);
}

QString backupPathFor(const QString& editionPath)
{
    const QFileInfo f(editionPath);
    const QString suffix = f.suffix();
    const QString name = suffix.isEmpty() ? f.fileName() + QStringLiteral(".anterior")
                                          : f.completeBaseName() + QStringLiteral(".anterior.") + suffix;
    return f.absoluteDir().filePath(name);
}

QString temporaryPrefixFor(const QString& editionPath) { return hiddenPrefix(editionPath, "nova"); }

bool sameFile(const QString& a, const QString& b)
{
    std::error_code ec;
    const bool same = std::filesystem::equivalent(fsPath(a), fsPath(b), ec);
    return !ec && same;
}

InstallResult installNewEdition(Edition& edition, const InstallRequest& request, const InstallHooks& hooks)
{
    auto step = [&](InstallStep s) {
        // A signal before the swap stops the installation here; the edition
        // stays as it was.
        if (interruption::requested())
            throw InstallError(kInterrupted);
        if (hooks.step)
            hooks.step(s);
    };
    const bool first = !edition.db().isConnected();
    const QString openedPath = first ? request.target : edition.db().path();
    if (openedPath.isEmpty())
        throw InstallError(QStringLiteral("Nenhuma edição está aberta."));
    if (first && QFileInfo::exists(openedPath))
        throw InstallError(QStringLiteral("Já existe uma edição em %1.").arg(shown(openedPath)));
    if (first && !QDir().mkpath(QFileInfo(openedPath).absolutePath()))
        throw InstallError(
            QStringLiteral("Não foi possível criar a pasta %1.").arg(shown(QFileInfo(openedPath).absolutePath())));
    // The file itself, when the edition is reached through a link: the new
    // edition takes its place in its own folder and the link keeps working.
    const QString canonical = QFileInfo(openedPath).canonicalFilePath();
    const QString editionPath = canonical.isEmpty() ? openedPath : canonical;
    InstallResult result;
    result.currentNumber = edition.params().number;

    step(InstallStep::Checking);
    checkSource(request.source, editionPath);
    // One installation at a time on an edition: the other one is refused.
    const InstallLock lock(editionPath);
    // Another first installation may have ended while this one waited.
    if (first && QFileInfo::exists(editionPath))
        throw InstallError(QStringLiteral("Já existe uma edição em %1.").arg(shown(editionPath)));
    removeLeftovers(editionPath);

    TemporaryFile temporary;
    std::optional<Leftover> ownedCopy;
    {
        QTemporaryFile target(temporaryPrefixFor(editionPath) + QStringLiteral("XXXXXX"));
        target.setAutoRemove(false);
        errno = 0;
        if (!target.open())
            throw InstallError(
                QStringLiteral("Não foi possível criar um arquivo na pasta da edição (%1): %2")
                    .arg(shown(QFileInfo(editionPath).absolutePath()), fileFailureReason(target, errno)));
        temporary.own(target.fileName());
        ownedCopy.emplace(target.fileName());
        copyInto(request.source, target, hooks);
        target.close();
    }
    // The new edition gets the access rights of the one it replaces (a first
    // edition keeps the user's own: read and write for the user alone).
    if (!first)
        QFile::setPermissions(temporary.path(), QFileInfo(editionPath).permissions());
    checkHeader(temporary.path(), request.source);

    std::optional<MarkedEdition> marked;
    {
        EditionDatabase copy;
        const EditionParams incoming = checkEdition(copy, temporary.path(), request.source);
        checkWhole(temporary.path(), request.source);
        result.incomingNumber = incoming.number;
        if (result.currentNumber && result.incomingNumber && *result.incomingNumber < *result.currentNumber
            && !request.allowOlder) {
            if (!hooks.confirmOlder)
                throw InstallError(QStringLiteral("O arquivo %1 traz a edição %2, anterior à edição %3 em uso.")
                                       .arg(shown(request.source))
                                       .arg(*result.incomingNumber)
                                       .arg(*result.currentNumber));
            if (!hooks.confirmOlder(*result.currentNumber, *result.incomingNumber)) {
                result.outcome = InstallResult::Outcome::Declined;
                return result;
            }
        }

        step(InstallStep::Compiling);
        try {
            upgradeAfterNewEdition(copy);
            // The workstations of a served edition keep their rights (a
            // first edition has none to keep).
            if (!first)
                rights::grantAgain(copy, rights::grantedRights(edition.db()));
            // A previous edition installed again carries the mark it got
            // when it was replaced.
            if (!copy.markAtOpen().isEmpty())
                copy.markReplaced(QString());
        } catch (const DatabaseError& e) {
            throw InstallError(
                QStringLiteral("Não foi possível atualizar a estrutura da nova edição: %1").arg(e.message()));
        }

        step(InstallStep::Updating);
        // A first edition keeps its own state: there is no edition in use to
        // mark, to wait for or to take the state from.
        if (!first) {
            // From here on the edition in use takes no more writes: the
            // programs that have it open find the mark, and the writes
            // already under way end before the state is read and the file
            // replaced.
            marked.emplace(edition.db());
            waitForWriters(edition.db(), hooks);
        }
        // The state as it is now (another program may have saved one since
        // this installation began), unless the caller asked for another.
        QString state = request.state;
        try {
            if (!first) {
                const QString stored = readParams(edition.db()).state;
                if (request.state == edition.params().state)
                    state = stored;
            }
        } catch (const DatabaseError&) {
            // The state the caller gave.
        }
        try {
            if (!first)
                copy.execute(restoreStateStatement(state));
            copy.disconnect();
        } catch (const DatabaseError& e) {
            throw InstallError(QStringLiteral("Não foi possível gravar o estado na nova edição: %1").arg(e.message()));
        }
    }
    syncFile(temporary.path());

    // The new file is complete and checked: the edition's connection closes
    // and the new file takes the edition's name in one step.
    ReopenOnFailure reopen(edition, openedPath);
    if (first)
        reopen.disarm();
    try {
        edition.db().disconnect();
    } catch (const DatabaseError&) {
        // Detached all the same.
    }
    QString backupProblem;
    const QString previous = first ? QString() : keepPrevious(editionPath, &backupProblem);
    const Leftover ownedPrevious(previous);
    // The commit: a signal before it leaves the edition as it was; one after
    // it leaves the new edition installed, and the command says so.
    interruption::pauseForTest("instalacao-antes-da-troca");
    if (!interruption::beginCommit()) {
        if (!previous.isEmpty())
            QFile::remove(previous);
        throw InstallError(kInterrupted);
    }
    std::error_code ec;
    std::filesystem::rename(fsPath(temporary.path()), fsPath(editionPath), ec);
    interruption::endCommit(!ec, interruption::Commit::Result);
    if (ec) {
        if (!previous.isEmpty())
            QFile::remove(previous);
        throw InstallError(
            QStringLiteral("Não foi possível substituir a edição %1: %2").arg(shown(editionPath), reasonOf(ec)));
    }
    temporary.release();
    reopen.disarm();
    if (marked)
        marked->keep();
    syncFolder(editionPath);
    interruption::pauseForTest("instalacao-depois-da-troca");
    if (!previous.isEmpty()) {
        const QString backup = backupPathFor(editionPath);
        std::filesystem::rename(fsPath(previous), fsPath(backup), ec);
        if (ec) {
            QFile::remove(previous);
            backupProblem = reasonOf(ec);
        } else {
            result.backup = backup;
            syncFolder(backup);
        }
    }
    if (result.backup.isEmpty())
        result.backupProblem = backupProblem;
    if (hooks.step)
        hooks.step(InstallStep::Installed);

    if (hooks.step)
        hooks.step(InstallStep::Testing);
    try {
        edition.open(openedPath);
    } catch (const DatabaseError& e) {
        throw InstallError(QStringLiteral("A nova edição foi instalada em %1, mas não foi possível abri-la: %2")
                               .arg(shown(editionPath), e.message()));
    }
    if (edition.db().isConnected() && hooks.step)
        hooks.step(InstallStep::Connected);
    return result;
}

} // namespace farq::maintenance

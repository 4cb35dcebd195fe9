#include "maintenance/edition_install.h"

#include "catalogue/schema.h"
#include "catalogue/schema_upgrade.h"
#include "shell/database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryFile>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#ifdef Q_OS_UNIX
#include <fcntl.h>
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
    default: return QString::fromLocal8Bit(std::strerror(error));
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

// Leftovers of an installation that was cut off (the machine went down half
// way): temporary files of ours beside the edition.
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

// Copies the source into the open temporary file, every byte written and
// flushed to the disk.
void copyInto(const QString& source, QFile& target, const InstallHooks& hooks)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw InstallError(
            QStringLiteral("Não foi possível ler o arquivo %1: %2").arg(shown(source), in.errorString()));
    const qint64 size = in.size();
    auto copyFailed = [&](const QString& reason) {
        return InstallError(QStringLiteral("Não foi possível copiar o arquivo %1 para a pasta da edição (%2): %3")
                                .arg(shown(source), shown(QFileInfo(target.fileName()).absolutePath()), reason));
    };
    QByteArray block(kCopyBlock, Qt::Uninitialized);
    qint64 copied = 0;
    for (;;) {
        const qint64 got = in.read(block.data(), block.size());
        if (got < 0)
            throw copyFailed(QStringLiteral("erro de leitura: ") + in.errorString());
        if (got == 0)
            break;
        qint64 done = 0;
        while (done < got) {
            errno = 0;
            const qint64 n = hooks.write ? hooks.write(target, block.constData() + done, got - done)
                                         : target.write(block.constData() + done, got - done);
            if (n <= 0) {
                const int error = errno;
                throw copyFailed(error ? systemReason(error) : target.errorString());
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
        throw copyFailed(error ? systemReason(error) : target.errorString());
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
    if (!f.open(QIODevice::ReadOnly))
        throw InstallError(
            QStringLiteral("Não foi possível ler a cópia do arquivo %1: %2").arg(shown(source), f.errorString()));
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
                throw InstallError(QStringLiteral("O arquivo %1 está danificado ou incompleto (tabela %2): %3")
                                       .arg(shown(source), t, engineText(e)));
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
    if (!slot.open()) {
        *problem = slot.errorString();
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
    removeLeftovers(editionPath);

    TemporaryFile temporary;
    {
        QTemporaryFile target(temporaryPrefixFor(editionPath) + QStringLiteral("XXXXXX"));
        target.setAutoRemove(false);
        if (!target.open())
            throw InstallError(QStringLiteral("Não foi possível criar um arquivo na pasta da edição (%1): %2")
                                   .arg(shown(QFileInfo(editionPath).absolutePath()), target.errorString()));
        temporary.own(target.fileName());
        copyInto(request.source, target, hooks);
        target.close();
    }
    // The new edition gets the access rights of the one it replaces (a first
    // edition keeps the user's own: read and write for the user alone).
    if (!first)
        QFile::setPermissions(temporary.path(), QFileInfo(editionPath).permissions());
    checkHeader(temporary.path(), request.source);

    {
        EditionDatabase copy;
        const EditionParams incoming = checkEdition(copy, temporary.path(), request.source);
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
        } catch (const DatabaseError& e) {
            throw InstallError(
                QStringLiteral("Não foi possível atualizar a estrutura da nova edição: %1").arg(e.message()));
        }

        step(InstallStep::Updating);
        try {
            if (!first)
                copy.execute(restoreStateStatement(request.state));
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
    std::error_code ec;
    std::filesystem::rename(fsPath(temporary.path()), fsPath(editionPath), ec);
    if (ec) {
        if (!previous.isEmpty())
            QFile::remove(previous);
        throw InstallError(
            QStringLiteral("Não foi possível substituir a edição %1: %2").arg(shown(editionPath), reasonOf(ec)));
    }
    temporary.release();
    reopen.disarm();
    syncFolder(editionPath);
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
    step(InstallStep::Installed);

    step(InstallStep::Testing);
    try {
        edition.open(openedPath);
    } catch (const DatabaseError& e) {
        throw InstallError(QStringLiteral("A nova edição foi instalada em %1, mas não foi possível abri-la: %2")
                               .arg(shown(editionPath), e.message()));
    }
    if (edition.db().isConnected())
        step(InstallStep::Connected);
    return result;
}

} // namespace farq::maintenance

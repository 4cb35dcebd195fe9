#pragma once
// Files the program writes (price lists, .txt lists, PDFs) appear complete or
// not at all: the bytes go to a temporary file beside the target, which
// replaces the target only when every byte is written and flushed to the
// disk. On any failure the earlier file stays as it was and nothing temporary
// is left. Every writer goes through here, so one place refuses a target
// that must never be replaced: the open edition (by identity, however its
// name is spelt) and anything that is not a regular file (a FIFO, a device,
// a folder).
#include <QByteArray>
#include <QFileDevice>
#include <QIODevice>
#include <QString>

#include <memory>

namespace farq {

class Leftover;

// Writes the bytes to path. Returns an empty text, or the reason in
// Portuguese ("Não foi possível gravar o arquivo X: disco cheio").
QString writeFileAtomically(const QString& path, const QByteArray& bytes);

// The message of a failure to write path.
QString writeFailure(const QString& path, const QString& reason);

// The reason of a failed system call, in Portuguese ("disco cheio",
// "permissão negada"), for any errno value.
QString systemReason(int errnoValue);

// The reason of a failed operation on a file, in Portuguese: errnoValue when
// the failed call left one (read it at once after the call), else the kind
// of failure the file reports. Never the toolkit's English text.
QString fileFailureReason(const QFileDevice& file, int errnoValue);

// Removes the temporary file of every output file still being written, for
// an end of the process that runs no destructor (quickExit).
void removeUnfinishedFiles();

// Why path may not be written (the open edition, a FIFO, a device, a folder,
// a folder that does not exist), or an empty text.
QString refusedTarget(const QString& path);

// A file no writer may replace while this object lives: the database layer
// protects the edition file of every open connection. The file is known by
// its device and inode, so a symbolic link to it, a path through "..", or a
// hard link are refused as well.
class ProtectedFile {
public:
    ProtectedFile() = default;
    explicit ProtectedFile(const QString& path) { reset(path); }
    ~ProtectedFile() { reset(); }
    ProtectedFile(const ProtectedFile&) = delete;
    ProtectedFile& operator=(const ProtectedFile&) = delete;

    // Protects path instead (none when empty).
    void reset(const QString& path = QString());

private:
    int id_ = 0;
};

// A file written a piece at a time, as a device (the export writer streams
// a whole edition's price lines through it):
//
//     OutputFile file(path);
//     if (!file.open(QIODevice::WriteOnly)) return file.failure();
//     file.write(...);            // every write checked
//     if (!file.commit()) return file.failure();
//
// Nothing appears at path before commit() succeeds; the object removes its
// temporary file when it goes without a commit (an error, a cancel, an
// exception). The reason of the first failure stays in failure().
class OutputFile : public QIODevice {
public:
    explicit OutputFile(const QString& path);
    ~OutputFile() override;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    const QString& path() const { return path_; }

    // Checks the target (refusedTarget) and creates the temporary file.
    bool open(OpenMode mode) override;
    bool isSequential() const override { return true; }
    // Writes what is buffered, flushes it to the disk, checks the target
    // again and puts the file in its place. False, with failure(), when any
    // step fails; the earlier file is then as it was.
    bool commit();
    // Drops the temporary file; the target is untouched.
    void cancelWriting();
    // Ends the device: an uncommitted file is dropped.
    void close() override;

    // "Não foi possível gravar o arquivo X: motivo", empty while all is well.
    const QString& failure() const { return failure_; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override;

private:
    bool fail(const QString& reason);
    bool failErrno(int errnoValue) { return fail(systemReason(errnoValue)); }
    bool flushBuffer();
    bool putInPlace();
    void dropTemporary();
    static void forget(const QString& temporary);

    QString path_;      // as given, for messages
    QString target_;    // the file replaced at commit (links followed)
    QString temporary_; // beside the target
    int fd_ = -1;
    std::unique_ptr<Leftover> registered_; // the temporary file, for a run killed before its end
    QByteArray buffer_;
    QString failure_;
};

} // namespace farq

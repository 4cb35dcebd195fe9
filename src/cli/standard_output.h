#pragma once
// The command line's standard output as a device whose every write is
// checked: a full disk, a closed descriptor or a reader that went away are
// failures with their reason in Portuguese, never an exit of 0 with the
// output lost.
#include <QIODevice>
#include <QString>

namespace farq::cli {

// Gives every standard descriptor (0, 1, 2) that the process started without
// the null device, so that no file the program opens later (the edition
// among them) takes its number and receives what is meant for the terminal.
// Returns the descriptors that were closed, as bits (1 << fd).
int guardStandardDescriptors();

class StandardOutput : public QIODevice {
public:
    // closed: the descriptor was closed when the process started; the first
    // write then fails ("a saída padrão está fechada").
    explicit StandardOutput(int fd, bool closed = false);
    ~StandardOutput() override;

    bool isSequential() const override { return true; }
    // Closes the descriptor and checks that close too. False, with
    // failure(), when it or any earlier write failed.
    bool finish();
    // The reason of the first failure, in Portuguese, or an empty text.
    const QString& failure() const { return failure_; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override;

private:
    void fail(int errnoValue);

    int fd_;
    bool closedAtStart_;
    QString failure_;
};

// The message of a standard output that could not be written.
QString standardOutputFailure(const QString& reason);

} // namespace farq::cli

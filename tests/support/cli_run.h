#pragma once
// Runs the command-line companion (FARQ_CLI, or the one beside the test
// program) and collects what it gave back.
#include <QByteArray>
#include <QCoreApplication>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace farq::test {

struct CliRun {
    int code = -1; // -1 when the program did not end normally (a crash, an abort)
    QByteArray out;
    QString err;
};

inline CliRun runCli(const QStringList& args, int timeoutMs = 120000)
{
    QProcess p;
    p.start(qEnvironmentVariable("FARQ_CLI", QCoreApplication::applicationDirPath() + "/farmaquion-cli"), args);
    EXPECT_TRUE(p.waitForFinished(timeoutMs));
    CliRun r;
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

} // namespace farq::test

// Starts of the command line on an old edition: killed during the schema
// upgrade, the next start finishes it; two at once both succeed.
#include "support/cli_run.h"
#include "support/edition_fixture.h"
#include "support/upgrade_state.h"

#include <QFile>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

using namespace farq;

namespace {

QString cliProgram()
{
    return qEnvironmentVariable("FARQ_CLI", QCoreApplication::applicationDirPath() + "/farmaquion-cli");
}

} // namespace

TEST(CliStart, KilledDuringTheUpgradeTheNextStartFinishesIt)
{
    // Killed at moments spread over the start: before, during and after the
    // upgrade's statements.
    for (int delay = 40; delay <= 640; delay += 50) {
        SCOPED_TRACE(delay);
        const QString path = test::editionCopy(test::oldLayoutEdition());
        QProcess start;
        start.start(cliProgram(), {QStringLiteral("--banco"), path, QStringLiteral("estado")});
        ASSERT_TRUE(start.waitForStarted());
        QThread::msleep(delay);
        start.kill();
        ASSERT_TRUE(start.waitForFinished(30000));

        const test::CliRun next = test::runCli({QStringLiteral("--banco"), path, QStringLiteral("estado")});
        EXPECT_EQ(next.code, 0) << qPrintable(next.err);
        EXPECT_EQ(next.out, QByteArray("SP\n"));
        EXPECT_EQ(test::upgradeState(path), test::kUpgraded);
    }
}

TEST(CliStart, TwoStartsOnOneOldEditionBothSucceed)
{
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        const QString path = test::editionCopy(test::oldLayoutEdition());
        QProcess starts[2];
        for (QProcess& p : starts)
            p.start(cliProgram(), {QStringLiteral("--banco"), path, QStringLiteral("estado")});
        for (QProcess& p : starts) {
            ASSERT_TRUE(p.waitForFinished(120000));
            EXPECT_EQ(p.exitCode(), 0) << qPrintable(QString::fromUtf8(p.readAllStandardError()));
            EXPECT_EQ(p.readAllStandardOutput(), QByteArray("SP\n"));
        }
        EXPECT_EQ(test::upgradeState(path), test::kUpgraded);
    }
}

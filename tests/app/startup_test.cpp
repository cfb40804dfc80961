#include "support/Async.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

#include <csignal>

using namespace tarvo::test;

namespace {

// Starts the built program headless with its own empty home folder.
struct RunningApp {
    QTemporaryDir home;
    QProcess proc;
    QByteArray out;

    // `noSessionBus`: as on a headless machine, where no keyring can be reached.
    explicit RunningApp(bool noSessionBus = false) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (noSessionBus) {
            env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
            env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
        }
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.path() + QStringLiteral("/data"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/config"));
        proc.setProcessEnvironment(env);
        QObject::connect(&proc, &QProcess::readyReadStandardOutput, [this] { out += proc.readAllStandardOutput(); });
        proc.start(QStringLiteral(TARVO_BIN_DIR "/tarvotv"), {});
    }

    bool waitForLine(const QByteArray& text, int ms = 20000) {
        return waitUntil([&] { return out.contains(text) || proc.state() == QProcess::NotRunning; }, ms) &&
               out.contains(text);
    }

    bool waitForExit(int ms = 10000) {
        return waitUntil([&] { return proc.state() == QProcess::NotRunning; }, ms);
    }
};

} // namespace

class StartupExit : public ::testing::TestWithParam<int> {};

TEST_P(StartupExit, ShowsTheWindowAndExitsCleanlyOnSignal) {
    RunningApp app;
    ASSERT_TRUE(app.proc.waitForStarted(10000));
    ASSERT_TRUE(app.waitForLine("APP step=window result=shown")) << app.out.constData();
    EXPECT_TRUE(app.out.contains("APP step=toolkit version="));

    ::kill(pid_t(app.proc.processId()), GetParam());
    ASSERT_TRUE(app.waitForExit());
    app.out += app.proc.readAllStandardOutput();
    EXPECT_EQ(app.proc.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.proc.exitCode(), 0);
    EXPECT_TRUE(app.out.contains("APP step=exit status=0")) << app.out.constData();
}

INSTANTIATE_TEST_SUITE_P(Signals, StartupExit, ::testing::Values(SIGTERM, SIGINT));

TEST(StartupKeyring, WithoutASessionBusTheCrashUploadIsSkippedWithItsReasonAndTheWindowComesUp) {
    RunningApp app(true);
    ASSERT_TRUE(app.proc.waitForStarted(10000));
    ASSERT_TRUE(app.waitForLine("APP crash_upload=skipped")) << app.out.constData();
    EXPECT_TRUE(app.out.contains("APP keyring=none"));
    EXPECT_TRUE(app.out.contains("APP crash_upload=skipped reason=\"no session bus, so no keyring can be reached\""))
        << app.out.constData();
    ASSERT_TRUE(app.waitForLine("APP step=window result=shown")) << app.out.constData();
    ::kill(pid_t(app.proc.processId()), SIGTERM);
    ASSERT_TRUE(app.waitForExit());
    EXPECT_EQ(app.proc.exitCode(), 0);
}

/*
 * Runs the built program as a child process and judges it by the lines it prints and by how it
 * exits. A helper gives each run its own environment and home folder, collects standard output as
 * it arrives and lets a test wait for a given line. The tests cover a clean exit on a signal, a
 * start without a session bus, the demo option and two copies on one profile. A wait has to come
 * before a check on the output, because output is gathered only while the event loop runs.
 */
#include "support/Async.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>

using namespace tarvo::test;

namespace {

// Starts the built program headless with its own empty home folder (or the one given, shared
// with another run).
struct RunningApp {
    QTemporaryDir ownHome;
    // Declared after ownHome because its initialiser may read that folder's path, and members are
    // initialised in declaration order.
    QString home;
    QProcess proc;
    // Grows for the whole run, so a line printed before a wait begins is still found.
    QByteArray out;

    // `noSessionBus`: as on a headless machine, where no keyring can be reached.
    explicit RunningApp(bool noSessionBus = false, const QStringList& args = {}, const QString& homePath = {})
        : home(homePath.isEmpty() ? ownHome.path() : homePath) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (noSessionBus) {
            env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
            // Removing the address is not enough: D-Bus clients also look for a socket named bus
            // in the runtime folder, so that is pointed at the home folder, which has none.
            env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home);
        }
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
        proc.setProcessEnvironment(env);
        QObject::connect(&proc, &QProcess::readyReadStandardOutput, [this] { out += proc.readAllStandardOutput(); });
        proc.start(QStringLiteral(TARVO_BIN_DIR "/tarvotv"), args);
    }
    ~RunningApp() {
        if (proc.state() == QProcess::NotRunning) return;
        // Reached when a failed ASSERT left the test before the program was stopped; without it
        // the child would outlive the test.
        proc.kill();
        proc.waitForFinished(5000);
    }
    // The first-run notice as already acknowledged, so the start goes straight to the gate.
    static void noticeSeen(const QString& home) {
        // Must match the XDG_DATA_HOME the constructor sets, and the file must be written before
        // the program starts.
        const QString folder = home + QStringLiteral("/data/TarvoTV/TarvoTV");
        QDir().mkpath(folder);
        QFile f(folder + QStringLiteral("/preferences.json"));
        if (f.open(QIODevice::WriteOnly)) f.write(R"({"seen_disclaimer_v1":true})");
    }
    void stop() {
        ::kill(pid_t(proc.processId()), SIGTERM);
        waitForExit();
    }

    bool waitForLine(const QByteArray& text, int ms = 20000) {
        // The wait also ends when the process dies, so a crash fails at once instead of after the
        // full 20 seconds. The second check then tells a found line from an early exit.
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
    // Checked without a wait: this line has to be printed before the window line.
    EXPECT_TRUE(app.out.contains("APP step=toolkit version="));

    ::kill(pid_t(app.proc.processId()), GetParam());
    ASSERT_TRUE(app.waitForExit());
    // Picks up what is still buffered at the exit, so that the last line is not missed below.
    app.out += app.proc.readAllStandardOutput();
    EXPECT_EQ(app.proc.exitStatus(), QProcess::NormalExit);
    // A process killed by the signal itself would report CrashExit; code 0 shows that the program
    // handled it and ended its own run.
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

// The --demo option starts on the main scaffold with no playlist: the built-in demo catalogue.
TEST(StartupOptions, DemoStartsInDemoModeAndWithoutItOnboardingShows) {
    const struct {
        QStringList args;
        const char* gate;
    } cases[] = {{{QStringLiteral("--demo")}, "STARTUP gate=Scaffold"}, {{}, "STARTUP gate=Onboarding"}};
    for (const auto& c : cases) {
        // Each case gets a fresh profile, so nothing the demo run stored can change the gate of
        // the next one.
        QTemporaryDir home;
        RunningApp::noticeSeen(home.path());
        RunningApp app(true, c.args, home.path());
        ASSERT_TRUE(app.proc.waitForStarted(10000));
        ASSERT_TRUE(app.waitForLine(c.gate)) << app.out.constData();
        // Expected exactly when an argument was passed: true for --demo, false for the empty list.
        EXPECT_EQ(app.out.contains("APP demo=on"), !c.args.isEmpty()) << app.out.constData();
        app.stop();
    }
}

// Two copies on one profile: the second is told the first has it, at once; the first goes on.
TEST(StartupOptions, ASecondCopyOnTheSameProfileSaysItIsAlreadyOpen) {
    QTemporaryDir home;
    RunningApp::noticeSeen(home.path());
    RunningApp first(true, {}, home.path());
    // The first copy must be past its start before the second is launched, otherwise either could
    // get the profile.
    ASSERT_TRUE(first.waitForLine("STARTUP gate=Onboarding")) << first.out.constData();
    RunningApp second(true, {}, home.path());
    // The shorter limit of 8 seconds is part of the check: the second copy may not sit waiting for
    // the first.
    ASSERT_TRUE(second.waitForLine("STARTUP gate=Error", 8000)) << second.out.constData();
    // The message names the process id of the first copy, which proves that the holder was
    // identified.
    EXPECT_TRUE(second.out.contains("DB in_use_by=" + QByteArray::number(first.proc.processId())))
        << second.out.constData();
    EXPECT_FALSE(first.out.contains("gate=Error")) << first.out.constData();
    second.stop();
    first.stop();
    EXPECT_EQ(first.proc.exitCode(), 0);
}

/*
 * Runs the start-up sequence against recording services on a fake clock and checks its order, its
 * fallbacks and its way out. The service overrides write what they are asked to do into one call
 * list, so the order of that list is the order of start-up. Steps that take time finish when a
 * test advances the clock, which lets a test look at the state after hand-over while the slow
 * device id is still pending. Exit steps, app version and log sink are process-wide, so the
 * fixture resets them around each test, and a test that runs several sequences also clears the
 * exit steps in between.
 */
#include "StartupSequence.h"

#include "core/DesktopExit.h"
#include "core/utils/Log.h"
#include "support/Async.h"
#include "support/FakeClock.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <stdexcept>

using namespace tarvo;
using namespace tarvo::test;

namespace {

// Records every call; each awaited step takes 10 ms of fake time, the device id 5 s.
class RecordingServices final : public app::StartupServices {
public:
    QStringList calls;
    app::DeviceClass device;
    app::PackageInfo package{QStringLiteral("2.4.0"), QStringLiteral("57")};
    bool packageFails{false};
    bool deviceIdFails{false};
    bool recorderFails{false};
    std::optional<QString> vodScope;
    // Stays empty unless limitImageCache was called, so a test can tell "no limit applied" from a
    // limit with particular values.
    std::optional<app::ImageCacheLimits> limits;
    QStringList notes;
    // Empty both before runApp and after a runApp without a scope; the "run-app" entry in calls is
    // what tells the two apart.
    std::optional<QString> ranWithScope;

    // The task starts running when called, so "begin" is recorded at once and "end" only after the
    // clock has passed ms. The name is taken by value because the coroutine still needs it after
    // the caller's temporary is gone.
    QCoro::Task<> timed(QString name, qint64 ms = 10) {
        calls << QStringLiteral("begin ") + name;
        co_await sleepFor(ms);
        calls << QStringLiteral("end ") + name;
    }
    QCoro::Task<> initCrashLog() override { return timed(QStringLiteral("crash-log")); }
    QCoro::Task<> initDeviceFacts() override { return timed(QStringLiteral("device-facts")); }
    QCoro::Task<> loadBetaFlag() override { return timed(QStringLiteral("beta-flag")); }
    QCoro::Task<> loadDeviceName() override { return timed(QStringLiteral("device-name")); }
    QCoro::Task<std::optional<QString>> loadVodScope() override {
        QCoro::Task<> t = timed(QStringLiteral("vod-scope"));
        co_await std::move(t);
        co_return vodScope;
    }
    QCoro::Task<> loadThemeChoice() override { return timed(QStringLiteral("palette")); }
    QCoro::Task<> loadClockFormat() override { return timed(QStringLiteral("clock-format")); }
    QCoro::Task<> loadPlaybackDiag() override { return timed(QStringLiteral("playback-diag")); }
    QCoro::Task<> initLineArbiter() override { return timed(QStringLiteral("line-arbiter")); }
    app::DeviceClass deviceClass() override { return device; }
    // Keeps the kind and drops the message text, so the tests do not depend on its wording.
    void recordCrashNote(const QString& kind, const QString&) override { notes << kind; }
    void limitImageCache(const app::ImageCacheLimits& l) override { limits = l; }
    void watchMemoryPressure() override { calls << QStringLiteral("memory-observer"); }
    void initMediaLibrary() override { calls << QStringLiteral("media-library"); }
    QCoro::Task<app::PackageInfo> packageInfo() override {
        QCoro::Task<> t = timed(QStringLiteral("package-info"));
        co_await std::move(t);
        // Thrown after the wait, so the failure reaches the sequence at its co_await, as a real
        // query that fails late would.
        if (packageFails) throw std::runtime_error("no package query");
        co_return package;
    }
    QCoro::Task<QString> rawDeviceId() override {
        // Far longer than the 200 ms the tests advance to reach hand-over: a sequence that awaited
        // the id before running the app would not have handed over by then.
        QCoro::Task<> t = timed(QStringLiteral("device-id"), 5000);
        co_await std::move(t);
        if (deviceIdFails) throw std::runtime_error("offline");
        co_return QStringLiteral("ABCDEF012345");
    }
    QCoro::Task<> flushCrashLog(QString version, QString id) override {
        calls << QStringLiteral("flush ") + version + QLatin1Char(' ') + id;
        co_return;
    }
    // Calls the runner synchronously and catches nothing, so whatever the runner records lands
    // right after "error-capture".
    bool runGuarded(const std::function<void()>& runner) override {
        calls << QStringLiteral("error-capture");
        runner();
        return true;
    }
    void loadChannelLogoCache() override { calls << QStringLiteral("logo-cache"); }
    QCoro::Task<> initRecorder() override {
        calls << QStringLiteral("recorder-init");
        // Inside a coroutine the exception is stored in the task and rethrown where it is awaited,
        // not at the call.
        if (recorderFails) throw std::logic_error("no schedule");
        co_return;
    }
    QCoro::Task<> disposeRecorder() override {
        calls << QStringLiteral("recorder-dispose");
        co_return;
    }
    QCoro::Task<> exitNow() override {
        calls << QStringLiteral("exit-now");
        co_return;
    }
    void runApp(std::optional<QString> scope) override {
        calls << QStringLiteral("run-app");
        ranWithScope = scope;
    }
};

struct SequenceTest : ::testing::Test {
    ScopedFakeClock clock;
    RecordingServices services;
    QStringList lines;
    void SetUp() override {
        DesktopExit::reset();
        app::resetAppInfo();
        // The sink captures this fixture, so TearDown has to remove it before lines is destroyed.
        log::setSink([this](const QString& l) { lines << l; });
    }
    void TearDown() override {
        log::setSink(nullptr);
        DesktopExit::reset();
        app::resetAppInfo();
    }
    // Runs the clock until no timer is left, which includes the 5 s device id, so the upload or
    // its failure has also happened on return. The ASSERT leaves only this helper; the calling
    // test goes on after a failure.
    void runToEnd(app::StartupSequence& seq) {
        QCoro::Task<> t = seq.run();
        clock->runUntilIdle();
        QCoreApplication::processEvents();
        ASSERT_TRUE(seq.handedOver());
    }
};

} // namespace

TEST_F(SequenceTest, AwaitsEachStepInTheDocumentedOrderAndLeavesTheUploadBehind) {
    services.vodScope = QStringLiteral("pl-7");
    app::StartupSequence seq(services);
    QCoro::Task<> t = seq.run();
    // The first step is under way and nothing after it has started.
    EXPECT_EQ(services.calls, QStringList{QStringLiteral("begin crash-log")});
    // Enough time for every awaited step, not for the device id.
    clock->advance(200);
    QCoreApplication::processEvents();

    // Strict begin/end pairs show that no awaited step overlaps the next. "begin device-id" has no
    // "end" before "run-app", which shows the upload is started but not waited for. The ten
    // awaited steps need 10 * 10 = 100 ms of the 200 given.
    const QStringList expected = {"begin crash-log",    "end crash-log",      "begin device-facts",
                                  "end device-facts",   "begin beta-flag",    "end beta-flag",
                                  "begin device-name",  "end device-name",    "begin vod-scope",
                                  "end vod-scope",      "begin palette",      "end palette",
                                  "begin clock-format", "end clock-format",   "begin playback-diag",
                                  "end playback-diag",  "begin line-arbiter", "end line-arbiter",
                                  "memory-observer",    "media-library",      "begin package-info",
                                  "end package-info",   "begin device-id",    "error-capture",
                                  "logo-cache",         "recorder-init",      "run-app"};
    EXPECT_EQ(services.calls, expected);
    EXPECT_EQ(services.ranWithScope, std::optional<QString>(QStringLiteral("pl-7")));
    EXPECT_EQ(app::appVersion(), QStringLiteral("2.4.0"));
    EXPECT_EQ(app::appBuildNumber(), 57);

    // The upload finishes later, with the version that start-up settled on.
    clock->advance(5000);
    // The id is asked for at about 100 ms and is due at about 5100 ms; the clock now stands at
    // 5200.
    QCoreApplication::processEvents();
    EXPECT_EQ(services.calls.last(), QStringLiteral("flush 2.4.0 ABCDEF012345"));
}

// Version and build fall back separately: an empty version becomes 1.0.0 while build 12 is kept,
// and "12b" gives 0, not 12, while the version is kept. When the query throws, both fall back,
// although the package holds 3.0.1 and 77.
TEST_F(SequenceTest, PackageInformationRules) {
    const struct {
        const char* version;
        const char* build;
        bool fails;
        const char* wantVersion;
        int wantBuild;
    } cases[] = {{"3.0.1", "120", false, "3.0.1", 120},
                 {"", "12", false, "1.0.0", 12},
                 {"3.0.1", "12b", false, "3.0.1", 0},
                 {"3.0.1", "", false, "3.0.1", 0},
                 {"3.0.1", "77", true, "1.0.0", 0}};
    for (const auto& c : cases) {
        app::resetAppInfo();
        RecordingServices s;
        s.package = {QString::fromLatin1(c.version), QString::fromLatin1(c.build)};
        s.packageFails = c.fails;
        app::StartupSequence seq(s);
        QCoro::Task<> t = seq.run();
        clock->advance(200);
        QCoreApplication::processEvents();
        ASSERT_TRUE(seq.handedOver());
        EXPECT_EQ(app::appVersion(), QString::fromLatin1(c.wantVersion)) << c.version << "/" << c.build;
        EXPECT_EQ(app::appBuildNumber(), c.wantBuild) << c.version << "/" << c.build;
        // A finished start-up registers an exit step that reaches this round's services, so it is
        // dropped before they go out of scope.
        DesktopExit::reset();
    }
}

TEST_F(SequenceTest, ImageCacheLimitsAndTheTvNoteOnlyWhereTheyApply) {
    EXPECT_EQ(app::imageCacheLimitsFor({}), std::nullopt);
    EXPECT_EQ(app::imageCacheLimitsFor({true, false, false}), (app::ImageCacheLimits{25'165'824, 60}));
    EXPECT_EQ(app::imageCacheLimitsFor({false, true, false}), (app::ImageCacheLimits{50'331'648, 150}));
    // With both flags set the first one decides, giving the smaller limits.
    EXPECT_EQ(app::imageCacheLimitsFor({true, true, false}), (app::ImageCacheLimits{25'165'824, 60}));

    {
        app::StartupSequence seq(services);
        runToEnd(seq);
        EXPECT_FALSE(services.limits.has_value());
        EXPECT_TRUE(services.notes.isEmpty());
    }
    DesktopExit::reset();
    RecordingServices tv;
    // The third flag adds the note and leaves the limits as the second flag alone sets them.
    tv.device = {false, true, true};
    app::StartupSequence seq(tv);
    QCoro::Task<> t = seq.run();
    clock->runUntilIdle();
    EXPECT_EQ(tv.notes, QStringList{app::kTvDetectFailedKind});
    EXPECT_EQ(tv.limits, (app::ImageCacheLimits{50'331'648, 150}));
}

// Both failures are logged and start-up still reaches the app. The device id's line carries the
// exception's text, "offline", while the recorder's carries the exception's type and not its "no
// schedule" text.
TEST_F(SequenceTest, FailingDeviceIdAndRecorderDoNotStopStartUp) {
    services.deviceIdFails = true;
    services.recorderFails = true;
    app::StartupSequence seq(services);
    runToEnd(seq);
    EXPECT_TRUE(services.calls.contains(QStringLiteral("run-app")));
    EXPECT_FALSE(services.calls.filter(QStringLiteral("flush")).size());
    // The skipped upload says why, so a missing keyring shows in the log.
    EXPECT_TRUE(lines.contains(QStringLiteral("APP crash_upload=skipped reason=offline")))
        << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("PcRecorder.init failed: std::logic_error")))
        << lines.join('\n').toStdString();
}

TEST_F(SequenceTest, ClosingDisposesTheRecorderThenExits) {
    app::StartupSequence seq(services);
    runToEnd(seq);
    EXPECT_EQ(DesktopExit::stepCount(), 1);
    // Drops the start-up entries, so the comparison below sees just what closing did, in order.
    services.calls.clear();
    QCoro::Task<ExitAnswer> closing = DesktopExit::handleExitRequest();
    clock->runUntilIdle();
    QCoreApplication::processEvents();
    EXPECT_EQ(services.calls, (QStringList{QStringLiteral("recorder-dispose"), QStringLiteral("exit-now")}));
}

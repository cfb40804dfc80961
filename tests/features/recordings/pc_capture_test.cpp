// Recording a transport stream over HTTP from a loopback provider: how a capture ends (a source
// that refuses, one that only repeats a filler, a full drive, a closed window), the pauses
// between connections, reconnecting after a stall or a drop, redirects, and the headers its
// requests carry.

#include "features/recordings/pc/PcCapture.h"
#include "features/recordings/pc/PcFiles.h"

#include "CaptureDriver.h"
#include "core/BuildConfig.h"
#include "core/Preferences.h"
#include "fakes/FakeTsSource.h"
#include "support/Async.h"
#include "support/FakeClock.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace tarvo;
using namespace tarvo::recordings;
using namespace tarvo::test;
using namespace Qt::Literals::StringLiterals;

namespace {

constexpr qint64 kGiB = 1024LL * 1024 * 1024;
constexpr qint64 kMiB = 1024LL * 1024;

// Each test follows one path. `row` and `capture` build the recording, `start` runs it and stores
// its result in `end`, and the test then moves the clock or calls `stop()`. The capture reads the
// fixture's members while it runs, so a test steers it by changing `space` or the clock. Tests
// that loop over cases share one folder, one log and one `end`, and must put these back in order
// themselves.
struct CaptureTest : ::testing::Test {
    ScopedFakeClock clock;
    QTemporaryDir dir;
    RecorderLog log;
    // The capture asks for this through a callback, so a new value set in the middle of a test is
    // what the next reading returns.
    std::optional<PcDiskSpace> space = PcDiskSpace{100 * kGiB, 200 * kGiB};
    PcRecorderLimits limits;
    std::optional<PcCaptureEnd> end;
    // Taken once, after `clock` has been constructed above, and fixed from then on. The part's
    // name is built from it, so `firstPart()` still finds the file after the clock has moved.
    const qint64 startMs = clock->nowMs();

    // The window opens at the fake present and lasts an hour unless told otherwise. Id 7 is the
    // "#7" the tests look for in the log.
    PcRecordingRow row(const QString& url, qint64 durationMs = 3'600'000) const {
        return {.id = 7, .title = u"News"_s, .url = url, .startAtMs = startMs, .durationMs = durationMs};
    }
    std::unique_ptr<PcCapture> capture(const PcRecordingRow& r, QMap<QString, QString> headers = {},
                                       QString folder = {}) {
        // The lambda holds `this` and returns `space` as it is at each call. An empty folder
        // stands for the temporary one.
        return std::make_unique<PcCapture>([this](const QString&) { return space; },
                                           folder.isEmpty() ? dir.path() : folder, r, limits, std::move(headers));
    }
    // Starts the capture and drives it until `done`, or to its end without one.
    QCoro::Task<> start(PcCapture& c) { return collectCaptureEnd(&c, &end); }
    // Call it after `start`, since nothing else fills `end`. It suits captures that end by
    // themselves: the clock moves only during pauses, so a connection held open would keep it
    // waiting until the limit. In a loop `end` must be reset first, or the previous case's result
    // satisfies it at once.
    bool driveToEnd(PcCapture& c) {
        return driveCapture(*clock, c, [&] { return end.has_value(); });
    }
    // Index 0 is the first part. The title and start are the same for every plain `row()`, so
    // successive cases in one test write to the same path.
    QString firstPart() const { return pcPartPath(dir.path(), u"News"_s, startMs, 0); }
    QStringList files() const { return QDir(dir.path()).entryList(QDir::Files); }
};

TEST_F(CaptureTest, ASourceThatRefusesEveryConnectionIsGivenUpAfterTenWithGrowingPauses) {
    FakeTsSource source({FakeTsAnswer::refusal(404)});
    auto c = capture(row(source.streamUrl()));
    auto running = start(*c);
    ASSERT_TRUE(driveToEnd(*c));
    EXPECT_EQ(*end, PcCaptureEnd::unavailable);
    ASSERT_EQ(source.connections(), 10);
    // 3 s after each failure, and from the second empty answer on n × 5 s more.
    const auto times = source.connectionTimesMs();
    std::vector<long long> gaps;
    // Whole seconds between neighbouring connections: ten connections give nine gaps.
    for (size_t i = 1; i < times.size(); ++i) gaps.push_back((times[i] - times[i - 1]) / 1000);
    // After the first failure the gap is 3 s, after the second 3 + 2 × 5 = 13 s, and after the
    // ninth 3 + 9 × 5 = 48 s. The tenth failure ends the capture, so no gap follows it.
    EXPECT_EQ(gaps, (std::vector<long long>{3, 13, 18, 23, 28, 33, 38, 43, 48}));
    // The tenth failure is logged as "reconnecting" too, before the line that gives up.
    EXPECT_EQ(log.count(u"PC-REC: #7: stream error (http: HTTP 404); reconnecting"_s), 10);
    EXPECT_TRUE(log.has(u"#7: 10x zero-byte — giving up"_s));
    EXPECT_TRUE(files().isEmpty());
    EXPECT_EQ(c->writtenBytes(), 0);
}

TEST_F(CaptureTest, StoppingDuringAPauseEndsItAtOnce) {
    FakeTsSource source({FakeTsAnswer::refusal(503)});
    auto c = capture(row(source.streamUrl()));
    auto running = start(*c);
    // `driveCapture` tests the condition before it moves the clock, so it returns with the third
    // pause (18 s) still to run.
    ASSERT_TRUE(driveCapture(*clock, *c, [&] { return source.connections() == 3 && c->pausing(); }));
    const qint64 at = clock->nowMs();
    c->stop();
    ASSERT_TRUE(waitUntil([&] { return end.has_value(); }));
    EXPECT_EQ(*end, PcCaptureEnd::nothingRecorded);
    // `waitUntil` leaves the fake clock alone, so the end can only have come from `stop()` and not
    // from the pause running out.
    EXPECT_EQ(clock->nowMs(), at);
    EXPECT_EQ(source.connections(), 3);
}

// The same non-zero size three times in a row ends the recording. What the capture recorded is
// deleted only when it is nothing but those answers.
TEST_F(CaptureTest, RepeatedAnswersOfOneSizeEndTheRecordingAndOnlyAFillerAloneIsDeleted) {
    // The filler is 1,000 packets of 188 bytes. `real` comes to 940,094 bytes, the number the
    // second case expects in the log.
    constexpr qint64 filler = 188'000;
    constexpr qint64 real = 5 * 188'000 + 94; // not a whole packet: no size alike
    struct Case {
        const char* name;
        std::vector<FakeTsAnswer> script;
        qint64 earlierBytes; // already in the first part when the capture begins
        PcCaptureEnd end;
        qint64 keptBytes; // -1: no part file left
        const char* logged;
    };
    // The source goes on repeating the last answer of its script, so one filler entry is enough
    // for three equal answers. In the last case the different answer in the middle breaks the run:
    // there are four fillers but never three in a row, and the refusals that follow end the
    // capture instead.
    const std::vector<Case> cases{
        {"only the filler",
         {FakeTsAnswer::stream(filler)},
         0,
         PcCaptureEnd::notBroadcasting,
         -1,
         "same 188000 B response 3x — source is not broadcasting; stopping"},
        {"the filler after a real recording",
         {FakeTsAnswer::stream(real), FakeTsAnswer::stream(filler)},
         0,
         PcCaptureEnd::notBroadcasting,
         real + 3 * filler,
         "kept — 940094 B were recorded before the repeats"},
        {"the filler continuing an earlier recording",
         {FakeTsAnswer::stream(filler)},
         1'000,
         PcCaptureEnd::notBroadcasting,
         1'000 + 3 * filler,
         "kept — it continues an earlier recording"},
        {"two alike, another, two alike again",
         {FakeTsAnswer::stream(filler), FakeTsAnswer::stream(filler), FakeTsAnswer::stream(real),
          FakeTsAnswer::stream(filler), FakeTsAnswer::stream(filler), FakeTsAnswer::refusal(404)},
         0,
         PcCaptureEnd::unavailable,
         4 * filler + real,
         "10x zero-byte — giving up"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // A part left by the case before would look like an earlier recording and change whether
        // the filler is kept. The folder itself goes too, so it has to be made again.
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path());
        end.reset();
        // The file is closed at the end of this block, so its bytes are on disk before the capture
        // looks at the part.
        if (k.earlierBytes > 0) {
            QFile earlier(firstPart());
            ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
            earlier.write(QByteArray(qsizetype(k.earlierBytes), 'x'));
        }
        FakeTsSource source(k.script);
        auto c = capture(row(source.streamUrl()));
        auto running = start(*c);
        ASSERT_TRUE(driveToEnd(*c));
        EXPECT_EQ(*end, k.end);
        // The log is not emptied between cases, so each case looks for a text of its own.
        EXPECT_TRUE(log.has(QString::fromUtf8(k.logged)));
        if (k.keptBytes < 0) {
            EXPECT_TRUE(files().isEmpty()) << files().join(u' ').toStdString();
        } else {
            EXPECT_EQ(QFileInfo(firstPart()).size(), k.keptBytes);
        }
    }
}

// The first answer promises four times what it sends and then falls silent, so only the idle limit
// can end that connection.
TEST_F(CaptureTest, AStreamThatStallsPastTheIdleLimitIsReconnectedAfterThePause) {
    constexpr qint64 first = 64 * 1024;
    constexpr qint64 second = 188 * 700;
    FakeTsSource source({FakeTsAnswer::stall(first, 4 * first), FakeTsAnswer::stream(second)});
    auto c = capture(row(source.streamUrl()));
    auto running = start(*c);
    ASSERT_TRUE(waitUntil([&] { return c->writtenBytes() == first; }));
    // Moved by hand, because `driveCapture` advances the clock only during pauses and a silent
    // connection is not one.
    clock->advance(limits.idleTimeoutMs);
    ASSERT_TRUE(driveCapture(*clock, *c, [&] { return c->writtenBytes() == first + second; }));
    c->stop();
    ASSERT_TRUE(waitUntil([&] { return end.has_value(); }));
    EXPECT_EQ(*end, PcCaptureEnd::saved);
    EXPECT_TRUE(log.has(u"#7: stream error (timeout); reconnecting"_s));
    const auto times = source.connectionTimesMs();
    ASSERT_GE(times.size(), 2U);
    // The clock moved only twice between the two requests, by the idle limit and by the pause. The
    // first connection brought data, so no back-off for empty answers is added.
    EXPECT_EQ(times[1] - times[0], limits.idleTimeoutMs + limits.errorPauseMs);
    // The part holds what arrived before the stall, followed directly by the whole second answer.
    EXPECT_EQ(fileBytes(firstPart()), FakeTsSource::bodyOf(0, 4 * first).left(first) + FakeTsSource::bodyOf(1, second));
}

// A connection that drops part-way is retried after the error pause; what both connections
// brought lands in one part, and the window's end closes the recording as saved.
TEST_F(CaptureTest, ADroppedConnectionIsResumedAndTheWindowEndSavesTheRecording) {
    limits.idleTimeoutMs = 10 * 60 * 1000; // the second answer stalls until the window ends
    FakeTsSource source({FakeTsAnswer::drop(94'000, 188'000), FakeTsAnswer::stall(47'000, 188'000)});
    auto c = capture(row(source.streamUrl(), 60'000));
    auto running = start(*c);
    ASSERT_TRUE(driveCapture(*clock, *c, [&] { return c->writtenBytes() == 94'000 + 47'000; }));
    // The error pause has already used some of the 60 s window, so this step goes past its end.
    // The idle limit, raised to ten minutes, is not reached, which leaves the window as the reason
    // for the end.
    clock->advance(60'000);
    ASSERT_TRUE(waitUntil([&] { return end.has_value(); }));
    EXPECT_EQ(*end, PcCaptureEnd::saved);
    EXPECT_TRUE(log.has(u"#7: stream error (socket: "_s));
    // When the source closes early the network layer may ask once more at once on its own (that
    // answer is dropped, and the reply ends short of its length); the recorder's own retry comes
    // after the error pause.
    const auto times = source.connectionTimesMs();
    ASSERT_GE(times.size(), 2U);
    EXPECT_EQ(times.back() - times.front(), limits.errorPauseMs);
    // The body depends on the connection's number. If the network layer asked once more, the bytes
    // kept are those of connection 2 and not 1, so the last index is used.
    EXPECT_EQ(fileBytes(firstPart()), FakeTsSource::bodyOf(0, 188'000).left(94'000) +
                                          FakeTsSource::bodyOf(int(times.size()) - 1, 188'000).left(47'000));
}

// A part that cannot be written fails the connection like a network failure: logged with the
// file's reason, paused, retried, and counted as empty when nothing was written.
TEST_F(CaptureTest, APartFileThatCannotBeWrittenFailsTheConnectionAndIsRetried) {
    ASSERT_TRUE(QDir().mkpath(firstPart())); // a folder where the part should be
    FakeTsSource source({FakeTsAnswer::stream(188 * 100)});
    auto c = capture(row(source.streamUrl()));
    auto running = start(*c);
    ASSERT_TRUE(driveCapture(*clock, *c, [&] { return source.connections() == 3; }));
    c->stop();
    ASSERT_TRUE(waitUntil([&] { return end.has_value(); }));
    EXPECT_EQ(*end, PcCaptureEnd::nothingRecorded);
    // Two failures must have been logged for a third connection to exist. The third may be stopped
    // before its own failure is logged, so the count is a minimum.
    EXPECT_GE(log.count(u"#7: stream error (file: "_s), 2);
    const auto times = source.connectionTimesMs();
    EXPECT_EQ(times[1] - times[0], limits.errorPauseMs);                                    // the error pause
    // This is the second empty answer in a row, hence two steps: with a 3 s pause and 5 s steps,
    // 13 s.
    EXPECT_EQ(times[2] - times[1], limits.errorPauseMs + 2 * limits.zeroByteBackoffStepMs); // and the back-off
}

TEST_F(CaptureTest, RedirectsAreFollowedFiveTimesAndToWebAddressesOnly) {
    constexpr qint64 bytes = 188 * 500;
    FakeTsSource source({FakeTsAnswer::stream(bytes)});
    struct Case {
        const char* name;
        QString url;
        const char* failure; // none: the stream is recorded
    };
    const std::vector<Case> cases{
        {"one redirect", source.redirectChainUrl(1), nullptr},
        {"five redirects", source.redirectChainUrl(5), nullptr},
        {"six redirects", source.redirectChainUrl(6), "stream error (http: more than 5 redirects)"},
        {"a redirect to a file", source.redirectUrl("file:///etc/hostname"),
         "stream error (http: refused a non-web address (file))"},
        {"a redirect to data", source.redirectUrl("data:video/mp2t;base64,R0dHRw=="),
         "stream error (http: refused a non-web address (data))"},
        {"a file address", u"file:///etc/hostname"_s, "stream error (http: refused a non-web address (file))"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        end.reset();
        // One source serves all the cases, so its count is compared with the value before this
        // one.
        const int before = source.connections();
        auto c = capture(row(k.url));
        auto running = start(*c);
        const QString failure = k.failure ? QString::fromUtf8(k.failure) : QString();
        // Only real time passes here. After the failure or the finished stream the capture stays
        // in its first pause, and no second request blurs the count below.
        ASSERT_TRUE(waitUntil([&] { return k.failure ? log.has(failure) : c->writtenBytes() == bytes; }));
        c->stop();
        ASSERT_TRUE(waitUntil([&] { return end.has_value(); }));
        EXPECT_EQ(*end, k.failure ? PcCaptureEnd::nothingRecorded : PcCaptureEnd::saved);
        // The redirect hops are not counted, only requests that reach the stream itself. Six hops
        // therefore give 0 and five give 1.
        EXPECT_EQ(source.connections() - before, k.failure ? 0 : 1);
        // The next case uses the same part name and must not find this one's bytes.
        QFile::remove(firstPart());
    }
}

TEST_F(CaptureTest, ACaptureThatCannotBeginSaysWhy) {
    FakeTsSource source;
    // A plain file where a parent folder is needed: `blocker/rec` cannot be created beneath it.
    QFile blocker(dir.filePath(u"blocker"_s));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    struct Case {
        const char* name;
        QString folder;
        std::optional<PcDiskSpace> space;
        qint64 startOffsetMs; // of the row's start from now
        bool stopFirst;
        PcCaptureEnd end;
        const char* logged;
    };
    // The second case is one byte short of 900 MiB. In the third the hour-long window began 1 h 5
    // min 30 s ago, so it closed 5.5 minutes ago, which the log gives as whole minutes, "5m". The
    // last two are stopped before they run and must end as `nothingRecorded`, even with no reading
    // of the drive.
    const std::vector<Case> cases{
        {"the folder cannot be made", dir.filePath(u"blocker/rec"_s), space, 0, false, PcCaptureEnd::noStorage,
         "#7: no recordings folder (file: "},
        {"under 900 MiB free",
         {},
         PcDiskSpace{900 * kMiB - 1, 200 * kGiB},
         0,
         false,
         PcCaptureEnd::noStorage,
         "#7: not enough free space to start"},
        {"the window closed",
         {},
         space,
         -(3'600'000 + 5 * 60'000 + 30'000),
         false,
         PcCaptureEnd::missed,
         "#7: MISSED — window closed 5m ago (the PC was off or asleep, or TarvoTV was closed)"},
        {"stopped before it began", {}, space, 0, true, PcCaptureEnd::nothingRecorded, nullptr},
        {"no reading of the drive", {}, std::nullopt, 0, true, PcCaptureEnd::nothingRecorded, nullptr},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        end.reset();
        space = k.space;
        PcRecordingRow r = row(source.streamUrl());
        r.startAtMs += k.startOffsetMs;
        auto c = capture(r, {}, k.folder);
        // The stop comes before `run()` and must still count once it starts.
        if (k.stopFirst) c->stop();
        auto running = start(*c);
        ASSERT_TRUE(waitUntil([&] { return end.has_value(); }));
        EXPECT_EQ(*end, k.end);
        if (k.logged) {
            EXPECT_TRUE(log.has(QString::fromUtf8(k.logged)));
        }
    }
    // Every case has to be settled before the first request is sent.
    EXPECT_EQ(source.connections(), 0);
}

TEST_F(CaptureTest, FreeSpaceUnderTheStopThresholdEndsTheRecordingAtTheNextTest) {
    // 200 chunks, 20 ms apart, take about 4 s of real time. Data must still be arriving after the
    // clock is moved, because the drive is tested as chunks come in.
    FakeTsSource source({FakeTsAnswer{.bytes = 188 * 20'000, .chunkSize = 188 * 100, .chunkDelayMs = 20}});
    auto c = capture(row(source.streamUrl()));
    auto running = start(*c);
    ASSERT_TRUE(waitUntil([&] { return c->writtenBytes() > 0; }));
    // Changed only once bytes are written, so the capture has started with plenty of room.
    space = PcDiskSpace{590 * kMiB, 200 * kGiB};
    // The drive was read at the first chunk: the next reading comes 10 s later.
    ASSERT_TRUE(waitUntil([&] { return c->writtenBytes() > 188 * 1'000; }));
    // Over a thousand packets came in with the drive already low, yet the capture runs on: the
    // reading depends on the clock, not on the amount received.
    EXPECT_FALSE(end.has_value());
    clock->advance(limits.spaceRecheckMs);
    ASSERT_TRUE(waitUntil([&] { return end.has_value(); }));
    EXPECT_EQ(*end, PcCaptureEnd::storageFull);
    EXPECT_TRUE(log.has(u"#7: low storage (590 MB free) — stopping, 0 MB saved"_s));
    // Running out of space keeps what was recorded, and the file holds every byte that was
    // counted.
    EXPECT_EQ(QFileInfo(firstPart()).size(), c->writtenBytes());
    EXPECT_EQ(source.connections(), 1);
}

TEST_F(CaptureTest, RequestsCarryTheRecordingsUserAgentAndTheChannelsOwnHeaders) {
    auto prefs = Preferences::inMemory();
    // The preferences are installed for the whole process, and `prefs` has to outlive that use.
    // The last line of the test takes them out again.
    Preferences::setInstance(prefs.get());
    const QString own = u"TarvoTV/"_s + QString::fromLatin1(build::kVersionName);
    struct Case {
        const char* name;
        QString setting; // "recording_user_agent"
        QMap<QString, QString> headers;
        std::string agent;
        std::string referer;
    };
    // The channel's own header wins over the setting, and the setting over the program's name. A
    // header with a line break is dropped whole, not cut at the break, so its referer is expected
    // to be empty.
    const std::vector<Case> cases{
        {"the program's own", {}, {}, own.toStdString(), ""},
        {"the setting", u"Box/2"_s, {}, "Box/2", ""},
        {"the channel's",
         u"Box/2"_s,
         {{u"User-Agent"_s, u"Chan/1"_s}, {u"referer"_s, u"http://portal.example/"_s}},
         "Chan/1",
         "http://portal.example/"},
        {"a header with a line break is left out",
         {},
         {{u"referer"_s, u"http://a.example/\r\nX-Injected: 1"_s}},
         own.toStdString(),
         ""},
    };
    constexpr qint64 bytes = 188 * 100;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        end.reset();
        // A null value clears the setting. Without it "Box/2" would carry over into the last case,
        // which expects the program's own agent.
        prefs->setValue(u"recording_user_agent"_s, k.setting.isEmpty() ? QJsonValue() : QJsonValue(k.setting));
        // A new source for each case, so its request list holds this case alone.
        FakeTsSource source({FakeTsAnswer::stream(bytes)});
        auto c = capture(row(source.streamUrl()), k.headers);
        auto running = start(*c);
        ASSERT_TRUE(waitUntil([&] { return c->writtenBytes() == bytes; }));
        c->stop();
        ASSERT_TRUE(waitUntil([&] { return end.has_value(); }));
        const auto requests = source.server().requests();
        // The stream has ended, but the clock stands still, so the pause before a second request
        // never runs out.
        ASSERT_EQ(requests.size(), 1U);
        EXPECT_EQ(requests[0].header("user-agent"), k.agent);
        EXPECT_EQ(requests[0].header("referer"), k.referer);
        EXPECT_EQ(requests[0].header("x-injected"), "");
        QFile::remove(firstPart());
    }
    Preferences::setInstance(nullptr);
}

} // namespace

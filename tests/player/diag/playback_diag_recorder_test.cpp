// The recorder on synthetic engine callbacks and the fake clock: the lines of a trace in order,
// the event log's bookkeeping, the log types, the keep-open pause at the end, the cache lead and
// the played time that leaves out a stop.
#include "player/diag/PlaybackDiag.h"
#include "player/diag/PlaybackDiagRecorder.h"

#include "core/Preferences.h"
#include "support/Async.h"
#include "support/FakeClock.h"

#include <gtest/gtest.h>

#include <QHash>

#include <mpv/client.h>

#include <algorithm>

using namespace tarvo;
using namespace tarvo::player;
using namespace tarvo::test;
using namespace Qt::StringLiterals;

namespace {

// libmpv as the main-thread reads see it: a playing stream whose position follows the clock.
struct RecorderMpv {
    QHash<QString, QString> fixed{
        {u"hwdec-current"_s, u"no"_s},
        {u"video-format"_s, u"h264"_s},
        {u"width"_s, u"1280"_s},
        {u"height"_s, u"720"_s},
        {u"container-fps"_s, u"25"_s},
        {u"pause"_s, u"no"_s},
        {u"seeking"_s, u"no"_s},
        {u"core-idle"_s, u"no"_s},
        {u"cache-secs"_s, u"8"_s},
        {u"demuxer-max-bytes"_s, u"96MiB"_s},
        {u"user-agent"_s, u"VLC/3.0.20 LibVLC/3.0.20"_s},
    };
    std::optional<QString> read(const QString& name) const {
        if (name == u"time-pos" || name == u"audio-pts")
            return QString::number(double(Clock::instance().monotonicMs()) / 1000.0, 'f', 3);
        if (fixed.contains(name)) return fixed.value(name);
        return std::nullopt;
    }
};

class RecorderTest : public ::testing::Test {
protected:
    void SetUp() override {
        PlaybackDiag::reset();
        Preferences::setInstance(prefs.get());
        PlaybackDiag::setOut([this](const QString& line) { printed << line; });
        PlaybackDiag::setUploader([this](QStringList parts) -> QCoro::Task<int> {
            uploaded << parts;
            co_return int(parts.size());
        });
        PlaybackDiag::setSender([]() -> QCoro::Task<> { co_return; });
        PlaybackDiag::loadFrom({{kEnvPlaybackDiag, u"1"_s}}, false);
        printed.clear();
        recorder = std::make_unique<PlaybackDiagRecorder>([this](const QString& n) { return mpv.read(n); },
                                                          [] { return std::optional<quintptr>(); });
    }
    void TearDown() override {
        recorder.reset();
        PlaybackDiag::reset();
        Preferences::setInstance(nullptr);
    }

    void begin(const QString& address = u"http://user:secret@127.0.0.1:8080/live/a.ts"_s, bool live = true) {
        PbBeginInfo info;
        info.userAgent = u"VLC/3.0.20 LibVLC/3.0.20"_s;
        info.hwdec = u"no"_s;
        info.isLive = live;
        info.address = address;
        recorder->beginPlayback(info);
    }
    // The engine's position reports every 100 ms for `ms`, the position following the clock.
    void play(qint64 ms) {
        for (qint64 done = 0; done < ms; done += 100) {
            clock->advance(100);
            recorder->onPosition(clock->monotonicMs());
        }
    }
    void openAndPlay(qint64 ms) {
        begin();
        recorder->onPlaying(true, false);
        play(ms);
    }
    QStringList linesOfKind(const QString& kind) const {
        QStringList out;
        for (const QString& l : printed)
            if (l.section(u' ', 2, 2) == kind) out << l;
        return out;
    }
    QStringList events(const QString& kind) const {
        QStringList out;
        for (const QString& l : linesOfKind(u"e"_s))
            if (l.section(u' ', 5, 5) == kind) out << l;
        return out;
    }

    ScopedFakeClock clock;
    std::unique_ptr<Preferences> prefs = Preferences::inMemory();
    RecorderMpv mpv;
    QStringList printed;
    QStringList uploaded;
    std::unique_ptr<PlaybackDiagRecorder> recorder;
};

TEST_F(RecorderTest, ATraceHasItsHeaderEventsSecondsAndTotalInOrder) {
    openAndPlay(5000);
    recorder->endPlayback(u"dispose"_s);

    ASSERT_FALSE(printed.isEmpty());
    EXPECT_TRUE(printed.first().startsWith(u"PBDIAG #"_s)) << printed.first().toStdString();
    const QString label = printed.first().section(u' ', 1, 1);
    for (const QString& l : printed) EXPECT_EQ(l.section(u' ', 1, 1), label) << l.toStdString();
    // The header names host and container, never the login.
    EXPECT_EQ(printed.first().section(u' ', 2, 2), u"h");
    EXPECT_TRUE(printed.first().contains(u" kind=live host=127.0.0.1:8080 container=ts start=0s"_s));
    EXPECT_TRUE(printed.first().contains(u" mode=env report=end mpvlog=v"_s));
    for (const QString& l : printed) EXPECT_FALSE(l.contains(u"secret"_s)) << l.toStdString();

    // Without a libmpv handle the trace is read on the main thread, and says so.
    EXPECT_EQ(events(u"diag"_s).size(), 1);
    EXPECT_EQ(events(u"open"_s).size(), 1);
    EXPECT_EQ(linesOfKind(u"i"_s).size(), 1) << "the info line repeats only when it changes";
    ASSERT_EQ(linesOfKind(u"o"_s).size(), 1);
    EXPECT_TRUE(linesOfKind(u"o"_s).first().contains(u" o rdsrc=main rd="_s));
    EXPECT_TRUE(linesOfKind(u"o"_s).first().contains(u" cache-secs=8 "_s));
    EXPECT_TRUE(linesOfKind(u"i"_s).first().contains(u"hwdec=no codec=h264 1280x720 cfps=25"_s));
    EXPECT_TRUE(linesOfKind(u"i"_s).first().contains(u" floor=80ms"_s));

    // One line per sampled second, the last ones flushed at the end, then the total last.
    const QStringList seconds = linesOfKind(u"s"_s);
    EXPECT_GE(seconds.size(), 5);
    EXPECT_LE(seconds.size(), 6);
    // The first second carries the open; the others are clean.
    EXPECT_TRUE(seconds.first().contains(u" sk=O "_s));
    for (const QString& s : seconds.mid(1)) EXPECT_TRUE(s.endsWith(u"=> OK"_s)) << s.toStdString();
    const QString total = printed.at(printed.size() - 2);
    EXPECT_EQ(total.section(u' ', 2, 3), u"total played=5s"_s);
    EXPECT_EQ(printed.last().section(u' ', 2), u"report not sent: played 5 s (under 20 s)"_s);

    // Header first, then the open event, the options before the first second, the end event
    // before the total.
    const auto at = [this](const QString& line) { return printed.indexOf(line); };
    EXPECT_LT(at(events(u"open"_s).first()), at(linesOfKind(u"o"_s).first()));
    EXPECT_LT(at(linesOfKind(u"i"_s).first()), at(seconds.first()));
    EXPECT_LT(at(events(u"end"_s).first()), at(total));
    EXPECT_FALSE(recorder->hasTrace());
}

TEST_F(RecorderTest, EventsBeforeATraceAndAfterAStopPrintNothing) {
    recorder->event(u"seek"_s, {}, std::nullopt);
    recorder->onBuffering(true);
    EXPECT_TRUE(printed.isEmpty());

    begin();
    recorder->stopPlayback(u"player"_s);
    const qsizetype afterStop = printed.size();
    recorder->event(u"seek"_s, {}, std::nullopt);
    recorder->onPlaying(false, true);
    EXPECT_EQ(printed.size(), afterStop);
    EXPECT_TRUE(events(u"stop"_s).first().endsWith(u" stop stop() player"_s));
}

TEST_F(RecorderTest, EventLineTimeHasThreeDecimalsAndTheLogKeepsHeadAndTail) {
    begin();
    clock->advance(12'345);
    recorder->onBuffering(true);
    ASSERT_EQ(events(u"buffering"_s).size(), 1);
    EXPECT_TRUE(events(u"buffering"_s).first().contains(u" e t=12.345 @"_s));
    EXPECT_TRUE(events(u"buffering"_s).first().endsWith(u" buffering on"_s));

    // "open", "diag" and "buffering" so far; 247 more make 250.
    for (int i = 4; i <= 250; ++i) recorder->event(u"n"_s, QString::number(i), std::nullopt);
    const PbTrace* tr = recorder->trace();
    ASSERT_NE(tr, nullptr);
    EXPECT_EQ(tr->eventCount, 250);
    ASSERT_EQ(tr->headEvents.size(), PlaybackDiagRecorder::kHeadEvents);
    ASSERT_EQ(tr->tailEvents.size(), PlaybackDiagRecorder::kTailEvents);
    EXPECT_EQ(tr->eventsDropped, 50);
    EXPECT_TRUE(tr->headEvents.last().endsWith(u" n 120"_s));
    EXPECT_TRUE(tr->tailEvents.first().endsWith(u" n 171"_s));
    EXPECT_TRUE(tr->tailEvents.last().endsWith(u" n 250"_s));
    EXPECT_FALSE(tr->headEvents.first().startsWith(u"PBDIAG"_s));
}

TEST_F(RecorderTest, AMessageTypePrintsAtMostOnceInTwoSeconds) {
    begin();
    const QString stuck = u"audio device not being called or stuck"_s;
    recorder->onMpvLog(u"ao"_s, u"warn"_s, stuck);
    recorder->onMpvLog(u"ao"_s, u"warn"_s, stuck);
    // An informational line without a type is only counted.
    recorder->onMpvLog(u"cplayer"_s, u"v"_s, u"something"_s);
    EXPECT_EQ(recorder->trace()->period.mpvTypes.at(u"stuck"_s), 2);
    EXPECT_EQ(recorder->trace()->period.mpvLines, 3);
    clock->advance(1500);
    recorder->onMpvLog(u"ao"_s, u"warn"_s, stuck);
    EXPECT_EQ(events(u"mpv"_s).size(), 1);
    clock->advance(600);
    recorder->onMpvLog(u"ao"_s, u"warn"_s, stuck);
    EXPECT_EQ(events(u"mpv"_s).size(), 2);

    recorder->onMpvError(u"Cannot seek in this stream"_s, true, true);
    EXPECT_TRUE(events(u"mpv-error"_s).first().endsWith(u" mpv-error error benign before-first-frame"_s));
}

TEST(PbMpvLogType, Rules) {
    struct Case {
        const char* prefix;
        const char* level;
        const char* text;
        std::optional<QString> type;
    };
    const Case cases[] = {
        {"ao/pulse", "warn", "Audio device underrun detected.", u"underrun"_s},
        {"cplayer", "warn", "buffer underrun", u"dunderrun"_s},
        {"ao", "warn", "underrun", u"underrun"_s},
        {"cplayer", "info", "Using HARDWARE decoding (vaapi).", u"hwdec-on"_s},
        {"vd", "info", "Using software decoding.", u"hwdec-off"_s},
        {"cplayer", "info", "Playing: something", std::nullopt},
        {"ffmpeg", "warn", "Will reconnect at 100 in 0 second(s)", u"willrc"_s},
        {"ffmpeg", "error", "Failed to reconnect", u"reconnect"_s},
        {"ffmpeg", "warn", "Stream ends prematurely", u"premature"_s},
        {"ffmpeg", "error", "HTTP error 404 Not Found", u"http"_s},
        {"demux", "warn", "Too many packets in the queue", u"toomany"_s},
        {"ffmpeg/demuxer", "error", "Invalid data found", u"invalid"_s},
        {"ffmpeg/video", "error", "decode_slice_header error", u"decode"_s},
        {"cplayer", "warn", "A/V desynchronisation", u"desync"_s},
        {"cplayer", "warn", "anything else", u"warn"_s},
        {"cplayer", "fatal", "anything else", u"error"_s},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(
            pbMpvLogType(QString::fromLatin1(c.prefix), QString::fromLatin1(c.level), QString::fromLatin1(c.text)),
            c.type)
            << c.text;
    }
}

TEST(PbByteSize, Forms) {
    const std::pair<const char*, std::optional<qint64>> cases[] = {
        {"150MiB", 157'286'400}, {"1.5 GB", 1'500'000'000}, {"2GB", 2'000'000'000}, {"32000000", 32'000'000},
        {"96mib", 100'663'296},  {"12 KB", 12'000},         {"big", std::nullopt},  {"", std::nullopt},
    };
    for (const auto& [text, bytes] : cases) EXPECT_EQ(pbByteSize(QString::fromLatin1(text)), bytes) << text;
    EXPECT_EQ(pbByteSize(std::nullopt), std::nullopt);
}

TEST(PbTok, Forms) {
    EXPECT_EQ(pbTok(std::nullopt), u"-");
    EXPECT_EQ(pbTok(u"a b/c"_s), u"a_bc");
    EXPECT_EQ(pbTok(u"///"_s), u"-");
    EXPECT_EQ(pbTok(u"0123456789abc"_s, 10), u"0123456789");
    EXPECT_EQ(pbUaTok(u"  Mozilla/5.0 (X11; Linux) "_s), u"Mozilla/5.0_(X11;_Linux)");
    EXPECT_EQ(pbUaTok(u"   "_s), u"-");
}

TEST_F(RecorderTest, CompletedSoonAfterAnUnaskedPauseTakesThePauseBack) {
    for (const auto& [gapMs, takenBack] : {std::pair{1200, true}, std::pair{1600, false}}) {
        printed.clear();
        begin(u"http://127.0.0.1/vod/"_s + QString::number(gapMs) + u".mp4"_s, false);
        recorder->onPlaying(true, false);
        clock->advance(100);
        recorder->onPlaying(false, true);
        ASSERT_EQ(recorder->trace()->period.unaskedPauses, 1);
        clock->advance(gapMs);
        recorder->event(u"completed"_s, {}, std::nullopt);
        const QString line = events(u"completed"_s).value(0);
        EXPECT_EQ(line.contains(u"keep-open"_s), takenBack) << gapMs;
        // The pause is wherever its second is now: still open, or waiting to be printed.
        int unasked = recorder->trace()->period.unaskedPauses;
        for (const PbSecond& s : recorder->trace()->pending) unasked += s.unaskedPauses;
        EXPECT_EQ(unasked, takenBack ? 0 : 1) << gapMs;
        recorder->endPlayback(u"new-stream"_s);
    }
}

TEST_F(RecorderTest, CacheLeadKeepsTheSmallestAndIgnoresFarBehind) {
    openAndPlay(200);
    const qint64 pos = *recorder->trace()->lastPosMs;
    recorder->onCacheEnd(pos + 8000);
    recorder->onCacheEnd(pos + 2000);
    EXPECT_EQ(recorder->trace()->period.cacheMin, 2.0);
    recorder->onCacheEnd(pos - 6000);
    EXPECT_EQ(recorder->trace()->period.cacheMin, 2.0);
    recorder->onCacheEnd(pos - 3000);
    EXPECT_EQ(recorder->trace()->period.cacheMin, 0.0);
}

TEST_F(RecorderTest, TimeStoppedDoesNotCountAsPlayedAndAnotherStreamStartsANewTrace) {
    openAndPlay(15'000);
    recorder->stopPlayback({});
    clock->advance(60'000);
    begin(); // the same address and kind: the trace continues
    EXPECT_EQ(events(u"reopen"_s).size(), 1);
    EXPECT_EQ(recorder->label(), printed.first().section(u' ', 1, 1));
    recorder->onPlaying(true, false);
    play(4'900);
    recorder->endPlayback(u"dispose"_s);
    EXPECT_TRUE(printed.last().contains(u"report not sent: played 19 s (under 20 s)"_s))
        << printed.last().toStdString();
    EXPECT_TRUE(uploaded.isEmpty());

    printed.clear();
    openAndPlay(15'000);
    const QString first = recorder->label();
    begin(u"http://127.0.0.1/other.m3u8"_s);
    EXPECT_NE(recorder->label(), first);
    EXPECT_TRUE(std::any_of(printed.begin(), printed.end(), [&](const QString& l) {
        return l.startsWith(u"PBDIAG "_s + first + u" total played=15s"_s);
    }));
    EXPECT_FALSE(events(u"end"_s).isEmpty());
    EXPECT_TRUE(events(u"end"_s).first().endsWith(u" end new-stream"_s));
}

TEST_F(RecorderTest, TwentySecondsPlayedQueueTheReport) {
    openAndPlay(20'000);
    recorder->dispose();
    ASSERT_FALSE(uploaded.isEmpty());
    EXPECT_TRUE(uploaded.first().startsWith(u"PBDIAG-REPORT "_s));
    EXPECT_TRUE(uploaded.join(u'\n').contains(u" total played=20s"_s));
    // Disposed is final.
    begin();
    EXPECT_FALSE(recorder->hasTrace());
    recorder->dispose();
}

TEST_F(RecorderTest, WithoutSamplesTheProbeStillClosesSeconds) {
    recorder = std::make_unique<PlaybackDiagRecorder>([](const QString&) { return std::optional<QString>(); },
                                                      [] { return std::optional<quintptr>(); });
    // Every read fails: the main timer still runs, each read giving "-".
    openAndPlay(4000);
    EXPECT_GE(linesOfKind(u"s"_s).size(), 1);
    EXPECT_TRUE(linesOfKind(u"o"_s).isEmpty()) << "options wait for a readable position";
    recorder->onLagTick(300);
    recorder->onLagTick(260);
    recorder->onLagTick(400);
    recorder->onLagTick(500);
    EXPECT_EQ(events(u"LAG"_s).size(), 3);
    EXPECT_TRUE(events(u"LAG"_s).first().contains(u" LAG 300ms pos="_s));
}

// On the real clock with a bare libmpv core: the trace reads through the worker, and when the
// core goes under it the trace says so and reads on the main thread from then on.
TEST(RecorderSampling, AWorkerThatEndsHandsTheReadsToTheMainThread) {
    PlaybackDiag::reset();
    QStringList printed;
    PlaybackDiag::setOut([&printed](const QString& line) { printed << line; });
    PlaybackDiag::loadFrom({{kEnvPlaybackDiag, u"1"_s}}, false);
    mpv_handle* core = mpv_create();
    ASSERT_NE(core, nullptr);
    mpv_set_option_string(core, "vo", "null");
    mpv_set_option_string(core, "ao", "null");
    mpv_set_option_string(core, "idle", "yes");
    ASSERT_GE(mpv_initialize(core), 0);
    bool alive = true;
    PlaybackDiagRecorder recorder(
        [&](const QString& name) -> std::optional<QString> {
            if (!alive) return std::nullopt;
            char* v = mpv_get_property_string(core, name.toUtf8().constData());
            if (!v) return std::nullopt;
            QString out = QString::fromUtf8(v);
            mpv_free(v);
            return out;
        },
        [&]() -> std::optional<quintptr> {
            return alive ? std::optional(reinterpret_cast<quintptr>(core)) : std::nullopt;
        });
    PbBeginInfo info;
    info.address = u"http://127.0.0.1/a.ts"_s;
    recorder.beginPlayback(info);
    EXPECT_EQ(recorder.readSource(), u"helper"_s);
    // The worker's first batch carries the info set.
    ASSERT_TRUE(waitUntil([&] { return recorder.trace() && recorder.trace()->readCount >= 1; }, 5000));
    EXPECT_TRUE(std::any_of(printed.begin(), printed.end(), [](const QString& l) { return l.contains(u" i t="_s); }));

    alive = false;
    mpv_terminate_destroy(core); // waits until the worker has let go of its client
    ASSERT_TRUE(waitUntil([&] { return recorder.readSource() == u"main"_s; }, 5000));
    EXPECT_TRUE(std::any_of(printed.begin(), printed.end(), [](const QString& l) {
        return l.contains(u" e t="_s) && l.contains(u" diag the sampling worker ended"_s);
    })) << printed.join(u'\n').toStdString();
    const int before = recorder.trace()->readCount;
    ASSERT_TRUE(waitUntil([&] { return recorder.trace()->readCount > before; }, 3000)) << "the main thread reads on";
    recorder.dispose();
    auto stopped = recorder.samplerStopped();
    await(std::move(stopped));
    PlaybackDiag::reset();
}

} // namespace

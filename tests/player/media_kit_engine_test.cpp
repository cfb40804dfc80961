// Real playback through libmpv (null video and audio output) against the loopback fake server.
#include "player/HlsFastStart.h"
#include "player/MediaKitEngine.h"

#include "core/utils/Log.h"

#include "support/Async.h"
#include "support/FakeClock.h"
#include "support/FakeHttpServer.h"
#include "support/MediaFixtures.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QTest>
#include <QThread>

#include <memory>

using namespace tarvo;
using namespace tarvo::player;
using namespace tarvo::test;

namespace {

// Everything one engine put on its error stream, in order (nullopt = healthy again).
struct ErrorLog {
    QList<std::optional<PlayerError>> items;
    // Leaves out the healthy markers and keeps the order. Tests that care about the markers read
    // items directly.
    [[nodiscard]] QList<PlayerError> errors() const {
        QList<PlayerError> out;
        for (const auto& i : items)
            if (i) out << *i;
        return out;
    }
};

// Holds what the engine tests share: a loopback server, one engine at a time and the log of its
// error stream. A test sets up its routes, calls make, then openOk, and then waits for what the
// engine reports.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override { hls_detail::clearMemory(); }
    // Runs after a failed ASSERT too. The engine may already be gone, because some tests dispose
    // of it and reset it themselves. Disposal is awaited before the object is destroyed.
    void TearDown() override {
        if (engine) await(engine->dispose());
        engine.reset();
    }

    // Replaces the current engine, so connections made to an earlier one are gone and tests must
    // connect again after this call. The default null audio output lets playback run on machines
    // without sound.
    MediaKitEngine& make(MediaKitFlags flags, QString audioOutput = QStringLiteral("null")) {
        flags.desktop = true;
        flags.audioOutput = audioOutput;
        engine = std::make_unique<MediaKitEngine>(flags);
        EXPECT_TRUE(engine->initError().isEmpty()) << engine->initError().toStdString();
        // The engine is also the context object, so the connection ends with it and cannot write
        // to the log later.
        QObject::connect(engine.get(), &PlayerEngine::errorItem, engine.get(),
                         [this](std::optional<PlayerError> e) { log.items << e; });
        return *engine;
    }

    void openOk(const QString& url, PlayerEngine::Headers headers = {}, bool uaFallback = false,
                QList<SubtitleSource> subs = {}) {
        // Returns when the open call is done, which is not yet the first picture; tests wait for
        // that separately. The 0 is the start position.
        await(engine->open(url, headers, uaFallback, 0, subs));
    }

    bool waitFirstFrame(int ms = 10'000) {
        return waitUntil([&] { return engine->hasRenderedFirstFrame(); }, ms);
    }

    // Real time until the reported position has not moved for `stillMs`.
    bool waitStill(int stillMs, int timeoutMs = 15'000) {
        // No real position is -1, so the first poll starts the measurement afresh. From then on
        // each change of position restarts it, and the wait succeeds once stillMs have passed
        // without a change.
        qint64 last = -1;
        // Measures real time and takes no notice of a ScopedFakeClock, which suits libmpv, as that
        // plays in real time too.
        QElapsedTimer since;
        since.start();
        return waitUntil(
            [&] {
                if (engine->positionMs() != last) {
                    last = engine->positionMs();
                    since.restart();
                }
                return since.elapsed() >= stillMs;
            },
            timeoutMs);
    }

    [[nodiscard]] QStringList codes() const {
        QStringList out;
        for (const auto& e : log.errors()) out << e.code;
        return out;
    }

    // The server is declared before the engine, so it is destroyed after it and stays there for as
    // long as the engine may still read from it.
    FakeHttpServer server;
    std::unique_ptr<MediaKitEngine> engine;
    ErrorLog log;
};

// The open's own exception, caught inside a coroutine (the caller of a failing open sees it).
QCoro::Task<bool> openThrows(MediaKitEngine& engine, QString url) {
    // The co_await has to stand inside the try, since that is where an exception thrown by the
    // open comes out.
    try {
        co_await engine.open(url, {}, false);
    } catch (const std::exception&) {
        co_return true;
    }
    co_return false;
}

std::string agentOf(const RecordedRequest& r) { return r.header("user-agent"); }

std::string mediaFileBody(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll().toStdString();
}

// ---------------------------------------------------------------------------------------------

struct StreamCase {
    // The name labels failures. A case that is neither live HLS nor VOD HLS takes the transport
    // stream branch of the test.
    const char* name;
    bool liveHls; // master with two variants, no end tag
    bool vodHls;
    bool ts;
};

class FirstFrame : public EngineTest, public ::testing::WithParamInterface<StreamCase> {};

TEST_P(FirstFrame, ArrivesOnEveryKindOfStream) {
    const StreamCase c = GetParam();
    QString url;
    if (c.liveHls) {
        // The fixture has two heights, 180 as v0 and 360 as v1, so the fast start has a real
        // choice to make, and the hit counts below show which one it read.
        server.serveDirectory("/live-hls/",
                              media::hls({.seconds = 8, .variantHeights = {180, 360}, .vod = false}).dir.toStdString());
        url = server.url(QStringLiteral("/live-hls/master.m3u8")).toString();
    } else if (c.vodHls) {
        server.serveDirectory("/vod/",
                              media::hls({.seconds = 6, .variantHeights = {180}, .vod = true}).dir.toStdString());
        url = server.url(QStringLiteral("/vod/master.m3u8")).toString();
    } else {
        server.route("/live/user/pass/101.ts",
                     FakeResponse{.body = mediaFileBody(media::mpegTs({.seconds = 6})), .contentType = "video/mp2t"});
        url = server.url(QStringLiteral("/live/user/pass/101.ts")).toString();
    }
    // The transport stream counts as live as well; just the VOD playlist is opened as a network
    // VOD.
    make({.isLive = !c.vodHls, .networkVod = c.vodHls});
    openOk(url, {}, /*uaFallback=*/c.liveHls);
    ASSERT_TRUE(waitFirstFrame()) << c.name;
    EXPECT_TRUE(codes().isEmpty()) << codes().join(QLatin1Char(',')).toStdString();
    // An open starts healthy and the first picture says so again.
    ASSERT_GE(log.items.size(), 2);
    // The first item comes from the open itself and the second from the first picture, which is
    // why at least two are required above.
    EXPECT_FALSE(log.items.first().has_value());
    if (c.liveHls) {
        // The fast start opened the better variant directly instead of the master.
        EXPECT_TRUE(engine->openedUrl().endsWith(QLatin1String("/live-hls/v1/index.m3u8")))
            << engine->openedUrl().toStdString();
        // This single hit is the fast start's own fetch. A second one would mean that libmpv had
        // been given the master after all.
        EXPECT_EQ(server.hits("/live-hls/master.m3u8"), 1);
        EXPECT_EQ(server.hits("/live-hls/v0/index.m3u8"), 0);
        // The chosen variant is read once before the picture, not sniffed first and read again.
        EXPECT_EQ(server.hits("/live-hls/v1/index.m3u8"), 1);
    }
    EXPECT_TRUE(waitUntil([&] { return engine->isPlaying() && engine->renderedFrames() >= 3; }));
}

// GoogleTest allows only letters, digits and underscores in the names of parameterised tests, so
// the hyphenated case names are mapped to other spellings.
INSTANTIATE_TEST_SUITE_P(Streams, FirstFrame,
                         ::testing::Values(StreamCase{"live-hls", true, false, false},
                                           StreamCase{"vod-hls", false, true, false},
                                           StreamCase{"xtream-ts", false, false, true}),
                         [](const auto& info) {
                             return std::string(info.param.name) == "live-hls"  ? "LiveHls"
                                    : std::string(info.param.name) == "vod-hls" ? "VodHls"
                                                                                : "XtreamTs";
                         });

TEST_F(EngineTest, BrokenVariantReopensTheMasterOnce) {
    const auto set = media::hls({.seconds = 8, .variantHeights = {180, 360}, .vod = false});
    // This exact route answers for v1, the variant that the fast start prefers, while the
    // directory below serves the master and v0. The fast start therefore succeeds and the playback
    // of its choice fails.
    server.route("/m/v1/index.m3u8", FakeResponse::text("gone", 404));
    server.serveDirectory("/m/", set.dir.toStdString());
    const QString master = server.url(QStringLiteral("/m/master.m3u8")).toString();
    QStringList lines;
    // The sink refers to the local list, so it is taken off again once the picture is there and
    // before the lines are examined.
    log::setSink([&](const QString& l) { lines << l; });
    make({.isLive = true});
    openOk(master, {}, true);
    ASSERT_TRUE(waitFirstFrame());
    log::setSink(nullptr);
    // The opened address is the master again, so the fallback did not simply try the other variant
    // directly.
    EXPECT_EQ(engine->openedUrl(), master);
    EXPECT_EQ(lines.filter(QStringLiteral("the HLS variant failed")).size(), 1);
    // One fetch by the fast start; libmpv reads a master twice (probe, then the HLS demuxer).
    EXPECT_EQ(server.hits("/m/master.m3u8"), 3);
    // The failed variant stays an internal matter: the error stream must not show it when the
    // master then plays.
    EXPECT_TRUE(codes().isEmpty()) << codes().join(QLatin1Char(',')).toStdString();
    // The failed choice is forgotten, so the next open asks the master again.
    EXPECT_FALSE(hls_detail::remembered(master).has_value());
}

TEST_F(EngineTest, RefusedDefaultAgentIsRetriedOnceAsABrowser) {
    const std::string body = mediaFileBody(media::mpegTs({.seconds = 6}));
    // Both the request handler and the test body use the count. Being atomic, it stays valid
    // whichever thread the handler runs on.
    std::atomic<int> refusals{0};
    // The handler reads the locals above: the server stops before they go.
    const auto stopServerFirst = server.stopOnExit();
    server.route("/live/u/p/7.ts", [&](const RecordedRequest& r) {
        // The answer depends on the agent alone, so the stream can play only after the engine has
        // changed its agent.
        if (r.header("user-agent").find("Mozilla/5.0") == std::string::npos) {
            ++refusals;
            return FakeResponse::text("forbidden", 403);
        }
        return FakeResponse{.body = body, .contentType = "video/mp2t"};
    });
    make({.isLive = true});
    openOk(server.url(QStringLiteral("/live/u/p/7.ts")).toString(), {}, true);
    ASSERT_TRUE(waitFirstFrame());
    // Exactly one refusal: the default agent was tried once and the very next attempt already used
    // the browser agent.
    EXPECT_EQ(refusals.load(), 1);
    const auto reqs = server.requests();
    ASSERT_GE(reqs.size(), 2u);
    EXPECT_EQ(agentOf(reqs.front()), kDefaultStreamAgent);
    EXPECT_EQ(agentOf(reqs.back()), kBrowserAgent);
    EXPECT_TRUE(codes().isEmpty()) << codes().join(QLatin1Char(',')).toStdString();
}

// Two separate reasons not to retry. In the case with its own agent the fallback is switched on,
// which shows that an agent given by the caller is enough to rule the retry out.
struct NoRetryCase {
    const char* name;
    bool uaFallback;
    bool agentHeader;
};

class NoBrowserRetry : public EngineTest, public ::testing::WithParamInterface<NoRetryCase> {};

TEST_P(NoBrowserRetry, RefusalBecomesAnErrorAtOnce) {
    const NoRetryCase c = GetParam();
    server.route("/live/u/p/8.ts", FakeResponse::text("forbidden", 403));
    make({.isLive = true});
    PlayerEngine::Headers headers;
    if (c.agentHeader) headers.insert(QStringLiteral("User-Agent"), QStringLiteral("MyBox/2.0"));
    openOk(server.url(QStringLiteral("/live/u/p/8.ts")).toString(), headers, c.uaFallback);
    ASSERT_TRUE(waitUntil([&] { return !log.errors().isEmpty(); }));
    // The refusal reaches the error stream directly, without a second attempt in between.
    EXPECT_EQ(log.errors().first().code, QLatin1String("media_kit_error"));
    // Leaves real time for an unwanted retry to reach the server before the hits are counted.
    QTest::qWait(500);
    EXPECT_EQ(server.hits("/live/u/p/8.ts"), 1) << c.name;
    if (c.agentHeader) {
        // The caller's agent must arrive unchanged, and not the default one.
        EXPECT_EQ(agentOf(server.requests().front()), "MyBox/2.0");
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, NoBrowserRetry,
                         ::testing::Values(NoRetryCase{"fallback-off", false, false},
                                           NoRetryCase{"own-agent", true, true}),
                         [](const auto& info) { return info.param.agentHeader ? "OwnAgent" : "FallbackOff"; });

// ---------------------------------------------------------------------------------------------
// Timers on the fake clock; libmpv itself runs in real time.

// Ten one-second segments of which the sixth and later never arrive: plays 5 s, then stalls.
void serveStallingAfterFive(FakeHttpServer& server) {
    const auto set = media::hls({.seconds = 10, .variantHeights = {180}, .vod = true});
    // The number is padded to three digits, so i = 5 gives seg005.ts. These routes hold back the
    // last five segments, while the directory serves the playlist and seg000 to seg004.
    for (int i = 5; i < 10; ++i) {
        FakeResponse hang{.body = "", .delayBeforeHeadersMs = 120'000};
        server.route("/stall/v0/seg" + QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0')).toStdString() + ".ts",
                     hang);
    }
    server.serveDirectory("/stall/", set.dir.toStdString());
}

TEST_F(EngineTest, LiveStallIsHandedOverAfterTwelveStillSeconds) {
    // Has to be in place before the engine starts its timers. The watch then moves only when the
    // test advances the clock, however long the real waits below take.
    ScopedFakeClock clock;
    serveStallingAfterFive(server);
    make({.isLive = true});
    openOk(server.url(QStringLiteral("/stall/v0/index.m3u8")).toString());
    ASSERT_TRUE(waitFirstFrame());
    // Waits in real time until the five available seconds have been played and the position stands
    // still. The fake clock has not moved, so the count of twelve seconds starts from here.
    ASSERT_TRUE(waitStill(1500));
    // Makes sure that this is a stall after real playback and not a stream that never got going.
    EXPECT_GE(engine->positionMs(), 3000);
    ASSERT_GE(engine->renderedFrames(), 3);

    // 11'999 ms are one millisecond short of the limit and must stay quiet; the next millisecond
    // completes the twelve seconds.
    clock->advance(11'999);
    EXPECT_TRUE(codes().isEmpty());
    clock->advance(1);
    ASSERT_EQ(codes(), QStringList{QStringLiteral("media_kit_error")});
    EXPECT_EQ(log.errors().first().cause, QLatin1String("no progress for 12s"));
    // Handed over once, not again at every tick.
    clock->advance(10'000);
    EXPECT_EQ(codes().size(), 1);
    // The held back segments are still unanswered, so the server is stopped before the fixture
    // takes the engine down.
    server.stop();
}

TEST_F(EngineTest, ALiveStallShowsAtTheFirstTickOfTheWatchLongBeforeItIsHandedOver) {
    ScopedFakeClock clock;
    serveStallingAfterFive(server);
    make({.isLive = true});
    openOk(server.url(QStringLiteral("/stall/v0/index.m3u8")).toString());
    ASSERT_TRUE(waitFirstFrame());
    ASSERT_TRUE(waitStill(1500));
    // The position has already been still for a while in real time, but the watch has not ticked
    // yet, so the state does not show it.
    EXPECT_FALSE(engine->state().stalled);
    // One millisecond before the first tick nothing may change. The step after it reaches the
    // tick, which marks the state as stalled without putting an error on the stream.
    clock->advance(MediaKitEngine::kStallWatchMs - 1);
    EXPECT_FALSE(engine->state().stalled);
    clock->advance(1);
    EXPECT_TRUE(engine->state().stalled) << "the still picture did not show as waiting";
    EXPECT_TRUE(codes().isEmpty()) << "handed over before its 12 s";
    // A pause is not a stall.
    await(engine->pause());
    clock->advance(MediaKitEngine::kStallWatchMs);
    // One more watch interval after the pause the mark is gone, although the position has still
    // not moved.
    EXPECT_FALSE(engine->state().stalled);
    server.stop();
}

TEST_F(EngineTest, PausedLiveStreamIsNeverHandedOverAndThePlayRestartsTheClock) {
    ScopedFakeClock clock;
    serveStallingAfterFive(server);
    make({.isLive = true});
    openOk(server.url(QStringLiteral("/stall/v0/index.m3u8")).toString());
    ASSERT_TRUE(waitFirstFrame());
    // The stream must really be playing before it is paused; otherwise the wait for the first
    // frame could hide the stall watch.
    ASSERT_TRUE(waitUntil([&] { return engine->renderedFrames() >= 3; }));
    await(engine->pause());
    ASSERT_TRUE(waitStill(800));
    // Five times the stall limit, so a watch that ran on during the pause would certainly have
    // fired.
    clock->advance(60'000);
    EXPECT_TRUE(codes().isEmpty());

    await(engine->play());
    // After the play the rest of the available segments runs out, and the stream stalls for real.
    ASSERT_TRUE(waitStill(1500));
    // Together with the pause this makes 70 s on the fake clock, but just 10 s since the play. The
    // following 4 s bring it to 14 s, beyond the limit of 12, and one error is due.
    clock->advance(10'000);
    EXPECT_TRUE(codes().isEmpty()) << "the pause must not count towards the stall";
    clock->advance(4'000);
    EXPECT_EQ(codes(), QStringList{QStringLiteral("media_kit_error")});
    server.stop();
}

// The limit depends on the kind of stream: 30'000 ms for a network VOD and 9'000 ms for a live
// one.
struct TimeoutCase {
    const char* name;
    bool networkVod;
    qint64 limitMs;
};

class FirstFrameTimeout : public EngineTest, public ::testing::WithParamInterface<TimeoutCase> {};

TEST_P(FirstFrameTimeout, FiresOnlyAtItsLimit) {
    const TimeoutCase c = GetParam();
    ScopedFakeClock clock;
    // A VOD whose media never arrives: no picture at all.
    const auto set = media::hls({.seconds = 3, .variantHeights = {180}, .vod = true});
    // Holds back the segments but not the playlist, so the open gets under way and then waits for
    // media that does not come.
    server.routePrefix("/dark/v0/seg", [](const RecordedRequest&) {
        return FakeResponse{.body = "", .delayBeforeHeadersMs = 120'000};
    });
    server.serveDirectory("/dark/", set.dir.toStdString());
    make({.isLive = !c.networkVod, .networkVod = c.networkVod});
    openOk(server.url(QStringLiteral("/dark/v0/index.m3u8")).toString());
    // The playlist must have been asked for before the clock moves, so that the limit is measured
    // on an open that has really begun. The short real wait after it lets libmpv go on to the
    // segments.
    ASSERT_TRUE(waitUntil([&] { return server.hits("/dark/v0/index.m3u8") > 0; }));
    QTest::qWait(300);
    // Stops at 29'999 ms or 8'999 ms, one millisecond before the timeout is due.
    clock->advance(c.limitMs - 1);
    EXPECT_TRUE(codes().isEmpty()) << c.name;
    clock->advance(1);
    ASSERT_EQ(codes(), QStringList{QStringLiteral("first_frame_timeout")}) << c.name;
    // The message names the limit in whole seconds, so 30'000 becomes "30s" and 9'000 becomes
    // "9s".
    EXPECT_TRUE(
        log.errors().first().cause.startsWith(QStringLiteral("No first frame within %1s").arg(c.limitMs / 1000)));
    server.stop();
}

INSTANTIATE_TEST_SUITE_P(Kinds, FirstFrameTimeout,
                         ::testing::Values(TimeoutCase{"network-vod", true, 30'000}, TimeoutCase{"live", false, 9'000}),
                         [](const auto& info) { return info.param.networkVod ? "NetworkVod30s" : "Live9s"; });

TEST_F(EngineTest, AudioOnlyVodCountsAsStartedOnceItsPositionMoves) {
    ScopedFakeClock clock;
    // The fixture is made without video, so no picture can ever arrive and the moving position has
    // to take its place.
    server.serveDirectory(
        "/radio/", media::hls({.seconds = 4, .variantHeights = {180}, .vod = true, .video = false}).dir.toStdString());
    make({.networkVod = true});
    openOk(server.url(QStringLiteral("/radio/v0/index.m3u8")).toString());
    ASSERT_TRUE(waitFirstFrame());
    // One second past the 30 s limit for a network VOD. An engine that insisted on a picture would
    // report first_frame_timeout here.
    clock->advance(31'000);
    EXPECT_TRUE(codes().isEmpty());
    // A width of 0 confirms that the stream counted as started without any video.
    EXPECT_EQ(engine->videoWidth(), 0);
}

// A machine with no audio device (no sound card, no sound server): the sound server named here
// refuses, wherever the tests run. Films and radio still play on, silently, to their end.
TEST_F(EngineTest, WithoutAnAudioDeviceFilmsAndRadioPlayToTheirEnd) {
    // The old value is kept so that it can be put back at the end. A null array means that the
    // variable was not set, which differs from set but empty.
    const QByteArray server0 = qgetenv("PULSE_SERVER");
    // Has to be set before the engine is made, so that its audio output already meets the refusing
    // server.
    qputenv("PULSE_SERVER", "unix:/nonexistent/tarvo-test-no-sound");
    server.route("/movie/u/p/23.ts",
                 FakeResponse{.body = mediaFileBody(media::mpegTs({.seconds = 3})), .contentType = "video/mp2t"});
    server.serveDirectory(
        "/radio/", media::hls({.seconds = 3, .variantHeights = {180}, .vod = true, .video = false}).dir.toStdString());
    for (const char* path : {"/movie/u/p/23.ts", "/radio/v0/index.m3u8"}) {
        SCOPED_TRACE(path);
        // Asks for a real audio output instead of the usual null one, which would play without a
        // device anyway and prove nothing.
        make({.networkVod = true}, QStringLiteral("pulse"));
        openOk(server.url(QString::fromLatin1(path)).toString());
        EXPECT_TRUE(waitUntil([&] { return engine->ended(); }, 20'000))
            << "stood still at " << engine->positionMs() << " ms";
        // Reaching the end is not enough: the position must have gone through most of the three
        // seconds, so a stream that broke off early would fail here.
        EXPECT_GT(engine->positionMs(), 2'000);
        // Finishes this engine before the next round makes another. After the reset, TearDown
        // finds nothing left to dispose of.
        await(engine->dispose());
        engine.reset();
    }
    // Later tests in this process must see the variable as it was, so one that was unset is
    // removed and not set to an empty value.
    if (server0.isNull()) qunsetenv("PULSE_SERVER");
    else qputenv("PULSE_SERVER", server0);
}

// ---------------------------------------------------------------------------------------------
// The published playback state

TEST_F(EngineTest, StateIsPublishedOnlyWhenItChangesAndAgreesWithTheGetters) {
    server.route("/movie/u/p/21.ts",
                 FakeResponse{.body = mediaFileBody(media::mpegTs({.seconds = 6, .audioTracks = 2})),
                              .contentType = "video/mp2t"});
    make({.networkVod = true});
    QList<PlaybackState> states;
    // Connected before the open, so the list starts with the first state that the open publishes.
    QObject::connect(engine.get(), &PlayerEngine::stateChanged, engine.get(),
                     [&](const PlaybackState& s) { states << s; });
    openOk(server.url(QStringLiteral("/movie/u/p/21.ts")).toString());
    ASSERT_TRUE(waitFirstFrame());
    ASSERT_TRUE(waitUntil([&] { return engine->renderedFrames() >= 5 && engine->audioTracks().size() == 2; }));
    await(engine->pause());
    // Waits until the pause has taken effect. While playback ran, new states would keep arriving
    // between the comparisons below.
    ASSERT_TRUE(waitUntil([&] { return engine->state().paused && !engine->isPlaying(); }));

    ASSERT_FALSE(states.isEmpty());
    // A first signal equal to a default state would have announced no change at all.
    EXPECT_NE(states.first(), PlaybackState{});
    for (qsizetype i = 1; i < states.size(); ++i) EXPECT_NE(states[i], states[i - 1]) << "signal " << i;
    // The tick counts published states, so it must equal the number of signals received since the
    // engine was made.
    EXPECT_EQ(engine->tick(), states.size());
    EXPECT_EQ(states.last(), engine->state());

    const PlaybackState& s = engine->state();
    EXPECT_EQ(s.positionMs, engine->positionMs());
    EXPECT_GT(s.durationMs, 5000);
    EXPECT_TRUE(s.firstFrameSeen);
    EXPECT_GT(s.videoWidth, 0);
    EXPECT_EQ(s.audioTrackLabels(), (QStringList{QStringLiteral("English"), QStringLiteral("German")}));
    // With no choice made by the user, the first of the two audio tracks is the selected one.
    EXPECT_EQ(s.selectedAudioIndex(), 0);
    EXPECT_GE(s.bufferPercent, 0);
    EXPECT_LE(s.bufferPercent, 100);
    EXPECT_FALSE(s.hasError());
    // The picture progress counted at every published step rises and never falls within one open.
    for (qsizetype i = 1; i < states.size(); ++i) EXPECT_GE(states[i].renderedFrames, states[i - 1].renderedFrames);
}

TEST_F(EngineTest, EventsThatPiledUpArriveAsOneState) {
    server.route("/movie/u/p/24.ts",
                 FakeResponse{.body = mediaFileBody(media::mpegTs({.seconds = 6})), .contentType = "video/mp2t"});
    make({.networkVod = true});
    openOk(server.url(QStringLiteral("/movie/u/p/24.ts")).toString());
    ASSERT_TRUE(waitFirstFrame());
    // The core must be running when the pause comes. If it were idle already, the pause would
    // bring no second change and there would be nothing to fold together.
    ASSERT_TRUE(waitUntil([&] { return engine->renderedFrames() >= 3 && !engine->state().idle; }));
    QList<PlaybackState> states;
    // Connected late on purpose, so that the first recorded state is the one that follows the
    // pause.
    QObject::connect(engine.get(), &PlayerEngine::stateChanged, engine.get(),
                     [&](const PlaybackState& s) { states << s; });
    // The pause changes libmpv's "pause" and then "core-idle"; while the main thread is busy both
    // wait in libmpv's queue, and the next drain folds them into one state.
    auto pausing = engine->pause();
    // Blocks the main thread without running its event loop, while libmpv works on in its own
    // threads and queues both changes.
    QThread::msleep(400);
    // Delivers the calls already posted to the engine and nothing else, which gives it the chance
    // to drain the queue of libmpv.
    QCoreApplication::sendPostedEvents(engine.get(), QEvent::MetaCall);
    ASSERT_FALSE(states.isEmpty());
    // Paused and idle arrive together in the first state. A separate state for each would show
    // paused while idle was still false.
    EXPECT_TRUE(states.first().paused);
    EXPECT_TRUE(states.first().idle);
    EXPECT_FALSE(states.first().playing());
    // An idle core normally means waiting for data, but not while the user has paused.
    EXPECT_FALSE(states.first().buffering());
}

TEST_F(EngineTest, StateKeepsTheLastErrorUntilPlaybackIsHealthyAgain) {
    server.route("/live/u/p/22.ts", FakeResponse::text("forbidden", 403));
    server.route("/live/u/p/23.ts",
                 FakeResponse{.body = mediaFileBody(media::mpegTs({.seconds = 6})), .contentType = "video/mp2t"});
    make({.isLive = true});
    openOk(server.url(QStringLiteral("/live/u/p/22.ts")).toString());
    ASSERT_TRUE(waitUntil([&] { return engine->state().hasError(); }));
    EXPECT_EQ(engine->state().errorCode(), QLatin1String("media_kit_error"));
    // The state holds the same error that was last sent on the error stream, so both ways of
    // asking agree.
    EXPECT_EQ(engine->state().error, log.errors().last());
    // The second open uses a different address that works. Its error must be gone straight after
    // the call, before any picture has arrived.
    openOk(server.url(QStringLiteral("/live/u/p/23.ts")).toString());
    EXPECT_FALSE(engine->state().hasError()) << "an open starts healthy";
    ASSERT_TRUE(waitFirstFrame());
    EXPECT_FALSE(engine->state().hasError());
}

// ---------------------------------------------------------------------------------------------
// Tracks and external subtitles

TEST_F(EngineTest, AudioTracksAreLabelledAndSwitchable) {
    server.route("/movie/u/p/5.ts", FakeResponse{.body = mediaFileBody(media::mpegTs({.seconds = 6, .audioTracks = 2})),
                                                 .contentType = "video/mp2t"});
    make({.networkVod = true});
    openOk(server.url(QStringLiteral("/movie/u/p/5.ts")).toString());
    ASSERT_TRUE(waitFirstFrame());
    // The list of tracks may be complete only after the first picture, so it is waited for
    // separately.
    ASSERT_TRUE(waitUntil([&] { return engine->audioTracks().size() == 2; }));
    QStringList labels;
    for (const auto& t : engine->audioTracks()) labels << t.label();
    EXPECT_EQ(labels, (QStringList{QStringLiteral("English"), QStringLiteral("German")}));
    EXPECT_TRUE(engine->audioTracks()[0].selected);
    EXPECT_FALSE(engine->audioTracks()[1].selected);
    // The language stays the code from the stream, "deu", while the label shows the readable name
    // "German".
    EXPECT_EQ(engine->audioTracks()[1].language, QStringLiteral("deu"));

    await(engine->setAudioTrack(engine->audioTracks()[1]));
    // The selection is confirmed by the track list and may lag behind the call, hence the wait.
    ASSERT_TRUE(waitUntil([&] { return engine->audioTracks().size() == 2 && engine->audioTracks()[1].selected; }));
    EXPECT_FALSE(engine->audioTracks()[0].selected);

    // An id libmpv does not list falls back to automatic choice.
    await(engine->setAudioTrack(AudioTrackInfo{QStringLiteral("99")}));
    // The German track was selected before this call. An aid of 1 is the first track again, so the
    // unknown id led to a fresh automatic choice and did not leave the old one standing.
    EXPECT_EQ(engine->diagRead(QStringLiteral("aid")).value_or(QString()), QStringLiteral("1"));
}

TEST_F(EngineTest, ExternalSubtitlesAreAddedAfterTheFirstPictureWithTheirTitles) {
    server.route("/movie/u/p/6.ts",
                 FakeResponse{.body = mediaFileBody(media::mpegTs({.seconds = 6})), .contentType = "video/mp2t"});
    server.route("/subs.srt",
                 FakeResponse{.body = mediaFileBody(media::srt(6)), .contentType = "application/x-subrip"});
    const QString sub = server.url(QStringLiteral("/subs.srt")).toString();
    make({.networkVod = true});
    // The same address is given four times with different languages and each entry becomes a track
    // of its own. The fifth entry is a local file and is left out, which is why four tracks are
    // expected below.
    openOk(server.url(QStringLiteral("/movie/u/p/6.ts")).toString(), {}, false,
           {{sub, QStringLiteral("pt-BR")},
            {sub, QStringLiteral("por")},
            {sub, QStringLiteral("xx")},
            {sub, std::nullopt},
            {QStringLiteral("file:///etc/hostname"), QStringLiteral("eng")}});
    // The open has returned, but the subtitles are held back until the first picture, so the
    // server has not been asked for them yet.
    EXPECT_EQ(server.hits("/subs.srt"), 0);
    ASSERT_TRUE(waitFirstFrame());
    ASSERT_TRUE(waitUntil([&] { return engine->subtitleTracks().size() == 4; }));
    QStringList labels, langs;
    for (const auto& t : engine->subtitleTracks()) {
        labels << t.label();
        langs << t.language.value_or(QStringLiteral("-"));
    }
    // A tag with a region stays as it is, a known code becomes a language name, an unknown one is
    // shown in upper case, and a missing one becomes "Subtitles".
    EXPECT_EQ(labels, (QStringList{QStringLiteral("pt-BR"), QStringLiteral("Portuguese"), QStringLiteral("XX"),
                                   QStringLiteral("Subtitles")}));
    EXPECT_EQ(langs,
              (QStringList{QStringLiteral("pt-BR"), QStringLiteral("por"), QStringLiteral("xx"), QStringLiteral("-")}));
    // Added without being selected; choosing one turns it on, none turns subtitles off.
    EXPECT_FALSE(engine->subtitleTracks()[1].selected);
    await(engine->setSubtitle(engine->subtitleTracks()[1]));
    EXPECT_TRUE(engine->subtitleTracks()[1].selected);
    await(engine->setSubtitle(std::nullopt));
    // In libmpv a sid of "no" means that no subtitle track is shown.
    EXPECT_EQ(engine->diagRead(QStringLiteral("sid")).value_or(QString()), QStringLiteral("no"));
}

TEST_F(EngineTest, PendingSubtitlesOfAnOverriddenOpenAreDropped) {
    // The first open never gets a picture, so its subtitle is still pending when the second open
    // takes over.
    server.routePrefix("/slow/", [](const RecordedRequest&) { return FakeResponse{.delayBeforeHeadersMs = 120'000}; });
    server.route("/movie/u/p/9.ts",
                 FakeResponse{.body = mediaFileBody(media::mpegTs({.seconds = 6})), .contentType = "video/mp2t"});
    server.route("/subs.srt", FakeResponse{.body = mediaFileBody(media::srt(6))});
    make({.networkVod = true});
    openOk(server.url(QStringLiteral("/slow/movie/u/p/1.ts")).toString(), {}, false,
           {{server.url(QStringLiteral("/subs.srt")).toString(), QStringLiteral("en")}});
    // This open brings no subtitles of its own; anything that turned up later would have to come
    // from the one before.
    openOk(server.url(QStringLiteral("/movie/u/p/9.ts")).toString());
    ASSERT_TRUE(waitFirstFrame());
    // The first picture is the moment when pending subtitles are added, so they get some time
    // after it to show up wrongly.
    QTest::qWait(500);
    EXPECT_EQ(server.hits("/subs.srt"), 0);
    EXPECT_TRUE(engine->subtitleTracks().isEmpty());
    server.stop();
}

// ---------------------------------------------------------------------------------------------
// Safety, stop and dispose

TEST_F(EngineTest, AddressesOutsideTheStreamSchemesNeverReachLibmpv) {
    make({.networkVod = true});
    // Covers a local file and three address forms that would let libmpv open something other than
    // a network stream.
    for (const char* address : {"file:///etc/passwd", "ytdl://abc", "av://lavfi:testsrc", "memory://x"}) {
        // Cleared for each address, so the single code expected below belongs to this attempt.
        log.items.clear();
        // A refusal is told twice: the caller gets an exception and the error stream gets an item.
        EXPECT_TRUE(await(openThrows(*engine, QString::fromLatin1(address)))) << address;
        EXPECT_EQ(codes(), QStringList{QStringLiteral("media_kit_error")}) << address;
        // The path that libmpv reports must not be the refused address, which shows that the file
        // was never loaded.
        EXPECT_NE(engine->diagRead(QStringLiteral("path")).value_or(QString()), QString::fromLatin1(address));
    }
}

struct NestedCase {
    const char* name;
    bool live;
    bool localSegment; // the playlist names a file:// segment instead of one on the server
};

// GoogleTest finds this function by its name and uses it to print the parameter; without it a
// failure would show the raw bytes of the struct.
void PrintTo(const NestedCase& c, std::ostream* os) { *os << c.name; }

class NestedOpens : public EngineTest, public ::testing::WithParamInterface<NestedCase> {};

TEST_P(NestedOpens, PlaylistCannotMakeThePlayerReadALocalFile) {
    const NestedCase c = GetParam();
    const QString segment = media::mpegTs({.seconds = 3});
    server.route("/seg/0.ts", FakeResponse{.body = mediaFileBody(segment), .contentType = "video/mp2t"});
    // Both forms lead to the same playable media. The cases therefore differ in how the segment is
    // addressed, and a missing picture cannot be blamed on the content.
    const QString segmentUrl = c.localSegment ? QUrl::fromLocalFile(segment).toString()
                                              : server.url(QStringLiteral("/seg/0.ts")).toString();
    // A playlist without the end tag is taken as live, so the live case leaves it out.
    const std::string playlist = "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:3\n#EXT-X-MEDIA-SEQUENCE:0\n"
                                 "#EXTINF:3.0,\n" +
                                 segmentUrl.toStdString() + "\n" + (c.live ? "" : "#EXT-X-ENDLIST\n");
    server.route("/list/index.m3u8", FakeResponse{.body = playlist, .contentType = "application/vnd.apple.mpegurl"});
    make({.isLive = c.live, .networkVod = !c.live});
    // libmpv's own defaults differ between versions: the engine names what libavformat may open.
    const QString lavf = engine->diagRead(QStringLiteral("demuxer-lavf-o")).value_or(QString());
    EXPECT_TRUE(lavf.contains(QLatin1String("protocol_whitelist"))) << lavf.toStdString();
    EXPECT_FALSE(lavf.contains(QLatin1String("file"))) << lavf.toStdString();
    openOk(server.url(QStringLiteral("/list/index.m3u8")).toString());
    // Shows that the playlist itself was read. Without this check, a missing picture could simply
    // mean that the open never got that far.
    ASSERT_TRUE(waitUntil([&] { return server.hits("/list/index.m3u8") > 0; }));
    if (c.localSegment) {
        // Given every chance to play: the local segment never becomes a picture.
        EXPECT_FALSE(waitFirstFrame(4'000));
        EXPECT_EQ(engine->renderedFrames(), 0);
    } else {
        ASSERT_TRUE(waitFirstFrame());
        // The counterpart to the local cases: the same kind of playlist does play when its segment
        // is on the server.
        EXPECT_GE(server.hits("/seg/0.ts"), 1);
    }
}

// These case names are already valid test names, so they are passed on unchanged.
INSTANTIATE_TEST_SUITE_P(Playlists, NestedOpens,
                         ::testing::Values(NestedCase{"VodNetworkSegment", false, false},
                                           NestedCase{"VodLocalSegment", false, true},
                                           NestedCase{"LiveLocalSegment", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EngineTest, HeadersWithLineBreaksAreRefusedTheOthersSent) {
    server.route("/live/u/p/11.ts",
                 FakeResponse{.body = mediaFileBody(media::mpegTs({.seconds = 3})), .contentType = "video/mp2t"});
    make({.isLive = true});
    // The comma in the Referer must not split the header in two. The token with the line break is
    // dropped as a whole instead of being shortened, so neither it nor the line hidden in it may
    // reach the server.
    openOk(server.url(QStringLiteral("/live/u/p/11.ts")).toString(),
           {{QStringLiteral("Referer"), QStringLiteral("http://portal.example/a,b")},
            {QStringLiteral("X-Token"), QStringLiteral("abc\r\nX-Injected: 1")},
            {QStringLiteral("user-agent"), QStringLiteral("  ")}});
    ASSERT_TRUE(waitFirstFrame());
    const auto r = server.requests().front();
    EXPECT_EQ(r.header("referer"), "http://portal.example/a,b");
    EXPECT_EQ(r.header("x-token"), "");
    EXPECT_EQ(r.header("x-injected"), "");
    // A blank agent header counts as none: the default agent is sent.
    EXPECT_EQ(r.header("user-agent"), kDefaultStreamAgent);
}

TEST_F(EngineTest, StopDuringTheFastStartOpensNothing) {
    const auto set = media::hls({.seconds = 8, .variantHeights = {180, 360}, .vod = false});
    // The delay keeps the fast start waiting for the master long enough for the stop to come in
    // between.
    server.route("/f/master.m3u8", FakeResponse{.body = mediaFileBody(set.master), .delayBeforeHeadersMs = 800});
    server.serveDirectory("/f/", set.dir.toStdString());
    make({.isLive = true});
    // Not awaited yet, so that the stop can overtake it. It is awaited afterwards and has to end
    // without an exception, although it was overridden.
    auto opening = engine->open(server.url(QStringLiteral("/f/master.m3u8")).toString(), {}, true);
    await(engine->stop());
    await(std::move(opening));
    QTest::qWait(300);
    EXPECT_EQ(server.totalHits(), 1); // the fast start's own fetch only
    // Not even the healthy marker that an open normally begins with may appear.
    EXPECT_TRUE(log.items.isEmpty());
    EXPECT_FALSE(engine->hasRenderedFirstFrame());
}

TEST_F(EngineTest, AnOpenAfterStopOrPausePlaysAtOnce) {
    server.route("/live/u/p/14.ts",
                 FakeResponse{.body = mediaFileBody(media::mpegTs({.seconds = 6})), .contentType = "video/mp2t"});
    const QString url = server.url(QStringLiteral("/live/u/p/14.ts")).toString();
    make({.isLive = true});
    openOk(url);
    ASSERT_TRUE(waitFirstFrame());
    // The pause comes before the stop on purpose: the next open must not take over the paused
    // state.
    await(engine->pause());
    await(engine->stop());
    // The stop also clears the first frame mark. Without that, the wait after the second open
    // would succeed on the old picture.
    EXPECT_FALSE(engine->hasRenderedFirstFrame());
    openOk(url);
    ASSERT_TRUE(waitFirstFrame());
    const int advances = engine->renderedFrames();
    // Requires more than five further advances after the first picture, so a stream that shows one
    // frame and then stands still fails.
    EXPECT_TRUE(waitUntil([&] { return engine->isPlaying() && engine->renderedFrames() > advances + 5; }));
    EXPECT_EQ(engine->diagRead(QStringLiteral("volume")).value_or(QString()).toDouble(), 100.0);
}

TEST_F(EngineTest, LiveStreamThatEndsIsHandedOverAndAReloadRecoversIt) {
    server.route("/live/u/p/15.ts",
                 FakeResponse{.body = mediaFileBody(media::mpegTs({.seconds = 2})), .contentType = "video/mp2t"});
    make({.isLive = true});
    openOk(server.url(QStringLiteral("/live/u/p/15.ts")).toString());
    ASSERT_TRUE(waitFirstFrame());
    // The clip lasts two seconds, so its end comes well within the wait. For a live stream that
    // end counts as an error.
    ASSERT_TRUE(waitUntil([&] { return !log.errors().isEmpty(); }, 10'000));
    EXPECT_TRUE(engine->ended());
    // The cause sets a source that ended apart from a stall, which is reported with the same code.
    EXPECT_EQ(log.errors().first(),
              (PlayerError{QStringLiteral("media_kit_error"), QStringLiteral("the source ended the stream")}));
    // Cleared so that the first item seen after the reload is news about the reload.
    log.items.clear();
    const int before = server.hits("/live/u/p/15.ts");
    EXPECT_TRUE(await(engine->reloadLive(true)));
    EXPECT_FALSE(engine->ended());
    // The next advance tells the player that playback is healthy again.
    ASSERT_TRUE(waitUntil([&] { return !log.items.isEmpty(); }));
    EXPECT_FALSE(log.items.first().has_value());
    // The reload asked the server again and did not replay what was already there.
    EXPECT_GT(server.hits("/live/u/p/15.ts"), before);
}

// A live line whose connection breaks right after it sent a few seconds of stream, before the
// picture was up: what came still plays, and only its end hands the line over, never the open.
TEST_F(EngineTest, ALiveLineCutBeforeItsFirstPicturePlaysWhatCameAndIsHandedOverAtItsEnd) {
    const std::string body = mediaFileBody(media::mpegTs({.seconds = 30}));
    // The connection is dropped after 2/30 of the bytes, which is about two seconds of the
    // thirty-second clip.
    server.route(
        "/live/u/p/16.ts",
        FakeResponse{.body = body, .contentType = "video/mp2t", .dropAfterBytes = (long long)body.size() * 2 / 30});
    make({.isLive = true});
    // The position is noted inside the signal handler, because it may change before the waiting
    // test gets to look at it.
    std::optional<qint64> firstErrorAt;
    QObject::connect(engine.get(), &PlayerEngine::errorItem, engine.get(), [&](std::optional<PlayerError> e) {
        if (e && !firstErrorAt) firstErrorAt = engine->positionMs();
    });
    openOk(server.url(QStringLiteral("/live/u/p/16.ts")).toString());
    ASSERT_TRUE(waitUntil([&] { return firstErrorAt.has_value(); }, 15'000));
    EXPECT_TRUE(engine->hasRenderedFirstFrame());
    // About two seconds of stream arrived. An error at a position up to one second would mean that
    // the rest was thrown away.
    EXPECT_GT(*firstErrorAt, 1'000) << "the line was given up before what came had played";
    EXPECT_EQ(codes().first(), u"media_kit_error"_qs);
}

// Live MPEG-TS lines whose first packets do not tell of their video: made once with ffmpeg, in the
// cache of the shared media fixtures.
enum class LateVideo {
    // The first half second carries the audio alone, under a program map that names only the
    // audio; the map that adds the video comes with the video (a line joined while its head end
    // switches the program over).
    InALaterMap,
    // The map names the video from the start, but its first packet and codec header come a
    // second after the audio's.
    AfterTheFirstSecond,
};

// Returns the path of the clip and makes it first if the cache does not have it yet. Each kind has
// its own directory, so the two can be made independently.
QString lateVideoTs(LateVideo kind) {
    const QString dir = media::cacheDir() + (kind == LateVideo::InALaterMap ? QStringLiteral("/ts-video-in-later-map")
                                                                            : QStringLiteral("/ts-video-after-1s"));
    const QString clip = dir + QStringLiteral("/clip.ts");
    // Lets one process make the clip while others wait. The lock file lies beside the directory,
    // so it can be created before the directory exists. It is released when this object goes, on
    // each way out of the function.
    QLockFile lock(dir + QStringLiteral(".lock"));
    // Zero means that a lock does not become stale by age, so a slow ffmpeg run does not lose it
    // to a waiting process.
    lock.setStaleLockTime(0);
    lock.lock();
    // Checked under the lock: a process that had to wait finds the finished clip here and does not
    // make it again.
    if (QFile::exists(clip)) return clip;
    QDir().mkpath(dir);
    // The options are split at blanks, so no single option may contain one. The output path is
    // added after the split and may contain blanks.
    const auto ffmpeg = [](const QString& options, const QString& out) {
        QProcess p;
        // Puts the error output into the same channel, so that readAll can supply it for the
        // exception text.
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(
            QStringLiteral("ffmpeg"),
            (QStringLiteral("-hide_banner -loglevel error -y ") + options).split(QLatin1Char(' '), Qt::SkipEmptyParts)
                << out);
        // Covers a run that takes more than two minutes, a crash and an error code. The exception
        // leaves before the final rename, so a failed run never leaves a clip under its final
        // name.
        if (!p.waitForFinished(120'000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            throw std::runtime_error("ffmpeg failed: " + p.readAll().toStdString());
    };
    const QString video = QStringLiteral("-f lavfi -i testsrc2=size=320x180:rate=25:duration=%1 ");
    const QString audio = QStringLiteral("-f lavfi -i sine=frequency=440:sample_rate=48000:duration=%1 ");
    const QString codecs = QStringLiteral("-c:v libx264 -preset ultrafast -g 25 -pix_fmt yuv420p -c:a aac -b:a 64k ");
    const QString part = dir + QStringLiteral("/part.ts");
    if (kind == LateVideo::InALaterMap) {
        // The audio keeps its packet id (0x101) across both halves; the video joins as 0x100.
        ffmpeg(audio.arg(0.5) + QStringLiteral("-c:a aac -b:a 64k -streamid 0:257 -f mpegts"), part);
        // The timestamps are moved by 0.5 s so that this part carries on where the half second of
        // audio ended. Its stream ids 256 and 257 are 0x100 and 0x101.
        ffmpeg(video.arg(6) + audio.arg(6) + QStringLiteral("-map 0:v -map 1:a ") + codecs +
                   QStringLiteral("-streamid 0:256 -streamid 1:257 -output_ts_offset 0.5 -f mpegts"),
               clip + QStringLiteral(".rest"));
        // A transport stream consists of separate packets, so the two parts can simply be joined
        // byte by byte. The file object goes at the end of this block, which closes the file
        // before it is renamed.
        QFile out(clip + QStringLiteral(".part"));
        out.open(QIODevice::WriteOnly);
        for (const QString& piece : {part, clip + QStringLiteral(".rest")}) {
            QFile in(piece);
            in.open(QIODevice::ReadOnly);
            out.write(in.readAll());
        }
    } else {
        // The offset applies to the input that follows it, here the video. Its five seconds start
        // one second late and so end together with the six seconds of audio.
        ffmpeg(audio.arg(6) + QStringLiteral("-itsoffset 1 ") + video.arg(5) + QStringLiteral("-map 1:v -map 0:a ") +
                   codecs + QStringLiteral("-f mpegts"),
               clip + QStringLiteral(".part"));
    }
    // The last step on purpose: whatever exists under the final name is complete, because an
    // interrupted run leaves only the .part file.
    QFile::rename(clip + QStringLiteral(".part"), clip);
    return clip;
}

// One request means that the quick probe was enough; two mean that the full probe read the stream
// again. The video flag tells whether a picture is expected in the end.
struct ProbeCase {
    const char* name;
    enum Media { AudioAndVideo, VideoInALaterMap, VideoAfterTheFirstSecond, AudioOnly } media;
    bool video;
    int requests;
};

void PrintTo(const ProbeCase& c, std::ostream* os) { *os << c.name; }

class LiveProbe : public EngineTest, public ::testing::WithParamInterface<ProbeCase> {};

// A live channel opens with a quick probe that ends once the streams of its program map can be
// decoded; one whose quick probe found no video is read once more with the full probe, which goes
// on reading for the streams that a later map adds.
TEST_P(LiveProbe, AStreamWhoseFirstProgramMapHasNoVideoIsReadAgainWithTheFullProbe) {
    const ProbeCase c = GetParam();
    const QString path = c.media == ProbeCase::AudioAndVideo      ? media::mpegTs({.seconds = 6})
                         : c.media == ProbeCase::VideoInALaterMap ? lateVideoTs(LateVideo::InALaterMap)
                         : c.media == ProbeCase::VideoAfterTheFirstSecond
                             ? lateVideoTs(LateVideo::AfterTheFirstSecond)
                             : media::mpegTs({.seconds = 6, .video = false});
    server.route("/live/u/p/31.ts", FakeResponse{.body = mediaFileBody(path), .contentType = "video/mp2t"});
    make({.isLive = true});
    openOk(server.url(QStringLiteral("/live/u/p/31.ts")).toString());
    // The count also rises for the stream without video, so this wait fits each of the cases.
    ASSERT_TRUE(waitUntil([&] { return engine->renderedFrames() >= 3; }, 15'000));
    // The width of 320 shows that the picture was decoded and not merely that a video track was
    // listed.
    if (c.video) EXPECT_TRUE(waitUntil([&] { return engine->videoWidth() == 320; }, 10'000)) << "no picture";
    else EXPECT_EQ(engine->videoWidth(), 0);
    // Checked after playback has started, when a second probe would already have asked the server
    // again.
    EXPECT_EQ(server.hits("/live/u/p/31.ts"), c.requests);
    EXPECT_TRUE(codes().isEmpty()) << codes().join(QLatin1Char(',')).toStdString();
}

// The stream with audio alone is read twice as well: after the quick probe it looks just like one
// whose video comes in a later map, and only the full probe can tell the two apart.
INSTANTIATE_TEST_SUITE_P(Streams, LiveProbe,
                         ::testing::Values(ProbeCase{"VideoInTheFirstMap", ProbeCase::AudioAndVideo, true, 1},
                                           ProbeCase{"VideoInALaterMap", ProbeCase::VideoInALaterMap, true, 2},
                                           // The quick probe knows of the video from the map; its
                                           // decoder finds the picture size when the video comes.
                                           ProbeCase{"VideoAfterTheFirstSecond", ProbeCase::VideoAfterTheFirstSecond,
                                                     true, 1},
                                           ProbeCase{"AudioOnly", ProbeCase::AudioOnly, false, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// The window is watched to its end in just one case: a start position above zero and no seek by
// the user. A start at zero has nothing to watch, and a seek ends the watch early.
struct RollCase {
    const char* name;
    qint64 startMs;
    bool userSeek;
    bool watched; // the re-seek window ran to its end
};

class RollingReseek : public EngineTest, public ::testing::WithParamInterface<RollCase> {};

TEST_P(RollingReseek, WatchesAStartPositionUntilASeekOrItsWindowEnds) {
    const RollCase c = GetParam();
    ScopedFakeClock clock;
    server.route("/movie/u/p/16.ts",
                 FakeResponse{.body = mediaFileBody(media::mpegTs({.seconds = 6})), .contentType = "video/mp2t"});
    QStringList lines;
    log::setSink([&](const QString& l) { lines << l; });
    make({.networkVod = true});
    // Calls open directly instead of openOk, which would fix the start position at 0.
    await(engine->open(server.url(QStringLiteral("/movie/u/p/16.ts")).toString(), {}, false, c.startMs));
    ASSERT_TRUE(waitFirstFrame());
    // The user now wants another position, so the watch over the start position has to give way.
    if (c.userSeek) await(engine->seek(2000));
    // Advances 75 * 400 + 1000 = 31'000 ms in one go. By then the window of the watched case must
    // have closed, and its log line must have been written exactly once.
    clock->advance(75 * 400 + 1000);
    log::setSink(nullptr);
    EXPECT_EQ(lines.filter(QStringLiteral("SEEKROLL window closed")).size(), c.watched ? 1 : 0) << c.name;
    // The stream started where asked, so nothing needed correcting.
    EXPECT_TRUE(lines.filter(QStringLiteral("correction 1")).isEmpty()) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Starts, RollingReseek,
                         ::testing::Values(RollCase{"start-0.9s", 900, false, true},
                                           RollCase{"start-zero", 0, false, false},
                                           RollCase{"user-seek", 900, true, false}),
                         [](const auto& info) {
                             return info.param.userSeek  ? "UserSeekEndsIt"
                                    : info.param.startMs ? "SubSecondStart"
                                                         : "ZeroStart";
                         });

TEST_F(EngineTest, LibmpvRunsWithoutConfigFilesScriptsOrTheYoutubeDlHook) {
    make({.isLive = true});
    // Reads the options back from the running libmpv, so the test sees the values in effect and
    // not those the engine meant to set.
    for (const char* option : {"config", "load-scripts", "ytdl", "osc", "input-default-bindings", "load-stats-overlay",
                               "load-osd-console", "load-auto-profiles"}) {
        EXPECT_EQ(engine->diagRead(QStringLiteral("options/") + QLatin1String(option)), QStringLiteral("no")) << option;
    }
    // The picture stays off until a video view attaches to the engine.
    EXPECT_EQ(engine->diagRead(QStringLiteral("options/vo")), QStringLiteral("null"));
}

TEST_F(EngineTest, AnOpenForAComingViewWaitsForItAndGoesOnWithoutItAfterTheBound) {
    ScopedFakeClock clock;
    server.route("/live/u/p/14.ts",
                 FakeResponse{.body = mediaFileBody(media::mpegTs({.seconds = 8})), .contentType = "video/mp2t"});
    // Announces a video view that this test never attaches, which makes the open wait for it.
    make({.viewComing = true, .isLive = true});
    // Not awaited here, because it cannot finish before the test has moved the fake clock past the
    // bound.
    auto opening = engine->open(server.url(QStringLiteral("/live/u/p/14.ts")).toString(), {}, false);
    // libmpv is not handed the file while the view may still attach.
    clock->advance(MediaKitEngine::kViewWaitMs - 1);
    // Real time in which libmpv would have sent its request if it had been given the file too
    // early.
    QTest::qWait(800);
    EXPECT_EQ(server.totalHits(), 0);
    // The view never came: the open goes on without a picture output.
    clock->advance(1);
    // One more millisecond completes the bound, and the request to the server shows that the open
    // goes on.
    EXPECT_TRUE(waitUntil([&] { return server.totalHits() > 0; }, 5'000));
    await(std::move(opening));
    EXPECT_TRUE(waitFirstFrame());
}

TEST_F(EngineTest, VolumeIsClampedRememberedAndAppliedAtOpen) {
    server.route("/live/u/p/12.ts",
                 FakeResponse{.body = mediaFileBody(media::mpegTs({.seconds = 3})), .contentType = "video/mp2t"});
    make({.isLive = true});
    // Set before any open: 140 is cut to 100, and the later 35 has to be kept until there is a
    // stream to apply it to.
    await(engine->setVolume(140));
    EXPECT_EQ(engine->volume(), 100);
    await(engine->setVolume(35));
    openOk(server.url(QStringLiteral("/live/u/p/12.ts")).toString());
    ASSERT_TRUE(waitFirstFrame());
    // Read from libmpv itself, since the engine's own getter would return the remembered value
    // even if it had never been applied.
    EXPECT_EQ(engine->diagRead(QStringLiteral("volume")).value_or(QString()).toDouble(), 35.0);
}

TEST_F(EngineTest, DisposeIsFinalAndQuiet) {
    server.route("/live/u/p/13.ts",
                 FakeResponse{.body = mediaFileBody(media::mpegTs({.seconds = 6})), .contentType = "video/mp2t"});
    make({.isLive = true});
    openOk(server.url(QStringLiteral("/live/u/p/13.ts")).toString());
    ASSERT_TRUE(waitFirstFrame());
    int ticks = 0;
    // Connected while the stream is playing and just before the dispose, so each tick counted
    // comes from the dispose or from after it.
    QObject::connect(engine.get(), &PlayerEngine::tickChanged, engine.get(), [&] { ++ticks; });
    await(engine->dispose());
    // A second dispose is allowed and has to finish as well; TearDown later adds a third.
    await(engine->dispose());
    EXPECT_TRUE(engine->isDisposed());
    EXPECT_FALSE(engine->diagHandle().has_value());
    QTest::qWait(500);
    // Neither the dispose itself nor events left over from playback may publish another state.
    EXPECT_EQ(ticks, 0);
    const int hits = server.totalHits();
    const auto items = log.items.size();
    // An open on a disposed engine returns without an exception, and a reload answers false. The
    // hits and log items counted beforehand show that neither reached the server or the error
    // stream.
    await(engine->open(server.url(QStringLiteral("/live/u/p/13.ts")).toString(), {}, false));
    EXPECT_FALSE(await(engine->reloadLive(true)));
    QTest::qWait(300);
    EXPECT_EQ(server.totalHits(), hits);
    EXPECT_EQ(log.items.size(), items);
}

} // namespace

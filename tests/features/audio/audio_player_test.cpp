// The audio players' rules: an open that brings no sound in 15 s fails, an error before any sound
// fails at once, an error after sound fails only when the position stays put for 6 s, a retry of
// a file resumes where it failed, a book goes on from chapter to chapter, and only web addresses
// reach libmpv. The rules are driven through a scripted engine under the fake clock; real libmpv
// (no sound device) then plays loopback MP3 streams made with ffmpeg: steady, hanging, and one
// that stops after five seconds.
#include "features/audio/AudioPlayerState.h"
#include "player/AudioSession.h"
#include "player/MediaKitEngine.h"

#include "support/Async.h"
#include "support/FakeClock.h"
#include "support/FakeHttpServer.h"
#include "support/MediaFixtures.h"
#include "support/ThreadGate.h"

#include <gtest/gtest.h>

#include <QFile>

#include <chrono>

using namespace tarvo;
using namespace tarvo::player;
using namespace tarvo::test;
using tarvo::features::audio::AudioPlayerSetup;
using tarvo::features::audio::AudioPlayerState;
using namespace Qt::StringLiterals;

namespace {

// An engine whose playback the test writes: each open is recorded, states and errors are sent
// when the test says so.
class ScriptedAudioEngine final : public PlayerEngine {
public:
    // What the session asked for at each open; startMs shows whether it began afresh or resumed.
    struct Open {
        QString url;
        qint64 startMs;
    };
    QList<Open> opens;
    // The state last published. The helpers below change single fields of it and publish the
    // whole, so what an earlier call set stays until the next open.
    PlaybackState now;

    // Starts from a fresh state, so nothing from the previous file, such as its length, carries
    // over. A QCoro task runs at once up to its first suspension, and this one has none, so the
    // open is recorded by the time the call returns.
    QCoro::Task<> open(QString url, Headers, bool, qint64 startMs, QList<SubtitleSource>) override {
        opens.append({url, startMs});
        now = PlaybackState{};
        now.fileActive = true;
        now.positionMs = startMs;
        publish(now);
        co_return;
    }
    QCoro::Task<> play() override { co_return; }
    QCoro::Task<> pause() override { co_return; }
    QList<qint64> seeks;
    // Only notes the target. The position stays where it was until the test calls playAt, so a
    // case can check the request by itself.
    QCoro::Task<> seek(qint64 ms) override {
        seeks.append(ms);
        co_return;
    }
    QCoro::Task<> stop() override { co_return; }
    QCoro::Task<> setVolume(double) override { co_return; }
    QCoro::Task<> setAudioTrack(AudioTrackInfo) override { co_return; }
    QCoro::Task<> setSubtitle(std::optional<SubtitleTrackInfo>) override { co_return; }
    QCoro::Task<bool> reloadLive(bool) override { co_return false; }
    QCoro::Task<> dispose() override { co_return; }
    [[nodiscard]] std::optional<qint64> pictureStalledForMs() const override { return std::nullopt; }
    [[nodiscard]] bool canRecord() const override { return false; }
    [[nodiscard]] bool isRecording() const override { return false; }
    [[nodiscard]] bool audioUnsupported() const override { return false; }

    // Stands for playback having reached ms. Any position above 0 also sets firstFrameSeen, while
    // playAt(0) would clear it.
    void playAt(qint64 ms) {
        now.positionMs = ms;
        now.positionSeconds = double(ms) / 1000.0;
        now.firstFrameSeen = ms > 0;
        now.idle = false;
        publish(now);
    }
    void lasting(qint64 ms) {
        now.durationMs = ms;
        publish(now);
    }
    // Sends the error as a signal and leaves the published state alone, so the position stays put
    // unless the test moves it.
    void fail(const QString& why) { Q_EMIT errorItem(PlayerError{u"media_kit_error"_s, why}); }
};

// Installs the scripted engine for the sessions a case makes, and takes it away again.
class ScriptedSessions {
public:
    // The session owns the engine and `made` only points at it: it is valid while that session
    // lives, and the next session made replaces it.
    ScriptedSessions() {
        AudioSession::setEngineFactory([this](AudioSession::Kind) {
            auto engine = std::make_unique<ScriptedAudioEngine>();
            made = engine.get();
            return engine;
        });
    }
    // The factory holds `this`, so it has to be taken away before this object is gone.
    ~ScriptedSessions() { AudioSession::setEngineFactory({}); }
    ScriptedAudioEngine* made{nullptr};
};

// Real libmpv with no sound device, for the loopback streams.
class NullOutputSessions {
public:
    // Only a Stream session gets a live engine. With the null output mpv still decodes and keeps
    // time, so positions move on without a sound device.
    NullOutputSessions() {
        AudioSession::setEngineFactory([](AudioSession::Kind kind) -> std::unique_ptr<PlayerEngine> {
            MediaKitFlags flags;
            flags.audioOnly = true;
            flags.isLive = kind == AudioSession::Kind::Stream;
            flags.audioOutput = u"null"_s;
            return std::make_unique<MediaKitEngine>(flags);
        });
    }
    ~NullOutputSessions() { AudioSession::setEngineFactory({}); }
};

// Returns an empty string when the file cannot be opened, with the failure already reported by the
// EXPECT.
std::string fileBytes(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll().toStdString();
}

const QString kEpisode = u"https://media.example/episode.mp3"_s;

} // namespace

TEST(AudioSessionRules, AnOpenWithoutSoundFailsAfterFifteenSecondsAndAnEarlyErrorAtOnce) {
    // The clock is set up before the session, so the session's time-outs run on it and move only
    // with advance().
    ScopedFakeClock clock;
    ScriptedSessions engines;
    {
        AudioSession session(AudioSession::Kind::Stream);
        session.open(u"http://radio.example/live"_s);
        ASSERT_EQ(engines.made->opens.size(), 1);
        EXPECT_TRUE(session.buffering()) << "connecting until the engine says otherwise";
        // One millisecond short of the limit and then the last one, which pins the time-out to
        // exactly 15 s.
        clock->advance(AudioSession::kOpenTimeoutMs - 1);
        EXPECT_FALSE(session.failed());
        clock->advance(1);
        EXPECT_TRUE(session.failed());
        engines.made->playAt(1'000);
        EXPECT_TRUE(session.failed()) << "a late sound does not take the message away; only a retry does";
        session.retry();
        EXPECT_FALSE(session.failed());
        EXPECT_EQ(engines.made->opens.last().startMs, 0) << "a station starts again";
    }
    {
        AudioSession session(AudioSession::Kind::File);
        session.open(kEpisode);
        engines.made->playAt(500);
        // Twice the limit, so that a time-out merely started again by the sound would show as
        // well.
        clock->advance(AudioSession::kOpenTimeoutMs * 2);
        EXPECT_FALSE(session.failed()) << "sound came: the open time-out is off";
    }
    {
        AudioSession session(AudioSession::Kind::File);
        session.open(kEpisode);
        clock->advance(1'000);
        // Only 1 s has passed and the clock is not moved again before the check, so the failure
        // has to come from the error itself.
        engines.made->fail(u"HTTP 404"_s);
        EXPECT_TRUE(session.failed()) << "an error before any sound fails without waiting";
        EXPECT_EQ(session.resumeAtMs(), 0);
    }
}

TEST(AudioSessionRules, AnErrorFailsOnlyWhenThePositionStaysSixSecondsAndARetryResumesThere) {
    ScopedFakeClock clock;
    ScriptedSessions engines;
    AudioSession session(AudioSession::Kind::File);
    session.open(kEpisode);
    // The first error comes at position 20 s and starts the 6 s check. After 3 s a second error
    // arrives and the position moves to 23 s; 3 s later the check finds 23 s where it had 20 s,
    // and playback is not failed.
    engines.made->playAt(20'000);
    engines.made->fail(u"read error"_s);
    clock->advance(3'000);
    engines.made->fail(u"read error"_s); // does not push the check back
    engines.made->playAt(23'000);
    clock->advance(3'000);
    EXPECT_FALSE(session.failed()) << "playback went on within the 6 s";

    engines.made->playAt(630'000); // 10:30
    // The earlier check has run out by now, so this error starts a new one with 6 s of its own,
    // measured from 10:30.
    engines.made->fail(u"connection reset"_s);
    clock->advance(AudioSession::kStallCheckMs - 1);
    EXPECT_FALSE(session.failed());
    clock->advance(1);
    ASSERT_TRUE(session.failed());
    EXPECT_EQ(session.resumeAtMs(), 630'000);

    session.retry();
    EXPECT_FALSE(session.failed());
    // Two opens in total, the first and the retry: the errors and the checks did not open anything
    // by themselves.
    ASSERT_EQ(engines.made->opens.size(), 2);
    EXPECT_EQ(engines.made->opens.last().url, kEpisode);
    EXPECT_EQ(engines.made->opens.last().startMs, 630'000) << "the episode resumes at 10:30";
}

TEST(AudioSessionRules, OnlyWebAddressesAreOpened) {
    ScopedFakeClock clock;
    ScriptedSessions engines;
    AudioSession session(AudioSession::Kind::File);
    // Other schemes, a bare path, and one address with a web scheme but no host: the scheme alone
    // is not enough. Each fails at once, without the clock being moved.
    for (const QString& address :
         {u"file:///etc/passwd"_s, u"/home/user/a.mp3"_s, u"rtmp://media.example/live"_s, u"ytdl://x"_s,
          u"av://lavfi:sine"_s, u"http:///nohost.mp3"_s, u"data:audio/mp3;base64,AAAA"_s}) {
        session.open(address);
        EXPECT_TRUE(session.failed()) << address.toStdString();
    }
    EXPECT_TRUE(engines.made->opens.isEmpty()) << "none of them reached the engine";
    // The scheme is compared without regard to case, and the refusals before it do not keep the
    // same session from opening a good address.
    session.open(u"HTTPS://media.example/a.mp3"_s);
    EXPECT_FALSE(session.failed());
    EXPECT_EQ(engines.made->opens.size(), 1);
}

TEST(AudioSessionRules, ABooksStepsAndChaptersUnderTheFailureRules) {
    ScopedFakeClock clock;
    ScriptedSessions engines;
    state::Container container;
    AudioPlayerSetup book{.kind = AudioSession::Kind::File, .look = u"audiobook"_s, .title = u"Book"_s};
    for (int i = 1; i <= 3; ++i) book.tracks.append({u"Part %1"_s.arg(i), u"https://books.example/%1.mp3"_s.arg(i)});
    // Counted from 0, so the book opens at its second part.
    book.startIndex = 1;
    AudioPlayerState player(&container, book);
    // One engine serves the whole book: the opens of later chapters are read through this same
    // reference.
    ScriptedAudioEngine& engine = *engines.made;
    EXPECT_EQ(engine.opens.last().url, u"https://books.example/2.mp3"_s);
    // No length has been published yet, so there is nothing to place the target against and the
    // seek is dropped.
    player.seekTo(5'000);
    EXPECT_TRUE(engine.seeks.isEmpty()) << "the bar does not react without a length";
    EXPECT_EQ(player.durationText(), u"00:00"_s);

    engine.lasting(300'000);
    engine.playAt(10'000);
    // seekBy takes seconds and keeps the target within the file: 10 s less 30 s gives 0, and 280 s
    // plus 30 s would be 310 s but stops at the length, 300 s.
    player.seekBy(-30);
    engine.playAt(280'000);
    player.seekBy(30);
    EXPECT_EQ(engine.seeks, (QList<qint64>{0, 300'000})) << "replay 30 s at 0:10 is 0:00, forward near the end the end";

    // Fails the second chapter at 12:00, to leave a resume position that the next chapter must not
    // take over.
    engine.playAt(720'000);
    engine.fail(u"reset"_s);
    clock->advance(AudioSession::kStallCheckMs);
    ASSERT_TRUE(player.failed());
    player.next();
    EXPECT_FALSE(player.failed()) << "another chapter clears the failure";
    EXPECT_EQ(engine.opens.last().url, u"https://books.example/3.mp3"_s);
    EXPECT_EQ(engine.opens.last().startMs, 0);
    clock->advance(AudioSession::kOpenTimeoutMs);
    ASSERT_TRUE(player.failed()) << "a chapter that never starts fails after 15 s";
    player.retry();
    EXPECT_EQ(engine.opens.last().startMs, 0)
        << "its retry starts it from the beginning, not where the last one failed";
    // Already at index 2, the last of three parts, so the call changes nothing.
    player.next();
    EXPECT_EQ(player.index(), 2) << "no chapter after the last";
}

// Players are made as locals in the cases, so they are gone before the server, the engine factory
// and the clock held here.
class AudioLoopback : public ::testing::Test {
protected:
    void SetUp() override {
        // 32 kbps: 4,000 bytes a second of sound.
        tone = fileBytes(media::mp3(12));
        chapter = fileBytes(media::mp3(2, 660));
    }
    // The stream sent as fast as it plays (about a second of sound each half second), as a
    // station does; `dropAfter` cuts it off.
    FakeResponse paced(long long dropAfter = -1) const {
        // Each chunk of 2,000 bytes is half a second of sound at 4,000 bytes a second, and one
        // goes out every 500 ms. A dropAfter of -1 leaves the stream whole.
        FakeResponse r;
        r.body = tone;
        r.contentType = "audio/mpeg";
        r.chunked = true;
        r.chunkSize = 2'000;
        r.chunkDelayMs = 500;
        r.dropAfterBytes = dropAfter;
        return r;
    }
    ScopedFakeClock clock;
    NullOutputSessions engines;
    FakeHttpServer server;
    std::string tone;
    std::string chapter;
};

TEST_F(AudioLoopback, ASteadyStationPlaysAndAHangingOneShowsTheMessageAfterFifteenSeconds) {
    state::Container container;
    // Declared before the route, the server guard and the opener, because the handler waits on it.
    // On the way out the opener lets the handler go first, then the server stops, and the gate
    // goes after both; in another order an early return could leave the server waiting on a closed
    // gate.
    ThreadGate never;
    server.route("/steady", paced());
    // The handler reads the locals above: the server stops before they go.
    const auto stopServerFirst = server.stopOnExit();
    server.route("/hang", [&never](const RecordedRequest&) {
        (void)never.waitOpen(std::chrono::seconds(60));
        return FakeResponse{};
    });
    GateOpener opener(never);
    {
        // In a block of its own, so the steady player is gone before the clock is moved for the
        // hanging one.
        AudioPlayerState steady(&container, {.kind = AudioSession::Kind::Stream,
                                             .look = u"radio"_s,
                                             .title = u"Steady FM"_s,
                                             .nowPlayingLabel = u"📻 Steady FM"_s,
                                             .tracks = {{u"Steady FM"_s, server.url(u"/steady"_s).toString()}}});
        // Waits in real time while the fake clock stands still, so a slow start cannot set off the
        // 15 s time-out.
        ASSERT_TRUE(waitUntil([&] { return steady.session().started(); }, 20'000)) << "no sound from the station";
        EXPECT_TRUE(steady.playing());
        EXPECT_FALSE(steady.failed());
    }

    AudioPlayerState hanging(&container, {.kind = AudioSession::Kind::Stream,
                                          .look = u"radio"_s,
                                          .title = u"Hang FM"_s,
                                          .tracks = {{u"Hang FM"_s, server.url(u"/hang"_s).toString()}}});
    // Makes sure the request has reached the server before the clock moves, so the time-out meets
    // a connection that is really open and silent.
    ASSERT_TRUE(waitUntil([&] { return server.hits("/hang") == 1; }, 10'000));
    EXPECT_TRUE(hanging.connecting());
    clock->advance(AudioSession::kOpenTimeoutMs - 1);
    EXPECT_FALSE(hanging.failed());
    clock->advance(1);
    EXPECT_TRUE(hanging.failed());
    EXPECT_FALSE(hanging.connecting());
    EXPECT_EQ(hanging.failureText(), u"This station isn't playing right now."_s);
    // Lets the waiting handler return now and not at the end of its 60 s.
    never.open();
}

TEST_F(AudioLoopback, AStationThatStopsAfterFiveSecondsShowsTheMessageOnceItStaysStill) {
    state::Container container;
    // 20,000 bytes at 4,000 a second are five seconds of sound.
    server.route("/stops", paced(20'000));
    AudioPlayerState station(&container, {.kind = AudioSession::Kind::Stream,
                                          .look = u"radio"_s,
                                          .title = u"Stop FM"_s,
                                          .tracks = {{u"Stop FM"_s, server.url(u"/stops"_s).toString()}}});
    ASSERT_TRUE(waitUntil([&] { return station.session().started(); }, 20'000));
    // The stream ends: libmpv reports its end (a station has none of its own) or an error.
    ASSERT_TRUE(waitUntil(
        [&] {
            return station.session().engine()->state().ended || station.session().engine()->state().error.has_value();
        },
        30'000));
    // Shows that the station did play, so this is the rule for an error after sound and not the
    // one for an open without any.
    const qint64 reached = station.session().positionMs();
    EXPECT_GT(reached, 0);
    // The clock has not moved yet, so the check cannot have run, however long the waits above
    // took.
    EXPECT_FALSE(station.failed()) << "the 6 s check decides";
    // The session hears of the end a moment after the engine's state shows it (its error comes
    // as a signal of its own): the check runs 6 s after that, so the clock moves on until it has.
    EXPECT_TRUE(waitUntil(
        [&] {
            // Each poll adds a further 6 s. A step taken before the session has heard of the end
            // does no harm, as the station has started and its open time-out is off.
            clock->advance(AudioSession::kStallCheckMs);
            return station.failed();
        },
        10'000));
    EXPECT_EQ(station.failureText(), u"This station isn't playing right now."_s);
}

TEST_F(AudioLoopback, ABookGoesOnOverItsChaptersAndStopsAfterTheLast) {
    state::Container container;
    for (const char* path : {"/c1.mp3", "/c2.mp3", "/c3.mp3"}) {
        FakeResponse r;
        // The same two seconds of sound under three paths, so the hits counted at the end tell the
        // chapters apart.
        r.body = chapter;
        r.contentType = "audio/mpeg";
        server.route(path, r);
    }
    AudioPlayerSetup book{.kind = AudioSession::Kind::File, .look = u"audiobook"_s, .title = u"Three Parts"_s};
    for (int i = 1; i <= 3; ++i) book.tracks.append({u"Part %1"_s.arg(i), server.url(u"/c%1.mp3"_s.arg(i)).toString()});
    AudioPlayerState player(&container, book);
    EXPECT_FALSE(player.hasPrevious());
    EXPECT_TRUE(player.hasNext());
    EXPECT_EQ(player.subtitle(), u"Part 1"_s);
    // Nothing here calls next(): the index gets from 0 to 2 only by chapters ending and the player
    // opening the one after.
    ASSERT_TRUE(waitUntil([&] { return player.index() == 2; }, 30'000)) << "stuck at chapter " << player.index() + 1;
    EXPECT_EQ(player.subtitle(), u"Part 3"_s);
    EXPECT_TRUE(player.hasPrevious());
    EXPECT_FALSE(player.hasNext());
    // The last chapter has to end as well before the checks below mean anything; index 2 alone
    // says only that it was opened.
    ASSERT_TRUE(waitUntil([&] { return player.session().engine()->state().ended; }, 20'000));
    EXPECT_EQ(player.index(), 2) << "after the last chapter the page stays";
    EXPECT_FALSE(player.playing());
    EXPECT_FALSE(player.failed());
    for (const char* path : {"/c1.mp3", "/c2.mp3", "/c3.mp3"}) EXPECT_GE(server.hits(path), 1) << path;
    EXPECT_EQ(player.durationText().size(), 5) << "a book's times read 00:02";
}

TEST_F(AudioLoopback, AFileEnclosureIsRefusedBeforeLibmpvSeesIt) {
    state::Container container;
    // A real, playable file, so that the failure comes from the kind of address and not from a
    // file that is missing or broken.
    QFile secret(media::cacheDir() + u"/secret.mp3"_s);
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.write(QByteArray::fromStdString(chapter));
    secret.close();
    AudioPlayerState episode(&container, {.kind = AudioSession::Kind::File,
                                          .look = u"podcast"_s,
                                          .title = u"Local"_s,
                                          .tracks = {{u"Local"_s, u"file://"_s + secret.fileName()}}});
    // Checked straight after construction, with no wait and no clock step: the refusal happens
    // during the open itself.
    EXPECT_TRUE(episode.failed());
    EXPECT_EQ(episode.failureText(), u"This episode isn't playing right now."_s);
    // The session hands out the general engine type; the address asked for and the flags belong to
    // MediaKitEngine.
    auto* engine = qobject_cast<MediaKitEngine*>(episode.session().engine());
    ASSERT_TRUE(engine);
    EXPECT_TRUE(engine->requestedUrl().isEmpty()) << "nothing was handed to libmpv";
    // libmpv's own reader is held to the web even where an address slips through.
    EXPECT_TRUE(engine->flags().audioOnly);
    EXPECT_NE(mkLavfOptions(engine->flags(), false, false).indexOf("protocol_whitelist=[http,https,tcp,tls"), -1);
    // Searches the whole option text and not just the whitelist, so the word "file" may not turn
    // up in another option either.
    EXPECT_EQ(mkLavfOptions(engine->flags(), false, false).indexOf("file"), -1);
}

// The player screen's recovery on real libmpv against a loopback server that cuts and stalls its
// streams: a film whose connection drops reopens where it stopped, a live line that stalls shows
// it at once and every rung of the reconnect ladder sends a new request. The screen's timers run
// on the fake clock; libmpv plays in real time.
#include "FakePlayer.h"

#include "support/FakeHttpServer.h"
#include "support/MediaFixtures.h"

#include "player/PcPlayerKeys.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>

#include <algorithm>

#include <atomic>

using namespace tarvo;
using namespace tarvo::test;
using features::player::PlayerScreenState;

namespace {

std::string recoveryFileBody(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll().toStdString();
}

// One player screen on the fake clock with the real libmpv engine (no picture output).
struct RealPlayer {
    ScopedFakeClock clock;
    StateFixture f;
    FakeServices services;
    SnackPresenter presenter;
    tarvo::player::MediaKitEngine* engine{nullptr};
    std::unique_ptr<PlayerScreenState> screen;
    bool finished{false};

    RealPlayer(playback::Playable playable, QString audioOutput = u"null"_qs) {
        f.container.overrideWith(state::playerServicesProvider,
                                 [this](state::Ref&) -> state::PlayerServices* { return &services; });
        f.container.overrideWith(state::playerPresenterProvider,
                                 [this](state::Ref&) -> state::PlayerPresenter* { return &presenter; });
        f.container.set(state::playerLineUseProvider,
                        std::optional(state::LineUse{.playlistId = u"x"_qs, .title = playable.title()}));
        screen = std::make_unique<PlayerScreenState>(f.container, state::PlayerRoute{.playable = std::move(playable)},
                                                     [this, audioOutput](const tarvo::player::MediaKitFlags& flags) {
                                                         tarvo::player::MediaKitFlags headless = flags;
                                                         headless.viewComing = false;
                                                         headless.audioOutput = audioOutput;
                                                         auto e = std::make_unique<tarvo::player::MediaKitEngine>(
                                                             headless);
                                                         engine = e.get();
                                                         return e;
                                                     });
        QObject::connect(screen.get(), &PlayerScreenState::finished, [this](const auto&) { finished = true; });
    }
};

// Runs the event loop with the fake clock kept at the pace of real time (libmpv plays in real
// time; the screen's and the engine's timers run on the fake clock) until `done` holds.
bool pumpUntil(RealPlayer& p, const std::function<bool()>& done, int timeoutMs = 60'000) {
    QElapsedTimer real;
    real.start();
    qint64 advanced = 0;
    return waitUntil(
        [&] {
            p.clock->advance(real.elapsed() - advanced);
            advanced = real.elapsed();
            return done();
        },
        timeoutMs);
}

playback::Playable recoveryFilm(const FakeHttpServer& server) {
    return playback::Playable({.url = server.url(u"/movie/u/p/7.ts"_qs).toString(),
                               .title = u"Cut Film"_qs,
                               .kind = playback::PlayKind::Vod,
                               .contentId = u"7"_qs,
                               .playlistId = u"x"_qs,
                               .durationSeconds = 30});
}

playback::Playable recoveryLine(const FakeHttpServer& server) {
    return playback::Playable({.url = server.url(u"/live/u/p/1.ts"_qs).toString(),
                               .title = u"Live One"_qs,
                               .kind = playback::PlayKind::Live,
                               .contentId = u"1"_qs,
                               .playlistId = u"x"_qs});
}

} // namespace

// The connection drops at 12 s and stays down for libmpv's own attempts to resume: libmpv reports
// "Stream ends prematurely" and then the end of the file, which the screen took for the end of the
// film and closed.
TEST(PlayerRecoveryPlayback, AFilmWhoseConnectionDropsAt12SecondsReopensThere) {
    // Not 127.0.0.1, which the player counts as this machine's own files (they are not reopened).
    FakeHttpServer server(FakeHttpServer::Options{.host = "127.0.0.2"});
    const std::string film = recoveryFileBody(media::mpegTs({.seconds = 30}));
    const long long size = (long long)film.size();
    const long long cut = size * 12 / 30;
    // Until the film has played to the cut and is then opened afresh (a request from its start),
    // nothing past the cut comes through: every answer breaks off there and a request beyond it
    // is refused, so libmpv's own attempts to resume fail.
    std::atomic<bool> atCut{false};
    std::atomic<bool> healed{false};
    std::atomic<long long> resumedFrom{-1};
    // The handler reads the locals above: the server stops before they go.
    const auto stopServerFirst = server.stopOnExit();
    server.route("/movie/u/p/7.ts", [&](const RecordedRequest& r) {
        const std::string range = r.header("range");
        const long long from = range.rfind("bytes=", 0) == 0 ? std::stoll(range.substr(6)) : 0;
        if (from == 0 && atCut) healed = true;
        if (from >= (healed ? size : cut)) return FakeResponse::text("down", 503);
        FakeResponse answer{.body = film.substr(std::size_t(from)), .contentType = "video/mp2t"};
        answer.headers = {{"Accept-Ranges", "bytes"}};
        if (from > 0) {
            answer.status = 206;
            answer.headers.emplace_back("Content-Range", "bytes " + std::to_string(from) + "-" +
                                                             std::to_string(size - 1) + "/" + std::to_string(size));
        }
        if (!healed) answer.dropAfterBytes = cut - from;
        else if (from > 0) resumedFrom = from;
        return answer;
    });
    {
        RealPlayer p(recoveryFilm(server));
        ASSERT_TRUE(pumpUntil(p, [&] { return p.engine->positionMs() > 11'000 || p.screen->hasError(); }))
            << "the film never played";
        atCut = true;
        ASSERT_TRUE(pumpUntil(p, [&] { return resumedFrom >= cut / 2 || p.finished || p.screen->hasError(); }))
            << "the cut film neither reopened nor closed";
        EXPECT_FALSE(p.finished) << "the cut film closed as if it had finished";
        EXPECT_FALSE(p.screen->hasError()) << p.screen->errorCode().toStdString();
        EXPECT_TRUE(pumpUntil(
            p, [&] { return p.engine->positionMs() > 13'000 || p.finished; }, 30'000))
            << "the reopened film did not play on from 12 s";
        EXPECT_FALSE(p.finished);
    }
    server.stop();
}

// A live line whose every answer breaks off after 8 s of stream: the first reconnect asks the
// server again and plays, so the ladder never climbs past its first rung.
TEST(PlayerRecoveryPlayback, ALiveLineCutEvery8SecondsComesBackOnTheFirstRung) {
    FakeHttpServer server;
    const std::string stream = recoveryFileBody(media::mpegTs({.seconds = 60}));
    std::atomic<int> requests{0};
    // The handler reads the locals above: the server stops before they go.
    const auto stopServerFirst = server.stopOnExit();
    server.route("/live/u/p/1.ts", [&](const RecordedRequest&) {
        ++requests;
        return FakeResponse{
            .body = stream, .contentType = "video/mp2t", .dropAfterBytes = (long long)stream.size() * 8 / 60};
    });
    RealPlayer p(recoveryLine(server));
    ASSERT_TRUE(pumpUntil(p, [&] { return p.engine->positionMs() > 2'000; })) << "nothing played";
    ASSERT_TRUE(pumpUntil(p, [&] { return p.screen->reconnecting(); })) << "the cut line was never handed over";
    EXPECT_EQ(p.screen->stateOverlayName(), u"connecting"_qs);
    // libmpv asks again by itself before it gives the line up; the rung's request comes after.
    const int handedOver = requests;
    ASSERT_TRUE(pumpUntil(p, [&] { return requests > handedOver; })) << "the first rung sent no request";
    EXPECT_EQ(p.screen->reconnectStep(), 1);
    ASSERT_TRUE(pumpUntil(p, [&] { return p.screen->stateOverlayName().isEmpty(); })) << "it never played again";
    EXPECT_EQ(p.screen->reconnectStep(), 1);
    EXPECT_FALSE(p.screen->hasError());
    server.stop();
}

// A line that stops sending but keeps its connection: the wait shows at the stall watch's first
// tick, long before the hand-over, and the first rung opens the line again.
TEST(PlayerRecoveryPlayback, AStalledLineShowsTheWaitAtOnceAndTheFirstRungReopens) {
    FakeHttpServer server;
    const std::string stream = recoveryFileBody(media::mpegTs({.seconds = 60}));
    std::atomic<int> requests{0};
    // The handler reads the locals above: the server stops before they go.
    const auto stopServerFirst = server.stopOnExit();
    server.route("/live/u/p/1.ts", [&](const RecordedRequest&) {
        ++requests;
        // 8 s of stream, then nothing for two minutes.
        return FakeResponse{.body = stream,
                            .contentType = "video/mp2t",
                            .chunkSize = int(stream.size() * 8 / 60),
                            .chunkDelayMs = 120'000};
    });
    RealPlayer p(recoveryLine(server));
    ASSERT_TRUE(pumpUntil(p, [&] { return p.engine->positionMs() > 2'000; })) << "nothing played";
    ASSERT_TRUE(pumpUntil(p, [&] { return p.screen->stateOverlayName() == u"spinner"_qs || p.screen->reconnecting(); }))
        << "the still picture showed nothing";
    EXPECT_FALSE(p.screen->reconnecting()) << "the wait showed only when the line was handed over";
    EXPECT_TRUE(p.engine->state().stalled);
    ASSERT_TRUE(pumpUntil(p, [&] { return p.screen->reconnecting(); })) << "the stall was never handed over";
    ASSERT_TRUE(pumpUntil(p, [&] { return requests >= 2 || p.screen->reconnectStep() > 1; }))
        << "the first rung sent no request";
    EXPECT_EQ(requests, 2);
    EXPECT_EQ(p.screen->reconnectStep(), 1);
    server.stop();
}

// The libmpv engine reports a new volume at once: a volume changed in an earlier player reached
// the next screen's tick handlers while it was still being put together, and the program crashed.
TEST(PlayerRecoveryPlayback, TheVolumeOfAnEarlierPlayerIsTheNextOnesFromItsStart) {
    FakeHttpServer server(FakeHttpServer::Options{.host = "127.0.0.2"});
    server.route("/movie/u/p/7.ts",
                 FakeResponse{.body = recoveryFileBody(media::mpegTs({.seconds = 5})), .contentType = "video/mp2t"});
    tarvo::player::PcVolume::setSession({40, false});
    {
        RealPlayer p(recoveryFilm(server));
        EXPECT_EQ(p.engine->state().volume, 40.0);
        EXPECT_TRUE(pumpUntil(p, [&] { return p.engine->positionMs() > 0 || p.screen->hasError(); }));
        EXPECT_FALSE(p.screen->hasError());
        EXPECT_EQ(p.engine->state().volume, 40.0);
    }
    tarvo::player::PcVolume::setSession({});
    server.stop();
}

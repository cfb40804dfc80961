// Player open time: from the key press that opens a live channel to its first picture on the
// full-screen player (the guard, the presenter's push of the QML screen, the screen's start-up and
// the engine), beside the engine's own open -> first picture on the same stream. The loopback
// server waits 150 ms before every response and sends a live MPEG-TS at its own pace. Median of 7.
// Zapping: ten zaps in a row through a channel list (40 ms apart, as a viewer stepping down a
// list), the time from the last one to the last channel's first picture and the channels opened
// on the way (median of 5), for live MPEG-TS channels and for HLS channels with fast start. A zap
// only waits for an open still in flight, and an open is done once libmpv took the address.
#include "app/startup/PlayerScreenPresenter.h"
#include "player/MediaKitEngine.h"
#include "state/playback/OpenPlayer.h"

#include "support/Async.h"
#include "support/FakeHttpServer.h"
#include "support/MediaFixtures.h"

#include "BenchCommon.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QtQml/QQmlExtensionPlugin>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <memory>
#include <vector>

// Times live channel opening through one lazily built rig that the three benchmarks share: it
// holds the loopback server, the presenter, the window and every figure taken. Each run hands its
// time to the benchmark library and also appends it to the rig's vectors, from which main prints
// its medians. The screen and zap runs go through openPlayer, poll the presenter for its current
// screen, and close the player before the next run. The engine runs skip all that and open the
// same address directly. The rig needs a live application object, so main builds that first and
// drops the rig before returning.
Q_IMPORT_QML_PLUGIN(TarvoTVPlugin)
Q_IMPORT_QML_PLUGIN(TarvoTV_PlayerPlugin)

using namespace tarvo;
using namespace tarvo::test;
using tarvo::bench::median;

namespace {

// The wait applies to each response, so requests made one after another add up: a master playlist,
// a variant and a segment fetched in turn cost at least 3 x 150 = 450 ms.
constexpr int kDelayMs = 150;
// Longer than the 15 s limits below put together, so a paced stream does not run out while a run
// still waits for its picture.
constexpr int kLiveSeconds = 120;
constexpr int kPaceStepMs = 100;
constexpr int kZapSteps = 10;
// Nine gaps separate ten zaps, so a burst lasts about 9 x 40 = 360 ms.
constexpr int kZapSpacingMs = 40;

// Serves both as the presenter's engine factory and as the direct source for the engine benchmark,
// so the two figures differ by the screen and not by engine settings. The caller's flags are kept
// except for software decoding and a null audio output, which take the machine's video decoder and
// sound device out of the timing.
std::unique_ptr<player::PlayerEngine> quietEngine(const player::MediaKitFlags& flags) {
    player::MediaKitFlags quiet = flags;
    quiet.hwdec = QStringLiteral("no");
    quiet.audioOutput = QStringLiteral("null");
    return std::make_unique<player::MediaKitEngine>(quiet);
}

// Members are destroyed in reverse order, and that order matters: the QML engine goes first and
// takes the window with it, then the presenter, then the container the presenter was built with,
// and the server last.
struct Rig {
    FakeHttpServer server;
    QString url;
    state::Container container;
    std::unique_ptr<app::PlayerScreenPresenter> presenter;
    QQmlApplicationEngine qml;
    // Owned by the QML engine as its root object; never delete it here.
    QQuickWindow* window{nullptr};
    std::vector<double> engineMs;
    std::vector<double> screenMs;
    // Per channel kind (0 MPEG-TS, 1 HLS).
    struct ZapFigures {
        std::vector<double> ms;
        std::vector<double> opens;
        std::vector<double> lastChannelRequests;
        std::vector<double> passedOverRequests;
    };
    // The index is also the benchmark's argument, and main's loop over false and true reads it the
    // same way.
    ZapFigures zap[2];

    Rig() {
        QFile live(media::mpegTs({.seconds = kLiveSeconds, .height = 360}));
        live.open(QIODevice::ReadOnly);
        const QByteArray bytes = live.readAll();
        // Spreads the file over its own playing time: 120 s in steps of 100 ms makes 1,200 pieces,
        // so 12,000,000 bytes give 10,000 + 1 per piece. The extra byte makes up for the integer
        // division, which would otherwise leave the stream slightly slower than real time, and
        // keeps the piece size above zero.
        const int perStep = int(bytes.size() / (kLiveSeconds * 1000 / kPaceStepMs)) + 1;
        server.route("/live/user/pass/1.ts", FakeResponse{.body = bytes.toStdString(),
                                                          .contentType = "video/mp2t",
                                                          .delayBeforeHeadersMs = kDelayMs,
                                                          .chunkSize = perStep,
                                                          .chunkDelayMs = kPaceStepMs,
                                                          .chunked = true});
        url = server.url(QStringLiteral("/live/user/pass/1.ts")).toString();
        const auto hlsSet = media::hls({.seconds = 30, .variantHeights = {180, 360}, .vod = false});
        // Eleven channels, 0 to 10: the one the player starts on and one for each zap. They share
        // the same media but have separate paths, so the server's hit counts can tell which
        // channel was asked for.
        for (int i = 0; i <= kZapSteps; ++i) {
            server.serveDirectory(zapPath(i, true, false), hlsSet.dir.toStdString(),
                                  FakeResponse{.delayBeforeHeadersMs = kDelayMs});
            server.route(zapPath(i, false), FakeResponse{.body = bytes.toStdString(),
                                                         .contentType = "video/mp2t",
                                                         .delayBeforeHeadersMs = kDelayMs,
                                                         .chunkSize = perStep,
                                                         .chunkDelayMs = kPaceStepMs,
                                                         .chunked = true});
        }
        presenter = std::make_unique<app::PlayerScreenPresenter>(container, quietEngine);
        // The provider holds the interface pointer, hence the cast. The override has to stand
        // before any benchmark calls openPlayer with this container.
        container.overrideValue(state::playerPresenterProvider, static_cast<state::PlayerPresenter*>(presenter.get()));
        qml.addImportPath(QStringLiteral("qrc:/qt/qml"));
        qml.loadData(R"(
            import QtQuick
            import TarvoTV
            Window {
                width: 1280; height: 720; visible: true; color: "black"
                RootNavigator { anchors.fill: parent; isRoot: true; initialPage: Component { Item {} } }
            }
        )");
        window = qobject_cast<QQuickWindow*>(qml.rootObjects().value(0));
        // A condition that never holds makes this a plain pause, which keeps the window's own
        // start-up out of the first timed run.
        waitUntil([] { return false; }, 500);
    }

    // Channel `i` as a live MPEG-TS, or as an HLS master (`file` false: the HLS folder).
    static std::string zapPath(int i, bool hls, bool file = true) {
        if (!hls) return "/zap/user/pass/" + std::to_string(i) + ".ts";
        return "/zaphls/" + std::to_string(i) + (file ? "/master.m3u8" : "/");
    }
    // The list starts at position 0 and a channel's position equals its number, so zapTo(3) leads
    // to zapPath(3, hls), which is /zap/user/pass/3.ts or /zaphls/3/master.m3u8.
    [[nodiscard]] playback::LiveZapContext zapList(bool hls) const {
        QList<playback::Playable> items;
        for (int i = 0; i <= kZapSteps; ++i) {
            items.append(playback::Playable({.url = server.url(QString::fromStdString(zapPath(i, hls))).toString(),
                                             .title = QStringLiteral("Zap %1").arg(i),
                                             .kind = playback::PlayKind::Live,
                                             .contentId = QString::number(i),
                                             // as a playlist channel with its own address: HLS fast start
                                             .uaFallback = hls}));
        }
        return {items, 0};
    }

    [[nodiscard]] playback::Playable channel() const {
        return playback::Playable(
            {.url = url, .title = QStringLiteral("Bench One"), .kind = playback::PlayKind::Live, .contentId = "1"});
    }
};

// Made on first use and torn down before the application object.
std::unique_ptr<Rig>& rigHolder() {
    static std::unique_ptr<Rig> r;
    return r;
}
Rig& rig() {
    // If a filter leaves out every benchmark, main's first read of the figures builds the rig.
    if (!rigHolder()) rigHolder() = std::make_unique<Rig>();
    return *rigHolder();
}

// The screen's road: a key press on the window starts the open; done at the screen engine's
// first picture. The player is closed (and its engine released) before the next run.
void BM_KeyPressToFirstPicture(benchmark::State& state) {
    Rig& r = rig();
    for (auto _ : state) {
        QObject context;
        std::optional<QCoro::Task<>> opening;
        QObject filter;
        // A filter on the window sees the key before the window does. It returns false, so the key
        // also travels on as an ordinary press.
        struct OnEnter : QObject {
            std::function<void()> fn;
            bool eventFilter(QObject*, QEvent* e) override {
                if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Return) fn();
                return false;
            }
        } onEnter;
        // The task is kept in a variable outside the handler because the open outlives the key
        // event; the handler itself returns at the coroutine's first suspension.
        onEnter.fn = [&] { opening.emplace(state::openPlayer(&context, r.container, r.channel())); };
        r.window->installEventFilter(&onEnter);
        QElapsedTimer t;
        t.start();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        // sendEvent delivers synchronously, so the part of openPlayer that runs before its first
        // suspension falls inside the measured time.
        QGuiApplication::sendEvent(r.window, &press);
        const bool shown = waitUntil(
            [&] {
                // The screen and its engine appear at different moments after the key press, so
                // both are checked for null on every poll.
                auto* screen = r.presenter->current();
                return screen && screen->engine() && screen->engine()->hasRenderedFirstFrame();
            },
            15'000);
        // -1 marks a run without a picture within 15 s.
        const double ms = shown ? double(t.nsecsElapsed()) / 1e6 : -1;
        r.window->removeEventFilter(&onEnter);
        state.SetIterationTime(ms / 1000);
        r.screenMs.push_back(ms);
        await(r.presenter->closePlayer());
        // The next run's open passes the same guard, so wait until it reports the player route
        // closed; otherwise two runs could overlap.
        waitUntil([&] { return !r.container.read(state::playerGuardProvider).playerRouteOpen(); }, 5'000);
        waitUntil([] { return false; }, 300);
    }
}

// The engine alone: a fresh engine, open -> first picture.
void BM_EngineOpenToFirstPicture(benchmark::State& state) {
    Rig& r = rig();
    for (auto _ : state) {
        auto engine = quietEngine(player::MediaKitFlags{.desktop = true, .fullPlayer = true, .isLive = true});
        QElapsedTimer t;
        t.start();
        await(engine->open(r.url, {}, false));
        const bool shown = waitUntil([&] { return engine->hasRenderedFirstFrame(); }, 15'000);
        const double ms = shown ? double(t.nsecsElapsed()) / 1e6 : -1;
        state.SetIterationTime(ms / 1000);
        r.engineMs.push_back(ms);
        await(engine->dispose());
        waitUntil([] { return false; }, 300);
    }
}

// Ten zaps in a row while the channels are still opening; done at the last channel's first picture.
void BM_TenZapsToFirstPicture(benchmark::State& state) {
    Rig& r = rig();
    const bool hls = state.range(0) == 1;
    Rig::ZapFigures& figures = r.zap[hls ? 1 : 0];
    for (auto _ : state) {
        QObject context;
        const auto list = r.zapList(hls);
        auto opening = state::openPlayer(&context, r.container, list.current(), {.zap = list});
        features::player::PlayerScreenState* screen = nullptr;
        const bool started = waitUntil(
            [&] {
                screen = r.presenter->current();
                return screen && screen->engine() && screen->engine()->hasRenderedFirstFrame();
            },
            15'000);
        if (!started) {
            state.SkipWithError("the first channel never showed a picture");
            break;
        }
        // Forgets the requests made while the starting channel opened, so the counts below belong
        // to the zaps alone.
        r.server.resetCounts();
        QStringList opened;
        QObject::connect(screen, &features::player::PlayerScreenState::changed, &context, [&] {
            const QString url = screen->playable().url();
            // The signal may fire several times for one channel, so only a change of address
            // counts: addresses 1, 1, 10, 10 give two opens.
            if (opened.isEmpty() || opened.last() != url) opened << url;
        });
        // The tasks are stored, not awaited, so a later zap can arrive while an earlier one is
        // still in progress. Awaiting each in turn would remove the overlap this benchmark
        // measures.
        std::vector<QCoro::Task<>> zaps;
        for (int i = 1; i <= kZapSteps; ++i) {
            zaps.push_back(screen->zapTo(i));
            // No pause follows the tenth zap, so the clock below starts as soon as that call
            // returns.
            if (i < kZapSteps) waitUntil([] { return false; }, kZapSpacingMs);
        }
        QElapsedTimer t;
        t.start();
        const QString last = list.items().last().url();
        const bool shown = waitUntil(
            [&] {
                // The first-frame flag alone is not enough, since it was already true for the
                // starting channel. The zap must be over and the address must be the last
                // channel's as well.
                return !screen->zapping() && screen->playable().url() == last &&
                       screen->engine()->hasRenderedFirstFrame();
            },
            15'000);
        const double ms = shown ? double(t.nsecsElapsed()) / 1e6 : -1;
        state.SetIterationTime(ms / 1000);
        figures.ms.push_back(ms);
        figures.opens.push_back(double(opened.size()));
        // For HLS this path is the master playlist, so variant playlists and segments are not in
        // the count.
        figures.lastChannelRequests.push_back(r.server.hits(Rig::zapPath(kZapSteps, hls)));
        int passedOver = 0;
        // Counts channels 2 to 9. Channel 0 was already playing, channel 1 is the first zap's
        // target with no earlier open to wait for, and channel 10 is the goal.
        for (int i = 2; i < kZapSteps; ++i) passedOver += r.server.hits(Rig::zapPath(i, hls));
        figures.passedOverRequests.push_back(passedOver);
        await(r.presenter->closePlayer());
        waitUntil([&] { return !r.container.read(state::playerGuardProvider).playerRouteOpen(); }, 5'000);
        waitUntil([] { return false; }, 300);
    }
}
BENCHMARK(BM_TenZapsToFirstPicture)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Repetitions(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->ReportAggregatesOnly(true);

// One iteration per repetition means the function is entered seven times and adds one figure each
// time, which gives main its median of seven. Manual time makes the library report the value set
// in the loop, without the closing and pauses around it.
#define OPEN_BENCH(fn)                                                                                                 \
    BENCHMARK(fn)                                                                                                      \
        ->Iterations(1)                                                                                                \
        ->Repetitions(7)                                                                                               \
        ->UseManualTime()                                                                                              \
        ->Unit(benchmark::kMillisecond)                                                                                \
        ->ReportAggregatesOnly(true)
OPEN_BENCH(BM_EngineOpenToFirstPicture);
OPEN_BENCH(BM_KeyPressToFirstPicture);

} // namespace

int main(int argc, char** argv) {
    bench::prepareGuiBenchmark();
    QGuiApplication app(argc, argv);
    // Must come before the first QQuickWindow exists, and the rig creates that inside the
    // benchmarks.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    // libmpv requires the C numeric locale, and on Unix the Qt application object sets the locale
    // from the environment, so this has to follow its construction.
    std::setlocale(LC_NUMERIC, "C");
    bench::runBenchmarks(argc, argv);
    const double engine = median(rig().engineMs);
    const double screen = median(rig().screenMs);
    std::printf("\nlive channel, first picture, %d ms before every response, median of 7 (ms):\n", kDelayMs);
    std::printf("  engine open -> first picture      %8.1f\n", engine);
    std::printf("  key press -> first picture (screen) %6.1f\n", screen);
    // The difference of two medians: 430 for the screen and 400 for the engine would print 30. The
    // limit is only printed and does not affect the exit code.
    std::printf("  added by the screen               %8.1f (limit 50)\n", screen - engine);
    for (const bool hls : {false, true}) {
        const Rig::ZapFigures& z = rig().zap[hls ? 1 : 0];
        std::printf("\n%d zaps in a row through %s channels, %d ms apart, %d ms before every response, median of 5:\n",
                    kZapSteps, hls ? "HLS" : "live MPEG-TS", kZapSpacingMs, kDelayMs);
        std::printf("  last zap -> last channel's first picture (ms) %8.1f\n", median(z.ms));
        std::printf("  channels the screen opened (of %d zapped to)   %5.0f\n", kZapSteps, median(z.opens));
        std::printf("  requests for the last channel's address       %5.0f\n", median(z.lastChannelRequests));
        std::printf("  requests for the channels passed over         %5.0f\n", median(z.passedOverRequests));
    }
    // A function's static outlives main's locals, so without this the window and the engines would
    // be destroyed after the application object. It comes after the last print because z refers
    // into the rig.
    rigHolder().reset();
    return 0;
}

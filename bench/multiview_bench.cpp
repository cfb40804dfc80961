// Multi-View's costs. (1) CPU time per second of video while one libmpv engine, then two at once,
// decode a loopback 720p live MPEG-TS with software decoding (hwdec=no, no audio device, no
// picture output). (2) Fetching and reading another playlist's 60,000-channel live list from the
// loopback panel into the picker's catalogue, with the longest main-thread stall seen meanwhile.
#include "BenchCommon.h"

#include "fakes/FakeXtreamPanel.h"
#include "features/multiview/MultiViewCatalogue.h"
#include "player/MediaKitEngine.h"
#include "state/FakePlaylistAccess.h"
#include "state/StateTestUtil.h"
#include "support/Async.h"
#include "support/FakeHttpServer.h"
#include "support/MediaFixtures.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTimer>

#include <ctime>

using namespace tarvo;
using namespace tarvo::test;
using tarvo::bench::median;

namespace {

// Longer than the start-up wait (at most 20 s) and the 8 s play window together, so at normal
// speed the clip does not run out while it is being measured.
constexpr int kClipSeconds = 60;
constexpr int kPlayMs = 8000;
constexpr int kChannels = 60'000;

// CPU time of the whole process, all threads included, so libmpv's decoder threads are counted and
// time spent asleep is not. The result is in milliseconds: 2 s and 500,000,000 ns give 2000 + 500
// = 2500.
double processCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Filled by the benchmark bodies, one entry per repetition, and read by main once the run is over.
// The library's own report is separate from these lists.
struct Figures {
    std::vector<double> oneEngine; // CPU ms per second of video
    std::vector<double> twoEngines;
    std::vector<double> fetchMs;
    std::vector<double> stallMs;
    // Holds the last repetition's count, or -1 when that read ended without a value.
    int channelsRead{0};
};
Figures& figures() {
    static Figures f;
    return f;
}

// Built on the first call, which comes from a running benchmark and so after main has created the
// QGuiApplication. The server is never deleted, so its destructor does not run during static
// destruction, when the application object is already gone.
FakeHttpServer& streams() {
    static FakeHttpServer* server = [] {
        auto* s = new FakeHttpServer;
        QFile clip(media::mpegTs({.seconds = kClipSeconds, .height = 720}));
        clip.open(QIODevice::ReadOnly);
        const std::string body = clip.readAll().toStdString();
        // One path per engine, both with the same bytes. The numbers must match the %1 that
        // cpuPerVideoSecond fills in; a third engine would need a third route here.
        for (const char* path : {"/live/u/p/1.ts", "/live/u/p/2.ts"})
            s->route(path, FakeResponse{.body = body, .contentType = "video/mp2t"});
        return s;
    }();
    return *server;
}

// Plays `count` engines side by side for a while; CPU ms of the process per second of video
// played by each engine (seconds of video averaged over the engines).
double cpuPerVideoSecond(int count) {
    std::vector<std::unique_ptr<player::MediaKitEngine>> engines;
    for (int i = 0; i < count; ++i) {
        engines.push_back(std::make_unique<player::MediaKitEngine>(player::MediaKitFlags{
            .hwdec = QStringLiteral("no"), .desktop = true, .isLive = true, .audioOutput = QStringLiteral("null")}));
        const QString path = QStringLiteral("/live/u/p/%1.ts").arg(i + 1);
        // Each open is awaited before the next engine is made, so with two engines the first is
        // already under way when the second starts. Their positions therefore differ, which is why
        // a start position is kept for each engine below.
        await(engines.back()->open(streams().url(path).toString(), {}, false));
    }
    // Past the start-up, then measure a stretch of steady playback.
    waitUntil(
        [&] { return std::all_of(engines.begin(), engines.end(), [](auto& e) { return e->positionMs() > 1000; }); },
        20'000);
    std::vector<qint64> from;
    for (auto& e : engines) from.push_back(e->positionMs());
    const double cpu0 = processCpuMs();
    // The condition never holds, so this is a plain wait of kPlayMs while the engines play.
    waitUntil([] { return false; }, kPlayMs);
    const double cpu = processCpuMs() - cpu0;
    double videoSeconds = 0;
    // Progress is taken from the engines' own positions, not from the wall clock, so a stalled
    // engine lowers the divisor. The CPU time is not split between engines: if two advance 8.0 s
    // and 7.6 s, the average is 7.8 s, and 3900 ms of CPU gives 500 ms per second for both
    // together.
    for (std::size_t i = 0; i < engines.size(); ++i) videoSeconds += double(engines[i]->positionMs() - from[i]) / 1000;
    videoSeconds /= double(count);
    // The CPU reading is already taken, so shutting down is not part of the figure. The engines
    // are disposed one by one, then left 300 ms before the vector destroys them.
    for (auto& e : engines) await(e->dispose());
    waitUntil([] { return false; }, 300);
    // No progress at all gives -1 instead of a division by zero.
    return videoSeconds > 0 ? cpu / videoSeconds : -1;
}

void BM_OneEngine720p(benchmark::State& state) {
    for (auto _ : state) {
        const double v = cpuPerVideoSecond(1);
        figures().oneEngine.push_back(v);
        // The library expects seconds, so a cost of 450 CPU ms is handed over as 0.45 and shows up
        // as 450 ms in its report. The time column is thus CPU cost per second of video, not
        // elapsed time.
        state.SetIterationTime(v / 1000);
    }
}

void BM_TwoEngines720p(benchmark::State& state) {
    for (auto _ : state) {
        const double v = cpuPerVideoSecond(2);
        figures().twoEngines.push_back(v);
        state.SetIterationTime(v / 1000);
    }
}

// Another playlist's live catalogue read through the picker's cell, fresh each run, while a
// 5 ms probe on the main thread records the longest gap between its ticks.
void BM_OtherPlaylistCatalogue60k(benchmark::State& state) {
    // Static, so the 60,000-channel panel is set up once and serves all repetitions; its set-up
    // falls outside the timed part.
    static FakeXtreamPanel panel(PanelCatalogue{.channels = kChannels});
    for (auto _ : state) {
        // A new container per run starts with no catalogue held, so the read below has to fetch
        // again.
        StateFixture fx;
        FakePlaylistAccess access;
        // The access object lives on the stack of this iteration, so the shared_ptr gets a deleter
        // that does nothing; the default one would call delete on a stack address.
        fx.container.overrideWith(state::playlistAccessProvider, [&access](state::Ref&) {
            return std::shared_ptr<state::PlaylistAccess>(&access, [](state::PlaylistAccess*) {});
        });
        fx.setPlaylists(
            {playlistRow(QStringLiteral("p1"), true), playlistRow(QStringLiteral("p2"), false, panel.base())});
        QElapsedTimer probeClock;
        probeClock.start();
        qint64 last = 0;
        qint64 longest = 0;
        QTimer probe;
        probe.setInterval(5);
        // The timer fires on the main thread, so work that blocks the thread delays the tick and
        // widens the gap. Ticks at 5, 10 and 64 ms leave longest at 54. The normal 5 ms interval
        // is part of the figure, so an idle thread shows about 5, not 0.
        QObject::connect(&probe, &QTimer::timeout, [&] {
            const qint64 now = probeClock.elapsed();
            longest = std::max(longest, now - last);
            last = now;
        });
        // Started before the first read, so work done synchronously inside that read also counts
        // towards the gap.
        probe.start();
        QElapsedTimer t;
        t.start();
        const QString id = QStringLiteral("p2");
        (void)fx.container.read(features::multiview::otherPlaylistCatalogueProvider, id);
        // The read above starts the load; this one polls the same provider and id until it has
        // left the loading state, with a limit of 60 s.
        waitUntil(
            [&] { return !fx.container.read(features::multiview::otherPlaylistCatalogueProvider, id).isLoading(); },
            60'000);
        const double ms = double(t.nsecsElapsed()) / 1e6;
        probe.stop();
        const auto& value = fx.container.read(features::multiview::otherPlaylistCatalogueProvider, id);
        figures().channelsRead = value.value() ? int(value.value()->channels.size()) : -1;
        figures().fetchMs.push_back(ms);
        figures().stallMs.push_back(double(longest));
        state.SetIterationTime(ms / 1000);
    }
}

// One iteration per repetition makes each repetition one sample, and manual time makes the library
// report what SetIterationTime was given. The repetition counts used below must agree with the
// "median of 3" and "median of 5" texts in main.
#define MV_BENCH(fn, reps)                                                                                             \
    BENCHMARK(fn)                                                                                                      \
        ->Iterations(1)                                                                                                \
        ->Repetitions(reps)                                                                                            \
        ->UseManualTime()                                                                                              \
        ->Unit(benchmark::kMillisecond)                                                                                \
        ->ReportAggregatesOnly(true)
MV_BENCH(BM_OneEngine720p, 3);
MV_BENCH(BM_TwoEngines720p, 3);
MV_BENCH(BM_OtherPlaylistCatalogue60k, 5);

} // namespace

int main(int argc, char** argv) {
    // Has to happen before QGuiApplication is constructed, since that is when Qt picks its
    // platform plugin. A value already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // libmpv needs the C numeric locale, and on Unix constructing the Qt application applies the
    // locale of the environment, so this must come after it and before the first engine.
    std::setlocale(LC_NUMERIC, "C");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const Figures& f = figures();
    std::printf("\n720p live MPEG-TS, software decoding (hwdec=no), median of 3 (CPU ms per second of video):\n");
    std::printf("  one engine                        %8.1f\n", median(f.oneEngine));
    std::printf("  two engines side by side          %8.1f\n", median(f.twoEngines));
    std::printf("another playlist's live list, %d channels from the loopback panel, median of 5:\n", kChannels);
    std::printf("  fetch and read (ms)               %8.1f (channels read %d)\n", median(f.fetchMs), f.channelsRead);
    // The limit is part of the text and is not compared with the result; the exit code is 0 either
    // way.
    std::printf("  longest main-thread stall (ms)    %8.1f (limit 50)\n", median(f.stallMs));
    std::vector<double> stalls = f.stallMs;
    // The median hides a single bad run: stalls of 6, 7, 7, 9 and 80 ms have a median of 7, while
    // this line prints 80. It prints -1 when a filter left the catalogue benchmark out.
    std::printf("  worst stall of any run (ms)       %8.1f\n",
                stalls.empty() ? -1.0 : *std::max_element(stalls.begin(), stalls.end()));
    return 0;
}

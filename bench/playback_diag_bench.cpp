// What playback diagnostics cost while a loopback live stream plays on the player screen's engine
// (real libmpv, no audio, no picture output): the main thread's longest lag (a 10 ms timer's
// worst lateness) and the process's CPU time per second of playback, with diagnostics off and on.
// Each figure is the median of 3 playbacks of 12 s.
#include "player/MediaKitEngine.h"
#include "player/diag/PlaybackDiag.h"

#include "support/Async.h"
#include "support/FakeHttpServer.h"
#include "support/MediaFixtures.h"

#include "BenchCommon.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTimer>

#include <clocale>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

using namespace tarvo;
using namespace tarvo::test;
using tarvo::bench::median;

namespace {

constexpr int kPlayMs = 12'000;
// Longer than the wait for the first frame (at most 15 s) plus the 12 s playback, so the stream is
// still being sent when the measurement ends.
constexpr int kLiveSeconds = 120;
constexpr int kPaceStepMs = 100;

// CPU time used by all threads of the process, in milliseconds. Diagnostics work done off the main
// thread is therefore counted too.
double cpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1000.0 + double(ts.tv_nsec) / 1e6;
}

// One entry per playback in each list. The line count is kept as a double so the same median
// function serves all three.
struct Figures {
    std::vector<double> lagMs;
    std::vector<double> cpuMsPerSecond;
    std::vector<double> lines;
};

// Holds the server and both sets of figures, so the two benchmarks play the same stream and main
// can read the results afterwards.
struct Rig {
    FakeHttpServer server;
    QString url;
    Figures off;
    Figures on;

    Rig() {
        QFile live(media::mpegTs({.seconds = kLiveSeconds, .height = 360}));
        live.open(QIODevice::ReadOnly);
        const QByteArray bytes = live.readAll();
        // Splits the clip into 1200 steps of 100 ms, so it arrives at about the speed it plays. A
        // clip of 6,000,000 bytes gives 5000 + 1 = 5001 bytes per step. The extra byte makes up
        // for the rounding down and keeps the size above zero for a tiny clip.
        const int perStep = int(bytes.size() / (kLiveSeconds * 1000 / kPaceStepMs)) + 1;
        // With paced chunks the engine cannot fetch the whole clip at the start, so network
        // reading goes on during the measured time as it does with a live channel.
        server.route("/live/user/pass/1.ts", FakeResponse{.body = bytes.toStdString(),
                                                          .contentType = "video/mp2t",
                                                          .chunkSize = perStep,
                                                          .chunkDelayMs = kPaceStepMs,
                                                          .chunked = true});
        url = server.url(QStringLiteral("/live/user/pass/1.ts")).toString();
    }
};

// Gives out the pointer itself so that main can destroy the rig while the application object still
// exists. A rig held directly as a static would last until after main returns.
std::unique_ptr<Rig>& rigHolder() {
    static std::unique_ptr<Rig> r;
    return r;
}
// Builds the rig on first use, so the first call must come after the QGuiApplication is created.
Rig& rig() {
    if (!rigHolder()) rigHolder() = std::make_unique<Rig>();
    return *rigHolder();
}

// Plays the stream once per iteration and adds one entry to the off or the on figures. Both cases
// install the same counting output; the one difference in set-up is the loadFrom call.
void playOnce(benchmark::State& state, bool diagnostics) {
    Rig& r = rig();
    Figures& f = diagnostics ? r.on : r.off;
    for (auto _ : state) {
        player::PlaybackDiag::reset();
        int lines = 0;
        // The lines are counted, not printed, so the terminal's speed is not measured.
        player::PlaybackDiag::setOut([&lines](const QString&) { ++lines; });
        // The setting is passed in as a map, so the process environment need not be changed
        // between the two cases.
        if (diagnostics) player::PlaybackDiag::loadFrom({{player::kEnvPlaybackDiag, QStringLiteral("1")}}, false);
        auto engine = std::make_unique<player::MediaKitEngine>(
            player::MediaKitFlags{.hwdec = QStringLiteral("no"),
                                  .desktop = true,
                                  .fullPlayer = true,
                                  .isLive = true,
                                  .audioOutput = QStringLiteral("null")});
        await(engine->open(r.url, {}, false));
        // Opening and the first decoded picture are left out of both the lag and the CPU figures.
        waitUntil([&] { return engine->hasRenderedFirstFrame(); }, 15'000);

        QElapsedTimer since;
        since.start();
        qint64 last = 0;
        double worst = 0;
        QTimer probe;
        // Qt's default coarse timers may fire up to 5 per cent off their interval, which would be
        // counted as lag here.
        probe.setTimerType(Qt::PreciseTimer);
        QObject::connect(&probe, &QTimer::timeout, [&] {
            const qint64 now = since.nsecsElapsed();
            // Lateness is the gap between ticks less the 10 ms interval: ticks at 10 ms and 34 ms
            // are 24 ms apart, so the lag is 14 ms. An early tick gives a negative number and
            // leaves worst as it is.
            worst = std::max(worst, double(now - last) / 1e6 - 10.0);
            last = now;
        });
        const double cpuBefore = cpuMs();
        QElapsedTimer played;
        played.start();
        probe.start(10);
        waitUntil([] { return false; }, kPlayMs);
        probe.stop();
        // Uses the time that really passed, not the nominal 12 s, as the wait can overrun: 3615 ms
        // of CPU over 12.05 s is 300 ms per second.
        const double seconds = double(played.nsecsElapsed()) / 1e9;
        const double cpu = (cpuMs() - cpuBefore) / seconds;
        // The library's report therefore shows the playback's length, about 12 s with diagnostics
        // on or off. The figures to compare are the ones main prints.
        state.SetIterationTime(seconds);
        await(engine->dispose());
        engine.reset();
        f.lagMs.push_back(std::max(0.0, worst));
        f.cpuMsPerSecond.push_back(cpu);
        // Read after the engine is disposed and destroyed, so lines written during shutdown are
        // counted as well, although the CPU time stops before it.
        f.lines.push_back(lines);
        waitUntil([] { return false; }, 300);
    }
}

void BM_PlaybackDiagnosticsOff(benchmark::State& state) { playOnce(state, false); }
void BM_PlaybackDiagnosticsOn(benchmark::State& state) { playOnce(state, true); }

// One iteration and three repetitions give three playbacks per case, which the "median of 3" text
// in main relies on.
#define DIAG_BENCH(fn)                                                                                                 \
    BENCHMARK(fn)                                                                                                      \
        ->Iterations(1)                                                                                                \
        ->Repetitions(3)                                                                                               \
        ->UseManualTime()                                                                                              \
        ->Unit(benchmark::kMillisecond)                                                                                \
        ->ReportAggregatesOnly(true)
DIAG_BENCH(BM_PlaybackDiagnosticsOff);
DIAG_BENCH(BM_PlaybackDiagnosticsOn);

} // namespace

int main(int argc, char** argv) {
    bench::prepareGuiBenchmark();
    QGuiApplication app(argc, argv);
    // libmpv needs the C numeric locale, and on Unix the Qt application's constructor applies the
    // environment's locale, so this has to follow it.
    std::setlocale(LC_NUMERIC, "C");
    bench::runBenchmarks(argc, argv);
    const Figures& off = rig().off;
    const Figures& on = rig().on;
    std::printf("\nlive loopback stream on the player screen's engine, %d s per playback, median of 3:\n",
                kPlayMs / 1000);
    std::printf("                                   off        on\n");
    std::printf("  main thread longest lag (ms) %8.1f  %8.1f\n", median(off.lagMs), median(on.lagMs));
    std::printf("  CPU per second played (ms)   %8.1f  %8.1f\n", median(off.cpuMsPerSecond), median(on.cpuMsPerSecond));
    std::printf("  diagnostics lines written    %8.0f  %8.0f\n", median(off.lines), median(on.lines));
    player::PlaybackDiag::reset();
    // Destroys the server before the application object goes out of scope. The references off and
    // on point into the rig, so they must not be used after this line.
    rigHolder().reset();
    return 0;
}

// The space hub's two heavy roads. Satellites: one tick of the map for 100 satellites, each
// propagated 98 times (its point now, the ground-speed pair and, for the chosen one, 95 track
// minutes; the goal is under 2 ms a tick for every satellite propagated that often). Earth live: one
// 1920×1080 frame decoded from the bytes the panel holds, as the image provider does on each step,
// and the memory a loop of 12 such frames costs while it plays.

#include "BenchCommon.h"
#include "data/orbit/Sgp4.h"
#include "features/space/SpaceFeeds.h"
#include "features/space/SpaceFrames.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

using namespace tarvo;

namespace {

// Low orbits (the costliest to propagate often are the deep-space ones: a few of those too).
const char* const kBenchTles[][2] = {
    {"1 06251U 62025E   06176.82412014  .00008885  00000-0  12808-3 0  3985",
     "2 06251  58.0579  54.0425 0030035 139.1568 221.1854 15.56387291  6774"},
    {"1 28057U 03049A   06177.78615833  .00000060  00000-0  35940-4 0  1836",
     "2 28057  98.4283 247.6961 0000884  88.1964 271.9322 14.35478080140550"},
    {"1 29238U 06022G   06177.28732010  .00766286  10823-4  13334-2 0   101",
     "2 29238  51.5595 213.7903 0202579  95.2503 267.9010 15.73823839  1061"},
    {"1 28129U 03058A   06175.57071136 -.00000104  00000-0  10000-3 0   459",
     "2 28129  54.7298 324.8098 0048506 266.2640  93.1663  2.00562768 18443"},
    {"1 28626U 05008A   06176.46683397 -.00000205  00000-0  10000-3 0  2190",
     "2 28626   0.0019 286.9433 0000335  13.7918  55.6504  1.00270176  4891"},
};
constexpr qint64 kBenchDayMs = 1'151'280'000'000;

std::vector<orbit::Sgp4> hundredSatellites() {
    std::vector<orbit::Sgp4> models;
    for (int i = 0; i < 100; ++i) {
        // Mostly low orbits, one in ten of the deep-space kind, as the service's list is.
        const auto& tle = kBenchTles[i % 10 == 9 ? 3 + (i / 10) % 2 : i % 3];
        models.emplace_back(*orbit::ElementSet::parse(QString::fromLatin1(tle[0]), QString::fromLatin1(tle[1])));
    }
    return models;
}

double tick(const std::vector<orbit::Sgp4>& models, qint64 nowMs) {
    double sink = 0;
    for (const orbit::Sgp4& m : models)
        for (int k = 0; k < 98; ++k)
            if (auto p = m.subPointAt(nowMs + qint64(k) * 60'000)) sink += p->latitude;
    return sink;
}

void BM_SatellitesTick(benchmark::State& state) {
    const auto models = hundredSatellites();
    qint64 now = kBenchDayMs;
    for (auto _ : state) {
        benchmark::DoNotOptimize(tick(models, now));
        now += 1000;
    }
    state.SetItemsProcessed(qint64(state.iterations()) * 100 * 98);
}
BENCHMARK(BM_SatellitesTick)->Unit(benchmark::kMillisecond);

QByteArray frameJpeg(int seed) {
    QImage image(1920, 1080, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, 1920, 1080);
    g.setColorAt(0, QColor::fromHsv(seed * 25 % 360, 200, 220));
    g.setColorAt(1, QColor(5, 18, 31));
    p.fillRect(image.rect(), g);
    for (int i = 0; i < 400; ++i)
        p.fillRect((i * 97 + seed * 13) % 1920, (i * 53) % 1080, 40, 30, QColor::fromHsv(i % 360, 180, 200));
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 85);
    return bytes;
}

void printFigures() {
    const auto models = hundredSatellites();
    QElapsedTimer clock;
    constexpr int kTicks = 200;
    clock.start();
    double sink = 0;
    for (int i = 0; i < kTicks; ++i) sink += tick(models, kBenchDayMs + qint64(i) * 1000);
    const double tickMs = double(clock.nsecsElapsed()) / 1e6 / kTicks;
    clock.restart();
    for (int i = 0; i < kTicks; ++i)
        for (const orbit::Sgp4& m : models)
            for (int k = 0; k < 98; ++k)
                if (auto r = m.positionAt(double(i) / 60.0 + k)) sink += r->x;
    const double modelMs = double(clock.nsecsElapsed()) / 1e6 / kTicks;
    std::printf("satellites: 100 satellites x 98 propagations per tick: %.3f ms a tick (goal < 2 ms), of which the "
                "model alone %.3f ms%s\n",
                tickMs, modelMs, sink == 0 ? " " : "");

    // What the panel's tick itself asks for (SatellitesState::recompute and the card's figures):
    // every satellite's point now, the chosen one's 95-minute track and the two points of its speed,
    // about 200 propagations rather than the 9,800 above.
    QList<features::space::TrackedSat> sats;
    for (const orbit::Sgp4& m : models) {
        features::space::TrackedSat sat;
        sat.model = std::make_shared<const orbit::Sgp4>(m);
        sats.append(sat);
    }
    clock.restart();
    qint64 drawn = 0;
    for (int i = 0; i < kTicks; ++i) {
        const qint64 now = kBenchDayMs + qint64(i) * 1000;
        const features::space::TrackedSat& chosen = sats.at(i % sats.size());
        for (const features::space::TrackedSat& sat : sats)
            if (sat.at(now)) ++drawn;
        drawn += chosen.track(now).size() + features::space::satSpeedKmh(chosen, now).size();
    }
    const double panelMs = double(clock.nsecsElapsed()) / 1e6 / kTicks;
    std::printf("satellites: the panel's own tick with 100 satellites (their points, the chosen one's track and "
                "speed): %.3f ms%s\n",
                panelMs, drawn == 0 ? " " : "");

    std::vector<QByteArray> frames;
    for (int i = 0; i < 12; ++i) frames.push_back(frameJpeg(i));
    qint64 bytes = 0;
    for (const QByteArray& f : frames) bytes += f.size();
    const double beforeMb = double(bench::rssKb()) / 1024.0;
    bench::PeakRss peak;
    auto& store = features::space::SpaceFrameStore::instance();
    for (int i = 0; i < 12; ++i) store.put(QStringLiteral("bench/1/%1").arg(i), frames[size_t(i)]);
    features::space::SpaceFrameProvider provider;
    QSize size;
    double worstMs = 0, totalMs = 0;
    // Two loops round, the way the panel steps: one decode a frame, two pictures alive at once.
    QImage front, back;
    for (int step = 0; step < 24; ++step) {
        clock.restart();
        back = provider.requestImage(QStringLiteral("bench/1/%1").arg(step % 12), &size, QSize(1920, 0));
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        std::swap(front, back);
        worstMs = std::max(worstMs, ms);
        totalMs += ms;
    }
    const double peakMb = peak.stopMb();
    store.dropOwner(QStringLiteral("bench"));
    std::printf("earth live: a 1920x1080 frame decoded in %.1f ms on average, %.1f ms at worst (%dx%d); 12 frames "
                "held as %.1f MB of bytes; peak memory while looping %.1f MB (%.1f MB above the start)\n",
                totalMs / 24, worstMs, size.width(), size.height(), double(bytes) / 1048576.0, peakMb,
                peakMb - beforeMb);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printFigures();
    return 0;
}

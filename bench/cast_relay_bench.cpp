// The Cast relay: transport stream reading throughput on one core (a 20 Mb/s stream of 25 frames
// a second, a key frame every 2 s, audio beside the video, PAT and PMT five times a second, fed
// in 64 KiB chunks as the network hands them over), the time until a start has its first two
// segments (from a loopback source at full speed and paced at the stream's own rate; the first
// start of a relay also waits out the three warm-up segments), and the peak memory of a full
// window of 100 held segments.
#include "player/cast/relay/CastRelay.h"

#include "core/utils/Log.h"

#include "player/cast_relay/TsBuilder.h"
#include "support/Async.h"
#include "support/FakeHttpServer.h"

#include "BenchCommon.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <malloc.h>
#include <sched.h>

using namespace tarvo;
using namespace tarvo::player;
using namespace tarvo::test;

namespace {

constexpr double kBitsPerSecond = 20e6;
constexpr int kFps = 25;
constexpr int kGopFrames = 50;
constexpr qsizetype kChunk = 64 * 1024;
const int kPacketsPerFrame = int(kBitsPerSecond / 8 / 188 / kFps);

// Seconds [from, to) of the stream.
QByteArray liveStream(int fromSecond, int toSecond) {
    const QByteArray patPacket = ts::pat();
    const QByteArray pmtPacket = ts::pmt();
    const QByteArray fill = ts::video(false, false, std::nullopt);
    const QByteArray audioStart = ts::video(true, false, std::nullopt, ts::kAudioPid);
    const QByteArray audio = ts::video(false, false, std::nullopt, ts::kAudioPid);
    QByteArray out;
    out.reserve(qsizetype(toSecond - fromSecond) * kFps * kPacketsPerFrame * 188);
    for (int frame = fromSecond * kFps; frame < toSecond * kFps; ++frame) {
        int packets = 1;
        if (frame % 5 == 0) {
            out += patPacket + pmtPacket;
            packets += 2;
        }
        out += ts::video(true, frame % kGopFrames == 0, frame * 90'000.0 / kFps);
        out += audioStart;
        for (int i = 0; i < 9; ++i) out += audio;
        packets += 10;
        for (; packets < kPacketsPerFrame; ++packets) out += fill;
    }
    return out;
}

QByteArray g_stream; // 30 s

void feedInChunks(TsSegmenter& s, const QByteArray& bytes) {
    for (qsizetype i = 0; i < bytes.size(); i += kChunk)
        s.feed(QByteArrayView(bytes).sliced(i, qMin(kChunk, bytes.size() - i)));
}

void BM_TsReading(benchmark::State& state) {
    qsizetype segments = 0;
    for (auto _ : state) {
        TsSegmenter reader;
        feedInChunks(reader, g_stream);
        segments = qsizetype(reader.segments().size());
        benchmark::DoNotOptimize(reader.heldBytes());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * g_stream.size());
    state.counters["segments"] = double(segments);
    const double streamSeconds = double(g_stream.size()) * 8 / kBitsPerSecond;
    state.counters["x_realtime"] = benchmark::Counter(streamSeconds, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_TsReading)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Milliseconds until `relay.start` answered, with the segments it then held.
std::pair<double, int> timeStart(CastRelay& relay, const QUrl& source) {
    QElapsedTimer timer;
    timer.start();
    const auto url = await(
        relay.start(source, QHostAddress(QHostAddress::LocalHost), QHostAddress(QHostAddress::LocalHost)));
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    return {url ? ms : -1, relay.segmentCount()};
}

void printStartFigures() {
    FakeHttpServer source;
    const std::string body = g_stream.toStdString();
    source.route("/full.ts", FakeResponse{.body = body, .contentType = "video/mp2t"});
    // 25,000 bytes every 10 ms: 20 Mb/s, a little less with the time the writes take.
    source.route("/paced.ts",
                 FakeResponse{.body = body, .contentType = "video/mp2t", .chunkSize = 25'000, .chunkDelayMs = 10});
    for (const char* path : {"/full.ts", "/paced.ts"}) {
        CastRelay relay;
        const auto [firstMs, firstSegs] = timeStart(relay, source.url(QString::fromLatin1(path)));
        const auto [laterMs, laterSegs] = timeStart(relay, source.url(QString::fromLatin1(path)));
        relay.stop();
        std::printf("relay start %s: first start of a relay %.1f ms (%d segs, warm-up of 3 included), "
                    "later start %.1f ms (%d segs)\n",
                    path + 1, firstMs, firstSegs, laterMs, laterSegs);
    }
    std::fflush(stdout);
}

// A full window: 100 held segments of 2 s at 20 Mb/s (plus the warm-up and the open one).
void printMemoryFigures() {
    // What earlier passes freed is handed back first, so the baseline is the process as it is.
    g_stream = QByteArray();
    malloc_trim(0);
    const long startKb = bench::rssKb();
    bench::PeakRss peak;
    TsSegmenter reader;
    const int seconds = 2 * (TsSegmenter::kWarmupSegments + TsSegmenter::kMaxHeld + 5);
    for (int from = 0; from < seconds; from += 10) feedInChunks(reader, liveStream(from, from + 10));
    const double peakMb = peak.stopMb() - double(startKb) / 1024.0;
    std::printf("relay memory: %zu segments held, %.1f MB of segments, peak %.1f MB above the process before "
                "(%d s of a 20 Mb/s stream read)\n",
                reader.segments().size(), bench::mb(double(reader.heldBytes())), peakMb, seconds);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // One core: the relay does all its work on one thread; keep it from moving between cores.
    cpu_set_t all;
    sched_getaffinity(0, sizeof(all), &all);
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    sched_setaffinity(0, sizeof(one), &one);
    log::setSink([](const QString&) {}); // no relay log lines between the figures
    g_stream = liveStream(0, 30);
    std::printf("stream: %.1f MB, 30 s at 20 Mb/s, %d packets a frame\n", bench::mb(double(g_stream.size())),
                kPacketsPerFrame);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The loopback source and the memory sampler run on threads of their own.
    sched_setaffinity(0, sizeof(all), &all);
    printStartFigures();
    printMemoryFigures();
    return 0;
}

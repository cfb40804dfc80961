// The recorder's stream capture from a loopback source into part files on this machine's disk:
// how many times real time a 5 and a 20 Mb/s channel is taken in when the source sends as fast
// as it can; the CPU the main thread and the disk thread spend while a channel arrives at its
// own rate; and, in both, the longest time the main thread went without running its event loop
// (goals: at least 10 times real time, no stall over 16 ms); and the same for an HLS playlist of
// 20 Mb/s segments.
#include "features/recordings/pc/PcCapture.h"
#include "features/recordings/pc/PcDiskSpace.h"

#include "core/utils/Clock.h"
#include "core/utils/Log.h"

#include "fakes/FakeTsSource.h"
#include "support/FakeHttpServer.h"

#include "BenchCommon.h"
#include "MainThreadBlock.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>

using namespace tarvo;
using namespace tarvo::recordings;
using namespace tarvo::test;

using tarvo::bench::threadCpuMs;

namespace {

// CPU time of the recorder's disk thread so far (user and system), from /proc.
double diskThreadCpuMs() {
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(tid + QStringLiteral("/comm")));
        if (!comm.open(QIODevice::ReadOnly) || comm.readAll().trimmed() != "pc-disk") continue;
        std::ifstream stat(tasks.filePath(tid + QStringLiteral("/stat")).toStdString());
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        std::istringstream fields(text.substr(text.rfind(')') + 2));
        std::string skip;
        for (int i = 0; i < 11; ++i) fields >> skip; // state … cmajflt
        long long utime = 0;
        long long stime = 0;
        fields >> utime >> stime;
        return double(utime + stime) * 1000.0 / double(sysconf(_SC_CLK_TCK));
    }
    return 0;
}

struct Figures {
    double seconds{0};
    qint64 bytes{0};
    double mainCpuMs{0};
    double diskCpuMs{0};
    double stallMs{0};
    PcCaptureEnd end{PcCaptureEnd::failed};
};

// Records `url` until `bytes` arrived, then stops.
Figures capture(const QString& url, qint64 bytes, const QString& folder) {
    PcDiskSpaceProbe probe;
    const PcRecordingRow row{.id = 1,
                             .title = QStringLiteral("Bench"),
                             .url = url,
                             .startAtMs = Clock::instance().nowMs(),
                             .durationMs = 3'600'000};
    PcCapture c([&probe](const QString& path) { return probe.call(path); }, folder, row);
    std::optional<PcCaptureEnd> end;
    const auto collect = [](PcCapture* capture, std::optional<PcCaptureEnd>* out) -> QCoro::Task<> {
        auto running = capture->run();
        *out = co_await running;
    };
    bench::MainThreadBlockMeter meter;
    const double mainCpu = threadCpuMs();
    const double diskCpu = diskThreadCpuMs();
    QElapsedTimer wall;
    wall.start();
    auto task = collect(&c, &end);
    while (c.writtenBytes() < bytes && !end) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    Figures f;
    f.seconds = double(wall.nsecsElapsed()) / 1e9;
    f.bytes = c.writtenBytes();
    c.stop();
    while (!end) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    f.stallMs = meter.stopMs();
    f.mainCpuMs = threadCpuMs() - mainCpu;
    f.diskCpuMs = diskThreadCpuMs() - diskCpu;
    f.end = *end;
    QDir(folder).removeRecursively();
    return f;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    log::setSink([](const QString&) {}); // no recorder lines between the figures
    // A folder on a real disk (the system's temporary folder), not one kept in memory.
    QTemporaryDir work;
    const QString folder = work.path() + QStringLiteral("/rec");

    FakeHttpServer source;
    constexpr qint64 fastBytes = 512LL * 1024 * 1024;
    source.route("/fast.ts", FakeResponse{.contentType = "video/mp2t", .fillBytes = fastBytes});
    std::printf("capture bench: recording into %s\n", qPrintable(folder));

    const Figures fast = capture(source.url(QStringLiteral("/fast.ts")).toString(), fastBytes, folder);
    const double bitsPerSecond = double(fast.bytes) * 8 / fast.seconds;
    std::printf("as fast as the source sends: %.0f MB in %.2f s = %.0f Mb/s, %.0fx real time at 5 Mb/s, %.0fx at "
                "20 Mb/s; main thread %.0f ms CPU, disk thread %.0f ms CPU; longest main-thread stall %.1f ms (%s)\n",
                double(fast.bytes) / 1e6, fast.seconds, bitsPerSecond / 1e6, bitsPerSecond / 5e6, bitsPerSecond / 20e6,
                fast.mainCpuMs, fast.diskCpuMs, fast.stallMs, qPrintable(pcCaptureEndName(fast.end)));

    for (const int mbps : {5, 20}) {
        // Pieces every 10 ms at the channel's rate, for 15 s.
        const int piece = mbps * 1'000'000 / 8 / 100;
        const qint64 bytes = qint64(piece) * 100 * 15;
        const std::string path = "/paced" + std::to_string(mbps) + ".ts";
        source.route(path, FakeResponse{.body = tsPackets(bytes, 'p').toStdString(),
                                        .contentType = "video/mp2t",
                                        .chunkSize = piece,
                                        .chunkDelayMs = 10});
        const Figures paced = capture(source.url(QString::fromStdString(path)).toString(), bytes, folder);
        std::printf("a %d Mb/s channel at its own rate (%.1f Mb/s arrived over %.1f s): main thread %.2f%% of a core, "
                    "disk thread %.2f%%; longest main-thread stall %.1f ms (%s)\n",
                    mbps, double(paced.bytes) * 8 / paced.seconds / 1e6, paced.seconds,
                    paced.mainCpuMs / (paced.seconds * 10), paced.diskCpuMs / (paced.seconds * 10), paced.stallMs,
                    qPrintable(pcCaptureEndName(paced.end)));
    }

    // HLS: 60 segments of 2 s of a 20 Mb/s channel listed at once, fetched one after another.
    constexpr int segments = 60;
    const std::string segment = tsPackets(20'000'000 / 8 * 2, 's').toStdString();
    std::string playlist = "#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXT-X-MEDIA-SEQUENCE:0\n";
    for (int i = 0; i < segments; ++i) {
        source.route("/hls/" + std::to_string(i) + ".ts", FakeResponse{.body = segment, .contentType = "video/mp2t"});
        playlist += "#EXTINF:2.000,\n/hls/" + std::to_string(i) + ".ts\n";
    }
    source.route("/hls/index.m3u8", FakeResponse{.body = playlist + "#EXT-X-ENDLIST\n"});
    const qint64 hlsBytes = qint64(segment.size()) * segments;
    const Figures hls = capture(source.url(QStringLiteral("/hls/index.m3u8")).toString(), hlsBytes, folder);
    std::printf("HLS, %d segments of a 20 Mb/s channel as fast as the source sends: %.0f MB in %.2f s, %.0fx real "
                "time; main thread %.0f ms CPU, disk thread %.0f ms CPU; longest main-thread stall %.1f ms (%s)\n",
                segments, double(hls.bytes) / 1e6, hls.seconds, double(hls.bytes) * 8 / hls.seconds / 20e6,
                hls.mainCpuMs, hls.diskCpuMs, hls.stallMs, qPrintable(pcCaptureEndName(hls.end)));
    std::fflush(stdout);
    return 0;
}

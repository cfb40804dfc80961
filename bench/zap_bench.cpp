// Zap time: open -> first picture, with the loopback server adding 150 ms before every response.
// Four streams: an HLS master whose playlists never change, an Xtream-style MPEG-TS file (served
// with byte ranges, so players see a seekable file), a live MPEG-TS (paced at its own bitrate,
// chunked, no ranges, no length) and a live HLS whose media playlists slide a window of segments
// forward in real time. Our engine against the mpv command-line player on the same streams
// (--vo=null --ao=null, otherwise default options).
#include "player/HlsFastStart.h"
#include "player/MediaKitEngine.h"

#include "support/Async.h"
#include "support/FakeHttpServer.h"
#include "support/MediaFixtures.h"

#include "BenchCommon.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace tarvo;
using namespace tarvo::player;
using namespace tarvo::test;
using tarvo::bench::median;

namespace {

constexpr int kDelayMs = 150;
// The live HLS: its window slides for as long as the whole run takes.
constexpr int kLiveSeconds = 180;
// The live MPEG-TS: every zap reads it from its start and stops within a few seconds. The fake
// server copies a route's body for every request, a fixed answer twice (about 3.6 ms per MB each
// here): three minutes of stream (46 MB) made the answer come 0.35 s after the 150 ms it is meant
// to take. Twenty seconds (5 MB), shared by the route and copied once, add about 20 ms.
constexpr int kLiveTsSeconds = 20;
constexpr int kLiveSegmentSeconds = 2;
constexpr int kWindowSegments = 6;
constexpr int kPaceStepMs = 100;

// A live media playlist: the header of the finished list, then the window of segments that
// "now" has reached, numbered by its media sequence. The window starts full.
class SlidingPlaylist {
public:
    explicit SlidingPlaylist(const QString& path) {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        const QList<QByteArray> lines = f.readAll().split('\n');
        QByteArray pendingInfo;
        for (const QByteArray& raw : lines) {
            const QByteArray line = raw.trimmed();
            if (line.isEmpty() || line.startsWith("#EXT-X-ENDLIST") || line.startsWith("#EXT-X-MEDIA-SEQUENCE") ||
                line.startsWith("#EXT-X-PLAYLIST-TYPE"))
                continue;
            if (line.startsWith("#EXTINF")) {
                pendingInfo = line;
            } else if (line.startsWith('#')) {
                if (m_segments.empty()) m_header += line.toStdString() + "\n";
            } else if (!pendingInfo.isEmpty()) {
                m_segments.push_back({pendingInfo.toStdString(), line.toStdString()});
                pendingInfo.clear();
            }
        }
        m_clock.start();
    }

    [[nodiscard]] std::string text() const {
        const size_t span = m_segments.size() > size_t(kWindowSegments) ? m_segments.size() - kWindowSegments : 0;
        const size_t first = std::min(span, size_t(m_clock.elapsed() / (kLiveSegmentSeconds * 1000)));
        std::string out = m_header + "#EXT-X-MEDIA-SEQUENCE:" + std::to_string(first) + "\n";
        for (size_t i = first; i < std::min(first + kWindowSegments, m_segments.size()); ++i)
            out += m_segments[i].first + "\n" + m_segments[i].second + "\n";
        return out;
    }

private:
    std::string m_header;
    std::vector<std::pair<std::string, std::string>> m_segments;
    QElapsedTimer m_clock;
};

struct Streams {
    FakeHttpServer server;
    QString hls;
    QString ts;
    QString tsLive;
    QString hlsLive;
    std::vector<std::unique_ptr<SlidingPlaylist>> windows;

    Streams() {
        const auto set = media::hls({.seconds = 30, .variantHeights = {180, 360}, .vod = false});
        server.serveDirectory("/hls/", set.dir.toStdString(), FakeResponse{.delayBeforeHeadersMs = kDelayMs});
        QFile clip(media::mpegTs({.seconds = 30, .height = 360}));
        clip.open(QIODevice::ReadOnly);
        server.route("/live/user/pass/1001.ts", FakeResponse{.body = clip.readAll().toStdString(),
                                                             .contentType = "video/mp2t",
                                                             .delayBeforeHeadersMs = kDelayMs});
        hls = server.url(QStringLiteral("/hls/master.m3u8")).toString();
        ts = server.url(QStringLiteral("/live/user/pass/1001.ts")).toString();

        // Live MPEG-TS: what a panel's /live/ address sends, at the stream's own pace from the
        // moment of the request, with neither a length nor byte ranges.
        QFile live(media::mpegTs({.seconds = kLiveTsSeconds, .height = 360}));
        live.open(QIODevice::ReadOnly);
        const auto liveBytes = std::make_shared<const std::string>(live.readAll().toStdString());
        const int perStep = int(liveBytes->size() / (kLiveTsSeconds * 1000 / kPaceStepMs)) + 1;
        server.route("/live/user/pass/1002.ts", [liveBytes, perStep](const RecordedRequest&) {
            return FakeResponse{.body = *liveBytes,
                                .contentType = "video/mp2t",
                                .delayBeforeHeadersMs = kDelayMs,
                                .chunkSize = perStep,
                                .chunkDelayMs = kPaceStepMs,
                                .chunked = true};
        });
        tsLive = server.url(QStringLiteral("/live/user/pass/1002.ts")).toString();

        // Live HLS: segments from the folder, media playlists from their sliding windows.
        const auto window = media::hls({.seconds = kLiveSeconds,
                                        .segmentSeconds = kLiveSegmentSeconds,
                                        .variantHeights = {180, 360},
                                        .vod = false});
        server.serveDirectory("/hlslive/", window.dir.toStdString(), FakeResponse{.delayBeforeHeadersMs = kDelayMs});
        for (int i = 0; i < window.variants.size(); ++i) {
            windows.push_back(std::make_unique<SlidingPlaylist>(window.variants[i]));
            const SlidingPlaylist* list = windows.back().get();
            server.route("/hlslive/v" + std::to_string(i) + "/index.m3u8", [list](const RecordedRequest&) {
                FakeResponse r{.body = list->text(),
                               .contentType = "application/vnd.apple.mpegurl",
                               .delayBeforeHeadersMs = kDelayMs};
                return r;
            });
        }
        hlsLive = server.url(QStringLiteral("/hlslive/master.m3u8")).toString();
    }
};

Streams& streams() {
    static Streams s;
    return s;
}

// Requests the server answered during each measured zap (every one costs the added delay).
std::map<std::string, std::vector<double>>& requestCounts() {
    static std::map<std::string, std::vector<double>> m;
    return m;
}

std::map<std::string, std::vector<double>>& samples() {
    static std::map<std::string, std::vector<double>> m;
    return m;
}

// ---- our engine ------------------------------------------------------------------------------

MediaKitEngine& engine() {
    static MediaKitEngine e(MediaKitFlags{
        .hwdec = QStringLiteral("no"), .desktop = true, .isLive = true, .audioOutput = QStringLiteral("null")});
    return e;
}

double engineZapMs(const QString& url, bool hlsFastStart) {
    MediaKitEngine& e = engine();
    await(e.stop());
    // Let the stop settle, as the mpv side does, so neither measures the previous stream's close.
    waitUntil([] { return false; }, 300);
    // Cold start every time: the variant choice is not remembered from the previous run.
    hls_detail::clearMemory();
    QElapsedTimer t;
    t.start();
    await(e.open(url, {}, hlsFastStart));
    if (!waitUntil([&] { return e.hasRenderedFirstFrame(); }, 15'000)) return -1;
    return double(t.nsecsElapsed()) / 1e6;
}

// ---- the mpv command-line player, driven over its JSON IPC socket ----------------------------

class MpvCli {
public:
    MpvCli() {
        m_socketPath = m_dir.path() + QStringLiteral("/mpv.sock");
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral("mpv"),
                        {QStringLiteral("--idle=yes"), QStringLiteral("--vo=null"), QStringLiteral("--ao=null"),
                         QStringLiteral("--no-terminal"), QStringLiteral("--input-ipc-server=") + m_socketPath});
        m_process.waitForStarted(5000);
        for (int i = 0; i < 200 && m_socket.state() != QLocalSocket::ConnectedState; ++i) {
            m_socket.connectToServer(m_socketPath);
            if (!m_socket.waitForConnected(50)) QThread::msleep(20);
        }
        send({QStringLiteral("observe_property"), 1, QStringLiteral("time-pos")});
    }
    ~MpvCli() {
        send({QStringLiteral("quit")});
        m_process.waitForFinished(3000);
    }

    [[nodiscard]] bool ok() const { return m_socket.state() == QLocalSocket::ConnectedState; }

    double zapMs(const QString& url) {
        send({QStringLiteral("stop")});
        // Let the stop settle and forget what came before it.
        waitFor([](const QJsonObject&) { return false; }, 300);
        QElapsedTimer t;
        t.start();
        send({QStringLiteral("loadfile"), url, QStringLiteral("replace")});
        const bool shown = waitFor(
            [](const QJsonObject& o) {
                return o.value(QStringLiteral("event")) == QLatin1String("property-change") &&
                       o.value(QStringLiteral("name")) == QLatin1String("time-pos") &&
                       o.value(QStringLiteral("data")).toDouble() > 0;
            },
            15'000);
        return shown ? double(t.nsecsElapsed()) / 1e6 : -1;
    }

private:
    void send(const QJsonArray& command) {
        m_socket.write(QJsonDocument(QJsonObject{{QStringLiteral("command"), command}}).toJson(QJsonDocument::Compact) +
                       "\n");
        m_socket.flush();
    }

    template <typename Pred>
    bool waitFor(Pred pred, int timeoutMs) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < timeoutMs) {
            while (m_socket.canReadLine()) {
                const auto doc = QJsonDocument::fromJson(m_socket.readLine());
                if (pred(doc.object())) return true;
            }
            m_socket.waitForReadyRead(5);
        }
        return false;
    }

    QTemporaryDir m_dir;
    QString m_socketPath;
    QProcess m_process;
    QLocalSocket m_socket;
};

MpvCli& mpvCli() {
    static MpvCli cli;
    return cli;
}

// ---------------------------------------------------------------------------------------------

void record(benchmark::State& state, const std::string& key, double ms) {
    if (ms < 0) {
        state.SkipWithError("no first picture within 15 s");
        return;
    }
    samples()[key].push_back(ms);
    state.SetIterationTime(ms / 1000.0);
}

template <typename Zap>
void measure(benchmark::State& state, const std::string& key, Zap zap) {
    for (auto _ : state) {
        const int before = streams().server.totalHits();
        const double ms = zap();
        requestCounts()[key].push_back(streams().server.totalHits() - before);
        record(state, key, ms);
    }
}

// The measured streams, by the name printed in the table.
const std::vector<std::pair<std::string, QString Streams::*>>& kinds() {
    static const std::vector<std::pair<std::string, QString Streams::*>> k{{"hls", &Streams::hls},
                                                                           {"ts file", &Streams::ts},
                                                                           {"ts live", &Streams::tsLive},
                                                                           {"hls live", &Streams::hlsLive}};
    return k;
}

void BM_ZapEngine(benchmark::State& state) {
    const auto& [name, member] = kinds()[size_t(state.range(0))];
    const QString url = streams().*member;
    measure(state, "engine " + name, [&] { return engineZapMs(url, true); });
}
void BM_ZapMpvCli(benchmark::State& state) {
    if (!mpvCli().ok()) state.SkipWithError("mpv command-line player not reachable");
    const auto& [name, member] = kinds()[size_t(state.range(0))];
    const QString url = streams().*member;
    measure(state, "mpv " + name, [&] { return mpvCli().zapMs(url); });
}

#define ZAP(fn)                                                                                                        \
    BENCHMARK(fn)                                                                                                      \
        ->DenseRange(0, 3)                                                                                             \
        ->Iterations(1)                                                                                                \
        ->Repetitions(7)                                                                                               \
        ->UseManualTime()                                                                                              \
        ->Unit(benchmark::kMillisecond)                                                                                \
        ->ReportAggregatesOnly(true)
ZAP(BM_ZapEngine);
ZAP(BM_ZapMpvCli);

} // namespace

int main(int argc, char** argv) {
    bench::prepareGuiBenchmark();
    QGuiApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    bench::runBenchmarks(argc, argv);

    std::printf("\nzap time, open -> first picture, %d ms before every response, median of 7 (ms):\n", kDelayMs);
    std::printf("  %-10s %10s %10s %16s %16s\n", "stream", "engine", "mpv cli", "engine requests", "mpv requests");
    for (const auto& [kind, member] : kinds()) {
        const std::string e = "engine " + kind, m = "mpv " + kind;
        std::printf("  %-10s %10.1f %10.1f %16.0f %16.0f\n", kind.c_str(), median(samples()[e]), median(samples()[m]),
                    median(requestCounts()[e]), median(requestCounts()[m]));
    }
    await(engine().dispose());
    return 0;
}

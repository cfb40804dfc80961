// Frame time while the keys scroll a poster grid of 10,000 films, headless, with every poster
// served by the loopback fake image server. A frame's time is its work on the window: from the
// start of the frame (animations advanced) to the end of its rendering, which is where laying
// out new tiles, decoding results arriving and drawing happen.
#include "KeyScroll.h"
#include "PosterServer.h"
#include "support/FakeHttpServer.h"
#include "support/QmlHarness.h"
#include "widgets/KitTestRows.h"
#include "widgets/artwork/ArtworkTestKit.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>
#include <cstdio>
#include <map>
#include <mutex>
#include <numeric>
#include <vector>

using namespace tarvo::test;

namespace {

constexpr int kItems = 10'000;
constexpr int kVariants = 60;   // distinct pictures; every address is its own request
constexpr int kKeyEveryMs = 45; // about the pace of a held key's repeats

const char* kPage = R"(
import QtQuick
import TarvoTV
Item {
    id: page
    property string base: ""
    property QtObject films: null
    PosterGrid {
        id: grid
        objectName: "grid"
        anchors.fill: parent
        model: page.films
        itemDelegate: PosterCard {
            property int index: -1
            property var row: null
            title: row ? row.title : ""
            subtitle: String(1960 + index % 60)
            rating: (index % 9) + ".5"
            progress: index % 5 === 0 ? 0.3 : undefined
            posterUrl: index < 0 ? "" : page.base + "/p/" + index + ".png"
        }
    }
    function focusFirst() { return grid.focusFirst() }
}
)";

struct Figures {
    std::vector<double> frameMs;
    int requests{0};
    int presses{0};
};

std::map<std::string, Figures>& figures() {
    static std::map<std::string, Figures> f;
    return f;
}

FakeHttpServer& server() { return tarvo::bench::posterServer(kVariants); }

// Holds `key` down for `presses` repeats and records the work time of every frame meanwhile.
void scroll(QmlHarness& h, int key, int presses, Figures& out) {
    tarvo::bench::holdKey(h, key, presses, kKeyEveryMs, 400, out.frameMs);
    out.presses += presses + 1;
}

void BM_PosterGridKeyScroll(benchmark::State& state) {
    artwork::Env env;
    Figures& f = figures()["grid"];
    for (auto _ : state) {
        TileModel films;
        films.setRows(tileRows(kItems, QStringLiteral("Film number")));
        QmlHarness h(QSize(1280, 720));
        artwork::Env::installProvider(h.engine());
        if (!h.loadData(kPage, QUrl(QStringLiteral("qrc:/bench/Page.qml")),
                        {{QStringLiteral("base"), server().url(QStringLiteral("/")).toString().chopped(1)},
                         {QStringLiteral("films"), QVariant::fromValue<QObject*>(&films)}})) {
            state.SkipWithError(h.errors().toStdString().c_str());
            return;
        }
        QMetaObject::invokeMethod(h.root(), "focusFirst");
        h.settle(800); // the first screen of posters arrives
        const int before = server().totalHits();
        QElapsedTimer t;
        t.start();
        scroll(h, Qt::Key_Down, 120, f);
        scroll(h, Qt::Key_Right, 4, f);
        scroll(h, Qt::Key_Up, 60, f);
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        f.requests += server().totalHits() - before;
    }
    state.counters["frames"] = double(f.frameMs.size());
    state.counters["p95_ms"] = tarvo::bench::percentile(f.frameMs, 0.95);
    state.counters["mean_ms"] = f.frameMs.empty() ? -1
                                                  : std::accumulate(f.frameMs.begin(), f.frameMs.end(), 0.0) /
                                                        double(f.frameMs.size());
}

BENCHMARK(BM_PosterGridKeyScroll)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const Figures& f = figures()["grid"];
    const double mean = f.frameMs.empty()
                            ? -1
                            : std::accumulate(f.frameMs.begin(), f.frameMs.end(), 0.0) / double(f.frameMs.size());
    std::printf("\nposter grid of %d items, keys held (%d key events, one every %d ms), 1280x720 offscreen:\n", kItems,
                f.presses, kKeyEveryMs);
    std::printf("  frames %zu   frame time p95 %.2f ms   mean %.2f ms   max %.2f ms   poster requests %d\n",
                f.frameMs.size(), tarvo::bench::percentile(f.frameMs, 0.95), mean,
                tarvo::bench::percentile(f.frameMs, 1.0), f.requests);
    std::printf("  target: p95 under 16 ms -> %s\n",
                tarvo::bench::percentile(f.frameMs, 0.95) < 16.0 ? "met" : "NOT met");
    server().stop();
    return 0;
}

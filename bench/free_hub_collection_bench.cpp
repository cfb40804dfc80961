// Frame time while the keys scroll a Free Hub collection of 1,000 videos to its end, headless:
// the real collection page and its pager against the local feeds, which answer 50 videos a page,
// each with a thumbnail from the loopback image server (100 distinct pictures). Also the
// resident memory once 100 cards of art are on screen and after the whole collection is loaded.
#include "KeyScroll.h"
#include "PosterServer.h"
#include "data/feeds/FeedClient.h"
#include "fakes/FakeFeedService.h"
#include "features/free_hub/HubPages.h"
#include "state/hub/HubFeed.h"
#include "support/QmlHarness.h"
#include "widgets/artwork/ArtworkTestKit.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QGuiApplication>
#include <QQuickItem>

#include <cstdio>
#include <numeric>
#include <vector>

using namespace tarvo;
using namespace tarvo::test;

namespace {

// Serves a collection from a local feed, shows it in the real page inside a QML harness and holds
// Down until the pager reports its end. The benchmark function writes its results into one shared
// Figures, which main() prints after the run. The feed address is overridden before the collection
// state is created, so that its requests go to the local service.
constexpr int kVideos = 1000;
constexpr int kKeyEveryMs = 45;

// The harness hands the collection in as `state`; the cast gives the screen null if the object is
// of another type.
const char* kPage = R"(
import QtQuick
import TarvoTV
import TarvoTV.FreeHub
Item {
    id: page
    property QtObject state: null
    HubCollectionScreen {
        anchors.fill: parent
        collection: page.state as HubCollectionState
    }
}
)";

// Takes the number from a line such as "VmRSS: 204800 kB": the label is cut off, the first word is
// kept, and 204800 / 1024 gives 200 MB. Returns -1 where the file cannot be opened or has no such
// line.
double residentMb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return -1;
}

struct Figures {
    std::vector<double> frameMs;
    int pages{0};
    int loaded{0};
    double rssStartMb{0};
    double rssArtMb{0};
    double rssEndMb{0};
};
// A function-local static, so the results outlive the benchmark function. They stay empty or zero
// if the benchmark is filtered out on the command line.
Figures& figures() {
    static Figures f;
    return f;
}

void BM_FreeHubCollectionScroll(benchmark::State& state) {
    artwork::Env env;
    Figures& f = figures();
    FakeFeedService feeds;
    // The address made for "/" ends in a slash; chopping one character leaves the base without it.
    feeds.setThumbBase(bench::posterServer(100).url(QStringLiteral("/")).toString().chopped(1).toStdString());
    feeds.serveHub({{.slug = "comedy", .collections = {{.id = 1, .title = "Stand-up", .total = kVideos}}}},
                   R"({"categories":[]})");
    feeds::setFeedBaseUrlOverride(feeds.baseUrl());
    for (auto _ : state) {
        f.rssStartMb = residentMb();
        state::Container cells;
        // Works on `cells`, so it is deleted by hand at the end of the iteration, before `cells`
        // goes out of scope.
        auto* collection = new features::free_hub::HubCollectionState(&cells, QStringLiteral("1"),
                                                                      QStringLiteral("Stand-up"), kVideos);
        QmlHarness h(QSize(1280, 720));
        artwork::Env::installProvider(h.engine());
        if (!h.loadData(kPage, QUrl(QStringLiteral("qrc:/bench/Page.qml")),
                        {{QStringLiteral("state"), QVariant::fromValue<QObject*>(collection)}})) {
            state.SkipWithError(h.errors().toStdString().c_str());
            return;
        }
        h.settle(1500); // the first page and its pictures
        // Down until 100 cards have been on screen, then on to the end.
        QElapsedTimer t;
        // Started after the settling time, so loading the page and its first pictures is not part
        // of the reported time.
        t.start();
        bench::holdKey(h, Qt::Key_Down, 20, kKeyEveryMs, 800, f.frameMs);
        f.rssArtMb = residentMb();
        // done() is checked only between rounds, and the limit of 20 ends the run even if the
        // pager never finishes. Frame times are added to those of the first stretch.
        for (int round = 0; round < 20 && !collection->done(); ++round)
            bench::holdKey(h, Qt::Key_Down, 40, kKeyEveryMs, 300, f.frameMs);
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        f.rssEndMb = residentMb();
        // A complete run takes 1000 / 50 = 20 full pages and the empty one, 21 requests.
        f.pages = feeds.requestsWith("collection", "1");
        f.loaded = collection->items()->rowCount();
        delete collection;
    }
    feeds::setFeedBaseUrlOverride(QString());
    state.counters["p95_ms"] = bench::percentile(f.frameMs, 0.95);
}

// One iteration only: frame times are appended and never cleared, so a second would mix into the
// same percentiles. Manual time makes the benchmark report the scrolling alone.
BENCHMARK(BM_FreeHubCollectionScroll)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Has to be set before QGuiApplication is constructed, which is when the platform is chosen. A
    // platform already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const Figures& f = figures();
    // -1 marks a run without frames and avoids dividing by zero.
    const double mean = f.frameMs.empty()
                            ? -1
                            : std::accumulate(f.frameMs.begin(), f.frameMs.end(), 0.0) / double(f.frameMs.size());
    std::printf("\nFree Hub collection of %d videos scrolled by held Down, 1280x720 offscreen:\n", kVideos);
    std::printf("  frames %zu   frame time p95 %.2f ms   mean %.2f ms   max %.2f ms\n", f.frameMs.size(),
                bench::percentile(f.frameMs, 0.95), mean, bench::percentile(f.frameMs, 1.0));
    std::printf("  videos loaded %d in %d requests (50 a page and one empty)\n", f.loaded, f.pages);
    std::printf("  resident memory: %.1f MB before, %.1f MB with 100 cards of art, %.1f MB at the end\n", f.rssStartMb,
                f.rssArtMb, f.rssEndMb);
    // The verdict is only printed; the exit code is 0 either way.
    std::printf("  target: p95 under 16 ms -> %s\n", bench::percentile(f.frameMs, 0.95) < 16.0 ? "met" : "NOT met");
    bench::posterServer(100).stop();
    return 0;
}

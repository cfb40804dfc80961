// Frame time and memory while the keys scroll the catalogue grid of 12,000 films, headless,
// with every poster served by the loopback fake image server. The grid pages its tiles in
// by 50 as it scrolls, so the run also measures bringing in new pages while a key is held. A
// frame's time is its work on the window: from the start of the frame (animations advanced) to
// the end of its rendering.
#include "KeyScroll.h"
#include "PosterServer.h"
#include "features/films/CatalogueGridState.h"
#include "state/cells/Cell.h"
#include "support/FakeHttpServer.h"
#include "support/QmlHarness.h"
#include "widgets/artwork/ArtworkTestKit.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QQuickItem>

#include <cstdio>
#include <numeric>
#include <vector>

using namespace tarvo::test;

namespace {

constexpr int kItems = 12'000;
constexpr int kVariants = 60;   // distinct pictures; every address is its own request
constexpr int kKeyEveryMs = 45; // about the pace of a held key's repeats

const char* kPage = R"(
import QtQuick
import TarvoTV
import TarvoTV.Films
Rectangle {
    id: page
    color: TarvoColors.bgPrimary
    property CatalogueGridState gridState: null
    DpadRescue {
        anchors.fill: parent
        CatalogueGrid {
            id: grid
            anchors.fill: parent
            logic: page.gridState
        }
    }
    function focusFirst() { return grid.focusFirstTile() }
}
)";

struct Figures {
    std::vector<double> frameMs;
    int requests{0};
    int presses{0};
    int shownAtEnd{0};
    long rssBeforeKb{0};
    long rssAfterKb{0};
    long peakKb{0};
};

Figures& figures() {
    static Figures f;
    return f;
}

// A line of /proc/self/status in kB ("VmRSS", "VmHWM"); 0 when unknown.
long statusKb(const char* field) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    const QByteArray want = QByteArray(field) + ':';
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(want)) return line.mid(want.size()).trimmed().split(' ').value(0).toLong();
    return 0;
}

FakeHttpServer& server() { return tarvo::bench::posterServer(kVariants); }

std::vector<tarvo::ui::CatalogueGridTitle> films(const QString& base) {
    std::vector<tarvo::ui::CatalogueGridTitle> out;
    out.reserve(kItems);
    for (int i = 0; i < kItems; ++i)
        out.push_back({QString::number(i), QStringLiteral("Film number %1").arg(i),
                       base + QStringLiteral("/p/%1.png").arg(i), QString::number(1960 + i % 60),
                       QString::number(5 + (i % 50) / 10.0, 'f', 1), QStringLiteral("p1"), false});
    return out;
}

void BM_CatalogueGridKeyScroll(benchmark::State& state) {
    artwork::Env env;
    Figures& f = figures();
    for (auto _ : state) {
        f.rssBeforeKb = statusKb("VmRSS");
        tarvo::ui::CatalogueGridState grid(static_cast<tarvo::state::Container*>(nullptr));
        grid.setTitle(QStringLiteral("Movies"));
        grid.setItems(films(server().url(QStringLiteral("/")).toString().chopped(1)));
        QmlHarness h(QSize(1280, 720));
        artwork::Env::installProvider(h.engine());
        if (!h.loadData(kPage, QUrl(QStringLiteral("qrc:/bench/Page.qml")),
                        {{QStringLiteral("gridState"), QVariant::fromValue<QObject*>(&grid)}})) {
            state.SkipWithError(h.errors().toStdString().c_str());
            return;
        }
        h.settle(200);
        QMetaObject::invokeMethod(h.root(), "focusFirst");
        h.settle(800); // the first screen of posters arrives
        const int before = server().totalHits();
        QElapsedTimer t;
        t.start();
        tarvo::bench::holdKey(h, Qt::Key_Down, 120, kKeyEveryMs, 400, f.frameMs);
        tarvo::bench::holdKey(h, Qt::Key_Right, 4, kKeyEveryMs, 400, f.frameMs);
        tarvo::bench::holdKey(h, Qt::Key_Up, 60, kKeyEveryMs, 400, f.frameMs);
        f.presses += 120 + 4 + 60 + 3;
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        f.requests += server().totalHits() - before;
        f.shownAtEnd = grid.shownCount();
        f.rssAfterKb = statusKb("VmRSS");
        f.peakKb = statusKb("VmHWM");
    }
    state.counters["frames"] = double(f.frameMs.size());
    state.counters["p95_ms"] = tarvo::bench::percentile(f.frameMs, 0.95);
}

BENCHMARK(BM_CatalogueGridKeyScroll)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const Figures& f = figures();
    const double mean = f.frameMs.empty()
                            ? -1
                            : std::accumulate(f.frameMs.begin(), f.frameMs.end(), 0.0) / double(f.frameMs.size());
    const double p95 = tarvo::bench::percentile(f.frameMs, 0.95);
    std::printf("\ncatalogue grid of %d films, keys held (%d key events, one every %d ms), 1280x720 offscreen:\n",
                kItems, f.presses, kKeyEveryMs);
    std::printf("  frames %zu   frame time p95 %.2f ms   mean %.2f ms   max %.2f ms   poster requests %d   tiles "
                "shown at the end %d\n",
                f.frameMs.size(), p95, mean, tarvo::bench::percentile(f.frameMs, 1.0), f.requests, f.shownAtEnd);
    std::printf("  memory: resident %.1f MB before the grid, %.1f MB after scrolling, peak %.1f MB\n",
                double(f.rssBeforeKb) / 1024.0, double(f.rssAfterKb) / 1024.0, double(f.peakKb) / 1024.0);
    std::printf("  target: p95 under 16 ms -> %s\n", p95 >= 0 && p95 < 16.0 ? "met" : "NOT met");
    server().stop();
    return 0;
}

// The series page for a long series (30 seasons of 25 episodes), headless at 1920x1080: the time
// from opening the page to the first frame that shows its episode list (the full record comes
// from a fake catalogue at once, the history from an in-memory database), and the frame time
// while a held Down key walks a season's rows from the first to the last and Up walks back.

#include "BenchCommon.h"
#include "KeyScroll.h"

#include "core/ServiceAddress.h"
#include "features/detail/SeriesDetailState.h"
#include "state/CatalogueTestUtil.h"
#include "state/app/UiContext.h"
#include "support/Async.h"
#include "support/FakeHttpServer.h"
#include "support/QmlHarness.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>

#include <cstdio>
#include <numeric>
#include <vector>

using namespace tarvo;
using namespace tarvo::test;
using tarvo::features::detail::SeriesDetailState;

namespace {

// Opens a series page against in-process fakes, times it to a drawn list, then drives the keyboard
// through one season and collects frame times. Each iteration builds its world afresh and appends
// its samples to one shared accumulator, which main prints after the benchmark library has
// finished. The page starts from the short listed record while the full one waits in the fake
// repository under the same id, so episode rows can appear only once that has been loaded.
constexpr int kSeasons = 30;
constexpr int kPerSeason = 25;
constexpr int kKeyEveryMs = 45;

const QByteArray kPage = R"(import QtQuick
import TarvoTV
import TarvoTV.Detail
SeriesDetailScreen { objectName: "page"; width: 1920; height: 1080 })";

struct Figures {
    std::vector<double> firstListMs;
    std::vector<double> frameMs;
    int presses{0};
    int builtRows{-1}; // delegates alive at the end of the walk
    QString reachedDown;
    QString reachedUp;
};
// Built on first use and alive until the program ends, so the samples of all openings add up for
// main, while builtRows and the two reached names keep just the last opening's values.
Figures& figures() {
    static Figures f;
    return f;
}

// Delegates hang only in the item tree, not among the QObject children.
QQuickItem* findItem(QQuickItem* root, const QString& name) {
    // A null root gives null, so a poll may call this before the list exists. The search is depth
    // first and the first match wins, so a name used twice gives the earlier item.
    if (!root) return nullptr;
    for (QQuickItem* child : root->childItems()) {
        if (child->objectName() == name) return child;
        if (QQuickItem* hit = findItem(child, name)) return hit;
    }
    return nullptr;
}
int countRows(QQuickItem* root) {
    int n = 0;
    for (QQuickItem* child : root->childItems())
        n += (child->objectName().startsWith(QStringLiteral("episodeRow:")) ? 1 : 0) + countRows(child);
    return n;
}

double mean(const std::vector<double>& v) {
    return v.empty() ? -1 : std::accumulate(v.begin(), v.end(), 0.0) / double(v.size());
}

// With listed set, the record has only its id, name and playlist; otherwise it also carries the
// plot and 30 x 25 = 750 episodes.
Series longSeries(bool listed) {
    Series::Data d;
    d.seriesId = QStringLiteral("long");
    d.name = QStringLiteral("Harbour Lights");
    d.playlistId = QStringLiteral("p1");
    if (listed) return Series(d);
    d.plot = QStringLiteral("A harbour town and its lights, season after season.");
    for (int s = 1; s <= kSeasons; ++s) {
        for (int n = 1; n <= kPerSeason; ++n) {
            Episode::Data e;
            e.id = QStringLiteral("s%1e%2").arg(s).arg(n);
            e.season = s;
            e.episodeNum = n;
            e.durationSecs = 2'700;
            // arg replaces each occurrence of the lowest marker, so %2 is filled in twice: s = 3,
            // n = 7 gives "Harbour Lights - S3E7 - The Night Ferry 7".
            e.title = QStringLiteral("Harbour Lights - S%1E%2 - The Night Ferry %2").arg(s).arg(n);
            e.plot = QStringLiteral("The ferry crosses for the %1th time; nobody on board is who they say.").arg(n);
            d.episodes[s].append(Episode(e));
        }
    }
    return Series(d);
}

void BM_SeriesPageOpenAndKeyScroll(benchmark::State& state) {
    Figures& f = figures();
    for (auto _ : state) {
        FakeHttpServer service; // the show information and related titles know nothing
        setServiceBaseUrlOverride(QString::fromStdString(service.baseUrl()));
        CatalogueFixture fixture;
        fixture.repo->seriesInfos.insert(QStringLiteral("long"), longSeries(false));
        fixture.setProfile(false);
        fixture.fx.setPlaylists({playlistRow(QStringLiteral("p1"), true)});
        ui::ScopedAppContainer scoped(&fixture.fx.container);
        // Declared after the fixture and the scoped container, so it is destroyed before them and
        // the page does not outlive the container its state points to.
        QmlHarness h(QSize(1920, 1080));
        h.settle(100);

        QElapsedTimer t;
        t.start();
        // Made inside the timed stretch, so its own loading counts. It has no parent yet, as the
        // root item exists only after loadData; setParent below then ties its life to the page.
        auto* screen = new SeriesDetailState(&fixture.fx.container, longSeries(true));
        if (!h.loadData(kPage, QUrl(QStringLiteral("qrc:/harness/Page.qml")),
                        {{QStringLiteral("screen"), QVariant::fromValue(screen)}})) {
            state.SkipWithError(h.errors().toStdString().c_str());
            return;
        }
        screen->setParent(h.root());
        QQuickWindow* w = h.window();
        const auto rowBuilt = [&] {
            QQuickItem* list = findItem(h.root(), QStringLiteral("seriesDetailList"));
            return list && list->isVisible() && findItem(list, QStringLiteral("episodeRow:s1e1"));
        };
        if (!waitUntil(rowBuilt, 20'000)) {
            state.SkipWithError("the episode list never showed");
            return;
        }
        // A row that exists is not yet a picture, so the clock runs on until the next frame swap
        // after it was found.
        bool swapped = false;
        auto once = QObject::connect(w, &QQuickWindow::frameSwapped, w, [&] { swapped = true; });
        (void)waitUntil([&] { return swapped; }, 5'000);
        // The slot writes to the local flag by reference, so it must be disconnected before this
        // iteration's scope ends.
        QObject::disconnect(once);
        f.firstListMs.push_back(double(t.nsecsElapsed()) / 1e6);
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        h.settle(500);

        // From the first row down through the season and back up.
        QQuickItem* first = findItem(h.root(), QStringLiteral("episodeRow:s1e1"));
        first->forceActiveFocus();
        h.settle(200);
        bench::holdKey(h, Qt::Key_Down, kPerSeason, kKeyEveryMs, 400, f.frameMs);
        f.reachedDown = h.focusedName();
        bench::holdKey(h, Qt::Key_Up, kPerSeason - 1, kKeyEveryMs, 400, f.frameMs);
        f.reachedUp = h.focusedName();
        // One more event is counted per walk than was asked for: 25 + 1 down and 24 + 1 up make
        // 51, or 153 over three openings.
        f.presses += 2 * kPerSeason + 1;
        f.builtRows = countRows(h.root());
        setServiceBaseUrlOverride(QString());
    }
    state.counters["first_list_ms"] = bench::percentile(f.firstListMs, 0.5);
    state.counters["p95_ms"] = bench::percentile(f.frameMs, 0.95);
}

// The three openings are also written out in main's heading, which must change along with this
// count.
BENCHMARK(BM_SeriesPageOpenAndKeyScroll)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    bench::prepareGuiBenchmark();
    QGuiApplication app(argc, argv);
    bench::runBenchmarks(argc, argv);
    const Figures& f = figures();
    std::printf("\nseries page, %d seasons x %d episodes, 1920x1080 offscreen, 3 openings:\n", kSeasons, kPerSeason);
    std::printf("  open -> first drawn episode list: median %.1f ms   max %.1f ms\n",
                bench::percentile(f.firstListMs, 0.5), bench::percentile(f.firstListMs, 1.0));
    std::printf("  season walked by held keys (%d key events, one every %d ms): frames %zu   p50 %.2f ms   p95 %.2f ms"
                "   mean %.2f ms   max %.2f ms\n",
                f.presses, kKeyEveryMs, f.frameMs.size(), bench::percentile(f.frameMs, 0.5),
                bench::percentile(f.frameMs, 0.95), mean(f.frameMs), bench::percentile(f.frameMs, 1.0));
    std::printf("  focus reached %s going down and %s coming back; %d rows built at the end\n",
                qPrintable(f.reachedDown), qPrintable(f.reachedUp), f.builtRows);
    std::printf("  target: p95 under 16 ms -> %s\n", bench::percentile(f.frameMs, 0.95) < 16.0 ? "met" : "NOT met");
    return 0;
}

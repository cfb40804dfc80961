// The live tab's channel column over a playlist of 100,000 channels, headless: the frame time
// while a held key walks the rows, and the time from a keystroke in the search field to the
// updated list (the 300 ms pause the search waits for is printed apart).
#include "BenchCommon.h"
#include "features/live/LiveChannelColumn.h"
#include "state/CatalogueTestUtil.h"
#include "state/app/UiContext.h"
#include "support/Async.h"
#include "support/QmlHarness.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <vector>

using namespace tarvo;
using namespace tarvo::test;

namespace {

// The playlist's size and also the row count the benchmark waits for before it measures, so the
// column has to list every channel that bigPlaylist makes.
constexpr int kChannels = 100'000;
constexpr int kKeyEveryMs = 45;

// The objectName is how the benchmark finds the view to read its column property; renaming it here
// alone ends the run with the "never arrived" error.
const QByteArray kPage = R"(import QtQuick
import TarvoTV
import TarvoTV.Live
Rectangle {
    color: TarvoColors.bgPrimary
    DpadRescue {
        anchors.fill: parent
        LiveChannelColumnView { objectName: "columnView"; anchors.fill: parent }
    }
})";

// Filled inside the benchmark and read by main once the benchmarks have run. The values of -1
// stand until a walk has finished.
struct Figures {
    std::vector<double> frameMs;
    std::vector<double> searchMs; // keystroke to updated list, the pause left out
    int presses{0};
    int reachedDown{-1}; // the focused row after walking down
    int reached{-1};     // and after walking back up
};
Figures& figures() {
    static Figures f;
    return f;
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(p * double(v.size() - 1) + 0.5))];
}
double mean(const std::vector<double>& v) {
    return v.empty() ? -1 : std::accumulate(v.begin(), v.end(), 0.0) / double(v.size());
}

// Names differ by number and every seventh one ends in "News" (14,286 of the 100,000), so the
// searches below match lists of different lengths. The 40 categories get 2,500 channels each.
QList<LiveChannel> bigPlaylist() {
    QList<LiveChannel> out;
    out.reserve(kChannels);
    for (int i = 0; i < kChannels; ++i) {
        LiveChannel::Data d;
        d.streamId = QString::number(i);
        d.name = QStringLiteral("Channel %1 %2").arg(i).arg(i % 7 == 0 ? QStringLiteral("News") : QStringLiteral("HD"));
        d.categoryId = QString::number(i % 40);
        d.tvArchive = i % 11 == 0;
        out << LiveChannel(d);
    }
    return out;
}

void BM_LiveColumnKeyScrollAndSearch(benchmark::State& state) {
    Figures& f = figures();
    for (auto _ : state) {
        CatalogueFixture fixture;
        fixture.repo->channels = bigPlaylist();
        fixture.setProfile(false);
        fixture.fx.setPlaylists({playlistRow(QStringLiteral("p1"), true)});
        // Declared before the harness and so destroyed after it: the page is gone before its
        // container scope ends.
        ui::ScopedAppContainer scoped(&fixture.fx.container);
        QmlHarness h(QSize(1280, 720));
        if (!h.loadData(kPage)) {
            state.SkipWithError(h.errors().toStdString().c_str());
            return;
        }
        auto* view = h.item(QStringLiteral("columnView"));
        auto* column = view ? view->property("column").value<ui::LiveChannelColumn*>() : nullptr;
        if (!column || !waitUntil([&] { return column->rowCount() == kChannels; }, 60'000)) {
            state.SkipWithError("the channels never arrived");
            return;
        }
        h.settle(300);
        QQuickItem* first = h.item(QStringLiteral("liveChannelList"));
        QMetaObject::invokeMethod(view, "focusAbove"); // the search field
        h.press(Qt::Key_Down);
        (void)first;

        // Starts only after the channels are loaded and the page has settled, so the reported time
        // covers the key walks and the searches, not the setup.
        QElapsedTimer t;
        t.start();
        QQuickWindow* w = h.window();
        QElapsedTimer clock;
        clock.start();
        // -1 means no frame is open. A frame counts from the end of its animation step to its
        // swap, which leaves out the idle time between frames.
        qint64 frameStart = -1;
        auto begin = QObject::connect(w, &QQuickWindow::afterAnimating, w, [&] { frameStart = clock.nsecsElapsed(); });
        auto end = QObject::connect(w, &QQuickWindow::frameSwapped, w, [&] {
            if (frameStart >= 0) f.frameMs.push_back(double(clock.nsecsElapsed() - frameStart) / 1e6);
            // Closes the frame, so a further swap without a new start adds no sample.
            frameStart = -1;
        });
        // Each direction is one press and 150 repeats with no release in between, 151 key events
        // over at least 150 * 45 = 6,750 ms.
        for (const int key : {Qt::Key_Down, Qt::Key_Up}) {
            h.keyDown(key);
            for (int i = 0; i < 150; ++i) {
                h.settle(kKeyEveryMs);
                h.keyDown(key, Qt::NoModifier, true);
            }
            h.keyUp(key);
            h.settle(300);
            f.presses += 151;
            // Read before the upward walk moves the focus again.
            if (key == Qt::Key_Down) f.reachedDown = column->focusedIndex();
        }
        // Frames drawn during the searches must not enter the scrolling figures, and both handlers
        // refer to locals that die before the window does.
        QObject::disconnect(begin);
        QObject::disconnect(end);
        f.reached = column->focusedIndex();

        // Keystrokes: each text narrows the list of all channels through the search.
        for (const QString& text : {QStringLiteral("news"), QStringLiteral("channel 9"), QStringLiteral("channel 99"),
                                    QStringLiteral("1234"), QString()}) {
            const int before = column->rowCount();
            const QString query = column->query();
            QElapsedTimer typed;
            typed.start();
            column->searchTextChanged(text);
            // A new query alone could still show the old rows, so both must change. Neighbouring
            // texts therefore need different row counts; an equal count waits out the 20 s and
            // ends the loop with no sample.
            if (!waitUntil([&] { return column->query() != query && column->rowCount() != before; }, 20'000)) break;
            // A list updated 340 ms after the keystroke is recorded as 40 ms with a 300 ms pause.
            f.searchMs.push_back(double(typed.nsecsElapsed()) / 1e6 - double(Debouncer::kDelayMs));
            std::printf("  search \"%s\": %d rows in %.1f ms after the pause\n", qPrintable(text), column->rowCount(),
                        f.searchMs.back());
        }
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
    }
    state.counters["frames"] = double(f.frameMs.size());
    state.counters["p95_ms"] = percentile(f.frameMs, 0.95);
    state.counters["search_max_ms"] = percentile(f.searchMs, 1.0);
}

// One iteration, because the figures are added up and never cleared between iterations.
BENCHMARK(BM_LiveColumnKeyScrollAndSearch)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Qt chooses its platform plugin while the application object is constructed, so the
    // preparation has to come first.
    bench::prepareGuiBenchmark();
    QGuiApplication app(argc, argv);
    bench::runBenchmarks(argc, argv);
    const Figures& f = figures();
    std::printf("\nlive channel column, %d channels, keys held (%d key events, one every %d ms), 1280x720 offscreen:\n",
                kChannels, f.presses, kKeyEveryMs);
    std::printf("  frames %zu   frame time p95 %.2f ms   mean %.2f ms   max %.2f ms\n", f.frameMs.size(),
                percentile(f.frameMs, 0.95), mean(f.frameMs), percentile(f.frameMs, 1.0));
    std::printf("  focus walked down to row %d and back up to row %d\n", f.reachedDown, f.reached);
    std::printf("  target: p95 under 16 ms -> %s\n", percentile(f.frameMs, 0.95) < 16.0 ? "met" : "NOT met");
    std::printf("  search keystroke -> updated list, after the %lld ms pause: %zu keystrokes   mean %.1f ms   max "
                "%.1f ms\n",
                static_cast<long long>(Debouncer::kDelayMs), f.searchMs.size(), mean(f.searchMs),
                percentile(f.searchMs, 1.0));
    // Judged on the slowest search, while the frame target above allows for the slowest few
    // percent.
    std::printf("  target: under 100 ms -> %s\n", percentile(f.searchMs, 1.0) < 100.0 ? "met" : "NOT met");
    return 0;
}

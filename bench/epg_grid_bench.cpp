// Key-scrolling the EPG grid over 2,000 channels and its eight-hour window, headless, with the
// channels and every row's schedule read from the loopback panel through the real provider road
// (repository, paced queues, provider guard). Prints the frames' 95th percentile (work from the
// start of a frame to its swap) and the schedule requests the panel saw per second of scrolling.
#include "KeyScroll.h"
#include "fakes/FakeXtreamPanel.h"
#include "features/guide/EpgGridState.h"
#include "state/FakePlaylistAccess.h"
#include "state/StateTestUtil.h"
#include "state/app/AppCells.h"
#include "state/app/RepositoryCells.h"
#include "state/live/LiveCells.h"
#include "support/Async.h"
#include "support/QmlHarness.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQuickWindow>

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <vector>

using namespace tarvo;
using namespace tarvo::test;

namespace {

constexpr int kChannels = 2'000;
constexpr int kKeyEveryMs = 45; // about the pace of a held key's repeats

// The page starts with no grid and gets one through the property map handed to loadData. The names
// grid and focusGrid are looked up from C++ as strings, so renaming either one here still compiles
// but breaks the run.
const char* kPage = R"(
import QtQuick
import TarvoTV
import TarvoTV.Guide
Item {
    id: page
    property EpgGridState grid: null
    EpgGridScreen {
        id: screen
        anchors.fill: parent
        grid: page.grid
        autofocus: true
        focus: true
    }
    function focusGrid() { screen.takeFocus() }
}
)";

using ProfileValue = state::AsyncValue<std::optional<db::Profile>>;
// Answers at once with a ready profile, so the run needs no stored or chosen one. The override of
// currentProfileProvider below watches this provider.
const state::StateProvider<ProfileValue> benchProfile{"benchProfile", [](state::Ref&) {
                                                          db::Profile p;
                                                          p.id = QStringLiteral("grown");
                                                          return ProfileValue::ofData(p);
                                                      }};

// Totals over every iteration. The rate comes from the summed requests and seconds, not from an
// average of rates: 120 requests in 20 s give 6 per second.
struct Figures {
    std::vector<double> frameMs;
    double requestsPerSecond{0};
    int requests{0};
    double seconds{0};
};

// Kept in a function static so that main can still read the figures after the benchmark and its
// fixtures are gone.
Figures& figures() {
    static Figures f;
    return f;
}

void scroll(QmlHarness& h, int key, int presses, std::vector<double>& frames) {
    tarvo::bench::holdKey(h, key, presses, kKeyEveryMs, 300, frames);
}

void BM_EpgGridKeyScroll(benchmark::State& state) {
    // Built once and shared by every run, so its hit counters keep growing. That is why the loop
    // works with a difference of two readings.
    static FakeXtreamPanel panel(
        PanelCatalogue{.liveCategories = 8, .channels = kChannels, .programmesPerChannel = 10});
    panel.setCredentials("user", "pass"); // what the fake access logs in with
    Figures& f = figures();
    for (auto _ : state) {
        StateFixture fx;
        FakePlaylistAccess access;
        // ":memory:" is SQLite's name for a database held only in RAM, so each iteration begins
        // with no stored schedules and leaves nothing behind.
        fx.container.overrideWith(state::appDatabaseProvider, [](state::Ref& ref) {
            return state::openAppDatabase(ref, {QStringLiteral(":memory:")});
        });
        fx.container.overrideWith(state::currentProfileProvider,
                                  [](state::Ref& ref) { return ref.watch(benchProfile); });
        // The access object lives on the stack, so the shared pointer gets a deleter that does
        // nothing; the default one would delete a stack object.
        fx.container.overrideWith(state::playlistAccessProvider, [&access](state::Ref&) {
            return std::shared_ptr<state::PlaylistAccess>(&access, [](state::PlaylistAccess*) {});
        });
        fx.setPlaylists({playlistRow(QStringLiteral("p1"), true, panel.base())});
        (void)fx.container.read(state::liveChannelsProvider, QString());
        // The read above starts the load; this one polls its value, which stays null until the
        // channels are there. The grid is made only afterwards, so the wait is not part of the
        // scroll figures.
        if (!waitUntil([&] { return fx.container.read(state::liveChannelsProvider, QString()).value() != nullptr; },
                       60'000)) {
            state.SkipWithError("the panel's channels never arrived");
            return;
        }
        // The grid outlives the page that shows it.
        auto grid = std::make_unique<features::guide::EpgGridState>(&fx.container);
        // Locals are destroyed in reverse order: the harness goes first, then the grid it shows,
        // then the container the grid points to. Keep the declarations in this order.
        QmlHarness h(QSize(1920, 1080));
        if (!h.loadData(kPage, QUrl(QStringLiteral("qrc:/bench/Page.qml")),
                        {{QStringLiteral("grid"), QVariant::fromValue<QObject*>(grid.get())}})) {
            state.SkipWithError(h.errors().toStdString().c_str());
            return;
        }
        QMetaObject::invokeMethod(h.root(), "focusGrid");
        h.settle(1500); // the first screen of schedules arrives
        // Read after the settling, so the requests of the first screen do not count as scrolling.
        const int before = panel.hits("get_simple_data_table");
        QElapsedTimer t;
        t.start();
        // Down and right reach new rows and times, while the 150 steps up go back over rows
        // already passed. Together they are 462 presses, about 20.8 s at 45 ms each, and their
        // frames all go into one list.
        scroll(h, Qt::Key_Down, 300, f.frameMs);
        scroll(h, Qt::Key_Right, 12, f.frameMs);
        scroll(h, Qt::Key_Up, 150, f.frameMs);
        const double seconds = double(t.nsecsElapsed()) / 1e9;
        // This time is set mostly by the key pace, so it says little about speed; the frame times
        // and the request rate are the results.
        state.SetIterationTime(seconds);
        f.requests += panel.hits("get_simple_data_table") - before;
        f.seconds += seconds;
        f.requestsPerSecond = f.seconds > 0 ? f.requests / f.seconds : 0;
    }
    state.counters["frames"] = double(f.frameMs.size());
    state.counters["p95_ms"] = tarvo::bench::percentile(f.frameMs, 0.95);
    state.counters["requests_per_s"] = f.requestsPerSecond;
}

BENCHMARK(BM_EpgGridKeyScroll)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // The platform plugin is chosen when QGuiApplication is constructed, so this has to come
    // first. A value already in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const Figures& f = figures();
    // With no frames the mean and the maximum print as -1, which avoids a division by zero and
    // reading the end of an empty list.
    const double mean = f.frameMs.empty()
                            ? -1
                            : std::accumulate(f.frameMs.begin(), f.frameMs.end(), 0.0) / double(f.frameMs.size());
    std::printf("\nEPG grid of %d channels x 8 h, keys held (one every %d ms), 1920x1080:\n", kChannels, kKeyEveryMs);
    std::printf("  frames %zu   frame time p95 %.2f ms   mean %.2f ms   max %.2f ms\n"
                "  schedule requests to the panel %d in %.1f s = %.1f per s\n",
                f.frameMs.size(), tarvo::bench::percentile(f.frameMs, 0.95), mean,
                f.frameMs.empty() ? -1 : *std::max_element(f.frameMs.begin(), f.frameMs.end()), f.requests, f.seconds,
                f.requestsPerSecond);
    // The verdict is text only: the exit code is 0 either way. A 95th percentile of exactly 16.0
    // ms counts as not met.
    std::printf("  target: p95 under 16 ms -> %s\n",
                tarvo::bench::percentile(f.frameMs, 0.95) < 16.0 ? "met" : "NOT met");
    return 0;
}

// The channel visibility page over one category of 20,000 channels, headless at 1280x720: the
// time from opening the page to its first frame with rows, and the frame time while a held key
// walks the rows. Then clearing the cache of a 300 MB database on disk: how long it takes and
// the longest the main thread went without turning its event loop meanwhile.
#include "BenchCommon.h"
#include "KeyScroll.h"
#include "MainThreadBlock.h"
#include "features/settings/MaintenanceStates.h"
#include "state/CatalogueTestUtil.h"
#include "state/app/AppCells.h"
#include "state/app/UiContext.h"
#include "state/live/LiveCells.h"
#include "support/Async.h"
#include "support/QmlHarness.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

using namespace tarvo;
using namespace tarvo::test;

namespace {

// Measures two settings actions in turn: opening and scrolling a long list, and emptying a large
// cache. Each benchmark builds its own fixture, runs once and leaves its results in the shared
// Figures, which main prints with a verdict against each target. The millisecond fields start at
// -1 for "not measured", and the frame callback and two of the verdicts rely on that.
constexpr int kChannels = 20'000;
constexpr int kKeyEveryMs = 45;
constexpr qint64 kDatabaseBytes = 300LL * 1024 * 1024;

// categoryId must equal the id given to the category and to each channel below, or the page would
// find no rows.
const QByteArray kPage = R"(import QtQuick
import TarvoTV
import TarvoTV.Settings
Rectangle {
    color: TarvoColors.bgPrimary
    CategoryChannelsSection { objectName: "page"; anchors.fill: parent; categoryId: "big"; categoryName: "Big" }
})";

struct Figures {
    double firstFrameMs{-1};
    std::vector<double> frameMs;
    int presses{0};
    double clearMs{-1};
    double clearStallMs{-1};
    qint64 databaseBytes{0};
};
Figures& figures() {
    static Figures f;
    return f;
}

void BM_ChannelVisibilityPage(benchmark::State& state) {
    Figures& f = figures();
    for (auto _ : state) {
        CatalogueFixture fixture;
        fixture.repo->live = {Category(QStringLiteral("big"), QStringLiteral("Big"))};
        fixture.repo->channels.reserve(kChannels);
        for (int i = 0; i < kChannels; ++i) {
            LiveChannel::Data d;
            d.streamId = QString::number(i);
            d.name = QStringLiteral("Channel %1 HD").arg(i);
            d.categoryId = QStringLiteral("big");
            fixture.repo->channels << LiveChannel(d);
        }
        fixture.setProfile(false);
        fixture.fx.setPlaylists({playlistRow(QStringLiteral("p1"), true)});
        // The list itself, fetched once before the page opens, as the live tab would have.
        (void)fixture.settled(state::allChannelsForCategoryProvider, QStringLiteral("big"));
        ui::ScopedAppContainer scoped(&fixture.fx.container);
        QmlHarness h(QSize(1280, 720));
        QElapsedTimer opened;
        opened.start();
        if (!h.loadData(kPage)) {
            state.SkipWithError(h.errors().toStdString().c_str());
            return;
        }
        // The window exists once the page is loaded; its first frame comes from the event loop.
        bool rowsDrawn = false;
        // Only a swap after a row was found counts, and only the first: once firstFrameMs is set,
        // later frames leave it alone. An earlier swap may show the page still without rows.
        QObject::connect(h.window(), &QQuickWindow::frameSwapped, h.window(), [&] {
            if (rowsDrawn && f.firstFrameMs < 0) f.firstFrameMs = double(opened.nsecsElapsed()) / 1e6;
        });
        if (!waitUntil(
                [&] {
                    rowsDrawn = rowsDrawn || h.item(QStringLiteral("channel_0")) != nullptr;
                    return f.firstFrameMs >= 0;
                },
                20'000)) {
            state.SkipWithError("the page never drew its rows");
            return;
        }
        h.settle(300);
        // 150 steps at 45 ms take about 6.8 s; 151 events are counted, one more than asked for.
        // The settle before it keeps the rest of the page's opening out of the frame times.
        bench::holdKey(h, Qt::Key_Down, 150, kKeyEveryMs, 300, f.frameMs);
        f.presses += 151;
        // Manual time is in seconds: 250 ms is passed as 0.25.
        state.SetIterationTime(f.firstFrameMs / 1e3);
    }
    state.counters["first_frame_ms"] = f.firstFrameMs;
    state.counters["p95_ms"] = bench::percentile(f.frameMs, 0.95);
}

void BM_ClearCacheOnALargeDatabase(benchmark::State& state) {
    Figures& f = figures();
    for (auto _ : state) {
        // Declared before the fixture, so the folder is removed only after the fixture has been
        // destroyed.
        QTemporaryDir dir;
        CatalogueFixture fixture;
        const QString path = dir.filePath(QStringLiteral("tarvo.db"));
        // Must come before the first read of the provider, which opens the database. The path puts
        // it on disk, and the opened handle is also stored in the fixture's own slot.
        fixture.fx.container.overrideWith(state::appDatabaseProvider,
                                          [path, opened = fixture.fx.gone.opened](state::Ref& ref) {
                                              auto database = state::openAppDatabase(ref, {path});
                                              *opened = database;
                                              return database;
                                          });
        auto database = fixture.fx.container.read(state::appDatabaseProvider);
        // Lists of 1 MB each, as a large provider's answers are cached.
        const QByteArray body(1024 * 1024, 'x');
        // 314,572,800 / 1,048,576 gives 300 lists. Each has its own key, p1::list0 to p1::list299,
        // so none replaces another.
        const int lists = int(kDatabaseBytes / body.size());
        for (int i = 0; i < lists; ++i) await(database->putCacheUtf8(QStringLiteral("p1::list%1").arg(i), body));
        // With write-ahead logging, SQLite keeps committed pages in the -wal file until a
        // checkpoint moves them, so the main file alone could look too small. A missing file
        // counts as 0.
        f.databaseBytes = QFileInfo(path).size() + QFileInfo(path + QStringLiteral("-wal")).size();

        features::settings::AdvancedState page(&fixture.fx.container);
        // Starts after the page state is built, so that construction is not taken for a stall of
        // the clearing.
        bench::MainThreadBlockMeter meter;
        QElapsedTimer t;
        t.start();
        await(page.clearCacheTask());
        f.clearMs = double(t.nsecsElapsed()) / 1e6;
        f.clearStallMs = meter.stopMs();
        state.SetIterationTime(f.clearMs / 1e3);
    }
    state.counters["clear_ms"] = f.clearMs;
    state.counters["stall_ms"] = f.clearStallMs;
}

// The code depends on a single iteration: firstFrameMs is not reset, so a second opening would
// find it set and measure nothing new.
BENCHMARK(BM_ChannelVisibilityPage)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClearCacheOnALargeDatabase)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    bench::prepareGuiBenchmark();
    QGuiApplication app(argc, argv);
    bench::runBenchmarks(argc, argv);
    const Figures& f = figures();
    std::printf("\nchannel visibility page, %d channels, 1280x720 offscreen:\n", kChannels);
    // A figure of -1 would pass a plain "under 300" test, so the verdict also asks for 0 or more;
    // the stall below is judged in the same way.
    std::printf("  first frame with rows %.1f ms   target under 300 ms -> %s\n", f.firstFrameMs,
                f.firstFrameMs >= 0 && f.firstFrameMs < 300 ? "met" : "NOT met");
    std::printf("  key scroll (%d key events, one every %d ms): frames %zu   p95 %.2f ms   max %.2f ms   target p95 "
                "under 16 ms -> %s\n",
                f.presses, kKeyEveryMs, f.frameMs.size(), bench::percentile(f.frameMs, 0.95),
                bench::percentile(f.frameMs, 1.0), bench::percentile(f.frameMs, 0.95) < 16 ? "met" : "NOT met");
    std::printf("clear cache, database of %.0f MB on disk: %.1f ms   longest main-thread stall %.1f ms   target "
                "under 50 ms -> %s\n",
                double(f.databaseBytes) / 1048576.0, f.clearMs, f.clearStallMs,
                f.clearStallMs >= 0 && f.clearStallMs < 50 ? "met" : "NOT met");
    return 0;
}

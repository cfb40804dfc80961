// The Movies tab of the program on a line of 100,000 films in one category (the loopback Xtream
// panel), headless at 1920x1080: the first frame of the tab after the category's list is answered,
// switches between all categories and the 100,000-film one, and statistics snapshots (the counts
// the background sweep shows while it counts) over the shown category, with the main-thread time
// each snapshot costs and whether it re-sorted the list; the longest main-thread stall throughout.

#include "BenchCommon.h"
#include "KeyScroll.h"
#include "MainThreadBlock.h"

#include "app/AppRootFixture.h"
#include "app/scaffold/MainScaffoldState.h"
#include "app/scaffold/ScaffoldTabs.h"
#include "features/films/VodTabState.h"
#include "state/vod/CatalogueLists.h"
#include "state/vod/CatalogueStatsCells.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTimer>

#include <cstdio>
#include <optional>
#include <vector>

using namespace tarvo;
using namespace tarvo::test;
using tarvo::ui::VodTabState;

namespace {

constexpr int kFilms = 100'000;
constexpr int kSwitches = 6;  // each way
constexpr int kSnapshots = 8; // statistics snapshots

struct Figures {
    double firstFrameMs{-1};         // the category's list answered -> first frame showing it
    double firstFrameStallMs{-1};    // longest main-thread stall in between
    std::vector<double> toBig;       // all categories -> the 100,000-film category, pick to frame
    std::vector<double> toAll;       // the 100,000-film category -> all categories, pick to frame
    std::vector<double> idleFrameMs; // a frame with nothing changed
    std::vector<double> snapshotMs;  // main-thread time of each statistics snapshot
    int snapshotResorts{0};          // snapshots after which the tab held a new list
    double stallMs{-1};              // longest main-thread stall from the category's pick to the end
    int shownTitles{0};
};

class FilmsTab : public AppRootFixture {
public:
    FilmsTab() : AppRootFixture(PanelCatalogue{.vodCategories = 1, .films = kFilms, .series = 50}) {
        drive.walkItemTree = true; // the tab pages hang only in the item tree
    }
    void TestBody() override {}

    std::optional<Figures> run() {
        Figures f;
        SetUp();
        window = nullptr;
        start();
        if (!window) return std::nullopt;
        window->resize(1920, 1080);
        addPanelPlaylist();
        auto* scaffold = item(u"mainScaffold"_s);
        auto* shell = scaffold ? scaffold->property("shellState").value<app::MainScaffoldState*>() : nullptr;
        if (!shell) return fail("no scaffold state");
        shell->selectTab(app::ScaffoldTabs::Movies);
        if (!waitUntil([&] { return tab() != nullptr; }, 20'000)) return fail("the Movies tab never opened");
        // All categories first: the bounded selection of every category's titles.
        if (!waitUntil([&] { return shows(std::nullopt); }, 180'000)) return fail("all categories never showed");
        settle(1'000);

        // The 100,000-film category: from its answer to the first frame that shows it.
        const QString big = QString::fromStdString(FakeXtreamPanel::vodCategoryId(0));
        auto& bigCell = cells().cell(state::moviesForCategoryProvider, std::optional<QString>(big));
        QElapsedTimer& clock = m_clock;
        clock.start();
        std::optional<qint64> answeredNs;
        std::optional<bench::MainThreadBlockMeter> firstMeter;
        std::optional<bench::MainThreadBlockMeter> wholeMeter;
        const auto answered = [&] {
            if (answeredNs || !bigCell.get().value()) return;
            answeredNs = clock.nsecsElapsed();
            firstMeter.emplace();
        };
        auto watching = QObject::connect(&bigCell, &state::CellBase::changed, window, answered);
        wholeMeter.emplace();
        tab()->catalogue()->pickCategory(big);
        answered();
        const auto frame = frameWhen([&] { return shows(big); }, 300'000);
        QObject::disconnect(watching);
        if (!frame || !answeredNs) return fail("the 100,000-film category never showed");
        f.firstFrameMs = double(*frame - *answeredNs) / 1e6;
        f.firstFrameStallMs = firstMeter->stopMs();
        f.shownTitles = int(tab()->catalogue()->items().size());
        settle(1'000);

        // A frame with nothing changed, for scale.
        for (int i = 0; i < 5; ++i) {
            const qint64 t0 = clock.nsecsElapsed();
            const auto drawn = frameWhen([] { return true; }, 10'000);
            if (drawn) f.idleFrameMs.push_back(double(*drawn - t0) / 1e6);
            settle(100);
        }

        // Category switches, both lists answered already.
        for (int i = 0; i < kSwitches; ++i) {
            const std::optional<QString> all;
            qint64 t0 = clock.nsecsElapsed();
            tab()->catalogue()->pickCategory(QString());
            auto shown = frameWhen([&] { return shows(all); }, 60'000);
            if (!shown) return fail("all categories never showed again");
            f.toAll.push_back(double(*shown - t0) / 1e6);
            settle(300);
            t0 = clock.nsecsElapsed();
            tab()->catalogue()->pickCategory(big);
            shown = frameWhen([&] { return shows(big); }, 60'000);
            if (!shown) return fail("the 100,000-film category never showed again");
            f.toBig.push_back(double(*shown - t0) / 1e6);
            settle(300);
        }

        // Statistics snapshots over the 100,000-film category. A snapshot's time runs from the
        // statistics cell's change until two posted turns later, when the tab's own queued
        // refresh (posted before or after the first turn) has run.
        auto& stats = cells().cell(state::movieCatalogueStatsProvider);
        for (int i = 0; i < kSnapshots; ++i) {
            const auto* before = tab()->catalogue()->items().data();
            std::optional<qint64> changedNs;
            std::optional<qint64> doneNs;
            auto onChange = QObject::connect(&stats, &state::CellBase::changed, window, [&] {
                if (changedNs) return;
                changedNs = clock.nsecsElapsed();
                QTimer::singleShot(0, window,
                                   [&] { QTimer::singleShot(0, window, [&] { doneNs = clock.nsecsElapsed(); }); });
            });
            cells().invalidate(state::movieCatalogueStatsProvider);
            (void)stats.get();
            const bool done = waitUntil([&] { return doneNs.has_value(); }, 10'000);
            QObject::disconnect(onChange);
            if (!done) return fail("a statistics snapshot never reached the tab");
            f.snapshotMs.push_back(double(*doneNs - *changedNs) / 1e6);
            if (tab()->catalogue()->items().data() != before) ++f.snapshotResorts;
            settle(200);
        }
        f.stallMs = wholeMeter->stopMs();
        return f;
    }

    void finish() {
        root.reset();
        window = nullptr;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        TearDown();
    }

private:
    std::optional<Figures> fail(const char* why) {
        std::fprintf(stderr, "films tab bench: %s\n", why);
        return std::nullopt;
    }
    [[nodiscard]] VodTabState* tab() const {
        QQuickItem* s = item(u"tabPage2"_s);
        return s ? s->property("tab").value<VodTabState*>() : nullptr;
    }
    // The tab's grid shows the titles of that category (none: all categories), loaded.
    bool shows(const std::optional<QString>& category) {
        VodTabState* t = tab();
        if (!t) return false;
        auto* grid = t->catalogue();
        if (grid->loading() || grid->shownCount() == 0 || grid->selectedCategoryId() != category) return false;
        const auto* list = cells().cell(state::moviesForCategoryProvider, category).get().value();
        return list && qsizetype(grid->items().size()) == list->size();
    }
    // The time (of a clock started with the process) of the first frame swapped after `ready`
    // held; the condition is looked at on every turn of the event loop.
    std::optional<qint64> frameWhen(const std::function<bool()>& ready, int timeoutMs) {
        bool readyBeforeFrame = false;
        std::optional<qint64> at;
        auto swapped = QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
            if (readyBeforeFrame && !at) at = m_clock.nsecsElapsed();
        });
        const bool ok = waitUntil(
            [&] {
                if (!readyBeforeFrame && ready()) {
                    readyBeforeFrame = true;
                    window->update();
                }
                return at.has_value();
            },
            timeoutMs);
        QObject::disconnect(swapped);
        if (!ok) return std::nullopt;
        return at;
    }

    QElapsedTimer m_clock;
};

std::optional<Figures>& figures() {
    static std::optional<Figures> f;
    return f;
}

void BM_FilmsTab(benchmark::State& state) {
    FilmsTab tab;
    for (auto _ : state) {
        figures() = tab.run();
        if (!figures()) {
            state.SkipWithError("the Movies tab run failed");
            break;
        }
        state.SetIterationTime(figures()->firstFrameMs / 1e3);
    }
    tab.finish();
}

BENCHMARK(BM_FilmsTab)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    bench::prepareGuiBenchmark();
    QGuiApplication app(argc, argv);
    bench::runBenchmarks(argc, argv);
    const auto& f = figures();
    std::printf("\nthe Movies tab, %d films in one category of the loopback panel, 1920x1080 offscreen:\n", kFilms);
    if (!f) {
        std::printf("  no figures: the run failed\n");
        return 1;
    }
    std::printf("  titles shown in the category: %d\n", f->shownTitles);
    std::printf("  category answered -> first frame showing it: %.0f ms (longest stall %.1f ms)   goal <= 1000 ms\n",
                f->firstFrameMs, f->firstFrameStallMs);
    std::printf("  a frame with nothing changed: median %.1f ms\n", bench::percentile(f->idleFrameMs, 0.5));
    std::printf("  switch to the 100,000-film category: median %.1f ms   max %.1f ms   goal <= 100 ms\n",
                bench::percentile(f->toBig, 0.5), bench::percentile(f->toBig, 1.0));
    std::printf("  switch to all categories: median %.1f ms   max %.1f ms\n", bench::percentile(f->toAll, 0.5),
                bench::percentile(f->toAll, 1.0));
    std::printf("  statistics snapshot, main-thread time: median %.2f ms   max %.2f ms; re-sorted in %d of %zu\n",
                bench::percentile(f->snapshotMs, 0.5), bench::percentile(f->snapshotMs, 1.0), f->snapshotResorts,
                f->snapshotMs.size());
    std::printf("  longest main-thread stall from the pick of the 100,000-film category to the end: %.1f ms\n",
                f->stallMs);
    return 0;
}

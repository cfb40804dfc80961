// The program's start on a warm cache with a line of 90,000 films (the loopback Xtream panel),
// headless at 1920x1080: the time from the scaffold's first frame to the first frame after the
// home page holds its hero and its first three belts with cards, and the longest main-thread stall
// in between. A first start fills the cache and is not counted; each counted start is a new
// program on the same profile folder, whose search index the first start built.

#include "BenchCommon.h"
#include "KeyScroll.h"
#include "MainThreadBlock.h"

#include "app/AppRootFixture.h"
#include "features/home/HomeHero.h"
#include "features/home/HomeScreenState.h"
#include "state/search/SearchIndexCells.h"
#include "state/search/SearchIndexMaintainer.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

using namespace tarvo;
using namespace tarvo::test;
using tarvo::features::home::HomeScreenState;

namespace {

constexpr int kFilms = 90'000;
constexpr int kWarmStarts = 3;

struct StartFigures {
    double scaffoldMs{-1};   // program start to the scaffold's first frame
    double drawnMs{-1};      // scaffold's first frame to the drawn home
    double stallMs{-1};      // longest main-thread stall in between
    double stallAfterMs{-1}; // longest main-thread stall in the second after the drawn frame
    double heroMs{-1};       // scaffold's first frame to the hero's first slide
    double beltsMs{-1};      // scaffold's first frame to the first three belts with cards
    QStringList belts;       // the first three belts drawn
    QStringList beltTimes;   // "belt@ms" as each of the page's belts first had cards
    int heroSlides{0};
};

class HomeStarts : public AppRootFixture {
public:
    HomeStarts() : AppRootFixture(PanelCatalogue{.vodCategories = 12, .films = kFilms, .series = 400}) {
        drive.walkItemTree = true; // the tab pages hang only in the item tree
    }
    void TestBody() override {}

    bool prepare() {
        SetUp();
        window = nullptr;
        start();
        if (!window) return false;
        window->resize(1920, 1080);
        addPanelPlaylist();
        // The first start reads the whole line from the panel; the home page drawn once means
        // its lists are in the store for the next start.
        const bool drawn = waitUntil([&] { return homeDrawn().has_value(); }, 180'000);
        // A user's warm start finds the search index built too: wait for the first sweep, so the
        // counted starts do not rebuild it underneath.
        bool swept = false;
        if (auto maintainer = cells().read(state::searchIndexMaintainerProvider))
            QObject::connect(maintainer.get(), &state::SearchIndexMaintainer::sweepFinished, window,
                             [&swept](int) { swept = true; });
        const bool indexed = waitUntil([&] { return swept; }, 300'000);
        settle(2'000);
        stop();
        return drawn && indexed;
    }

    std::optional<StartFigures> warmStart() {
        StartFigures f;
        QElapsedTimer t;
        t.start();
        start();
        if (!window) return std::nullopt;
        window->resize(1920, 1080);
        std::optional<qint64> scaffoldNs;
        std::optional<bench::MainThreadBlockMeter> meter;
        std::optional<bench::MainThreadBlockMeter> after; // what the page still does once drawn
        bool drawnBeforeFrame = false;
        bool done = false;
        QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
            if (done) return;
            if (!scaffoldNs) {
                if (!shown(u"mainScaffold"_s)) return;
                scaffoldNs = t.nsecsElapsed();
                meter.emplace();
            } else if (drawnBeforeFrame) {
                // The first frame after the page held everything shows it.
                done = true;
                f.drawnMs = double(t.nsecsElapsed() - *scaffoldNs) / 1e6;
                f.stallMs = meter->stopMs();
                after.emplace();
            }
        });
        // The page is looked at on a timer of its own, not on every frame: the look costs the
        // main thread too.
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, window, [&] {
            if (!scaffoldNs || drawnBeforeFrame) return;
            const double at = double(t.nsecsElapsed() - *scaffoldNs) / 1e6;
            if (HomeScreenState* h = home(); h && f.heroMs < 0 && !h->hero()->rows().empty()) f.heroMs = at;
            if (f.beltsMs < 0 && threeBelts()) f.beltsMs = at;
            if (HomeScreenState* h = home()) {
                for (const auto& row : h->pageRows()) {
                    QAbstractListModel* cards = h->cards(row.beltId);
                    const QString tag = row.beltId.section(u'|', 0, 0) + u'@';
                    if (cards && cards->rowCount() > 0 &&
                        std::none_of(f.beltTimes.cbegin(), f.beltTimes.cend(),
                                     [&](const QString& b) { return b.startsWith(tag); }))
                        f.beltTimes << tag + QString::number(qRound(at));
                }
            }
            if (auto belts = homeDrawn()) {
                f.belts = *belts;
                drawnBeforeFrame = true;
                window->update();
            }
        });
        poll.start();
        const bool finished = waitUntil([&] { return done; }, 120'000);
        if (scaffoldNs) f.scaffoldMs = double(*scaffoldNs) / 1e6;
        if (HomeScreenState* h = home()) f.heroSlides = int(h->hero()->rows().size());
        settle(1'000);
        if (after) f.stallAfterMs = after->stopMs();
        stop();
        if (!finished) return std::nullopt;
        return f;
    }

    void finish() { TearDown(); }

private:
    HomeScreenState* m_home{nullptr};

    HomeScreenState* home() {
        if (!m_home) {
            QQuickItem* page = item(u"tabPage0"_s);
            m_home = page ? page->property("home").value<HomeScreenState*>() : nullptr;
        }
        return m_home;
    }
    // The first three belts when they and the hero have their cards; nothing before.
    std::optional<QStringList> homeDrawn() {
        HomeScreenState* h = home();
        if (!h || h->hero()->rows().empty()) return std::nullopt;
        return threeBelts();
    }
    std::optional<QStringList> threeBelts() {
        HomeScreenState* h = home();
        if (!h) return std::nullopt;
        QStringList belts;
        for (const auto& row : h->pageRows()) {
            if (belts.size() == 3) break;
            if (row.kind == u"skeleton"_s) return std::nullopt;
            QAbstractListModel* cards = h->cards(row.beltId);
            if (row.kind == u"posters"_s && (!cards || cards->rowCount() == 0)) return std::nullopt;
            belts << row.beltId;
        }
        if (belts.size() < 3) return std::nullopt;
        return belts;
    }
    void stop() {
        m_home = nullptr;
        root.reset();
        window = nullptr;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
};

std::vector<StartFigures>& runs() {
    static std::vector<StartFigures> r;
    return r;
}
bool& prepared() {
    static bool p = false;
    return p;
}

void BM_HomeFromScaffoldFirstFrame(benchmark::State& state) {
    HomeStarts starts;
    if (!starts.prepare()) {
        state.SkipWithError("the first start never drew the home page or built its search index");
        starts.finish();
        return;
    }
    prepared() = true;
    for (auto _ : state) {
        QTest::qWait(2'000); // the last program's files are closed and its threads gone
        auto f = starts.warmStart();
        if (!f) {
            state.SkipWithError("a warm start never drew the home page");
            break;
        }
        state.SetIterationTime(f->drawnMs / 1e3);
        runs().push_back(*f);
    }
    starts.finish();
}

BENCHMARK(BM_HomeFromScaffoldFirstFrame)->Iterations(kWarmStarts)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    bench::prepareGuiBenchmark();
    QGuiApplication app(argc, argv);
    bench::runBenchmarks(argc, argv);
    std::vector<double> drawn, stalls, stallsAfter, scaffold, hero, belts;
    for (const auto& r : runs()) {
        hero.push_back(r.heroMs);
        belts.push_back(r.beltsMs);
        drawn.push_back(r.drawnMs);
        stalls.push_back(r.stallMs);
        stallsAfter.push_back(r.stallAfterMs);
        scaffold.push_back(r.scaffoldMs);
    }
    std::printf("\nhome on a warm cache, %d films on one line, 1920x1080 offscreen, %zu starts:\n", kFilms,
                runs().size());
    if (runs().empty()) {
        std::printf("  no figures: %s\n", prepared() ? "a warm start failed" : "the first start failed");
        return 1;
    }
    std::printf("  program start -> scaffold's first frame: median %.0f ms\n", bench::percentile(scaffold, 0.5));
    std::printf("  scaffold's first frame -> home drawn (hero and first three belts): median %.0f ms   max %.0f ms\n",
                bench::percentile(drawn, 0.5), bench::percentile(drawn, 1.0));
    std::printf("  of which: hero's first slide at median %.0f ms, first three belts with cards at median %.0f ms\n",
                bench::percentile(hero, 0.5), bench::percentile(belts, 0.5));
    for (const auto& r : runs()) std::printf("  belts as they filled: %s\n", qPrintable(r.beltTimes.join(u", "_s)));
    std::printf("  longest main-thread stall in between: median %.1f ms   max %.1f ms\n",
                bench::percentile(stalls, 0.5), bench::percentile(stalls, 1.0));
    std::printf("  longest main-thread stall in the second after: median %.1f ms   max %.1f ms\n",
                bench::percentile(stallsAfter, 0.5), bench::percentile(stallsAfter, 1.0));
    std::printf("  belts drawn: %s; hero slides: %d\n", qPrintable(runs().front().belts.join(u", "_s)),
                runs().front().heroSlides);
    std::printf("  target: longest stall under 50 ms -> %s\n",
                bench::percentile(stalls, 1.0) < 50.0 ? "met" : "NOT met");
    return 0;
}

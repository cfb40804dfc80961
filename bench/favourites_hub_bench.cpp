// Opening the favourites hub from the scaffold with 500 favourite channels, 500 favourite films
// and 20 groups (the loopback Xtream panel, headless at 1920x1080): the time from the request to
// the first frame drawn with the "all" tab's groups, live and films rails holding cards, and the
// longest main-thread stall in between. The first opening reads the lists; later ones find them
// kept by the program's cells. Each opening is left with Back before the next.

#include "BenchCommon.h"
#include "KeyScroll.h"
#include "MainThreadBlock.h"

#include "app/AppRootFixture.h"
#include "app/scaffold/MainScaffoldState.h"
#include "features/favourites/hub/FavouritesHubState.h"
#include "state/app/AppCells.h"
#include "state/app/RepositoryCells.h"
#include "widgets/navigation/RootNavigator.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTimer>

#include <cstdio>
#include <optional>
#include <vector>

using namespace tarvo;
using namespace tarvo::test;
using tarvo::features::favourites::FavouritesHubState;

namespace {

constexpr int kChannels = 500;
constexpr int kFilms = 500;
constexpr int kGroups = 20;
constexpr int kOpenings = 5;

// The values stay at -1 until the frame handler in open() fills them.
struct OpenFigures {
    double drawnMs{-1};
    double stallMs{-1};
};

// A GoogleTest fixture driven by hand instead of by the test runner: prepare() stands in for the
// set-up, open() runs once per iteration, and finish() must follow even when prepare() failed. The
// empty TestBody is there because the base class leaves it pure virtual.
class HubOpenings : public AppRootFixture {
public:
    HubOpenings() : AppRootFixture(PanelCatalogue{.liveCategories = 4, .channels = kChannels, .films = kFilms}) {
        drive.walkItemTree = true;
    }
    void TestBody() override {}

    bool prepare() {
        SetUp();
        start();
        if (!window) return false;
        window->resize(1920, 1080);
        addPanelPlaylist();
        // The id is dereferenced without a check, so the playlist has to be added before this
        // line.
        const QString playlist = *state::activePlaylistId(cells().read(state::activePlaylistProvider));
        auto favourites = cells().read(state::favouritesRepositoryProvider);
        // What the content pages store: a snapshot of each item.
        for (int i = 0; i < kChannels; ++i) {
            // Channels take the ids 1000 to 1499 and films 50000 to 50499, so the two ranges never
            // overlap. Each add is awaited before the next begins.
            FavouriteItem row{u"channel"_s, QString::number(1000 + i), playlist, false, u"Channel %1"_s.arg(i)};
            await(favourites->add(std::move(row)));
        }
        for (int i = 0; i < kFilms; ++i) {
            FavouriteItem row{u"movie"_s, QString::number(50'000 + i), playlist, false, u"Film %1 (2019)"_s.arg(i)};
            await(favourites->add(std::move(row)));
        }
        auto groups = cells().read(state::mediaGroupsRepositoryProvider);
        const QString kinds[] = {u"channel"_s, u"movie"_s};
        for (int g = 0; g < kGroups; ++g) {
            // Even groups hold channels and odd ones films, ten of each.
            const QString kind = kinds[g % 2];
            const QString id = await(groups->createGroup(kind, u"Group %1"_s.arg(g)));
            for (int m = 0; m < 6; ++m) {
                GroupMemberItem member;
                member.groupId = id;
                // Six consecutive ids per group, with no overlap between groups: group 3, member 2
                // is film 50000 + 18 + 2 = 50020. The highest are 1113 and 50119, so every member
                // is also one of the favourites stored above.
                member.contentId = QString::number((kind == u"channel"_s ? 1000 : 50'000) + g * 6 + m);
                member.playlistId = playlist;
                member.title = u"Member %1"_s.arg(m);
                await(groups->addMember(member));
            }
        }
        shell = window->findChild<app::MainScaffoldState*>(u"scaffoldState"_s);
        return shell && waitUntil([&] { return shown(u"mainScaffold"_s); }, 20'000);
    }

    // Works in two steps: the poll sets ready once the rails hold rows, and the next swapped frame
    // sets done and takes both figures. Returns nothing on a timeout or a wrong count.
    std::optional<OpenFigures> open() {
        OpenFigures f;
        QElapsedTimer t;
        bool ready = false;
        bool done = false;
        bench::MainThreadBlockMeter meter;
        // Only the first swap after ready counts. The handler refers to locals of this call, so it
        // is disconnected before any return.
        const auto connection = QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
            if (done || !ready) return;
            done = true;
            f.drawnMs = double(t.nsecsElapsed()) / 1e6;
            f.stallMs = meter.stopMs();
        });
        QTimer poll;
        // The poll can notice the rails up to about 5 ms late, and that delay is part of the drawn
        // time.
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, window, [&] {
            if (ready) return;
            if (railsHold()) {
                ready = true;
                // Asks for one more frame. A scene that has come to rest may not swap again by
                // itself, and done would then never be set.
                window->update();
            }
        });
        t.start();
        shell->openFavourites();
        poll.start();
        const bool finished = waitUntil([&] { return done; }, 60'000);
        QObject::disconnect(connection);
        if (!finished) return std::nullopt;
        // The poll accepts rails with a single row; this check makes sure the opening really held
        // all 500 channels and 500 films.
        if (hub()->liveCount() != kChannels || hub()->movieCount() != kFilms) return std::nullopt;
        shell->navigator()->pop();
        // The page must be gone before the next opening, or railsHold() could find the old one and
        // report ready at once.
        if (!waitUntil([&] { return !shown(u"favouritesPage"_s); }, 10'000)) return std::nullopt;
        settle(500);
        return f;
    }

    void finish() {
        root.reset();
        TearDown();
    }

private:
    app::MainScaffoldState* shell{nullptr};

    // Looked up afresh on each call, because the page goes away between openings. Null while there
    // is no page.
    FavouritesHubState* hub() const {
        QQuickItem* page = item(u"favouritesPage"_s);
        return page ? page->property("hub").value<FavouritesHubState*>() : nullptr;
    }
    // The groups, live and films rails with their cards made.
    bool railsHold() const {
        FavouritesHubState* h = hub();
        if (!h || !h->hasContent()) return false;
        // Row counts show only that the models are filled, so the live rail's item must also be
        // shown and have a height.
        if (h->groupsRail()->rowCount() == 0 || h->liveRail()->rowCount() == 0 || h->moviesRail()->rowCount() == 0)
            return false;
        return shown(u"hubRail-live"_s) && item(u"hubRail-live"_s)->height() > 0;
    }
};

std::vector<OpenFigures>& runs() {
    static std::vector<OpenFigures> r;
    return r;
}

void BM_FavouritesHubOpen(benchmark::State& state) {
    HubOpenings openings;
    if (!openings.prepare()) {
        state.SkipWithError("the program never showed its scaffold with the favourites stored");
        openings.finish();
        return;
    }
    // All openings share one prepared program, which is what makes the first one cold and the
    // later ones warm. The preparation is outside the timed loop.
    for (auto _ : state) {
        auto f = openings.open();
        if (!f) {
            state.SkipWithError("the hub never drew its rails with every favourite");
            // Leaves the loop rather than the function, so that finish() still runs.
            break;
        }
        state.SetIterationTime(f->drawnMs / 1e3);
        runs().push_back(*f);
    }
    openings.finish();
}

BENCHMARK(BM_FavouritesHubOpen)->Iterations(kOpenings)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    bench::prepareGuiBenchmark();
    QGuiApplication app(argc, argv);
    bench::runBenchmarks(argc, argv);
    std::printf("\nfavourites hub, %d channels, %d films and %d groups, 1920x1080 offscreen, %zu openings:\n",
                kChannels, kFilms, kGroups, runs().size());
    if (runs().empty()) {
        std::printf("  no figures\n");
        return 1;
    }
    std::vector<double> later, laterStalls;
    // Starts at 1 to keep the first opening, which reads the lists, out of the medians.
    for (std::size_t i = 1; i < runs().size(); ++i) {
        later.push_back(runs()[i].drawnMs);
        laterStalls.push_back(runs()[i].stallMs);
    }
    const OpenFigures& first = runs().front();
    std::printf("  first opening -> first frame with the rails: %.0f ms, longest main-thread stall %.1f ms\n",
                first.drawnMs, first.stallMs);
    if (!later.empty())
        std::printf("  later openings -> first frame: median %.0f ms max %.0f ms, longest stall median %.1f ms max "
                    "%.1f ms\n",
                    bench::percentile(later, 0.5), bench::percentile(later, 1.0), bench::percentile(laterStalls, 0.5),
                    bench::percentile(laterStalls, 1.0));
    // The targets are judged on the worst of all openings, the first included: one opening at 310
    // ms fails the 300 ms target even if the rest take 100 ms.
    double worstDrawn = first.drawnMs, worstStall = first.stallMs;
    for (const auto& r : runs()) {
        worstDrawn = std::max(worstDrawn, r.drawnMs);
        worstStall = std::max(worstStall, r.stallMs);
    }
    std::printf("  target: first frame under 300 ms -> %s; no stall over 50 ms -> %s\n",
                worstDrawn < 300 ? "met" : "NOT met", worstStall < 50 ? "met" : "NOT met");
    return 0;
}

// A film watched partway, as the program plays it (its page, the open-player guard, the player
// screen and its history write), shows up at once wherever Continue watching is read, resumes
// where it stopped, and leaves every one of those places when the user removes it.
#include "app/AppRootFixture.h"
#include "app/FakeEnginePlayers.h"
#include "app/startup/PlayerScreenPresenter.h"
#include "features/detail/MovieDetailState.h"
#include "features/films/VodTabState.h"
#include "features/home/HomeScreenState.h"
#include "features/player/FakePlayer.h"
#include "state/home/ContinueWatching.h"
#include "state/home/HeroFilms.h"
#include "state/home/HomePools.h"
#include "state/playback/OpenPlayer.h"
#include "state/vod/VodTabSeams.h"

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QSignalSpy>

#include <deque>

using namespace tarvo;
using namespace tarvo::test;
using namespace Qt::StringLiterals;

namespace {

constexpr int kWaitMs = 20'000;

QStringList titlesOf(const QAbstractItemModel* model) {
    QStringList out;
    if (!model) return out;
    const int role = model->roleNames().key("title", -1);
    for (int row = 0; row < model->rowCount(); ++row) out << model->data(model->index(row, 0), role).toString();
    return out;
}

class ContinueWatchingJourney : public AppRootFixture {
protected:
    // Home's page hangs in the item tree only (the scaffold's tab delegates).
    ContinueWatchingJourney() { drive.walkItemTree = true; }
    void SetUp() override {
        AppRootFixture::SetUp();
        start();
        addPanelPlaylist();
        players.install(cells());
        ASSERT_TRUE(waitUntil(
            [&] {
                const auto* films = cells().read(state::allMoviesProvider).value();
                return films && !films->isEmpty();
            },
            kWaitMs))
            << "the panel's films never loaded";
        picked = cells().read(state::allMoviesProvider).value()->first();
        ASSERT_TRUE(waitUntil(
            [&] {
                QQuickItem* page = item(u"tabPage0"_s);
                home = page ? page->property("home").value<features::home::HomeScreenState*>() : nullptr;
                return home != nullptr;
            },
            kWaitMs))
            << "Home is not on screen";
        tab = std::make_unique<ui::VodTabState>(&cells(), false, false);
        tab->componentComplete();
        tab->selectSection(ui::VodTabState::ContinueWatching);
        // Every reader has its list (empty) before anything is watched.
        ASSERT_TRUE(waitUntil([&] { return cells().read(state::heroResumeEntriesProvider).hasData(); }, kWaitMs));
        ASSERT_TRUE(waitUntil([&] { return cells().read(state::vodContinueWatchingProvider).hasData(); }, kWaitMs));
        ASSERT_FALSE(everywhere()) << "the film is listed before it was watched";
    }
    void TearDown() override {
        tab.reset();
        players.presenter.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        finishDatabaseWrites();
        AppRootFixture::TearDown();
    }

    // Plays the film from its page and leaves the player at `seconds` of its 20 minutes; gives
    // the position (ms) the engine was opened at. An engine lives only while its player is open.
    qint64 watchFromItsPage(qint64 seconds) {
        features::detail::MovieDetailState page(&cells(), film());
        const std::size_t before = players.engines.size();
        page.trigger(u"play"_s);
        const bool opened = waitUntil(
            [&] { return players.engines.size() > before && !players.engines.back()->openUrls.isEmpty(); }, kWaitMs);
        EXPECT_TRUE(opened) << "the player never opened the film";
        if (!opened || players.presenter->current() == nullptr) return -1;
        FakeEngine* engine = players.engines.back();
        const qint64 startedAt = engine->openStarts.value(0, -1);
        engine->show(seconds * 1000, false, false, 1'200'000);
        // Back until the player goes, as a viewer would press it (a first press may only hide
        // the controls).
        EXPECT_TRUE(waitUntil(
            [&] {
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                if (auto* open = players.presenter->current()) open->back();
                return players.presenter->current() == nullptr;
            },
            kWaitMs))
            << "Back did not close the player";
        return startedAt;
    }

    // Home's page shows the belt and the belt the film.
    [[nodiscard]] bool onHome() const {
        const auto& rows = home->pageRows();
        const bool belt = std::any_of(rows.begin(), rows.end(),
                                      [](const auto& r) { return r.beltId == u"continue"_s; });
        return belt && titlesOf(home->cards(u"continue"_s)).contains(film().name());
    }
    [[nodiscard]] bool inTab() const { return titlesOf(tab->tileModel()).contains(film().name()); }
    // The hero's resume read holds it (its films then lead with it; the films themselves wait on
    // stream probes of the panel, which a loaded machine can stall past any wait).
    [[nodiscard]] bool inHero() {
        const auto* entries = cells().read(state::heroResumeEntriesProvider).value();
        if (!entries) return false;
        return std::any_of(entries->cbegin(), entries->cend(), [&](const state::HeroResumeEntry& e) {
            return e.film && e.film->streamId() == film().streamId();
        });
    }
    [[nodiscard]] std::optional<qint64> listedPosition() {
        const auto* items = cells().read(state::continueWatchingProvider).value();
        if (!items) return std::nullopt;
        for (const state::ContinueItem& item : *items)
            if (item.movie && item.movie->streamId() == film().streamId()) return item.positionSeconds;
        return std::nullopt;
    }
    [[nodiscard]] bool everywhere() { return onHome() && inTab() && inHero() && listedPosition(); }
    [[nodiscard]] bool nowhere() { return !onHome() && !inTab() && !inHero() && !listedPosition(); }

    void expectListedEverywhereAt(qint64 seconds) {
        EXPECT_TRUE(waitUntil([&] { return everywhere(); }, kWaitMs))
            << "home " << onHome() << ", tab " << inTab() << ", hero " << inHero() << ", list "
            << listedPosition().has_value();
        EXPECT_EQ(listedPosition(), seconds);
    }

    FakeEnginePlayers players;
    std::unique_ptr<ui::VodTabState> tab;
    features::home::HomeScreenState* home{nullptr};
    std::optional<Movie> picked;
    const Movie& film() const { return *picked; }
};

TEST_F(ContinueWatchingJourney, AFilmWatchedPartwayIsListedAtOnceResumesAndLeavesWithTheTabsRemove) {
    watchFromItsPage(600);
    expectListedEverywhereAt(600);

    // Its page offers to resume, and playing it again starts where it stopped.
    {
        features::detail::MovieDetailState page(&cells(), film());
        EXPECT_TRUE(waitUntil([&] { return page.position().own == 600; }, kWaitMs));
    }
    EXPECT_EQ(watchFromItsPage(720), 600'000);
    expectListedEverywhereAt(720);

    // Picked in the Movies tab's continue watching and removed.
    const int index = int(titlesOf(tab->tileModel()).indexOf(film().name()));
    ASSERT_GE(index, 0);
    QSignalSpy toasts(tab.get(), &ui::VodTabState::toastRequested);
    tab->toggleSelectMode();
    tab->openTile(index);
    ASSERT_EQ(tab->pickedCount(), 1);
    tab->removeAll();
    ASSERT_TRUE(waitUntil([&] { return toasts.count() > 0; }, kWaitMs));
    EXPECT_TRUE(waitUntil([&] { return nowhere(); }, kWaitMs))
        << "still listed: home " << onHome() << ", tab " << inTab() << ", hero " << inHero() << ", list "
        << listedPosition().has_value();
}

TEST_F(ContinueWatchingJourney, RemovingTheFilmFromHomesBeltTakesItOffEveryList) {
    watchFromItsPage(300);
    expectListedEverywhereAt(300);

    const int source = int(titlesOf(home->cards(u"continue"_s)).indexOf(film().name()));
    ASSERT_GE(source, 0);
    QSignalSpy asked(home, &features::home::HomeScreenState::removalAsked);
    home->cardOptions(u"continue"_s, source);
    ASSERT_EQ(asked.count(), 1);
    home->confirmRemoval();
    EXPECT_TRUE(waitUntil([&] { return nowhere(); }, kWaitMs))
        << "still listed: home " << onHome() << ", tab " << inTab() << ", hero " << inHero() << ", list "
        << listedPosition().has_value();
}

} // namespace

// The Movies and Series tabs: the section row at 600 and 599 px, the dropdown and picker with
// recently watched current, the new-shares notice (once at a time, again while shares remain),
// leaving the tab, focus at creation, the Down and Up routing, the sections' contents and the
// deleted-group fallback, and multi-select's bulk actions on the in-memory store.
#include "features/films/VodTabState.h"

#include "core/i18n/LocaleController.h"
#include "data/repositories/FavouritesRepository.h"
#include "data/repositories/HistoryRepository.h"
#include "data/repositories/MediaGroupsRepository.h"
#include "data/sources/Completion.h"
#include "fakes/FakeCatalogueRepository.h"
#include "state/CatalogueTestUtil.h"
#include "state/app/RepositoryCells.h"
#include "state/app/SignalCells.h"
#include "state/app/UiContext.h"
#include "state/groups/MediaGroupCells.h"
#include "state/health/PlaylistHealth.h"
#include "state/prefs/CatalogRefresh.h"
#include "state/vod/CatalogueStatsCells.h"
#include "support/Async.h"
#include "support/QmlHarness.h"

#include <gtest/gtest.h>

#include <QQuickItem>

using namespace tarvo;
using tarvo::test::QmlHarness;
using tarvo::test::waitUntil;
using tarvo::ui::VodTabState;
using namespace Qt::StringLiterals;

namespace {

using Entries = QList<state::VodContinueEntry>;

// The lists the tab reads, set by each case.
const state::StateProvider<Entries> tabContinueRows{"tabContinueRows", [](state::Ref&) { return Entries{}; }};
const state::StateProvider<Entries> tabRecentRows{"tabRecentRows", [](state::Ref&) { return Entries{}; }};
// Stands in for the new shares of whichever kind is asked for. TabFixture reads it afresh on each
// request, so a case can empty it between two visits to the section.
const state::StateProvider<QList<state::SharedItem>> tabNewShares{
    "tabNewShares", [](state::Ref&) { return QList<state::SharedItem>{}; }};

// An empty playlist leaves the film's playlist id unset, which the bulk add case needs for a title
// it must skip. The position of 600 seconds is the value expected back when another device's entry
// is opened.
state::VodContinueEntry filmEntry(const QString& id, const QString& playlist, std::optional<QString> device = {}) {
    Movie::Data d;
    d.streamId = id;
    d.name = u"Film "_s + id;
    if (!playlist.isEmpty()) d.playlistId = playlist;
    state::VodContinueEntry e;
    e.movie = Movie(d);
    e.progress = 0.4;
    e.positionSeconds = 600;
    e.fromDevice = std::move(device);
    return e;
}

// Only the series part is filled and the film part stays unset, which is how the tabs tell the two
// kinds of entry apart.
state::VodContinueEntry showEntry(const QString& id) {
    state::VodContinueEntry e;
    e.series = Series(id, u"Show "_s + id);
    return e;
}

// Asks the tile model by role name, so the result is what a tile would be given and not the tab's
// own record of its picks.
bool tilePicked(VodTabState& tab, int row) {
    QAbstractListModel* model = tab.tileModel();
    return model->data(model->index(row, 0), model->roleNames().key("picked")).toBool();
}

// Takes the expected text from the same table and language the tab uses, so the toast checks
// depend on the key and not on the wording.
QString tabText(const char* key) { return i18n::LocaleController::instance().tr(QString::fromLatin1(key)); }

// The tab's surroundings without a window: the lists come from the cells above, and what the tab
// asks of other pages is counted or recorded here. The tabs made by tab() report into these
// members, so they must not outlive the fixture.
struct TabFixture : test::CatalogueFixture {
    int popups{0};
    int inboxReloads{0};
    // Null lets the notice end at once. Otherwise popup() stays open until the test resolves this
    // gate, which belongs to the test and must last as long as the notice waits on it.
    Completion<bool>* popupGate{nullptr};
    std::vector<std::pair<QString, std::optional<qint64>>> continued;
    std::vector<QString> toasts;

    TabFixture() {
        auto& c = fx.container;
        // Builds a provider body that follows one of the cells. The cell is captured by reference,
        // which holds because the cells are globals, and watching it makes a later set() run the
        // provider again.
        const auto fromCell = [](const state::StateProvider<Entries>& rows) {
            return [&rows](std::shared_ptr<state::Ref> ref) -> QCoro::Task<Entries> {
                Entries out = ref->watch(rows);
                co_return out;
            };
        };
        c.overrideWith(state::vodContinueWatchingProvider, fromCell(tabContinueRows));
        c.overrideWith(state::vodRecentlyWatchedProvider, fromCell(tabRecentRows));
        // Captures the container and not `ref`, so the returned function can be called long after
        // this body has ended. The list is read at the call, not when the provider is built.
        c.overrideWith(state::newSharesOfKindProvider, [](state::Ref& ref) -> state::NewSharesOfKind {
            auto* container = &ref.container();
            return [container](const QString&) { return container->read(tabNewShares); };
        });
        c.overrideWith(state::vodTabPagesProvider, [this](state::Ref& ref) {
            // Starts from the default pages and replaces three of them. The rest keep their normal
            // behaviour.
            auto pages = state::vodTabPagesDefault(ref);
            pages.showNewShares = [this](QString) { return popup(); };
            pages.reloadShareInbox = [this] { ++inboxReloads; };
            pages.openContinueMovie = [this](Movie m, std::optional<qint64> at) -> QCoro::Task<> {
                continued.emplace_back(m.streamId(), at);
                co_return;
            };
            return pages;
        });
    }
    // Counted before the wait, so a notice that is still open is already in `popups`.
    QCoro::Task<> popup() {
        ++popups;
        if (popupGate) {
            auto waiting = popupGate->wait();
            co_await std::move(waiting);
        }
    }
    std::unique_ptr<VodTabState> tab(bool series = false, bool tv = false) {
        auto t = std::make_unique<VodTabState>(&fx.container, series, tv);
        // Connected before componentComplete(), so a toast raised during start-up would be
        // recorded as well.
        QObject::connect(t.get(), &VodTabState::toastRequested, [this](const QString& s) { toasts.push_back(s); });
        // No QML engine creates this tab, so the call the engine would make after setting the
        // properties is made by hand.
        t->componentComplete();
        settle();
        return t;
    }
    // Several rounds of events let chained tasks finish, then a condition that is never true makes
    // waitUntil run out its 30 ms. The result is dropped on purpose: cases that expect nothing to
    // happen need a fixed wait.
    void settle() {
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
        (void)waitUntil([] { return false; }, 30);
    }
    db::AppDatabase& database() { return *fx.container.read(state::appDatabaseProvider); }
};

// ---- the frame in a window ---------------------------------------------------------------------

const QByteArray kTabPage = R"(import QtQuick
import TarvoTV
import TarvoTV.Films
Item {
    width: 1280; height: 720
    property alias tab: screen.tab
    MoviesScreen {
        id: screen
        objectName: "screen"
        width: parent.width; height: parent.height
        focus: true
        expiredPanel: Component { Item { property Item recheckButton: button; TarvoDialogButton { id: button; objectName: "recheck"; label: "Recheck" } } }
    }
})";

// The same cells as TabFixture, but with the real Movies screen in a window. Set cells and
// overrides before load() when the first frame should already show them. `tab` belongs to the
// loaded page and is null until then.
class VodTabView : public ::testing::Test {
protected:
    void load(int width) {
        scope = std::make_unique<ui::ScopedAppContainer>(&f.fx.container);
        ASSERT_TRUE(h.loadData(kTabPage)) << h.errors().toStdString();
        // Overwrites the 1280 written in the QML. The screen's width is bound to its parent's, so
        // the layout follows and switches between chips and dropdown.
        h.root()->setWidth(width);
        h.settle(100);
        tab = h.root()->property("tab").value<VodTabState*>();
        ASSERT_NE(tab, nullptr);
    }
    // False both for an item that does not exist and for one that is hidden, so the checks do not
    // depend on whether the page removes or hides a control.
    bool shown(const char* name) {
        QQuickItem* i = h.item(QString::fromLatin1(name));
        return i && i->isVisible();
    }
    // Presses the keys one by one; after each, `name` holds the focus.
    void walk(std::initializer_list<std::pair<int, const char*>> steps) {
        for (const auto& [key, name] : steps) {
            h.press(key);
            h.settle(50);
            EXPECT_TRUE(h.focusIsIn(QString::fromLatin1(name))) << name << " / " << h.focusedName().toStdString();
        }
    }
    // Declared before the scope and the harness, so on destruction the window goes first, then the
    // scope, and the container last.
    TabFixture f;
    std::unique_ptr<ui::ScopedAppContainer> scope;
    QmlHarness h{QSize(1280, 720)};
    VodTabState* tab{nullptr};
};

TEST_F(VodTabView, SixHundredPixelsShowTheChipsAndOneLessTheDropdown) {
    for (const auto& [width, chips] : {std::pair{600, true}, std::pair{599, false}}) {
        SCOPED_TRACE(width);
        load(width);
        EXPECT_EQ(shown("vodSectionChips"), chips);
        EXPECT_EQ(shown("moviesSectionDropdown"), !chips);
        if (chips) {
            // (600 - 72) / 6 each: the six chips fill the row exactly.
            QQuickItem* chip = h.item(u"moviesChip7"_s);
            // There are six chips, so the 7 is not a position in the row: the chips are named by
            // their section's number.
            ASSERT_NE(chip, nullptr);
            EXPECT_DOUBLE_EQ(chip->width(), 88.0);
        }
    }
}

TEST_F(VodTabView, RecentlyWatchedShowsCategoriesInTheDropdownAndNoPickerRowIsCurrent) {
    load(599);
    tab->selectSection(VodTabState::RecentlyWatched);
    h.settle(50);
    // Recently watched has neither a chip nor a picker row of its own. The dropdown then names
    // Categories while the chip row counts it as continue watching, so the two answers differ on
    // purpose.
    EXPECT_EQ(tab->dropdownLabel(), u"Categories"_s);
    EXPECT_EQ(tab->chipSection(), int(VodTabState::ContinueWatching));
    h.item(u"moviesSectionDropdown"_s)->forceActiveFocus();
    h.press(Qt::Key_Return);
    h.settle(200);
    QQuickItem* rows = h.item(u"vodSectionPickerRows"_s);
    ASSERT_NE(rows, nullptr);
    // Each row has its check item whether or not it is current, so visible ones are counted
    // instead of looking for the item.
    int checks = 0;
    for (QQuickItem* check : rows->findChildren<QQuickItem*>(u"vodSectionPickCheck"_s)) checks += check->isVisible();
    EXPECT_EQ(checks, 0);
    // Choosing a row closes the sheet and makes its section current.
    h.click(h.item(u"vodSectionPick3"_s));
    h.settle(200);
    EXPECT_EQ(tab->section(), VodTabState::MyList);
    // Finding nothing under the rows' name shows that the sheet is really gone and not just
    // covered.
    EXPECT_EQ(h.item(u"vodSectionPickerRows"_s), nullptr);
}

TEST_F(VodTabView, DesktopPlacesNoFocusAndDownOnAnEmptyListIsLeftAlone) {
    load(1280);
    EXPECT_FALSE(h.focusIsIn(u"moviesChip0"_s));
    // Both moments at which a TV would move the focus are tried here, creation and the tab
    // becoming active. On the desktop neither may take it.
    f.fx.container.set(state::moviesTabActiveProvider, true);
    h.settle(50);
    EXPECT_FALSE(h.focusIsIn(u"moviesChip0"_s));
    h.click(h.item(u"moviesChip3"_s));
    h.settle(100);
    EXPECT_EQ(tab->section(), VodTabState::MyList);
    ASSERT_TRUE(h.focusIsIn(u"moviesChip3"_s)) << h.focusedName().toStdString();
    // False means the key was not used. My List has no poster to go to, and the focus must not be
    // thrown away on a missing target.
    EXPECT_FALSE(tab->handleChipDown(Qt::Key_Down));
}

TEST_F(VodTabView, AnUnusablePlaylistTakesDownFromAnyChip) {
    // Set before load(), so the expired panel is there from the first frame.
    f.fx.container.overrideValue(state::playlistUnusableProvider, true);
    load(1280);
    // These three sections each have their own target for Down on a usable playlist. Here all of
    // them must lead to the panel's button.
    for (int chip : {0, 3, 7}) {
        h.item(u"moviesChip%1"_s.arg(chip))->forceActiveFocus();
        h.press(Qt::Key_Down);
        h.settle(30);
        EXPECT_TRUE(h.focusIsIn(u"recheck"_s)) << chip << " " << h.focusedName().toStdString();
    }
}

TEST_F(VodTabView, ContinueWatchingHeaderAndGridRouteUpAndDown) {
    // Two films give the grid a first poster for Down to reach. The header button lies between the
    // chip and the grid on the way down, but is passed over on the way up.
    f.fx.container.set(tabContinueRows, Entries{filmEntry(u"1"_s, u"p"_s), filmEntry(u"2"_s, u"p"_s)});
    load(1280);
    h.click(h.item(u"moviesChip2"_s));
    h.settle(200);
    // Up from the top row: the chip, not the header button.
    walk({{Qt::Key_Down, "vodRecentButton"}, {Qt::Key_Down, "poster0"}, {Qt::Key_Up, "moviesChip2"}});
    // The same from recently watched, whose chip is continue watching's.
    f.fx.container.set(tabRecentRows, Entries{filmEntry(u"3"_s, u"p"_s)});
    // Selected by code because the section has no chip to click. Up must still find a chip, and
    // chipSection() supplies the one of continue watching.
    tab->selectSection(VodTabState::RecentlyWatched);
    h.settle(200);
    ASSERT_TRUE(tab->focusFirstPoster());
    walk({{Qt::Key_Up, "moviesChip2"}});
}

TEST_F(VodTabView, FavouritesWithoutGroupsPutTheGroupBarNodeOnTheNewGroupChip) {
    load(1280);
    h.click(h.item(u"moviesChip4"_s));
    h.settle(200);
    // With no groups the bar consists of the new group chip alone, so Down has to land there and
    // Up must return to the chip it came from.
    walk({{Qt::Key_Down, "vodGroupNew"}, {Qt::Key_Up, "moviesChip4"}});
}

// On a TV the first chip takes focus after the first frame, when the tab becomes active and on the
// navigation bar's pulse (only while the tab is the active one).
const QByteArray kTvChips = R"(import QtQuick
import TarvoTV
Item {
    width: 400; height: 200
    TarvoDialogButton { objectName: "elsewhere"; y: 100; label: "Elsewhere"; focus: true }
    TarvoDialogButton { objectName: "chip0"; label: "Categories" }
})";

// The tab is built without its screen, on a page with just two buttons. That leaves the tab's own
// focus rule as the only thing that can move the focus.
TEST(VodTabTv, TheFirstChipTakesFocusOnATvOnly) {
    for (const bool tv : {true, false}) {
        SCOPED_TRACE(tv);
        TabFixture f;
        QmlHarness h{QSize(400, 200)};
        ASSERT_TRUE(h.loadData(kTvChips)) << h.errors().toStdString();
        VodTabState tab(&f.fx.container, false, tv);
        // Registers the button under the name the tab uses for its first chip. Without this the
        // tab would have no item to give the focus to.
        tab.attachNode(u"moviesChip0"_s, h.item(u"chip0"_s));
        // Moves the focus away before each step, so focus left over from the step before cannot
        // pass for a new one.
        const auto expectFocusAfter = [&](const std::function<void()>& step, bool expected, const char* what) {
            h.item(u"elsewhere"_s)->forceActiveFocus();
            step();
            h.settle(50);
            EXPECT_EQ(h.focusIsIn(u"chip0"_s), expected) << what;
        };
        expectFocusAfter([&] { tab.componentComplete(); }, tv, "creation");
        // The tab was not active until now, so this is a real change, and the pulse after it is
        // sent with the tab active.
        expectFocusAfter([&] { f.fx.container.set(state::moviesTabActiveProvider, true); }, tv, "tab active");
        expectFocusAfter([&] { f.fx.container.bump(state::navDownToContentPulseProvider); }, tv, "pulse");
        f.fx.container.set(state::moviesTabActiveProvider, false);
        // The same pulse as before, but expected to do nothing on a TV as well: the tab is no
        // longer the active one and must not pull the focus out of another.
        expectFocusAfter([&] { f.fx.container.bump(state::navDownToContentPulseProvider); }, false, "pulse, tab left");
    }
}

// ---- the frame's rules -----------------------------------------------------------------------------

TEST(VodTabRules, DownFromAChipGoesWhereTheSectionSays) {
    using At = VodTabState::FocusAt;
    struct Case {
        VodTabState::Section section;
        At at;
        bool groupOpen;
        bool series;
        bool sent;
        QStringList targets;
    };
    // The target lists are compared in order as well as content. Pairs of rows isolate one input:
    // an open group drops the group bar from Favourites, and the series tab adds its own dropdown
    // and search behind the sort stop.
    const std::vector<Case> cases{
        {VodTabState::Categories, At::chip, false, false, false, {u"catalogSortStop"_s}},
        {VodTabState::Categories,
         At::chip,
         false,
         true,
         false,
         {u"catalogSortStop"_s, u"seriesCatDropdown"_s, u"seriesCatSearch"_s}},
        {VodTabState::Categories,
         At::sortControl,
         false,
         false,
         false,
         {u"moviesPlaylistPill"_s, u"moviesCatDropdown"_s, u"moviesCatSearch"_s}},
        {VodTabState::Categories, At::playlistOrCategory, false, false, false, {u"moviesCatSearch"_s}},
        {VodTabState::Categories, At::other, false, false, false, {}},
        {VodTabState::RecentlyWatched, At::chip, false, true, false, {u"seriesRecentBtn"_s}},
        {VodTabState::Discover, At::chip, false, false, false, {u"moviesDiscoverChip"_s}},
        {VodTabState::SharedWithMe, At::chip, false, false, true, {u"moviesSharedByMeHalf"_s, u"moviesManageShares"_s}},
        {VodTabState::Favourites, At::chip, false, false, false, {u"moviesGroupBar"_s, u"poster"_s}},
        {VodTabState::Favourites, At::chip, true, false, false, {u"poster"_s}},
        {VodTabState::MyList, At::chip, false, false, false, {u"poster"_s}},
        {VodTabState::MyList, At::other, false, false, false, {}},
    };
    // chipDownTargets is static and depends on its arguments alone, so no tab or container is
    // built.
    for (const auto& c : cases)
        EXPECT_EQ(VodTabState::chipDownTargets(c.section, c.at, c.groupOpen, c.series, c.sent), c.targets)
            << int(c.section) << " " << int(c.at);
}

// ---- state over the cells ------------------------------------------------------------------------

struct VodTabStateTest : ::testing::Test, TabFixture {};

// Follows one share through three visits: a second choice while the notice is open adds nothing, a
// visit after it closed shows it again, and a visit with an empty list shows none.
TEST_F(VodTabStateTest, SharedShowsTheNoticeOnceAtATimeAndAgainWhileSharesRemain) {
    state::SharedItem share;
    share.id = 1;
    share.kind = u"movie"_s;
    fx.container.set(tabNewShares, QList<state::SharedItem>{share});
    Completion<bool> gate;
    popupGate = &gate;
    auto t = tab();
    t->selectSection(VodTabState::SharedWithMe);
    settle();
    // The first notice is still waiting at the gate, so this choice must not open another on top
    // of it.
    t->selectSection(VodTabState::SharedWithMe);
    settle();
    EXPECT_EQ(popups, 1);
    EXPECT_TRUE(t->newSharesShowing());
    // Lets the first notice end. Only then does the tab drop its showing flag and reload the
    // inbox, once for the one notice.
    gate.resolve(true);
    ASSERT_TRUE(waitUntil([&] { return !t->newSharesShowing(); }));
    EXPECT_EQ(inboxReloads, 1);
    // The next notice ends at once, so no second gate is needed. The share is still in the cell,
    // which is why the count goes to 2.
    popupGate = nullptr;
    t->selectSection(VodTabState::SharedWithMe);
    settle();
    EXPECT_EQ(popups, 2);
    // None left: no dialog.
    fx.container.set(tabNewShares, QList<state::SharedItem>{});
    t->selectSection(VodTabState::SharedWithMe);
    settle();
    EXPECT_EQ(popups, 2);
}

TEST_F(VodTabStateTest, LeavingTheTabClearsTheSearchAndRaisesTheResetCounter) {
    // The tab has to be active first, because leaving is noticed as the change from true to false.
    fx.container.set(state::moviesTabActiveProvider, true);
    auto t = tab();
    fx.container.set(state::movieTabQueryProvider, u"alien"_s);
    t->selectSection(VodTabState::Favourites);
    fx.container.set(state::moviesTabActiveProvider, false);
    settle();
    EXPECT_EQ(fx.container.read(state::movieTabQueryProvider), QString());
    // The query cell is cleared by the tab, but text in a search field on screen would not follow
    // by itself. The counter and the grid's token rise from 0 to 1 as the signal for that.
    EXPECT_EQ(t->resetCounter(), 1);
    EXPECT_EQ(t->catalogue()->searchResetToken(), 1);
    // A new tab (coming back) starts over.
    auto again = tab();
    // The first tab chose Favourites and still exists on the same container. The second one
    // starting at Categories shows that the section belongs to the tab and is not kept in a shared
    // cell.
    EXPECT_EQ(again->section(), VodTabState::Categories);
    EXPECT_FALSE(again->selectedCategory().has_value());
    EXPECT_EQ(again->sort(), CatalogSort::recentlyAdded);
}

TEST_F(VodTabStateTest, ContinueWatchingOfSeriesOnlyIsEmptyOnTheMoviesTab) {
    // The entries hold no film, so the Movies tab must filter out both and treat the section as
    // empty, without the select pill. The same two rows give the Series tab two tiles.
    fx.container.set(tabContinueRows, Entries{showEntry(u"s1"_s), showEntry(u"s2"_s)});
    auto movies = tab();
    movies->selectSection(VodTabState::ContinueWatching);
    settle();
    EXPECT_EQ(movies->tileCount(), 0);
    EXPECT_EQ(movies->emptyTitle(), u"Nothing to continue"_s);
    EXPECT_FALSE(movies->showSelectPill());
    auto shows = tab(true);
    shows->selectSection(VodTabState::ContinueWatching);
    settle();
    EXPECT_EQ(shows->tileCount(), 2);
    EXPECT_TRUE(shows->showSelectPill());
}

TEST_F(VodTabStateTest, AnotherDevicesEntryOpensWithItsPositionAndOurOwnWithout) {
    // The two entries differ only in id and device, and both are at 600 seconds. The position is
    // passed on for the other device's entry, while our own is opened with none.
    fx.container.set(tabContinueRows, Entries{filmEntry(u"1"_s, u"p"_s, u"Lounge TV"_s), filmEntry(u"2"_s, u"p"_s)});
    auto t = tab();
    t->selectSection(VodTabState::ContinueWatching);
    settle();
    t->openTile(0);
    t->openTile(1);
    settle();
    ASSERT_EQ(continued.size(), 2u);
    EXPECT_EQ(continued[0], std::pair(u"1"_s, std::optional<qint64>(600)));
    EXPECT_EQ(continued[1], std::pair(u"2"_s, std::optional<qint64>()));
}

TEST_F(VodTabStateTest, ADeletedGroupThatWasTheCategoryFallsBackToAllTitles) {
    auto groups = fx.container.read(state::mediaGroupsRepositoryProvider);
    const QString id = test::await(groups->createGroup(u"movie"_s, u"Heist night"_s));
    auto t = tab();
    t->catalogue()->pickCategory(state::groupSelId(id));
    // The grid's choice reaches the tab's selection through the events, so it is waited for and
    // not read right away.
    ASSERT_TRUE(waitUntil([&] { return t->selectedCategory() == state::groupSelId(id); }));
    settle();
    // Checked a second time after settling: a group that exists must keep its selection even while
    // the list of groups is still arriving. Only the deletion below may clear it.
    EXPECT_EQ(t->selectedCategory(), state::groupSelId(id));
    test::await(groups->deleteGroup(id));
    ASSERT_TRUE(waitUntil([&] { return !t->selectedCategory().has_value(); }));
}

TEST_F(VodTabStateTest, AnOpenGroupShowsItsNameWhenEmptyAndWinsOverTheUnusablePanel) {
    // Stays true for the whole case, so the group's texts appear because the open group comes
    // first, and closing it brings the panel back.
    fx.container.overrideValue(state::playlistUnusableProvider, true);
    auto t = tab();
    t->selectSection(VodTabState::Favourites);
    t->openGroup(u"g1"_s, u"Heist night"_s);
    settle();
    EXPECT_EQ(t->emptyTitle(), u"Heist night"_s);
    EXPECT_EQ(t->emptyMessage(), u"Nothing in this group yet. Open a film and use \"Add to group\" to put it here."_s);
    t->closeGroup();
    EXPECT_FALSE(t->groupOpen());
    EXPECT_TRUE(t->unusable());
}

// ---- multi-select ----------------------------------------------------------------------------------

TEST_F(VodTabStateTest, AddAllToFavouritesSkipsTitlesWithoutAPlaylistAndCountsTheRest) {
    // The second film has no playlist id, so it can be picked but not stored as a favourite.
    fx.container.set(tabContinueRows, Entries{filmEntry(u"1"_s, u"p"_s), filmEntry(u"2"_s, QString())});
    auto t = tab();
    t->selectSection(VodTabState::ContinueWatching);
    settle();
    t->toggleSelectMode();
    // In select mode openTile() toggles the pick instead of opening the title, hence two picks and
    // no page.
    t->openTile(0);
    t->openTile(1);
    EXPECT_EQ(t->pickedCount(), 2);
    // A picked title stays picked in recently watched (same key).
    fx.container.set(tabRecentRows, Entries{filmEntry(u"1"_s, u"p"_s)});
    t->selectSection(VodTabState::RecentlyWatched);
    settle();
    ASSERT_EQ(t->tileCount(), 1);
    EXPECT_TRUE(tilePicked(*t, 0));
    t->selectSection(VodTabState::ContinueWatching);
    settle();
    t->addAllToFavourites();
    ASSERT_TRUE(waitUntil([&] { return !toasts.empty(); }));
    // Counts what was stored, not what was picked: two picks, one without a playlist, give 1.
    EXPECT_EQ(toasts.back(), tabText("select_added_fav_n").replace(u"{n}"_s, u"1"_s));
    EXPECT_FALSE(t->busy());
    EXPECT_FALSE(t->selectMode());
    EXPECT_EQ(t->pickedCount(), 0);
    auto favourites = fx.container.read(state::favouritesRepositoryProvider);
    // Reads the store as well, since the toast alone would not show which title was written.
    const auto rows = test::await(favourites->ordered(u"movie"_s));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].contentId, u"1"_s);
}

TEST_F(VodTabStateTest, AddAllStoresEveryPickWhenTheTabClosesMeanwhile) {
    fx.container.set(tabContinueRows, Entries{filmEntry(u"1"_s, u"p"_s), filmEntry(u"2"_s, u"p"_s)});
    auto t = tab();
    t->selectSection(VodTabState::ContinueWatching);
    settle();
    t->toggleSelectMode();
    t->openTile(0);
    t->openTile(1);
    // Returns before the writes are done, so the tab can be destroyed in the middle of them.
    t->addAllToFavourites();
    // Leaving the tab while the first write is under way: the writes go on without it.
    t.reset();
    auto favourites = fx.container.read(state::favouritesRepositoryProvider);
    // The rows appear one after another, so the store is asked again until both are there.
    EXPECT_TRUE(waitUntil([&] { return test::await(favourites->ordered(u"movie"_s)).size() == 2; }));
    // The toast comes from the tab, and that no longer exists when the last write ends.
    EXPECT_TRUE(toasts.empty());
}

TEST_F(VodTabStateTest, RemoveFromHistoryRemovesThePickedRowsOfTheCurrentList) {
    auto history = fx.container.read(state::historyRepositoryProvider);
    for (const char* id : {"1", "2", "3", "4"})
        test::await(history->recordProgress(QString::fromLatin1(id), u"movie"_s, u"p"_s, 300));
    // Confirms the four rows before anything is removed, so the single row at the end is the
    // result of the removal.
    ASSERT_EQ(test::await(history->recent(10)).size(), 4u);
    fx.container.set(tabContinueRows, Entries{filmEntry(u"1"_s, u"p"_s), filmEntry(u"2"_s, u"p"_s),
                                              filmEntry(u"3"_s, u"p"_s), filmEntry(u"4"_s, u"p"_s)});
    auto t = tab();
    t->selectSection(VodTabState::ContinueWatching);
    settle();
    t->toggleSelectMode();
    for (int i : {0, 1, 2, 3}) t->openTile(i);
    // Title 4 left the list meanwhile (finished on another screen): it is not removed or counted.
    fx.container.set(tabContinueRows,
                     Entries{filmEntry(u"1"_s, u"p"_s), filmEntry(u"2"_s, u"p"_s), filmEntry(u"3"_s, u"p"_s)});
    (void)fx.container.read(state::vodContinueWatchingProvider);
    // The provider runs again after the cell changed. Waiting until it has finished loading makes
    // removeAll() meet the list of three and not the earlier one of four.
    ASSERT_TRUE(waitUntil([&] { return !fx.container.read(state::vodContinueWatchingProvider).isLoading(); }));
    t->removeAll();
    ASSERT_TRUE(waitUntil([&] { return !toasts.empty(); }));
    // Four titles were picked, but only picks still in the current list count: 1, 2 and 3.
    EXPECT_EQ(toasts.back(), tabText("select_removed_n").replace(u"{n}"_s, u"3"_s));
    const auto left = test::await(history->recent(10));
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].contentId, u"4"_s);
    EXPECT_FALSE(t->busy());
    EXPECT_FALSE(t->selectMode());
}

TEST_F(VodTabStateTest, AFailingRemovalLeavesTheTabUsableWithAMessage) {
    fx.container.set(tabContinueRows, Entries{filmEntry(u"1"_s, u"p"_s)});
    auto t = tab();
    t->selectSection(VodTabState::ContinueWatching);
    settle();
    t->toggleSelectMode();
    t->openTile(0);
    // Takes the table away, so the removal fails in the database itself. The returned 0 only gives
    // await() a value to check, which confirms that the drop went through before removeAll() is
    // called.
    ASSERT_EQ(test::await(database().run([](db::Connection& conn) {
                  conn.exec(u"DROP TABLE watch_history"_s);
                  return 0;
              })),
              0);
    t->removeAll();
    ASSERT_TRUE(waitUntil([&] { return !toasts.empty(); }));
    EXPECT_EQ(toasts.back(), tabText("something_went_wrong"));
    // The busy flag must be released on the failing path too, or the tab would refuse further
    // actions.
    EXPECT_FALSE(t->busy());
    // The picks stay for another try, and the select pill turns select mode off.
    EXPECT_TRUE(t->selectMode());
    EXPECT_EQ(t->pickedCount(), 1);
    t->toggleSelectMode();
    EXPECT_EQ(t->pickedCount(), 0);
    // Switched on again to show that the old pick was dropped for good and does not come back with
    // select mode.
    t->toggleSelectMode();
    EXPECT_EQ(t->pickedCount(), 0);
}

} // namespace

// ---- the categories grid over a catalogue ------------------------------------------------------------

namespace {

using GridStats = state::AsyncValue<CatalogueStats>;
// Starts as loading, so a case that sets no figures runs with the statistics still outstanding.
const state::StateProvider<GridStats> gridStats{"gridStats", [](state::Ref&) { return GridStats::loading(); }};

// Leaves the playlist id unset. One that shows up later on a tile or an opened film was therefore
// added by the tab.
Movie addedFilm(int id, qint64 added) {
    Movie::Data d;
    d.streamId = QString::number(id);
    d.name = u"Film "_s + QString::number(id);
    d.categoryId = u"c1"_s;
    d.added = added;
    return Movie(d);
}

QStringList gridIds(const ui::CatalogueGridState& grid) {
    QStringList out;
    for (const auto& t : grid.items()) out << t.id;
    return out;
}

// Uses the app's own sortMovies for the expected order. The grid cases thus check that the tab
// applies that sort to the right list, not that the sort itself is correct.
QStringList sortedIds(const QList<Movie>& films, CatalogSort sort) {
    QStringList out;
    for (const Movie& m : sortMovies(films, sort)) out << m.streamId();
    return out;
}

// One category "c1" of films, the figures set by the case, the film detail page recorded.
struct GridTabFixture : TabFixture {
    // Kept under its own type so a case can change the lists later. The base fixture's `repo`
    // shares the same object.
    std::shared_ptr<test::FakeCatalogueRepository> cat = std::make_shared<test::FakeCatalogueRepository>();
    std::vector<Movie> openedFilms;

    GridTabFixture() {
        repo = cat;
        setProfile(false);
        fx.setPlaylists({test::playlistRow(u"p1"_s, true)});
        auto& c = fx.container;
        c.overrideWith(state::adultCategoryIdsProvider,
                       [](state::Ref&, state::StreamSink<QSet<QString>> sink) { sink.push(QSet<QString>{}); });
        // Watches the cell, so each set() of gridStats reaches the tab as a new statistics value.
        c.overrideWith(state::movieCatalogueStatsProvider, [](state::Ref& ref) { return ref.watch(gridStats); });
        c.overrideWith(state::openMovieDetailProvider, [this](state::Ref&) -> state::OpenTitleDetail<Movie> {
            return [this](Movie movie) -> QCoro::Task<> {
                openedFilms.push_back(std::move(movie));
                co_return;
            };
        });
        cat->vod = {Category(u"c1"_s, u"Shelf"_s)};
    }
    // Films 1..n, added in a shuffled order.
    void films(int n) {
        QList<Movie>& list = cat->films[u"c1"_s];
        list.clear();
        // Films 1, 2 and 3 get 7919, 5831 and 3743. Both numbers are prime, so no value repeats
        // for n below 10007 and the expected order has no ties. The values stay under 10007, and
        // the product is computed in 64 bits.
        for (int i = 1; i <= n; ++i) list.append(addedFilm(i, (qint64(i) * 7919) % 10'007));
    }
    static GridStats figures(qint64 inShelf) {
        CatalogueStats s;
        s.total = inShelf;
        s.byId.insert(u"c1"_s, inShelf);
        s.categories = {Category(u"c1"_s, u"Shelf"_s)};
        return GridStats::ofData(s);
    }
    // The tab on category c1 with its list shown.
    std::unique_ptr<VodTabState> onShelf(int expected) {
        auto t = tab();
        t->catalogue()->pickCategory(u"c1"_s);
        // The size is part of the condition because the category can be selected while the list is
        // still the old one. EXPECT is used because ASSERT cannot return from a function that
        // gives back a value.
        EXPECT_TRUE(waitUntil([&] {
            return t->catalogue()->selectedCategoryId() == u"c1"_s && !t->catalogue()->loading() &&
                   int(t->catalogue()->items().size()) == expected;
        })) << t->catalogue()->items().size();
        return t;
    }
};

struct VodTabGridTest : ::testing::Test, GridTabFixture {};

} // namespace

// Figures arriving while the sweep counts reach the badge without sorting or rebuilding the list.
TEST_F(VodTabGridTest, AStatisticsChangeKeepsTheOrderAndRebuildsNothing) {
    films(40);
    fx.container.set(gridStats, figures(10));
    auto t = onShelf(40);
    const QStringList order = gridIds(*t->catalogue());
    EXPECT_EQ(order, sortedIds(cat->films[u"c1"_s], CatalogSort::recentlyAdded));
    // The count so far is the baseline: opening the shelf has already built the list, and only
    // builds after this point matter.
    const int builds = t->gridBuilds();
    // The address of the list's storage. If it is unchanged at the end, the list was neither
    // rebuilt nor copied, which equal contents alone would not show.
    const auto* shown = t->catalogue()->items().data();
    for (const qint64 n : {20, 30, 40}) {
        fx.container.set(gridStats, figures(n));
        ASSERT_TRUE(waitUntil([&] { return t->catalogue()->badgeNumber() == QString::number(n); }))
            << t->catalogue()->badgeNumber().toStdString();
    }
    EXPECT_EQ(t->gridBuilds(), builds);
    EXPECT_EQ(t->catalogue()->items().data(), shown);
    EXPECT_EQ(gridIds(*t->catalogue()), order);
}

// A list that came again (a refresh) is sorted again, and so is the same list in another order.
TEST_F(VodTabGridTest, AChangedListOrSortIsSortedAgain) {
    films(40);
    auto t = onShelf(40);
    const int builds = t->gridBuilds();
    // Later than the other films, whose values end below 10007, so it must come first after the
    // refresh.
    cat->films[u"c1"_s].append(addedFilm(41, 20'000)); // the newest
    // Changing the repository's list goes unnoticed until this tick makes the tab read it again.
    fx.container.bump(state::catalogueRefreshTickProvider);
    ASSERT_TRUE(waitUntil([&] { return t->catalogue()->items().size() == 41; }));
    EXPECT_EQ(t->gridBuilds(), builds + 1);
    EXPECT_EQ(gridIds(*t->catalogue()), sortedIds(cat->films[u"c1"_s], CatalogSort::recentlyAdded));
    EXPECT_EQ(t->catalogue()->items().front().id, u"41"_s);

    t->catalogue()->pickSort(int(CatalogSort::titleAZ));
    ASSERT_TRUE(waitUntil([&] { return t->gridBuilds() == builds + 2; }));
    EXPECT_EQ(gridIds(*t->catalogue()), sortedIds(cat->films[u"c1"_s], CatalogSort::titleAZ));
    // Back to the order before: the list prepared for it is shown again, not sorted again.
    t->catalogue()->pickSort(int(CatalogSort::recentlyAdded));
    ASSERT_TRUE(waitUntil([&] { return t->catalogue()->sort() == CatalogSort::recentlyAdded; }));
    // Gives a build that was queued by the change a chance to run, so the count below would catch
    // it.
    QCoreApplication::processEvents();
    EXPECT_EQ(t->gridBuilds(), builds + 2);
    EXPECT_EQ(t->catalogue()->items().front().id, u"41"_s);
}

// A list too long to sort on the main thread is prepared on a worker: the grid shows the same
// order, stamped with the scope's playlist, and a tile opens its own film.
TEST_F(VodTabGridTest, ALongListIsSortedOnAWorkerInTheSameOrder) {
    // Ten more than the length at which the worker takes over, so the case follows the constant if
    // it changes.
    const int n = int(VodTabState::kGridOnWorkerFrom) + 10;
    films(n);
    auto t = onShelf(n);
    EXPECT_EQ(gridIds(*t->catalogue()), sortedIds(cat->films[u"c1"_s], CatalogSort::recentlyAdded));
    // The films were made without a playlist, so p1 comes from the scope and shows that the worker
    // stamped the list.
    EXPECT_EQ(t->catalogue()->items().front().playlistId, u"p1"_s);
    t->catalogue()->open(3);
    ASSERT_EQ(openedFilms.size(), 1u);
    // Tile 3 is a place in the sorted grid, not in the repository's list. Comparing ids shows that
    // the films and the tiles were put in the same order.
    EXPECT_EQ(openedFilms.front().streamId(), t->catalogue()->items()[3].id);
    EXPECT_EQ(openedFilms.front().playlistId(), u"p1"_s);
}

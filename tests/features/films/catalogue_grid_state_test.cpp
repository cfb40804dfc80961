/*
 * Tests the catalogue grid's logic object without loading any QML: paging, search, resets,
 * playlist marks, the choice of body and the signals sent to the caller. Each test builds a
 * fixture that owns a state container and a clock, puts a grid on that container, drives it
 * through its methods and checks getters and signal spies. The search delay passes only when the
 * fake clock is advanced, and work that waits for the next frame needs the event loop turned
 * first. Playlist health is steered through three settable cells that the fixture wires in place
 * of the real providers.
 */
#include "features/films/CatalogueGridState.h"

#include "state/StateTestUtil.h"
#include "state/health/PlaylistHealth.h"
#include "state/scope/Scopes.h"
#include "state/vod/CatalogueLists.h"
#include "support/FakeClock.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace tarvo;
using namespace Qt::StringLiterals;
namespace ui = tarvo::ui;

namespace {

using MaybePlaylist = std::optional<db::Playlist>;
// These cells start out as a usable account that is neither down nor a plain M3U, so a test
// changes only the condition it is about.
const state::StateProvider<bool> gridUnusable{"gridUnusable", [](state::Ref&) { return false; }};
const state::StateProvider<MaybePlaylist> gridDown{"gridDown", [](state::Ref&) { return MaybePlaylist{}; }};
const state::StateProvider<MaybePlaylist> gridPlainM3u{"gridPlainM3u", [](state::Ref&) { return MaybePlaylist{}; }};

// The overrides watch the cells instead of returning fixed values, so setting a cell later also
// reaches a grid that already exists. Of the two playlists, p1 is the active one.
struct GridFixture {
    test::StateFixture fx;
    test::ScopedFakeClock clock;
    GridFixture() {
        auto& c = fx.container;
        c.overrideWith(state::playlistUnusableProvider, [](state::Ref& ref) { return ref.watch(gridUnusable); });
        c.overrideWith(state::vodProviderIsDownProvider, [](state::Ref& ref) { return ref.watch(gridDown); });
        c.overrideWith(state::vodPlaylistWithoutVodProvider, [](state::Ref& ref) { return ref.watch(gridPlainM3u); });
        fx.setPlaylists({test::playlistRow(u"p1"_s, true), test::playlistRow(u"p2"_s)});
    }
    // One pass may only post the work that the next pass carries out, so a single call could
    // return too early. Five passes bound the wait without using real time.
    static void turn() {
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    }
};

// Ids and titles both carry the index, so tests can work out which positions a query matches.
std::vector<ui::CatalogueGridTitle> gridTitles(int n, const QString& playlist = u"p1"_s) {
    std::vector<ui::CatalogueGridTitle> out;
    for (int i = 0; i < n; ++i)
        out.push_back({QString::number(i), u"Film %1"_s.arg(i), QString(), u"2020"_s, u"7.5"_s, playlist, false});
    return out;
}

// Counts placeholder rows through the model's role, as a view would see them. The role number is
// looked up by name, and QHash::key gives 0 for an unknown name, so renaming the role would make
// this read a different one.
int placeholders(const ui::CatalogueGridState& g) {
    int n = 0;
    auto* m = const_cast<ui::CatalogueGridState&>(g).tileModel();
    for (int i = 0; i < m->rowCount(); ++i)
        if (m->data(m->index(i), m->roleNames().key("placeholder")).toBool()) ++n;
    return n;
}

} // namespace

TEST(CatalogueGridState, PagesByFiftyNearTheEndWithAPlaceholderRowWhileMoreFollow) {
    GridFixture f;
    ui::CatalogueGridState grid(&f.fx.container);
    grid.setColumns(5);
    grid.setItems(gridTitles(120));
    // The model holds 50 titles plus one placeholder row as wide as the column count: 50 + 5 = 55.
    EXPECT_EQ(grid.shownCount(), 50);
    EXPECT_EQ(placeholders(grid), 5);
    EXPECT_EQ(grid.tileModel()->rowCount(), 55);

    grid.scrolled(1'000, 2'000); // 1,000 px from the end: nothing yet
    EXPECT_EQ(grid.shownCount(), 50);
    // The limit is inclusive: 2,000 - 1,400 = 600 px left loads the next 50 titles, while 1,000 px
    // left did not.
    grid.scrolled(1'400, 2'000); // exactly 600 px from the end
    EXPECT_EQ(grid.shownCount(), 100);
    // The last page is cut to what is left: 100 + 50 would be 150, but there are 120 titles, so
    // the placeholder row goes too.
    grid.scrolled(4'000, 4'000);
    EXPECT_EQ(grid.shownCount(), 120);
    EXPECT_EQ(placeholders(grid), 0);
    EXPECT_FALSE(grid.hasMore());
    grid.scrolled(4'000, 4'000);
    EXPECT_EQ(grid.shownCount(), 120);
}

TEST(CatalogueGridState, SearchFiltersAtOnceAndReportsAfterThreeHundredQuietMilliseconds) {
    GridFixture f;
    ui::CatalogueGridState grid(&f.fx.container);
    auto items = gridTitles(200);
    items.push_back({u"nf1"_s, u"NF - Stranger Things"_s, {}, {}, {}, u"p1"_s, false});
    grid.setItems(items);
    grid.scrolled(5'000, 5'000);
    ASSERT_EQ(grid.shownCount(), 100);
    QSignalSpy reports(&grid, &ui::CatalogueGridState::queryReported);
    QSignalSpy tops(&grid, &ui::CatalogueGridState::scrollToTop);

    grid.searchText()->setText(u"Film 1"_s);
    // "Film 1", "Film 10".."Film 19", "Film 100".."Film 199": 111 titles, back to 50 shown at the top.
    EXPECT_EQ(grid.filteredCount(), 111);
    EXPECT_EQ(grid.shownCount(), 50);
    ASSERT_EQ(tops.size(), 1);
    EXPECT_FALSE(tops.at(0).at(0).toBool());
    // Two edits 200 ms apart show that typing restarts the wait. The first would have reported at
    // 300 ms, yet at 499 ms nothing has been sent, and at 500 ms only the newer text is.
    f.clock->advance(200);
    grid.searchText()->setText(u"Film 12"_s);
    f.clock->advance(299);
    EXPECT_EQ(reports.size(), 0);
    f.clock->advance(1);
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports.at(0).at(0).toString(), u"Film 12"_s);

    // A brand's name finds the titles filed under its tag.
    grid.searchText()->setText(u"Netflix"_s);
    ASSERT_EQ(grid.filteredCount(), 1);
    // filtered() holds positions in items(), not titles, so the match is looked up through the
    // full list.
    EXPECT_EQ(grid.items()[size_t(grid.filtered()[0])].id, u"nf1"_s);

    // Clearing reports the empty text at once and drops the pending report.
    grid.searchText()->setText(QString());
    ASSERT_EQ(reports.size(), 2);
    EXPECT_EQ(reports.at(1).at(0).toString(), QString());
    // The "Netflix" report was still waiting when the field was cleared. A full second shows it
    // was cancelled, not just late.
    f.clock->advance(1'000);
    EXPECT_EQ(reports.size(), 2);
    EXPECT_EQ(grid.filteredCount(), 201);
}

TEST(CatalogueGridState, WhichCallerChangesResetPagingScrollAndSearch) {
    struct Case {
        const char* name;
        std::function<void(ui::CatalogueGridState&)> change;
        int shown;
        int tops;
        QString query;
        // What the caller hears of the search once the frame and 300 ms have passed.
        QStringList reports;
    };
    // Rows that keep their query still hear "Film", because the typed text was waiting to be
    // reported when the change came. The "same" rows pass the grid's starting values, no category
    // and recently added, so they must change nothing.
    const Case cases[] = {
        // The search is cleared and the caller told after the frame; the pending report is dropped.
        {"a new category", [](auto& g) { g.setSelectedCategoryId(u"c2"_s); }, 50, 1, QString(), {QString()}},
        {"the same category", [](auto& g) { g.setSelectedCategoryId(std::nullopt); }, 100, 0, u"Film"_s, {u"Film"_s}},
        {"sort", [](auto& g) { g.setSort(CatalogSort::rating); }, 50, 1, u"Film"_s, {u"Film"_s}},
        {"the same sort", [](auto& g) { g.setSort(CatalogSort::recentlyAdded); }, 100, 0, u"Film"_s, {u"Film"_s}},
        {"reverse only", [](auto& g) { g.setReverse(true); }, 100, 0, u"Film"_s, {u"Film"_s}},
        {"a new list", [](auto& g) { g.setItems(gridTitles(400)); }, 100, 0, u"Film"_s, {u"Film"_s}},
        // Cleared without telling the caller.
        {"the search reset token", [](auto& g) { g.setSearchResetToken(1); }, 50, 0, QString(), {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        GridFixture f;
        ui::CatalogueGridState grid(&f.fx.container);
        // "Film" matches all 300 titles, so the query does not alter the count and the shown
        // number depends on paging alone.
        grid.setItems(gridTitles(300));
        grid.searchText()->setText(u"Film"_s);
        grid.scrolled(9'000, 9'000);
        ASSERT_EQ(grid.shownCount(), 100);
        // The spies start only now, so the jump to the top caused by typing above is not counted.
        QSignalSpy reports(&grid, &ui::CatalogueGridState::queryReported);
        QSignalSpy tops(&grid, &ui::CatalogueGridState::scrollToTop);
        k.change(grid);
        EXPECT_EQ(grid.shownCount(), k.shown);
        EXPECT_EQ(tops.size(), k.tops);
        EXPECT_EQ(grid.searchText()->text(), k.query);
        EXPECT_EQ(reports.size(), 0); // nothing before the frame
        // The loop turns first to let out the report of a cleared search; the clock then releases
        // any typed text that is still waiting.
        GridFixture::turn();
        f.clock->advance(1'000);
        QStringList heard;
        for (const auto& r : reports) heard << r.at(0).toString();
        EXPECT_EQ(heard, k.reports);
    }
}

TEST(CatalogueGridState, PlaylistMarksShowOnlyForMixedListsUnlessAlwaysAsked) {
    struct Case {
        const char* name;
        QStringList playlists;
        bool always;
        bool marks;
    };
    // Ids are compared trimmed, so " p1 " is the same playlist as "p1", and blank ids do not count
    // as a second one.
    const Case cases[] = {
        {"one playlist", {u"p1"_s, u"p1"_s, u" p1 "_s}, false, false},
        {"one playlist, always", {u"p1"_s, u"p1"_s}, true, true},
        {"one title from another playlist", {u"p1"_s, u"p1"_s, u"p2"_s}, false, true},
        {"titles without a playlist are ignored", {u"p1"_s, QString(), u"  "_s}, false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        GridFixture f;
        ui::CatalogueGridState grid(&f.fx.container);
        std::vector<ui::CatalogueGridTitle> items;
        for (const QString& p : k.playlists) items.push_back({u"1"_s, u"A"_s, {}, {}, {}, p, false});
        grid.setAlwaysShowPlaylistMarks(k.always);
        grid.setItems(items);
        EXPECT_EQ(grid.showMarks(), k.marks);
    }
}

TEST(CatalogueGridState, TheBodyAndItsEmptyStates) {
    db::Playlist down = test::playlistRow(u"p1"_s, true);
    down.name = u"Home TV"_s;
    struct Case {
        const char* name;
        int items;
        bool loading;
        bool unusable;
        MaybePlaylist down;
        MaybePlaylist plain;
        QString query;
        std::optional<QString> category;
        QString body;
        QString icon;
        QString title;
        QString message;
    };
    const QString downBody =
        u"“Home TV” cannot be reached right now — its server is down. That is at your provider's end, not your "
        u"internet, and there is nothing to fix here. Use the playlist button above to switch to another one; this "
        u"one comes back on its own once they sort it out."_s;
    const QString plainBody = u"“Home TV” is a plain M3U playlist — it carries live channels only, with no films "
                              u"or shows. Use the playlist button above to pick one that has them."_s;
    // Several rows set more than one condition to pin the order: loading beats expired, expired
    // beats titles, and titles beat a provider that is down. With no titles, provider down beats
    // plain M3U, and both beat a search text. The query is quoted trimmed, so "  zzz " appears as
    // "zzz".
    const Case cases[] = {
        {"loading wins over a list", 30, true, true, down, {}, {}, {}, u"skeleton"_s, {}, {}, {}},
        {"an expired line replaces a full grid", 30, false, true, {}, {}, {}, {}, u"expired"_s, {}, {}, {}},
        {"titles", 30, false, false, down, {}, {}, {}, u"grid"_s, {}, {}, {}},
        {"provider down",
         0,
         false,
         false,
         down,
         down,
         u"x"_s,
         {},
         u"empty"_s,
         u"cloud_off"_s,
         u"Your provider isn't responding"_s,
         downBody},
        {"plain M3U", 0, false, false, {}, down, u"x"_s, {}, u"empty"_s, u"movie"_s, u"No films"_s, plainBody},
        {"no match across all categories",
         30,
         false,
         false,
         {},
         {},
         u"  zzz "_s,
         {},
         u"empty"_s,
         u"search_off"_s,
         u"No matches for \"zzz\""_s,
         u"Search scans the loaded titles — pick a category to search it fully."_s},
        {"no match in a category",
         30,
         false,
         false,
         {},
         {},
         u"zzz"_s,
         u"c1"_s,
         u"empty"_s,
         u"search_off"_s,
         u"No matches for \"zzz\""_s,
         u"Try a different search."_s},
        {"an empty list",
         0,
         false,
         false,
         {},
         {},
         {},
         {},
         u"empty"_s,
         u"movie"_s,
         u"No films"_s,
         u"Try a different genre."_s},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        GridFixture f;
        // The cells are set before the grid exists, so it starts in this state and needs no event
        // loop turn.
        f.fx.container.set(gridUnusable, k.unusable);
        f.fx.container.set(gridDown, k.down);
        f.fx.container.set(gridPlainM3u, k.plain);
        ui::CatalogueGridState grid(&f.fx.container);
        grid.setEmptyTitle(u"No films"_s);
        grid.setLoading(k.loading);
        // The category goes before the query, because choosing a new category clears the search
        // text.
        grid.setSelectedCategoryId(k.category);
        grid.setItems(gridTitles(k.items));
        grid.searchText()->setText(k.query);
        EXPECT_EQ(grid.body(), k.body);
        EXPECT_EQ(grid.emptyStateIcon(), k.icon);
        EXPECT_EQ(grid.emptyStateTitle(), k.title);
        EXPECT_EQ(grid.emptyStateMessage(), k.message);
    }
}

TEST(CatalogueGridState, TheBodyFollowsTheProviderCells) {
    GridFixture f;
    ui::CatalogueGridState grid(&f.fx.container);
    grid.setItems(gridTitles(3));
    ASSERT_EQ(grid.body(), u"grid"_s);
    // The grid is already alive here, so the change reaches it through the container, and the body
    // is read after the loop has turned.
    f.fx.container.set(gridUnusable, true);
    GridFixture::turn();
    EXPECT_EQ(grid.body(), u"expired"_s);
}

TEST(CatalogueGridState, JumpToTopIsInstantOnlyFarDown) {
    GridFixture f;
    ui::CatalogueGridState grid(&f.fx.container);
    QSignalSpy tops(&grid, &ui::CatalogueGridState::scrollToTop);
    // The limit itself still animates: 6,000.0 glides and 6,000.5 jumps. A call from 0 sends the
    // signal as well.
    for (double offset : {7'000.0, 6'000.5, 6'000.0, 3'000.0, 0.0}) grid.jumpToTop(offset);
    ASSERT_EQ(tops.size(), 5);
    const bool animated[] = {false, false, true, true, true};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(tops.at(i).at(0).toBool(), animated[i]) << i;
}

TEST(CatalogueGridState, OpeningATileNamesItsPlaceInTheCallersList) {
    GridFixture f;
    ui::CatalogueGridState grid(&f.fx.container);
    grid.setItems(gridTitles(40));
    QSignalSpy opened(&grid, &ui::CatalogueGridState::opened);
    grid.searchText()->setText(u"Film 3"_s); // Film 3, Film 30..39
    // Position 2 in the filtered list 3, 30, 31 is item 31 of the caller's list. The eleven
    // matches take positions 0 to 10, so 11 is the first one outside.
    grid.open(2);
    grid.open(11); // not shown: ignored
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.at(0).at(0).toInt(), 31);
}

TEST(CatalogueGridState, PicksMoveTheScopeAndTheCategory) {
    struct Case {
        const char* name;
        state::Scope scope;
        QString pick;
        state::Scope scopeAfter;
    };
    // Only a real category picked under all playlists narrows the scope, here to p1, the active
    // playlist.
    const Case cases[] = {
        {"a category in the all-playlists scope browses the active playlist", state::kAllPlaylists, u"c1"_s, u"p1"_s},
        {"all categories leaves the scope", state::kAllPlaylists, QString(), state::kAllPlaylists},
        {"a category in one playlist's scope", u"p2"_s, u"c1"_s, u"p2"_s},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        GridFixture f;
        auto& c = f.fx.container;
        c.set(state::vodScopeProvider, k.scope);
        ui::CatalogueGridState grid(&c);
        QSignalSpy chosen(&grid, &ui::CatalogueGridState::categoryChosen);
        grid.pickCategory(k.pick);
        EXPECT_EQ(c.read(state::vodScopeProvider), k.scopeAfter);
        ASSERT_EQ(chosen.size(), 1);
        EXPECT_EQ(chosen.at(0).at(0).toString(), k.pick);
        // Never saved: only the playlist picker stores the scope.
        EXPECT_EQ(state::loadVodScope(*f.fx.prefs), state::Scope{});
    }
}

TEST(CatalogueGridState, APlaylistChoiceSavesTheScopeAndReturnsToAllCategories) {
    GridFixture f;
    auto& c = f.fx.container;
    // The scope is changed in the container alone; it reaches the preferences through
    // playlistScopeChosen() below.
    c.set(state::vodScopeProvider, state::Scope(u"p2"_s));
    ui::CatalogueGridState grid(&c);
    QSignalSpy chosen(&grid, &ui::CatalogueGridState::categoryChosen);
    grid.playlistScopeChosen();
    EXPECT_EQ(state::loadVodScope(*f.fx.prefs), state::Scope(u"p2"_s));
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen.at(0).at(0).toString(), QString());
}

TEST(CatalogueGridState, TheSameSortPickedAgainStillGoesToTheCaller) {
    GridFixture f;
    ui::CatalogueGridState grid(&f.fx.container);
    // titleAZ is entry 1 of the sort orders, so both picks of 1 repeat the current sort. Entry 9
    // does not exist and sends nothing.
    grid.setSort(CatalogSort::titleAZ);
    QSignalSpy sorts(&grid, &ui::CatalogueGridState::sortChosen);
    grid.pickSort(1);
    grid.pickSort(1);
    grid.pickSort(9);
    ASSERT_EQ(sorts.size(), 2);
    EXPECT_EQ(sorts.at(1).at(0).toInt(), 1);
}

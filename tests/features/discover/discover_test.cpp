// The discover views' rules: the results grid's columns, the rating chip, the because-you-watched
// belt keeping its row while the next seed is computed (with its automatic retries), and the mood
// section's chips, blank queries and results over a small catalogue.

#include "features/discover/BecauseYouWatchedBeltState.h"
#include "features/discover/DiscoverRules.h"
#include "features/discover/SmartSearchSectionState.h"

#include "fakes/FakeCatalogueRepository.h"
#include "fakes/FakeTmdbSearchService.h"
#include "state/CatalogueTestUtil.h"
#include "state/search/MoodTmdb.h"
#include "support/FakeClock.h"

#include <gtest/gtest.h>

#include <QCoroTimer>
#include <QNetworkAccessManager>

#include <cmath>
#include <map>

using namespace tarvo;
using namespace tarvo::state;
using namespace tarvo::test;
using namespace tarvo::features::discover;
using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Lets the event loop run for a while (for what must not happen).
void spin(int ms) {
    (void)waitUntil([] { return false; }, ms);
}

TEST(DiscoverRules, GridColumnsAndCardWidthFollowTheScreenWidth) {
    const struct {
        double width;
        int columns;
        double card;
    } cases[] = {
        {400, 3, (400 - 32 - 24) / 3.0}, // 2 would fit: held at the minimum
        {900, 5, 164},
        {1190, 7, (1190 - 32 - 72) / 7.0},
        {2000, 8, 235.5}, // 11 would fit: held at the maximum
    };
    for (const auto& c : cases) {
        const DiscoveryGridLayout layout = discoveryGridLayout(c.width);
        EXPECT_EQ(layout.columns, c.columns) << c.width;
        EXPECT_DOUBLE_EQ(layout.cardWidth, c.card) << c.width;
    }
}

TEST(DiscoverRules, RatingChipHasOneDecimalAndOnlyForRealRatings) {
    const struct {
        std::optional<double> rating;
        const char16_t* shown; // empty: no chip
    } cases[] = {
        {std::nullopt, u""}, {0.0, u""},     {-2.0, u""},     {std::nan(""), u""},
        {7.84, u"7.8"},      {8.96, u"9.0"}, {10.0, u"10.0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(chipRating(c.rating).value_or(QString()), QString::fromUtf16(c.shown)) << c.rating.value_or(-99);

    Series::Data show;
    show.seriesId = u"7"_s;
    show.name = u"Show"_s;
    show.rating = 0;
    const auto rows = mixedCardRows({Series(show)});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].cardKey, u"s7"_s);
    EXPECT_TRUE(rows[0].isSeries);
    EXPECT_TRUE(rows[0].rating.isEmpty());
}

// ---- the because-you-watched belt over rows the test scripts per nudge -----------------------

std::map<int, std::optional<BecauseRow>>& scriptedRows() {
    static std::map<int, std::optional<BecauseRow>> rows;
    return rows;
}
inline const StateProvider<int> rowsGeneration{"rowsGeneration", [](Ref&) { return 0; }};
inline const Family<BecauseKey, FutureProvider<std::optional<BecauseRow>>> testRows{
    "testRows", [](const BecauseKey& key) {
        return [key](std::shared_ptr<Ref> ref) -> QCoro::Task<std::optional<BecauseRow>> {
            // The key is read before the wait: a capture is not the frame's own.
            const int nudge = key.nudge;
            ref->watch(rowsGeneration);
            // Long enough for a screen to see the row being computed.
            auto waiting = QCoro::sleepFor(40ms);
            co_await std::move(waiting);
            const auto it = scriptedRows().find(nudge);
            co_return it == scriptedRows().end() ? std::nullopt : it->second;
        };
    }};

BecauseRow rowOf(const QString& seed) {
    BecauseRow row{seed, {}};
    for (int i = 0; i < 4; ++i) {
        Movie::Data d;
        d.streamId = seed + QString::number(i);
        d.name = seed + u" neighbour "_s + QString::number(i);
        row.items.append(Movie(d));
    }
    return row;
}

struct BeltFixture {
    StateFixture fx;
    BecauseYouWatchedBeltState belt{&fx.container,
                                    [](Container& c, const BecauseKey& key) -> BecauseYouWatchedBeltState::RowCell& {
                                        return c.cell(testRows, key);
                                    }};
    BeltFixture() {
        scriptedRows().clear();
        belt.setMoviesOnly(true);
        belt.start();
    }
    ~BeltFixture() { scriptedRows().clear(); }
    int nudge() { return fx.container.read(becauseSeedNudgeProvider, becauseSlotKey(true, false, 0)); }
    bool settle() {
        return waitUntil([&] {
            QCoreApplication::processEvents();
            return !belt.busy() && !fx.container.read(testRows, BecauseKey{true, nudge(), false, 0}).isLoading();
        });
    }
};

TEST(BecauseBelt, AnotherSeedKeepsTheOldRowAndTriesThreeMoreSeedsByItself) {
    BeltFixture f;
    scriptedRows()[0] = rowOf(u"Heat"_s);
    ASSERT_TRUE(f.settle());
    ASSERT_TRUE(f.belt.shown());
    EXPECT_EQ(f.belt.heading(), u"Because you watched Heat"_s);
    EXPECT_EQ(f.belt.count(), 4);

    // While the next seed is computed the old row stays, busy; asking again then does nothing.
    f.belt.suggestSomethingElse();
    QCoreApplication::processEvents();
    EXPECT_TRUE(f.belt.busy());
    EXPECT_EQ(f.belt.heading(), u"Because you watched Heat"_s);
    f.belt.suggestSomethingElse();
    EXPECT_EQ(f.nudge(), 1);

    // Seeds 1 to 4 give no row: three automatic retries, then it rests with the old row shown.
    ASSERT_TRUE(waitUntil([&] {
        QCoreApplication::processEvents();
        return f.nudge() == 4 && !f.belt.busy();
    }));
    spin(200);
    EXPECT_EQ(f.nudge(), 4);
    EXPECT_EQ(f.belt.retries(), 3);
    EXPECT_EQ(f.belt.heading(), u"Because you watched Heat"_s);

    // A new request starts the retries afresh; the seed after the empty one has a row.
    scriptedRows()[6] = rowOf(u"Ronin"_s);
    f.belt.suggestSomethingElse();
    ASSERT_TRUE(waitUntil([&] {
        QCoreApplication::processEvents();
        return f.belt.heading() == u"Because you watched Ronin"_s && !f.belt.busy();
    }));
    EXPECT_EQ(f.nudge(), 6);
    EXPECT_EQ(f.belt.retries(), 0);
}

TEST(BecauseBelt, ARowComputedAgainAsEmptyRemovesTheBeltAndSuppressedSeedsShowNothing) {
    BeltFixture f;
    scriptedRows()[0] = rowOf(u"Heat"_s);
    ASSERT_TRUE(f.settle());
    ASSERT_TRUE(f.belt.shown());

    // The same slot computed again (a category was hidden) and now without a row: the belt goes,
    // and nothing is retried (the nudge is 0).
    scriptedRows().erase(0);
    f.fx.container.bump(rowsGeneration);
    ASSERT_TRUE(waitUntil([&] {
        QCoreApplication::processEvents();
        return !f.belt.shown();
    }));
    spin(150);
    EXPECT_FALSE(f.belt.shown());
    EXPECT_EQ(f.nudge(), 0);

    scriptedRows()[0] = rowOf(u"Heat"_s);
    f.fx.container.bump(rowsGeneration);
    ASSERT_TRUE(waitUntil([&] {
        QCoreApplication::processEvents();
        return f.belt.shown();
    }));
    f.belt.setSuppressedSeeds({u"Heat"_s});
    ASSERT_TRUE(waitUntil([&] {
        QCoreApplication::processEvents();
        return !f.belt.shown();
    }));
    EXPECT_EQ(f.belt.count(), 0);
}

// ---- the mood section over a small catalogue ------------------------------------------------

struct SectionFixture : CatalogueFixture {
    ScopedFakeClock clock;
    std::shared_ptr<FakeCatalogueRepository> cat = std::make_shared<FakeCatalogueRepository>();
    FakeTmdbSearchService tmdb;
    QNetworkAccessManager network;

    SectionFixture() {
        repo = cat;
        setProfile(false);
        fx.setPlaylists({playlistRow(u"p1"_s, true)});
        fx.container.overrideValue(moodTmdbServiceProvider,
                                   std::make_shared<const MoodTmdbService>(network, tmdb.baseUrl(), 3000));
    }
    bool settled(SmartSearchSectionState& section) {
        return waitUntil([&] {
            clock->advance(0);
            QCoreApplication::processEvents();
            return section.body() != SmartSearchSectionState::Loading;
        });
    }
};

TEST(MoodSection, ChipsToggleBlankQueriesShowNothingAndANewWishListsTheCatalogue) {
    SectionFixture f;
    f.cat->vod = {Category(u"c1"_s, u"Films"_s)};
    for (int i = 0; i < 3; ++i) {
        Movie::Data d;
        d.streamId = QString::number(i);
        d.name = u"Film "_s + d.streamId;
        d.categoryId = u"c1"_s;
        d.rating = 5.0 + i;
        f.cat->films[u"c1"_s].append(Movie(d));
    }
    SmartSearchSectionState section(&f.fx.container);
    section.start();

    // "Horror" twice: the second choice clears the query and the results area.
    section.chooseChip(0);
    EXPECT_EQ(section.query(), u"horror"_s);
    section.chooseChip(0);
    EXPECT_EQ(section.query(), QString());
    EXPECT_FALSE(section.hasQuery());
    EXPECT_EQ(section.body(), SmartSearchSectionState::Nothing);

    // A query of spaces only shows no results area (and so no clear action).
    f.fx.container.set(moviesSmartSearchQueryProvider, u"   "_s);
    QCoreApplication::processEvents();
    EXPECT_FALSE(section.hasQuery());
    EXPECT_EQ(section.body(), SmartSearchSectionState::Nothing);

    // "New": every category, highest rated first; the chip shows selected.
    section.chooseChip(6);
    EXPECT_EQ(section.query(), u"new"_s);
    ASSERT_TRUE(f.settled(section));
    EXPECT_EQ(section.body(), SmartSearchSectionState::Results);
    EXPECT_EQ(section.count(), 3);
    const auto* chips = static_cast<RowListModel<MoodChipRow>*>(section.chips());
    EXPECT_TRUE(chips->rows().at(6).selected);
    EXPECT_FALSE(chips->rows().at(0).selected);

    // A prompt's text is trimmed; an empty answer clears the query. The Series tab keeps its own.
    section.setQuery(u"  top rated  "_s);
    EXPECT_EQ(section.query(), u"top rated"_s);
    section.setQuery(QString());
    EXPECT_EQ(section.query(), QString());
    EXPECT_EQ(f.fx.container.read(seriesSmartSearchQueryProvider), QString());
}

TEST(MoodSection, AWishWithoutMatchesSaysSo) {
    SectionFixture f;
    f.cat->vod = {Category(u"c1"_s, u"Drama"_s)};
    SmartSearchSectionState section(&f.fx.container);
    section.setSeries(true);
    section.start();
    section.chooseChip(0);
    ASSERT_TRUE(f.settled(section));
    EXPECT_EQ(section.body(), SmartSearchSectionState::NoMatches);
    EXPECT_EQ(f.fx.container.read(seriesSmartSearchQueryProvider), u"horror"_s);
    EXPECT_EQ(f.fx.container.read(moviesSmartSearchQueryProvider), QString());
}

} // namespace

/*
 * Checks when adult content is shown and which category ids count as adult, for the active
 * playlist and for another one. Visibility is derived from the current profile and the unlock
 * state. The ids come from the live, film and series lists, where a list that fails to load is
 * tried again on a growing delay. The tests drive those retries with a fake clock, and compare
 * call and build counts to tell a value repaired in place from a rebuilt cell.
 */
#include "state/adult/AdultCells.h"

#include "state/CatalogueTestUtil.h"
#include "state/OtherPlaylistPanel.h"
#include "support/FakeClock.h"

#include <gtest/gtest.h>

using namespace tarvo;
using namespace tarvo::state;
using namespace Qt::StringLiterals;
using tarvo::test::waitUntil;

namespace {

struct AdultFixture : test::CatalogueFixture {
    // Waits until the cell holds data before reading it. A cell with one failed list still gets
    // there, so this returns the partial set and not an error.
    QSet<QString> ids() {
        EXPECT_TRUE(waitUntil([&] { return fx.container.read(adultCategoryIdsProvider).hasData(); }));
        return adultIdsOrNone(fx.container.read(adultCategoryIdsProvider));
    }
};

} // namespace

TEST(AdultCells, VisibilityFollowsProfileAndUnlock) {
    AdultFixture a;
    auto& c = a.fx.container;
    const auto visibility = [&] { return c.read(adultVisibilityProvider); };
    // Without a profile the content is hidden, yet strict mode is off; strict turns on below for
    // the kid profile.
    EXPECT_EQ(visibility(), AdultVisibility::hidden); // no profile yet
    EXPECT_FALSE(c.read(adultStrictProvider));

    a.setProfile(false);
    EXPECT_EQ(visibility(), AdultVisibility::hidden); // locked at start
    markAdultUnlocked(c);
    EXPECT_EQ(visibility(), AdultVisibility::visible);

    a.setProfile(true);
    EXPECT_EQ(visibility(), AdultVisibility::hidden); // a kid profile, unlock time still set
    EXPECT_TRUE(c.read(adultStrictProvider));

    a.setProfile(false);
    // Visible without a second unlock: switching to the kid profile hid the content but left the
    // unlock in place, and only lockAdult ends it.
    EXPECT_EQ(visibility(), AdultVisibility::visible);
    lockAdult(c);
    EXPECT_EQ(visibility(), AdultVisibility::hidden);
}

TEST(AdultCells, FailedListIsHealedOnTheBackOffWithoutARebuild) {
    // Declared before the fixture, so the fake clock is in place when the cells start their timers
    // and is still there when the container goes.
    test::ScopedFakeClock clock;
    AdultFixture a;
    a.repo->live = {Category(u"1"_s, u"News"_s), Category(u"2"_s, u"XXX Live"_s)};
    a.repo->vod = {Category(u"10"_s, u"Adult Films"_s)};
    a.repo->seriesCats = {Category(u"20"_s, u"Erotic Series"_s), Category(u"21"_s, u"Drama"_s)};
    a.repo->failing = {u"vod"_s};

    // The failed film list does not hold back the other two. "News" and "Drama" are left out
    // because the ids are picked by category name.
    EXPECT_EQ(a.ids(), (QSet<QString>{u"2"_s, u"20"_s})); // live and series at once
    // Kept for comparison after the heal: an equal count means that the new ids reached the cell
    // without building it again.
    const int builds = a.fx.container.cell(adultCategoryIdsProvider).buildCount();

    // Still failing at 30 s; the next try waits 60 s more.
    clock->advance(30'000);
    // One call from the first load and one from the retry at 30 s.
    EXPECT_EQ(a.repo->calls[u"vod"_s], 2);
    a.repo->failing.clear();
    // The source works again from here, but nothing notices until the retry is due. At 59 s of the
    // 60 s wait the count is still 2, and the last second brings the third call.
    clock->advance(59'000);
    EXPECT_EQ(a.repo->calls[u"vod"_s], 2);
    clock->advance(1'000);
    QCoreApplication::processEvents();
    EXPECT_EQ(a.repo->calls[u"vod"_s], 3);
    EXPECT_EQ(a.ids(), (QSet<QString>{u"2"_s, u"10"_s, u"20"_s}));
    EXPECT_EQ(a.fx.container.cell(adultCategoryIdsProvider).buildCount(), builds);

    // Healed: nothing is asked again.
    clock->advance(3'600'000);
    EXPECT_EQ(a.repo->calls[u"vod"_s], 3);
}

TEST(AdultCells, HealGivesUpAfterEightRetriesAndStopsWhenRebuilt) {
    test::ScopedFakeClock clock;
    {
        AdultFixture a;
        a.repo->failing = {u"series"_s};
        (void)a.ids();
        // Three hours cover the whole back-off, so the count stops at the first load plus eight
        // retries and not for want of time.
        clock->advance(3LL * 3600 * 1000);
        EXPECT_EQ(a.repo->calls[u"series"_s], 1 + 8);
    }
    {
        // A new fixture brings its own repository, so the call counts start again from zero.
        AdultFixture a;
        a.repo->failing = {u"series"_s};
        (void)a.ids();
        // Rebuilding must end the heal of the old build. If both ran on, the 30 s step below would
        // give four calls instead of three.
        a.fx.container.invalidate(adultCategoryIdsProvider);
        (void)a.ids(); // the rebuild loads once and starts its own heal
        EXPECT_EQ(a.repo->calls[u"series"_s], 2);
        clock->advance(30'000);
        EXPECT_EQ(a.repo->calls[u"series"_s], 3); // only the new build's heal retried
    }
}

TEST(AdultCells, IdsOfAPlaylist) {
    AdultFixture a;
    a.fx.setPlaylists({test::playlistRow(u"p1"_s, true), test::playlistRow(u"p2"_s)});
    a.repo->live = {Category(u"2"_s, u"Adult"_s)};
    a.repo->vod = {Category(u"10"_s, u"Porn"_s)};
    const QSet<QString> expected{u"2"_s, u"10"_s};
    EXPECT_EQ(a.settled(adultCategoryIdsForPlaylistProvider, u"p1"_s), expected);
    // Asking for film ids gives the same set as asking for all, so the live id "2" is in it beside
    // the film id "10".
    EXPECT_EQ(a.settled(adultVodCategoryIdsForPlaylistProvider, u"p1"_s), expected); // live ids included
    // No value means that the ids are not known, which is different from an empty set, meaning
    // that no category is adult.
    EXPECT_EQ(a.settled(adultCategoryIdsForPlaylistProvider, u"p2"_s), std::nullopt);
    EXPECT_TRUE(a.settled(highResCategoryIdsProvider).isEmpty()); // the desktop is never low on memory
}

TEST(AdultCells, IdsOfAnotherPlaylistComeFromItsOwnCatalogue) {
    using Ids = std::optional<QSet<QString>>;
    // One failed list makes the whole answer unknown here, even though the live list with its
    // adult category loads. The active playlist differs: it reports the ids it has.
    const struct {
        const char* name;
        const char* failingRoute; // nullptr: none
        QString playlist;
        Ids expected;
    } cases[] = {
        {"its own categories", nullptr, u"p2"_s, QSet<QString>{u"2"_s}},
        {"a failed list", "get_series_categories", u"p2"_s, std::nullopt},
        {"an unknown playlist", nullptr, u"gone"_s, std::nullopt},
    };
    for (const auto& c : cases) {
        AdultFixture a;
        a.repo->live = {Category(u"9"_s, u"Adult"_s)}; // the active playlist's, never p2's
        test::OtherPlaylistPanel other(a);
        // The body is not valid JSON, so the request is answered but the list cannot be read.
        if (c.failingRoute) other.panel.addFault(c.failingRoute, test::PanelFault::withBody("{broken"));
        EXPECT_EQ(a.settled(adultCategoryIdsForPlaylistProvider, c.playlist), c.expected) << c.name;
        EXPECT_EQ(a.settled(adultVodCategoryIdsForPlaylistProvider, c.playlist), c.expected) << c.name;
    }
}

TEST(AdultCells, AnotherPlaylistsFailedReadIsRetriedOnTheBackOff) {
    test::ScopedFakeClock clock;
    AdultFixture a;
    test::OtherPlaylistPanel other(a);
    // The fault applies to one request only, so the first read fails and the retry gets a good
    // answer.
    other.panel.addFault("get_series_categories", test::PanelFault::withBody("{broken", 1));
    // The panel's requests are paced on the clock: move it on in small steps.
    const auto value = [&] { return a.fx.container.read(adultCategoryIdsForPlaylistProvider, u"p2"_s); };
    // Each step moves the clock 100 ms and then lets the event loop deliver replies. One large
    // jump would give requests that depend on earlier replies no chance to follow in turn.
    const auto pumpFor = [&](qint64 ms) {
        for (qint64 t = 0; t < ms; t += 100) {
            clock->advance(100);
            QCoreApplication::processEvents();
        }
    };
    EXPECT_TRUE(waitUntil([&] {
        pumpFor(100);
        return !value().isLoading();
    }));
    // Two layers: the outer value says that the cell has settled, the inner one that the ids are
    // unknown. The check must stop the test, since the lines below dereference the outer value.
    ASSERT_TRUE(value().value());
    EXPECT_EQ(*value().value(), std::nullopt);
    const int builds = a.fx.container.cell(adultCategoryIdsForPlaylistProvider, u"p2"_s).buildCount();

    // Settling took some clock time of its own, so this stays well short of 30 s instead of
    // testing the last millisecond.
    pumpFor(25'000);
    EXPECT_EQ(*value().value(), std::nullopt); // not retried before 30 s
    pumpFor(5'000);
    // 25 s and 5 s make the retry due, but its requests are paced too, so the clock keeps moving
    // in 10 ms steps until the ids arrive.
    EXPECT_TRUE(waitUntil([&] {
        clock->advance(10);
        return *value().value() == QSet<QString>{u"2"_s};
    }));
    EXPECT_EQ(a.fx.container.cell(adultCategoryIdsForPlaylistProvider, u"p2"_s).buildCount(), builds); // in place
}

#include "state/vod/CatalogueStatsCells.h"

#include "fakes/FakeCatalogueRepository.h"
#include "state/CatalogueTestUtil.h"
#include "state/hidden/HiddenContent.h"
#include "state/playback/PlayerServices.h"
#include "state/scope/Scopes.h"
#include "support/FakeClock.h"

#include <gtest/gtest.h>

using namespace tarvo;
using namespace tarvo::state;
using namespace Qt::StringLiterals;
using tarvo::test::waitUntil;

namespace {

// A fake list failing, and the figures expected then.
struct FigureCase {
    const char* name;
    QSet<QString> failing;
    qint64 total;
    bool complete;
};

// Categories "s1".."s<n>" where category k holds k films.
struct StatsFixture : test::CatalogueFixture {
    std::shared_ptr<test::FakeCatalogueRepository> cat = std::make_shared<test::FakeCatalogueRepository>();

    explicit StatsFixture(int categories) {
        repo = cat;
        setProfile(false);
        fx.setPlaylists({test::playlistRow(u"p1"_s, true)});
        for (int k = 1; k <= categories; ++k) {
            const QString id = u"s"_s + QString::number(k);
            cat->vod.append(Category(id, u"Shelf "_s + QString::number(k)));
            for (int n = 0; n < k; ++n) cat->films[id].append(Movie(id + u'-' + QString::number(n), u"Film"_s));
        }
    }
    // The sweep's figures once it gave its final value (or failed to start).
    CatalogueStats finalStats() {
        auto& c = fx.container;
        EXPECT_TRUE(waitUntil([&] {
            const auto* v = c.read(movieCatalogueStatsProvider).value();
            return v && v->counted == v->categories.size();
        }));
        const auto* v = c.read(movieCatalogueStatsProvider).value();
        return v ? *v : CatalogueStats{};
    }
};

} // namespace

// Counting every category gives complete figures; categories that cannot be loaded give zero
// figures that do not claim to be complete.
TEST(CatalogueStatsCells, SweepResultAndFailedCategoryLoad) {
    const FigureCase cases[] = {
        {"every category counted", {}, 1 + 2 + 3 + 4 + 5 + 6 + 7, true},
        {"the category list fails", {u"vod"_s}, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StatsFixture f(7);
        f.cat->failing = c.failing;
        const CatalogueStats s = f.finalStats();
        EXPECT_EQ(s.total, c.total);
        EXPECT_EQ(s.complete, c.complete);
        if (c.complete) {
            EXPECT_EQ(s.forId(u"s3"_s), 3);
        }
    }
}

// Hiding a counted category lowers the figures at once, without counting again.
TEST(CatalogueStatsCells, HidingSubtractsWithoutARecount) {
    StatsFixture f(3);
    const CatalogueStats before = f.finalStats();
    ASSERT_EQ(before.total, 6);
    const int requests = f.cat->requested.size();
    f.fx.container.cell(hiddenVodCategoriesProvider).get().hide(u"s2"_s);
    const auto* after = f.fx.container.read(movieCatalogueStatsProvider).value();
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->total, 4);
    EXPECT_EQ(after->counted, 2);
    QCoreApplication::processEvents();
    EXPECT_EQ(f.cat->requested.size(), requests);
}

// In the all-playlists scope the single-playlist figures never come; the scope cell must not wait
// for them, counts the unfinished playlists itself and ends with every playlist known.
TEST(CatalogueStatsCells, AllPlaylistsScopeGetsItsFigures) {
    StatsFixture f(4);
    auto& c = f.fx.container;
    c.set(vodScopeProvider, Scope(kAllPlaylists));
    ASSERT_TRUE(waitUntil([&] {
        const auto* v = c.read(allPlaylistsMovieScopeProvider).value();
        return v && v->known == 1;
    }));
    const ScopeRecord scope = *c.read(allPlaylistsMovieScopeProvider).value();
    EXPECT_EQ(scope.lines, 1);
    EXPECT_EQ(scope.total, std::optional<qint64>(1 + 2 + 3 + 4));
    EXPECT_EQ(scopePercent(scope), std::nullopt);
    EXPECT_TRUE(c.read(movieCatalogueStatsProvider).isLoading());
}

// While something plays the scope shows what is stored and counts nothing.
TEST(CatalogueStatsCells, AllPlaylistsScopeCountsNothingWhilePlaying) {
    StatsFixture f(4);
    auto& c = f.fx.container;
    c.set(vodScopeProvider, Scope(kAllPlaylists));
    c.set(nowWatchingProvider, std::optional<NowWatching>(NowWatching{u"Film"_s, 1, u"p1"_s}));
    ASSERT_TRUE(waitUntil([&] { return c.read(allPlaylistsMovieScopeProvider).value() != nullptr; }));
    QCoreApplication::processEvents();
    const ScopeRecord scope = *c.read(allPlaylistsMovieScopeProvider).value();
    EXPECT_EQ(scope, (ScopeRecord{0, 1, 0.0, std::nullopt}));
    EXPECT_TRUE(f.cat->requested.isEmpty());

    c.set(nowWatchingProvider, std::optional<NowWatching>());
    ASSERT_TRUE(waitUntil([&] {
        const auto* v = c.read(allPlaylistsMovieScopeProvider).value();
        return v && v->known == 1;
    }));
}

// A provider pause ends the sweep with a snapshot; it starts again a minute later (the guard's
// resume time plus 30 s, at least 60 s) and finishes from where it stopped.
TEST(CatalogueStatsCells, PausedSweepRestartsAfterAMinute) {
    test::ScopedFakeClock clock;
    StatsFixture f(12);
    f.cat->failing = {u"films:s8"_s};
    f.cat->failure = std::make_exception_ptr(ProviderPausedException::of(GuardBlock::backgroundBudgetSpent));
    auto& c = f.fx.container;
    auto& sweep = c.cell(movieCatalogueSweepProvider);
    const auto settle = [&](const std::function<bool()>& done) {
        return waitUntil([&] {
            clock->advance(0);
            return done();
        });
    };
    (void)c.read(movieCatalogueStatsProvider);
    ASSERT_TRUE(settle([&] { return clock->nextDueInMs() == kSweepResumeFloorMs; }));
    const auto* paused = c.read(movieCatalogueStatsProvider).value();
    ASSERT_NE(paused, nullptr);
    EXPECT_FALSE(paused->complete);
    EXPECT_EQ(paused->total, 1 + 2 + 3 + 4 + 5 + 6 + 7);

    f.cat->failing.clear();
    const int builds = sweep.buildCount();
    clock->advance(kSweepResumeFloorMs - 1);
    (void)c.read(movieCatalogueStatsProvider);
    EXPECT_EQ(sweep.buildCount(), builds);
    clock->advance(1);
    ASSERT_TRUE(settle([&] {
        const auto* v = c.read(movieCatalogueStatsProvider).value();
        return v && v->complete && v->counted == 12;
    }));
    EXPECT_EQ(sweep.buildCount(), builds + 1);
    EXPECT_EQ(c.read(movieCatalogueStatsProvider).value()->total, 78);
    EXPECT_EQ(f.cat->requested.count(u"films:s1"_s), 1); // resumed, not started over
}

// Showing a category the sweep had left out counts it; hiding another restarts nothing.
TEST(CatalogueStatsCells, UnhidingACategoryRestartsTheSweep) {
    StatsFixture f(3);
    auto& c = f.fx.container;
    auto& hidden = c.cell(hiddenVodCategoriesProvider).get();
    hidden.hide(u"s2"_s);
    EXPECT_EQ(f.finalStats().total, 1 + 3);
    auto& sweep = c.cell(movieCatalogueSweepProvider);
    const int builds = sweep.buildCount();

    c.cell(hiddenVodCategoriesProvider).get().hide(u"s3"_s);
    EXPECT_EQ(f.finalStats().total, 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(sweep.buildCount(), builds);

    c.cell(hiddenVodCategoriesProvider).get().show(u"s2"_s);
    c.cell(hiddenVodCategoriesProvider).get().show(u"s3"_s);
    ASSERT_TRUE(waitUntil([&] {
        const auto* v = c.read(movieCatalogueStatsProvider).value();
        return v && v->forId(u"s2"_s) == 2;
    }));
    EXPECT_EQ(sweep.buildCount(), builds + 1);
    EXPECT_EQ(c.read(movieCatalogueStatsProvider).value()->total, 6);
}

namespace {

LiveChannel liveChannel(const QString& id, const std::optional<QString>& category, const QString& name = u"Ch"_s) {
    LiveChannel::Data d;
    d.streamId = id;
    d.name = name;
    d.categoryId = category;
    return LiveChannel(d);
}

} // namespace

// On the desktop every shown channel counts, also those without a category (in no category's
// count); dividers and hidden channels do not. Failures give figures that are not complete.
TEST(CatalogueStatsCells, LiveChannelCounts) {
    const FigureCase cases[] = {
        {"counted", {}, 3, true},
        {"the categories fail", {u"live"_s}, 0, false},
        {"the channels fail", {u"streams"_s}, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StatsFixture f(0);
        f.cat->live = {Category(u"news"_s, u"News"_s), Category(u"sport"_s, u"Sport"_s)};
        f.cat->channels = {liveChannel(u"1"_s, u"news"_s), liveChannel(u"2"_s, u"sport"_s),
                           liveChannel(u"3"_s, u"news"_s, u"===="_s), liveChannel(u"4"_s, std::nullopt),
                           liveChannel(u"5"_s, u"sport"_s)};
        f.cat->failing = c.failing;
        auto& container = f.fx.container;
        container.cell(hiddenChannelsProvider).get().hide(u"5"_s);
        ASSERT_TRUE(waitUntil([&] {
            const auto* v = container.read(liveCatalogueStatsProvider).value();
            return v && (!v->complete || v->counted == 2);
        }));
        const CatalogueStats s = *container.read(liveCatalogueStatsProvider).value();
        EXPECT_EQ(s.total, c.total);
        EXPECT_EQ(s.complete, c.complete);
        if (c.complete) {
            EXPECT_EQ(s.forId(u"news"_s), 1);
            EXPECT_EQ(s.forId(u"sport"_s), 1);
        }
    }
}

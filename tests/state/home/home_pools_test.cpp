/*
 * Checks which titles reach the home screen's film and series pools, in what order, and which
 * categories are asked for on the way. A fixture puts one fake catalogue behind the provider
 * container; a test fills it, sets what is hidden or suppressed, and then settles a provider. The
 * fake logs its requests, so a test can tell a category that was skipped from one that was read
 * and thrown away. The later tests cover the titles taken from other playlists: first the share
 * arithmetic and the reader, called directly, then a pool fed wholly by a second playlist.
 */
#include "state/home/HomePools.h"

#include "data/repositories/M3uContentRepository.h"
#include "fakes/FakeCatalogueRepository.h"
#include "state/CatalogueTestUtil.h"
#include "state/OtherPlaylistPanel.h"
#include "state/app/ContentCells.h"

#include <gtest/gtest.h>

using namespace tarvo;
using namespace tarvo::state;
using namespace Qt::StringLiterals;

namespace {

// An empty name becomes "Film " plus the id, so films with different ids also differ by name and
// cannot be taken for copies of one another. The category is the film's own and need not match the
// shelf a test puts it on.
Movie poolFilm(const QString& id, const QString& category, qint64 added = 0, const QString& name = {}) {
    Movie::Data d;
    d.streamId = id;
    d.name = name.isEmpty() ? u"Film "_s + id : name;
    d.categoryId = category;
    d.added = added;
    return Movie(d);
}

Series poolShow(const QString& id, const QString& category, qint64 modified = 0) {
    Series::Data d;
    d.seriesId = id;
    d.name = u"Show "_s + id;
    d.categoryId = category;
    d.lastModified = modified;
    return Series(d);
}

// Keeps the list's order, which the tests compare. A type other than Movie takes the `seriesId()`
// branch, and `if constexpr` drops the other branch, which would not compile for a type without
// that accessor.
template <typename T>
QStringList poolIds(const QList<T>& list) {
    QStringList out;
    for (const T& t : list) {
        if constexpr (std::is_same_v<T, Movie>) out << t.streamId();
        else out << t.seriesId();
    }
    return out;
}

struct PoolsFixture : test::CatalogueFixture {
    std::shared_ptr<test::FakeCatalogueRepository> cat = std::make_shared<test::FakeCatalogueRepository>();

    // `repo` and `cat` share one object, so what a test adds through `cat` is what the providers
    // read, and the request log can be checked afterwards. The adult set is fixed to the single id
    // "adult", which makes the outcome independent of how adult categories are detected by name.
    PoolsFixture() {
        repo = cat;
        setProfile(false);
        fx.setPlaylists({test::playlistRow(u"p1"_s, true)});
        fx.container.overrideWith(adultCategoryIdsProvider,
                                  [](Ref&, StreamSink<QSet<QString>> sink) { sink.push(QSet<QString>{u"adult"_s}); });
    }
};

} // namespace

// One ordinary category far larger than the pool: the pool stops at its cap inside that category
// and never asks for the next one.
TEST(HomePools, CapHoldsInsideOneHugeCategory) {
    PoolsFixture f;
    f.cat->vod = {Category(u"all"_s, u"Everything"_s), Category(u"more"_s, u"More"_s)};
    f.cat->seriesCats = f.cat->vod;
    // Ids count up from 0, so the last id shows where the cut fell: 4'000 films end at 3999 and
    // 10'000 series at 9999. 50'000 is above both caps, so neither pool can run out of titles
    // first.
    for (int n = 0; n < 50'000; ++n) {
        f.cat->films[u"all"_s].append(poolFilm(QString::number(n), u"all"_s));
        f.cat->shows[u"all"_s].append(poolShow(QString::number(n), u"all"_s));
    }
    f.cat->films[u"more"_s] = {poolFilm(u"m"_s, u"more"_s)};
    f.cat->shows[u"more"_s] = {poolShow(u"m"_s, u"more"_s)};

    const QList<Movie> films = f.settled(allMoviesProvider);
    ASSERT_EQ(films.size(), 4'000);
    EXPECT_EQ(films.last().streamId(), u"3999"_s);
    EXPECT_EQ(films.first().playlistId(), u"p1"_s);
    const QList<Series> shows = f.settled(allSeriesProvider);
    ASSERT_EQ(shows.size(), 10'000);
    EXPECT_EQ(shows.last().seriesId(), u"9999"_s);
    EXPECT_FALSE(f.cat->requested.contains(u"films:more"_s));
    EXPECT_FALSE(f.cat->requested.contains(u"series:more"_s));
}

// Fresh categories first (newest first, the short list lifetime), a title once from the first
// category that has it; adult, high-resolution and hidden categories and titles left out.
TEST(HomePools, FilmPoolLeavesOutWhatHomeNeverShows) {
    PoolsFixture f;
    f.cat->vod = {Category(u"n4k"_s, u"New 4K"_s),     Category(u"new"_s, u"New Releases"_s),
                  Category(u"lat"_s, u"Latest"_s),     Category(u"hid"_s, u"Hidden shelf"_s),
                  Category(u"xxx"_s, u"XXX Movies"_s), Category(u"dra"_s, u"Drama"_s)};
    f.cat->films[u"n4k"_s] = {poolFilm(u"k1"_s, u"n4k"_s)};
    // Listed oldest first on purpose: with `added` 10 and 20 the pool has to turn them round to
    // f2, f1.
    f.cat->films[u"new"_s] = {poolFilm(u"f1"_s, u"new"_s, 10), poolFilm(u"f2"_s, u"new"_s, 20)};
    // f1 comes a second time and must not be repeated. The category "lat" is neither adult nor
    // hidden, so a1 and u1 can be left out by their names alone.
    f.cat->films[u"lat"_s] = {poolFilm(u"f1"_s, u"lat"_s, 10), poolFilm(u"a1"_s, u"lat"_s, 5, u" (X) Night"_s),
                              poolFilm(u"u1"_s, u"lat"_s, 5, u"Dune 4K"_s)};
    f.cat->films[u"hid"_s] = {poolFilm(u"h1"_s, u"hid"_s)};
    f.cat->films[u"xxx"_s] = {poolFilm(u"x1"_s, u"xxx"_s)};
    // d2 sits on the Drama shelf but carries the category id "adult": the film's own category is
    // judged as well as the shelf it came from.
    f.cat->films[u"dra"_s] = {poolFilm(u"d1"_s, u"dra"_s), poolFilm(u"d2"_s, u"adult"_s)};
    // Has to come before the first read of the pool, because the test expects that the hidden
    // category is not even requested.
    f.fx.container.cell(hiddenVodCategoriesProvider).get().hide(u"hid"_s);

    // "new" gives f2 and f1, "lat" adds nothing new, and "dra" adds d1. The three left-out
    // categories are missing from the request log too, so they are dropped before their films are
    // read.
    EXPECT_EQ(poolIds(f.settled(allMoviesProvider)), (QStringList{u"f2"_s, u"f1"_s, u"d1"_s}));
    EXPECT_EQ(f.cat->requested, (QStringList{u"films:new"_s, u"films:lat"_s, u"films:dra"_s}));
    // The first request is for a fresh category and carries a lifetime of its own; the last is for
    // Drama, an ordinary one, and carries none.
    EXPECT_EQ(f.cat->requestedTtl.first(), std::optional<qint64>(1'200'000));
    EXPECT_EQ(f.cat->requestedTtl.last(), std::nullopt);
}

// The newest-series belt is built before the pool and keeps the 20 newest modified.
TEST(HomePools, NewestSeriesBeltIsCutAndReadFirst) {
    PoolsFixture f;
    // Drama is listed first, so the request order shows that the fresh category is moved ahead of
    // it.
    f.cat->seriesCats = {Category(u"dra"_s, u"Drama"_s), Category(u"new"_s, u"Newest"_s)};
    for (int n = 0; n < 30; ++n) f.cat->shows[u"new"_s].append(poolShow(u"n"_s + QString::number(n), u"new"_s, n));
    // Modified at 100, d1 is newer than the thirty others (0 to 29) but sits in an ordinary
    // category. The pool goes by category and puts it last; the belt goes by date and puts it
    // first, followed by n29 down to n11, which makes 1 + 19 = 20.
    f.cat->shows[u"dra"_s] = {poolShow(u"d1"_s, u"dra"_s, 100)};

    const QList<Series> pool = f.settled(allSeriesProvider);
    EXPECT_EQ(pool.size(), 31);
    EXPECT_EQ(pool.first().seriesId(), u"n29"_s);
    EXPECT_EQ(pool.last().seriesId(), u"d1"_s);
    const QStringList belt = poolIds(f.settled(recentSeriesProvider));
    ASSERT_EQ(belt.size(), 20);
    EXPECT_EQ(belt.first(), u"d1"_s);
    EXPECT_EQ(belt.last(), u"n11"_s);
    // Belt first (fresh, then ordinary), then the pool's own reading.
    EXPECT_EQ(f.cat->requested, (QStringList{u"series:new"_s, u"series:dra"_s, u"series:new"_s, u"series:dra"_s}));
}

// A suppressed key is "movie|playlist|id", so the p2 key in the second case leaves p1's film 900
// in the belt. Film 5, added at 10, comes after the three added at 50. Those three do not keep
// their catalogue order of 900, x9, 1200: the tie is settled as 1200, 900, x9.
TEST(HomePools, RecentlyAddedOrderAndSuppressedFilms) {
    const struct {
        QSet<QString> suppressed;
        QStringList belt;
    } cases[] = {
        {{}, {u"1200"_s, u"900"_s, u"x9"_s, u"5"_s}},
        {{u"movie|p1|1200"_s, u"movie|p2|900"_s}, {u"900"_s, u"x9"_s, u"5"_s}},
        // Every film suppressed: the whole pool rather than an empty belt.
        {{u"movie|p1|1200"_s, u"movie|p1|900"_s, u"movie|p1|x9"_s, u"movie|p1|5"_s},
         {u"1200"_s, u"900"_s, u"x9"_s, u"5"_s}},
    };
    // Each case gets a new fixture, so that the override is in place before the first read and no
    // belt from the case before is reused. The size of the suppressed set (0, 2 or 4) tells which
    // case failed.
    for (const auto& c : cases) {
        PoolsFixture f;
        f.fx.container.overrideValue(suppressedStreamIdsProvider, c.suppressed);
        f.cat->vod = {Category(u"dra"_s, u"Drama"_s)};
        f.cat->films[u"dra"_s] = {poolFilm(u"5"_s, u"dra"_s, 10), poolFilm(u"900"_s, u"dra"_s, 50),
                                  poolFilm(u"x9"_s, u"dra"_s, 50), poolFilm(u"1200"_s, u"dra"_s, 50)};
        EXPECT_EQ(poolIds(f.settled(recentlyAddedProvider)), c.belt) << c.suppressed.size();
    }
}

// The demo catalogue has no playlist: home shows none of it.
TEST(HomePools, DemoCatalogueGivesEmptyPools) {
    PoolsFixture f;
    // Removes the playlist the fixture's constructor set. The catalogue still has a film and a
    // series, so the empty request log shows that reading stops before the first request, not that
    // the titles were filtered out later.
    f.fx.setPlaylists({});
    f.cat->vod = {Category(u"dra"_s, u"Drama"_s)};
    f.cat->films[u"dra"_s] = {poolFilm(u"1"_s, u"dra"_s)};
    f.cat->seriesCats = f.cat->vod;
    f.cat->shows[u"dra"_s] = {poolShow(u"1"_s, u"dra"_s)};
    EXPECT_TRUE(f.settled(allMoviesProvider).isEmpty());
    EXPECT_TRUE(f.settled(allSeriesProvider).isEmpty());
    EXPECT_TRUE(f.cat->requested.isEmpty());
}

// The share is not a plain division. Four playlists give 250 films each, 1'000 together; one
// playlist alone gives 900 rather than 1'000, and forty give 120 each rather than 25, so the share
// is held between an upper and a lower bound.
TEST(HomePools, OtherPlaylistShares) {
    const HomeLimits normal = HomeLimits::forDevice(false);
    const HomeLimits low = HomeLimits::forDevice(true);
    const struct {
        HomeLimits limits;
        int playlists;
        // The first number is how many titles one playlist gives, the second how many of its fresh
        // categories are read for them; the next test uses the pair 250 and 2.
        std::pair<int, int> movies, series;
    } cases[] = {
        {normal, 1, {900, 8}, {700, 7}},
        {normal, 4, {250, 2}, {312, 2}},
        {normal, 40, {120, 2}, {80, 2}},
        {low, 1, {450, 5}, {250, 2}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(extraShareOfMovies(c.limits, c.playlists), c.movies) << c.playlists;
        EXPECT_EQ(extraShareOfSeries(c.limits, c.playlists), c.series) << c.playlists;
    }
}

// Four other playlists: one whose catalogue fails, one without a catalogue, two that each give
// their share of 250 films from the first 2 fresh categories and then ordinary ones, stopping
// inside the category that fills the share. The same film id in two playlists is two titles.
TEST(HomePools, OtherPlaylistsGiveTheirShare) {
    QHash<QString, std::shared_ptr<test::FakeCatalogueRepository>> repos;
    for (const QString& id : {u"c"_s, u"d"_s}) {
        auto r = std::make_shared<test::FakeCatalogueRepository>();
        r->vod = {Category(u"new"_s, u"New"_s), Category(u"lat"_s, u"Latest"_s), Category(u"add"_s, u"Added"_s)};
        for (int c = 1; c <= 3; ++c) r->vod.append(Category(u"r"_s + QString::number(c), u"Shelf"_s));
        // An id is the category id plus a running number, so "r149" is number 49 of category r1.
        for (const Category& cat : r->vod)
            for (int n = 0; n < 100; ++n)
                r->films[cat.categoryId()].append(poolFilm(cat.categoryId() + QString::number(n), cat.categoryId()));
        repos.insert(id, r);
    }
    // "a" throws, while "b" has no entry and yields a null pointer: two different ways of having
    // nothing to give, and neither may stop c and d. The lambda refers to `repos`, which therefore
    // has to outlive the awaited call.
    PlaylistRepoOf repoOf = [&repos](QString id) -> QCoro::Task<std::shared_ptr<ContentRepository>> {
        if (id == u"a"_s) throw std::runtime_error("no catalogue");
        co_return std::shared_ptr<ContentRepository>(repos.value(id));
    };
    QSet<QString> seen;
    const QList<Movie> films = test::await(extraPlaylistTitles<Movie>(
        {u"a"_s, u"b"_s, u"c"_s, u"d"_s}, repoOf, HiddenByPlaylist{}, HomeLimits::forDevice(false), &seen));
    // Each share is 100 from "new", 100 from "lat" and 50 from r1, which ends at r149. "add" is
    // the third fresh category and is passed over, as the request log confirms.
    ASSERT_EQ(films.size(), 500);
    EXPECT_EQ(films.at(249).playlistId(), u"c"_s);
    EXPECT_EQ(films.at(249).streamId(), u"r149"_s);
    EXPECT_EQ(films.at(250).playlistId(), u"d"_s);
    EXPECT_EQ(films.at(250).streamId(), u"new0"_s);
    EXPECT_EQ(repos[u"c"_s]->requested, (QStringList{u"films:new"_s, u"films:lat"_s, u"films:r1"_s}));
    // Keys join playlist and film id, so r149 of c does not use up r149 of d.
    EXPECT_TRUE(seen.contains(u"d|r149"_s));
}

// An M3U active playlist has no films: the pool comes from the other playlist's catalogue (on
// the loopback panel), each film bound to that playlist.
TEST(HomePools, M3uPlaylistTakesItsPoolFromTheOtherPlaylist) {
    test::CatalogueFixture f;
    f.setProfile(false);
    // Declared after the fixture it is built on, so it is destroyed before it.
    test::OtherPlaylistPanel other(f);
    f.fx.container.overrideWith(adultCategoryIdsProvider,
                                [](Ref&, StreamSink<QSet<QString>> sink) { sink.push(QSet<QString>{}); });
    f.fx.container.overrideWith(contentRepoForActivePlaylistProvider,
                                [](std::shared_ptr<Ref> ref) -> QCoro::Task<std::shared_ptr<ContentRepository>> {
                                    auto database = ref->read(appDatabaseProvider);
                                    std::shared_ptr<ContentRepository> out = std::make_shared<M3uContentRepository>(
                                        database.get(), u"http://127.0.0.1:9/list.m3u"_s, u"m3u:p1"_s);
                                    co_return out;
                                });
    const QList<Movie> films = f.settled(allMoviesProvider);
    ASSERT_EQ(films.size(), 16); // the panel's four categories of four films
    EXPECT_EQ(films.first().streamId(), u"1"_s);
    for (const Movie& m : films) EXPECT_EQ(m.playlistId(), u"p2"_s) << m.streamId().toStdString();
}

/*
 * Reads the film, category, detail and more-like cells from a provider container and compares what
 * they give with the requests a fake repository recorded. Each test first fills the fake's
 * categories and films, sets failures, hidden categories, scope or unlocking, and then reads a
 * cell until it has stopped loading. The first read starts the load, so whatever must shape that
 * load has to be in place before it. Results are mostly compared as id lists, which checks order
 * and duplicates as well as content. One test calls the bounded load directly to give it other
 * limits, and one puts a second playlist behind a fake panel.
 */
#include "state/vod/CatalogueLists.h"

#include "data/repositories/M3uContentRepository.h"
#include "data/repositories/ProviderHealth.h"
#include "fakes/FakeCatalogueRepository.h"
#include "state/CatalogueTestUtil.h"
#include "state/OtherPlaylistPanel.h"
#include "state/hidden/HiddenContent.h"
#include "state/scope/Scopes.h"

#include <gtest/gtest.h>

using namespace tarvo;
using namespace tarvo::state;
using namespace Qt::StringLiterals;
using tarvo::test::waitUntil;

namespace {

// An empty name becomes "Film " plus the id, so only tests that pass a name control what a
// name-based rule sees. No playlist id is set here; one found on a result was added by the code
// under test.
Movie film(const QString& id, const QString& category, qint64 added = 0, const QString& name = {}) {
    Movie::Data d;
    d.streamId = id;
    d.name = name.isEmpty() ? u"Film "_s + id : name;
    d.categoryId = category;
    d.added = added;
    return Movie(d);
}

// Keeps the list's order and its duplicates, so comparing the result also checks sorting and that
// titles are kept once.
QStringList filmIds(const QList<Movie>& list) {
    QStringList out;
    for (const Movie& m : list) out << m.streamId();
    return out;
}

// The adult ids of the active playlist, held loading until the test gives them.
const StateProvider<std::optional<QSet<QString>>> listsAdultIds{"listsAdultIds",
                                                                [](Ref&) { return std::optional<QSet<QString>>{}; }};

// `cat` and the base fixture's `repo` are the same object: tests arrange and inspect it through
// `cat`, while the container reaches it through `repo`.
struct ListsFixture : test::CatalogueFixture {
    std::shared_ptr<test::FakeCatalogueRepository> cat = std::make_shared<test::FakeCatalogueRepository>();

    // `kid` picks the profile before any cell is read. The one playlist, "p1", is the active one.
    explicit ListsFixture(bool kid = false) {
        repo = cat;
        setProfile(kid);
        fx.setPlaylists({test::playlistRow(u"p1"_s, true)});
        // The override watches listsAdultIds, so setting that cell runs it again. Without a value
        // it pushes nothing, which leaves the adult ids loading rather than empty.
        fx.container.overrideWith(adultCategoryIdsProvider, [](Ref& ref, StreamSink<QSet<QString>> sink) {
            if (const auto& ids = ref.watch(listsAdultIds)) sink.push(*ids);
        });
        // Starts with a known, empty set; otherwise every list that hides adult titles would wait
        // for the ids. A test that needs the loading state sets the cell back to no value.
        fx.container.set(listsAdultIds, std::optional<QSet<QString>>(QSet<QString>{}));
    }
    // `count` categories "c1".. of `each` films, ids "<category>-<n>".
    void catalogue(int count, int each) {
        // Categories count from 1 but films from 0: catalogue(2, 3) gives c1-0, c1-1, c1-2, c2-0,
        // c2-1 and c2-2.
        for (int c = 1; c <= count; ++c) {
            const QString id = u"c"_s + QString::number(c);
            cat->vod.append(Category(id, u"Shelf "_s + QString::number(c)));
            QList<Movie>& films = cat->films[id];
            for (int n = 0; n < each; ++n) films.append(film(id + u'-' + QString::number(n), id));
        }
    }
    // Waits for data or an error alike, so a test can look at a failure as well as at a list. The
    // reads inside the wait also start the load. The returned reference belongs to the container
    // and must not outlive the fixture.
    const AsyncValue<QList<Movie>>& moviesWhenSettled(const std::optional<QString>& key) {
        auto& c = fx.container;
        EXPECT_TRUE(waitUntil([&] { return !c.read(moviesForCategoryProvider, key).isLoading(); }));
        return c.read(moviesForCategoryProvider, key);
    }
};

} // namespace

// 40 categories of 500 films, none fresh: the first 30 are kept and fetched 8 at a time; the
// third batch brings 12,000 titles, so the load stops there and keeps the first 10,000.
TEST(CatalogueLists, AllTitlesLoadIsCappedInBatches) {
    ListsFixture f;
    f.catalogue(40, 500);
    const QList<Movie> all = f.settled(moviesForCategoryProvider, std::optional<QString>());
    ASSERT_EQ(all.size(), 10'000);
    // 24 requests are three batches of 8. Two batches bring 8,000 titles, still under the limit,
    // so a third is needed even though half of it is thrown away.
    EXPECT_EQ(f.cat->requested.size(), 24);
    EXPECT_EQ(f.cat->requested.first(), u"films:c1"_s);
    EXPECT_EQ(f.cat->requested.last(), u"films:c24"_s);
    EXPECT_EQ(f.cat->mostInFlight, 8);
    EXPECT_EQ(all.first().streamId(), u"c1-0"_s);
    // 20 categories of 500 fill the 10,000, so the films of c21 to c24 were fetched but none of
    // them is kept.
    EXPECT_EQ(all.last().streamId(), u"c20-499"_s);
    // The fake's films carry no playlist id, so "p1" shows that the load bound them to their
    // playlist.
    EXPECT_EQ(all.first().playlistId(), u"p1"_s);
}

// Calls cappedAll directly, without the cells, because the low-memory limits are chosen by the
// argument to forDevice. Two categories run at a time: the first pair brings 1,000 titles, the
// second 2,000, and the other 36 categories are never asked for.
TEST(CatalogueLists, LowMemoryLimitsStopAfterTheSecondPair) {
    ListsFixture f;
    f.catalogue(40, 500);
    auto repo = f.cat;
    // The repository is captured by value, so the function shares its ownership. The same function
    // is passed for both fetch parameters below, so both kinds of request land in one record.
    CategoryFetch<Movie> fetch = [repo](Category c) {
        ListOptions options;
        options.categoryId = c.categoryId();
        return repo->vodStreams(options);
    };
    const QList<Movie> all = test::await(cappedAll<Movie>(repo->vod, CappedLimits::forDevice(true), fetch, fetch));
    EXPECT_EQ(all.size(), 2'000);
    EXPECT_EQ(repo->requested, (QStringList{u"films:c1"_s, u"films:c2"_s, u"films:c3"_s, u"films:c4"_s}));
    EXPECT_EQ(repo->mostInFlight, 2);
}

// Fresh categories (whole words only) come first, one at a time, with the short list lifetime,
// newest first and cut to 300; a title seen there is not repeated by an ordinary category.
TEST(CatalogueLists, FreshCategoriesLeadAndTitlesAreKeptOnce) {
    ListsFixture f;
    // "Renewal" has "new" only inside a word and stands first in the list. It must still be
    // treated as ordinary and be read after "Newest Releases".
    f.cat->vod = {Category(u"r"_s, u"Renewal"_s), Category(u"n"_s, u"Newest Releases"_s)};
    // `added` equals n, so n300 is the newest of the 301 films and n0 the one that falls off the
    // end.
    for (int n = 0; n < 301; ++n) f.cat->films[u"n"_s].append(film(u"n"_s + QString::number(n), u"n"_s, n));
    // n300 repeats a kept fresh title and is dropped here, while n0 was cut there and so counts as
    // unseen. 300 fresh titles plus r1 and n0 make 302.
    f.cat->films[u"r"_s] = {film(u"n300"_s, u"r"_s), film(u"r1"_s, u"r"_s), film(u"n0"_s, u"r"_s)};
    const QStringList ids = filmIds(f.settled(moviesForCategoryProvider, std::optional<QString>()));
    ASSERT_EQ(ids.size(), 302);
    EXPECT_EQ(ids.first(), u"n300"_s);                        // newest first
    EXPECT_EQ(ids.at(299), u"n1"_s);                          // the 301st (oldest) fresh title is cut ...
    EXPECT_EQ(ids.mid(300), (QStringList{u"r1"_s, u"n0"_s})); // ... and comes from the ordinary one
    EXPECT_EQ(f.cat->requested, (QStringList{u"films:n"_s, u"films:r"_s}));
    EXPECT_EQ(f.cat->requestedTtl.first(), std::optional<qint64>(1'200'000));
    // The ordinary category passes no lifetime of its own.
    EXPECT_EQ(f.cat->requestedTtl.last(), std::nullopt);
    EXPECT_EQ(f.cat->mostInFlight, 1);
}

// A provider refusal reaches the cell as an error with its message, not as an empty catalogue;
// one failing category among answering ones only drops that category.
TEST(CatalogueLists, ProviderErrorsReachTheCell) {
    const struct {
        const char* name;
        QSet<QString> failing;
        std::optional<QString> key;
        int expectedTitles; // -1: an error
    } cases[] = {
        {"the category list fails", {u"vod"_s}, std::nullopt, -1},
        {"the chosen category fails", {u"films:c1"_s}, u"c1"_s, -1},
        {"every category of the bounded load fails", {u"films:c1"_s, u"films:c2"_s, u"films:c3"_s}, std::nullopt, -1},
        {"one category of a batch fails", {u"films:c2"_s}, std::nullopt, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new fixture for each case, so that no cell holds a result from the case before.
        ListsFixture f;
        // Three categories of two films: with c2 failing, the films of c1 and c3 remain, which is
        // the 4 in the last case.
        f.catalogue(3, 2);
        f.cat->failing = c.failing;
        const auto& state = f.moviesWhenSettled(c.key);
        if (c.expectedTitles < 0) {
            ASSERT_TRUE(state.hasError());
            EXPECT_TRUE(state.error.contains(u"Wrong user name or password"_s)) << state.error.toStdString();
        } else {
            ASSERT_TRUE(state.hasData()) << state.error.toStdString();
            EXPECT_EQ(state.value()->size(), c.expectedTitles);
        }
    }
    // The category cell must report the failure too, not only the film list built on it.
    ListsFixture f;
    f.cat->failing = {u"vod"_s};
    auto& c = f.fx.container;
    ASSERT_TRUE(waitUntil([&] { return !c.read(movieCategoriesProvider).isLoading(); }));
    EXPECT_TRUE(c.read(movieCategoriesProvider).hasError());
}

// While the adult category ids are still loading nobody knows which titles are adult: none are
// shown until they are known.
TEST(CatalogueLists, AdultIdsStillLoadingHideTitles) {
    ListsFixture f;
    f.cat->vod = {Category(u"night"_s, u"Night shelf"_s), Category(u"day"_s, u"Day shelf"_s)};
    f.cat->films[u"night"_s] = {film(u"1"_s, u"night"_s)};
    f.cat->films[u"day"_s] = {film(u"2"_s, u"day"_s)};
    auto& c = f.fx.container;
    // Takes back the empty set the fixture gave. This has to come before the first reads, or the
    // lists would settle with nothing known as adult.
    c.set(listsAdultIds, std::optional<QSet<QString>>());
    const std::optional<QString> night(u"night"_s), day(u"day"_s);
    (void)c.read(moviesForCategoryProvider, night);
    (void)c.read(moviesForCategoryProvider, day);
    QCoreApplication::processEvents();
    // This wait is meant to run out: after 200 ms the list must still be loading. A null value
    // below means there is no data at all, which differs from an empty list.
    EXPECT_FALSE(waitUntil([&] { return !c.read(moviesForCategoryProvider, night).isLoading(); }, 200));
    EXPECT_EQ(c.read(moviesForCategoryProvider, night).value(), nullptr);

    // The same cells now settle without being invalidated. The night shelf is adult itself and
    // ends empty, while the day shelf keeps its film.
    c.set(listsAdultIds, std::optional<QSet<QString>>(QSet<QString>{u"night"_s}));
    EXPECT_TRUE(f.settled(moviesForCategoryProvider, night).isEmpty());
    EXPECT_EQ(filmIds(f.settled(moviesForCategoryProvider, day)), QStringList{u"2"_s});
}

// 600 films of which 550 carry an adult tag: while adult content is hidden no profile's list
// falls open (a kid's never could; a grown-up's locked list once got the tagged films back).
TEST(CatalogueLists, AListThatHidesAdultContentNeverFallsOpen) {
    // Only the unlocked grown-up gets all 600 films; unlocking changes nothing for a kid.
    const struct {
        bool kid;
        bool unlocked;
        qsizetype expected;
    } cases[] = {{false, false, 50}, {true, false, 50}, {false, true, 600}, {true, true, 50}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kid ? "kid" : "grown-up") + (c.unlocked ? ", unlocked" : ", locked"));
        ListsFixture f(c.kid);
        if (c.unlocked) markAdultUnlocked(f.fx.container);
        f.cat->vod = {Category(u"m"_s, u"Mixed"_s)};
        // The set of adult category ids stays empty in this test, so the tag in the name is all
        // that marks a film. 600 less the 550 tagged ones leaves 50.
        for (int n = 0; n < 600; ++n)
            f.cat->films[u"m"_s].append(film(QString::number(n), u"m"_s, 0, n < 550 ? u"[X] Tagged"_s : u"Plain"_s));
        EXPECT_EQ(f.settled(moviesForCategoryProvider, std::optional<QString>(u"m"_s)).size(), c.expected);
        // Without a category the films come through the bounded load, which must apply the same
        // rule as the single category above.
        EXPECT_EQ(f.settled(moviesForCategoryProvider, std::optional<QString>()).size(), c.expected);
    }
}

// The active p1 has "100" Drama (film a) and "101" Adults XXX (film x); p2's panel has "101"
// Comedy (films 1, 5, 9, 13) and "102" Adults XXX (2, 6, 10, 14). Each playlist's titles are
// judged by that playlist's own adult categories: p1's "101" hides none of p2's comedies, and
// p2's adult "102" stays hidden when p2 is the scope, whatever the active playlist holds.
TEST(CatalogueLists, EachPlaylistIsJudgedByItsOwnAdultCategories) {
    // Both sides are sorted before comparing, because this test is about which titles are shown
    // and not about their order.
    const auto sorted = [](QStringList l) {
        l.sort();
        return l;
    };
    // Ids are written as playlist and stream id, since the two playlists reuse category ids and a
    // bare id would not show whose title it is.
    const QStringList comedies{u"p2:1"_s, u"p2:5"_s, u"p2:9"_s, u"p2:13"_s};
    const QStringList p2Adult{u"p2:2"_s, u"p2:6"_s, u"p2:10"_s, u"p2:14"_s};
    const struct {
        const char* name;
        bool kid;
        bool unlocked;
        bool allPlaylists;
        std::optional<QString> category;
        QStringList expected;
    } cases[] = {
        {"grown-up, all playlists", false, false, true, {}, QStringList{u"p1:a"_s} + comedies},
        {"kid, all playlists", true, false, true, {}, QStringList{u"p1:a"_s} + comedies},
        {"unlocked, all playlists", false, true, true, {}, QStringList{u"p1:a"_s, u"p1:x"_s} + comedies + p2Adult},
        {"grown-up, p2", false, false, false, {}, comedies},
        {"kid, p2", true, false, false, {}, comedies},
        {"unlocked, p2", false, true, false, {}, comedies + p2Adult},
        {"grown-up, p2's adult category", false, false, false, u"102"_s, {}},
        {"kid, p2's adult category", true, false, false, u"102"_s, {}},
        {"unlocked, p2's adult category", false, true, false, u"102"_s, p2Adult},
        {"grown-up, p2's comedies", false, false, false, u"101"_s, comedies},
    };
    // One app per profile (the second playlist's panel is slow to stand up); its scope and category
    // change between reads as the user changes them.
    const struct {
        bool kid;
        bool unlocked;
    } profiles[] = {{false, false}, {true, false}, {false, true}};
    for (const auto& profile : profiles) {
        ListsFixture f(profile.kid);
        test::OtherPlaylistPanel other(f);
        // The panel's category answer is replaced so that "101" means something different in each
        // playlist. Judging p2 by p1's set would hide its comedies and let "102" through.
        other.panel.addFault(
            "get_vod_categories",
            test::PanelFault::withBody(R"([{"category_id":"101","category_name":"Comedy","parent_id":0},)"
                                       R"({"category_id":"102","category_name":"Adults XXX","parent_id":0}])"));
        f.cat->vod = {Category(u"100"_s, u"Drama"_s), Category(u"101"_s, u"Adults XXX"_s)};
        f.cat->films[u"100"_s] = {film(u"a"_s, u"100"_s)};
        f.cat->films[u"101"_s] = {film(u"x"_s, u"101"_s)};
        // This names p1's adult category only. Nothing in the test marks p2's "102", so that has
        // to be found from p2's own categories.
        f.fx.container.set(listsAdultIds, std::optional<QSet<QString>>(QSet<QString>{u"101"_s}));
        if (profile.unlocked) markAdultUnlocked(f.fx.container);
        for (const auto& c : cases) {
            // Each case runs in the app with its own profile: four for the locked grown-up, three
            // for the kid and three for the unlocked grown-up. A new case whose pair is not in
            // `profiles` would be skipped without failing.
            if (c.kid != profile.kid || c.unlocked != profile.unlocked) continue;
            SCOPED_TRACE(c.name);
            f.fx.container.set(vodScopeProvider, c.allPlaylists ? Scope(kAllPlaylists) : Scope(u"p2"_s));
            QStringList shown;
            // A title that lost its playlist id would appear as ":1" and fail the comparison.
            for (const Movie& m : f.settled(moviesForCategoryProvider, c.category))
                shown << m.playlistId().value_or(QString()) + u':' + m.streamId();
            EXPECT_EQ(sorted(shown), sorted(c.expected));
        }
    }
}

TEST(CatalogueLists, HiddenAndAllPlaylistsCategoryGiveEmptyLists) {
    ListsFixture f;
    f.catalogue(2, 3);
    auto& c = f.fx.container;
    // Hidden before the first read. Asking for the hidden category by id gives an empty list and
    // not an error.
    c.cell(hiddenVodCategoriesProvider).get().hide(u"c1"_s);
    EXPECT_TRUE(f.settled(moviesForCategoryProvider, std::optional<QString>(u"c1"_s)).isEmpty());
    EXPECT_EQ(filmIds(f.settled(moviesForCategoryProvider, std::optional<QString>(u"c2"_s))).size(), 3);
    const QList<Category> visible = f.settled(movieCategoriesProvider);
    ASSERT_EQ(visible.size(), 1);
    EXPECT_EQ(visible.first().categoryId(), u"c2"_s);

    // c2 has just given three films under p1 alone, so the empty answer below comes from the scope
    // and not from hiding.
    c.set(vodScopeProvider, Scope(kAllPlaylists));
    EXPECT_TRUE(f.settled(moviesForCategoryProvider, std::optional<QString>(u"c2"_s)).isEmpty());
    // The all-titles view merges the scope's playlists, bound to theirs; the hidden category stays out.
    const QList<Movie> merged = f.settled(moviesForCategoryProvider, std::optional<QString>());
    EXPECT_EQ(filmIds(merged), (QStringList{u"c2-0"_s, u"c2-1"_s, u"c2-2"_s}));
    EXPECT_EQ(merged.first().playlistId(), u"p1"_s);
}

TEST(CatalogueLists, DetailCells) {
    ListsFixture f;
    f.catalogue(1, 1);
    auto& c = f.fx.container;
    const TitleKey bound{u"c1-0"_s, u"p1"_s};
    ASSERT_TRUE(waitUntil([&] { return !c.read(movieInfoProvider, bound).isLoading(); }));
    ASSERT_TRUE(c.read(movieInfoProvider, bound).hasData());
    EXPECT_EQ(c.read(movieInfoProvider, bound).value()->playlistId(), u"p1"_s);

    // The failure is set only after the first key has settled. The next key has no playlist id and
    // is therefore a different cell entry, which loads anew instead of answering with the film
    // already held.
    f.cat->failing = {u"info"_s};
    const TitleKey other{u"c1-0"_s, std::nullopt};
    ASSERT_TRUE(waitUntil([&] { return !c.read(movieInfoProvider, other).isLoading(); }));
    EXPECT_TRUE(c.read(movieInfoProvider, other).error.contains(u"Wrong user name or password"_s));

    // A plain fixture without any playlist: there is nothing to ask, and the cell must settle with
    // its own message instead of loading for ever.
    test::CatalogueFixture none;
    none.fx.setPlaylists({});
    const TitleKey key{u"1"_s, std::nullopt};
    ASSERT_TRUE(waitUntil([&] { return !none.fx.container.read(movieInfoProvider, key).isLoading(); }));
    EXPECT_EQ(none.fx.container.read(movieInfoProvider, key).error, u"No playlist for this title"_s);
}

namespace {

QStringList titleIds(const QList<CatalogueTitle>& list) {
    QStringList out;
    for (const CatalogueTitle& t : list) out << catalogueTitleId(t);
    return out;
}

// The list starts with the title itself, so it holds count + 1 entries and the cell has to drop
// the first. The others are series, which checks that a film's suggestions may be of the other
// kind.
QList<CatalogueTitle> related(int count) {
    QList<CatalogueTitle> out{film(u"self"_s, u"c1"_s)};
    for (int n = 0; n < count; ++n) out.append(Series(u"r"_s + QString::number(n), u"Related"_s));
    return out;
}

} // namespace

// Related titles come first and never the title itself; the category tops the list up to 12.
TEST(CatalogueLists, MoreLikeFillsFromRelatedThenCategory) {
    // With 13 related titles r12 is cut and the category is not read at all. With a blank name the
    // same 13 are on offer but must not be used, so only the category's two films appear.
    const struct {
        const char* name;
        int relatedCount;
        QString titleName;
        std::optional<QString> categoryId;
        std::optional<QString> playlistId;
        QStringList expected;
        bool categoryRead;
    } cases[] = {
        {"enough related titles",
         13,
         u"Film"_s,
         u"c1"_s,
         std::nullopt,
         {u"r0"_s, u"r1"_s, u"r2"_s, u"r3"_s, u"r4"_s, u"r5"_s, u"r6"_s, u"r7"_s, u"r8"_s, u"r9"_s, u"r10"_s, u"r11"_s},
         false},
        {"a blank name reads only the category", 13, u"  "_s, u"c1"_s, std::nullopt, {u"c1-0"_s, u"c1-1"_s}, true},
        {"no category", 2, u"Film"_s, std::nullopt, std::nullopt, {u"r0"_s, u"r1"_s}, false},
        {"related then the owning playlist's category",
         1,
         u"Film"_s,
         u"c1"_s,
         u"p1"_s,
         {u"r0"_s, u"c1-0"_s, u"c1-1"_s},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ListsFixture f;
        f.catalogue(1, 2);
        // The category also contains the title itself, so it must be left out of that source too.
        f.cat->films[u"c1"_s].prepend(film(u"self"_s, u"c1"_s));
        const QList<CatalogueTitle> answer = related(c.relatedCount);
        f.fx.container.overrideValue(
            franchiseSiblingsProvider,
            FranchiseSiblings([answer](QString, QString, bool) -> QCoro::Task<QList<CatalogueTitle>> {
                // A lambda coroutine keeps its captures in the lambda and not in its own frame.
                // QCoro tasks start at once, so `answer` is read before the call returns; a
                // suspension placed ahead of this line would make it depend on the lambda still
                // being alive.
                co_return QList<CatalogueTitle>(answer);
            }));
        const MoreLikeArgs args{u"self"_s, c.categoryId, c.titleName, c.playlistId};
        EXPECT_EQ(titleIds(f.settled(moreLikeMovieProvider, args)), c.expected);
        // Checks the request as well as the result, since a needless category read would not show
        // in the titles.
        EXPECT_EQ(f.cat->requested.contains(u"films:c1"_s), c.categoryRead);
    }
}

// With a playlist id, the cinema category still reads the cinema rail; a category hidden in the
// owning playlist gives only the related titles.
TEST(CatalogueLists, MoreLikeSourcesOfAPlaylistsTitle) {
    ListsFixture f;
    f.catalogue(1, 2);
    auto& c = f.fx.container;
    c.overrideWith(cinemaRailProvider, [](std::shared_ptr<Ref>) -> QCoro::Task<QList<Movie>> {
        co_return QList<Movie>{film(u"cinema"_s, {})};
    });
    // The empty title name leaves the related titles out, so the answer shows the category source
    // alone.
    const MoreLikeArgs cinema{u"self"_s, kCinemaSelectionId, {}, u"p1"_s};
    EXPECT_EQ(titleIds(f.settled(moreLikeMovieProvider, cinema)), QStringList{u"cinema"_s});

    c.cell(hiddenVodCategoriesProvider).get().hide(u"c1"_s);
    const MoreLikeArgs hiddenThere{u"self"_s, u"c1"_s, {}, u"p1"_s};
    EXPECT_TRUE(f.settled(moreLikeMovieProvider, hiddenThere).isEmpty());
    // Covers both halves of the test: neither the cinema selection nor the hidden category sent a
    // film request to the repository.
    EXPECT_TRUE(f.cat->requested.isEmpty());
}

// ProviderHealth is shared by the whole process, so it is reset before the first check and again
// after the last one that needs the mark. Otherwise p1 could look down to another test.
TEST(CatalogueLists, ProviderDownAndPlainM3uCells) {
    ProviderHealth::reset();
    ListsFixture f;
    auto& c = f.fx.container;
    EXPECT_EQ(c.read(vodProviderIsDownProvider), std::nullopt);
    ProviderHealth::markDown(u"p1"_s);
    // The cell already holds its first answer. Invalidating it makes the next read look at the
    // mark without relying on the mark to notify it.
    c.invalidate(vodProviderIsDownProvider);
    ASSERT_TRUE(c.read(vodProviderIsDownProvider).has_value());
    EXPECT_EQ(c.read(vodProviderIsDownProvider)->id, u"p1"_s);
    // p1 is still marked down here, so the missing value comes from the scope alone.
    c.set(vodScopeProvider, Scope(kAllPlaylists));
    EXPECT_EQ(c.read(vodProviderIsDownProvider), std::nullopt);
    ProviderHealth::reset();
    // An Xtream catalogue has films and series.
    c.set(vodScopeProvider, Scope());
    (void)f.settled(movieCategoriesProvider);
    // No value can also mean that nothing is known yet. The categories are settled first so that
    // this reads as a real answer.
    EXPECT_EQ(c.read(vodPlaylistWithoutVodProvider), std::nullopt);

    test::CatalogueFixture m3u;
    m3u.fx.setPlaylists({test::playlistRow(u"p1"_s, true)});
    // Puts a real M3U repository over the container's own database in place of the fake. The test
    // stores no films or series in it.
    m3u.fx.container.overrideWith(contentRepoForActivePlaylistProvider,
                                  [](std::shared_ptr<Ref> ref) -> QCoro::Task<std::shared_ptr<ContentRepository>> {
                                      auto database = ref->read(appDatabaseProvider);
                                      std::shared_ptr<ContentRepository> out = std::make_shared<M3uContentRepository>(
                                          database.get(), u"http://127.0.0.1:9/list.m3u"_s, u"m3u:p1"_s);
                                      co_return out;
                                  });
    auto& mc = m3u.fx.container;
    (void)mc.read(contentRepoForActivePlaylistProvider);
    // The cell may have no value until the repository has loaded, so it is polled instead of read
    // once.
    ASSERT_TRUE(waitUntil([&] { return mc.read(vodPlaylistWithoutVodProvider).has_value(); }));
    EXPECT_EQ(mc.read(vodPlaylistWithoutVodProvider)->id, u"p1"_s);
}

/*
 * Checks the places a missing poster is taken from: an external poster service, the active
 * playlist's own information and its search index. The external tests run against a local fake
 * server with a short time limit, and a gate bounds how many look-ups go at once. The information
 * tests use a fake repository handed over by a state cell, so a test can start without one and
 * supply it later. The title tests fill an in-memory index and compare names and years. In the
 * tested cases a source that finds nothing or fails settles on none instead of an error.
 */
#include "state/vod/PosterFallbackCells.h"

#include "data/search/SearchIndexBuilder.h"
#include "data/search/SearchSummary.h"
#include "fakes/FakeContentRepository.h"
#include "fakes/FakePosterService.h"
#include "state/CatalogueTestUtil.h"
#include "state/app/ContentCells.h"
#include "state/prefs/CatalogRefresh.h"
#include "support/Async.h"

#include <QNetworkAccessManager>

#include <gtest/gtest.h>

using namespace tarvo;
using namespace tarvo::state;
using namespace tarvo::test;
using namespace Qt::StringLiterals;

namespace {

// The repository the active playlist has; none until a test gives one.
const StateProvider<std::shared_ptr<ContentRepository>> testActiveRepo{
    "testActiveRepo", [](Ref&) { return std::shared_ptr<ContentRepository>(); }};

Movie film(const QString& id, const QString& name, std::optional<QString> poster, std::optional<QString> backdrop) {
    Movie::Data d;
    d.streamId = id;
    d.name = name;
    d.poster = std::move(poster);
    d.backdrop = std::move(backdrop);
    return Movie(std::move(d));
}

Series show(const QString& id, const QString& name, std::optional<QString> cover, std::optional<QString> backdrop) {
    Series::Data d;
    d.seriesId = id;
    d.name = name;
    d.cover = std::move(cover);
    d.backdrop = std::move(backdrop);
    return Series(std::move(d));
}

// Members are destroyed in reverse order, so the container goes first, while the network manager
// and fake server used by its poster service still exist.
class PosterFallbackCells : public ::testing::Test {
protected:
    FakePosterService fake;
    QNetworkAccessManager network;
    std::shared_ptr<FakeContentRepository> repo = std::make_shared<FakeContentRepository>();
    Container container;

    PosterFallbackCells() {
        container.overrideValue(
            posterServiceProvider,
            std::shared_ptr<const PosterService>(std::make_shared<PosterService>(network, fake.baseUrl(), 500)));
        container.overrideWith(contentRepoForActivePlaylistProvider,
                               [](std::shared_ptr<Ref> ref) -> QCoro::Task<std::shared_ptr<ContentRepository>> {
                                   // Watching instead of reading makes this cell run again when
                                   // giveRepo sets the repository, and the fallback cells follow
                                   // it.
                                   std::shared_ptr<ContentRepository> out = ref->watch(testActiveRepo);
                                   co_return out;
                               });
    }
    void giveRepo() { container.set(testActiveRepo, std::shared_ptr<ContentRepository>(repo)); }

    // The cell's settled answer.
    template <typename K>
    std::optional<QString> answer(const Family<K, FutureProvider<std::optional<QString>>>& family, const K& key) {
        auto& cell = container.cell(family, key);
        EXPECT_TRUE(waitUntil([&] { return cell.get().hasData(); }));
        const auto* value = cell.get().value();
        return value ? *value : std::nullopt;
    }
};

} // namespace

TEST_F(PosterFallbackCells, ExternalPosterIsAskedOncePerTitleAndKindForTheRun) {
    fake.addPoster("Heat", false, "http://img/heat.jpg");
    const ExternalPosterArgs heat{false, u"Heat"_s};
    EXPECT_EQ(answer(externalPosterProvider, heat), u"http://img/heat.jpg"_s);
    EXPECT_EQ(answer(externalPosterProvider, heat), u"http://img/heat.jpg"_s);
    EXPECT_EQ(answer(externalPosterProvider, ExternalPosterArgs{true, u"Heat"_s}), std::nullopt)
        << "a series of that name is another key";
    // The film is asked for once and its second answer comes from the cell; the series of the same
    // name is the second request.
    EXPECT_EQ(fake.lookups(), 2);

    // A title the service did not know stays unknown for the run: tiles never ask again.
    fake.addPoster("Heat", true, "http://img/heat-series.jpg");
    EXPECT_EQ(answer(externalPosterProvider, ExternalPosterArgs{true, u"Heat"_s}), std::nullopt);
    EXPECT_EQ(answer(externalPosterProvider, ExternalPosterArgs{false, u"H"_s}), std::nullopt);
    // Still 2: the series already found missing is not asked for again, and the one-letter title
    // never reaches the service.
    EXPECT_EQ(fake.lookups(), 2);
}

TEST_F(PosterFallbackCells, ExternalLookupsRunSideBySideAndATimeOutGivesNone) {
    FakeResponse slow = FakeResponse::json(R"({"url":"http://img/late.jpg"})");
    slow.delayBeforeHeadersMs = 1500; // longer than the client's 0.5 s limit
    fake.answerAll(slow);
    // Both cells are started before either is waited for; waiting on the first would hide whether
    // the second had to queue behind it.
    auto& first = container.cell(externalPosterProvider, ExternalPosterArgs{false, u"First"_s});
    auto& second = container.cell(externalPosterProvider, ExternalPosterArgs{false, u"Second"_s});
    (void)first.get();
    (void)second.get();
    ASSERT_TRUE(waitUntil([&] { return fake.lookups() == 2; })) << "the gate lets both go at once";
    EXPECT_TRUE(second.get().isLoading());

    fake.answerAll(FakeResponse::json(R"({"url":"http://img/third.jpg"})"));
    EXPECT_EQ(answer(externalPosterProvider, ExternalPosterArgs{false, u"First"_s}), std::nullopt) << "timed out";
    EXPECT_EQ(answer(externalPosterProvider, ExternalPosterArgs{false, u"Second"_s}), std::nullopt) << "timed out";
    EXPECT_EQ(answer(externalPosterProvider, ExternalPosterArgs{false, u"Third"_s}), u"http://img/third.jpg"_s);
    EXPECT_EQ(container.read(posterGateProvider)->holders(), 0) << "every slot given back, time-outs too";
    // Drops the kept connections and lets Qt process their closing before the server stops.
    network.clearConnectionCache();
    QCoreApplication::processEvents();
    fake.stop();
}

TEST(PosterGate, SixRunAtOnceAndTheOthersStartInArrivalOrderAsSlotsFree) {
    Container cells;
    const auto gate = cells.read(posterGateProvider);
    // One end signal for each task. The task gets a copy, and setting the element in the vector
    // releases that copy, so copies share their state.
    std::vector<OneShot> ends(10);
    QList<int> started;
    std::vector<QCoro::Task<int>> tasks;
    for (int i = 0; i < 10; ++i)
        tasks.push_back(gate->run<int>([i, &ends, &started]() -> QCoro::Task<int> {
            // The coroutine is an inner lambda without captures whose values come in as
            // parameters. Parameters are copied into the coroutine frame, whereas captures stay in
            // the lambda object, which may be gone when the task resumes after co_await.
            return [](int n, OneShot end, QList<int>* log) -> QCoro::Task<int> {
                log->append(n);
                co_await end;
                co_return n;
            }(i, ends[i], &started);
        }));
    QCoreApplication::processEvents();
    EXPECT_EQ(started, (QList<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(gate->holders(), 6);
    EXPECT_EQ(gate->waiting(), 4);
    // With six slots taken, ending 3 frees one and 6 takes it. Ending 0, 1, 2, 4, 5 and 6 below
    // then frees all six, enough for 7, 8 and 9, whose start order is checked.
    ends[3].set();
    ASSERT_TRUE(waitUntil([&] { return started.size() == 7; }));
    EXPECT_EQ(started.last(), 6) << "the first waiter";
    for (int i : {0, 1, 2, 4, 5, 6}) ends[i].set();
    ASSERT_TRUE(waitUntil([&] { return started.size() == 10; }));
    EXPECT_EQ(started.mid(7), (QList<int>{7, 8, 9}));
    for (int i : {7, 8, 9}) ends[i].set();
    ASSERT_TRUE(waitUntil([&] { return gate->holders() == 0; }));
    EXPECT_EQ(gate->waiting(), 0);
}

TEST_F(PosterFallbackCells, InformationCoverThenBackdropAtBackgroundPriority) {
    // Film 1 has both pictures, so its answer shows that the poster goes before the backdrop;
    // series 9 has only a backdrop to fall back on.
    repo->movieInfos.insert(u"1"_s, film(u"1"_s, u"Up"_s, u"http://p/up.jpg"_s, u"http://b/up.jpg"_s));
    repo->movieInfos.insert(u"2"_s, film(u"2"_s, u"Cars"_s, u""_s, u"http://b/cars.jpg"_s));
    repo->movieInfos.insert(u"3"_s, film(u"3"_s, u"Bare"_s, std::nullopt, u""_s));
    repo->seriesInfos.insert(u"9"_s, show(u"9"_s, u"Dark"_s, std::nullopt, u"http://b/dark.jpg"_s));

    EXPECT_EQ(answer(moviePosterFallbackProvider, u"1"_s), std::nullopt) << "no repository yet";
    giveRepo();
    // The cell follows the repository: once there is one it asks.
    EXPECT_TRUE(waitUntil([&] { return answer(moviePosterFallbackProvider, u"1"_s) == u"http://p/up.jpg"_s; }));
    const struct {
        QString id;
        std::optional<QString> expected;
    } films[] = {{u"2"_s, u"http://b/cars.jpg"_s}, {u"3"_s, std::nullopt}, {u"404"_s, std::nullopt}};
    for (const auto& c : films) EXPECT_EQ(answer(moviePosterFallbackProvider, c.id), c.expected) << c.id.toStdString();
    EXPECT_EQ(answer(seriesPosterFallbackProvider, u"9"_s), u"http://b/dark.jpg"_s);

    repo->failing.insert(u"seriesInfo"_s);
    // Series 10 has a cover, so the absent answer can come only from the failing read. Series 9
    // was answered before the failure was switched on.
    repo->seriesInfos.insert(u"10"_s, show(u"10"_s, u"Lost"_s, u"http://p/lost.jpg"_s, std::nullopt));
    EXPECT_EQ(answer(seriesPosterFallbackProvider, u"10"_s), std::nullopt) << "a failing provider gives none";

    // An empty list would let the loop below pass without checking a single priority.
    ASSERT_FALSE(repo->infoPriorities.isEmpty());
    for (const FetchPriority p : repo->infoPriorities) EXPECT_EQ(p, FetchPriority::background);
    EXPECT_EQ(fake.lookups(), 0);
}

TEST_F(PosterFallbackCells, SharedItemKeepsItsCoverOnlyWhileItsNameMatches) {
    giveRepo();
    // The film and the series share the id 5, so the kind in the key has to pick the right one.
    // Spelling is ignored: with case, spaces and punctuation dropped, as posterMatchKey does, "Up!
    // (2009)" and "UP 2009" both become up2009. Cars does not match, so the poster now stored
    // under its id is withheld.
    repo->movieInfos.insert(u"5"_s, film(u"5"_s, u"Up! (2009)"_s, u"http://p/up.jpg"_s, std::nullopt));
    repo->seriesInfos.insert(u"5"_s, show(u"5"_s, u"Severance"_s, std::nullopt, u"http://b/sev.jpg"_s));
    const struct {
        const char* what;
        SharePosterArgs key;
        std::optional<QString> expected;
    } cases[] = {
        {"same name, other spelling", {u"movie"_s, u"5"_s, u"UP 2009"_s}, u"http://p/up.jpg"_s},
        {"the id now holds another film", {u"movie"_s, u"5"_s, u"Cars"_s}, std::nullopt},
        {"series backdrop", {u"series"_s, u"5"_s, u"severance"_s}, u"http://b/sev.jpg"_s},
        {"unknown kind", {u"clip"_s, u"5"_s, u"Up 2009"_s}, std::nullopt},
        {"no id", {u"movie"_s, u""_s, u"Up 2009"_s}, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(answer(sharePosterProvider, c.key), c.expected) << c.what;
    // The film is asked for twice, once for each name in its key, and the series once.
    EXPECT_EQ(repo->infoPriorities.size(), 3) << "an unknown kind or a missing id asks nothing";
    EXPECT_EQ(posterMatchKey(u"Amélie: Part 2!"_s), u"amliepart2"_s);
}

namespace {

Movie indexedFilm(const QString& id, const QString& name, std::optional<QString> poster) {
    Movie::Data d;
    d.streamId = id;
    d.name = name;
    d.poster = std::move(poster);
    return Movie(std::move(d));
}

// The active playlist "p1" over an in-memory database whose search index holds a few films and
// a series; `ready()` stamps the index as freshly built.
struct TitlePosterFixture {
    CatalogueFixture cat;
    std::shared_ptr<db::AppDatabase> database;

    TitlePosterFixture() {
        cat.fx.setPlaylists({playlistRow(u"p1"_s, true)});
        database = cat.fx.container.read(appDatabaseProvider);
        // Three films are named Heat: two with different years and a poster each, and one with
        // neither, so year matching and the need for a poster are both put to the test.
        std::vector<db::SearchIndexRow> rows;
        for (const Movie& m :
             {indexedFilm(u"1"_s, u"Heat (1986)"_s, u"http://p/heat86.jpg"_s),
              indexedFilm(u"2"_s, u"Heat (1995)"_s, u"http://p/heat95.jpg"_s),
              indexedFilm(u"3"_s, u"Heat"_s, std::nullopt), indexedFilm(u"4"_s, u"Heat 2"_s, u"http://p/heat2.jpg"_s),
              indexedFilm(u"5"_s, u"Up"_s, u"http://p/up.jpg"_s)})
            rows.push_back(*search::indexRowOf(u"p1"_s, m));
        Series::Data dark;
        dark.seriesId = u"9"_s;
        dark.name = u"Dark"_s;
        dark.cover = u"http://p/dark.jpg"_s;
        rows.push_back(*search::indexRowOf(u"p1"_s, Series(std::move(dark))));
        await(database->searchIndexInsert(rows));
    }
    // The index counts as ready once both entries are stored, the built mark and the current
    // version. A test that has read a cell before this bumps the refresh tick afterwards, so that
    // the cell looks again.
    void ready() {
        await(database->putCache(search::builtKey(u"p1"_s), u"1"_s));
        await(database->putCache(search::verKey(u"p1"_s), search::kIndexVersion));
    }
    std::optional<QString> poster(const Family<QString, FutureProvider<std::optional<QString>>>& family,
                                  const QString& title) {
        auto& cell = cat.fx.container.cell(family, title);
        EXPECT_TRUE(waitUntil([&] { return cell.get().hasData(); }));
        const auto* value = cell.get().value();
        return value ? *value : std::nullopt;
    }
};

} // namespace

TEST(PosterTitleMatch, SearchTextDropsTagsAndBracketedYears) {
    const struct {
        QString title;
        QString text;
    } cases[] = {
        {u"Heat (1995)"_s, u"Heat"_s},
        {u"  The   Thing  (1982) "_s, u"The Thing"_s},
        {u"Blade Runner 2049"_s, u"Blade Runner 2049"_s}, // a year that is not bracketed stays
        {u"Up (1850) [4K]"_s, u"Up"_s},                   // not a year: dropped with the other brackets
    };
    for (const auto& c : cases) EXPECT_EQ(posterSearchText(c.title), c.text) << c.title.toStdString();
}

TEST(PosterTitleMatch, BestIndexedMatchWithAPosterOnceTheIndexIsReady) {
    TitlePosterFixture f;
    // The rows are already there, so the absent answer shows that rows alone do not make the index
    // usable. This has to be read before ready().
    EXPECT_EQ(f.poster(catalogPosterByTitleProvider, u"Heat (1995)"_s), std::nullopt) << "the index is not ready";
    f.ready();
    f.cat.fx.container.bump(catalogueRefreshTickProvider); // as a finished build does
    EXPECT_TRUE(waitUntil(
        [&] { return f.poster(catalogPosterByTitleProvider, u"Heat (1995)"_s) == u"http://p/heat95.jpg"_s; }));

    const struct {
        QString title;
        std::optional<QString> poster;
    } films[] = {
        {u"Heat (1986)"_s, u"http://p/heat86.jpg"_s},
        {u"Heat 2"_s, u"http://p/heat2.jpg"_s},
        {u"Heat (2001)"_s, std::nullopt}, // no copy of that year
        {u"Dark"_s, std::nullopt},        // a series, not a film
        {u"U"_s, std::nullopt},           // too short to look up
    };
    // Heat (2001) stays without a poster although three rows are named Heat: 1986 and 1995 are the
    // wrong years, and the undated one has no poster.
    for (const auto& c : films)
        EXPECT_EQ(f.poster(catalogPosterByTitleProvider, c.title), c.poster) << c.title.toStdString();
    EXPECT_EQ(f.poster(catalogSeriesPosterByTitleProvider, u"Dark"_s), u"http://p/dark.jpg"_s);
    // Up is in the index with a poster, but as a film, so the series look-up ignores it.
    EXPECT_EQ(f.poster(catalogSeriesPosterByTitleProvider, u"Up"_s), std::nullopt);
}

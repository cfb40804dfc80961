// Mood results over a fake catalogue, a loopback TMDB suggestion feed and a scripted title
// search, on the fake clock.
#include "state/search/MoodResults.h"

#include "../CatalogueTestUtil.h"
#include "fakes/FakeCatalogueRepository.h"
#include "support/FakeClock.h"
#include "support/FakeHttpServer.h"
#include "support/QtPrinters.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>

#include <gtest/gtest.h>

using namespace tarvo;
using namespace tarvo::state;
using namespace Qt::Literals::StringLiterals;

namespace {

// Rating, year, poster and added time are set only for a non-default argument, so leaving one out
// builds a title that lacks the field, not one holding zero or empty text. The tests for missing
// years and missing artwork depend on that. Without a name the film is called "Film " plus its id.
Movie moodFilm(const QString& id, const QString& category, double rating = 0, const QString& year = {},
               bool poster = true, qint64 added = 0, const QString& name = {}) {
    Movie::Data d;
    d.streamId = id;
    d.name = name.isEmpty() ? u"Film "_s + id : name;
    d.categoryId = category;
    if (rating > 0) d.rating = rating;
    if (!year.isEmpty()) d.year = year;
    if (poster) d.poster = u"http://127.0.0.1:9/"_s + id + u".jpg"_s;
    if (added > 0) d.added = added;
    return Movie(d);
}

// Follows the same rule as moodFilm: a rating of 0 or cover=false leaves the field unset.
Series moodShow(const QString& id, const QString& category, double rating = 0, bool cover = true,
                const QString& name = {}) {
    Series::Data d;
    d.seriesId = id;
    d.name = name.isEmpty() ? u"Show "_s + id : name;
    d.categoryId = category;
    if (rating > 0) d.rating = rating;
    if (cover) d.cover = u"http://127.0.0.1:9/"_s + id + u".jpg"_s;
    return Series(d);
}

// Turns a result list into short keys that can be compared in one expectation. A film's key is "m"
// plus its id and a series' key "s" plus its id, so the series with id "s1" shows up as "ss1".
QStringList moodKeys(const QList<CatalogueTitle>& titles) {
    QStringList keys;
    for (const auto& t : titles) keys << moodResultKey(t);
    return keys;
}

// Holds the adult category ids for a test. MoodFixture feeds it into adultCategoryIdsProvider, so
// a test changes the ids with container.set instead of loading them from anywhere. It starts as an
// empty set.
const StateProvider<QSet<QString>> moodAdultIds{"moodAdultIds", [](Ref&) { return QSet<QString>{}; }};

// The suggestion feed: "results" per query text, or one answer for every query.
struct MoodFeed {
    test::FakeHttpServer server;
    // Guards the answers below, because the route handler reads them on the server's threads while
    // suggest() writes them from the test.
    std::mutex mutex;
    std::map<std::string, std::string> byQuery;
    // When set, it is returned whatever the query and byQuery is ignored. The tests assign it
    // before the first lookup.
    std::optional<test::FakeResponse> override;
    // Declared last, so it goes first: the handler threads end before the members they read.
    test::FakeHttpServer::StopGuard stopFirst{server};

    MoodFeed() {
        server.route("/api/tmdb-search.php", [this](const test::RecordedRequest& req) {
            std::lock_guard lock(mutex);
            if (override) return *override;
            // A query nobody registered gets an empty "results" list, so a test that skips
            // suggest() sees a working feed with nothing to offer, not a failing one.
            const auto it = byQuery.find(req.param("q"));
            return test::FakeResponse::json(it == byQuery.end() ? R"({"results":[]})" : it->second);
        });
    }
    // The key must be the text exactly as it arrives in the "q" parameter. For the input "  dark "
    // that is "dark", and a wish such as "funny movies 90s" is registered whole.
    void suggest(const std::string& q, const QJsonArray& results) {
        std::lock_guard lock(mutex);
        byQuery[q] = QJsonDocument(QJsonObject{{u"results"_s, results}}).toJson(QJsonDocument::Compact).toStdString();
    }
};

// The year and type fields are present in every object built here, the year possibly as empty
// text. Entries with missing or odd fields are written by hand in FeedQueryAndAnswerFields.
QJsonObject moodSuggestion(const QString& title, const QString& year = {}, bool series = false) {
    return {{u"title"_s, title}, {u"year"_s, year}, {u"type"_s, series ? u"series"_s : u"movie"_s}};
}

// Replaces the outside inputs of the mood results: the catalogue, the adult ids, the suggestion
// feed and the title search. A test fills cat, feed and the searchable lists first and then calls
// results(), since a computed result is kept and later changes to the data would not show.
struct MoodFixture : test::CatalogueFixture {
    test::ScopedFakeClock clock;
    std::shared_ptr<test::FakeCatalogueRepository> cat = std::make_shared<test::FakeCatalogueRepository>();
    MoodFeed feed;
    QNetworkAccessManager network;
    // What the title search knows, and every word it was asked for.
    QList<Movie> searchableFilms;
    QList<Series> searchableShows;
    QStringList searched;

    MoodFixture() {
        // The base fixture hands out repo as the catalogue, and a test can still reset it after
        // construction, as the "no repository" case does. The cat pointer stays usable for filling
        // data and for checking the requests made.
        repo = cat;
        setProfile(false);
        fx.setPlaylists({test::playlistRow(u"p1"_s, true)});
        auto& c = fx.container;
        // Watching moodAdultIds, instead of copying its value here, lets a test set the ids after
        // the fixture has been built.
        c.overrideWith(adultCategoryIdsProvider,
                       [](Ref& ref, StreamSink<QSet<QString>> sink) { sink.push(ref.watch(moodAdultIds)); });
        // Points the real feed service at the loopback server, so request building, parsing and
        // the timeout are all exercised.
        c.overrideValue(moodTmdbServiceProvider, std::make_shared<const MoodTmdbService>(
                                                     network, QString::fromStdString(feed.server.baseUrl())));
        MoodTitleSearch search;
        // Both lookups append to the same searched list, so a word asked for films and for series
        // appears there twice.
        search.movies = [this](QString word) { return find(searchableFilms, word); };
        search.series = [this](QString word) { return find(searchableShows, word); };
        c.overrideValue(moodTitleSearchProvider, search);
    }

    // The known titles are taken by value, so the coroutine works on its own copy. Only the title
    // is lowercased, not the word, so callers must pass lower case: "alien" finds "Alien", while
    // "Alien" would find nothing. A part of the name is enough, which is how "horror" finds
    // "Horror Express". Words without a match are recorded too.
    template <typename T>
    QCoro::Task<QList<T>> find(QList<T> known, QString word) {
        searched << word;
        QList<T> found;
        for (const T& t : known)
            if (t.name().toLower().contains(word)) found.append(t);
        co_return found;
    }

    // Reads the provider until it stops loading and returns its list. An error state fails the
    // test here, so a caller expecting an empty list also proves that no error came out. The same
    // text and scope form the same key, so a second call can return the kept result.
    QList<CatalogueTitle> results(const QString& raw, SmartScope scope = SmartScope::any) {
        auto& c = fx.container;
        const SmartSearchKey key{raw, scope};
        EXPECT_TRUE(test::waitUntil([&] {
            // Advancing by zero lets the fake clock do its work without moving time, so waiting
            // uses up neither the keep time nor the feed timeout.
            clock->advance(0);
            return !c.read(smartSearchResultsProvider, key).isLoading();
        }));
        const auto& state = c.read(smartSearchResultsProvider, key);
        EXPECT_FALSE(state.hasError()) << state.error.toStdString();
        return state.value() ? *state.value() : QList<CatalogueTitle>{};
    }
};

TEST(MoodResults, PureRules) {
    const std::pair<const char*, const char*> titles[] = {
        {"The Dark Knight (2008)", "dark knight"},
        {"EN - The Matrix", "matrix"},
        {"|FR| - Amélie [4K]", "am lie"},
        {"|FR| Amélie", "fr am lie"},
        {"Spider-Man: No Way Home", "spider man no way home"},
        {"Theodore", "theodore"},
        {"(2019)", ""},
    };
    // A leading article goes only as a whole word, so "Theodore" keeps its start. A tag like
    // "|FR|" is dropped when a dash follows, otherwise its letters stay as "fr". An accented
    // letter becomes a space, which turns "Amélie" into "am lie", and a title made only of a
    // bracketed year ends up empty.
    for (const auto& [title, key] : titles)
        EXPECT_EQ(tmdbNormTitle(QString::fromUtf8(title)), QString::fromUtf8(key)) << title;

    // Both ends of the range count and surrounding spaces are ignored. A full date is refused
    // although it starts with a year inside the range, and so is a missing year. Without an upper
    // bound, any year from the lower one on passes.
    EXPECT_TRUE(moodYearOk(u" 1995 "_s, 1990, 1999));
    EXPECT_TRUE(moodYearOk(u"1990"_s, 1990, 1999));
    EXPECT_FALSE(moodYearOk(u"2000"_s, 1990, 1999));
    EXPECT_FALSE(moodYearOk(u"1995-06-01"_s, 1990, 1999));
    EXPECT_FALSE(moodYearOk(std::nullopt, 1990, 1999));
    EXPECT_TRUE(moodYearOk(u"2024"_s, 2020, std::nullopt));

    // The title word: the left-over text, else the first genre whose name is safe to search.
    const std::pair<const char*, std::optional<QString>> words[] = {
        {"kids", std::nullopt},         {"cartoons for kids", u"cartoons"_s}, {"sci-fi", std::nullopt},
        {"horror", u"horror"_s},        {"kids comedy", u"comedy"_s},         {"new", std::nullopt},
        {"romcom drama", u"romance"_s},
    };
    // In "kids comedy" the first genre is passed over and "comedy" is searched. In "cartoons for
    // kids" the left-over text wins. "kids", "sci-fi" and "new" give no word, so no title search
    // follows from them.
    for (const auto& [raw, word] : words)
        EXPECT_EQ(moodTitleWord(interpretSmartQuery(QString::fromUtf8(raw))), word) << raw;
}

TEST(MoodResults, InterleavingTakesFilmAndSeriesInTurnUpToForty) {
    const auto make = [](int films, int shows) {
        // Films and series get the same numeric ids on purpose: only the key prefix tells m0 from
        // s0.
        QList<Movie> f;
        QList<Series> s;
        for (int i = 0; i < films; ++i) f << moodFilm(QString::number(i), u"c"_s);
        for (int i = 0; i < shows; ++i) s << moodShow(QString::number(i), u"c"_s);
        return moodInterleave(f, s);
    };
    const QStringList few = moodKeys(make(30, 5));
    ASSERT_EQ(few.size(), 35);
    EXPECT_EQ(few.mid(0, 4), (QStringList{u"m0"_s, u"s0"_s, u"m1"_s, u"s1"_s}));
    // Five pairs fill positions 0 to 9, ending with s4 at 9. After that the series have run out
    // and the films follow without gaps, up to 35 in all.
    EXPECT_EQ(few.mid(9, 3), (QStringList{u"s4"_s, u"m5"_s, u"m6"_s}));
    const QStringList many = moodKeys(make(40, 40));
    ASSERT_EQ(many.size(), 40);
    // Forty places hold twenty pairs, m0 with s0 up to m19 with s19, so the remaining 20 films and
    // 20 series are cut.
    EXPECT_EQ(many.last(), u"s19"_s);
}

TEST(MoodResults, CategoriesArePickedByGenreTermsAndScanRules) {
    const QList<Category> all{
        Category(u"1"_s, u"Kids & Family"_s), Category(u"2"_s, u"Horror"_s),     Category(u"3"_s, u"Horror 4K"_s),
        Category(u"4"_s, u"Cartoons"_s),      Category(u"5"_s, u"XXX Adults"_s), Category(u"6"_s, u"Sci Fi Classics"_s),
        Category(u"7"_s, u"Hidden Horror"_s), Category(u"8"_s, u"Drama"_s),
    };
    HiddenByPlaylist hidden;
    // Hidden ids are stored per playlist, so category 7 drops out only because "p1" is also the
    // playlist passed to the picker below.
    hidden.byPlaylist[u"p1"_s] = {u"7"_s};
    // The two filters hold the same adult id and differ only in visibility, so any difference in
    // the picks comes from that setting.
    const MoodAdultFilter hiddenAdult{AdultVisibility::hidden, {u"5"_s}};
    const MoodAdultFilter shownAdult{AdultVisibility::visible, {u"5"_s}};
    const auto ids = [&](const char* raw, const MoodAdultFilter& adult) {
        QStringList out;
        for (const Category& c :
             moodPickCategories(all, interpretSmartQuery(QString::fromUtf8(raw)), hidden, u"p1"_s, adult))
            out << c.categoryId();
        return out;
    };
    // One genre can match several names: "kids" picks "Kids & Family" as well as "Cartoons".
    EXPECT_EQ(ids("kids", hiddenAdult), (QStringList{u"1"_s, u"4"_s}));
    EXPECT_EQ(ids("scary", hiddenAdult), (QStringList{u"2"_s})) << "no high-resolution, no hidden category";
    EXPECT_EQ(ids("sci-fi", hiddenAdult), (QStringList{u"6"_s}));
    EXPECT_EQ(ids("erotic horror", shownAdult), (QStringList{u"5"_s})) << "an adult wish scans adult ids only";
    // A wish without a genre takes the whole list apart from 3, the 4K category, and 7, the hidden
    // one. Category 5 is included only because adult content is visible here; the next check loses
    // it.
    EXPECT_EQ(ids("new", shownAdult), (QStringList{u"1"_s, u"2"_s, u"4"_s, u"5"_s, u"6"_s, u"8"_s}));
    EXPECT_EQ(ids("top rated", hiddenAdult), (QStringList{u"1"_s, u"2"_s, u"4"_s, u"6"_s, u"8"_s}));
    // While the ids are still loading the name keeps an adult category out.
    EXPECT_EQ(ids("new", MoodAdultFilter{}), (QStringList{u"1"_s, u"2"_s, u"4"_s, u"6"_s, u"8"_s}));
}

// Runs moodGather on its own with ten categories of 130 films each, so the sizes of the groups can
// be read from the total.
TEST(MoodResults, GatheringAsksFourAtATimeAndStopsPastTheCap) {
    test::ScopedFakeClock clock;
    auto cat = std::make_shared<test::FakeCatalogueRepository>();
    QList<Category> categories;
    for (int c = 1; c <= 10; ++c) {
        const QString id = u"c"_s + QString::number(c);
        categories << Category(id, id);
        for (int n = 0; n < 130; ++n) cat->films[id] << moodFilm(id + u'-' + QString::number(n), id);
    }
    // One failing request in the first group must cost only its own titles, not the whole
    // gathering.
    cat->failing = {u"films:c2"_s};
    // The fetch holds its own shared pointer to the catalogue and asks for one category per call,
    // which makes each call one entry in cat->requested.
    MoodCategoryFetch<Movie> fetch = [cat](Category c) {
        ListOptions options;
        options.categoryId = c.categoryId();
        return cat->vodStreams(options);
    };
    auto task = moodGather<Movie>(categories, fetch);
    QList<Movie> got;
    bool done = false;
    auto run = [&]() -> QCoro::Task<> {
        got = co_await std::move(task);
        done = true;
    }();
    ASSERT_TRUE(test::waitUntil([&] {
        clock->advance(0);
        return done;
    }));
    // 390 titles after the first group (one request failed), 910 after the second: stop.
    EXPECT_EQ(got.size(), 7 * 130);
    // Two groups of four were asked, the failed request included. Categories c9 and c10 are not
    // requested, because the cap is checked between groups.
    EXPECT_EQ(cat->requested.size(), 8);
    EXPECT_EQ(cat->mostInFlight, 4);
    EXPECT_EQ(got.first().streamId(), u"c1-0"_s);
    // Titles keep the order of the categories. The 130 films of c1 fill positions 0 to 129 and c2
    // adds nothing, so c3 starts at 130.
    EXPECT_EQ(got.at(130).streamId(), u"c3-0"_s);
}

// A genre wish scans the genre's categories, searches its name as a title, keeps the owned
// suggestions first (once), puts titles without artwork last and interleaves films and series.
TEST(MoodResults, GenreWishMergesCategoriesTitleSearchAndSuggestions) {
    MoodFixture f;
    f.cat->vod = {Category(u"h"_s, u"Horror"_s), Category(u"d"_s, u"Drama"_s)};
    f.cat->seriesCats = {Category(u"sh"_s, u"Horror Series"_s)};
    // Film 2 has the best rating in this category but no poster, so it tests that artwork
    // outweighs rating.
    f.cat->films[u"h"_s] = {moodFilm(u"1"_s, u"h"_s, 6.0), moodFilm(u"2"_s, u"h"_s, 8.0, {}, false),
                            moodFilm(u"3"_s, u"h"_s, 7.0, {}, true, 0, u"Alien"_s)};
    // A decoy: with 9.9 this film would outrank the other scanned films if the drama category were
    // scanned.
    f.cat->films[u"d"_s] = {moodFilm(u"9"_s, u"d"_s, 9.9)};
    f.cat->shows[u"sh"_s] = {moodShow(u"s1"_s, u"sh"_s, 5.0)};
    // Film 3 is both in the horror category and known to the title search, so it reaches the
    // results by two ways and must still appear once.
    f.searchableFilms = {moodFilm(u"20"_s, u"x"_s, 4.0, {}, true, 0, u"Horror Express"_s),
                         moodFilm(u"3"_s, u"h"_s, 7.0, {}, true, 0, u"Alien"_s)};
    f.feed.suggest("horror", {moodSuggestion(u"Alien"_s, u"1979"_s), moodSuggestion(u"1917"_s), moodSuggestion(u"Up"_s),
                              moodSuggestion(u"Unknown Thing"_s)});

    const QStringList keys = moodKeys(f.results(u"horror"_s));
    // The films come to m3 (owned suggestion), m1 (6.0), m20 (4.0) and m2 (no poster). The only
    // series, ss1, takes the second place when the two lists are interleaved.
    EXPECT_EQ(keys, (QStringList{u"m3"_s, u"ss1"_s, u"m1"_s, u"m20"_s, u"m2"_s}));
    EXPECT_FALSE(f.cat->requested.contains(u"films:d"_s));
    // "1917" and "Up" are never looked up; the genre name and the two other suggestions are.
    QStringList searched = f.searched;
    searched.sort();
    EXPECT_EQ(searched, (QStringList{u"alien"_s, u"horror"_s, u"horror"_s, u"unknown thing"_s}));
}

// At most 20 owned suggestions, in the feed's order, a title matched twice listed once.
TEST(MoodResults, OwnedSuggestionsAreCappedAtTwenty) {
    MoodFixture f;
    // "Title 00" is put in here and again by the loop, giving 26 suggestions for 25 films. The
    // repeat must not use up one of the twenty places.
    QJsonArray suggestions{moodSuggestion(u"Title 00"_s)};
    for (int n = 0; n < 25; ++n) {
        // Two digits keep each name from being part of another. Without the padding, a search for
        // "title 1" would also find "title 10" to "title 19".
        const QString name = u"Title %1"_s.arg(n, 2, 10, QChar(u'0'));
        f.searchableFilms << moodFilm(QString::number(n), u"x"_s, 0, {}, true, 0, name);
        suggestions.append(moodSuggestion(name));
    }
    f.feed.suggest("classics", suggestions);
    const QStringList keys = moodKeys(f.results(u"classics"_s));
    ASSERT_EQ(keys.size(), 20);
    EXPECT_EQ(keys.first(), u"m0"_s);
    // If the repeated suggestion were counted twice, m0 would stand here again and the list would
    // end at m18.
    EXPECT_EQ(keys.at(1), u"m1"_s);
    EXPECT_EQ(keys.last(), u"m19"_s);
}

// A wish of films in the Series view stays films only; the year range drops titles without a
// readable year, while owned suggestions are kept whatever their year.
TEST(MoodResults, ScopeAndYearRange) {
    MoodFixture f;
    f.cat->vod = {Category(u"c"_s, u"Comedy"_s)};
    f.cat->seriesCats = {Category(u"sc"_s, u"Comedy"_s)};
    // Only films 1 and 4 fit the nineties: 2 is from 2004, 3 has no year, and " 1999 " is the last
    // year allowed once its spaces are trimmed.
    f.cat->films[u"c"_s] = {moodFilm(u"1"_s, u"c"_s, 5, u"1994"_s), moodFilm(u"2"_s, u"c"_s, 6, u"2004"_s),
                            moodFilm(u"3"_s, u"c"_s, 7), moodFilm(u"4"_s, u"c"_s, 8, u" 1999 "_s)};
    f.searchableFilms = {moodFilm(u"7"_s, u"x"_s, 1, u"2010"_s, true, 0, u"Mask"_s)};
    f.feed.suggest("funny movies 90s", {moodSuggestion(u"Mask"_s)});
    // The suggestion from 2010 leads, then m4 with rating 8 comes before m1 with 5. The word
    // "movies" in the wish overrides the series scope passed in.
    EXPECT_EQ(moodKeys(f.results(u"funny movies 90s"_s, SmartScope::series)), (QStringList{u"m7"_s, u"m4"_s, u"m1"_s}));
    // The series category "sc" matches the genre too, so this shows that it was left out before
    // any request, not filtered afterwards.
    EXPECT_FALSE(std::any_of(f.cat->requested.cbegin(), f.cat->requested.cend(),
                             [](const QString& r) { return r.startsWith(u"series:"); }));
}

// A new or top wish scans every category; the adult ones stay out while adult content is
// hidden, even when their titles far outnumber the others.
TEST(MoodResults, NewAndTopWishesKeepAdultCategoriesOutWhileHidden) {
    for (const char* raw : {"new", "top rated", "newest films"}) {
        SCOPED_TRACE(raw);
        MoodFixture f;
        f.cat->vod = {Category(u"x"_s, u"XXX Adults"_s), Category(u"a"_s, u"Action"_s)};
        // The adult films are better rated and have later added times than the action films, so
        // they would fill the top of the list under either order if they got in.
        for (int n = 0; n < 600; ++n)
            f.cat->films[u"x"_s] << moodFilm(u"x"_s + QString::number(n), u"x"_s, 9.0, {}, true, 2'000'000 + n);
        for (int n = 0; n < 10; ++n)
            f.cat->films[u"a"_s] << moodFilm(u"a"_s + QString::number(n), u"a"_s, 5.0, {}, true, 1'000 + n);
        f.fx.container.set(moodAdultIds, QSet<QString>{u"x"_s});
        const QStringList keys = moodKeys(f.results(QString::fromUtf8(raw)));
        EXPECT_EQ(keys.size(), 10);
        // Action film ids start with "a" and adult ones with "x", so their keys start with "ma"
        // and "mx".
        EXPECT_TRUE(std::all_of(keys.cbegin(), keys.cend(), [](const QString& k) { return k.startsWith(u"ma"); }))
            << keys.join(u',').toStdString();
        // The adult category must not even be fetched. Filtering its 600 titles afterwards would
        // let them count towards the gathering cap and push others out.
        EXPECT_FALSE(f.cat->requested.contains(u"films:x"_s));
    }
}

TEST(MoodResults, AdultWishNeedsAdultContentShown) {
    MoodFixture f;
    // Names and ids are set against each other: "Night" is adult by id only, "Erotic Thrillers" by
    // name only.
    f.cat->vod = {Category(u"x"_s, u"Night"_s), Category(u"a"_s, u"Erotic Thrillers"_s)};
    f.cat->films[u"x"_s] = {moodFilm(u"1"_s, u"x"_s)};
    f.cat->films[u"a"_s] = {moodFilm(u"2"_s, u"a"_s)};
    f.fx.container.set(moodAdultIds, QSet<QString>{u"x"_s});
    EXPECT_TRUE(f.results(u"xxx"_s).isEmpty());
    // While adult content is hidden the wish ends before the catalogue records any request.
    EXPECT_TRUE(f.cat->requested.isEmpty());

    markAdultUnlocked(f.fx.container);
    // The same wish is computed again after unlocking, without waiting for the keep time. Only the
    // category listed by id is scanned, so film 2 stays out.
    EXPECT_EQ(moodKeys(f.results(u"xxx"_s)), (QStringList{u"m1"_s}));
}

// Without a catalogue, or when the catalogue fails, the result is an empty list, not an error.
TEST(MoodResults, MissingOrFailingCatalogueGivesAnEmptyList) {
    const struct {
        const char* name;
        bool noRepository;
        bool repositoryFails;
        QSet<QString> failing;
    } cases[] = {
        {"no repository", true, false, {}},
        {"the repository fails", false, true, {}},
        {"both category lists fail", false, false, {u"vod"_s, u"series"_s}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MoodFixture f;
        // "scary" would match this category and find film 1, so an empty list below can come only
        // from the failure being tested.
        f.cat->vod = {Category(u"h"_s, u"Horror"_s)};
        f.cat->films[u"h"_s] = {moodFilm(u"1"_s, u"h"_s)};
        f.cat->failing = c.failing;
        // Done after the fixture has been built, as its constructor sets repo to the fake
        // catalogue.
        if (c.noRepository) f.repo = nullptr;
        if (c.repositoryFails)
            f.fx.container.overrideWith(contentRepoForActivePlaylistProvider,
                                        [](std::shared_ptr<Ref>) -> QCoro::Task<std::shared_ptr<ContentRepository>> {
                                            throw std::runtime_error("no source");
                                        });
        EXPECT_TRUE(f.results(u"scary"_s).isEmpty());
    }
}

// The feed failing in any way leaves the results to the categories and the title search.
TEST(MoodResults, FeedFailuresGiveNoSuggestions) {
    const struct {
        const char* name;
        test::FakeResponse answer;
    } cases[] = {
        {"status 500", test::FakeResponse::json(R"({"results":[{"title":"Alien"}]})", 500)},
        {"not an object", test::FakeResponse::json(R"([{"title":"Alien"}])")},
        {"results not a list", test::FakeResponse::json(R"({"results":{"title":"Alien"}})")},
        {"not JSON", test::FakeResponse::text("Alien")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MoodFixture f;
        // The film has the title used in the bad answers, so reading one of them too leniently
        // would bring up "m3".
        f.searchableFilms = {moodFilm(u"3"_s, u"x"_s, 7.0, {}, true, 0, u"Alien"_s)};
        f.feed.override = c.answer;
        EXPECT_TRUE(f.results(u"the godfather"_s).isEmpty());
        // The title search still runs for films and for series, without the article. "alien" is
        // missing, so nothing was taken from the answer.
        EXPECT_EQ(f.searched, (QStringList{u"godfather"_s, u"godfather"_s}));
        // One hit means that a failed answer is not asked for again.
        EXPECT_EQ(f.feed.server.hits("/api/tmdb-search.php"), 1);
    }
}

TEST(MoodResults, FeedTimesOutAfterSixSeconds) {
    MoodFixture f;
    test::FakeResponse slow = test::FakeResponse::json(R"({"results":[{"title":"Alien"}]})");
    // Holds the answer back while the fake clock is moved past the limit, so the lookup ends by
    // timeout and not by a reply.
    slow.delayBeforeHeadersMs = 3'000;
    f.feed.override = slow;
    auto& c = f.fx.container;
    const QString q = u"alien"_s;
    (void)c.read(tmdbCandidatesProvider, q);
    // Time moves only once the request has reached the server, so the limit cuts off a lookup in
    // progress.
    ASSERT_TRUE(test::waitUntil([&] { return f.feed.server.hits("/api/tmdb-search.php") == 1; }));
    // Stops one millisecond short of 6,000, where the lookup must still be loading; the next step
    // reaches the limit exactly.
    f.clock->advance(5'999);
    EXPECT_TRUE(c.read(tmdbCandidatesProvider, q).isLoading());
    f.clock->advance(1);
    ASSERT_TRUE(test::waitUntil([&] { return !c.read(tmdbCandidatesProvider, q).isLoading(); }));
    // A timeout ends as an empty list, so callers need no separate error path for a slow feed.
    EXPECT_TRUE(c.read(tmdbCandidatesProvider, q).value()->isEmpty());
    f.feed.server.stop();
}

TEST(MoodResults, FeedQueryAndAnswerFields) {
    MoodFixture f;
    // Set before the first lookup, because the language sent with the request is taken from this
    // preference.
    f.fx.prefs->setValue(u"app_locale"_s, u"de"_s);
    // Four entries give two candidates. The numeric year 2017 is read as text, an original title
    // alone is not enough, and an element that is not an object is skipped. An entry without a
    // type counts as a film.
    f.feed.suggest(
        "dark",
        {QJsonObject{
             {u"title"_s, u"Dark"_s}, {u"original_title"_s, u"Dunkel"_s}, {u"year"_s, 2017}, {u"type"_s, u"series"_s}},
         QJsonObject{{u"original_title"_s, u"No title"_s}}, QJsonValue(u"plain"_s),
         QJsonObject{{u"title"_s, u"Dark City"_s}}});
    auto& c = f.fx.container;
    const QString q = u"  dark "_s;
    ASSERT_TRUE(test::waitUntil([&] { return !c.read(tmdbCandidatesProvider, q).isLoading(); }));
    const QList<TmdbCandidate> got = *c.read(tmdbCandidatesProvider, q).value();
    ASSERT_EQ(got.size(), 2);
    EXPECT_EQ(got.at(0), (TmdbCandidate{u"Dark"_s, u"Dunkel"_s, u"2017"_s, true}));
    EXPECT_EQ(got.at(1), (TmdbCandidate{u"Dark City"_s, {}, {}, false}));
    const auto request = f.feed.server.requests().back();
    // The spaces are trimmed before sending. Otherwise the fake feed, which knows only "dark",
    // would have answered with an empty list.
    EXPECT_EQ(request.param("q"), "dark");
    EXPECT_EQ(request.param("lang"), "de");
}

// A result is computed again once its keep time has passed, not before.
TEST(MoodResults, ResultsAreKeptForHalfAnHour) {
    MoodFixture f;
    f.cat->vod = {Category(u"h"_s, u"Horror"_s)};
    f.cat->films[u"h"_s] = {moodFilm(u"1"_s, u"h"_s)};
    EXPECT_EQ(moodKeys(f.results(u"scary"_s)), (QStringList{u"m1"_s}));
    // Changes the catalogue behind a result already computed, so the second film shows up only
    // after a real recomputation.
    f.cat->films[u"h"_s] << moodFilm(u"2"_s, u"h"_s);
    f.clock->advance(kMoodResultKeepMs - 1);
    EXPECT_EQ(moodKeys(f.results(u"scary"_s)), (QStringList{u"m1"_s}));
    // The two steps add up to exactly the keep time. The read in between does not start it afresh,
    // or the old list would still be returned here.
    f.clock->advance(1);
    EXPECT_EQ(moodKeys(f.results(u"scary"_s)), (QStringList{u"m1"_s, u"m2"_s}));
}

} // namespace

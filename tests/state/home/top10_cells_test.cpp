/*
 * Tests how the home screen's top ten is put together: titles from a trending service are matched
 * to the playlist's own films and series, those without a match are looked up in the search index
 * and then the catalogue, and the most watched films step in when too few are found. The fixture
 * runs the real cell against a fake service, given home lists and a logged catalogue search. A
 * test fills these before its first `top10()`; later changes need `again()`, which drops the held
 * list. The last two tests check the look-up and its query text on their own.
 */
#include "state/home/Top10Cells.h"

#include "data/search/SearchSummary.h"
#include "fakes/FakeTop10Service.h"
#include "state/StateTestUtil.h"
#include "state/adult/AdultCells.h"
#include "state/app/RepositoryCells.h"
#include "state/app/ServiceCells.h"
#include "state/home/HomePools.h"
#include "state/search/SearchTestUtil.h"

#include <QJsonArray>
#include <QThread>

#include <gtest/gtest.h>

using namespace tarvo;
using namespace tarvo::state;
using namespace tarvo::test;
using namespace Qt::StringLiterals;

namespace {

// Without a poster the field stays unset, which is how the tests make a film that matches by name
// and still may not be listed.
Movie t10Film(const QString& id, const QString& name, bool poster = true,
              std::optional<QString> category = std::nullopt) {
    Movie::Data d;
    d.streamId = id;
    d.name = name;
    if (poster) d.poster = u"http://img.example/"_s + id + u".jpg"_s;
    d.categoryId = std::move(category);
    return Movie(std::move(d));
}

Series t10Show(const QString& id, const QString& name) {
    Series::Data d;
    d.seriesId = id;
    d.name = name;
    d.cover = u"http://img.example/s"_s + id + u".jpg"_s;
    return Series(std::move(d));
}

// Takes the list by value, so the coroutine holds its own copy and does not depend on the
// fixture's member.
template <typename T>
QCoro::Task<QList<T>> t10Given(QList<T> list) {
    co_return list;
}

// Questions and answers share one key form, so the key for an entry in `hits` is the very text
// that turns up in `asked`.
struct T10SearchLog {
    QStringList asked; // "films:<query>" / "series:<query>"
    QHash<QString, QList<CatalogueTitle>> hits;
};

// The log is a shared pointer taken by value and stays alive as long as the coroutine does. A
// question without a prepared answer yields an empty list, the same as a title the catalogue
// lacks.
QCoro::Task<QList<CatalogueTitle>> t10FakeSearch(std::shared_ptr<T10SearchLog> log, QString query, bool series) {
    const QString asked = (series ? u"series:"_s : u"films:"_s) + query;
    log->asked.append(asked);
    co_return log->hits.value(asked);
}

class Top10Cell : public ::testing::Test {
protected:
    FakeTop10Service service;
    StateFixture f;
    QList<Movie> films;
    QList<Series> series;
    std::shared_ptr<T10SearchLog> searches = std::make_shared<T10SearchLog>();

    Top10Cell() {
        f.container.overrideValue(tarvonetApiProvider, std::make_shared<tarvonet::TarvonetApi>(service.baseUrl()));
        // The lambda reads the member when the provider is built, so a test can assign `films` and
        // `series` after the fixture is constructed.
        f.container.overrideWith(allMoviesProvider, [this](std::shared_ptr<Ref>) { return t10Given(films); });
        f.container.overrideWith(allSeriesProvider, [this](std::shared_ptr<Ref>) { return t10Given(series); });
        f.container.overrideWith(adultCategoryIdsProvider,
                                 [](Ref&, StreamSink<QSet<QString>> sink) { sink.push(QSet<QString>{u"adult"_s}); });
        f.container.overrideValue(trendingTitleSearchProvider,
                                  TrendingTitleSearch([log = searches](std::shared_ptr<Ref>, QString q, bool s) {
                                      return t10FakeSearch(log, std::move(q), s);
                                  }));
        // Capitals, a port and a closing slash in the address, so that the first test can check
        // that the service is sent the bare lower-case host.
        f.setPlaylists({playlistRow(u"act"_s, true, u"HTTP://Panel.Example:8080/"_s)});
    }
    std::shared_ptr<db::AppDatabase> database() { return f.container.read(appDatabaseProvider); }
    // Writes the rows for playlist "act" and waits for the insert, so they are there before the
    // list is built. A film passed in has to yield an index row, because the result is
    // dereferenced at once.
    void index(const QList<Movie>& rows) {
        std::vector<db::SearchIndexRow> out;
        for (const Movie& m : rows) out.push_back(*search::indexRowOf(u"act"_s, m));
        await(database()->searchIndexInsert(out));
    }
    // Records ten minutes of a 6'000 second film for each id in turn, so the last id given is the
    // one watched latest.
    void watched(const QStringList& ids) {
        auto history = f.container.read(historyRepositoryProvider);
        for (const QString& id : ids) {
            ProgressDetails details;
            details.durationSeconds = 6'000;
            await(history->recordProgress(id, u"movie"_s, u"act"_s, 600, details));
            QThread::msleep(3); // distinct watch times: the latest comes first
        }
    }
    // "M<stream id>" / "S<series id>" of the settled list.
    QStringList top10() {
        // The read inside the wait is what starts the cell. An empty result can mean an empty list
        // or no data at all; the second case is reported as a failure here.
        EXPECT_TRUE(waitUntil([&] { return f.container.read(top10Provider).hasData(); }, 10'000));
        QStringList uids;
        if (const auto* items = f.container.read(top10Provider).value())
            for (const TrendingItem& item : *items) uids.append(item.uid());
        return uids;
    }
    QStringList again() {
        f.container.invalidate(top10Provider);
        return top10();
    }
};

// Service titles against the names the provider gives the same films.
TEST_F(Top10Cell, TrendingTitlesFindThePlaylistsFilmsAndSeriesByNameAndYear) {
    // 1 and 8 are the same film under different tags, and the first one is listed. 2 and 3 share
    // the word Dune but not the full title, so a match on part of a name would pick the wrong
    // film.
    films = {t10Film(u"1"_s, u"|EN| Oppenheimer 2023 4K"_s),
             t10Film(u"2"_s, u"Dune (2021)"_s),
             t10Film(u"3"_s, u"Dune: Part Two (2024)"_s),
             t10Film(u"4"_s, u"Up (2009)"_s),
             t10Film(u"5"_s, u"Poor Things (2023)"_s),
             t10Film(u"6"_s, u"Wonka (2023)"_s, false),
             t10Film(u"7"_s, u"2012 (2009)"_s),
             t10Film(u"8"_s, u"Oppenheimer (2023) MULTI"_s)};
    series = {t10Show(u"40"_s, u"The Bear (2022)"_s)};
    service.setEntries(QJsonArray{
        QJsonObject{{u"title"_s, u"Oppenheimer (2023)"_s}}, // 1: same key despite the tag and the quality
        u"FR - Dune: Part Two (2024)"_s,                    // 3, not the first t10Film
        u"EN - Up (2009)"_s,                                // key "en up|2009": no t10Film, too short to look up
        u"Poor Things"_s,                                   // no year: no key, not looked up
        u"2012"_s,                                          // the year alone: no key
        u"Wonka (2023)"_s,                                  // a t10Film without a poster is not listed
        u"Oppenheimer 2023"_s,                              // the same t10Film again: one entry
        u"The Bear (2022)"_s,                               // a series
        u"Past Lives (2023)"_s,                             // nowhere: looked up, not found
    });
    // The order is the service's, with films and series mixed as they come, and not that of the
    // home lists.
    EXPECT_EQ(top10(), (QStringList{u"M1"_s, u"M3"_s, u"S40"_s}));
    // Films are asked before series, and the year is left out of the query.
    EXPECT_EQ(searches->asked, (QStringList{u"films:Past Lives"_s, u"series:Past Lives"_s}));
    ASSERT_EQ(service.requests().size(), 1u);
    EXPECT_EQ(service.requests()[0].param("panel"), "panel.example");
}

// Oppenheimer is found at home and needs no look-up. Killers of the Flower Moon comes from the
// index, and Anatomy of a Fall from the catalogue search.
TEST_F(Top10Cell, UnmatchedTitlesAreLookedUpInTheIndexAndTheCatalogue) {
    films = {t10Film(u"1"_s, u"Oppenheimer (2023)"_s)};
    index({t10Film(u"20"_s, u"|EN| Killers of the Flower Moon 2023"_s),
           t10Film(u"21"_s, u"Napoleon (2002)"_s),                   // the names agree, the years do not
           t10Film(u"22"_s, u"Saltburn (2023)"_s, true, u"adult"_s), // an adult category
           t10Film(u"23"_s, u"Saltburn 2023 FHD"_s, true, u"9"_s),   // a hidden category
           t10Film(u"24"_s, u"Priscilla (2023)"_s),                  // the 13th unmatched title
           t10Film(u"25"_s, u"The Holdovers (2023)"_s, false)});     // no poster
    f.prefs->setValue(u"hidden_vod_categories::act"_s, QJsonArray{u"9"_s});
    // The first hit has the right name and the wrong year, so taking the first answer would list
    // 30 instead of 31.
    searches->hits.insert(u"films:Anatomy of a Fall"_s, {t10Film(u"30"_s, u"Anatomy of a Fall (2022)"_s),
                                                         t10Film(u"31"_s, u"Anatomy of a Fall (2023)"_s)});
    QStringList titles{u"Oppenheimer (2023)"_s, u"Killers of the Flower Moon (2023)"_s, u"Napoleon (2023)"_s,
                       u"Saltburn (2023)"_s,    u"Anatomy of a Fall (2023)"_s,          u"The Holdovers (2023)"_s};
    // Five named titles have no match at home; with these seven that makes twelve, the number that
    // are looked up.
    for (int i = 0; i < 7; ++i) titles.append(u"Filler %1 (2023)"_s.arg(i));
    titles.append(u"Priscilla (2023)"_s); // in the index, but the 13th unmatched title: never looked up
    service.setEntries(QJsonArray::fromStringList(titles));

    EXPECT_EQ(top10(), (QStringList{u"M1"_s, u"M20"_s, u"M31"_s}));
    EXPECT_FALSE(searches->asked.contains(u"films:Killers of the Flower Moon"_s)) << "the index had it";
    EXPECT_TRUE(searches->asked.contains(u"films:Napoleon"_s)) << "the index copy of another year is passed by";
}

// Three matches are the least that count as a trending list. Below that the watched films take
// over completely and the matches are not mixed in.
TEST_F(Top10Cell, FewerThanThreeMatchesShowTheMostWatchedFilms) {
    films = {t10Film(u"1"_s, u"Oppenheimer (2023)"_s), t10Film(u"2"_s, u"Barbie (2023)"_s),
             t10Film(u"3"_s, u"Heat (1995)"_s), t10Film(u"4"_s, u"Alien (1979)"_s, false)};
    service.setTitles({u"Oppenheimer (2023)"_s, u"Barbie (2023)"_s, u"Past Lives (2023)"_s});
    EXPECT_EQ(top10(), QStringList{}) << "two matches are not a trending list, and nothing was watched";

    watched({u"4"_s, u"99"_s, u"2"_s, u"3"_s}); // the latest first: 3, 2, then 99 (not at home), 4 (no poster)
    // Two films are enough here: the minimum of three applies to trending matches, not to the
    // watched list.
    EXPECT_EQ(again(), (QStringList{u"M3"_s, u"M2"_s}));

    service.setTitles({u"Oppenheimer (2023)"_s, u"Barbie (2023)"_s, u"Heat (1995)"_s});
    // With Heat the third title matches, and the trending list replaces the watched one in the
    // service's order.
    EXPECT_EQ(again(), (QStringList{u"M1"_s, u"M2"_s, u"M3"_s}));

    // Whatever goes wrong with the service, the belt still shows what the user watches.
    for (FakeResponse failure : {FakeResponse::json(R"j({"titles":["Heat (1995)"]})j", 503),
                                 FakeResponse::text("Service Unavailable"), FakeResponse::json(R"j({"error":1})j")}) {
        // The three answers differ in kind: an error status with a well-formed body, a body that
        // is not JSON, and JSON without titles.
        service.answer(failure);
        EXPECT_EQ(again(), (QStringList{u"M3"_s, u"M2"_s})) << failure.body;
    }
}

// Both home lists are left empty while the service has a title ready, so zero hits show that the
// lists are checked before the request is sent.
TEST_F(Top10Cell, ThePlaylistsHomeListsDecideWhetherTheServiceIsAsked) {
    service.setTitles({u"Oppenheimer (2023)"_s});
    EXPECT_EQ(top10(), QStringList{});
    EXPECT_EQ(service.hits(), 0) << "nothing at home to match";
}

// A cell that looks films up the way the trending list does in the app.
const FutureProvider<QList<CatalogueTitle>> t10LookupProbe{
    "t10LookupProbe", [](std::shared_ptr<Ref> ref) { return catalogueTitleSearch(std::move(ref), u"Wolf"_s, false); }};

TEST(Top10CatalogueSearch, WaitsForTheCataloguesLookUpWithoutDependingOnIt) {
    SearchFixture f;
    f.setProfile(false);
    f.index(u"p1"_s,
            QList<Movie>{filmIn(u"1"_s, u"100% Wolf"_s), filmIn(u"2"_s, u"Wolf Pack"_s), filmIn(u"3"_s, u"Heat"_s)});
    const QList<CatalogueTitle> found = f.settled(t10LookupProbe);
    QStringList ids;
    for (const CatalogueTitle& title : found) ids.append(catalogueTitleId(title));
    // Sorted because the test is about which films are found, not their order.
    ids.sort();
    EXPECT_EQ(ids, (QStringList{u"1"_s, u"2"_s}));
    // If the probe depended on the search cell, that cell's change from loading to loaded would
    // build the probe again and the count would go above 1.
    EXPECT_EQ(f.fx.container.cell(t10LookupProbe).buildCount(), 1)
        << "the look-up's answer must not start the trending computation (and its request) again";
}

// Tags such as "|EN|" and "EN - " go, and the double space in "Past  Lives" becomes one. A year is
// removed only in brackets: 2049 belongs to the title and stays, while (2017) goes.
TEST(TrendingLookupQuery, PlainTitleWithoutItsFirstBracketedYear) {
    const std::vector<std::pair<QString, QString>> cases{
        {u"Oppenheimer (2023)"_s, u"Oppenheimer"_s},
        {u"|EN| Past  Lives (2023)"_s, u"Past Lives"_s},
        {u"EN - Up (2009)"_s, u"Up"_s},
        {u"Blade Runner 2049 (2017)"_s, u"Blade Runner 2049"_s},
    };
    for (const auto& [title, query] : cases) EXPECT_EQ(trendingLookupQuery(title), query) << title.toStdString();
}

} // namespace

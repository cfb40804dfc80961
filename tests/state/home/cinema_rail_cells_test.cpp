/*
 * Runs the real cinema rail builder against a fake film service, a search index in the test
 * database and a controllable answer for the adult categories. The service's films are matched
 * with the indexed copies of the playlist, and each film then shows one copy that passes the
 * checks on year, length, category and placeholder streams. Further tests call the steps beneath
 * it directly: loading the film list through the cache, walking the index page by page, and
 * decoding stored matches. Index rows, preferences and cached payloads are put in place before the
 * rail is first read, and later changes need an invalidate.
 */
#include "state/home/CinemaRailCells.h"

#include "data/repositories/ProviderStubs.h"
#include "data/search/SearchSummary.h"
#include "fakes/FakeCinemaService.h"
#include "state/StateTestUtil.h"
#include "state/adult/AdultCells.h"
#include "state/vod/CatalogueSeams.h"
#include "support/FakeClock.h"

#include <QCoreApplication>
#include <QThread>

#include <QJsonArray>

#include <gtest/gtest.h>

#include <map>

using namespace tarvo;
using namespace tarvo::state;
using namespace tarvo::test;
using namespace Qt::StringLiterals;

namespace {

// Wonka and The Batman can reach the rail, while Trailer Only and Nowhere are there to be rejected
// through their copies. All four have a title and a date, so decoding yields four films.
const char* const kCinemaAnswer = R"({"films":[
    {"title":"Wonka","date":"2023-12-08","still_playing":true,"rank":1},
    {"title":"The Batman","date":"2022-03-04","still_playing":false},
    {"title":"Trailer Only","date":"2023-05-01","still_playing":true},
    {"title":"Nowhere","date":"2023-05-01"}]})";

Movie cinemaCopy(const QString& id, const QString& name, std::optional<QString> year = std::nullopt,
                 std::optional<qint64> duration = std::nullopt, std::optional<QString> category = std::nullopt) {
    Movie::Data d;
    d.streamId = id;
    d.name = name;
    d.year = std::move(year);
    d.durationSecs = duration;
    d.categoryId = std::move(category);
    return Movie(std::move(d));
}

class CinemaRailCell : public ::testing::Test {
protected:
    // Declared before f, so the service is constructed first and outlives the container that holds
    // a client for its address.
    FakeCinemaService service;
    StateFixture f;

    CinemaRailCell() {
        service.setBody(kCinemaAnswer);
        f.container.overrideValue(cinemaRailServiceProvider, makeCinemaRailService(service.baseUrl()));
        // The rail itself is the real builder; only the service address and the adult categories
        // are replaced. The categories are pushed at once, so these tests never wait for them.
        f.container.overrideWith(cinemaRailProvider, buildCinemaRail);
        f.container.overrideWith(adultCategoryIdsProvider,
                                 [](Ref&, StreamSink<QSet<QString>> sink) { sink.push(QSet<QString>{u"adult"_s}); });
        f.setPlaylists({playlistRow(u"act"_s, true)});
    }
    std::shared_ptr<db::AppDatabase> database() { return f.container.read(appDatabaseProvider); }
    void index(const QList<Movie>& copies) {
        std::vector<db::SearchIndexRow> rows;
        // Files the copies under act, the same playlist id that the constructor sets up; the
        // copies themselves carry no playlist.
        for (const Movie& m : copies) rows.push_back(*search::indexRowOf(u"act"_s, m));
        await(database()->searchIndexInsert(rows));
    }
    QStringList rail() {
        EXPECT_TRUE(waitUntil([&] { return !f.container.read(cinemaRailProvider).isLoading(); }, 10'000));
        QStringList ids;
        if (const auto* films = f.container.read(cinemaRailProvider).value())
            for (const Movie& m : *films) ids.append(m.streamId());
        // Sorted, so the tests compare which copies are shown and not the order in which the rail
        // puts them.
        ids.sort();
        return ids;
    }
};

TEST_F(CinemaRailCell, EachCinemaFilmShowsOneCopyThatPassesTheChecks) {
    // Wonka is from 2023: w1 says 2019 in its name, and w2 has a fitting 2022 in its name but 2019
    // from the provider, so w3 is left. Batman reaches The Batman through the title without its
    // article. Both copies of Trailer Only last only 200 and 120 seconds, and the one copy of
    // Nowhere is in the adult category, so these films show nothing.
    index({cinemaCopy(u"w1"_s, u"Wonka (2019)"_s),                    // year too far from 2023
           cinemaCopy(u"w2"_s, u"Wonka 2022 4K"_s, u"2019"_s),        // the provider's year contradicts
           cinemaCopy(u"w3"_s, u"EN - Wonka"_s, u"2022"_s),           // one year away: shown
           cinemaCopy(u"b1"_s, u"Batman"_s, std::nullopt, 6'000),     // the article-free variant
           cinemaCopy(u"t1"_s, u"Trailer Only"_s, std::nullopt, 200), // a clip
           cinemaCopy(u"t2"_s, u"Trailer Only HD"_s, std::nullopt, 120, u"5"_s),
           cinemaCopy(u"n1"_s, u"Nowhere"_s, std::nullopt, std::nullopt, u"adult"_s), // adult category
           cinemaCopy(u"x1"_s, u"Unrelated"_s)});
    EXPECT_EQ(rail(), (QStringList{u"b1"_s, u"w3"_s}));
    const auto* films = f.container.read(cinemaRailProvider).value();
    ASSERT_TRUE(films);
    for (const Movie& m : *films) {
        // Leads from the shown copy back to the cinema film, so the title is the service's: The
        // Batman, although copy b1 is named Batman.
        const auto film = cinemaFilmOf(f.container, m);
        ASSERT_TRUE(film) << m.streamId().toStdString();
        EXPECT_EQ(film->title, m.streamId() == u"w3"_s ? u"Wonka"_s : u"The Batman"_s);
    }
    // The same list in the same run keeps its order.
    const QList<Movie> first = *films;
    // first is a copy taken beforehand, because films points into the cell's value, which the
    // rebuild may replace.
    f.container.invalidate(cinemaRailProvider);
    ASSERT_TRUE(waitUntil([&] { return f.container.read(cinemaRailProvider).hasData(); }, 10'000));
    QStringList again, before;
    for (const Movie& m : *f.container.read(cinemaRailProvider).value()) again.append(m.streamId());
    for (const Movie& m : first) before.append(m.streamId());
    EXPECT_EQ(again, before);
}

TEST_F(CinemaRailCell, AHiddenCategoryPassesTheFilmToItsNextCopy) {
    // Category 9 is hidden for this playlist only, as the key carries its id. Wonka loses w1 and
    // falls back to w2 in category 3, while The Batman has no other copy and disappears.
    f.prefs->setValue(u"hidden_vod_categories::act"_s, QJsonArray{u"9"_s});
    index({cinemaCopy(u"w1"_s, u"Wonka"_s, std::nullopt, std::nullopt, u"9"_s),
           cinemaCopy(u"w2"_s, u"Wonka FR"_s, std::nullopt, std::nullopt, u"3"_s),
           cinemaCopy(u"b1"_s, u"The Batman"_s, std::nullopt, std::nullopt, u"9"_s)});
    EXPECT_EQ(rail(), (QStringList{u"w2"_s}));
}

TEST_F(CinemaRailCell, PlaceholderStreamsOfAPlaylist) {
    index({cinemaCopy(u"w1"_s, u"Wonka"_s), cinemaCopy(u"w2"_s, u"Wonka FR"_s), cinemaCopy(u"b1"_s, u"The Batman"_s)});
    // Two known placeholders lose only their own ids.
    await(ProviderStubs::record(database().get(), u"w1"_s, u"act"_s));
    // b1 is the only copy of The Batman, so the film goes with it, whereas Wonka moves on from w1
    // to w2.
    await(ProviderStubs::record(database().get(), u"b1"_s, u"act"_s));
    EXPECT_EQ(rail(), (QStringList{u"w2"_s}));
    // A third leaves the playlist out of the rail.
    await(ProviderStubs::record(database().get(), u"zz"_s, u"act"_s));
    // The rail has to be computed again to see the new record. zz is not in the index at all, yet
    // as the third placeholder it counts against the playlist, and even the unaffected w2
    // disappears.
    f.container.invalidate(cinemaRailProvider);
    EXPECT_EQ(rail(), QStringList{});
}

TEST_F(CinemaRailCell, TheFilmListFallsBackToTheCacheAndIgnoresAnEmptyOne) {
    // An unusable service answer and no cache: no films.
    service.answerAll(FakeResponse::json("{}", 500));
    // Each call makes a new service client, so only the database cache can carry films from one
    // call to the next.
    const auto films = [&] { return await(loadCinemaFilms(database(), makeCinemaRailService(service.baseUrl()))); };
    EXPECT_TRUE(films().isEmpty());
    // A fresh cached payload without films is ignored and the service asked.
    await(database()->putCache(kCinemaFilmsCacheKey, uR"({"films":[]})"_s));
    service.setBody(kCinemaAnswer);
    // Counted after the failed request above, so the difference shows exactly one new request for
    // the ignored cache and none for the read after it.
    const int before = service.requests();
    EXPECT_EQ(films().size(), 4);
    EXPECT_EQ(service.requests(), before + 1);
    EXPECT_EQ(service.recorded().back().param("days"), "56");
    // Stored: the next read comes from the cache, and a failing service still has it.
    service.answerAll(FakeResponse::json("{}", 503));
    EXPECT_EQ(films().size(), 4);
    EXPECT_EQ(service.requests(), before + 1);
}

// Three pages of rows: clean copies go in front in the order found, at most 4 per film.
TEST_F(CinemaRailCell, TheWalkKeepsCleanCopiesFirstAcrossPages) {
    // Wonka TS at row 5 is found first but is not a clean copy, so 0700, 1100 and 1150 go in front
    // of it. That makes four, and Wonka HD at row 1190 comes too late to get in.
    const std::map<int, QString> copies{{5, u"Wonka TS"_s},    {700, u"Wonka"_s},     {1100, u"Wonka (2023)"_s},
                                        {1150, u"Wonka 4K"_s}, {1190, u"Wonka HD"_s}, {1195, u"The Batman"_s}};
    QList<Movie> rows;
    for (int i = 0; i < 1'200; ++i) {
        // Padded to four digits, so that the ids sort as text in the same order as the numbers:
        // 0700 before 1100.
        const QString id = u"%1"_s.arg(i, 4, 10, QLatin1Char('0'));
        const auto it = copies.find(i);
        rows.append(cinemaCopy(id, it == copies.end() ? u"Other title "_s + id : it->second));
    }
    index(rows);
    const CinemaTitleIndex cinema = buildCinemaTitleIndex(decodeCinemaFilms(kCinemaAnswer));
    CinemaWalkCost cost;
    // The empty fourth argument is the stop check that the second walk below supplies; without it
    // the walk reads all the rows.
    const CinemaMatchMap all = await(cinemaWalkPlaylist(database(), u"act"_s, cinema, {}, &cost));
    EXPECT_EQ(all.value(u"wonka"_s), (QStringList{u"0700"_s, u"1100"_s, u"1150"_s, u"0005"_s}));
    EXPECT_EQ(all.value(u"thebatman"_s), (QStringList{u"1195"_s}));
    EXPECT_EQ(cost.pages, 3);
    EXPECT_EQ(cost.rows, 1'200);
    // Asked again after the first slice: the walk ends with what it found so far.
    int asked = 0;
    // The check says no on its first call and yes on its second, so the result holds only 0005
    // from the first slice; the cleaner 0700 lies beyond it.
    const CinemaMatchMap stopped = await(
        cinemaWalkPlaylist(database(), u"act"_s, cinema, [&asked] { return ++asked > 1; }));
    EXPECT_EQ(stopped, (CinemaMatchMap{{u"wonka"_s, {u"0005"_s}}}));
}

// The adult categories of the playlist come late: after 15 s the rail shows only copies without a
// category, and the late answer computes it again.
TEST(CinemaRailAdultWait, CopiesWithACategoryWaitForTheLateAnswer) {
    ScopedFakeClock clock;
    FakeCinemaService service;
    service.setBody(kCinemaAnswer);
    StateFixture f;
    // Keeps the sink so that the test chooses when the answer arrives; as long as it is empty, the
    // rail has not asked yet.
    auto late = std::make_shared<std::optional<StreamSink<QSet<QString>>>>();
    f.container.overrideValue(cinemaRailServiceProvider, makeCinemaRailService(service.baseUrl()));
    f.container.overrideWith(cinemaRailProvider, buildCinemaRail);
    f.container.overrideWith(adultCategoryIdsProvider,
                             [late](Ref&, StreamSink<QSet<QString>> sink) { *late = std::move(sink); });
    f.setPlaylists({playlistRow(u"act"_s, true)});
    auto database = f.container.read(appDatabaseProvider);
    std::vector<db::SearchIndexRow> rows{
        *search::indexRowOf(u"act"_s, cinemaCopy(u"w1"_s, u"Wonka"_s, std::nullopt, std::nullopt, u"3"_s)),
        *search::indexRowOf(u"act"_s, cinemaCopy(u"b1"_s, u"The Batman"_s))};
    await(database->searchIndexInsert(rows));
    // From the cache: no request races the fake time below.
    await(database->putCache(kCinemaFilmsCacheKey, QString::fromUtf8(kCinemaAnswer)));
    // No value means that the rail is still loading, which the test must tell apart from a
    // finished rail without films.
    const auto railIds = [&]() -> std::optional<QStringList> {
        const auto* films = f.container.read(cinemaRailProvider).value();
        if (!films || f.container.read(cinemaRailProvider).isLoading()) return std::nullopt;
        QStringList ids;
        for (const Movie& m : *films) ids.append(m.streamId());
        ids.sort();
        return ids;
    };
    // Moves the fake time in steps of 50 ms, 280 of them for 14 s. Each step also handles events
    // and sleeps for a real millisecond, so that work on other threads can deliver its result
    // before the clock moves on.
    const auto passFakeTime = [&](qint64 ms) {
        for (qint64 t = 0; t < ms; t += 50) {
            QCoreApplication::processEvents();
            QThread::msleep(1);
            clock->advance(50);
        }
    };
    ASSERT_TRUE(waitUntil(
        [&] {
            // Adds no fake time, so the 15 s wait is not used up while the rail is still getting
            // to its question.
            clock->advance(0);
            return railIds().has_value() || late->has_value();
        },
        5'000))
        << "the rail never asked for the adult categories";
    passFakeTime(14'000);
    EXPECT_EQ(railIds(), std::nullopt) << "the rail waits for the adult categories";
    // Makes 15.5 s in all, just past the limit. w1 has category 3, which cannot be judged yet, so
    // only b1 is shown.
    passFakeTime(1'500);
    EXPECT_TRUE(waitUntil(
        [&] {
            clock->advance(50);
            return railIds().has_value();
        },
        5'000));
    EXPECT_EQ(railIds(), (QStringList{u"b1"_s}));
    (*late)->push(QSet<QString>{u"9"_s});
    // The late answer names only category 9, so w1 in category 3 is now known to be allowed and
    // joins b1.
    EXPECT_TRUE(waitUntil(
        [&] {
            clock->advance(50);
            return railIds() == QStringList{u"b1"_s, u"w1"_s};
        },
        5'000));
}

TEST(CinemaRailMatches, BrokenPayloadsCountAsAbsent) {
    // An array and broken JSON both give no value, which differs from a valid map without entries.
    EXPECT_EQ(decodeCinemaMatches(u"[1]"_s), std::nullopt);
    EXPECT_EQ(decodeCinemaMatches(u"{oops"_s), std::nullopt);
    // Ids are read leniently: the number 2 becomes the text 2, and a single text instead of a list
    // becomes a list of one.
    const auto decoded = decodeCinemaMatches(uR"({"wonka":["1",2],"dune":"7"})"_s);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->value(u"wonka"_s), (QStringList{u"1"_s, u"2"_s}));
    EXPECT_EQ(decoded->value(u"dune"_s), (QStringList{u"7"_s}));
    const CinemaMatchMap map{{u"a"_s, {u"1"_s, u"2"_s}}};
    EXPECT_EQ(decodeCinemaMatches(QString::fromUtf8(encodeCinemaMatches(map))), map);
}

} // namespace

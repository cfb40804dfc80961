/*
 * Exercises the belt that keeps the last film list, the database memory of provider years, and the
 * pick of heroes from the cinema rail. The belt and memory tests call their code directly, while
 * the hero tests put a given rail and scripted film details into the container and then read
 * cinemaHeroesProvider. There a film with its own plot is taken as it is, and others have their
 * details fetched first. A provider year that contradicts the cinema release drops the film and
 * goes into the memory. The hero tests must fill the rail and the details before they first read
 * the heroes.
 */
#include "state/home/CinemaHeroes.h"

#include "core/utils/Log.h"
#include "fakes/FakeCatalogueRepository.h"
#include "state/CatalogueTestUtil.h"
#include "state/StateTestUtil.h"
#include "state/home/CinemaRailCells.h"
#include "state/vod/CatalogueSeams.h"
#include "support/FakeClock.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

using namespace tarvo;
using namespace tarvo::state;
using namespace tarvo::test;
using namespace Qt::StringLiterals;

namespace {

constexpr qint64 kChDayMs = 86'400'000;
using ChYears = QList<std::pair<QString, QString>>;

// The own- backdrop and the 5,400 seconds differ from the info- backdrop and 7,200 seconds that
// chFakeDetails returns, so a test can tell which source a hero was built from. Without a plot the
// film needs a details fetch; without a playlist it cannot get one.
Movie chRailFilm(const QString& id, std::optional<QString> plot = std::nullopt,
                 std::optional<QString> playlist = u"p1"_s) {
    Movie::Data d;
    d.streamId = id;
    d.name = u"Film "_s + id;
    d.plot = std::move(plot);
    d.backdrop = u"http://img.example/own-"_s + id + u".jpg"_s;
    d.durationSecs = 5'400;
    d.playlistId = std::move(playlist);
    return Movie(std::move(d));
}

TEST(CinemaBelt, KeepsTheLastListThatHeldFilms) {
    CinemaBeltList belt;
    using Rail = AsyncValue<QList<Movie>>;
    const QList<Movie> first{chRailFilm(u"a"_s), chRailFilm(u"b"_s)};
    const auto ids = [](const QList<Movie>& films) {
        QStringList out;
        for (const Movie& m : films) out.append(m.streamId());
        return out;
    };
    EXPECT_TRUE(belt.take(Rail::loading()).isEmpty());
    EXPECT_TRUE(belt.take(Rail::ofData({})).isEmpty()) << "nothing yet: the belt takes no space";
    // The steps run in this order on one belt, and the expected list of a step can come from an
    // earlier one: the empty refresh and the error bring no films of their own, so a and b must
    // survive from the first step until c replaces them.
    const struct {
        const char* what;
        Rail rail;
        QStringList shown;
    } steps[] = {
        {"films", Rail::ofData(first), {u"a"_s, u"b"_s}},
        {"reloading", Rail::loading(first), {u"a"_s, u"b"_s}},
        {"an empty refresh", Rail::ofData({}), {u"a"_s, u"b"_s}},
        {"a failed refresh", Rail::ofError(u"offline"_s), {u"a"_s, u"b"_s}},
        {"new films", Rail::ofData({chRailFilm(u"c"_s)}), {u"c"_s}},
    };
    for (const auto& step : steps) EXPECT_EQ(ids(belt.take(step.rail)), step.shown) << step.what;

    // Both sides of the limit: 20 films are all shown and need no see-all entry, while with 21 the
    // belt still shows 20 but offers it. films() keeps the uncut list either way.
    for (const int count : {20, 21}) {
        QList<Movie> many;
        for (int i = 0; i < count; ++i) many.append(chRailFilm(QString::number(i)));
        belt.take(Rail::ofData(many));
        EXPECT_EQ(belt.shown().size(), 20) << count;
        EXPECT_EQ(belt.hasSeeAll(), count > 20) << count;
        EXPECT_EQ(belt.films().size(), count);
    }
}

class CinemaYearMemory : public ::testing::Test {
protected:
    // Declared before f, so the fake clock is constructed before the fixture and destroyed after
    // it.
    ScopedFakeClock clock;
    StateFixture f;
    std::shared_ptr<db::AppDatabase> database() { return f.container.read(appDatabaseProvider); }
    void remember(const QString& streamId, const QString& year, const QString& playlist = u"p1"_s) {
        await(rememberCinemaYear(database(), playlist, streamId, year));
    }
    ChYears years(const QString& playlist = u"p1"_s) { return await(cinemaYearsInOrder(database(), playlist)); }
    // Days since the playlist's memory was last written.
    std::optional<qint64> ageDays() {
        // The 365 days passed here lie far beyond the 56 days under test, so the age can be read
        // independently of the memory's own expiry.
        const auto hit = await(database()->getCacheWithAge(u"cinema_year_v1:p1"_s, std::chrono::hours(24 * 365)));
        if (!hit) return std::nullopt;
        // Integer division drops a started day, so the tests compare whole days.
        return hit->ageMs / kChDayMs;
    }
};

TEST_F(CinemaYearMemory, RemembersForFiftySixDaysAfterTheLastWrite) {
    // The year is stored trimmed, which is why 1999 without spaces is expected below. The entry
    // for p2 must not appear among the years of p1, and the next three calls each have one blank
    // text: the stream id, the year or the playlist.
    remember(u"s1"_s, u" 1999 "_s);
    remember(u"s2"_s, u"2001"_s, u"p2"_s);
    remember(u""_s, u"1999"_s);
    remember(u"s3"_s, u"  "_s);
    await(rememberCinemaYear(database(), u" "_s, u"s4"_s, u"1999"_s));
    EXPECT_EQ(years(), (ChYears{{u"s1"_s, u"1999"_s}})) << "empty texts write nothing; each playlist has its own";

    // Ten days make a write visible: an unchanged year leaves the age at 10, so repeating it does
    // not prolong the memory's life, while a changed or new entry sets the age of the whole
    // playlist memory back to 0.
    clock->advance(10 * kChDayMs);
    remember(u"s1"_s, u"1999"_s);
    EXPECT_EQ(ageDays(), 10) << "the same year again writes nothing";
    remember(u"s1"_s, u"1998"_s);
    remember(u"s5"_s, u"1990"_s);
    EXPECT_EQ(ageDays(), 0);
    // s5 was added after s1, so only a move to the end can put s1 behind it; changing the year in
    // place would leave s1 in front.
    remember(u"s1"_s, u"1997"_s);
    EXPECT_EQ(years(), (ChYears{{u"s5"_s, u"1990"_s}, {u"s1"_s, u"1997"_s}})) << "a new year moves to the end";

    // The rail reads the same memory.
    EXPECT_EQ(await(cinemaRememberedYears(database(), u"p1"_s)).value(u"s1"_s), u"1997"_s);
    // Counted from the write of 1997, the last one. The limit is inclusive, so one more
    // millisecond is what empties both ways of reading.
    clock->advance(56 * kChDayMs);
    EXPECT_EQ(years().size(), 2) << "56 days to the millisecond are still inside";
    clock->advance(1);
    EXPECT_TRUE(years().isEmpty());
    EXPECT_TRUE(await(cinemaRememberedYears(database(), u"p1"_s)).isEmpty());
    // Writing after the expiry must not bring the old entries back: s5 and s1 stay gone.
    remember(u"s6"_s, u"2000"_s);
    EXPECT_EQ(years(), (ChYears{{u"s6"_s, u"2000"_s}})) << "an expired memory starts afresh";
}

TEST_F(CinemaYearMemory, KeepsTheNewest200) {
    // Fills the memory exactly to its limit, with s1 the oldest and s200 the newest.
    for (int i = 1; i <= 200; ++i) remember(u"s%1"_s.arg(i), u"1990"_s);
    ASSERT_EQ(years().size(), 200);
    // Rewriting s1 gives s2 to s200 followed by s1, still 200 entries. Adding s201 makes 201, so
    // s2 falls off the front, s3 becomes the first, and s1 and s201 end up in the last two places.
    remember(u"s1"_s, u"1991"_s); // rewritten: now the newest
    remember(u"s201"_s, u"1990"_s);
    const ChYears kept = years();
    ASSERT_EQ(kept.size(), 200);
    EXPECT_EQ(kept.front().first, u"s3"_s) << "s2, the oldest, made room";
    EXPECT_EQ(kept[kept.size() - 2], (std::pair{u"s1"_s, u"1991"_s}));
    EXPECT_EQ(kept.back().first, u"s201"_s);
}

TEST_F(CinemaYearMemory, AnUnreadableMemoryCountsAsNone) {
    // Valid JSON, but a bare list of ids without years. Reading it gives no years, and the next
    // write replaces it instead of failing on it.
    await(database()->putCache(u"cinema_year_v1:p1"_s, u"[\"s1\"]"_s));
    EXPECT_TRUE(years().isEmpty());
    remember(u"s2"_s, u"1999"_s);
    EXPECT_EQ(years(), (ChYears{{u"s2"_s, u"1999"_s}}));
}

// The details the fake catalogue gives per stream id: a year and a plot, or a failure.
struct ChFakeDetails {
    std::map<QString, std::pair<QString, QString>> byId;
    // Filled before the lookup, so failed fetches are recorded too, in the order they were made.
    QStringList asked;
};

// Both parameters are taken by value so that the coroutine frame owns them; a reference could
// dangle once the task outlives the caller's arguments.
QCoro::Task<Movie> chFakeDetails(std::shared_ptr<ChFakeDetails> details, Movie film) {
    details->asked.append(film.streamId());
    const auto it = details->byId.find(film.streamId());
    if (it == details->byId.end()) throw std::runtime_error("no details");
    Movie::Data d = film.data();
    d.year = it->second.first;
    d.plot = it->second.second;
    d.backdrop = u"http://img.example/info-"_s + film.streamId() + u".jpg"_s;
    d.durationSecs = 7'200;
    co_return Movie(std::move(d));
}

// Wraps a ready list in a task. The override lambdas only call this and are not coroutines
// themselves, so their captures need not live on in a suspended frame.
template <typename T>
QCoro::Task<QList<T>> chGiven(QList<T> list) {
    co_return list;
}

class CinemaHeroesCell : public ::testing::Test {
protected:
    StateFixture f;
    QList<Movie> rail;
    std::shared_ptr<ChFakeDetails> details = std::make_shared<ChFakeDetails>();
    QStringList logged;

    CinemaHeroesCell() {
        // Reads rail when the provider runs, not when the fixture is built, which lets each test
        // fill the list afterwards.
        f.container.overrideWith(cinemaRailProvider, [this](std::shared_ptr<Ref>) { return chGiven(rail); });
        f.container.overrideValue(cinemaFilmDetailsProvider,
                                  CinemaFilmDetails([d = details](std::shared_ptr<Ref>, Movie film) {
                                      return chFakeDetails(d, std::move(film));
                                  }));
        log::setSink([this](const QString& line) { logged.append(line); });
    }
    // The sink captures this, so it has to be removed before the members go; otherwise a later log
    // line would append to a destroyed list.
    ~CinemaHeroesCell() override { log::setSink(nullptr); }
    // The films come from 2024's cinema list.
    void releasedIn2024() {
        auto table = f.container.read(cinemaFilmTableProvider);
        // Entries are keyed by playlist id, a bar and stream id, as in p1|old; a film without a
        // playlist gets an empty first part. Call this after filling rail and before heroes(), or
        // the pick finds no release to compare with.
        for (const Movie& m : rail)
            table->insert(m.playlistId().value_or(QString()) + u'|' + m.streamId(),
                          CinemaFilm{u"Cinema "_s + m.streamId(), QDateTime(QDate(2024, 3, 1), QTime(0, 0), Qt::UTC),
                                     true, std::nullopt});
    }
    QList<CinemaHero> heroes() {
        // A timeout is reported but does not end the test, so the value is checked for null below
        // and an empty list stands in for it.
        EXPECT_TRUE(waitUntil([&] { return f.container.read(cinemaHeroesProvider).hasData(); }, 10'000));
        const auto* value = f.container.read(cinemaHeroesProvider).value();
        return value ? *value : QList<CinemaHero>{};
    }
    static QStringList idsOf(const QList<CinemaHero>& heroes) {
        QStringList ids;
        for (const CinemaHero& h : heroes) ids.append(h.film.streamId());
        return ids;
    }
};

TEST_F(CinemaHeroesCell, FilmsWithTheirOwnPlotNeedNoDetails) {
    // Seven films for five places: the first five are taken in rail order. The spaces around each
    // plot show that the synopsis is trimmed.
    for (int i = 1; i <= 7; ++i) rail.append(chRailFilm(QString::number(i), u"  Plot %1 "_s.arg(i)));
    const QList<CinemaHero> picked = heroes();
    EXPECT_EQ(idsOf(picked), (QStringList{u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s}));
    EXPECT_TRUE(details->asked.isEmpty());
    ASSERT_FALSE(picked.isEmpty());
    EXPECT_EQ(picked[0].synopsis, u"Plot 1"_s);
    EXPECT_EQ(picked[0].backdrop, u"http://img.example/own-1.jpg"_s);
    EXPECT_TRUE(logged.contains(u"CINEMAHERO candidates=5/5 probed=0/8 pool=7 withBackdrop=5"_s))
        << logged.join(u'\n').toStdString();
}

TEST_F(CinemaHeroesCell, ProbedFilmsWhoseProviderYearContradictsTheReleaseAreSkippedAndRemembered) {
    // With a release in 2024, old (1999) is dropped, while near (2023) is one year off and stays.
    // word has no numeric year and ancient has 1899, and neither counts as a contradiction. broken
    // has no entry and its fetch throws, nowhere has no playlist, and plotless returns only
    // spaces, so these three give no hero. own brings its plot and is never asked about.
    rail = {chRailFilm(u"old"_s),      chRailFilm(u"near"_s),
            chRailFilm(u"word"_s),     chRailFilm(u"ancient"_s),
            chRailFilm(u"broken"_s),   chRailFilm(u"nowhere"_s, std::nullopt, std::nullopt),
            chRailFilm(u"plotless"_s), chRailFilm(u"own"_s, u"Own plot"_s)};
    details->byId = {{u"old"_s, {u"1999"_s, u"An older film"_s}},
                     {u"near"_s, {u" 2023 "_s, u"Near plot"_s}},
                     {u"word"_s, {u"n/a"_s, u"Word plot"_s}},
                     {u"ancient"_s, {u"1899"_s, u"Ancient plot"_s}},
                     {u"plotless"_s, {u"2024"_s, u"  "_s}}};
    releasedIn2024();
    const QList<CinemaHero> picked = heroes();
    EXPECT_EQ(idsOf(picked), (QStringList{u"near"_s, u"word"_s, u"ancient"_s, u"own"_s}));
    EXPECT_EQ(details->asked, (QStringList{u"old"_s, u"near"_s, u"word"_s, u"ancient"_s, u"broken"_s, u"plotless"_s}))
        << "a film without a playlist is not probed";
    ASSERT_FALSE(picked.isEmpty());
    EXPECT_EQ(picked[0].synopsis, u"Near plot"_s);
    // Once details were fetched, their backdrop and duration win over the rail film's own.
    EXPECT_EQ(picked[0].backdrop, u"http://img.example/info-near.jpg"_s);
    EXPECT_EQ(picked[0].durationSecs, 7'200);
    EXPECT_TRUE(logged.contains(u"CINEMAHERO skip Film old: provider year 1999, cinema release 2024"_s))
        << logged.join(u'\n').toStdString();
    // Only the contradicting year is remembered; the accepted 2023, the unusable years and the
    // failed fetch leave nothing behind.
    EXPECT_EQ(await(cinemaYearsInOrder(f.container.read(appDatabaseProvider), u"p1"_s)),
              (ChYears{{u"old"_s, u"1999"_s}}));
}

TEST_F(CinemaHeroesCell, AtMostEightDetailFetches) {
    // The first eight films return an empty plot and films 9 to 12 a usable one, so a ninth fetch
    // would show up as a hero as well as in the count.
    for (int i = 1; i <= 12; ++i) {
        rail.append(chRailFilm(QString::number(i)));
        details->byId[QString::number(i)] = {u"2024"_s, i >= 9 ? u"Late plot"_s : u""_s};
    }
    EXPECT_TRUE(heroes().isEmpty());
    EXPECT_EQ(details->asked.size(), 8);
}

// The app's details come from the catalogue's detail cell; their arrival does not start the pick
// again (which would probe every film once more).
TEST(CinemaHeroesDetails, TheCatalogueFillsTheSynopsisOfAFilmWithoutAPlot) {
    CatalogueFixture f;
    auto repo = std::make_shared<FakeCatalogueRepository>();
    Movie::Data details = chRailFilm(u"7"_s).data();
    details.plot = u"From the details"_s;
    details.year = u"2024"_s;
    repo->films.insert(u"c1"_s, {Movie(std::move(details))});
    f.repo = repo;
    f.setProfile(false);
    f.fx.setPlaylists({playlistRow(u"p1"_s, true)});
    // Both films lack a plot and so need details, but the repository knows only film 7.
    f.fx.container.overrideWith(cinemaRailProvider, [](std::shared_ptr<Ref>) {
        return chGiven(QList<Movie>{chRailFilm(u"7"_s), chRailFilm(u"8"_s)});
    });
    const QList<CinemaHero> picked = f.settled(cinemaHeroesProvider);
    ASSERT_EQ(picked.size(), 1) << "film 8 has no details and is skipped";
    EXPECT_EQ(picked[0].film.streamId(), u"7"_s);
    EXPECT_EQ(picked[0].synopsis, u"From the details"_s);
    EXPECT_EQ(f.fx.container.cell(cinemaHeroesProvider).buildCount(), 1);
}

} // namespace

/*
 * Checks how the films of the home hero are chosen, probed and ordered. Films with usable art
 * become candidates, a probe then tells which streams answer, and films the user can resume go in
 * front of the new ones. HeroFakeProbe returns set verdicts after a delay in fake time, and
 * heroRunProbes moves the clock until the probing coroutine has finished. The fixture
 * HeroMoviesCell puts the same probe into a state container, so that the last tests see all steps
 * together.
 */
#include "state/home/HeroFilms.h"

#include "state/StateTestUtil.h"
#include "state/playback/PlayerServices.h"
#include "support/Async.h"
#include "support/FakeClock.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <map>

using namespace tarvo;
using namespace tarvo::state;
using namespace tarvo::test;
using namespace Qt::StringLiterals;

namespace {

// The default backdrop lets a film pass the art checks; a test that wants a film without art has
// to pass std::nullopt for it.
Movie heroFilm(const QString& id, const QString& name = {}, std::optional<QString> playlist = std::nullopt,
               std::optional<QString> backdrop = u"http://img/b.jpg"_s, std::optional<QString> poster = std::nullopt) {
    Movie::Data d;
    d.streamId = id;
    d.name = name.isEmpty() ? u"Film "_s + id : name;
    d.backdrop = std::move(backdrop);
    d.poster = std::move(poster);
    d.playlistId = std::move(playlist);
    return Movie(std::move(d));
}

// Ids run from 1 to n, so an expected order can be written as plain numbers.
QList<Movie> heroFilms(int n) {
    QList<Movie> out;
    for (int i = 1; i <= n; ++i) out.append(heroFilm(QString::number(i)));
    return out;
}

QStringList heroIds(const QList<Movie>& films) {
    QStringList ids;
    for (const Movie& f : films) ids.append(f.streamId());
    return ids;
}

// Answers each address ("…/<id>.mp4") with its verdict after `delayMs` of fake time.
struct HeroFakeProbe {
    std::map<QString, ProbeVerdict> verdicts;
    qint64 delayMs{500};
    // Addresses in the order of the calls, noted before the delay; its size is the number of
    // probes started.
    QStringList asked;
    // The returned function keeps a pointer to this object, so the object has to outlive the
    // function and the coroutines it starts.
    HeroStreamProbe fn() {
        return [this](QString address) -> QCoro::Task<ProbeVerdict> {
            asked.append(address);
            co_await sleepFor(delayMs);
            const QString id = address.section(u'/', -1).section(u'.', 0, 0);
            const auto it = verdicts.find(id);
            // A film without a verdict counts as alive, so tests list just the exceptions.
            co_return it == verdicts.end() ? ProbeVerdict::alive : it->second;
        };
    }
};

HeroProbeAddress heroAddressById() {
    return [](Movie f) -> QCoro::Task<std::optional<QString>> {
        std::optional<QString> a = u"http://p/movie/u/p/"_s + f.streamId() + u".mp4"_s;
        co_return a;
    };
}

QList<Movie> heroRunProbes(ScopedFakeClock& clock, QList<Movie> candidates, HeroFakeProbe& probe,
                           HeroProbeAddress addressOf = heroAddressById()) {
    auto task = probeHeroCandidates(std::move(candidates), std::move(addressOf), probe.fn());
    std::optional<QList<Movie>> out;
    // Needs to stay a named variable: the coroutine reaches out through this lambda's capture, so
    // the lambda must live until the task ends.
    auto collect = [&out](QCoro::Task<QList<Movie>> t) -> QCoro::Task<> { out = co_await std::move(t); };
    auto running = collect(std::move(task));
    // At most 200 steps of 100 ms, which is 20 s of fake time. The slowest case spends 7.5 s in
    // probes, so a task that hangs ends in a failed check and not in an endless loop.
    for (int i = 0; i < 200 && !out; ++i) {
        QCoreApplication::processEvents();
        clock->advance(100);
    }
    EXPECT_TRUE(out.has_value());
    return out.value_or(QList<Movie>{});
}

TEST(HeroProbes, StopAtTheLimitsAndReorderByVerdict) {
    using V = ProbeVerdict;
    // Expected order: alive, then unknown, then not probed, each group in its first order and the
    // dead left out. In the first case 3 and 5 answer, 2 and 6 stay unknown, 7 to 12 are not
    // reached, and 1 and 4 drop out.
    struct Case {
        const char* what;
        int candidates;
        std::map<QString, ProbeVerdict> verdicts;
        qint64 delayMs;
        int probes;
        QStringList order;
    };
    // Probes run one after another. At 2.5 s each, a third still starts at 5 s, but no fourth at
    // 7.5 s. When a single film survives, the verdicts are set aside and even dead films keep
    // their places.
    const std::vector<Case> cases{
        {"six probes at most, the dead left out",
         12,
         {{u"1"_s, V::dead},
          {u"2"_s, V::unknown},
          {u"3"_s, V::alive},
          {u"4"_s, V::dead},
          {u"5"_s, V::alive},
          {u"6"_s, V::unknown}},
         500,
         6,
         {u"3"_s, u"5"_s, u"2"_s, u"6"_s, u"7"_s, u"8"_s, u"9"_s, u"10"_s, u"11"_s, u"12"_s}},
        {"five alive end the probes", 7, {}, 500, 5, {u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s, u"6"_s, u"7"_s}},
        // Probes of 2.5 s: after the third, more than 7 s have passed.
        {"no probe after 7 s", 5, {{u"1"_s, V::unknown}}, 2'500, 3, {u"2"_s, u"3"_s, u"1"_s, u"4"_s, u"5"_s}},
        {"one survivor keeps the first order",
         4,
         {{u"1"_s, V::dead}, {u"2"_s, V::dead}, {u"4"_s, V::dead}},
         500,
         4,
         {u"1"_s, u"2"_s, u"3"_s, u"4"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedFakeClock clock;
        HeroFakeProbe probe{c.verdicts, c.delayMs, {}};
        EXPECT_EQ(heroIds(heroRunProbes(clock, heroFilms(c.candidates), probe)), c.order);
        EXPECT_EQ(probe.asked.size(), c.probes);
    }
}

TEST(HeroProbes, FilmsWithoutAddressCountAsPlayable) {
    ScopedFakeClock clock;
    HeroFakeProbe probe;
    probe.verdicts = {{u"2"_s, ProbeVerdict::dead}};
    // Film 1 has no address, so it is kept without a probe and two addresses are asked for.
    // Together with 3 it makes two survivors, enough for the dead film 2 to be left out.
    HeroProbeAddress addressOf = [](Movie f) -> QCoro::Task<std::optional<QString>> {
        if (f.streamId() == u"1"_s) co_return std::nullopt;
        std::optional<QString> a = u"http://p/"_s + f.streamId() + u".mp4"_s;
        co_return a;
    };
    EXPECT_EQ(heroIds(heroRunProbes(clock, heroFilms(3), probe, addressOf)), (QStringList{u"1"_s, u"3"_s}));
    EXPECT_EQ(probe.asked.size(), 2);
}

TEST(HeroCandidates, FilmsWithArtFirstTwelve) {
    const ArtworkDeadCheck dead = [](const QString& a) { return a == u"http://img/dead.jpg"_s; };
    QList<Movie> newest;
    newest.append(heroFilm(u"bare"_s, {}, std::nullopt, std::nullopt));
    newest.append(heroFilm(u"deadart"_s, {}, std::nullopt, u"http://img/dead.jpg"_s));
    // Its backdrop is dead but its poster is not, and one usable picture is enough. With the 14
    // films added next that makes 15, cut to 12 with this one first.
    newest.append(heroFilm(u"poster"_s, {}, std::nullopt, u"http://img/dead.jpg"_s, u"http://img/p.jpg"_s));
    newest += heroFilms(14);
    const QList<Movie> got = heroCandidates(newest, dead);
    ASSERT_EQ(got.size(), 12);
    EXPECT_EQ(got.first().streamId(), u"poster"_s);
    // No film with art: the first 12 stand.
    QList<Movie> bare;
    for (int i = 0; i < 13; ++i) bare.append(heroFilm(QString::number(i), {}, std::nullopt, std::nullopt));
    EXPECT_EQ(heroCandidates(bare, dead).size(), 12);
    EXPECT_EQ(heroCandidates(bare, dead).first().streamId(), u"0"_s);
}

TEST(HeroResumes, NewestFourFilmsWithUsableArt) {
    QList<HeroResumeEntry> entries;
    // The second value is the time, so r5 is the newest of these.
    for (int i = 1; i <= 5; ++i) entries.append({heroFilm(u"r"_s + QString::number(i)), i * 1000});
    entries.append({std::nullopt, 9000}); // a series entry
    // An empty backdrop is not the same as an unset one: this film is left out despite its poster,
    // while posterOnly below gets in with the same poster. Neither this entry nor the series entry
    // uses up one of the four places.
    entries.append({heroFilm(u"emptyBackdrop"_s, {}, std::nullopt, u""_s, u"http://img/p.jpg"_s), 8000});
    entries.append({heroFilm(u"posterOnly"_s, {}, std::nullopt, std::nullopt, u"http://img/p.jpg"_s), 7000});
    const QList<Movie> got = resumableHeroFilms(entries, {});
    EXPECT_EQ(heroIds(got), (QStringList{u"posterOnly"_s, u"r5"_s, u"r4"_s, u"r3"_s}));
    // Four resumable films in front of five new ones: nine in all.
    EXPECT_EQ(heroFilmsWithResumesFirst(got, heroFilms(5)).size(), 9);
}

TEST(HeroResumes, MergeLeavesOutCopiesOfResumedFilms) {
    const QList<Movie> resumable{heroFilm(u"10"_s, u"Dune"_s, u"pl1"_s)};
    // "EN - Dune" matches by title although playlist and id differ, because the language prefix is
    // ignored. An id alone is no match: film 10 of pl2 has another title and stays, so "10"
    // appears twice in the result.
    const QList<Movie> hero{heroFilm(u"10"_s, u"Dune"_s, u"pl1"_s),            // the same copy
                            heroFilm(u"77"_s, u"EN - Dune"_s, u"pl2"_s),       // another copy, same title
                            heroFilm(u"78"_s, u"Дюна"_s, u"pl2"_s),            // Cyrillic title stays
                            heroFilm(u"10"_s, u"Something else"_s, u"pl2"_s)}; // same id, other playlist
    EXPECT_EQ(heroIds(heroFilmsWithResumesFirst(resumable, hero)), (QStringList{u"10"_s, u"78"_s, u"10"_s}));
    EXPECT_TRUE(isLatinScriptTitle(u"Amélie"_s));
    EXPECT_FALSE(isLatinScriptTitle(u"Дюна"_s));
    // Digits alone do not make a title Latin.
    EXPECT_FALSE(isLatinScriptTitle(u"2012"_s));
}

// The hero cell over test inputs: a login per playlist, the fake probe and the newest films.
class HeroMoviesCell : public ::testing::Test {
protected:
    // Declared before f, so the fake clock is constructed before the container and destroyed after
    // it.
    ScopedFakeClock clock;
    StateFixture f;
    HeroFakeProbe probe;
    QStringList loginsAsked;
    QList<Movie> newest = heroFilms(12);
    QList<HeroResumeEntry> resumes;

    // The overrides capture this and read newest and resumes when the cell asks for them, so a
    // test can still change both before its first call of hero().
    HeroMoviesCell() {
        f.container.overrideValue(heroStreamProbeProvider, probe.fn());
        f.container.overrideValue(heroLoginLookupProvider,
                                  HeroLoginLookup([this](db::Playlist p) -> QCoro::Task<std::optional<XtreamConfig>> {
                                      loginsAsked.append(p.id);
                                      // The playlist's id goes into both the host and the path of
                                      // the stream address, which shows whose login was used.
                                      std::optional<XtreamConfig> c = XtreamConfig{u"http://"_s + p.id, u"pw"_s, p.id};
                                      co_return c;
                                  }));
        f.container.overrideWith(heroNewestFilmsProvider,
                                 [this](std::shared_ptr<Ref>) -> QCoro::Task<QList<Movie>> { co_return newest; });
        f.container.overrideWith(
            heroResumeEntriesProvider,
            [this](std::shared_ptr<Ref>) -> QCoro::Task<QList<HeroResumeEntry>> { co_return resumes; });
        f.setPlaylists({playlistRow(u"act"_s, true), playlistRow(u"other"_s)});
    }

    // Reads the cell again after each step of 100 ms, for up to 30 s of fake time. If nothing
    // loads, the failure is recorded and an empty list returned, so the caller's own checks still
    // run.
    QList<Movie> hero() {
        for (int i = 0; i < 300; ++i) {
            if (const auto* v = f.container.read(heroMoviesProvider).value()) return *v;
            QCoreApplication::processEvents();
            clock->advance(100);
        }
        ADD_FAILURE() << "hero never loaded";
        return {};
    }
};

TEST_F(HeroMoviesCell, NothingIsProbedWhilePlaying) {
    f.container.set(nowWatchingProvider, std::optional<NowWatching>(NowWatching{u"Film"_s, 1, u"act"_s}));
    // A probe would find film 1 dead and drop it. It has to stay at the head of the first five of
    // the twelve newest films.
    probe.verdicts = {{u"1"_s, ProbeVerdict::dead}};
    EXPECT_EQ(heroIds(hero()), (QStringList{u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s}));
    EXPECT_TRUE(probe.asked.isEmpty());
}

TEST_F(HeroMoviesCell, EachFilmIsProbedWithItsOwnPlaylistsLogin) {
    // Film 2 names no playlist and falls back to the active one, act. The login is looked up for
    // each film, so act is asked for twice.
    newest = {heroFilm(u"1"_s, {}, u"other"_s), heroFilm(u"2"_s), heroFilm(u"3"_s, {}, u"act"_s)};
    probe.verdicts = {{u"1"_s, ProbeVerdict::dead}};
    EXPECT_EQ(heroIds(hero()), (QStringList{u"2"_s, u"3"_s}));
    EXPECT_EQ(loginsAsked, (QStringList{u"other"_s, u"act"_s, u"act"_s}));
    ASSERT_EQ(probe.asked.size(), 3);
    EXPECT_TRUE(probe.asked[0].startsWith(u"http://other/movie/other/pw/1.mp4"_s)) << probe.asked[0].toStdString();
}

TEST_F(HeroMoviesCell, ResumableFilmsGoInFront) {
    // The later time goes first, so 99 comes before 3. Film 3 is also among the five new films and
    // is left out there, which leaves 1, 2, 4 and 5.
    resumes = {{heroFilm(u"3"_s), 5}, {heroFilm(u"99"_s, u"Old film"_s), 9}};
    EXPECT_EQ(heroIds(hero()), (QStringList{u"99"_s, u"3"_s, u"1"_s, u"2"_s, u"4"_s, u"5"_s}));
}

} // namespace

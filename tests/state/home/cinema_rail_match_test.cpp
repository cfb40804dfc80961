/*
 * Checks the matching rules of the cinema rail on plain values, with no database or service. The
 * service's answer is decoded into films, the films are indexed by a normalized title key with
 * aliases for variants, and catalogue names are then looked up in that index, with tail tags cut
 * off and years compared. The last test covers the order of the films and the shuffle that stays
 * the same within a run.
 */
#include "state/home/CinemaRailMatch.h"

#include <gtest/gtest.h>

using namespace tarvo;
using namespace tarvo::state;
using namespace Qt::StringLiterals;

namespace {

// The release is always 1 June, so films of the same year tie on their date and the order test can
// reach rank and title.
CinemaFilm cinemaFilm(const QString& title, int year = 2023, bool playing = true,
                      std::optional<qint64> rank = std::nullopt) {
    return CinemaFilm{title, QDateTime(QDate(year, 6, 1), QTime(0, 0), Qt::UTC), playing, rank};
}

TEST(CinemaRailDecode, ReadsEveryShapeTheServiceSends) {
    QString attribution;
    // Four entries are dropped: an empty title, a missing date, an unreadable date and a value
    // that is no object. The others spell the same fields in different ways, and the playing flag
    // may be a text, a number or a boolean.
    const QList<CinemaFilm> films = decodeCinemaFilms(R"({"attribution":" Data: Wiki ","results":[
        {"title":" Wonka ","date":"2023-12-08","still_playing":"TRUE","rank":3.0},
        {"title":"Dune","release_date":"2024-03-01T00:00:00Z","stillPlaying":1,"box_office_rank":"2"},
        {"title":"Up","releaseDate":"2009-05-29","in_theatres":"1","boxOfficeRank":4},
        {"title":"","date":"2023-01-01"},
        {"title":"No date"},
        {"title":"Bad date","date":"soon"},
        "not an object",
        {"title":"Gone","date":"2020-01-01","playing":false}]})",
                                                      &attribution);
    // Stops the test here on a wrong count, because the checks below index into the list.
    ASSERT_EQ(films.size(), 4);
    EXPECT_EQ(attribution, u"Data: Wiki"_s);
    EXPECT_EQ(films[0].title, u"Wonka"_s);
    EXPECT_TRUE(films[0].stillPlaying);
    EXPECT_EQ(films[0].boxOfficeRank, std::nullopt) << "3.0 is not an integer";
    EXPECT_EQ(films[0].release.date(), QDate(2023, 12, 8));
    EXPECT_TRUE(films[1].stillPlaying);
    // A rank sent as the text 2 is accepted, unlike the fractional 3.0 above.
    EXPECT_EQ(films[1].boxOfficeRank, 2);
    EXPECT_TRUE(films[2].stillPlaying);
    EXPECT_EQ(films[2].boxOfficeRank, 4);
    EXPECT_FALSE(films[3].stillPlaying);
    EXPECT_EQ(decodeCinemaFilms(R"({"titles":[{"title":"A","date":"2023-01-01"}]})").size(), 1);
    // Under films there must be a list, and the list must sit under a known name; anything else
    // gives no films instead of an error.
    for (const char* body : {R"({"films":{"title":"A"}})", "[1,2]", "not json", R"({"other":[]})"})
        EXPECT_TRUE(decodeCinemaFilms(body).isEmpty()) << body;
}

TEST(CinemaRailIndex, KeysVariantsAndSignature) {
    // Seven films give six keys, as both spellings of The Batman become thebatman. Cats & Dogs has
    // the key catsdogs and the variant catsanddogs, and The Catsanddogs without its article gives
    // that same variant, so it is withdrawn from both.
    const CinemaTitleIndex index = buildCinemaTitleIndex(
        {cinemaFilm(u"The Batman"_s), cinemaFilm(u"THE BATMAN"_s, 2022), cinemaFilm(u"The Nun"_s),
         cinemaFilm(u"Fast & Furious"_s), cinemaFilm(u"Cats & Dogs"_s), cinemaFilm(u"The Catsanddogs"_s),
         cinemaFilm(u"F1: The Movie"_s)});
    EXPECT_EQ(index.films.size(), 6);
    EXPECT_EQ(index.films.value(u"thebatman"_s).release.date().year(), 2023) << "the first film owns its key";
    EXPECT_EQ(index.aliases.value(u"batman"_s), u"thebatman"_s);
    EXPECT_FALSE(index.aliases.contains(u"nun"_s)) << "short article titles gain no variant";
    EXPECT_EQ(index.aliases.value(u"fastandfurious"_s), u"fastfurious"_s);
    EXPECT_FALSE(index.aliases.contains(u"catsanddogs"_s)) << "a shared variant maps to neither film";
    EXPECT_TRUE(index.films.contains(u"f1themovie"_s));
    EXPECT_GE(index.signature, 0);
    EXPECT_LT(index.signature, qint64(1) << 31);
    // Another list with the same keys has the same signature; another key set another one.
    EXPECT_EQ(buildCinemaTitleIndex({cinemaFilm(u"the nun"_s, 1999), cinemaFilm(u"F1 - The Movie"_s),
                                     cinemaFilm(u"Cats & Dogs"_s), cinemaFilm(u"The Batman"_s),
                                     cinemaFilm(u"Fast & Furious"_s), cinemaFilm(u"The Catsanddogs"_s)})
                  .signature,
              index.signature);
    // The signature depends on the keys alone: the list above changed order, spelling and one year
    // without effect, while a single film gives another value.
    EXPECT_NE(buildCinemaTitleIndex({cinemaFilm(u"The Nun"_s)}).signature, index.signature);
    // A title of nothing but punctuation leaves no key, so the film is not indexed at all.
    EXPECT_TRUE(buildCinemaTitleIndex({cinemaFilm(u"!"_s)}).isEmpty());
}

TEST(CinemaRailMatch, CatalogueNamesAgainstTheIndex) {
    const CinemaTitleIndex index = buildCinemaTitleIndex(
        {cinemaFilm(u"Wonka"_s, 2023), cinemaFilm(u"The Batman"_s, 2022), cinemaFilm(u"The Nun"_s, 2018),
         cinemaFilm(u"Fast & Furious"_s, 2009), cinemaFilm(u"F1: The Movie"_s, 2025),
         cinemaFilm(u"Cats & Dogs"_s, 2001), cinemaFilm(u"The Catsanddogs"_s, 2001)});
    struct Case {
        QString name;
        std::optional<QString> key;
    };
    // A year in the name may differ by one from the release: for Wonka (2023), 2022 passes but
    // 2020 and 2019 do not. Language prefixes and quality tags are ignored, yet Wonkavision stays
    // unmatched because its ending is no tag. Nun fails since The Nun has no short variant, and
    // Cats and Dogs since two films share that variant.
    const std::vector<Case> cases{
        {u"Wonka"_s, u"wonka"_s},
        {u"EN - Wonka (2023)"_s, u"wonka"_s},
        {u"Wonka (2019)"_s, std::nullopt},
        {u"Wonka 2022 4K"_s, u"wonka"_s},
        {u"Wonka 2020 4K"_s, std::nullopt},
        {u"Wonka HEVC"_s, u"wonka"_s},
        {u"|FR| Wonka MULTI"_s, u"wonka"_s},
        {u"Batman"_s, u"thebatman"_s},
        {u"Nun"_s, std::nullopt},
        {u"Fast and Furious"_s, u"fastfurious"_s},
        {u"F1: The Movie"_s, u"f1themovie"_s},
        {u"Cats and Dogs"_s, std::nullopt},
        {u"Wonkavision"_s, std::nullopt},
        {u""_s, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(cinemaMatchFor(c.name, index), c.key) << c.name.toStdString();
    EXPECT_EQ(cinemaMatchFor(u"Wonka"_s, CinemaTitleIndex{}), std::nullopt);
}

TEST(CinemaRailMatch, TailTags) {
    struct Case {
        QString key;
        std::optional<QString> cut;
    };
    // One call cuts one tag, and only if at least three characters remain: abchd becomes abc, but
    // upeng would leave just up and is refused. Having no known tag at the end also gives no
    // value.
    const std::vector<Case> cases{
        {u"film4k"_s, u"film"_s},       {u"film1080p"_s, u"film"_s}, {u"film2022"_s, u"film"_s},
        {u"films02"_s, u"film"_s},      {u"filmeng"_s, u"film"_s},   {u"upeng"_s, std::nullopt},
        {u"abchd"_s, u"abc"_s},         {u"film"_s, std::nullopt},   {u"up"_s, std::nullopt},
        {u"filmxyzab"_s, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(cinemaTrimOneTailTag(c.key), c.cut) << c.key.toStdString();
}

TEST(CinemaRailOrder, PlayingThenNewerThenRankThenTitle) {
    // Gone is the newest but no longer playing, so it comes last. Among the films of 2023 the rank
    // decides, A precedes B by title at equal rank, and a missing rank follows the given ones; Old
    // comes after them despite its rank of 1.
    QList<CinemaFilm> films{cinemaFilm(u"Old"_s, 2020, true, 1),   cinemaFilm(u"Gone"_s, 2024, false, 1),
                            cinemaFilm(u"Unranked"_s, 2023, true), cinemaFilm(u"B"_s, 2023, true, 2),
                            cinemaFilm(u"A"_s, 2023, true, 2),     cinemaFilm(u"Top"_s, 2023, true, 1)};
    // The comparison returns a negative, zero or positive number. The test for below zero turns it
    // into the strict order that std::sort requires; accepting zero as well would break that.
    std::sort(films.begin(), films.end(),
              [](const CinemaFilm& a, const CinemaFilm& b) { return compareCinemaFilms(a, b) < 0; });
    QStringList titles;
    for (const auto& f : films) titles.append(f.title);
    EXPECT_EQ(titles, (QStringList{u"Top"_s, u"A"_s, u"B"_s, u"Unranked"_s, u"Old"_s, u"Gone"_s}));
    const QList<int> numbers{1, 2, 3, 4, 5, 6, 7, 8};
    // Only repeatability is checked, not a particular order, since the order may differ from one
    // launch to the next.
    EXPECT_EQ(shuffleForThisLaunch(numbers), shuffleForThisLaunch(numbers));
    EXPECT_EQ(shuffleForThisLaunch(QList<int>{7}), QList<int>{7});
}

} // namespace

// The watch-list page's cards: each film or series gives one card with its name, poster, year
// and rating written with one decimal (none without a rating), series cards marked as series,
// each carrying its place in the rail and its id for poster look-ups.
#include "features/home/WatchlistScreenState.h"

#include <gtest/gtest.h>

using namespace tarvo;
using namespace tarvo::features::home;
using namespace Qt::StringLiterals;

namespace {

Movie film(const QString& id, std::optional<double> rating) {
    Movie::Data d;
    d.streamId = id;
    d.name = u"Film "_s + id;
    d.playlistId = u"p"_s;
    d.rating = rating;
    d.year = u"1999"_s;
    d.poster = u"http://x/"_s + id + u".jpg"_s;
    return Movie(d);
}

Series show(const QString& id, std::optional<double> rating) {
    Series::Data d;
    d.seriesId = id;
    d.name = u"Show "_s + id;
    d.playlistId = u"p"_s;
    d.rating = rating;
    d.cover = u"http://x/"_s + id + u".jpg"_s;
    return Series(d);
}

TEST(WatchlistCards, FilmsGiveCardsWithYearAndOneDecimalRating) {
    const auto rows = watchlistFilmCards({film(u"1"_s, 7.0), film(u"2"_s, std::nullopt)});
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].title, u"Film 1"_s);
    EXPECT_EQ(rows[0].poster, u"http://x/1.jpg"_s);
    EXPECT_EQ(rows[0].subtitle, u"1999"_s);
    EXPECT_EQ(rows[0].rating, u"7.0"_s);
    EXPECT_EQ(rows[0].fallbackId, u"1"_s);
    EXPECT_EQ(rows[0].source, 0);
    EXPECT_FALSE(rows[0].isSeries);
    EXPECT_EQ(rows[1].rating, QString()) << "no rating hands none";
    EXPECT_EQ(rows[1].source, 1);
}

TEST(WatchlistCards, SeriesCardsAreMarkedAsSeries) {
    const auto rows = watchlistSeriesCards({show(u"9"_s, 8.26)});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].title, u"Show 9"_s);
    EXPECT_EQ(rows[0].poster, u"http://x/9.jpg"_s);
    EXPECT_EQ(rows[0].rating, u"8.3"_s);
    EXPECT_EQ(rows[0].fallbackId, u"9"_s);
    EXPECT_TRUE(rows[0].isSeries);
}

TEST(WatchlistCards, AnEmptyListGivesNoCards) {
    EXPECT_TRUE(watchlistFilmCards({}).empty());
    EXPECT_TRUE(watchlistSeriesCards({}).empty());
}

} // namespace

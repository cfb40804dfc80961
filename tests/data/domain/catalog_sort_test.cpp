/*
 * Fixes the order in which films and series are listed, and the column count and tile width of the
 * catalogue grid. Each sort case is a list of plain rows that is turned into both films and
 * series, so the two sort functions are held to the same expected ids. The remaining tables cover
 * the reading of year text and the limits of the grid sizes, including infinite and NaN input.
 */
#include "data/domain/CatalogSort.h"

#include <gtest/gtest.h>

#include <limits>

using namespace tarvo;
using namespace Qt::StringLiterals;

namespace {

// A neutral row for both kinds of item. `added` becomes the added time of a film but the
// last-modified time of a series, so recentlyAdded can be tested on both from one table.
struct Title {
    QString id;
    QString name;
    std::optional<qint64> added;
    std::optional<QString> year;
    std::optional<double> rating;
};

Movie movie(const Title& t) {
    Movie::Data d;
    d.streamId = t.id;
    // A case that isn't about titles may leave the name empty; the id then makes it distinct.
    d.name = t.name.isEmpty() ? u"Film "_s + t.id : t.name;
    d.added = t.added;
    d.year = t.year;
    d.rating = t.rating;
    return Movie(d);
}

Series series(const Title& t) {
    Series::Data d;
    d.seriesId = t.id;
    d.name = t.name.isEmpty() ? u"Show "_s + t.id : t.name;
    d.lastModified = t.added;
    d.year = t.year;
    d.rating = t.rating;
    return Series(d);
}

QStringList movieIds(const QList<Movie>& list) {
    QStringList out;
    for (const Movie& m : list) out << m.streamId();
    return out;
}

QStringList seriesIds(const QList<Series>& list) {
    QStringList out;
    for (const Series& s : list) out << s.seriesId();
    return out;
}

} // namespace

TEST(CatalogSort, OrdersAndTieBreaksForFilmsAndSeries) {
    // In the first case "100" beats "99" because ids are compared as numbers; as text "99" would
    // win. In the title cases " Zoo" leads because a space has a lower code than any letter.
    // Entries equal in every compared value come out in input order, as "none" and "bad" do under
    // year and "zero" and "none" under rating, so the sort must be stable.
    const struct {
        const char* what;
        QList<Title> titles;
        CatalogSort sort;
        bool reverse;
        QStringList expected;
    } cases[] = {
        {"same added time: larger numeric id first",
         {{u"99"_s, {}, 5}, {u"100"_s, {}, 5}},
         CatalogSort::recentlyAdded,
         false,
         {u"100"_s, u"99"_s}},
        {"reverse flips the tie-break too",
         {{u"99"_s, {}, 5}, {u"100"_s, {}, 5}},
         CatalogSort::recentlyAdded,
         true,
         {u"99"_s, u"100"_s}},
        {"newest first; missing time counts as 0; a non-numeric id ties as 0",
         {{u"a"_s, {}, std::nullopt}, {u"1"_s, {}, 10}, {u"2"_s, {}, 20}, {u"3"_s, {}, 0}},
         CatalogSort::recentlyAdded,
         false,
         {u"2"_s, u"1"_s, u"3"_s, u"a"_s}},
        {"case is ignored; code units, not locale",
         {{u"z"_s, u"Zebra"_s}, {u"b"_s, u"Banana"_s}, {u"a"_s, u"apple"_s}},
         CatalogSort::titleAZ,
         false,
         {u"a"_s, u"b"_s, u"z"_s}},
        {"no article handling or trimming",
         {{u"t"_s, u"The Matrix"_s}, {u"s"_s, u" Zoo"_s}, {u"m"_s, u"Matrix"_s}},
         CatalogSort::titleAZ,
         false,
         {u"s"_s, u"m"_s, u"t"_s}},
        {"year larger first, a missing or unreadable year last",
         {{u"none"_s, {}, {}, std::nullopt},
          {u"date"_s, {}, {}, u"2019-05-01"_s},
          {u"short"_s, {}, {}, u"19"_s},
          {u"bad"_s, {}, {}, u"abcd"_s},
          {u"new"_s, {}, {}, u"2023"_s}},
         CatalogSort::year,
         false,
         {u"new"_s, u"date"_s, u"short"_s, u"none"_s, u"bad"_s}},
        {"missing rating sorts with rating 0",
         {{u"zero"_s, {}, {}, {}, 0.0},
          {u"none"_s, {}, {}, {}, std::nullopt},
          {u"top"_s, {}, {}, {}, 8.1},
          {u"neg"_s, {}, {}, {}, -1.0}},
         CatalogSort::rating,
         false,
         {u"top"_s, u"zero"_s, u"none"_s, u"neg"_s}},
        {"rating reversed as a whole",
         {{u"lo"_s, {}, {}, {}, 1.0}, {u"hi"_s, {}, {}, {}, 9.0}},
         CatalogSort::rating,
         true,
         {u"lo"_s, u"hi"_s}},
    };
    for (const auto& c : cases) {
        QList<Movie> movies;
        QList<Series> shows;
        for (const Title& t : c.titles) {
            movies << movie(t);
            shows << series(t);
        }
        // QList shares its data until one side writes, so this copy is cheap and still keeps the
        // old order should the sort change `movies`.
        const QList<Movie> before = movies;
        EXPECT_EQ(movieIds(sortMovies(movies, c.sort, c.reverse)), c.expected) << c.what;
        EXPECT_EQ(seriesIds(sortSeries(shows, c.sort, c.reverse)), c.expected) << c.what << " (series)";
        EXPECT_EQ(movieIds(movies), movieIds(before)) << c.what << ": the input is left as it was";
    }
}

TEST(CatalogSort, EmptyAndSingleListsAreUnchangedByReverse) {
    for (const CatalogSort sort :
         {CatalogSort::recentlyAdded, CatalogSort::titleAZ, CatalogSort::year, CatalogSort::rating}) {
        EXPECT_TRUE(sortMovies({}, sort, true).isEmpty());
        // Only the id is set here. The name falls back to "Show 7" and every optional stays empty,
        // so each sort has to cope with missing values.
        EXPECT_EQ(seriesIds(sortSeries({series({u"7"_s})}, sort, true)), QStringList{u"7"_s});
    }
}

TEST(CatalogSort, YearText) {
    // The year is read from the start of the text: "2019-05-01" gives 2019, and shorter numbers
    // such as "199" count as they are. A letter among those first characters makes the whole
    // result 0, so "20x1" does not become 20.
    const struct {
        std::optional<QString> text;
        qint64 expected;
    } cases[] = {
        {std::nullopt, 0}, {u""_s, 0},     {u"2019-05-01"_s, 2019}, {u"19"_s, 19},
        {u"1999"_s, 1999}, {u"20x1"_s, 0}, {u"abc"_s, 0},           {u"199"_s, 199},
    };
    for (const auto& c : cases)
        EXPECT_EQ(catalogYearInt(c.text), c.expected) << c.text.value_or(u"<none>"_s).toStdString();
}

TEST(CatalogGrid, ColumnsForWidth) {
    // The result stays between 2 and 12. The step from 11 to 12 columns lies between widths 2408
    // and 2409, which catches a rounding slip. Infinity and NaN need handling before any
    // conversion to int, since C++ leaves that conversion undefined for them.
    const struct {
        double width;
        int expected;
    } cases[] = {{-50, 2},
                 {0, 2},
                 {32, 2},
                 {400, 2},
                 {1000, 5},
                 {1920, 9},
                 {2408, 11},
                 {2409, 12},
                 {3000, 12},
                 {10000, 12},
                 {std::numeric_limits<double>::infinity(), 12},
                 {std::numeric_limits<double>::quiet_NaN(), 2}};
    for (const auto& c : cases) EXPECT_EQ(catalogColumnsForWidth(c.width), c.expected) << c.width;
}

TEST(CatalogGrid, TileWidthForHeight) {
    // Heights that can't be used (infinite, NaN, zero or negative) give the full width of 200.
    // Real heights give a width held between 120 and 200: 100 and 200 both end at 120, 300 falls
    // in between, and 500 reaches the upper limit.
    const struct {
        double height;
        double expected;
    } cases[] = {{std::numeric_limits<double>::infinity(), 200},
                 {std::numeric_limits<double>::quiet_NaN(), 200},
                 {0, 200},
                 {-10, 200},
                 {100, 120},
                 {200, 120},
                 {300, 144.04},
                 {500, 200}};
    // 144.04 has no exact binary form, hence the small tolerance.
    for (const auto& c : cases) EXPECT_NEAR(catalogTileWidth(c.height), c.expected, 1e-9) << c.height;
}

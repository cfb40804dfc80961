/*
 * Checks the rules that turn a film's data into what its detail page shows: merging the list's
 * entry with the full record, choosing the position to resume from, and writing the facts, genres
 * and plot log line. The tests build plain values, call a rule and compare its result, with no
 * page, service or database involved. Most rules depend on their arguments alone. The plot log
 * line is the exception: it remembers what it has already reported, so the order of its calls
 * matters.
 */
#include "features/detail/MovieDetailRules.h"

#include <gtest/gtest.h>

using namespace tarvo;
using namespace tarvo::features::detail;
using namespace Qt::StringLiterals;

namespace {

// Sets just the two fields the position rule is tested with; the others keep their defaults.
db::WatchHistoryData historyRow(qint64 position, bool completed = false) {
    db::WatchHistoryData row;
    row.positionSeconds = position;
    row.completed = completed;
    return row;
}

} // namespace

TEST(MovieDetailRules, MergeTakesTheRecordButKeepsTheListsNameAndCategory) {
    Movie::Data listed;
    listed.streamId = u"7"_s;
    listed.name = u"Alien (1979)"_s;
    listed.categoryId = u"list-cat"_s;
    listed.rating = 6.5;
    listed.poster = u"list.jpg"_s;
    listed.tmdbId = 348;
    listed.streamUrl = u"http://127.0.0.1/list.mkv"_s;
    Movie::Data full;
    // An empty id in the record must not replace the list's "7".
    full.streamId = u""_s;
    full.name = u"Alien"_s;
    full.categoryId = u"info-cat"_s;
    full.rating = 0;
    full.plot = u"In space."_s;
    full.backdrop = u"back.jpg"_s;
    // The order of the arguments matters: the full record comes first, the list's entry second.
    const Movie merged = mergeMovie(Movie(full), Movie(listed));
    EXPECT_EQ(merged.streamId(), u"7"_s);
    EXPECT_EQ(merged.name(), u"Alien (1979)"_s);
    EXPECT_EQ(merged.categoryId(), u"list-cat"_s);
    EXPECT_EQ(merged.rating(), 6.5); // the record's 0 is no rating
    EXPECT_EQ(merged.poster(), u"list.jpg"_s);
    EXPECT_EQ(merged.plot(), u"In space."_s);
    EXPECT_EQ(merged.backdrop(), u"back.jpg"_s);
    // The TMDB id and the direct address survive the merge.
    EXPECT_EQ(merged.tmdbId(), 348);
    EXPECT_EQ(merged.streamUrl(), u"http://127.0.0.1/list.mkv"_s);

    // Now the record has values of its own, and they win over the list's: 1 over 348 for the id, 8
    // over 6.5 for the rating.
    full.tmdbId = 1;
    full.streamUrl = u"http://127.0.0.1/info.mkv"_s;
    full.rating = 8;
    // The list's name gives way when it says nothing: "unknown" in any case and with spaces around
    // it, or a blank text. The record's "Alien" is used instead.
    for (const QString& name : {u"unknown"_s, u" UNKNOWN "_s, u"  "_s}) {
        listed.name = name;
        const Movie m = mergeMovie(Movie(full), Movie(listed));
        EXPECT_EQ(m.name(), u"Alien"_s) << name.toStdString();
        EXPECT_EQ(m.tmdbId(), 1);
        EXPECT_EQ(m.streamUrl(), u"http://127.0.0.1/info.mkv"_s);
        EXPECT_EQ(m.rating(), 8);
    }
}

TEST(MovieDetailRules, AnotherDevicesPositionWinsOnlyWhenAhead) {
    struct Case {
        const char* name;
        std::optional<db::WatchHistoryData> row;
        std::optional<qint64> carried;
        std::optional<qint64> carryTo;
        std::optional<qint64> shown;
        QString label;
    };
    // `carryTo` is set only when the other device is ahead, as with 900 against 600. A completed
    // film ignores the carried position and starts over. 3723 s is 1 h, 2 min and 3 s. In the last
    // row a position of 0 is shown but cannot be resumed, so the label stays "Play".
    const QList<Case> cases{
        {"carried ahead", historyRow(600), 900, 900, 900, u"Resume · 15:00"_s},
        {"own ahead", historyRow(900), 600, {}, 900, u"Resume · 15:00"_s},
        {"completed ignores carried", historyRow(4000, true), 900, {}, {}, u"Play"_s},
        {"no row, carried", {}, 3723, 3723, 3723, u"Resume · 1:02:03"_s},
        {"carried zero", {}, 0, {}, {}, u"Play"_s},
        {"below a second", historyRow(0), {}, {}, 0, u"Play"_s},
    };
    for (const Case& c : cases) {
        const PlayPosition p = playPosition(c.row, c.carried);
        EXPECT_EQ(p.carryTo, c.carryTo) << c.name;
        EXPECT_EQ(p.shown(), c.shown) << c.name;
        EXPECT_EQ(p.resumable(), c.label != u"Play"_s) << c.name;
        EXPECT_EQ(playLabel(p, u"Play"_s, u"Resume"_s), c.label) << c.name;
    }
}

TEST(MovieDetailRules, FactsGenresAndRating) {
    EXPECT_EQ(ratingFact(0), std::nullopt);
    EXPECT_EQ(ratingFact(std::nullopt), std::nullopt);
    EXPECT_EQ(ratingFact(7), u"★ 7.0"_s);
    EXPECT_EQ(ratingFact(7.24), u"★ 7.2"_s);

    const QString five = u"Drama, Crime / Thriller | Mystery|History"_s;
    // Commas, slashes and bars all separate, and the pieces are trimmed. The text holds five
    // genres, but the list stops at four, so "History" is dropped.
    EXPECT_EQ(splitGenres(five), (QStringList{u"Drama"_s, u"Crime"_s, u"Thriller"_s, u"Mystery"_s}));
    EXPECT_EQ(splitGenres(u" , / "_s), QStringList{});

    Movie::Data d;
    d.streamId = u"1"_s;
    d.name = u"Heat"_s;
    d.year = u"1995"_s;
    d.durationSecs = 10200;
    d.rating = 7;
    d.genre = five;
    // 10200 s is 2 h and 50 min. The flag adds genres to the facts, but only the first two of the
    // four that the split returns.
    EXPECT_EQ(movieFacts(Movie(d), false), (QStringList{u"1995"_s, u"2h 50m"_s, u"★ 7.0"_s}));
    EXPECT_EQ(movieFacts(Movie(d), true), (QStringList{u"1995"_s, u"2h 50m"_s, u"★ 7.0"_s, u"Drama"_s, u"Crime"_s}));
    d.year.reset();
    d.durationSecs = 0;
    d.rating = 0;
    // A missing year and zeros for length and rating leave no entry at all, not an empty one.
    EXPECT_EQ(movieFacts(Movie(d), false), QStringList{});
}

TEST(MovieDetailRules, PlotLineIsWrittenOncePerTitle) {
    Movie::Data d;
    d.streamId = u"plot-1"_s;
    d.name = u"Heat"_s;
    d.plot = u"  Cops and robbers. "_s;
    d.categoryId = u"9"_s;
    // The length is that of the trimmed plot: "Cops and robbers." has 17 characters. The film has
    // no playlist, which is written as "?".
    EXPECT_EQ(plotLogLineOnce(Movie(d)), u"PLOTSEEN have playlist=? cat=9 len=17"_s);
    EXPECT_EQ(plotLogLineOnce(Movie(d)), std::nullopt);
    d.playlistId = u"p1"_s;
    d.plot.reset();
    d.categoryId.reset();
    // With a playlist set and the plot gone, the same stream id is reported once more, this time
    // as missing.
    EXPECT_EQ(plotLogLineOnce(Movie(d)), u"PLOTSEEN MISSING playlist=p1 cat=? len=0"_s);
}

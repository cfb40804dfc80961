/*
 * Pins down which titles, categories and rows count as adult, and what the list filters keep when
 * adult content is hidden. A row can be caught by its category id, by its provider flag or by its
 * title, and the strict mode reads titles more severely. The helpers build lists with a known
 * number of adult rows, so the expected sizes can be worked out by hand. Large lists also test
 * falling open, where a filter that would leave too little returns the list almost or wholly
 * unfiltered.
 */
#include "data/domain/AdultContent.h"

#include <gtest/gtest.h>

using namespace tarvo;
using namespace Qt::StringLiterals;

namespace {

// The defaults make a harmless channel: category "1" is not in kAdultIds and the flag is off, so a
// test sets just the signal it is about.
LiveChannel channel(int id, QString name, QString category = u"1"_s, bool flagged = false) {
    LiveChannel::Data d;
    d.streamId = QString::number(id);
    d.name = std::move(name);
    d.categoryId = std::move(category);
    d.isAdult = flagged;
    return LiveChannel(d);
}

Movie movie(int id, QString category) {
    Movie::Data d;
    d.streamId = QString::number(id);
    d.name = u"Film "_s + d.streamId;
    d.categoryId = std::move(category);
    return Movie(std::move(d));
}

// `adult` channels in category "66" (the adult category), the rest in "1".
QList<LiveChannel> channelsWithAdultCategory(int total, int adult) {
    // The adult rows come first: with 1000 and 820, ids 0 to 819 are in "66" and 820 to 999 in
    // "1". Tests that pick a row by index rely on this order.
    QList<LiveChannel> list;
    for (int i = 0; i < total; ++i)
        list.append(channel(i, u"Ch "_s + QString::number(i), i < adult ? u"66"_s : u"1"_s));
    return list;
}

// The names are "Film 0", "Film 1" and so on, which hold no marker, so the category alone decides
// what is dropped.
QList<Movie> moviesWithAdultCategory(int total, int adult) {
    QList<Movie> list;
    for (int i = 0; i < total; ++i) list.append(movie(i, i < adult ? u"66"_s : u"1"_s));
    return list;
}

const QSet<QString> kAdultIds{u"66"_s};

} // namespace

TEST(AdultContent, TitleTestsAndCategoryNames) {
    // The three tests grow wider from left to right. `item` wants a tag such as "[X]" at the start
    // or an upper-case filing tag, `strict` also takes a marker anywhere as long as letter-only
    // ones are whole words, and `category` accepts a marker inside a longer word. "Essex Live"
    // contains "sex" and so passes only the last test.
    const struct {
        QString text;
        bool item, strict, category;
    } cases[] = {
        {u"  [X] Late Show"_s, true, true, true},
        {u"(x)Night"_s, true, true, true},
        {u"Max [x]"_s, false, true, true},
        {u"XXX - Night Shift"_s, true, true, true},
        {u"DE-XXX | Late"_s, true, true, true},
        {u"XXX-HD - Night"_s, true, true, true},
        {u"| XXX | Late"_s, true, true, true},
        {u"xxx - late"_s, false, true, true},      // the filing tag is upper case; strict finds the word
        {u"XXXL Burgers"_s, false, false, true},   // "xxx" is not a whole word there
        {u"XXX-TOOLONG - x"_s, false, true, true}, // the suffix is too long for a filing tag
        {u"Essex Live"_s, false, false, true},
        {u"Sex Education"_s, false, true, true},
        {u"the sex files"_s, false, true, true},
        {u"Sussex"_s, false, false, true},
        {u"sextet"_s, false, false, true},
        {u"Adults Only"_s, false, false, true}, // "adult" must stand alone in the strict test
        {u"Club 18+ Night"_s, false, true, true},
        {u"FÜR ERWACHSENE"_s, false, true, true},
        {u"News 24"_s, false, false, false},
        {u""_s, false, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isAdultItemTitle(c.text), c.item) << c.text.toStdString();
        EXPECT_EQ(isAdultTitleStrict(c.text), c.strict) << c.text.toStdString();
        EXPECT_EQ(isAdultCategoryName(c.text), c.category) << c.text.toStdString();
    }
}

TEST(AdultContent, WholeWordMarkersAreTheLetterOnlyOnes) {
    QStringList wholeWord;
    // The loop keeps the order of adultMarkers(), so the list comparison below fixes the order as
    // well as the set. Eight of the twenty markers need a whole word.
    for (const QString& m : adultMarkers())
        if (isWholeWordMarker(m)) wholeWord << m;
    EXPECT_EQ(adultMarkers().size(), 20);
    EXPECT_EQ(wholeWord, (QStringList{u"xxx"_s, u"xxxx"_s, u"adult"_s, u"porn"_s, u"erotic"_s, u"hardcore"_s, u"nsfw"_s,
                                      u"sex"_s}));
}

TEST(AdultContent, RowTest) {
    // The first three rows each have a single signal: category id, provider flag, then title. One
    // is enough, and a missing category id or name simply doesn't match.
    EXPECT_TRUE(isAdultRow(kAdultIds, u"66"_s, false, u"News"_s));
    EXPECT_TRUE(isAdultRow({}, std::nullopt, true, std::nullopt));
    EXPECT_TRUE(isAdultRow({}, std::nullopt, false, u"[x] News"_s));
    EXPECT_FALSE(isAdultRow(kAdultIds, std::nullopt, false, std::nullopt));
    // "Adult Swim" holds a marker but has no leading tag, so the row test, which judges titles
    // less strictly, lets it through in an ordinary category.
    EXPECT_FALSE(isAdultRow(kAdultIds, u"1"_s, false, u"Adult Swim"_s));
}

TEST(AdultContent, VisibleKeepsEverything) {
    // Name, category and flag all mark this channel and the strict mode is on, yet `visible`
    // overrides all of them.
    const QList<LiveChannel> list{channel(1, u"[x] a"_s, u"66"_s, true)};
    EXPECT_EQ(filterAdultChannels(list, AdultVisibility::visible, kAdultIds, true).size(), 1);
    EXPECT_EQ(filterAdultCategories({Category(u"1"_s, u"XXX"_s)}, AdultVisibility::visible).size(), 1);
}

TEST(AdultContent, ChannelFilterAndFallOpen) {
    // 1,000 channels of which 820 are in an adult category, none flagged: the non-strict filter
    // falls open (180 < 200), a kid profile's strict filter never does.
    const QList<LiveChannel> mostlyAdult = channelsWithAdultCategory(1000, 820);
    EXPECT_EQ(filterAdultChannels(mostlyAdult, AdultVisibility::hidden, kAdultIds, false).size(), 1000);
    // Strict mode keeps the 1000 - 820 = 180 channels of category "1", even though that is less
    // than a fifth of the list.
    const QList<LiveChannel> kid = filterAdultChannels(mostlyAdult, AdultVisibility::hidden, kAdultIds, true);
    ASSERT_EQ(kid.size(), 180);
    for (const LiveChannel& c : kid) EXPECT_EQ(c.categoryId(), u"1"_s);

    // Falling open still drops channels flagged adult by the provider.
    QList<LiveChannel> flagged = mostlyAdult;
    // Index 900 lies in the part with category "1", so the flag is the only reason to drop it:
    // 1000 - 1 = 999.
    flagged[900] = channel(900, u"Flagged"_s, u"1"_s, true);
    EXPECT_EQ(filterAdultChannels(flagged, AdultVisibility::hidden, kAdultIds, false).size(), 999);

    // Below the threshold the strict filter also drops names with any marker.
    const QList<LiveChannel> small{channel(1, u"Adult Swim"_s),          channel(2, u"News"_s),
                                   channel(3, u"DE-XXX | a"_s),          channel(4, u"Film"_s, u"66"_s),
                                   channel(5, u"  (X) Night"_s),         channel(6, u"FÜR ERWACHSENE Kanal"_s),
                                   channel(7, u"Ünïcode News (x) [x]"_s)};
    // Channels 3 (filing tag), 4 (category "66") and 5 (leading "(X)") go. Channels 1, 2, 6 and 7
    // stay, because their markers are not at the start.
    EXPECT_EQ(filterAdultChannels(small, AdultVisibility::hidden, kAdultIds, false).size(), 4);
    const QList<LiveChannel> strictKept = filterAdultChannels(small, AdultVisibility::hidden, kAdultIds, true);
    ASSERT_EQ(strictKept.size(), 1); // "(x)" anywhere is a marker for the strict filter
    EXPECT_EQ(strictKept[0].name(), u"News"_s);
}

TEST(AdultContent, VodFallOpenCountRule) {
    // A list falls open when it has more than 500 entries and fewer than a fifth of them would be
    // kept. The fifth is a whole-number division: 501 / 5 is 100, so 99 kept falls open and 100
    // kept does not.
    const struct {
        int total, adult;
        bool allowFallOpen;
        qsizetype expected;
    } cases[] = {
        {500, 450, true, 50},   // 500 is not over 500
        {600, 480, true, 120},  // 120 kept is not under 120
        {600, 481, true, 600},  // 119 kept: falls open
        {600, 481, false, 119}, // not allowed to fall open
        {501, 402, true, 501},  // 99 < 501 / 5 = 100
        {501, 401, true, 100},
    };
    for (const auto& c : cases) {
        const QList<Movie> movies = moviesWithAdultCategory(c.total, c.adult);
        EXPECT_EQ(filterAdultMovies(movies, AdultVisibility::hidden, kAdultIds, c.allowFallOpen).size(), c.expected)
            << c.total << "/" << c.adult;
    }
    QList<Series> series;
    Series::Data d;
    d.seriesId = u"1"_s;
    d.name = u"[x] Show"_s;
    series.append(Series(d));
    d.seriesId = u"2"_s;
    d.name = u"Show"_s;
    series.append(Series(d));
    // With an empty id set and unflagged series, the title is the only thing left to filter on.
    const QList<Series> kept = filterAdultSeries(series, AdultVisibility::hidden, {});
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(kept[0].name(), u"Show"_s);
}

TEST(AdultContent, CategoryFilterHasNoFallOpen) {
    QList<Category> categories;
    for (int i = 0; i < 600; ++i)
        categories.append(Category(QString::number(i), i < 590 ? u"XXX "_s + QString::number(i) : u"News"_s));
    // 10 of 600 is far below a fifth, which would open a film list of this size, but categories
    // are still cut down to the ten named "News".
    EXPECT_EQ(filterAdultCategories(categories, AdultVisibility::hidden).size(), 10);
    QSet<QString> ids;
    collectAdultCategoryIds(categories, ids);
    EXPECT_EQ(ids.size(), 590);
}

TEST(AdultContent, HealBackOff) {
    // The delay doubles from 30 seconds and stops growing at 480 seconds from attempt 4 on.
    // Attempts count from 0, so attempt 8 is the ninth, and it gets no delay at all.
    const qint64 expected[] = {30'000, 60'000, 120'000, 240'000, 480'000, 480'000, 480'000, 480'000};
    for (int attempt = 0; attempt < 8; ++attempt) EXPECT_EQ(adultHealDelayMs(attempt), expected[attempt]) << attempt;
    EXPECT_EQ(adultHealDelayMs(8), std::nullopt);
}

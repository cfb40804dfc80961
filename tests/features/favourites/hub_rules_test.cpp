// The favourites hub's pure rules: the grid's columns and arrow keys, the zap list around a
// chosen channel and the guard against a second start, hub keys, count, title and subtitle
// texts, the card geometry, the options sheet's rows per kind of item, the chips and the card
// the focus takes from the chips.
#include "features/favourites/hub/FavouritesHubState.h"
#include "features/favourites/hub/HubActions.h"
#include "features/favourites/hub/HubKit.h"
#include "features/favourites/hub/HubLists.h"

#include "core/i18n/LocaleController.h"
#include "support/FakeClock.h"

#include <QPointF>

#include <gtest/gtest.h>

using namespace tarvo;
using namespace tarvo::features::favourites;
using namespace Qt::StringLiterals;

namespace {

TEST(HubGrid, ColumnsAndTileWidthsFollowTheWidthInsideTheInsets) {
    const struct {
        double outer;
        int columns;
        double tile;
        double extra;
    } cases[] = {
        {500, 2, 226, 0},                    // 468 inside: two tiles fill it
        {400, 1, 336, 32},                   // 368 inside: one tile at its largest, the rest to the right
        {0, 1, 0, 0},                        // no width yet: one column, nothing negative
        {1920, 9, (1888.0 - 8 * 16) / 9, 0}, // floor((1888 + 16) / 206) = 9 columns
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.outer);
        const HubGridLayout layout = hubGridLayout(std::max(0.0, c.outer - 32), 190, 336);
        EXPECT_EQ(layout.columns, c.columns);
        EXPECT_NEAR(layout.tileWidth, c.tile, 1e-9);
        EXPECT_NEAR(layout.extraRightInset, c.extra, 1e-9);
    }
}

TEST(HubGrid, ArrowKeysMoveByIndexAndStopAtTheEdges) {
    // Seven cards in three columns, numbered from 1 as the user sees them.
    const struct {
        int card;
        int key;
        GridKeyResult result;
        int target; // numbered from 1; 0 for none
    } cases[] = {
        {5, Qt::Key_Down, GridKeyResult::move, 7},  // below is past the end: the last card
        {6, Qt::Key_Down, GridKeyResult::move, 7},  // the same from the row's end
        {4, Qt::Key_Down, GridKeyResult::move, 7},  // straight below
        {7, Qt::Key_Down, GridKeyResult::stay, 7},  // the last row goes nowhere
        {1, Qt::Key_Down, GridKeyResult::move, 4},  // straight below
        {3, Qt::Key_Right, GridKeyResult::stay, 3}, // the end of the first row never wraps
        {4, Qt::Key_Left, GridKeyResult::stay, 4},  // nor the start of the second
        {7, Qt::Key_Right, GridKeyResult::stay, 7}, // the last card
        {5, Qt::Key_Right, GridKeyResult::move, 6},
        {5, Qt::Key_Left, GridKeyResult::move, 4},
        {5, Qt::Key_Up, GridKeyResult::move, 2},
        {2, Qt::Key_Up, GridKeyResult::upEdge, 0}, // the first row hands Up to the page
        {2, Qt::Key_Return, GridKeyResult::pass, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.card) + " key " + std::to_string(c.key));
        const GridKeyAnswer answer = hubGridKey(c.card - 1, 7, 3, c.key);
        EXPECT_EQ(answer.result, c.result);
        if (c.result == GridKeyResult::move || c.result == GridKeyResult::stay) {
            EXPECT_EQ(answer.target + 1, c.target);
        }
    }
    // Down from the second of two full rows of three, with nothing below, stays.
    EXPECT_EQ(hubGridKey(4, 6, 3, Qt::Key_Down).result, GridKeyResult::stay);
    // One column: Down from the first card of two goes to the second.
    EXPECT_EQ(hubGridKey(0, 2, 1, Qt::Key_Down), (GridKeyAnswer{GridKeyResult::move, 1}));
    // No focused card the grid knows: the key is not the grid's.
    EXPECT_EQ(hubGridKey(-1, 7, 3, Qt::Key_Down).result, GridKeyResult::pass);
}

TEST(HubZap, TheWindowHoldsAtMostTwentyFiveChannelsOnEitherSide) {
    const struct {
        int count, index, first, last;
    } cases[] = {{100, 2, 0, 27}, {100, 59, 34, 84}, {100, 99, 74, 99}, {10, 5, 0, 9}, {1, 0, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        const auto window = zapWindow(c.count, c.index);
        ASSERT_TRUE(window);
        EXPECT_EQ(window->first, c.first);
        EXPECT_EQ(window->second, c.last);
    }
    EXPECT_FALSE(zapWindow(100, 100));
    EXPECT_FALSE(zapWindow(100, -1));
    EXPECT_FALSE(zapWindow(0, 0));
}

TEST(HubZap, ASecondStartIsDroppedUntilTheFirstEndsOrTwentySecondsPass) {
    test::ScopedFakeClock clock;
    ZapClaim claim;
    const auto first = claim.claim();
    ASSERT_NE(first, 0u);
    EXPECT_EQ(claim.claim(), 0u) << "a quick second press opens nothing";
    clock->advance(19'999);
    EXPECT_EQ(claim.claim(), 0u);
    clock->advance(2'001);
    const auto second = claim.claim();
    EXPECT_NE(second, 0u) << "a start that never finished is taken over after 20 s";
    // The overtaken start letting go does not free the new one's claim.
    claim.release(first);
    EXPECT_EQ(claim.claim(), 0u);
    claim.release(second);
    EXPECT_NE(claim.claim(), 0u) << "once released, the next start goes ahead at once";
}

TEST(HubTexts, KeysCountsTitlesAndSubtitles) {
    i18n::LocaleController::instance().setLanguage(u"en"_s);
    EXPECT_EQ(hubKey(std::nullopt, u"123"_s), u"|123"_s);
    EXPECT_EQ(hubKey(u"p1"_s, u"123"_s), u"p1|123"_s);
    EXPECT_EQ(hubTabRail(HubTab::live), u"tab-live"_s);
    EXPECT_EQ(hubTabLabelKey(HubTab::live), u"live_tv"_s);

    EXPECT_EQ(groupCountLabel(u"series"_s, 1), u"1 show"_s);
    EXPECT_EQ(groupCountLabel(u"channel"_s, 0), u"0 channels"_s) << "zero takes the plural";
    EXPECT_EQ(groupCountLabel(u"movie"_s, 3), u"3 movies"_s);
    EXPECT_EQ(groupCountLabel(u"other"_s, 1), u"1 channel"_s);

    const struct {
        QString title, shown;
    } recordings[] = {
        {u"News_2024-05-01_2030_part2"_s, u"News"_s},
        {u"News _2024-05-01_2030"_s, u"News"_s},
        {u"_2024-05-01_2030"_s, u"_2024-05-01_2030"_s},                     // nothing would be left
        {u"News_2024-05-01_203"_s, u"News_2024-05-01_203"_s},               // three digits: no stamp
        {u"News_2024-05-01_2030 Extra"_s, u"News_2024-05-01_2030 Extra"_s}, // not at the end
    };
    for (const auto& r : recordings) EXPECT_EQ(recordingTitle(r.title), r.shown) << r.title.toStdString();

    EXPECT_EQ(posterSubtitle(u"  Home  "_s, u"A film"_s, u"2019-05-01"_s), u"2019 • Home"_s);
    EXPECT_EQ(posterSubtitle(std::nullopt, u"A film"_s, u"2019-05-01"_s), u"2019"_s);
    EXPECT_EQ(posterSubtitle(std::nullopt, u"Heat (1995)"_s, u""_s), u"1995"_s);
    EXPECT_EQ(posterSubtitle(u"Home"_s, u"No year"_s, std::nullopt), u"Home"_s);
    EXPECT_FALSE(posterSubtitle(u"  "_s, u"No year"_s, std::nullopt));
}

TEST(HubTexts, PlaylistLabelsAndPosterFallbacksNeedTheirPlaylist) {
    PlaylistFacts facts;
    facts.names = {{u"p1"_s, u" Home "_s}, {u"p2"_s, u"Work"_s}};
    facts.activeId = u"p1"_s;
    facts.activeKnown = true;
    EXPECT_FALSE(facts.labelFor(u"p1"_s)) << "one playlist in use shows no label";
    facts.several = true;
    EXPECT_EQ(facts.labelFor(u"p1"_s), u"Home"_s);
    EXPECT_FALSE(facts.labelFor(u"gone"_s));
    EXPECT_TRUE(facts.fallbackAllowed(u"p1"_s));
    EXPECT_FALSE(facts.fallbackAllowed(u"p2"_s)) << "another playlist's id would find the wrong poster";
    EXPECT_TRUE(facts.fallbackAllowed(std::nullopt));
    facts.activeKnown = false;
    EXPECT_FALSE(facts.fallbackAllowed(u"p1"_s));
}

TEST(HubSizes, CardsFollowTheUiScale) {
    const HubSizes one = HubSizes::of(1.0);
    EXPECT_DOUBLE_EQ(one.posterWidth, 112);
    EXPECT_DOUBLE_EQ(one.liveWidth, 224);
    EXPECT_DOUBLE_EQ(one.groupHeight, 126);
    EXPECT_DOUBLE_EQ(one.posterHeight, 1.5 * 112 + 50);
    // 126 face + 8 + the 20 px title line + 2 + two 16 px lines with 2 and 6 between + the bar.
    EXPECT_DOUBLE_EQ(one.liveHeight, 126 + 8 + 20 + 2 + 16 + 2 + 16 + 6 + 3);
    EXPECT_DOUBLE_EQ(one.recordingHeight, 126 + 8 + 20 + 2 + 16);
    const HubSizes small = HubSizes::of(0.9);
    EXPECT_NEAR(small.posterWidth, 100.8, 1e-9);
    EXPECT_NEAR(small.liveWidth, 201.6, 1e-9);
    EXPECT_NEAR(HubSizes::posterHeightFor(100, 1.5), 150 + 50 + 10 + 8, 1e-9) << "lines grow with the text";
}

Movie film(const QString& id, std::optional<QString> playlist) {
    Movie m(id, u"Film "_s + id);
    return playlist ? m.withPlaylist(*playlist) : m;
}

QStringList labels(const std::vector<HubOptionRow>& rows) {
    QStringList out;
    for (const auto& row : rows) out << row.labelKey + (row.destructive ? u"!"_s : QString());
    return out;
}

TEST(HubOptions, RowsSuitTheItem) {
    HubItem none;
    EXPECT_TRUE(hubOptionRows(none, true, false, false).empty());

    HubItem loose;
    loose.movie = film(u"1"_s, std::nullopt);
    EXPECT_EQ(labels(hubOptionRows(loose, false, false, false)), QStringList{u"open"_s})
        << "a film without a playlist can be neither kept nor grouped";

    HubItem channel;
    channel.channel = LiveChannel(u"7"_s, u"News"_s).withPlaylist(u"p1"_s);
    EXPECT_EQ(labels(hubOptionRows(channel, true, false, true)),
              (QStringList{u"play"_s, u"remove_from_favourites"_s, u"add_to_group"_s, u"remove_from_group"_s,
                           u"more_options"_s}));
    EXPECT_EQ(labels(hubOptionRows(channel, std::nullopt, false, false)),
              (QStringList{u"play"_s, u"add_to_group"_s, u"more_options"_s}))
        << "no favourite row while its state loads";
    EXPECT_EQ(labels(hubOptionRows(channel, false, false, false))[1], u"add_to_favourites"_s);

    HubItem recording;
    recording.recording = state::Recording{u"/rec/a.ts"_s, u"A"_s};
    EXPECT_EQ(labels(hubOptionRows(recording, std::nullopt, false, false)),
              (QStringList{u"play"_s, u"keep_recording"_s, u"delete!"_s, u"recordings"_s}));
    EXPECT_EQ(labels(hubOptionRows(recording, std::nullopt, true, false))[1], u"unkeep_recording"_s);

    HubItem group;
    group.group = db::MediaGroup{u"g1"_s, u"pr"_s, u"movie"_s, u"Friday"_s};
    EXPECT_EQ(labels(hubOptionRows(group, std::nullopt, false, false)),
              (QStringList{u"open"_s, u"edit_items"_s, u"rename"_s, u"delete!"_s}));
}

TEST(HubChips, RecordingsAreLeftOutWhereNothingCanRecordAndTabsKeepTheirPlace) {
    const auto all = hubTabRows(true);
    ASSERT_EQ(all.size(), 6u);
    const auto five = hubTabRows(false);
    ASSERT_EQ(five.size(), 5u);
    EXPECT_EQ(five.back().name, u"groups"_s);
    EXPECT_EQ(five.back().tab, int(HubTab::groups)) << "the groups chip keeps its own place";
}

TEST(HubFocusFromChips, TheTopLeftCardWinsWithinFourPixelsOfARow) {
    // A card further right but 3 px higher is on the same row: the left one wins.
    EXPECT_EQ(topLeftOf({QPointF(20, 100), QPointF(300, 97)}), 0);
    // 5 px higher is a row above.
    EXPECT_EQ(topLeftOf({QPointF(20, 100), QPointF(300, 95)}), 1);
    EXPECT_EQ(topLeftOf({}), -1);
}

} // namespace

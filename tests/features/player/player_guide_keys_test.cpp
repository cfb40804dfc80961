/*
 * Tests the guide's key handling as a plain function: guideKey() takes a key, a cursor and facts
 * about the lists, and returns a new cursor, a close flag, an effect and perhaps a day to
 * announce. The effect just names what should follow, such as a zap or a reminder, so no player,
 * clock or container is needed here. A sequence of keys is played by feeding the returned cursor
 * into the next call. The tests cover movement between the columns, the days of the week and what
 * Select does; guideDayName() is checked on a fixed date.
 */
#include "features/player/GuideKeys.h"

#include <gtest/gtest.h>

#include <QLocale>

using namespace tarvo::features::player;

namespace {

// The last valid indexes follow from these counts: source 2, channel 4, programme 3. The flags
// left out keep their defaults, and the tests for Select turn on the ones they need.
const GuideFacts kFacts{.sources = 3, .channels = 5, .programmes = 4};

// Puts the index into the field that belongs to the pane and leaves the other positions at their
// defaults: at(channels, 2) sets channel to 2, while source, programme and day stay untouched.
GuideCursor at(GuidePane pane, int index = 0, int action = 0) {
    GuideCursor c{.pane = pane};
    switch (pane) {
    case GuidePane::categories: c.source = index; break;
    case GuidePane::channels: c.channel = index; break;
    case GuidePane::programmes: c.programme = index; break;
    case GuidePane::dates: c.day = index; break;
    }
    // In the programmes column, 0 is watch and 1 is record.
    c.action = action;
    return c;
}

// For cursors with more than one field off its default. The cursor comes in by value, so the
// change works on a copy and table rows can't affect one another.
template <typename F>
GuideCursor with(GuideCursor c, F change) {
    change(c);
    return c;
}

} // namespace

// Expected cursors are compared whole, so a row also fails when a key disturbs a position it
// should have left alone.
TEST(PlayerGuideKeys, ArrowsMoveWithinAndBetweenTheColumnsAndTheDatesRowRemembersWhereItCameFrom) {
    struct Case {
        const char* what;
        GuideCursor from;
        QList<int> keys;
        GuideCursor to;
        bool close{false};
        GuideEffect effect{GuideEffect::none};
    };
    const Case cases[] = {
        {"left on categories closes", at(GuidePane::categories), {Qt::Key_Left}, at(GuidePane::categories), true},
        {"down on categories moves the source and restarts its timer",
         at(GuidePane::categories),
         {Qt::Key_Down},
         at(GuidePane::categories, 1),
         false,
         GuideEffect::restartSourceTimer},
        {"down on the last source stays", at(GuidePane::categories, 2), {Qt::Key_Down}, at(GuidePane::categories, 2)},
        {"up on the first source goes to the dates row",
         at(GuidePane::categories),
         {Qt::Key_Up},
         with(at(GuidePane::categories),
              [](auto& c) {
                  // Entering the dates row has to note the column it came from, because Down reads
                  // returnPane to find the way back.
                  c.pane = GuidePane::dates;
                  c.returnPane = GuidePane::categories;
              })},
        {"select on categories switches now and goes to channels",
         at(GuidePane::categories, 1),
         {Qt::Key_Return},
         with(at(GuidePane::channels), [](auto& c) { c.source = 1; }),
         false,
         GuideEffect::switchSourceNow},
        {"right on channels opens the programmes at the first",
         with(at(GuidePane::channels, 2),
              [](auto& c) {
                  // Starts from programme 3 and action 1 on purpose: Right has to reset both to 0,
                  // which a start from zeros could not show.
                  c.programme = 3;
                  c.action = 1;
              }),
         {Qt::Key_Right},
         with(at(GuidePane::programmes), [](auto& c) { c.channel = 2; })},
        {"down on the last channel stays", at(GuidePane::channels, 4), {Qt::Key_Down}, at(GuidePane::channels, 4)},
        {"up on the first programme, then down, comes back",
         at(GuidePane::programmes, 0, 1),
         {Qt::Key_Up, Qt::Key_Down},
         with(at(GuidePane::programmes, 0, 1), [](auto& c) { c.returnPane = GuidePane::programmes; })},
        {"right, right on a programme goes to the dates row; down returns to the column remembered",
         with(at(GuidePane::programmes, 2), [](auto& c) { c.returnPane = GuidePane::channels; }),
         {Qt::Key_Right, Qt::Key_Right, Qt::Key_Down},
         with(at(GuidePane::channels),
              [](auto& c) {
                  // The first Right moves the action from 0 to 1, the second enters the dates row.
                  // It leaves returnPane at channels, so Down lands there instead of in
                  // programmes, with programme 2 and action 1 kept.
                  c.programme = 2;
                  c.action = 1;
              })},
        {"left on record goes back to watch, then to channels",
         at(GuidePane::programmes, 1, 1),
         {Qt::Key_Left, Qt::Key_Left},
         with(at(GuidePane::channels), [](auto& c) { c.programme = 1; })},
        {"down on a programme resets the action",
         at(GuidePane::programmes, 1, 1),
         {Qt::Key_Down},
         at(GuidePane::programmes, 2)},
        {"up on the dates row does nothing; select goes to programmes",
         at(GuidePane::dates, 3),
         {Qt::Key_Up, Qt::Key_Return},
         with(at(GuidePane::programmes), [](auto& c) { c.day = 3; })},
        {"escape closes", at(GuidePane::programmes, 2), {Qt::Key_Escape}, at(GuidePane::programmes, 2), true},
        {"a digit is consumed and changes nothing",
         at(GuidePane::channels, 1),
         {Qt::Key_7},
         at(GuidePane::channels, 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GuideKeyOutcome out{.cursor = c.from};
        // Each key starts from the cursor the last one left. The outcome is overwritten, so close
        // and effect are those of the final key.
        for (const int key : c.keys) out = guideKey(key, out.cursor, kFacts);
        EXPECT_EQ(out.cursor, c.to);
        EXPECT_EQ(out.close, c.close);
        EXPECT_EQ(out.effect, c.effect);
    }
}

// Days run from 0 to 6 and stop at both ends. PageUp moves day 0 to 1 and announces 1; ChannelUp
// on day 6 stays there and announces nothing, so a caller isn't told to load the same day again.
TEST(PlayerGuideKeys, DayKeysStayWithinTheWeekAndAnnounceOnlyAChange) {
    struct Case {
        GuideCursor from;
        int key;
        int day;
        std::optional<int> announced;
    };
    const Case cases[] = {
        {at(GuidePane::programmes, 2, 1), Qt::Key_PageUp, 1, 1},
        {with(at(GuidePane::channels), [](auto& c) { c.day = 6; }), Qt::Key_ChannelUp, 6, std::nullopt},
        {at(GuidePane::channels), Qt::Key_PageDown, 0, std::nullopt},
        {at(GuidePane::dates, 2), Qt::Key_Left, 1, 1},
        {at(GuidePane::dates, 6), Qt::Key_Right, 6, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        const auto out = guideKey(c.key, c.from, kFacts);
        EXPECT_EQ(out.cursor.day, c.day);
        EXPECT_EQ(out.announceDay, c.announced);
        // A new day has other programmes, so the highlight returns to the first one and to watch.
        // The first row proves it, starting at programme 2 with action 1.
        if (c.announced) {
            EXPECT_EQ(out.cursor.programme, 0);
        }
        if (c.announced) {
            EXPECT_EQ(out.cursor.action, 0);
        }
    }
    // The date is passed in, so the names don't depend on when the test runs. Days are offsets
    // from it: 0 gives the word Today, and 2 gives 15 + 2 = 17 December.
    const QDate today(2026, 12, 15);
    EXPECT_EQ(guideDayName(0, today), QStringLiteral("Today"));
    EXPECT_EQ(guideDayName(2, today), QStringLiteral("Thursday, 17 December"));
}

// Several facts can hold at once, and the rows show which one decides. A programme both scheduled
// and on now cancels its recording instead of starting another. One on now on the playing channel
// closes the guide without a zap, since its stream is already running.
TEST(PlayerGuideKeys, SelectOnAChannelOrAProgrammeZapsRecordsOrReminds) {
    struct Case {
        const char* what;
        GuideCursor cursor;
        GuideFacts facts;
        bool close;
        GuideEffect effect;
    };
    // Changes a copy, so kFacts stays the same for the other rows; none is the change that alters
    // nothing.
    auto facts = [](auto change) {
        GuideFacts f = kFacts;
        change(f);
        return f;
    };
    const auto none = [](GuideFacts&) {};
    const Case cases[] = {
        {"another channel", at(GuidePane::channels, 2), kFacts, true, GuideEffect::zapToChannel},
        {"the channel playing", at(GuidePane::channels, 2), facts([](auto& f) { f.channelPlaying = true; }), true,
         GuideEffect::none},
        {"watch: on now elsewhere", at(GuidePane::programmes, 1), facts([](auto& f) { f.programmeOnNow = true; }), true,
         GuideEffect::zapToChannel},
        {"watch: on now here", at(GuidePane::programmes, 1),
         facts([](auto& f) { f.programmeOnNow = f.programmeOnPlayingChannel = true; }), true, GuideEffect::none},
        {"watch: later", at(GuidePane::programmes, 1), facts(none), false, GuideEffect::remind},
        {"record: already scheduled", at(GuidePane::programmes, 1, 1),
         facts([](auto& f) { f.programmeScheduled = f.programmeOnNow = true; }), false, GuideEffect::cancelRecording},
        {"record: on now here", at(GuidePane::programmes, 1, 1),
         facts([](auto& f) { f.programmeOnNow = f.programmeOnPlayingChannel = true; }), true,
         GuideEffect::recordPlayingChannel},
        {"record: on now elsewhere", at(GuidePane::programmes, 1, 1), facts([](auto& f) { f.programmeOnNow = true; }),
         false, GuideEffect::switchAndRecord},
        {"record: later", at(GuidePane::programmes, 1, 1), facts(none), false, GuideEffect::scheduleRecording},
        {"no programme under the highlight", at(GuidePane::programmes, 0), facts([](auto& f) { f.programmes = 0; }),
         false, GuideEffect::none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto out = guideKey(Qt::Key_Return, c.cursor, c.facts);
        // Closing goes with the result: reminding, scheduling and cancelling keep the guide open,
        // and so does switchAndRecord, while recording the playing channel closes it.
        EXPECT_EQ(out.close, c.close);
        EXPECT_EQ(out.effect, c.effect);
    }
}

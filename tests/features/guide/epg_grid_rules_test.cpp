/*
 * Checks the pure rules behind the programme grid and the ids given to bookings. Times, pixel
 * positions, channel lists and booking facts go in as plain values and the results are compared
 * directly, with no page, clock or database. The cases share one geometry: a window of eight hours
 * from a half hour, drawn at 4 px a minute, with rows 64 px high. Many of them sit on a limit,
 * where a rule clips, clamps or gives no value.
 */
#include "features/guide/EpgGridRules.h"

#include "state/recordings/BookingIds.h"

#include <gtest/gtest.h>

using namespace tarvo;
using namespace tarvo::features::guide;
using namespace Qt::StringLiterals;

namespace {

const QDate kDay(2026, 3, 10);

QDateTime at(int h, int m, int s = 0) { return QDateTime(kDay, QTime(h, m, s)); }

EpgProgramme show(const char* title, const QDateTime& start, const QDateTime& end) {
    return EpgProgramme(QString::fromLatin1(title), std::nullopt, start, end);
}

} // namespace

TEST(EpgGridRules, WindowStartsOnTheHalfHourThatHoldsNow) {
    struct Case {
        QDateTime now;
        QDateTime start;
    };
    // Rounding goes down only: 10:29:59 still belongs to 10:00, and a time exactly on the half
    // hour stays where it is.
    const Case cases[] = {
        {at(10, 44), at(10, 30)}, {at(10, 30), at(10, 30)},     {at(10, 29, 59), at(10, 0)},
        {at(0, 0), at(0, 0)},     {at(23, 59, 59), at(23, 30)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.now.toString().toStdString());
        EXPECT_EQ(flooredSlot(k.now), k.start);
    }
    // Eight hours are 480 minutes, and 480 * 4 px is 1920.
    EXPECT_EQ(kGridWidth, 1920);
}

TEST(EpgGridRules, CursorStepsIntoTheNeighbourProgrammeOrByHalfAnHour) {
    const QDateTime start = at(10, 30);
    const QDateTime end = start.addSecs(kWindowSeconds);
    const QList<EpgProgramme> row = {show("Morning", at(11, 0), at(12, 0)), show("Noon", at(12, 0), at(13, 0))};
    struct Case {
        const char* name;
        QDateTime cursor;
        int direction;
        QDateTime target;
    };
    // Inside a programme the cursor goes one second past its end or one minute before its start,
    // so it lands in the neighbour. In a gap it moves 30 minutes: 10:40 becomes 11:10, while to
    // the left 10:10 is raised to the window's start at 10:30. To the right the limit is 18:29, a
    // minute short of the end.
    const Case cases[] = {
        {"right from a programme ending 12:00", at(11, 30), +1, at(12, 0, 1)},
        {"left from a programme starting 12:00", at(12, 30), -1, at(11, 59)},
        {"right over a gap", at(10, 40), +1, at(11, 10)},
        {"left over a gap stops at the window's start", at(10, 40), -1, start},
        {"right never passes the end less a minute", at(18, 20), +1, end.addSecs(-60)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(moveTimeTarget(row, k.cursor, k.direction, start, end), k.target);
    }
}

TEST(EpgGridRules, BlocksAreClippedToTheWindowInWholeMinutes) {
    const QDateTime start = at(10, 30);
    const QDateTime end = start.addSecs(kWindowSeconds);
    struct Case {
        const char* name;
        QDateTime from;
        QDateTime to;
        std::optional<BlockSpan> span;
    };
    // A block is its offset and width in pixels after clipping. 09:00 to 11:00 keeps 10:30 to
    // 11:00, 30 minutes or 120 px from 0. 18:00 is 450 minutes in, so 1800, and it is cut at
    // 18:30. A block of under a minute still gets 2 px, and one that only touches the start gets
    // none.
    const Case cases[] = {
        {"09:00-11:00 from a window at 10:30", at(9, 0), at(11, 0), BlockSpan{0, 120}},
        {"ends at the window's start", at(9, 0), at(10, 30), std::nullopt},
        {"one minute", at(11, 0), at(11, 1), BlockSpan{120, 4}},
        {"under a minute", at(11, 0), at(11, 0, 30), BlockSpan{120, 2}},
        {"runs past the window's end", at(18, 0), at(20, 0), BlockSpan{1800, 120}},
        {"starts after the window", at(18, 30), at(19, 0), std::nullopt},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(blockSpan(k.from, k.to, start, end), k.span);
    }
}

TEST(EpgGridRules, MarkerNowLineAndScrollTargets) {
    const QDateTime start = at(10, 30);
    EXPECT_EQ(cursorMarkerX(start, at(10, 44)), 0);
    // The marker goes to the start of the half hour that holds the cursor: 11:05 counts as 11:00,
    // 30 minutes or 120 px in.
    EXPECT_EQ(cursorMarkerX(start, at(11, 5)), 120);
    // The line follows whole minutes, so the 59 seconds are dropped and 14 * 4 gives 56. Outside
    // the window there is no line.
    EXPECT_EQ(nowLineX(start, at(10, 44, 59)), 56);
    EXPECT_EQ(nowLineX(start, at(10, 29)), std::nullopt);
    EXPECT_EQ(nowLineX(start, at(18, 31)), std::nullopt);

    // Sideways: 80 px kept on the left, 140 px on the right, inside the scroll range.
    EXPECT_EQ(cursorScrollTarget(500, 0, 1000, kGridWidth), std::nullopt);
    // 900 + 140 - 1000 gives 40. On the left 100 - 80 gives 20, and 40 - 80 is raised to 0. For
    // 1916 the sum is 1056, held to the furthest offset, 1920 - 1000 = 920.
    EXPECT_EQ(cursorScrollTarget(900, 0, 1000, kGridWidth), 40);
    EXPECT_EQ(cursorScrollTarget(100, 200, 1000, kGridWidth), 20);
    EXPECT_EQ(cursorScrollTarget(40, 100, 1000, kGridWidth), 0);
    EXPECT_EQ(cursorScrollTarget(1916, 0, 1000, kGridWidth), 920);

    // Down the rows: one row of margin stays visible.
    const qreal rows = 2000.0 * kRowHeight;
    EXPECT_EQ(rowScrollTarget(5, 0, 640, rows), std::nullopt);
    // Row 10 ends at 704; with a spare row of 64 below it that is 768, less the 640 in view gives
    // 128. Upwards, row 3 starts at 192 and a spare row above it also gives 128.
    EXPECT_EQ(rowScrollTarget(10, 0, 640, rows), 128);
    EXPECT_EQ(rowScrollTarget(3, 320, 640, rows), 128);
    EXPECT_EQ(rowScrollTarget(0, 64, 640, rows), 0);
    // The starting channel (index 19) is the second visible row; a short list stays at the top.
    EXPECT_EQ(startRowOffset(19, 640, rows), 1152);
    // Twenty rows are 1280 px high, so the furthest offset is 640, which caps the 1152 that row 19
    // would otherwise get.
    EXPECT_EQ(startRowOffset(19, 640, 20.0 * kRowHeight), 640);
}

TEST(EpgGridRules, SheetOffersByAiringAndRecording) {
    struct Case {
        AiringState airing;
        bool canRecord;
        SheetActions actions;
    };
    // The first action needs a programme on air, the second needs canRecord and one that has not
    // ended, and the third a future one.
    const Case cases[] = {
        {AiringState::OnAir, true, {true, true, false}},   {AiringState::OnAir, false, {true, false, false}},
        {AiringState::Future, true, {false, true, true}},  {AiringState::Future, false, {false, false, true}},
        {AiringState::Ended, true, {false, false, false}},
    };
    for (const Case& k : cases) EXPECT_EQ(sheetActions(k.airing, k.canRecord), k.actions);

    const QDateTime now = at(12, 0);
    // The start belongs to the programme: at 12:00 exactly one that starts then is on air.
    EXPECT_EQ(airingState(show("a", at(12, 0), at(13, 0)), now), AiringState::OnAir);
    EXPECT_EQ(airingState(show("b", at(11, 0), at(11, 59)), now), AiringState::Ended);
    EXPECT_EQ(airingState(show("c", at(12, 1), at(13, 0)), now), AiringState::Future);
}

TEST(EpgGridRules, ListsAreCutAndPrimedFromTheirStart) {
    auto channels = [](int n) {
        QList<LiveChannel> out;
        for (int i = 0; i < n; ++i) out.append(LiveChannel(QString::number(i), u"Channel"_s));
        return out;
    };
    EXPECT_EQ(shownChannels(channels(2500)).size(), 2000);
    EXPECT_EQ(shownChannels(channels(2500)).last().streamId(), u"1999"_s);
    EXPECT_EQ(primedChannels(channels(400)).size(), 300);
    EXPECT_EQ(primedChannels(channels(250)).size(), 250);
    // The range reaches 50 to each side of the index and is cut at 0 and at the count: 10 gives 0
    // to 60, and 1990 gives 1940 to 2000.
    EXPECT_EQ(logoRange(10, 2000), std::make_pair(0, 60));
    EXPECT_EQ(logoRange(1990, 2000), std::make_pair(1940, 2000));
}

TEST(EpgGridRules, BookingBelongsToAProgrammeByTitlePlaylistAndStart) {
    const QDateTime start = at(20, 0);
    struct Case {
        const char* name;
        BookingFacts booking;
        int pad;
        bool belongs;
    };
    // The title must be the channel's name alone or that name followed by the dash, which is why
    // News 240 does not match News 24. The start may be early by the lead-in but not a minute
    // late.
    const Case cases[] = {
        {"same title and start", {u"News 24 \u2014 Late"_s, start, u"p1"_s}, 0, true},
        {"the channel's name alone", {u"News 24"_s, start, u""_s}, 0, true},
        {"another channel with the same prefix", {u"News 240 \u2014 Late"_s, start, u"p1"_s}, 0, false},
        {"another playlist", {u"News 24 \u2014 Late"_s, start, u"p2"_s}, 0, false},
        {"moved earlier by the lead-in", {u"News 24 \u2014 Late"_s, start.addSecs(-5 * 60), u"p1"_s}, 5, true},
        {"earlier than the lead-in", {u"News 24 \u2014 Late"_s, start.addSecs(-7 * 60), u"p1"_s}, 5, false},
        {"a minute after the start", {u"News 24 \u2014 Late"_s, start.addSecs(60), u"p1"_s}, 0, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(isBookingFor(k.booking, start, u"News 24"_s, u"p1"_s, k.pad), k.belongs);
    }
}

TEST(EpgGridRules, SpaceWarningNamesWhatIsNeededAndWhatIsLeft) {
    EXPECT_EQ(recordingTimeText(40 * 60), u"40m"_s);
    EXPECT_EQ(recordingTimeText(3 * 3600), u"3h"_s);
    EXPECT_EQ(recordingTimeText(2 * 3600 + 5 * 60 + 59), u"2h 5m"_s);
    EXPECT_EQ(recordingSpaceWarning(std::nullopt, 3600), std::nullopt);
    // Space left is given in minutes and the length in seconds: 120 minutes cover 3600 s, while 30
    // do not cover two hours. An unknown amount gives no warning.
    EXPECT_EQ(recordingSpaceWarning(120, 3600), std::nullopt);
    const auto low = recordingSpaceWarning(30, 2 * 3600);
    ASSERT_TRUE(low);
    EXPECT_TRUE(low->contains(u"2h"_s) && low->contains(u"30m"_s)) << low->toStdString();
    const auto none = recordingSpaceWarning(-1, 60);
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->isEmpty());
}

TEST(BookingIds, TwoBookingsInOneSecondGetDistinctRisingIds) {
    state::BookingIds ids;
    const qint64 now = 1'773'000'000'000;
    const QString first = ids.next(now);
    // The same millisecond is passed twice, so the id cannot be the time alone; the object must
    // remember what it gave out, and callers have to share one object.
    const QString second = ids.next(now);
    const QString later = ids.next(now + 500);
    EXPECT_NE(first, second);
    EXPECT_LT(first.toLongLong(), second.toLongLong());
    EXPECT_LT(second.toLongLong(), later.toLongLong());
    EXPECT_EQ(first, QString::number(now));
}

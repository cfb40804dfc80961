// The schedule sheet's rules: the first start, the day chip, the chips the drive holds, the
// length cut to the capacity, the end stepper's limits, clashes, and one booking per sheet.

#include "RecordingScreensFixture.h"
#include "features/recordings/ScheduleRules.h"
#include "features/recordings/ScheduleSheetState.h"

#include "core/i18n/LocaleController.h"
#include "state/lists/RowListModel.h"

#include <gtest/gtest.h>

using namespace tarvo;
using namespace tarvo::features::recordings;
using namespace Qt::StringLiterals;

namespace {

// Local time on a day in March 2026; the tests count the 10th as today, and `day` is passed only
// where a case reaches a later date.
QDateTime sheetAt(int h, int m, int s = 0, int day = 10) { return QDateTime(QDate(2026, 3, day), QTime(h, m, s)); }

// A drive whose usable room holds `minutes` of a 9 Mbit/s stream (a removable one: all of it).
state::ScheduleTarget targetHolding(qint64 minutes) {
    return state::ScheduleTarget{.freeBytes = minutes * 60 * state::kRecordingBytesPerSecond, .removable = true};
}

std::vector<qint64> chipSeconds(ScheduleSheetState& sheet) {
    std::vector<qint64> out;
    // The cast is unchecked, so LengthChipRow must stay the row type behind chips(). The "custom"
    // choice is not a row of this model, which is why a drive without room gives an empty list
    // here.
    auto* model = static_cast<state::RowListModel<LengthChipRow>*>(sheet.chips());
    for (const auto& row : model->rows()) out.push_back(row.seconds);
    return out;
}

TEST(ScheduleRules, TheFirstStartIsTheNextFiveMinuteMarkAfterNow) {
    // The mark must lie strictly after now: 10:05:00 exactly gives 10:10, not 10:05. 23:58 rounds
    // up to 00:00, and the date has to move on to the 11th with it.
    const struct {
        QDateTime now;
        QDateTime start;
    } cases[] = {
        {sheetAt(10, 0, 30), sheetAt(10, 5)},    {sheetAt(10, 3), sheetAt(10, 5)},
        {sheetAt(10, 5, 10), sheetAt(10, 10)},   {sheetAt(10, 5), sheetAt(10, 10)},
        {sheetAt(23, 58), sheetAt(0, 0, 0, 11)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(firstScheduleStart(c.now), c.start) << c.now.toString().toStdString();
        EXPECT_EQ(startsTomorrow(firstScheduleStart(c.now), c.now), c.start.date() != c.now.date());
    }
    EXPECT_TRUE(startsTomorrow(sheetAt(9, 0, 0, 13), sheetAt(10, 0))) << "any later day counts as tomorrow";
}

TEST(ScheduleRules, LengthsFollowTheCapacity) {
    // Minutes throughout. No capacity means no limit: every chip shows and nothing is cut. A
    // length equal to the capacity still fits, so 180 keeps its chip. The end moves in steps of
    // five: with room for 42, 30 may grow to 35, but 40 may not grow to 45. 90 in a room of 72 is
    // cut to 70. With 4 not even one step fits, so there is no cut at all rather than a cut to
    // zero.
    const struct {
        std::optional<qint64> capacityMin;
        qint64 lengthMin;
        std::vector<qint64> chipsMin;
        std::optional<qint64> clampedMin;
        bool lengthen;
    } cases[] = {
        {std::nullopt, 30, {15, 30, 60, 90, 120, 180}, std::nullopt, true},
        {42, 30, {15, 30}, std::nullopt, true},
        {42, 40, {15, 30}, std::nullopt, false},
        {72, 90, {15, 30, 60}, 70, false},
        {4, 30, {}, std::nullopt, false},
        {180, 180, {15, 30, 60, 90, 120, 180}, std::nullopt, false},
    };
    for (const auto& c : cases) {
        const std::optional<qint64> capacity = c.capacityMin ? std::optional(*c.capacityMin * 60) : std::nullopt;
        std::vector<qint64> chips;
        for (qint64 s : lengthChoices(capacity)) chips.push_back(s / 60);
        // -1 labels the case without a capacity in a failure message.
        EXPECT_EQ(chips, c.chipsMin) << c.capacityMin.value_or(-1);
        const auto cut = clampedLength(capacity, c.lengthMin * 60);
        EXPECT_EQ(cut ? std::optional(*cut / 60) : std::nullopt, c.clampedMin) << c.capacityMin.value_or(-1);
        EXPECT_EQ(canLengthenEnd(capacity, c.lengthMin * 60), c.lengthen) << c.capacityMin.value_or(-1);
    }
    // One step back from 300 seconds would leave nothing, while 600 still leaves 300.
    EXPECT_FALSE(canShortenEnd(300)) << "the end stops at five minutes";
    EXPECT_TRUE(canShortenEnd(600));
}

TEST(ScheduleRules, TheClashNoteNamesTheFirstOverlappingBooking) {
    const QList<state::ScheduledRecording> rows{
        {.id = u"1"_s, .title = u"Morning"_s, .start = sheetAt(8, 0), .durationSeconds = 3600},
        {.id = u"2"_s, .title = u"News"_s, .start = sheetAt(10, 0), .durationSeconds = 1800},
        {.id = u"3"_s, .title = u"Film"_s, .start = sheetAt(10, 20), .durationSeconds = 7200},
    };
    // The result is an index into the list, not a booking's id. 10:15 to 10:45 meets News (until
    // 10:30) and Film (from 10:20), and the lower index wins.
    EXPECT_EQ(firstClash(rows, sheetAt(10, 15), 1800), 1) << "overlaps News and Film";
    // 9:00 to 10:00 begins as Morning ends and ends as News begins.
    EXPECT_EQ(firstClash(rows, sheetAt(9, 0), 3600), -1) << "touching ends do not clash";
    EXPECT_EQ(firstClash(rows, sheetAt(7, 30), 1800), -1);
    // Film runs from 10:20 to 12:20, so only the first five minutes of this span overlap it.
    EXPECT_EQ(firstClash(rows, sheetAt(12, 15), 600), 2);
}

// Opened at 23:58 the start is 00:00 tomorrow; the day chip takes it back to 00:00 today, which
// has passed, so Schedule cannot be pressed.
TEST(ScheduleSheet, JustBeforeMidnightTheStartIsTomorrowAndTodayIsInThePast) {
    test::RecordingScreensFixture f(sheetAt(23, 58).toMSecsSinceEpoch());
    // Ten hours of room, so that only the start time can disable Schedule here.
    f.recorder.targetNow = targetHolding(600);
    ScheduleSheetState sheet(&f.container, {u"News 24"_s, u"http://127.0.0.1/live/1.ts"_s, u"1"_s, u"p1"_s, false});
    f.settle();
    EXPECT_EQ(sheet.startText(), u"00:00"_s);
    EXPECT_TRUE(sheet.tomorrow());
    EXPECT_FALSE(sheet.inPast());
    EXPECT_TRUE(sheet.canSubmit());
    sheet.toggleDay();
    EXPECT_EQ(sheet.start(), sheetAt(0, 0));
    EXPECT_FALSE(sheet.tomorrow());
    EXPECT_TRUE(sheet.inPast());
    EXPECT_FALSE(sheet.canSubmit());
    EXPECT_FALSE(sheet.submitLooksEnabled());
    // Called directly, past the disabled button: submit() itself has to refuse a start that has
    // passed.
    sheet.submit();
    f.settle();
    EXPECT_TRUE(f.recorder.booked.isEmpty()) << "a start in the past was booked";
}

// With 42 minutes of room: the 15 and 30 minute chips, and the custom end goes to 35 and 40 and
// stops there. With 4 minutes: no room, only "custom", and nothing can be booked.
TEST(ScheduleSheet, TheDrivesRoomLimitsTheLength) {
    test::RecordingScreensFixture f(sheetAt(10, 2).toMSecsSinceEpoch());
    f.recorder.targetNow = targetHolding(42);
    ScheduleSheetState sheet(&f.container, {u"News 24"_s, u"http://127.0.0.1/live/1.ts"_s, u"1"_s, u""_s, false});
    f.settle();
    EXPECT_EQ(chipSeconds(sheet), (std::vector<qint64>{900, 1800}));
    sheet.chooseCustom();
    // From the 30 minutes the sheet opens with, two steps reach 40; the other two would pass the
    // 42 minutes and change nothing.
    for (int i = 0; i < 4; ++i) sheet.moveEnd(1);
    EXPECT_EQ(sheet.lengthSeconds(), 2400);
    // Opened at 10:02, the sheet starts at 10:05, and 40 minutes lead to 10:45.
    EXPECT_EQ(sheet.endText(), u"10:45"_s);
    EXPECT_EQ(sheet.lengthText(), u"40m"_s);
    EXPECT_FALSE(sheet.storageWarns()) << "a removable drive's note is informative";
    // Seven steps go from 40 minutes down to 5; the remaining three are ignored.
    for (int i = 0; i < 10; ++i) sheet.moveEnd(-1);
    EXPECT_EQ(sheet.lengthSeconds(), 300) << "the end stops at five minutes";

    f.recorder.targetNow = targetHolding(4);
    // The sheet takes up the recorder's new target only once the provider is invalidated and read
    // again.
    f.container.invalidate(state::scheduleTargetProvider);
    f.settle();
    EXPECT_TRUE(chipSeconds(sheet).empty());
    EXPECT_EQ(sheet.storageText(), i18n::trKey(u"recording_space_none_pc"_s));
    EXPECT_TRUE(sheet.storageWarns());
    EXPECT_EQ(sheet.lengthSeconds(), 300) << "no room leaves the length as it was";
    EXPECT_FALSE(sheet.canSubmit());

    // No target at all is a different state from a drive that is too full, and has its own text.
    f.recorder.targetNow.reset();
    f.container.invalidate(state::scheduleTargetProvider);
    f.settle();
    EXPECT_EQ(sheet.storageText(), i18n::trKey(u"recording_no_space_pc"_s));
    EXPECT_FALSE(sheet.canSubmit());
}

// A length above the room is cut to whole five minutes after the first frame.
TEST(ScheduleSheet, ALengthAboveTheRoomIsCutAfterTheFirstFrame) {
    test::RecordingScreensFixture f(sheetAt(10, 2).toMSecsSinceEpoch());
    f.recorder.targetNow = targetHolding(72);
    ScheduleSheetState sheet(&f.container, {u"Film"_s, u"http://127.0.0.1/live/2.ts"_s, u"2"_s, u""_s, false});
    f.settle();
    sheet.chooseLength(5400);
    // The choice stands until the next pass; only then does the 72 minute room cut 90 minutes to
    // 70, which is 4200 seconds.
    EXPECT_EQ(sheet.lengthSeconds(), 5400) << "cut in the same frame";
    f.settle();
    EXPECT_EQ(sheet.lengthSeconds(), 4200);
}

// Pressing Schedule twice books once; the booking carries the sheet's start, length and channel,
// no margins, and the sheet closes with the snack bar's text.
TEST(ScheduleSheet, ADoublePressBooksOnce) {
    test::RecordingScreensFixture f(sheetAt(10, 2).toMSecsSinceEpoch());
    f.recorder.targetNow = targetHolding(600);
    // The sheet's 10:05 to 10:35 overlaps this booking from 10:20. The clash is only a note: the
    // submit below still books.
    f.recorder.rows = {{.id = u"9"_s, .title = u"Morning show"_s, .start = sheetAt(10, 20), .durationSeconds = 3600}};
    ScheduleSheetState sheet(&f.container, {u"News 24"_s, u"http://127.0.0.1/live/1.ts"_s, u"1"_s, u"p1"_s, true});
    QSignalSpy closes(&sheet, &ScheduleSheetState::closeRequested);
    f.settle();
    EXPECT_TRUE(sheet.clashText().contains(u"\u201cMorning show\u201d"_s)) << sheet.clashText().toStdString();
    sheet.submit();
    // No events are processed between the two calls, so the first must mark the sheet busy before
    // it returns.
    sheet.submit();
    ASSERT_TRUE(test::waitUntil([&] { return closes.size() == 1; }, 5000));
    // busy() stays true after the sheet has asked to close, so a late press neither books nor
    // closes again.
    sheet.submit();
    f.settle();
    ASSERT_EQ(f.recorder.booked.size(), 1);
    const auto& request = f.recorder.booked.front();
    EXPECT_EQ(request.start, sheetAt(10, 5));
    EXPECT_EQ(request.durationSeconds, 1800);
    EXPECT_EQ(request.channelId, u"1"_s);
    EXPECT_EQ(request.playlistId, u"p1"_s);
    EXPECT_EQ(request.padBeforeMinutes + request.padAfterMinutes, 0);
    EXPECT_FALSE(request.id.isEmpty());
    EXPECT_EQ(sheet.outcome(), i18n::trKey(u"scheduled"_s) + u" \u00b7 News 24"_s);
    EXPECT_TRUE(sheet.busy());
    EXPECT_EQ(closes.size(), 1);
}

} // namespace

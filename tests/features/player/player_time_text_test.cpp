// The bar-length rule and the clock texts of the player's bars.
#include "features/player/PlayerTimeText.h"

#include "core/utils/TextUtils.h"

#include <gtest/gtest.h>

using namespace tarvo;
using namespace tarvo::features::player;
using namespace Qt::StringLiterals;

namespace {

// One hour in milliseconds, the unit of engineMs and recordingMs; knownSeconds counts whole
// seconds.
constexpr qint64 kHour = 3'600'000;

struct LengthCase {
    const char* what;
    LengthFacts facts;
    const char* shown; // the seek row's right text
};

// The engine's length replaces a known one only when it is longer and under 12 hours: 5,460,000 ms
// beats 5,400 s and reads 1:31:00, while exactly 12 hours is already refused. A catch-up slice
// keeps its known length whatever the engine reports, because the stream may run on past the
// programme.
TEST(PlayerTimeText, TheBarLengthTrustsTheKnownLengthUnlessTheEngineBelievablyLengthensAFilm) {
    const LengthCase cases[] = {
        {"a 5,400 s film reported as 5,460 s", {.knownSeconds = 5400, .engineMs = 5'460'000}, "1:31:00"},
        {"the same film reported as 13 hours", {.knownSeconds = 5400, .engineMs = 13 * kHour}, "1:30:00"},
        {"reported exactly 12 hours", {.knownSeconds = 5400, .engineMs = 12 * kHour}, "1:30:00"},
        {"reported shorter, 5,300 s", {.knownSeconds = 5400, .engineMs = 5'300'000}, "1:30:00"},
        {"a 60-minute catch-up slice on a longer stream",
         {.knownSeconds = 3600, .catchup = true, .engineMs = 2 * kHour},
         "1:00:00"},
        {"no known length: the engine's, even past 12 hours", {.engineMs = 14 * kHour}, "14:00:00"},
        {"no known length and no engine length yet", {}, "--:--"},
        {"a known length of zero stays zero", {.knownSeconds = 0, .engineMs = 5'460'000}, "--:--"},
        {"a local recording's own length wins",
         {.localRecording = true, .recordingMs = 600'000, .engineMs = kHour},
         "10:00"},
        {"a recording without one: a believable engine length", {.localRecording = true, .engineMs = 90'000}, "1:30"},
        {"a recording with an engine length of 12 hours", {.localRecording = true, .engineMs = 12 * kHour}, "--:--"},
        {"a recording with a negative engine length", {.localRecording = true, .engineMs = -5}, "--:--"},
    };
    for (const auto& c : cases) {
        // The length is checked through the text the viewer sees, so a known length of zero and no
        // length at all both read as --:--.
        EXPECT_EQ(seekRowText(0, effectiveDurationMs(c.facts)).right, QString::fromUtf8(c.shown)) << c.what;
    }
}

TEST(PlayerTimeText, TheSeekRowWithoutALengthShowsThePositionAndADisabledEmptySlider) {
    // The clock drops the part of a second: 59,900 ms is 0:59, not 1:00.
    const SeekRowText none = seekRowText(59'900, 0);
    EXPECT_EQ(none.left, u"0:59"_s);
    EXPECT_EQ(none.right, u"--:--"_s);
    EXPECT_FALSE(none.enabled);
    // Without a length the slider still runs from 0 to 1, so its range is never empty, and it
    // rests at 0 whatever the position is.
    EXPECT_EQ(none.sliderTo, 1);
    EXPECT_EQ(none.sliderValue, 0);

    // A position past the length (the engine ran on) holds the slider at its end.
    const SeekRowText past = seekRowText(125'000, 120'000);
    EXPECT_TRUE(past.enabled);
    // Only the slider is held. The left text keeps the real position, 125 s as 2:05, while the
    // slider, which counts in seconds, stops at 120.
    EXPECT_EQ(past.left, u"2:05"_s);
    EXPECT_EQ(past.sliderTo, 120);
    EXPECT_EQ(past.sliderValue, 120);
}

TEST(PlayerTimeText, TheSkipNoticeWritesTwoDigitMinutesWhereTheSeekRowDoesNot) {
    const struct {
        qint64 seconds;
        const char* notice;
        const char* row;
    } cases[] = {
        {65, "01:05", "1:05"}, {3725, "1:02:05", "1:02:05"}, {0, "00:00", "0:00"}, {36'000, "10:00:00", "10:00:00"}};
    for (const auto& c : cases) {
        // The two clocks part only below one hour: 65 s is 01:05 in the notice and 1:05 in the
        // row, but 3,725 s is 1:02:05 in both.
        EXPECT_EQ(skipClock(c.seconds), QString::fromUtf8(c.notice)) << c.seconds;
        EXPECT_EQ(DurationFormatter::clock(c.seconds), QString::fromUtf8(c.row)) << c.seconds;
    }
}

TEST(PlayerTimeText, ThePrerollMetaLineNamesTheKindAndTheTrimmedSubtitle) {
    EXPECT_EQ(prerollMeta(false, true, u" S1 E2 - Pilot "_s), u"Show  \u2022  S1 E2 - Pilot"_s);
    EXPECT_EQ(prerollMeta(false, false, std::nullopt), u"Movie"_s);
    // A subtitle of blanks is empty once trimmed, and then the bullet goes as well, just as with
    // no subtitle.
    EXPECT_EQ(prerollMeta(false, false, u"   "_s), u"Movie"_s);
    EXPECT_EQ(prerollMeta(true, false, u"Evening News"_s), u"Catch-up  \u2022  Evening News"_s);
}

} // namespace

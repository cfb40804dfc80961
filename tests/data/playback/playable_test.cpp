/*
 * Checks the value types that carry a playback request: a catch-up slice, the playable itself and
 * a list of playables with a current position. Two builders fill in fixed connection details, so
 * each case varies only the arguments it is about. The types are expected to behave as immutable
 * values: a move or a copy yields a new object, and the copy and list tests read the source again
 * afterwards to prove it. Case tables pin the limits of offsets and the form of start times.
 */
#include "data/playback/Playable.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace tarvo::playback;

namespace {

constexpr qint64 kMinute = 60'000;

// Minutes is the programme's length and offsetMs the position inside it. The start text is passed
// on unparsed, so a test can hand over malformed input.
CatchupSlice slice(QString startText, qint64 minutes, qint64 offsetMs = 0) {
    return CatchupSlice({.base = QStringLiteral("http://127.0.0.1:9"),
                         .username = QStringLiteral("u"),
                         .password = QStringLiteral("p"),
                         .streamId = QStringLiteral("7"),
                         .startText = std::move(startText),
                         .minutes = minutes,
                         .offsetMs = offsetMs});
}

// Both ids are optional because a missing one is itself a case: tracksHistory() needs the two
// together.
Playable request(PlayKind kind, std::optional<QString> contentId, std::optional<QString> playlistId) {
    return Playable({.url = QStringLiteral("http://127.0.0.1:9/movie/u/p/1.mp4"),
                     .title = QStringLiteral("Film"),
                     .kind = kind,
                     .contentId = std::move(contentId),
                     .playlistId = std::move(playlistId)});
}

} // namespace

// The upper limit is (minutes - 1) * 60,000 ms. For 45 minutes that is 2,640,000, so a move to
// minute 50 comes back as minute 44, while minute 44 itself passes unchanged. A negative target
// becomes 0. With a length of 1 the upper limit is not applied, and minute 30 stays minute 30.
TEST(CatchupSliceTest, MovingKeepsTheSliceInsideItsProgramme) {
    struct Case {
        qint64 minutes;
        qint64 toMs;
        qint64 expectedMs;
    };
    const Case cases[] = {
        {45, 50 * kMinute, 44 * kMinute}, // past the end: the last minute stays to play
        {45, -5 * kMinute, 0},            // before the start
        {45, 20 * kMinute, 20 * kMinute},
        {45, 44 * kMinute, 44 * kMinute},
        {1, 30 * kMinute, 30 * kMinute}, // a one-minute programme has no last minute to keep
        {1, -1, 0},
    };
    for (const auto& c : cases) {
        const CatchupSlice moved = slice(QStringLiteral("2024-03-07 21:00:00"), c.minutes).at(c.toMs);
        EXPECT_EQ(moved.offsetMs(), c.expectedMs) << c.minutes << " min to " << c.toMs;
        // The length must survive the move, since the limit of the next move is derived from it.
        EXPECT_EQ(moved.minutes(), c.minutes);
        EXPECT_EQ(moved.streamId(), QStringLiteral("7"));
    }
}

// startParam() adds the offset to the parsed start and writes the sum as date, colon, hour-minute.
// 21:00 plus 95 minutes gives 22-35. 23:30 on 31 December plus 45 minutes gives 00-15 on 1
// January, so the date has to come from the sum and not from the original text. Text without full
// seconds, or that is no date, gives no value.
TEST(CatchupSliceTest, StartParameterFollowsTheOffsetAndNeedsSeconds) {
    struct Case {
        QString startText;
        qint64 offsetMs;
        std::optional<QString> expected;
    };
    const Case cases[] = {
        {QStringLiteral("2024-03-07 21:00"), 0, std::nullopt}, // 16 characters: too short
        {QStringLiteral("2024-03-07 21:00:0"), 0, std::nullopt},
        {QStringLiteral("2024-03-07 21:00:00"), 0, QStringLiteral("2024-03-07:21-00")},
        {QStringLiteral("2024-03-07 21:00:00"), 95 * kMinute, QStringLiteral("2024-03-07:22-35")},
        {QStringLiteral("2024-03-07 21:00:00"), 180 * kMinute, QStringLiteral("2024-03-08:00-00")},
        {QStringLiteral("2024-12-31 23:30:00"), 45 * kMinute, QStringLiteral("2025-01-01:00-15")},
        {QStringLiteral("not a date at all!!"), 0, std::nullopt},
    };
    for (const auto& c : cases) {
        // A length of 240 minutes keeps the largest offset, 180 minutes, inside the programme.
        EXPECT_EQ(slice(c.startText, 240, c.offsetMs).startParam(), c.expected) << c.startText.toStdString();
    }
}

// A begun minute counts as a whole one: 10.5 minutes into 30 leaves 19.5, reported as 20, and one
// second left is reported as 1. At the end and an hour past it the difference would be 0 and -60,
// and the result is held at 1.
TEST(CatchupSliceTest, RemainingMinutesNeverDropBelowOne) {
    EXPECT_EQ(slice(QString(), 30).remainingMinutes(), 30);
    EXPECT_EQ(slice(QString(), 30, 10 * kMinute + 30'000).remainingMinutes(), 20);
    EXPECT_EQ(slice(QString(), 30, 29 * kMinute + 59'000).remainingMinutes(), 1);
    EXPECT_EQ(slice(QString(), 30, 30 * kMinute).remainingMinutes(), 1);
    EXPECT_EQ(slice(QString(), 30, 90 * kMinute).remainingMinutes(), 1);
}

TEST(PlayableTest, OnlyFilmsAndEpisodesOfAKnownPlaylistTrackHistory) {
    EXPECT_TRUE(request(PlayKind::Vod, QStringLiteral("1"), QStringLiteral("pl")).tracksHistory());
    EXPECT_TRUE(request(PlayKind::Episode, QStringLiteral("1"), QStringLiteral("pl")).tracksHistory());
    // Each false case takes one condition away from a true one: the playlist id, the content id,
    // then the kind.
    EXPECT_FALSE(request(PlayKind::Vod, QStringLiteral("1"), std::nullopt).tracksHistory());
    EXPECT_FALSE(request(PlayKind::Vod, std::nullopt, QStringLiteral("pl")).tracksHistory());
    EXPECT_FALSE(request(PlayKind::Live, QStringLiteral("1"), QStringLiteral("pl")).tracksHistory());
}

TEST(PlayableTest, CopyChangesOnlyAddressStartAndSlice) {
    const Playable original({.url = QStringLiteral("http://127.0.0.1:9/timeshift/u/p/45/2024-03-07:21-00/7.ts"),
                             .title = QStringLiteral("News"),
                             .kind = PlayKind::Vod,
                             .subtitle = QStringLiteral("Channel"),
                             .durationSeconds = 2700,
                             .catchup = slice(QStringLiteral("2024-03-07 21:00:00"), 45),
                             .headers = {{QStringLiteral("Referer"), QStringLiteral("x")}}});
    // The slice handed over is itself a moved copy, so the original and the new playable must end
    // up with different offsets.
    const Playable moved = original.copyWith(QStringLiteral("http://127.0.0.1:9/other.ts"), 60'000,
                                             original.catchup()->at(10 * kMinute));
    EXPECT_EQ(moved.url(), QStringLiteral("http://127.0.0.1:9/other.ts"));
    EXPECT_EQ(moved.startAtMs(), 60'000);
    EXPECT_EQ(moved.catchup()->offsetMs(), 10 * kMinute);
    EXPECT_EQ(moved.title(), original.title());
    EXPECT_EQ(moved.subtitle(), original.subtitle());
    EXPECT_EQ(moved.durationSeconds(), original.durationSeconds());
    EXPECT_EQ(moved.headers(), original.headers());
    // The original is untouched, and a copy without values keeps everything.
    EXPECT_EQ(original.catchup()->offsetMs(), 0);
    // An empty optional means "keep the address", not "clear it", and the omitted slice is kept in
    // the same way.
    const Playable same = original.copyWith(std::nullopt);
    EXPECT_EQ(same.url(), original.url());
    EXPECT_TRUE(same.catchup().has_value());
}

TEST(PlayableTest, TextFormNamesKindAndTitleButNeverTheAddress) {
    const Playable p({.url = QStringLiteral("http://127.0.0.1:9/live/someone/secret/1.ts"),
                      .title = QStringLiteral("News 24"),
                      .kind = PlayKind::Live});
    // An exact match leaves no room for any part of the address, whose path carries the account
    // details.
    EXPECT_EQ(p.toString(), QStringLiteral("Playable(live, News 24)"));
    EXPECT_TRUE(p.isNetwork());
    EXPECT_FALSE(Playable({.url = QStringLiteral("/home/x/rec.ts"), .title = QStringLiteral("R")}).isNetwork());
}

TEST(LiveZapContextTest, MovingClampsToTheList) {
    QList<Playable> items;
    for (const char* name : {"A", "B", "C"})
        items.append(Playable({.url = QStringLiteral("http://127.0.0.1:9/") + name,
                               .title = QString::fromLatin1(name),
                               .contentId = QString::fromLatin1(name)}));
    const LiveZapContext zap(items, 1, QStringLiteral("News"));
    // An index past either end lands on the nearest entry: in a list of three, 7 becomes 2 and -3
    // becomes 0.
    EXPECT_EQ(zap.at(7).current().title(), QStringLiteral("C"));
    EXPECT_EQ(zap.at(-3).current().title(), QStringLiteral("A"));
    EXPECT_EQ(zap.at(2).sourceLabel(), QStringLiteral("News"));
    EXPECT_EQ(zap.index(), 1);
    // With no entries there is no index to clamp to, so construction itself fails, even for index
    // 0.
    EXPECT_THROW(LiveZapContext({}, 0), std::invalid_argument);
}

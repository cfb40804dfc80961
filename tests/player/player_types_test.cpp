/*
 * Checks how tracks are named for the player's menus and how long a player waits for a recently
 * released decoder. The naming tests compare plain return values against tables of cases. The
 * barrier test instead sets the device memory, marks a release, moves a fake clock and then looks
 * at both the computed wait and a coroutine suspended on it. That order matters, because the wait
 * is measured from the moment of the mark.
 */
#include "player/DecoderBarrier.h"
#include "player/PlayerTypes.h"

#include "support/Async.h"
#include "support/FakeClock.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace tarvo::player;
using namespace tarvo::test;

namespace {

// A null pointer becomes an absent value while "" stays a present but empty one, so the cases can
// exercise both forms of a missing title or language.
std::optional<QString> opt(const char* s) { return s ? std::optional(QString::fromUtf8(s)) : std::nullopt; }

struct LabelCase {
    const char* title;
    const char* lang;
    int index;
    const char* label;
};

TEST(TrackLabel, FollowsTitleThenLanguageThenPosition) {
    // A blank title or the language "UND" counts as missing, so {"   ", "UND", 4} falls through to
    // the position and gives "Track 4". Codes without a name in the table are shown in capitals,
    // as "xx" gives "XX".
    const LabelCase cases[] = {
        {"Director's commentary", "eng", 1, "Director's commentary"},
        {"   ", "UND", 4, "Track 4"},
        {nullptr, "xx", 2, "XX"},
        {nullptr, "ger", 1, "German"},
        {nullptr, " FRE ", 1, "French"},
        {nullptr, "pt-BR", 1, "PT-BR"},
        {"", "", 7, "Track 7"},
        {nullptr, nullptr, 3, "Track 3"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(trackLabel(opt(c.title), opt(c.lang), c.index), QString::fromUtf8(c.label)) << c.label;
}

TEST(TrackLabel, MenuNumbersRepeatedLabelsOnly) {
    // "eng" and "en" both resolve to English, so the repeat is judged on the finished label and
    // not on the tag. German occurs once and stays bare; the nameless third track takes its place
    // in the list.
    const QList<TrackNaming> tracks{{opt("eng"), std::nullopt},
                                    {opt("en"), std::nullopt},
                                    {std::nullopt, std::nullopt},
                                    {opt("deu"), std::nullopt}};
    EXPECT_EQ(trackMenuLabels(tracks), (QStringList{QStringLiteral("English 1"), QStringLiteral("English 2"),
                                                    QStringLiteral("Track 3"), QStringLiteral("German")}));
}

TEST(TrackLabel, LanguageTableKnowsEveryTagOfAName) {
    for (const char* tag : {"fas", "per", "fa"}) EXPECT_EQ(languageName(QString::fromLatin1(tag)), opt("Persian"));
    for (const char* tag : {"nld", "dut", "nl"}) EXPECT_EQ(languageName(QString::fromLatin1(tag)), opt("Dutch"));
    EXPECT_EQ(languageName(QStringLiteral("CZE")), opt("Czech"));
    EXPECT_FALSE(languageName(QStringLiteral("klingon")).has_value());
}

TEST(TrackInfo, MenuLabelOfTheRecords) {
    EXPECT_EQ((AudioTrackInfo{QStringLiteral("auto")}.label()), QStringLiteral("Auto"));
    EXPECT_EQ((SubtitleTrackInfo{QStringLiteral("auto")}.label()), QStringLiteral("Track auto"));
    EXPECT_EQ((AudioTrackInfo{QStringLiteral("2"), QString(), QStringLiteral("ita")}.label()), QStringLiteral("ita"));
    EXPECT_EQ((SubtitleTrackInfo{QStringLiteral("3"), QStringLiteral("Forced")}.label()), QStringLiteral("Forced"));
    EXPECT_EQ(cleanTrackField(QStringLiteral(" und ")), std::nullopt);
    EXPECT_EQ((PlayerError{QStringLiteral("open_failed"), QStringLiteral("boom")}.toString()),
              QStringLiteral("PlayerError(open_failed: boom)"));
}

// The flag is set only after the await has finished, so it tells whether the barrier still holds
// the caller. It must outlive the task, which writes through the pointer.
QCoro::Task<> waitBarrier(bool* done) {
    co_await awaitDecoderRelease();
    *done = true;
}

struct BarrierCase {
    std::optional<int> memoryMb;
    qint64 releaseAgoMs;
    qint64 expectedWaitMs;
};

TEST(DecoderBarrier, WaitsOnlyOnSmallDevicesRightAfterARelease) {
    ScopedFakeClock clock;
    // With 1500 MB and a release 400 ms ago, 1500 - 400 leaves 1100 ms; after 1600 ms nothing is
    // left. A device with 1600 MB or of unknown memory does not wait at all.
    const BarrierCase cases[] = {
        {1500, 400, 1100}, {1500, 1600, 0}, {1600, 400, 0}, {std::nullopt, 400, 0}, {1, 0, 1500},
    };
    for (const auto& c : cases) {
        setPlayerDeviceMemoryMb(c.memoryMb);
        markDecoderDisposed();
        clock->advance(c.releaseAgoMs);
        EXPECT_EQ(decoderReleaseWaitMs(), c.expectedWaitMs) << c.memoryMb.value_or(-1) << " " << c.releaseAgoMs;
        bool done = false;
        auto task = waitBarrier(&done);
        QCoreApplication::processEvents();
        if (c.expectedWaitMs > 0) {
            EXPECT_FALSE(done);
            // Stops one millisecond short of the wait, so that a barrier opening early is caught;
            // the next step completes it.
            clock->advance(c.expectedWaitMs - 1);
            EXPECT_FALSE(done);
            clock->advance(1);
        }
        // Polled, as the coroutine may need the event loop to resume even when no wait was due.
        EXPECT_TRUE(waitUntil([&] { return done; }, 1000));
    }
    // The setting outlasts this test, so it goes back to unknown; otherwise the last case's 1 MB
    // would stay in force.
    setPlayerDeviceMemoryMb(std::nullopt);
}

} // namespace

// The TV seek bar's steps, commit and settle on the fake clock.
#include "features/player/SeekBarModel.h"

#include "support/FakeClock.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

using namespace tarvo;
using namespace tarvo::test;
using tarvo::features::player::SeekBarModel;

namespace {

// The clock is declared before the bar and the bar before its spies, so each exists before what
// depends on it and outlives it.
struct SeekBar : ::testing::Test {
    ScopedFakeClock clock;
    SeekBarModel bar;
    QSignalSpy seeks{&bar, &SeekBarModel::seekRequested};
    QSignalSpy activity{&bar, &SeekBarModel::activity};

    SeekBar() { bar.setDuration(2 * 3600); }
    // Every press is followed by 100 ms, the last one too, so 100 ms of the 320 ms rest have
    // already passed when this returns.
    void pressRight(int times) {
        for (int i = 0; i < times; ++i) {
            ASSERT_TRUE(bar.handleKey(Qt::Key_Right));
            clock->advance(100);
        }
    }
};

TEST_F(SeekBar, NineQuickRightsEndAtOneFiftyAndSeekOnce320MsAfterTheLast) {
    pressRight(9);
    EXPECT_EQ(bar.pendingTarget(), 110); // eight steps of 10 s, one of 30 s
    EXPECT_EQ(bar.leftText(), QStringLiteral("1:50"));
    EXPECT_EQ(activity.count(), 9);
    EXPECT_EQ(seeks.count(), 0);
    // 219 ms on top of the 100 ms from the last press makes 319 ms, one short of the commit.
    clock->advance(320 - 100 - 1);
    EXPECT_EQ(seeks.count(), 0) << "sought before the keys rested 320 ms";
    clock->advance(1);
    ASSERT_EQ(seeks.count(), 1);
    EXPECT_EQ(seeks.at(0).at(0).toInt(), 110);
    EXPECT_FALSE(bar.pending());
    EXPECT_EQ(bar.committedTarget(), 110);
}

TEST_F(SeekBar, StepsGrowTo30AndThen60SecondsAndStartOverAfterACommit) {
    pressRight(17);
    // 80 + 240 + 60 = 380 s: the steps change at the 9th and the 17th press.
    EXPECT_EQ(bar.pendingTarget(), 8 * 10 + 8 * 30 + 60);
    clock->advance(320);
    ASSERT_EQ(seeks.count(), 1);
    // A new run starts at 10 s again, from the committed target.
    ASSERT_TRUE(bar.handleKey(Qt::Key_AudioRewind));
    EXPECT_EQ(bar.pendingTarget(), 380 - 10);
}

TEST_F(SeekBar, TargetsStayWithinZeroAndTheLength) {
    bar.setPosition(5);
    ASSERT_TRUE(bar.handleKey(Qt::Key_Left));
    EXPECT_EQ(bar.pendingTarget(), 0);
    // Lets the seek to 0 go out after 320 ms and its target expire 1.5 s later.
    clock->advance(2000);

    SeekBarModel end;
    end.setDuration(600);
    end.setPosition(595);
    ASSERT_TRUE(end.handleKey(Qt::Key_AudioForward));
    // 595 + 10 would be 605, so the target is cut to the length of 600 s.
    EXPECT_EQ(end.pendingTarget(), 600);
}

TEST_F(SeekBar, TheTargetStaysShownUntilThePositionArrivesWithinTwoSecondsOrAtMost1500Ms) {
    bar.setPosition(100);
    pressRight(1);
    clock->advance(320);
    ASSERT_EQ(seeks.count(), 1); // to 110
    bar.setPosition(101);        // the engine has not got there yet
    EXPECT_EQ(bar.shownPosition(), 110);
    bar.setPosition(108);
    EXPECT_EQ(bar.shownPosition(), 108) << "a position 2 s short of the target settles it";
    EXPECT_FALSE(bar.committedTarget());

    // The step starts from 108, the reported position, because the target of 110 has been given
    // up.
    ASSERT_TRUE(bar.handleKey(Qt::Key_Right)); // from 108 to 118
    clock->advance(320);
    bar.setPosition(50); // far away: still the target
    // The commit has only just happened, so the 1.5 s run from here.
    clock->advance(1499);
    EXPECT_EQ(bar.shownPosition(), 118);
    clock->advance(1);
    EXPECT_EQ(bar.shownPosition(), 50) << "the target outlived its 1.5 s";
}

// False tells the caller that the key is still free, and a refused key must leave no pending
// target and no activity signal behind.
TEST_F(SeekBar, ABarWithoutALengthLeavesTheKeysToThePlayer) {
    SeekBarModel none;
    QSignalSpy noneActivity(&none, &SeekBarModel::activity);
    EXPECT_FALSE(none.handleKey(Qt::Key_Left));
    EXPECT_FALSE(none.handleKey(Qt::Key_Right));
    EXPECT_FALSE(none.pending());
    EXPECT_EQ(none.rightText(), QStringLiteral("--:--"));
    EXPECT_EQ(noneActivity.count(), 0);
    EXPECT_FALSE(bar.handleKey(Qt::Key_Up)) << "only Left, Right and the media seek keys nudge";
}

} // namespace

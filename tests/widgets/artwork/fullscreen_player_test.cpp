/*
 * Checks a shared on/off flag that is driven by tokens: enter() and exit() take a QObject pointer,
 * the flag stays up while a token is held, and changes made through tokens are published only when
 * queued events run. The tests therefore flush the event loop before they read the outcome. The
 * flag is a singleton, so the fixture resets it before and after each test.
 */
#include "widgets/artwork/FullscreenPlayer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>

using tarvo::ui::FullscreenPlayer;

namespace {

class FullscreenPlayerTest : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    static void reset() {
        // Tokens are dropped first and the queued publication is run, so nothing pending can
        // change the flag after it is set directly.
        flag().forceClear();
        flush();
        flag().setActive(false);
    }
    static FullscreenPlayer& flag() { return FullscreenPlayer::instance(); }
    // Lets the queued publication run.
    static void flush() { QCoreApplication::processEvents(); }

    QObject a;
    QObject b;
};

TEST_F(FullscreenPlayerTest, ChangesInOneTurnPublishOnceWithTheFinalValue) {
    QSignalSpy told(&flag(), &FullscreenPlayer::activeChanged);
    flag().enter(&a);
    flag().exit(&a);
    flag().enter(&a);
    EXPECT_FALSE(flag().active()) << "published only once the current work is done";
    flush();
    EXPECT_TRUE(flag().active());
    EXPECT_EQ(told.count(), 1);

    // A player closing while the next one opens: nobody sees the flag drop in between.
    flag().exit(&a);
    flag().enter(&b);
    flush();
    EXPECT_TRUE(flag().active());
    EXPECT_EQ(told.count(), 1);
}

TEST_F(FullscreenPlayerTest, TheFlagFallsWithTheLastTokenOrAForcedClear) {
    flag().enter(&a);
    flag().enter(&b);
    flag().enter(&a);
    flush();
    flag().exit(&a);
    flag().exit(&a); // a closing animation and the dispose both say so
    flush();
    EXPECT_TRUE(flag().active()) << "the second player is still up";
    flag().exit(&b);
    flush();
    EXPECT_FALSE(flag().active());

    flag().enter(&a);
    flush();
    flag().forceClear();
    flush();
    EXPECT_FALSE(flag().active());
    EXPECT_FALSE(flag().holds(&a));
    QSignalSpy told(&flag(), &FullscreenPlayer::activeChanged);
    flag().forceClear();
    // Neither token is held any more and the flag is already down, so there is no change to
    // publish.
    flag().exit(&b);
    flush();
    EXPECT_EQ(told.count(), 0);
}

} // namespace

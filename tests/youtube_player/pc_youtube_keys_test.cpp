/*
 * Checks how keys turn into player commands, first through the pure mapping function and then
 * through a key element wired to a controller. The controller runs on a fake host that records
 * every script it is given, so a test presses a key and reads the recorded scripts. Player reports
 * are imitated by posting JSON messages to that host, and the event loop is run after each step to
 * let the coroutines finish.
 */
#include "FakeYoutubeHost.h"
#include "youtube_player/PcYoutubeKeys.h"

#include "support/FakeClock.h"

#include <gtest/gtest.h>

#include <QKeyEvent>

#include <memory>

using namespace tarvo;
using namespace tarvo::youtube;

namespace {

// One round can queue events that only the next one delivers, so several are run. The count is
// fixed, so this returns even if events keep coming.
void settleKeys() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

TEST(PcYoutubeKeys, KeyMap) {
    using K = PcYoutubeKey;
    struct Case {
        int key;
        bool selectToggles;
        bool arrowsSeek;
        std::optional<K> expected;
    };
    const Case cases[] = {
        {Qt::Key_Space, false, false, K::playPause},
        {Qt::Key_MediaTogglePlayPause, false, false, K::playPause},
        {Qt::Key_Return, false, false, std::nullopt}, // goes to the focused control
        {Qt::Key_Return, true, false, K::playPause},
        {Qt::Key_Enter, true, false, K::playPause},
        {Qt::Key_Select, true, false, K::playPause},
        {Qt::Key_Right, false, false, std::nullopt}, // left to the screen's focus handling
        {Qt::Key_Right, false, true, K::forward},
        {Qt::Key_Left, false, true, K::back},
        {Qt::Key_Up, true, true, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pcYoutubeKeyAction(c.key, c.selectToggles, c.arrowsSeek), c.expected) << c.key;
}

// Member order matters: the fake factory is installed before the controller is created, and it is
// removed only after the keys and the controller are destroyed.
struct KeysFixture : ::testing::Test {
    test::ScopedFakeClock clock;
    test::FakeHostFactory hosts;
    std::unique_ptr<YoutubePlayerController> controller{
        YoutubePlayerController::fromVideoId(QStringLiteral("abcdefghijk"))};
    PcYoutubeKeys keys;

    void SetUp() override {
        keys.setController(controller.get());
        keys.setArrowsSeek(true);
        controller->startInit();
        settleKeys();
        // Plays the page's part by reporting the player ready under the id made from the video id.
        hosts.last->post(QStringLiteral("{\"playerId\":\"youtube_abcdefghijk\",\"Ready\":null}"));
        settleKeys();
        // Drops the scripts sent during start-up, so each test sees only what its own keys caused.
        hosts.last->scripts.clear();
    }
    // Sends a key the way Qt Quick does; answers whether the element took it.
    bool press(int key, bool repeat = false) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, QString(), repeat);
        // A new QKeyEvent starts out accepted, so without this a key the element never touched
        // could look as if it had been taken.
        event.ignore();
        QCoreApplication::sendEvent(&keys, &event);
        settleKeys();
        return event.isAccepted();
    }
    [[nodiscard]] QStringList sent() const { return hosts.last->scripts; }
};

// Repeats are accepted but send nothing. No playing state has been reported yet, so the one toggle
// is a play.
TEST_F(KeysFixture, HeldSpaceTogglesOnce) {
    EXPECT_TRUE(press(Qt::Key_Space));
    EXPECT_TRUE(press(Qt::Key_Space, true));
    EXPECT_TRUE(press(Qt::Key_Space, true));
    EXPECT_EQ(sent(), QStringList{QStringLiteral("player.playVideo();")});
}

TEST_F(KeysFixture, PlayingOrBufferingPauses) {
    // In the player API 1 is playing and 3 is buffering; both count as running, so Space pauses.
    for (int code : {1, 3}) {
        hosts.last->post(QStringLiteral("{\"playerId\":\"youtube_abcdefghijk\",\"StateChange\":%1}").arg(code));
        settleKeys();
        hosts.last->scripts.clear();
        press(Qt::Key_Space);
        EXPECT_EQ(sent(), QStringList{QStringLiteral("player.pauseVideo();")}) << code;
    }
}

TEST_F(KeysFixture, ArrowsSeekTenSecondsClampedAtZero) {
    // The fake always answers 4.0: back gives 4 - 10 = -6, raised to 0.0, and forward gives 4 + 10
    // = 14.0.
    hosts.last->answers[QStringLiteral("player.getCurrentTime();")] = 4.0;
    EXPECT_TRUE(press(Qt::Key_Left));
    EXPECT_TRUE(sent().contains(QStringLiteral("player.seekTo(0.0, true)")));
    hosts.last->scripts.clear();
    EXPECT_TRUE(press(Qt::Key_Right, true)); // held: seeks again
    EXPECT_TRUE(sent().contains(QStringLiteral("player.seekTo(14.0, true)")));
}

TEST_F(KeysFixture, KeysWithoutActionArePassedOn) {
    EXPECT_FALSE(press(Qt::Key_Return));
    keys.setArrowsSeek(false);
    EXPECT_FALSE(press(Qt::Key_Right));
    EXPECT_TRUE(sent().isEmpty());
}

TEST_F(KeysFixture, AFailingPlayerLeavesTheKeyHandled) {
    // The host is now closed and records no more scripts, yet the keys must still be accepted.
    hosts.last->breakDown(QStringLiteral("gone"));
    EXPECT_TRUE(press(Qt::Key_Left));
    EXPECT_TRUE(press(Qt::Key_Space));
}

} // namespace

/*
 * Runs tables of key presses and volume steps through the desktop player's key map and its volume
 * value, with no window or player involved. pcPlayerKeyAction receives the whole situation as
 * arguments and answers with an action or with nothing, so each row is a complete case. The steps
 * of PcVolume return a new value and leave the old one alone. Only the session volume lasts
 * between calls, so the test that changes it sets it again at the end.
 */
#include "player/PcPlayerKeys.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <Qt>

using namespace tarvo::player;

namespace {

// The fields stand in the order of the function's arguments. Four of them are bools in a row, so a
// swapped pair would still compile. An empty expected means the key is not the player's.
struct KeyCase {
    int key;
    bool seekable;
    bool blocked;
    bool modifier;
    bool focusOnPlayer;
    std::optional<PcPlayerAction> expected;
};

TEST(PcPlayerKeys, MapFollowsFocusSeekabilityAndModals) {
    using A = PcPlayerAction;
    // An open dialog or a modifier rules out every key. Letters work wherever the focus is, Space
    // and the arrows only on the player, and Left and Right also need a seekable stream.
    const KeyCase cases[] = {
        {Qt::Key_K, false, false, false, false, A::playPause}, // a button has focus
        {Qt::Key_M, false, false, false, false, A::mute},
        {Qt::Key_F, false, false, false, true, A::fullscreen},
        {Qt::Key_F, false, false, true, true, std::nullopt}, // Ctrl+F
        {Qt::Key_K, false, false, true, true, std::nullopt}, // Alt+K
        {Qt::Key_Space, false, false, false, true, A::playPause},
        {Qt::Key_Space, false, false, false, false, std::nullopt}, // presses the focused button instead
        {Qt::Key_Up, false, false, false, true, A::volumeUp},
        {Qt::Key_Down, false, false, false, true, A::volumeDown},
        {Qt::Key_Down, false, false, false, false, std::nullopt},
        {Qt::Key_Left, false, false, false, true, std::nullopt}, // live channel that cannot seek
        {Qt::Key_Left, true, false, false, true, A::seekBack},
        {Qt::Key_Right, true, false, false, true, A::seekForward},
        {Qt::Key_K, true, true, false, true, std::nullopt}, // guide or dialog open
        {Qt::Key_Up, true, true, false, true, std::nullopt},
        {Qt::Key_Return, true, false, false, true, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pcPlayerKeyAction(c.key, c.seekable, c.blocked, c.modifier, c.focusOnPlayer), c.expected)
            << "key " << c.key << " seekable " << c.seekable << " blocked " << c.blocked << " modifier " << c.modifier
            << " focus " << c.focusOnPlayer;
    }
    EXPECT_EQ(toString(PcPlayerAction::volumeDown), QStringLiteral("PcPlayerAction.volumeDown"));
}

struct VolumeCase {
    PcVolume from;
    PcVolume (PcVolume::*step)() const;
    PcVolume to;
};

TEST(PcVolume, StepsClampAndUnmute) {
    // A step is 5, held to 0 to 100, so 98 goes up to 100 and 3 down to 0. Either step also
    // unmutes: 40 muted goes down to 35 with sound. Unmuting at 0 gives 10, as 0 would stay
    // silent.
    const VolumeCase cases[] = {
        {{98, false}, &PcVolume::up, {100, false}},       {{100, false}, &PcVolume::up, {100, false}},
        {{3, false}, &PcVolume::down, {0, false}},        {{40, true}, &PcVolume::down, {35, false}},
        {{40, true}, &PcVolume::up, {45, false}},         {{0, false}, &PcVolume::toggleMute, {0, true}},
        {{0, true}, &PcVolume::toggleMute, {10, false}},  {{70, false}, &PcVolume::toggleMute, {70, true}},
        {{70, true}, &PcVolume::toggleMute, {70, false}},
    };
    for (const auto& c : cases)
        EXPECT_EQ((c.from.*c.step)(), c.to)
            << c.from.toString().toStdString() << " -> " << c.to.toString().toStdString();
}

// The icon changes at 50. A level of 0 looks the same as muted, though the mute flag is off.
TEST(PcVolume, BadgeShowsTheEffectiveLevel) {
    EXPECT_EQ(PcVolume(49, false).iconName(), QStringLiteral("volume_down"));
    EXPECT_EQ(PcVolume(50, false).iconName(), QStringLiteral("volume_up"));
    EXPECT_EQ(PcVolume(70, true).iconName(), QStringLiteral("volume_off"));
    EXPECT_EQ(PcVolume(70, true).effectiveLevel(), 0);
    EXPECT_EQ(PcVolume(0, false).iconName(), QStringLiteral("volume_off"));
    EXPECT_EQ(PcVolume(35, true).toString(), QStringLiteral("PcVolume(35, muted)"));
    EXPECT_EQ(PcVolume(35, false).toString(), QStringLiteral("PcVolume(35)"));
}

TEST(PcVolume, SessionStartsFullAndKeepsTheLastChoice) {
    EXPECT_EQ(PcVolume::session(), PcVolume(100, false));
    // 100 goes down to 95, and the mute then keeps that level.
    PcVolume::setSession(PcVolume::session().down().toggleMute());
    EXPECT_EQ(PcVolume::session(), PcVolume(95, true));
    PcVolume::setSession(PcVolume());
}

} // namespace

namespace tarvo::player {
// GoogleTest finds this by argument-dependent lookup, so it has to be in the enum's own namespace.
inline void PrintTo(const PcPlayerAction& a, std::ostream* os) { *os << toString(a).toStdString(); }
} // namespace tarvo::player

/*
 * Checks routePlayerKey, a function that takes a key press, a snapshot of the player's state and a
 * set of actions, and answers whether the key was consumed. Tables of rows go through runCases,
 * which routes the key into a fresh ActionLog and compares both the answer and the list of
 * recorded calls. The two results vary separately: a key can be consumed with no action, or passed
 * on after the hide timer was restarted. The rows share one piece of state, the PcVolume session,
 * which runCases sets again before it routes a key.
 */
#include "FakePlayer.h"

#include "features/player/PlayerKeyRouter.h"

#include <gtest/gtest.h>

using namespace tarvo;
using namespace tarvo::test;
using features::player::KeyPhase;
using features::player::PlayerKey;
using features::player::PlayerKeyView;
using features::player::routePlayerKey;
using playback::PlayKind;
using tarvo::player::PcVolume;

namespace {

// Writes down every action the router asks for.
struct ActionLog final : features::player::PlayerKeyActions {
    // Holds the calls in the order they came, with their arguments in the text, so one list
    // comparison checks order, number and arguments. An extra call fails a row just as a lost one
    // does.
    QStringList calls;
    void zapNext() override { calls << u"zapNext"_qs; }
    void zapPrev() override { calls << u"zapPrev"_qs; }
    void togglePlayPause() override { calls << u"playPause"_qs; }
    void skip(int seconds) override { calls << u"skip %1"_qs.arg(seconds); }
    // The text is whatever PcVolume::toString gives, which is why rows expect forms such as
    // "volume PcVolume(55)" and "volume PcVolume(50, muted)".
    void setVolume(PcVolume volume) override { calls << u"volume "_qs + volume.toString(); }
    void toggleFullscreen() override { calls << u"fullscreen"_qs; }
    void showControls() override { calls << u"showControls"_qs; }
    void showControlsOnLiveRow() override { calls << u"liveRow"_qs; }
    void scheduleHide() override { calls << u"hideTimer"_qs; }
    void openLiveGuide() override { calls << u"guide"_qs; }
    void upNextPlayNow() override { calls << u"upNextPlay"_qs; }
    void upNextDismiss() override { calls << u"upNextDismiss"_qs; }
    void setUpNextFocus(int focus) override { calls << u"upNextFocus %1"_qs.arg(focus); }
    void guideKey(const PlayerKey& key) override { calls << u"guideKey %1"_qs.arg(key.key); }
};

// The video surface holds the focus, so a row that tests a focused button has to clear
// surfaceFocus first. Fields not named here keep the defaults of PlayerKeyView.
PlayerKeyView filmView(bool controls = false) {
    return {.kind = PlayKind::Vod, .seekable = true, .controlsVisible = controls, .surfaceFocus = true};
}
// channels is the length of the zap list: 3 can zap, 1 has nowhere to go, and 0 stands for live
// playback without a list.
PlayerKeyView liveView(int channels = 3, bool controls = false) {
    return {.kind = PlayKind::Live, .zapChannels = channels, .controlsVisible = controls, .surfaceFocus = true};
}
// The view is taken by value, so the change lands on a copy and a base view can be reused by other
// rows.
template <typename F>
PlayerKeyView with(PlayerKeyView v, F change) {
    change(v);
    return v;
}

// Rows fill this by position. Since handled comes after phase and mods, a row must write those two
// out even when they equal their defaults.
struct KeyCase {
    const char* what;
    PlayerKeyView view;
    int key;
    KeyPhase phase{KeyPhase::down};
    Qt::KeyboardModifiers mods{Qt::NoModifier};
    bool handled;
    QStringList calls;
};

void runCases(const std::vector<KeyCase>& cases) {
    for (const auto& c : cases) {
        // The checks below report the same source line for all rows, so the trace is what tells
        // which row failed.
        SCOPED_TRACE(c.what);
        // A known, unmuted start makes the volume texts exact whatever an earlier test left in the
        // session: one step up from 50 gives 55, and M gives 50 muted.
        PcVolume::setSession(PcVolume(50, false));
        ActionLog log;
        // The key event is built as key, modifiers, phase, while KeyCase stores the phase before
        // the modifiers, so the fields are named here rather than passed in their stored order.
        EXPECT_EQ(routePlayerKey({c.key, c.mods, c.phase}, c.view, log), c.handled);
        EXPECT_EQ(log.calls, c.calls);
    }
}

} // namespace

// With one channel or none on live, the zap keys are consumed without an action, so they do not
// travel on to something else. On a film, under the error card and on key-up the answer is false,
// and the caller may hand the key on.
TEST(PlayerKeys, ZapKeysOnlyZapALiveListOfMoreThanOneChannel) {
    runCases({
        {"page up, live list", liveView(), Qt::Key_PageUp, KeyPhase::down, {}, true, {u"zapNext"_qs}},
        {"channel down, live list", liveView(), Qt::Key_ChannelDown, KeyPhase::down, {}, true, {u"zapPrev"_qs}},
        {"page up, one channel: consumed silently", liveView(1), Qt::Key_PageUp, KeyPhase::down, {}, true, {}},
        {"page down, no zap context", liveView(0), Qt::Key_PageDown, KeyPhase::down, {}, true, {}},
        {"channel up on a film falls through and is ignored",
         filmView(),
         Qt::Key_ChannelUp,
         KeyPhase::down,
         {},
         false,
         {}},
        {"the error card lets every key pass",
         with(liveView(), [](auto& v) { v.errorShown = true; }),
         Qt::Key_PageUp,
         KeyPhase::down,
         {},
         false,
         {}},
        {"key-up is ignored", liveView(), Qt::Key_PageUp, KeyPhase::up, {}, false, {}},
    });
}

// A repeat of an arrow acts again, but a repeat of Return, K or M gives true with an empty list:
// consumed, so a held key cannot flip its toggle back and forth. With the controls shown, the
// first rewind press restarts the hide timer before it skips, and its repeats just skip.
TEST(PlayerKeys, HeldArrowsRepeatTheirActionButHeldSelectAndLetterKeysActOnce) {
    runCases({
        {"right on a film skips", filmView(), Qt::Key_Right, KeyPhase::down, {}, true, {u"skip 10"_qs}},
        {"held right skips again", filmView(), Qt::Key_Right, KeyPhase::repeat, {}, true, {u"skip 10"_qs}},
        {"held up raises the volume again",
         filmView(),
         Qt::Key_Up,
         KeyPhase::repeat,
         {},
         true,
         {u"volume PcVolume(55)"_qs}},
        {"enter toggles", filmView(), Qt::Key_Return, KeyPhase::down, {}, true, {u"playPause"_qs}},
        {"held enter does nothing more", filmView(), Qt::Key_Return, KeyPhase::repeat, {}, true, {}},
        {"held enter with the controls shown", filmView(true), Qt::Key_Return, KeyPhase::repeat, {}, true, {}},
        {"held K", filmView(), Qt::Key_K, KeyPhase::repeat, {}, true, {}},
        {"held M", filmView(), Qt::Key_M, KeyPhase::repeat, {}, true, {}},
        {"rewind, controls shown",
         filmView(true),
         Qt::Key_AudioRewind,
         KeyPhase::down,
         {},
         true,
         {u"hideTimer"_qs, u"skip -10"_qs}},
        {"held rewind, controls shown: no timer restart",
         filmView(true),
         Qt::Key_AudioRewind,
         KeyPhase::repeat,
         {},
         true,
         {u"skip -10"_qs}},
    });
}

// Under a modal or with Ctrl, Alt or Meta, the letter keys give false and do nothing, while Space
// still toggles because it is routed as a select key. An open guide comes before the letter keys:
// K reaches guideKey and does not toggle playback.
TEST(PlayerKeys, AModalTheGuideOrAModifierBlocksTheLetterKeysButNotSpace) {
    const auto modal = with(filmView(), [](auto& v) { v.modalOpen = true; });
    runCases({
        {"K", filmView(), Qt::Key_K, KeyPhase::down, {}, true, {u"playPause"_qs}},
        {"M", filmView(), Qt::Key_M, KeyPhase::down, {}, true, {u"volume PcVolume(50, muted)"_qs}},
        {"F", filmView(), Qt::Key_F, KeyPhase::down, {}, true, {u"fullscreen"_qs}},
        {"K under a modal", modal, Qt::Key_K, KeyPhase::down, {}, false, {}},
        {"F under a modal", modal, Qt::Key_F, KeyPhase::down, {}, false, {}},
        {"M with Ctrl", filmView(), Qt::Key_M, KeyPhase::down, Qt::ControlModifier, false, {}},
        {"F with Alt", filmView(), Qt::Key_F, KeyPhase::down, Qt::AltModifier, false, {}},
        {"K with Meta", filmView(), Qt::Key_K, KeyPhase::down, Qt::MetaModifier, false, {}},
        {"space under a modal is still a select key",
         modal,
         Qt::Key_Space,
         KeyPhase::down,
         {},
         true,
         {u"playPause"_qs}},
        {"K with the guide open goes to the guide",
         with(filmView(), [](auto& v) { v.guideOpen = true; }),
         Qt::Key_K,
         KeyPhase::down,
         {},
         true,
         {u"guideKey %1"_qs.arg(Qt::Key_K)}},
        {"a digit with the guide open is consumed",
         with(liveView(), [](auto& v) { v.guideOpen = true; }),
         Qt::Key_5,
         KeyPhase::down,
         {},
         true,
         {u"guideKey %1"_qs.arg(Qt::Key_5)}},
        {"a digit with the guide closed is ignored", liveView(), Qt::Key_5, KeyPhase::down, {}, false, {}},
        {"K on live shows the controls", liveView(), Qt::Key_K, KeyPhase::down, {}, true, {u"showControls"_qs}},
    });
}

// Three focus states matter here: the surface, the play/pause button and some other control. The
// first two let arrows seek or change the volume; the third gives false, so the focused control
// receives the key itself.
TEST(PlayerKeys, FocusCastingAndTheControlsDecideTheArrowsAndSelectKeys) {
    const auto playPause = with(filmView(true), [](auto& v) {
        v.surfaceFocus = false;
        v.playPauseFocus = true;
    });
    // Neither focus flag is set, which stands for focus on some other button. Arrows and Return
    // then restart the hide timer and pass on, yet the media play key still toggles the film.
    const auto otherControl = with(filmView(true), [](auto& v) { v.surfaceFocus = false; });
    const auto casting = with(liveView(), [](auto& v) { v.casting = true; });
    runCases({
        {"play/pause button: up is volume",
         playPause,
         Qt::Key_Up,
         KeyPhase::down,
         {},
         true,
         {u"volume PcVolume(55)"_qs}},
        {"play/pause button: left seeks", playPause, Qt::Key_Left, KeyPhase::down, {}, true, {u"skip -10"_qs}},
        {"another control: left moves focus", otherControl, Qt::Key_Left, KeyPhase::down, {}, false, {u"hideTimer"_qs}},
        {"another control: enter presses it",
         otherControl,
         Qt::Key_Return,
         KeyPhase::down,
         {},
         false,
         {u"hideTimer"_qs}},
        {"another control: the media play key still toggles a film",
         otherControl,
         Qt::Key_MediaTogglePlayPause,
         KeyPhase::down,
         {},
         true,
         {u"hideTimer"_qs, u"playPause"_qs}},
        {"controls shown: a key with no action still restarts the timer",
         filmView(true),
         Qt::Key_Tab,
         KeyPhase::down,
         {},
         false,
         {u"hideTimer"_qs}},
        {"casting: up shows the controls instead of the volume",
         casting,
         Qt::Key_Up,
         KeyPhase::down,
         {},
         true,
         {u"showControls"_qs}},
        {"casting: M is ignored", casting, Qt::Key_M, KeyPhase::down, {}, false, {}},
        {"live hidden: down focuses the live row",
         with(liveView(), [](auto& v) { v.surfaceFocus = false; }),
         Qt::Key_Down,
         KeyPhase::down,
         {},
         true,
         {u"liveRow"_qs}},
        {"live hidden: left opens the guide", liveView(), Qt::Key_Left, KeyPhase::down, {}, true, {u"guide"_qs}},
        {"live without a list: left shows the controls",
         liveView(0),
         Qt::Key_Left,
         KeyPhase::down,
         {},
         true,
         {u"showControls"_qs}},
        {"live: enter shows the controls", liveView(), Qt::Key_Return, KeyPhase::down, {}, true, {u"showControls"_qs}},
    });
}

// While the card holds the highlight, arrows and select keys act on it instead of seeking or
// changing the volume. Letter keys go past it, and casting turns this precedence off.
TEST(PlayerKeys, TheUpNextCardHoldingTheHighlightTakesArrowsAndSelectKeysFirst) {
    // focus 0 is play now, 1 is dismiss, and -1 means the card is visible but the highlight is on
    // the controls, so right skips 10 seconds as usual.
    const auto card = [](int focus) {
        return with(filmView(), [focus](auto& v) {
            v.upNextVisible = true;
            v.upNextFocus = focus;
        });
    };
    runCases({
        {"enter on play now", card(0), Qt::Key_Return, KeyPhase::down, {}, true, {u"upNextPlay"_qs}},
        {"enter on dismiss", card(1), Qt::Key_Return, KeyPhase::down, {}, true, {u"upNextDismiss"_qs}},
        {"held enter", card(0), Qt::Key_Return, KeyPhase::repeat, {}, true, {}},
        {"right swaps the highlight", card(0), Qt::Key_Right, KeyPhase::down, {}, true, {u"upNextFocus 1"_qs}},
        {"left swaps it back", card(1), Qt::Key_Left, KeyPhase::down, {}, true, {u"upNextFocus 0"_qs}},
        {"down dismisses", card(0), Qt::Key_Down, KeyPhase::down, {}, true, {u"upNextDismiss"_qs}},
        {"up shows the controls", card(1), Qt::Key_Up, KeyPhase::down, {}, true, {u"showControls"_qs}},
        {"K still reaches the PC keys", card(0), Qt::Key_K, KeyPhase::down, {}, true, {u"playPause"_qs}},
        {"controls hold the highlight: right skips",
         card(-1),
         Qt::Key_Right,
         KeyPhase::down,
         {},
         true,
         {u"skip 10"_qs}},
        {"while casting the card does not take keys",
         with(card(0), [](auto& v) { v.casting = true; }),
         Qt::Key_Down,
         KeyPhase::down,
         {},
         true,
         {u"showControls"_qs}},
    });
}

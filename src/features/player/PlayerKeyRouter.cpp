/*
 * Takes one key event and a snapshot of the screen and decides whether the player consumes it. The
 * event falls through a fixed chain: guide, error card, channel keys, up-next card, PC keyboard
 * keys, then the table for controls shown or hidden. The first stage that returns true ends the
 * chain, so moving a stage changes which meaning of a shared key wins. Effects go out through the
 * actions interface, and false leaves the key to the application.
 */
#include "features/player/PlayerKeyRouter.h"

namespace tarvo::features::player {

using playback::PlayKind;
using tarvo::player::PcPlayerAction;
using tarvo::player::PcVolume;

namespace {

// Applies to each event, not each press: a held skip key moves another 10 s with every repeat.
constexpr int kSkipSeconds = 10;

bool isArrow(int key) {
    return key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left || key == Qt::Key_Right;
}

// The PC keyboard keys; true when consumed.
bool pcPlayerKey(const PlayerKey& key, const PlayerKeyView& view, PlayerKeyActions& actions) {
    // Shift is left out, so a key pressed with Shift is looked up as if it were pressed alone.
    const bool modifier = (key.modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) != 0;
    const auto action = tarvo::player::pcPlayerKeyAction(key.key, view.seekable, view.modalOpen || view.guideOpen,
                                                         modifier, view.surfaceFocus || view.playPauseFocus);
    if (!action) return false;
    const bool volume = *action == PcPlayerAction::volumeUp || *action == PcPlayerAction::volumeDown ||
                        *action == PcPlayerAction::mute;
    // The receiver has its own volume: the keys go on to the tables.
    if (volume && view.casting) return false;
    // Key-ups never get this far, so the phase is down or repeat. Play/pause, mute and fullscreen
    // act on the first press only, or holding the key would flip them back and forth; volume and
    // seek keep stepping.
    const bool repeat = key.phase == KeyPhase::repeat;
    switch (*action) {
    case PcPlayerAction::playPause:
        if (repeat) return true;
        // Live playback is not paused from here; the key brings up the controls instead.
        if (view.kind == PlayKind::Live) {
            actions.showControls();
        } else {
            actions.togglePlayPause();
        }
        return true;
    case PcPlayerAction::mute:
        if (!repeat) actions.setVolume(PcVolume::session().toggleMute());
        return true;
    case PcPlayerAction::fullscreen:
        if (!repeat) actions.toggleFullscreen();
        return true;
    case PcPlayerAction::volumeUp: actions.setVolume(PcVolume::session().up()); return true;
    case PcPlayerAction::volumeDown: actions.setVolume(PcVolume::session().down()); return true;
    case PcPlayerAction::seekBack: actions.skip(-kSkipSeconds); return true;
    case PcPlayerAction::seekForward: actions.skip(kSkipSeconds); return true;
    }
    return false;
}

// The up-next card holding the highlight; true when consumed.
bool upNextKey(const PlayerKey& key, const PlayerKeyView& view, PlayerKeyActions& actions) {
    // A held select key is consumed without acting, so a long press triggers the card's button
    // once.
    if (isSelectKey(key.key)) {
        if (key.phase != KeyPhase::down) return true;
        if (view.upNextFocus == 1) {
            actions.upNextDismiss();
        } else {
            actions.upNextPlayNow();
        }
        return true;
    }
    switch (key.key) {
    // With two buttons either arrow swaps them: 0 becomes 1, and 1 becomes 0.
    case Qt::Key_Left:
    case Qt::Key_Right: actions.setUpNextFocus(view.upNextFocus == 0 ? 1 : 0); return true;
    case Qt::Key_Down: actions.upNextDismiss(); return true;
    case Qt::Key_Up: actions.showControls(); return true;
    default: return false;
    }
}

bool controlsShownKey(const PlayerKey& key, const PlayerKeyView& view, PlayerKeyActions& actions) {
    const bool down = key.phase == KeyPhase::down;
    // Runs before the key is matched, so even a press that ends up returning false calls it;
    // repeats do not.
    if (down) actions.scheduleHide();
    if (view.seekable) {
        // Left and Right skip only while the video surface has focus; with a control focused they
        // return false and can move the focus. The rewind and forward keys skip in both cases.
        const bool surfaceArrow = view.surfaceFocus && (key.key == Qt::Key_Left || key.key == Qt::Key_Right);
        if (key.key == Qt::Key_AudioRewind || (surfaceArrow && key.key == Qt::Key_Left)) {
            actions.skip(-kSkipSeconds);
            return true;
        }
        if (key.key == Qt::Key_AudioForward || (surfaceArrow && key.key == Qt::Key_Right)) {
            actions.skip(kSkipSeconds);
            return true;
        }
    }
    if (!isSelectKey(key.key)) return false;
    // Off the surface, one case is still handled here: a media play key on non-live content
    // toggles playback whichever control has focus.
    const bool live = view.kind == PlayKind::Live;
    // With a control focused the application's binding presses it.
    if (!view.surfaceFocus && !(isMediaPlayKey(key.key) && !live)) return false;
    if (!down) return true;
    if (live) {
        actions.showControls();
    } else {
        actions.togglePlayPause();
    }
    return true;
}

bool controlsHiddenKey(const PlayerKey& key, const PlayerKeyView& view, PlayerKeyActions& actions) {
    const bool live = view.kind == PlayKind::Live;
    const int k = key.key;
    // Must come before the skip check. On a seekable live channel with 5 zap channels, Left opens
    // the guide while the rewind key skips back 10 s; with 0 zap channels Left skips too.
    if (k == Qt::Key_Left && live && view.zapChannels > 0) {
        actions.openLiveGuide();
        return true;
    }
    if ((k == Qt::Key_Left || k == Qt::Key_AudioRewind) && view.seekable) {
        actions.skip(-kSkipSeconds);
        return true;
    }
    if ((k == Qt::Key_Right || k == Qt::Key_AudioForward) && view.seekable) {
        actions.skip(kSkipSeconds);
        return true;
    }
    // Has to precede the general arrow case, which would show the controls without moving to the
    // live row.
    if (k == Qt::Key_Down && live) {
        actions.showControlsOnLiveRow();
        return true;
    }
    // Catches the arrows left over, such as Up, or Right when the content is not seekable.
    if (isArrow(k)) {
        actions.showControls();
        return true;
    }
    if (!isSelectKey(k)) return false;
    if (key.phase != KeyPhase::down) return true;
    if (live) {
        actions.showControls();
    } else {
        actions.togglePlayPause();
    }
    return true;
}

} // namespace

bool isMediaPlayKey(int key) {
    return key == Qt::Key_MediaTogglePlayPause || key == Qt::Key_MediaPlay || key == Qt::Key_MediaPause;
}

bool isSelectKey(int key) {
    return key == Qt::Key_Select || key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space ||
           isMediaPlayKey(key);
}

bool routePlayerKey(const PlayerKey& key, const PlayerKeyView& view, PlayerKeyActions& actions) {
    // A key-up is reported as unhandled even when its press was consumed.
    if (key.phase == KeyPhase::up) return false;
    if (view.guideOpen) {
        actions.guideKey(key);
        return true;
    }
    // Tested after the guide, so an open guide keeps its keys even with an error shown. Otherwise
    // the error card passes everything on, channel keys included.
    if (view.errorShown) return false;
    const bool live = view.kind == PlayKind::Live;
    const bool next = key.key == Qt::Key_PageUp || key.key == Qt::Key_ChannelUp;
    const bool prev = key.key == Qt::Key_PageDown || key.key == Qt::Key_ChannelDown;
    if (live && (next || prev)) {
        // With 0 or 1 channels there is nowhere to zap, yet the key is still consumed so that no
        // later stage sees it.
        if (view.zapChannels > 1) {
            if (next) {
                actions.zapNext();
            } else {
                actions.zapPrev();
            }
        }
        return true;
    }
    // A focus of -1 skips the card. Keys the card does not use carry on to the stages below.
    if (view.upNextVisible && !view.casting && (view.upNextFocus == 0 || view.upNextFocus == 1) &&
        upNextKey(key, view, actions)) {
        return true;
    }
    if (pcPlayerKey(key, view, actions)) return true;
    if (view.controlsVisible) return controlsShownKey(key, view, actions);
    return controlsHiddenKey(key, view, actions);
}

} // namespace tarvo::features::player

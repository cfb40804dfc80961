#pragma once

// The player's remote-control and keyboard keys: which key does what in each state of the screen
// (guide open, error card, up-next card, controls shown or hidden, casting). The router is pure:
// the screen describes what it shows and gets its actions called, so the whole table is tested
// without QML. A key the router ignores goes on to the application's own bindings (focus moves,
// activating the focused control, back).

#include "data/playback/Playable.h"
#include "player/PcPlayerKeys.h"

#include <Qt>

#include <cstdint>

namespace tarvo::features::player {

enum class KeyPhase : std::uint8_t { down, repeat, up };

struct PlayerKey {
    int key{0}; // a Qt::Key
    Qt::KeyboardModifiers modifiers{Qt::NoModifier};
    KeyPhase phase{KeyPhase::down};
};

// What the screen shows when a key arrives.
struct PlayerKeyView {
    playback::PlayKind kind{playback::PlayKind::Live};
    bool seekable{false};
    int zapChannels{0}; // channels of the zap context, 0 without one
    bool guideOpen{false};
    bool errorShown{false};
    bool upNextVisible{false};
    int upNextFocus{-1}; // 0 play now, 1 dismiss, -1 the controls hold the highlight
    bool casting{false};
    bool controlsVisible{false};
    bool modalOpen{false};
    bool surfaceFocus{false};   // the video surface itself has primary focus
    bool playPauseFocus{false}; // the bottom bar's play/pause button has primary focus
};

class PlayerKeyActions {
public:
    virtual ~PlayerKeyActions() = default;
    virtual void zapNext() = 0;
    virtual void zapPrev() = 0;
    virtual void togglePlayPause() = 0;
    virtual void skip(int seconds) = 0;
    virtual void setVolume(tarvo::player::PcVolume volume) = 0;
    virtual void toggleFullscreen() = 0;
    virtual void showControls() = 0;
    // Shows the controls with focus on the live row's programme strip.
    virtual void showControlsOnLiveRow() = 0;
    virtual void scheduleHide() = 0;
    virtual void openLiveGuide() = 0;
    virtual void upNextPlayNow() = 0;
    virtual void upNextDismiss() = 0;
    virtual void setUpNextFocus(int focus) = 0;
    // Every key but a key-up while the guide is open; the guide consumes them all.
    virtual void guideKey(const PlayerKey& key) = 0;
};

// Select (OK), Enter, Numpad Enter, Space and the media play keys.
[[nodiscard]] bool isSelectKey(int key);
// Play/Pause, Play and Pause.
[[nodiscard]] bool isMediaPlayKey(int key);

// True when the key was handled; false lets it go on to the application's bindings.
[[nodiscard]] bool routePlayerKey(const PlayerKey& key, const PlayerKeyView& view, PlayerKeyActions& actions);

} // namespace tarvo::features::player

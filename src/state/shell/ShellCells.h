#pragma once

// What the main scaffold shares with the screens inside it: which tab is shown, requests for a
// tab or for navigation focus, and the few facts of later subsystems (Home's first data, the Live
// tab's own back handling, the player, recordings, the adult lock) it needs, each with a neutral
// default until that subsystem is wired in.

#include "state/cells/Cell.h"

#include <QString>

#include <functional>
#include <optional>

namespace tarvo::state {

// The tabs by index, as every screen names them.
enum class ShellTab { Home = 0, Live = 1, Movies = 2, Series = 3, Radio = 4, Hub = 5, Search = 6 };
inline constexpr int kShellTabCount = 7;

// True while the Live tab is the visible tab with nothing over it and the app in the foreground:
// the live preview plays only then.
extern const StateProvider<bool> liveTabActiveProvider;

// The screen name the heartbeat reports (fixed English, never translated).
extern const StateProvider<std::optional<QString>> currentActivityProvider;

// A screen writes a tab index here to switch tabs; the scaffold empties it once seen.
extern const StateProvider<std::optional<int>> requestShellTabProvider;

// Bumped to have the main screen ask its exit question (the service asked this device to close
// while someone watches: the viewer decides).
extern const StateProvider<int> exitQuestionRequestProvider;

// Bumped by a screen to put focus on the navigation bar.
extern const StateProvider<int> requestNavFocusProvider;

// Home's first data: loading until its first belts are warm. Home is not built yet, so there is
// nothing to wait for and the cell starts ready; Home overrides it when it lands.
extern const StateProvider<AsyncValue<bool>> homeReadyProvider;

// The live channel whose inline preview plays behind a Home hero slide, or none.
extern const StateProvider<std::optional<QString>> heroPreviewSlotProvider;

// The Live tab's own back handling: true when it used the back request up.
using BackInterceptor = std::function<bool()>;
extern const StateProvider<BackInterceptor> liveBackInterceptorProvider;

// What the scaffold asks of subsystems that are not built yet. The defaults: no player open, no
// recording running, nothing to lock, and exit through the desktop exit coordinator.
class ShellSeams {
public:
    virtual ~ShellSeams() = default;
    // True while a player page is shown.
    [[nodiscard]] virtual bool playerOpen() const { return false; }
    // How many recordings the recorder runs now.
    [[nodiscard]] virtual int runningRecordings() const { return 0; }
    // Hides adult content again (leaving the app).
    virtual void lockAdult() {}
    // A recorder self-test left pending from a previous run.
    virtual void evaluatePendingStandbyTest() {}
    // Drops full-screen-player marks left behind by a page that closed.
    virtual void forceClearFullscreenPlayer() {}
    // Asks the application to close (through the exit coordinator).
    virtual void exitApp();
};

[[nodiscard]] ShellSeams* defaultShellSeams();

extern const Provider<ShellSeams*> shellSeamsProvider;

} // namespace tarvo::state

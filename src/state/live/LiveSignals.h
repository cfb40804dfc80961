#pragma once

// Small cells through which the main scaffold, the player, the recording bar and the live tab's
// panes talk to each other. Counters only ever go up; each change is the signal.

#include "state/cells/Cell.h"

#include <QString>

#include <functional>
#include <optional>

namespace tarvo::state {

// True only while the Live TV tab is shown and uncovered; the preview plays only then.
inline const StateProvider<bool> liveTabActiveProvider{"liveTabActiveProvider", [](Ref&) { return false; }};
// Bumped before a reminder records its channel: the live tab releases its preview player.
inline const StateProvider<int> stopLivePreviewPulseProvider{"stopLivePreviewPulseProvider", [](Ref&) { return 0; }};
// Bumped when that recording did not start: the live tab previews its selection again.
inline const StateProvider<int> restoreLivePreviewPulseProvider{"restoreLivePreviewPulseProvider",
                                                                [](Ref&) { return 0; }};
// The live tab's own Back handler while its screen exists; true when it consumed Back.
inline const StateProvider<std::function<bool()>> liveBackInterceptorProvider{
    "liveBackInterceptorProvider", [](Ref&) { return std::function<bool()>{}; }};
// Moves directional focus back to the selected channel row (and the reminders view's row).
inline const StateProvider<int> liveRestoreChannelFocusProvider{"liveRestoreChannelFocusProvider",
                                                                [](Ref&) { return 0; }};
// Moves directional focus back to the selected category on the rail.
inline const StateProvider<int> liveRestoreCategoryFocusProvider{"liveRestoreCategoryFocusProvider",
                                                                 [](Ref&) { return 0; }};
// A stream id the live tab should land on, select and preview; it sets the cell back to none.
inline const StateProvider<std::optional<QString>> livePreviewChannelRequestProvider{
    "livePreviewChannelRequestProvider", [](Ref&) { return std::optional<QString>{}; }};
// The preview plays at volume 0 while true.
inline const StateProvider<bool> livePreviewMutedProvider{"livePreviewMutedProvider", [](Ref&) { return false; }};

} // namespace tarvo::state

#pragma once

// Small cells through which the main scaffold, the player, the recording bar and the live tab's
// panes talk to each other. Counters only ever go up; each change is the signal. Whether the
// live tab is shown and its Back handler are shell cells (state/shell/ShellCells.h).

#include "state/cells/Cell.h"
#include "state/shell/ShellCells.h"

#include <QString>

#include <optional>

namespace tarvo::state {

// Bumped before a reminder records its channel: the live tab releases its preview player.
inline const StateProvider<int> stopLivePreviewPulseProvider{"stopLivePreviewPulseProvider", [](Ref&) { return 0; }};
// Bumped when that recording did not start: the live tab previews its selection again.
inline const StateProvider<int> restoreLivePreviewPulseProvider{"restoreLivePreviewPulseProvider",
                                                                [](Ref&) { return 0; }};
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

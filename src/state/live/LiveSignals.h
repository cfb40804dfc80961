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
extern const StateProvider<int> stopLivePreviewPulseProvider;
// Bumped when that recording did not start: the live tab previews its selection again.
extern const StateProvider<int> restoreLivePreviewPulseProvider;
// Moves directional focus back to the selected channel row (and the reminders view's row).
extern const StateProvider<int> liveRestoreChannelFocusProvider;
// Moves directional focus back to the selected category on the rail.
extern const StateProvider<int> liveRestoreCategoryFocusProvider;
// A stream id the live tab should land on, select and preview; it sets the cell back to none.
extern const StateProvider<std::optional<QString>> livePreviewChannelRequestProvider;
// The preview plays at volume 0 while true.
extern const StateProvider<bool> livePreviewMutedProvider;

} // namespace tarvo::state

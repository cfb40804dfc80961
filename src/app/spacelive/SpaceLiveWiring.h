#pragma once

// Hands the space hub its live panel (the embedded player lives in the app): each visit of the
// live entry gets a SpaceLiveState of its own, following the program's window.

#include "app/spacelive/LiveVideo.h"

namespace tarvo::state {
class Container;
}

namespace tarvo::app {

// `makeVideo` empty: the embedded YouTube player.
void installSpaceLivePanel(state::Container& container, LiveVideoFactory makeVideo = {});

} // namespace tarvo::app

/*
 * Sets the starting values of the live tab's signal cells. The pulses start at 0, which is no
 * signal in itself, as only a change counts.
 */
#include "state/live/LiveSignals.h"

namespace tarvo::state {

const StateProvider<int> stopLivePreviewPulseProvider{"stopLivePreviewPulseProvider", [](Ref&) { return 0; }};

const StateProvider<int> restoreLivePreviewPulseProvider{"restoreLivePreviewPulseProvider", [](Ref&) { return 0; }};

const StateProvider<int> liveRestoreChannelFocusProvider{"liveRestoreChannelFocusProvider", [](Ref&) { return 0; }};

const StateProvider<int> liveRestoreCategoryFocusProvider{"liveRestoreCategoryFocusProvider", [](Ref&) { return 0; }};

// None means no request, which keeps it distinct from any stream id, even an empty one.
const StateProvider<std::optional<QString>> livePreviewChannelRequestProvider{
    "livePreviewChannelRequestProvider", [](Ref&) { return std::optional<QString>{}; }};

const StateProvider<bool> livePreviewMutedProvider{"livePreviewMutedProvider", [](Ref&) { return false; }};

} // namespace tarvo::state

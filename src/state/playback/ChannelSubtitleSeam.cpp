/*
 * Defines the default store for a channel's subtitle choice: a callable that ignores its three
 * arguments.
 */
#include "state/playback/ChannelSubtitleSeam.h"

namespace tarvo::state {

const Provider<StoreChannelSubtitle> storeChannelSubtitleProvider{
    "storeChannelSubtitleProvider",
    [](Ref&) -> StoreChannelSubtitle { return [](QString, std::optional<QString>, QString) {}; }};

} // namespace tarvo::state

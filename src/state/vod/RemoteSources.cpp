#include "state/vod/RemoteSources.h"

namespace tarvo::state {

const StateProvider<RemoteSources> remoteSourcesProvider{"remoteSourcesProvider", [](Ref&) { return RemoteSources{}; }};

} // namespace tarvo::state

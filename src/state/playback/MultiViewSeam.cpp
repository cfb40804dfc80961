/*
 * Defaults the provider to the shared presenter that shows nothing.
 */
#include "state/playback/MultiViewSeam.h"

namespace tarvo::state {

const Provider<MultiViewSeam*> multiViewSeamProvider{"multiViewSeamProvider", [](Ref&) { return noMultiView(); }};

} // namespace tarvo::state

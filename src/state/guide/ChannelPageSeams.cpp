/*
 * Gives both channel page providers an opener that completes at once, so screens can call them
 * before real pages are installed.
 */
#include "state/guide/ChannelPageSeams.h"

namespace tarvo::state {

const Provider<OpenChannelPage> openChannelGuideProvider{"openChannelGuideProvider",
                                                         [](Ref&) { return noChannelPage(); }};

const Provider<OpenChannelPage> openCatchupProvider{"openCatchupProvider", [](Ref&) { return noChannelPage(); }};

} // namespace tarvo::state

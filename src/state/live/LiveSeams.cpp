/*
 * Gives both screen openers callable defaults, so without an override awaiting one completes at
 * once, the menu with an empty notice.
 */
#include "state/live/LiveSeams.h"

namespace tarvo::state {

const Provider<OpenLiveGuide> openLiveGuideProvider{
    "openLiveGuideProvider", [](Ref&) -> OpenLiveGuide { return []() -> QCoro::Task<> { co_return; }; }};

const Provider<OpenChannelMenu> openChannelMenuProvider{
    "openChannelMenuProvider",
    [](Ref&) -> OpenChannelMenu { return [](LiveChannel) -> QCoro::Task<QString> { co_return QString(); }; }};

} // namespace tarvo::state

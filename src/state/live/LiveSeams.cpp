#include "state/live/LiveSeams.h"

namespace tarvo::state {

const Provider<OpenLiveGuide> openLiveGuideProvider{
    "openLiveGuideProvider", [](Ref&) -> OpenLiveGuide { return []() -> QCoro::Task<> { co_return; }; }};

} // namespace tarvo::state

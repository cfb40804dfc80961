#include "state/presence/PresenceCells.h"

namespace tarvo::state {

const Provider<std::shared_ptr<SpeedTestService>> speedTestServiceProvider{
    "speedTestServiceProvider", [](Ref&) { return std::make_shared<SpeedTestService>(); }};

const StateProvider<std::optional<SpeedResult>> connStatsProvider{"connStatsProvider",
                                                                  [](Ref&) { return std::optional<SpeedResult>(); }};

} // namespace tarvo::state

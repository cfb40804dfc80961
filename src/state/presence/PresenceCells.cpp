#include "state/presence/PresenceCells.h"

namespace tarvo::state {

const Provider<std::shared_ptr<SpeedTestService>> speedTestServiceProvider{
    "speedTestServiceProvider", [](Ref&) {
        // The measuring endpoint can be pointed elsewhere (a local server in tests and hand runs).
        QString fromEnvironment = qEnvironmentVariable("TARVO_SPEEDTEST_URL").trimmed();
        while (fromEnvironment.endsWith(u'/')) fromEnvironment.chop(1);
        return std::make_shared<SpeedTestService>(fromEnvironment.isEmpty() ? SpeedTestService::kDefaultEndpoint
                                                                            : fromEnvironment);
    }};

const StateProvider<std::optional<SpeedResult>> connStatsProvider{"connStatsProvider",
                                                                  [](Ref&) { return std::optional<SpeedResult>(); }};

} // namespace tarvo::state

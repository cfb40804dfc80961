#pragma once

// The speed test the heartbeat runs when the service asks for one, and the last result of this
// run, which the heartbeat reports.

#include "data/sources/SpeedTest.h"
#include "state/cells/Cell.h"

#include <memory>
#include <optional>

namespace tarvo::state {

// One speed test for the container's life.
extern const Provider<std::shared_ptr<SpeedTestService>> speedTestServiceProvider;

// The last speed-test result of this run, none before the first.
extern const StateProvider<std::optional<SpeedResult>> connStatsProvider;

} // namespace tarvo::state

#pragma once

// One show-information record per series name and year, fetched once per run and shared by every
// screen that shows the series. Only the empty show (not found, or the service failed) is asked
// for again, once its back-off has passed.

#include "data/sources/TvmazeService.h"
#include "state/cells/Cell.h"

#include <memory>

namespace tarvo::state {

// How long an empty show stays before the look-up is tried again.
inline constexpr qint64 kShowInfoRetryMs = 30LL * 60 * 1000;

// A client on the build's service address with its own network access manager.
[[nodiscard]] std::shared_ptr<const TvmazeService> makeTvmazeService();

// The client, with a network access manager of its own; tests point it at a loopback fake.
extern const Provider<std::shared_ptr<const TvmazeService>> tvmazeServiceProvider;

// Bumped when an empty show's back-off ends: the show cell of that key looks again.
extern const Family<TvmazeArgs, StateProvider<int>> tvmazeRetryProvider;

// The show for a series name and year; the empty show while the "tvmaze" source is off.
extern const Family<TvmazeArgs, FutureProvider<TvmazeShow>> tvmazeShowProvider;

} // namespace tarvo::state

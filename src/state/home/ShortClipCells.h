#pragma once

// The trending short clips of the home page, fetched once per run.

#include "data/sources/ShortClips.h"
#include "state/cells/Cell.h"

#include <QCoroTask>

#include <functional>
#include <memory>

namespace tarvo::state {

// A client on the build's service address with its own network access manager.
[[nodiscard]] std::shared_ptr<const ShortClipsService> makeShortClipsService();

// The client; tests point it at a loopback fake.
extern const Provider<std::shared_ptr<const ShortClipsService>> shortClipsServiceProvider;

// The feed in order; empty after a failure until the cell is refreshed.
extern const FutureProvider<QList<ShortClip>> trendingShortsProvider;

// Opens the full-screen reel over `clips` at `startIndex` and completes when it closes. The app
// installs the player page; until then nothing opens.
using OpenShorts = std::function<QCoro::Task<>(QList<ShortClip> clips, int startIndex)>;

extern const Provider<OpenShorts> openShortsProvider;

} // namespace tarvo::state

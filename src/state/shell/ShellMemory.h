#pragma once

// What the shell remembers for the rest of a run. Kept in the container, not in the process: a
// scaffold built again inside the same run (after onboarding, after a playlist's login was
// entered again) keeps it, and a restart of the app root, which makes a new container, starts
// afresh.

#include "state/cells/Cell.h"

#include <QString>

#include <optional>

namespace tarvo::state {

// The expired-account notice was put away (Later, the playlists button or Free Content).
extern const StateProvider<bool> expiryNoticeDismissedProvider;

// The update checks of the run, as the scaffold's polls keep them.
struct UpdateCheckMemo {
    // When the last check answered (app clock, epoch milliseconds).
    std::optional<qint64> lastCheckMs;
    // The last version offered; each version is offered once.
    std::optional<QString> lastOfferedVersion;
    // The run's first check was asked for (by the first scaffold to be inserted).
    bool firstCheckAsked{false};

    bool operator==(const UpdateCheckMemo&) const = default;
};

extern const StateProvider<UpdateCheckMemo> updateCheckMemoProvider;

} // namespace tarvo::state

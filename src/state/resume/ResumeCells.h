#pragma once

// A film's history row for its detail page, from the current profile's history repository (so a
// profile switch gives another row). The page invalidates it after playback; removing history
// rows does too.

#include "state/app/RepositoryCells.h"
#include "state/resume/ResumeState.h"

#include <optional>

namespace tarvo::state {

extern const Family<ResumeKey, FutureProvider<std::optional<db::WatchHistoryData>>> resumeProgressProvider;

} // namespace tarvo::state

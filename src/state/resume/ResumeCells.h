#pragma once

// A film's history row for its detail page, from the current profile's history repository (so a
// profile switch gives another row). The page invalidates it after playback; removing history
// rows does too.

#include "state/app/RepositoryCells.h"
#include "state/resume/ResumeState.h"

#include <optional>

namespace tarvo::state {

inline const Family<ResumeKey, FutureProvider<std::optional<db::WatchHistoryData>>> resumeProgressProvider{
    "resumeProgressProvider", [](const ResumeKey& key) {
        return [key](std::shared_ptr<Ref> ref) -> QCoro::Task<std::optional<db::WatchHistoryData>> {
            auto history = ref->watch(historyRepositoryProvider);
            auto reading = history->progressFor(key.contentId, ResumeKey::contentType(), key.playlistId);
            co_return co_await reading;
        };
    }};

} // namespace tarvo::state

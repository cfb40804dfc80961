/*
 * Looks up one film's history row each time the cell is built, with both the repository and the
 * history rows watched.
 */
#include "state/resume/ResumeCells.h"

#include "state/app/RowRevisions.h"

namespace tarvo::state {

const Family<ResumeKey, FutureProvider<std::optional<db::WatchHistoryData>>> resumeProgressProvider{
    "resumeProgressProvider", [](const ResumeKey& key) {
        // The key is copied, since the outer parameter is only a reference.
        return [key](std::shared_ptr<Ref> ref) -> QCoro::Task<std::optional<db::WatchHistoryData>> {
            auto history = ref->watch(historyRepositoryProvider);
            (void)watchRows(*ref, Rows::history);
            auto reading = history->progressFor(key.contentId, ResumeKey::contentType(), key.playlistId);
            co_return co_await reading;
        };
    }};

} // namespace tarvo::state

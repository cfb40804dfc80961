/*
 * Deletes history rows one at a time for the current profile, collecting their JSON form along the
 * way for a single message to the household service.
 */
#include "data/repositories/HistoryRemoval.h"

#include "data/repositories/ProfileSource.h"

namespace tarvo {

QJsonObject HistoryRemoval::toWire() const {
    QJsonObject o{{QStringLiteral("content_type"), contentType},
                  {QStringLiteral("content_id"), contentId},
                  {QStringLiteral("playlist_id"), playlistId}};
    // An empty series id is left out just like a null one.
    if (seriesId && !seriesId->isEmpty()) o.insert(QStringLiteral("series_id"), *seriesId);
    return o;
}

QCoro::Task<int> removeHistoryRows(db::AppDatabase& db, HouseholdSyncRemover* service, std::vector<HistoryRemoval> rows,
                                   std::function<void()> invalidate) {
    // With nothing to remove, neither the service nor `invalidate` is called.
    if (rows.empty()) co_return 0;
    auto profileTask = currentProfileId(db);
    const QString profile = co_await std::move(profileTask);
    QJsonArray wire;
    for (const auto& r : rows) {
        auto remove = db.removeFromHistory(r.contentId, r.contentType, r.playlistId, profile, r.seriesId);
        co_await std::move(remove);
        // Added only after its delete has succeeded, so the message names no row that is still
        // stored.
        wire.append(r.toWire());
    }
    if (service) {
        auto send = service->syncRemove(QStringLiteral("history"), wire);
        co_await std::move(send); // the count is not needed; the call never fails
    }
    if (invalidate) invalidate();
    co_return static_cast<int>(rows.size());
}

} // namespace tarvo

#pragma once

// Removing chosen watch-history rows of the current profile, on this device and (as "history"
// removals) on the household's other devices.

#include "data/database/AppDatabase.h"
#include "data/repositories/ServiceSeams.h"

#include <QJsonObject>

#include <functional>
#include <optional>

namespace tarvo {

struct HistoryRemoval {
    QString contentType;
    QString contentId;
    QString playlistId;
    // Non-empty: the row stands for every watched episode of that series.
    std::optional<QString> seriesId;

    [[nodiscard]] QJsonObject toWire() const;
};

// Removes the rows in list order, sends them to the service in one call and then calls
// `invalidate` so that the lists derived from the history load again. Returns the number of rows
// handled. A database failure ends it with that error: rows removed before stay removed and
// nothing is sent or invalidated. `service` may be null (nothing is sent).
QCoro::Task<int> removeHistoryRows(db::AppDatabase& db, HouseholdSyncRemover* service, std::vector<HistoryRemoval> rows,
                                   std::function<void()> invalidate = {});

} // namespace tarvo

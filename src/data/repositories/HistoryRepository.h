#pragma once

// Watch history of one profile: progress writes with their keep-or-skip rule, and the reads
// behind the recent, continue-watching and most-watched lists.

#include "data/database/AppDatabase.h"
#include "data/repositories/ProfileSource.h"

#include <optional>

namespace tarvo {

// The optional fields of a progress write; a null field keeps the stored value of an existing row.
struct ProgressDetails {
    std::optional<QString> seriesId;
    std::optional<qint64> durationSeconds;
    std::optional<bool> completed; // none: derived from position and duration
    bool isAdult{false};
    std::optional<QString> title;
    std::optional<QString> imageUrl;
    std::optional<QString> containerExt;
    std::optional<QString> year;
    std::optional<QString> categoryId;
    std::optional<QString> episodeLabel;
};

class HistoryRepository {
public:
    static constexpr qint64 kMinTrackedSeconds = 30;

    // The profile is asked once, at the first call that needs it, and kept: a profile switch
    // makes a new repository.
    HistoryRepository(db::AppDatabase& db, ProfileFn profile);

    // Whether a position counts as watched to the end.
    [[nodiscard]] static bool isCompleted(qint64 positionSeconds, std::optional<qint64> durationSeconds);
    // Whether a progress write is kept at all.
    [[nodiscard]] static bool shouldRecord(const QString& contentType, qint64 positionSeconds,
                                           const std::optional<qint64>& durationSeconds);

    QCoro::Task<> recordProgress(QString contentId, QString contentType, QString playlistId, qint64 positionSeconds,
                                 ProgressDetails details = {});
    QCoro::Task<std::vector<db::WatchHistoryData>> recent(int limit);
    QCoro::Task<db::AppDatabase::Watch<std::vector<db::WatchHistoryData>>> watchRecent(
        db::AppDatabase::Listener<std::vector<db::WatchHistoryData>> listener = {});
    QCoro::Task<std::vector<db::WatchHistoryData>> continueWatchingVod();
    QCoro::Task<std::optional<db::WatchHistoryData>> progressFor(QString contentId, QString contentType,
                                                                 QString playlistId);
    QCoro::Task<QHash<QString, db::WatchHistoryData>> progressForMany(QStringList contentIds, QString playlistId);
    QCoro::Task<std::vector<db::MostWatchedRow>> mostWatched(QString playlistId);

private:
    QCoro::Task<QString> profile();

    db::AppDatabase& m_db;
    ProfileFn m_profileFn;
    std::optional<QString> m_profileId;
};

} // namespace tarvo

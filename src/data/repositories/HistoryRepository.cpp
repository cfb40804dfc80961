/*
 * Stores and reads watch progress for a single profile. Every query first awaits profile(), which
 * remembers the id after the first answer, and passes it to the database. recordProgress first
 * decides whether the write is worth keeping and whether the item counts as completed, so a
 * skipped write never asks for the profile.
 */
#include "data/repositories/HistoryRepository.h"

#include "core/utils/Clock.h"

namespace tarvo {

// The database is held by reference and must outlive the repository and its running tasks.
HistoryRepository::HistoryRepository(db::AppDatabase& db, ProfileFn profile)
    : m_db(db), m_profileFn(std::move(profile)) {}

QCoro::Task<QString> HistoryRepository::profile() {
    if (!m_profileId) {
        auto p = m_profileFn();
        QString id = co_await std::move(p);
        // Checked again because another call may have stored an id during the await; the first one
        // stored stays, so all calls use the same profile.
        if (!m_profileId) m_profileId = std::move(id);
    }
    // Return a copy: the task's co_return moves from an lvalue it is given, which would empty
    // the kept id.
    QString id = *m_profileId;
    co_return id;
}

// An unknown or zero duration never counts as completed, which also keeps the division valid.
bool HistoryRepository::isCompleted(qint64 position, std::optional<qint64> duration) {
    if (!duration || *duration <= 0) return false;
    const double ratio = static_cast<double>(position) / static_cast<double>(*duration);
    // Long items finish at 60 seconds before the end or at 98 %, whichever comes first: 540 of 600
    // by the first rule, 5880 of 6000 by the second. The two meet at 3000 seconds. Up to 120
    // seconds only the ratio counts, as the last minute would be half the item or more: 98 of 100
    // is completed, 97 is not.
    if (*duration > 120) return position >= *duration - 60 || ratio >= 0.98;
    return ratio >= 0.98;
}

// Channels are always kept. Anything else needs 30 seconds or a known duration, so 10 seconds
// without a duration is dropped and 10 seconds with one is kept.
bool HistoryRepository::shouldRecord(const QString& contentType, qint64 position,
                                     const std::optional<qint64>& duration) {
    return contentType == u"channel" || position >= kMinTrackedSeconds || duration.has_value();
}

QCoro::Task<> HistoryRepository::recordProgress(QString contentId, QString contentType, QString playlistId,
                                                qint64 positionSeconds, ProgressDetails d) {
    // An explicit "watched" (marking an episode without a length) is kept whatever the position.
    if (d.completed != true && !shouldRecord(contentType, positionSeconds, d.durationSeconds)) co_return;
    // An explicit value wins over the derived one, so false stays false even at the very end.
    const bool completed = d.completed.value_or(isCompleted(positionSeconds, d.durationSeconds));
    auto p = profile();
    db::WatchHistoryData row;
    row.profileId = co_await std::move(p);
    row.contentType = contentType;
    row.contentId = contentId;
    row.seriesId = d.seriesId;
    row.playlistId = playlistId;
    row.positionSeconds = positionSeconds;
    row.durationSeconds = d.durationSeconds;
    row.watchedAt = Clock::instance().nowMs();
    row.completed = completed;
    row.isAdult = d.isAdult;
    row.title = d.title;
    row.imageUrl = d.imageUrl;
    row.containerExt = d.containerExt;
    row.year = d.year;
    row.categoryId = d.categoryId;
    row.episodeLabel = d.episodeLabel;
    auto write = m_db.upsertHistory(std::move(row));
    co_await std::move(write);
}

QCoro::Task<std::vector<db::WatchHistoryData>> HistoryRepository::recent(int limit) {
    auto p = profile();
    const QString id = co_await std::move(p);
    auto read = m_db.recentHistory(id, limit);
    co_return co_await std::move(read);
}

QCoro::Task<db::AppDatabase::Watch<std::vector<db::WatchHistoryData>>> HistoryRepository::watchRecent(
    db::AppDatabase::Listener<std::vector<db::WatchHistoryData>> listener) {
    auto p = profile();
    const QString id = co_await std::move(p);
    // The profile is fixed when the watch is made.
    co_return m_db.watchRecentHistory(id, std::move(listener));
}

QCoro::Task<std::vector<db::WatchHistoryData>> HistoryRepository::continueWatchingVod() {
    auto p = profile();
    const QString id = co_await std::move(p);
    auto read = m_db.continueWatchingVod(id);
    co_return co_await std::move(read);
}

QCoro::Task<std::optional<db::WatchHistoryData>> HistoryRepository::progressFor(QString contentId, QString contentType,
                                                                                QString playlistId) {
    auto p = profile();
    const QString id = co_await std::move(p);
    auto read = m_db.historyFor(id, contentType, contentId, playlistId);
    co_return co_await std::move(read);
}

// Unlike progressFor, this passes no content type: rows are looked up by id and playlist alone.
QCoro::Task<QHash<QString, db::WatchHistoryData>> HistoryRepository::progressForMany(QStringList contentIds,
                                                                                     QString playlistId) {
    auto p = profile();
    const QString id = co_await std::move(p);
    auto read = m_db.historyForMany(id, contentIds, playlistId);
    co_return co_await std::move(read);
}

// Covers one playlist, whereas recent and continueWatchingVod pass none.
QCoro::Task<std::vector<db::MostWatchedRow>> HistoryRepository::mostWatched(QString playlistId) {
    auto p = profile();
    const QString id = co_await std::move(p);
    auto read = m_db.mostWatched(id, playlistId);
    co_return co_await std::move(read);
}

} // namespace tarvo

#pragma once

// Continue watching across the household: the current profile's own film and series history on
// this device merged with the rows the user's other devices pushed to the service. A local entry
// whose position another device has since moved on takes that device's position over. A second
// list built the same way, without taking positions over and with finished films kept, is the
// recently-watched list.
//
// Times are epoch milliseconds on this device and epoch seconds in other devices' rows; every
// comparison multiplies the remote seconds by 1,000. Both lists always leave out adult, hidden
// and high-resolution titles, whatever the profile allows.

#include "data/database/AppDatabase.h"
#include "data/models/Movie.h"
#include "data/models/Series.h"
#include "state/cells/Cell.h"
#include "state/hidden/HiddenContent.h"
#include "state/live/LiveListSeams.h"

#include <QHash>
#include <QList>
#include <QSet>

#include <optional>
#include <utility>
#include <vector>

namespace tarvo::state {

// Another device's history row (crossDeviceHistoryProvider), in the order the service gave it.
using RemoteHistoryRow = HistoryRecord;

// One entry of the continue-watching and recently-watched lists: a film or a series.
struct ContinueItem {
    std::optional<Movie> movie;
    std::optional<Series> series;
    std::optional<double> progress;    // 0..1; none without a usable duration, for a finished row
    std::optional<QString> fromDevice; // the other device whose position the entry carries
    std::optional<qint64> positionSeconds;
    std::optional<QString> remotePlaylistId; // of an entry made from another device's row
    qint64 watchedAt{0};                     // epoch milliseconds
    std::optional<QString> episodeLabel;
    std::optional<QString> episodeId; // the episode another device watched

    [[nodiscard]] bool isRemote() const { return fromDevice.has_value(); }
    // The series' name, else the film's, else empty.
    [[nodiscard]] QString title() const;
    // The line under a tile: a series' episode label (runs of blanks as " - "), else the year.
    [[nodiscard]] QString subtitle() const;
    // The playlist id (empty when none), then "|m|" and the stream id or "|s|" and the series id.
    [[nodiscard]] QString itemKey() const;
};

[[nodiscard]] QString historyItemKey(const QString& playlistId, const QString& seriesId, const QString& contentId);

// What every row, local or remote, is judged by.
struct HistoryFilters {
    QSet<QString> adultCategoryIds;
    HiddenByPlaylist hiddenVod;
    HiddenByPlaylist hiddenSeries;
    QHash<QString, QString> unfiledCategories; // item key -> category found in the search index
};

// Item keys of films finished on this device -> when, in epoch milliseconds.
using FinishedHere = QHash<QString, qint64>;

// The active playlist's pools, by id.
struct HistoryCatalogue {
    QString activePlaylistId;
    QHash<QString, Movie> movies;  // by stream id
    QHash<QString, Series> series; // by series id
};

enum class HistoryList { continueWatching, recentlyWatched };

// Entries made from local rows (newest first), at most 50 (40 for the recently-watched list).
// Finished films are recorded in `finishedHere` for continue watching, and kept as entries
// without a position in the recently-watched list.
[[nodiscard]] QList<ContinueItem> localContinueItems(const std::vector<db::WatchHistoryData>& rows,
                                                     const HistoryCatalogue& catalogue, const HistoryFilters& filters,
                                                     HistoryList list, FinishedHere* finishedHere);
// Entries made from remote rows whose item keys the current items do not have yet, at most `limit`.
[[nodiscard]] QList<ContinueItem> remoteContinueItems(const QList<RemoteHistoryRow>& rows,
                                                      const HistoryFilters& filters, const QList<ContinueItem>& current,
                                                      const QSet<QString>& heldIds, int limit,
                                                      const FinishedHere& finishedHere = {});
// Replaces in place the entries whose position another device has moved on.
void adoptFurtherHouseholdProgress(QList<ContinueItem>& items, const QList<RemoteHistoryRow>& rows);

// The two lists from their inputs: continue watching newest first, at most 25; the recently
// watched list newest first, uncut (in the service's order when there are no local rows).
[[nodiscard]] QList<ContinueItem> continueWatchingFrom(const std::vector<db::WatchHistoryData>& local,
                                                       const QList<RemoteHistoryRow>& remote,
                                                       const HistoryCatalogue& catalogue, const HistoryFilters& filters,
                                                       const QSet<QString>& heldIds);
[[nodiscard]] QList<ContinueItem> recentlyWatchedFrom(const std::vector<db::WatchHistoryData>& local,
                                                      const QList<RemoteHistoryRow>& remote,
                                                      const HistoryCatalogue& catalogue, const HistoryFilters& filters,
                                                      const QSet<QString>& heldIds);

// The "category_id" of a search-index summary as text; none when absent, empty or undecodable.
[[nodiscard]] std::optional<QString> categoryIdFromIndexSummary(const QString& summary);

// A history row that needs its category looked up.
struct HistoryRowRef {
    QString contentId;
    QString playlistId;
    QString seriesId;
};

// The categories of the rows filed without one, from the search index: at most one query per
// item key, answers remembered for the process (up to 1,000 keys). A failed query skips its row.
QCoro::Task<QHash<QString, QString>> indexedHistoryCats(std::shared_ptr<db::AppDatabase> db, QList<HistoryRowRef> refs);
QCoro::Task<QHash<QString, QString>> foldersForUnfiledRows(std::shared_ptr<db::AppDatabase> db,
                                                           std::vector<db::WatchHistoryData> local,
                                                           QList<RemoteHistoryRow> remote, QSet<QString> heldIds);

// The diagnostic text of the inputs (name, fingerprint) whose fingerprint changed since the last
// call; "none (invalidated)" when none did.
[[nodiscard]] QString cwWhy(const QList<std::pair<QString, size_t>>& inputs);

[[nodiscard]] QSet<QString> heldPlaylistIds(Ref& ref);
QCoro::Task<QList<ContinueItem>> buildContinueWatching(std::shared_ptr<Ref> ref);
QCoro::Task<QList<ContinueItem>> buildRecentlyWatchedVod(std::shared_ptr<Ref> ref);

// The ids of the playlists on this device (empty while the list loads); changes only when the
// id list does.
extern const Provider<QSet<QString>> heldPlaylistIdsProvider;

// The household's continue-watching list: at most 25 entries, newest first. Rebuilt when the
// history repository, the active playlist, the other devices' rows, the held ids, the adult ids,
// the hidden sets or (once there are local rows) the pools change; those who change the history
// invalidate it. Never fails: a failing history read is the empty list.
extern const FutureProvider<QList<ContinueItem>> continueWatchingProvider;
// The recently-watched films and series, finished films included, newest first.
extern const FutureProvider<QList<ContinueItem>> recentlyWatchedVodProvider;

} // namespace tarvo::state

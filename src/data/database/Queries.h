#pragma once

// The query operations of the local database at connection level: each runs on the database
// worker inside AppDatabase::run (see the AppDatabase operations of the same names, which add the
// sync marks that must be raised on the main thread after the write).
//
// Every value is bound; the only text spliced into SQL is fixed text of this file.

#include "data/database/Connection.h"
#include "data/database/Tables.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace tarvo::db {

// One row for the raw search index; `name` is already lower-case.
struct SearchIndexRow {
    QString playlistId;
    qint64 kind{};
    QString itemId;
    QString name;
    QString summaryJson;
};

// One entry of a keyset page over a playlist's films.
struct SearchIndexName {
    QString itemId;
    QString nameLower;
    bool operator==(const SearchIndexName&) const = default;
};

struct CacheAge {
    qint64 ageMs{};
    QString payload;
};

// A cached payload kept as its UTF-8 bytes: big texts (a whole playlist file) are written and
// read without ever being widened to UTF-16.
struct CacheBytesAge {
    qint64 ageMs{};
    QByteArray utf8;
};

struct MostWatchedRow {
    QString contentType;
    QString contentId;
    bool operator==(const MostWatchedRow&) const = default;
};

struct PlaylistDataCounts {
    qint64 channels{};
    qint64 favourites{};
    qint64 groupMembers{};
    qint64 groups{};
    qint64 history{};
    qint64 watchlist{};
    bool operator==(const PlaylistDataCounts&) const = default;
};

namespace q {

inline constexpr int kSearchLimit = 200;
inline constexpr int kNamesPage = 500;
inline constexpr int kContinueWatching = 40;
inline constexpr int kRecentWatch = 100;
inline constexpr int kMostWatched = 15;
inline constexpr int kHistorySlice = 400;
inline constexpr qint64 kCompactThresholdBytes = 64LL * 1024 * 1024;

// `text` made literal for a LIKE with ESCAPE '\': a user's "%" or "_" matches itself.
[[nodiscard]] QString escapeLike(const QString& text);

// ---- playlists ----
[[nodiscard]] std::vector<Playlist> allPlaylists(Connection& c);
[[nodiscard]] std::optional<Playlist> playlistById(Connection& c, const QString& id);
qint64 upsertPlaylist(Connection& c, const PlaylistsCompanion& row);
int patchPlaylist(Connection& c, const QString& id, const PlaylistsCompanion& patch);
void setActivePlaylist(Connection& c, const QString& id);
void writePlaylistPositions(Connection& c, const QStringList& ids);
// Removes the playlist and everything keyed to it, in one transaction.
void deletePlaylist(Connection& c, const QString& id);
void removePlaylistKeepingUserData(Connection& c, const QString& id);

// ---- content cache ----
qint64 putCache(Connection& c, const QString& key, const QString& payload, qint64 nowMs);
// Fresh when maxAgeMs >= now - cached_at.
[[nodiscard]] std::optional<CacheAge> getCacheWithAge(Connection& c, const QString& key, qint64 maxAgeMs, qint64 nowMs);
// The same row as text written from and read into UTF-8 bytes (`utf8` must be valid UTF-8).
qint64 putCacheUtf8(Connection& c, const QString& key, const QByteArray& utf8, qint64 nowMs);
[[nodiscard]] std::optional<CacheBytesAge> getCacheUtf8WithAge(Connection& c, const QString& key, qint64 maxAgeMs,
                                                               qint64 nowMs);
void clearCacheForPlaylist(Connection& c, const QString& playlistId);
int clearCache(Connection& c);
void resetContent(Connection& c);

// ---- search index ----
void searchIndexInsert(Connection& c, const std::vector<SearchIndexRow>& rows);
void searchIndexClear(Connection& c, const QString& playlistId);
[[nodiscard]] qint64 searchIndexCount(Connection& c, const QString& playlistId);
[[nodiscard]] bool searchIndexHasRows(Connection& c, const QString& playlistId);
[[nodiscard]] std::optional<QString> searchIndexSummary(Connection& c, const QString& playlistId, qint64 kind,
                                                        const QString& itemId);
// `text` matches literally anywhere in the name; `alsoLike` are ready-made LIKE patterns. The
// first `limit` rows in name order (equal names in the order they were written): the same rows,
// in the same order, as searchIndexScan's. A text of two letters or more is looked up through the
// trigram index of names when few names of the kind hold it (else the names are walked in order,
// which a common text stops early); a pattern "%literal%" is asked like a text, one that asks
// only for a beginning ("nf - %") reads the name ranges it spans; any other pattern makes the
// whole query a scan.
[[nodiscard]] QStringList searchIndexQuery(Connection& c, const QString& playlistId, qint64 kind, const QString& text,
                                           const QStringList& alsoLike = {}, int limit = kSearchLimit);
// The rows whose name holds every one of `parts` literally, in that order, with anything between.
[[nodiscard]] QStringList searchIndexQueryInOrder(Connection& c, const QString& playlistId, qint64 kind,
                                                  const QStringList& parts, int limit);
// searchIndexQuery by walking the playlist's names of that kind in order (what a common text
// finds quickly, stopping at the limit).
[[nodiscard]] QStringList searchIndexScan(Connection& c, const QString& playlistId, qint64 kind, const QString& text,
                                          const QStringList& alsoLike = {}, int limit = kSearchLimit);
// The rows of the playlist and kind whose name holds `word` literally anywhere, like
// searchIndexQuery but in no set order, found through the trigram index of names whatever the
// number of names holding it; one letter, or a database without that index, take the scan.
[[nodiscard]] QStringList searchIndexProbe(Connection& c, const QString& playlistId, qint64 kind, const QString& word,
                                           int limit);
[[nodiscard]] std::vector<SearchIndexName> searchIndexNamesAfter(Connection& c, const QString& playlistId,
                                                                 const QString& afterItemId);

// ---- favourites ----
[[nodiscard]] std::vector<Favourite> favouritesFor(Connection& c, const QString& profileId, const QString& contentType);
[[nodiscard]] bool isFavourite(Connection& c, const QString& profileId, const QString& contentType,
                               const QString& contentId, const QString& playlistId);
void addFavourite(Connection& c, const FavouritesCompanion& row);
void removeFavourite(Connection& c, const QString& profileId, const QString& contentType, const QString& contentId,
                     const QString& playlistId);
int moveFavouritePlaylist(Connection& c, const QString& contentId, const QString& contentType,
                          const QString& oldPlaylistId, const QString& profileId, const QString& newPlaylistId);

// ---- groups and members ----
[[nodiscard]] std::vector<MediaGroup> mediaGroupsFor(Connection& c, const QString& profileId,
                                                     const QString& contentType);
[[nodiscard]] std::optional<MediaGroup> mediaGroupById(Connection& c, const QString& id);
void upsertMediaGroup(Connection& c, const MediaGroupsCompanion& row);
void renameMediaGroup(Connection& c, const QString& id, const QString& name);
void deleteMediaGroup(Connection& c, const QString& id);
void writeMediaGroupPositions(Connection& c, const QStringList& ids);
void addGroupMember(Connection& c, const MediaGroupMembersCompanion& row);
void removeGroupMember(Connection& c, const QString& groupId, const QString& contentId, const QString& playlistId);
[[nodiscard]] QStringList groupIdsForItem(Connection& c, const QString& contentId, const QString& playlistId);

// ---- saved channel orders ----
[[nodiscard]] QHash<QString, qint64> channelOrderFor(Connection& c, const QString& playlistId,
                                                     const QString& categoryId);
void writeChannelOrder(Connection& c, const QString& playlistId, const QString& kind, const QString& categoryId,
                       const QStringList& itemIds);

// ---- watch history ----
void upsertHistory(Connection& c, const WatchHistoryData& row);
[[nodiscard]] std::vector<WatchHistoryData> recentHistory(Connection& c, const QString& profileId, int limit);
[[nodiscard]] std::vector<WatchHistoryData> continueWatchingVod(Connection& c, const QString& profileId);
[[nodiscard]] std::optional<WatchHistoryData> historyFor(Connection& c, const QString& profileId,
                                                         const QString& contentType, const QString& contentId,
                                                         const QString& playlistId);
[[nodiscard]] QHash<QString, WatchHistoryData> historyForMany(Connection& c, const QString& profileId,
                                                              const QStringList& contentIds, const QString& playlistId);
[[nodiscard]] std::vector<MostWatchedRow> mostWatched(Connection& c, const QString& profileId,
                                                      const QString& playlistId);
int removeFromHistory(Connection& c, const QString& contentId, const QString& contentType, const QString& playlistId,
                      const QString& profileId, const std::optional<QString>& seriesId);
int clearHistory(Connection& c, const QString& profileId, bool channels, bool titles);

// ---- guide (epoch seconds) ----
[[nodiscard]] std::vector<EpgSource> epgSourcesFor(Connection& c, const QString& playlistId);
qint64 upsertEpgSource(Connection& c, const EpgSourcesCompanion& row);
int deleteEpgSource(Connection& c, const QString& id);
void upsertEpg(Connection& c, const std::vector<EpgEntriesCompanion>& entries);
[[nodiscard]] std::vector<EpgEntry> epgRange(Connection& c, const QString& channelId, qint64 from, qint64 to);
int pruneEpgBefore(Connection& c, qint64 time);

// ---- reminders (epoch seconds) ----
qint64 addReminder(Connection& c, const RemindersCompanion& row);
int removeReminder(Connection& c, const QString& id);
[[nodiscard]] bool hasReminder(Connection& c, const QString& id);
[[nodiscard]] std::vector<Reminder> dueReminders(Connection& c, const QString& profileId, qint64 time);
[[nodiscard]] std::vector<Reminder> upcomingReminders(Connection& c, const QString& profileId, qint64 time);
// Every profile's reminders, ascending start.
[[nodiscard]] std::vector<Reminder> allReminders(Connection& c);

// ---- profiles and settings ----
[[nodiscard]] std::vector<Profile> allProfiles(Connection& c);
[[nodiscard]] std::optional<Profile> profileById(Connection& c, const QString& id);
int patchProfile(Connection& c, const QString& id, const ProfilesCompanion& patch);
[[nodiscard]] std::optional<AppSetting> settingsRow(Connection& c);
// Never empty: a missing row is seeded again first.
[[nodiscard]] AppSetting getSettings(Connection& c);
void updateSettings(Connection& c, const AppSettingsCompanion& patch);

// ---- housekeeping ----
// Members and favourites of playlists that no longer exist; the caller marks the sync change.
int pruneOrphanedRows(Connection& c);
// VACUUM when at least 64 MiB of pages are free and `freeBytes` (negative: unknown) leaves room
// for the copy. Returns the bytes reclaimed, 0 when skipped or on any failure.
qint64 compactIfBloated(Connection& c, qint64 freeBytes);
// The decision of compactIfBloated from the file figures.
[[nodiscard]] bool worthCompacting(qint64 fileBytes, qint64 reusableBytes, qint64 freeBytes);
[[nodiscard]] PlaylistDataCounts playlistDataCounts(Connection& c, const QString& playlistId);

} // namespace q
} // namespace tarvo::db

#pragma once

// AppDatabase: the one local database of the process ("tarvotv.sqlite").
//
// Threads. Every statement runs on one dedicated worker thread, in the order it was issued; the
// file is opened (and upgraded, Schema.h) lazily by the first job. Callers live on the thread that
// owns the AppDatabase (the main thread) and `co_await` results:
//
//     auto listing = db.run([](db::Connection& c) {
//         return c.select<db::ProfilesTable>(u"SELECT * FROM profiles ORDER BY created_at"_s);
//     });
//     const auto profiles = co_await std::move(listing);
//
// An exception thrown on the worker (an SQLite error, InvalidDataError from the write checks,
// RowReadError from a row mapping) is rethrown at the co_await.
//
// The product's operations (playlists, cache, search index, favourites, groups, orders, history,
// guide, reminders, profiles, settings, housekeeping) are members below; their rules live in
// Queries.h as functions of `Connection&`, testable without the worker. A member returns the
// task of run() directly rather than awaiting it, and any member that must await names the task
// in a local first (see the g++ 12 note below).
//
// How to add a query. Write it as a function of `Connection&` (bind every value; never splice
// outside input into SQL text) and expose it as a coroutine that hands it to run(), e.g.
//
//     QCoro::Task<std::optional<Playlist>> playlistById(AppDatabase& db, QString id) {
//         auto reading = db.run([id](Connection& c) {
//             return c.selectOne<PlaylistsTable>(u"SELECT * FROM playlists WHERE id = ?"_s, {id});
//         });
//         co_return co_await std::move(reading);
//     }
//
// Writes go through `c.insert<T>(companion)`, `c.upsert<T>(...)`, `c.update<T>(companion, where)`
// and `c.deleteWhere(...)`, so the write checks run before any SQL; batches through
// `c.insertAll<T>(items)` / `c.upsertAll<T>(items)` (checked whole, one transaction); statements
// that must land together go inside `c.transaction([&] { ... })` (nestable). A committed write to
// a table-layer table, plain SQL included, wakes the watch queries that read it (watch()); the
// raw `search_index` never does. Capture arguments by value: the lambda runs later, on the worker.
//
// g++ 12: keep tasks, awaiters and futures in named locals rather than temporaries inside a
// co_await expression (a temporary living across the suspension is destroyed wrongly);
// scripts/check-coawait finds any that slip in.

#include "data/database/CategoryRekey.h"
#include "data/database/Connection.h"
#include "data/database/Queries.h"
#include "data/database/Schema.h"
#include "data/database/Tables.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <QCoroTask>

#include <chrono>

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>

namespace tarvo::db {

// A query issued after close().
class DatabaseClosedError : public std::runtime_error {
public:
    DatabaseClosedError() : std::runtime_error("database is closed") {}
};

// Another running copy of the program has the file (it holds the file's lock); nothing was
// opened. Copies never share the file: each keeps state in memory that the other would not see.
class DatabaseInUseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The failure means another program holds the database: our own lock (DatabaseInUseError) or
// SQLite's busy / locked answers. Other failures (disk I/O errors, an unreadable or foreign file,
// a file of a newer version) are not.
[[nodiscard]] bool heldByAnotherProcess(const std::exception_ptr& failure);

class WatchQueryBase;
template <typename T>
class WatchQuery;

// One profile's run of wrong PINs (table pin_lockouts).
struct PinLockoutRow {
    QString profileId;
    int failures{0};
    std::optional<qint64> lockedUntilMs; // epoch ms
    bool operator==(const PinLockoutRow&) const = default;
};

class AppDatabase : public QObject {
    Q_OBJECT
public:
    struct Options {
        // Empty: "tarvotv.sqlite" in the application-support folder. ":memory:" for a private
        // in-memory database (tests).
        QString path;
        // Seen before each opening step; see schema::StepHook.
        schema::StepHook stepHook;
        // Free bytes of the store holding the file, negative when unknown (the recorder's
        // schedule service answers this); compaction needs room for a copy of the file.
        std::function<qint64()> freeBytes;
    };

    explicit AppDatabase(Options options = {}, QObject* parent = nullptr);
    // Finishes the queued work, then stops the worker (closing the file if still open).
    ~AppDatabase() override;

    [[nodiscard]] static QString defaultPath();
    [[nodiscard]] const QString& path() const { return m_path; }
    [[nodiscard]] static constexpr int schemaVersion() { return schema::kSchemaVersion; }

    // Runs fn(Connection&) on the worker after everything issued before it.
    template <typename F>
    auto run(F fn) -> QCoro::Task<std::invoke_result_t<F&, Connection&>> {
        using R = std::invoke_result_t<F&, Connection&>;
        // A named awaiter: g++ 12 mishandles temporaries that live across a suspension.
        Job<R> job(*this, std::move(fn));
        if constexpr (std::is_void_v<R>) {
            co_await job;
        } else {
            co_return co_await job;
        }
    }

    // Lower-level form of run(): `done` is called on this object's thread with the failure (or
    // null). Watch queries and fire-and-forget writes use it.
    void post(std::function<void(Connection&)> work, std::function<void(std::exception_ptr)> done);

    // Waits for the queued work and closes the file; every later query fails with
    // DatabaseClosedError. Closing twice is harmless.
    QCoro::Task<> close();

    // ---- query operations (Queries.h holds the rules; these run them on the worker) ----
    // Writes of favourites, groups and members raise SyncSignal::mark() once they have landed.
    template <typename T>
    using Watch = std::unique_ptr<WatchQuery<T>>;
    template <typename T>
    using Listener = std::function<void(const T&)>;

    QCoro::Task<std::vector<Playlist>> allPlaylists();
    [[nodiscard]] Watch<std::vector<Playlist>> watchPlaylists(Listener<std::vector<Playlist>> listener = {});
    QCoro::Task<std::optional<Playlist>> playlistById(QString id);
    QCoro::Task<qint64> upsertPlaylist(PlaylistsCompanion row);
    QCoro::Task<int> patchPlaylist(QString id, PlaylistsCompanion patch);
    QCoro::Task<> setActivePlaylist(QString id);
    QCoro::Task<> writePlaylistPositions(QStringList ids);
    QCoro::Task<> deletePlaylist(QString id);
    // Takes the playlist out of the list with its fetched content, keeping the user's own rows
    // of it (favourites, history, group members, orders, reminders, guide sources).
    QCoro::Task<> removePlaylistKeepingUserData(QString id);

    QCoro::Task<qint64> putCache(QString key, QString payload);
    QCoro::Task<std::optional<QString>> getCache(QString key, std::chrono::microseconds maxAge);
    QCoro::Task<std::optional<CacheAge>> getCacheWithAge(QString key, std::chrono::microseconds maxAge);
    // A payload written from and read back as UTF-8 bytes (the same rows and freshness rule).
    QCoro::Task<qint64> putCacheUtf8(QString key, QByteArray utf8);
    QCoro::Task<std::optional<CacheBytesAge>> getCacheUtf8WithAge(QString key, std::chrono::microseconds maxAge);
    QCoro::Task<> clearCacheForPlaylist(QString playlistId);
    QCoro::Task<int> clearCache();
    QCoro::Task<> resetContent();

    QCoro::Task<> searchIndexInsert(std::vector<SearchIndexRow> rows);
    QCoro::Task<> searchIndexClear(QString playlistId);
    QCoro::Task<qint64> searchIndexCount(QString playlistId);
    QCoro::Task<bool> searchIndexHasRows(QString playlistId);
    QCoro::Task<std::optional<QString>> searchIndexSummary(QString playlistId, qint64 kind, QString itemId);
    QCoro::Task<QStringList> searchIndexQuery(QString playlistId, qint64 kind, QString text, QStringList alsoLike = {},
                                              int limit = q::kSearchLimit);
    QCoro::Task<QStringList> searchIndexQueryInOrder(QString playlistId, qint64 kind, QStringList parts, int limit);
    QCoro::Task<QStringList> searchIndexProbe(QString playlistId, qint64 kind, QString word, int limit);
    QCoro::Task<std::vector<SearchIndexName>> searchIndexNamesAfter(QString playlistId, QString afterItemId);

    QCoro::Task<std::vector<Favourite>> favouritesFor(QString profileId, QString contentType);
    [[nodiscard]] Watch<std::vector<Favourite>> watchFavourites(QString profileId, QString contentType,
                                                                Listener<std::vector<Favourite>> listener = {});
    QCoro::Task<bool> isFavourite(QString profileId, QString contentType, QString contentId, QString playlistId);
    QCoro::Task<> addFavourite(FavouritesCompanion row);
    QCoro::Task<> removeFavourite(QString profileId, QString contentType, QString contentId, QString playlistId);
    QCoro::Task<int> moveFavouritePlaylist(QString contentId, QString contentType, QString oldPlaylistId,
                                           QString profileId, QString newPlaylistId);
    QCoro::Task<> writeFavouritePositions(std::vector<Favourite> ordered, bool restamp = false);

    QCoro::Task<std::vector<MediaGroup>> mediaGroupsFor(QString profileId, QString contentType);
    [[nodiscard]] Watch<std::vector<MediaGroup>> watchMediaGroups(QString profileId, QString contentType,
                                                                  Listener<std::vector<MediaGroup>> listener = {});
    QCoro::Task<std::optional<MediaGroup>> mediaGroupById(QString id);
    QCoro::Task<> upsertMediaGroup(MediaGroupsCompanion row);
    QCoro::Task<> renameMediaGroup(QString id, QString name);
    QCoro::Task<> deleteMediaGroup(QString id);
    QCoro::Task<> writeMediaGroupPositions(QStringList ids);
    QCoro::Task<std::vector<MediaGroupMember>> groupMembersFor(QString groupId);
    [[nodiscard]] Watch<std::vector<MediaGroupMember>> watchGroupMembers(
        QString groupId, Listener<std::vector<MediaGroupMember>> listener = {});
    QCoro::Task<> addGroupMember(MediaGroupMembersCompanion row);
    QCoro::Task<> removeGroupMember(QString groupId, QString contentId, QString playlistId);
    QCoro::Task<> writeGroupMemberPositions(std::vector<MediaGroupMember> ordered, bool restamp = false);
    QCoro::Task<QStringList> groupIdsForItem(QString contentId, QString playlistId);

    QCoro::Task<QHash<QString, qint64>> channelOrderFor(QString playlistId, QString categoryId);
    QCoro::Task<> writeChannelOrder(QString playlistId, QString kind, QString categoryId, QStringList itemIds);

    // The one-time re-key of an M3U playlist's stored category ids (CategoryRekey.h).
    QCoro::Task<bool> categoryRekeyPending(QString playlistId);
    QCoro::Task<CategoryRekeyReport> rekeyCategories(QString playlistId, CategoryRekey rekey);

    QCoro::Task<> upsertHistory(WatchHistoryData row);
    QCoro::Task<std::vector<WatchHistoryData>> recentHistory(QString profileId, int limit);
    [[nodiscard]] Watch<std::vector<WatchHistoryData>> watchRecentHistory(
        QString profileId, Listener<std::vector<WatchHistoryData>> listener = {});
    QCoro::Task<std::vector<WatchHistoryData>> continueWatchingVod(QString profileId);
    QCoro::Task<std::optional<WatchHistoryData>> historyFor(QString profileId, QString contentType, QString contentId,
                                                            QString playlistId);
    QCoro::Task<QHash<QString, WatchHistoryData>> historyForMany(QString profileId, QStringList contentIds,
                                                                 QString playlistId);
    QCoro::Task<std::vector<MostWatchedRow>> mostWatched(QString profileId, QString playlistId);
    QCoro::Task<int> removeFromHistory(QString contentId, QString contentType, QString playlistId, QString profileId,
                                       std::optional<QString> seriesId);
    QCoro::Task<int> clearHistory(QString profileId, bool channels, bool titles);

    QCoro::Task<std::vector<EpgSource>> epgSourcesFor(QString playlistId);
    [[nodiscard]] Watch<std::vector<EpgSource>> watchEpgSources(QString playlistId,
                                                                Listener<std::vector<EpgSource>> listener = {});
    QCoro::Task<qint64> upsertEpgSource(EpgSourcesCompanion row);
    QCoro::Task<int> deleteEpgSource(QString id);
    QCoro::Task<> upsertEpg(std::vector<EpgEntriesCompanion> entries);
    QCoro::Task<std::vector<EpgEntry>> epgRange(QString channelId, qint64 from, qint64 to);
    QCoro::Task<int> pruneEpgBefore(qint64 time);

    QCoro::Task<qint64> addReminder(RemindersCompanion row);
    QCoro::Task<int> removeReminder(QString id);
    QCoro::Task<bool> hasReminder(QString id);
    QCoro::Task<std::vector<Reminder>> dueReminders(QString profileId, qint64 time);
    QCoro::Task<std::vector<Reminder>> upcomingReminders(QString profileId, qint64 time);
    // The whole reminders table, delivered again after every write to it.
    [[nodiscard]] Watch<std::vector<Reminder>> watchReminders(Listener<std::vector<Reminder>> listener = {});

    QCoro::Task<std::vector<Profile>> allProfiles();
    [[nodiscard]] Watch<std::vector<Profile>> watchProfiles(Listener<std::vector<Profile>> listener = {});
    QCoro::Task<std::optional<Profile>> profileById(QString id);
    QCoro::Task<int> patchProfile(QString id, ProfilesCompanion patch);
    // Wrong PINs in a row per profile, with the time (epoch ms) until which entry is locked.
    QCoro::Task<std::vector<PinLockoutRow>> pinLockouts();
    // A row of no failures and no lock is deleted rather than stored.
    QCoro::Task<> writePinLockout(PinLockoutRow row);
    QCoro::Task<AppSetting> getSettings();
    [[nodiscard]] Watch<std::optional<AppSetting>> watchSettings(Listener<std::optional<AppSetting>> listener = {});
    QCoro::Task<> updateSettings(AppSettingsCompanion patch);

    QCoro::Task<int> pruneOrphanedRows();
    // VACUUM runs on the worker like every statement; the main thread only awaits the answer.
    QCoro::Task<qint64> compactIfBloated();
    QCoro::Task<PlaylistDataCounts> playlistDataCounts(QString playlistId);

Q_SIGNALS:
    // Table-layer tables written by committed statements (delivered after the writing job).
    void tablesChanged(const QSet<QString>& tables);

private:
    template <typename T>
    class Job {
    public:
        Job(AppDatabase& db, std::function<T(Connection&)> fn) : m_db(db), m_fn(std::move(fn)) {}
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> h) {
            m_db.post(
                [this](Connection& c) {
                    if constexpr (std::is_void_v<T>) m_fn(c);
                    else m_result.emplace(m_fn(c));
                },
                [this, h](std::exception_ptr e) {
                    m_error = std::move(e);
                    h.resume();
                });
        }
        T await_resume() {
            if (m_error) std::rethrow_exception(m_error);
            if constexpr (!std::is_void_v<T>) return std::move(*m_result);
        }

    private:
        using Stored = std::conditional_t<std::is_void_v<T>, int, T>;
        AppDatabase& m_db;
        std::function<T(Connection&)> m_fn;
        std::optional<Stored> m_result;
        std::exception_ptr m_error;
    };

    struct Worker;
    struct CloseAwaiter;
    QString m_path;
    std::function<qint64()> m_freeBytes;
    std::unique_ptr<Worker> m_worker;
};

// A query that runs again each time a table it reads is written, delivering each new result.
// Destroying it stops the deliveries. Create with watch().
class WatchQueryBase : public QObject {
    Q_OBJECT
public:
    [[nodiscard]] const QSet<QString>& tables() const { return m_tables; }
    // Number of results delivered so far.
    [[nodiscard]] int deliveries() const { return m_deliveries; }
    [[nodiscard]] bool hasError() const { return !m_error.isEmpty(); }
    [[nodiscard]] const QString& lastError() const { return m_error; }

Q_SIGNALS:
    void updated();
    void failed(const QString& message);

protected:
    WatchQueryBase(AppDatabase& db, QSet<QString> tables);
    void start();
    // The job for one run. It must not touch `this`: the watch may be gone when it runs.
    virtual std::function<void(Connection&)> makeJob() = 0;
    virtual void deliver() = 0; // owner thread, after the job succeeded

private:
    void onTablesChanged(const QSet<QString>& written);
    void issue();

    AppDatabase& m_db;
    QSet<QString> m_tables;
    bool m_running{false};
    bool m_again{false};
    int m_deliveries{0};
    QString m_error;
};

template <typename T>
class WatchQuery final : public WatchQueryBase {
public:
    using Query = std::function<T(Connection&)>;
    using Listener = std::function<void(const T&)>;

    WatchQuery(AppDatabase& db, QSet<QString> tables, Query query, Listener listener)
        : WatchQueryBase(db, std::move(tables)), m_query(std::make_shared<Query>(std::move(query))),
          m_listener(std::move(listener)) {
        start();
    }
    // The latest result (none before the first delivery).
    [[nodiscard]] const std::optional<T>& value() const { return m_value; }

private:
    std::function<void(Connection&)> makeJob() override {
        auto slot = std::make_shared<std::optional<T>>();
        m_pending = slot;
        return [query = m_query, slot](Connection& c) { slot->emplace((*query)(c)); };
    }
    void deliver() override {
        m_value = std::move(**m_pending);
        m_pending.reset();
        if (m_listener) m_listener(*m_value);
    }

    std::shared_ptr<Query> m_query;
    Listener m_listener;
    std::shared_ptr<std::optional<T>> m_pending;
    std::optional<T> m_value;
};

// `tables`: the table-layer tables the query reads.
template <typename T>
[[nodiscard]] std::unique_ptr<WatchQuery<T>> watch(AppDatabase& db, QSet<QString> tables,
                                                   std::function<T(Connection&)> query,
                                                   std::function<void(const T&)> listener = {}) {
    return std::make_unique<WatchQuery<T>>(db, std::move(tables), std::move(query), std::move(listener));
}

} // namespace tarvo::db

// The AppDatabase operations: each hands its connection-level query (Queries.h) to the worker.
// Arguments are taken by value and moved into the job, which runs later on the worker thread.
#include "data/database/AppDatabase.h"

#include "core/utils/Clock.h"
#include "core/utils/Log.h"
#include "data/database/ListOrder.h"
#include "data/database/SyncSignal.h"

namespace tarvo::db {

namespace {
// Cuts toward zero, so a part of a millisecond is lost: 1500 µs gives 1, and 999 µs gives 0. The
// cache reads use it to bring a caller's maximum age to the unit of Clock::nowMs().
qint64 wholeMs(std::chrono::microseconds d) { return static_cast<qint64>(d.count() / 1000); }
// For ASCII literals only (table names and SQL text). It touches no shared state, so it serves
// both the owner's thread, when a watch is set up, and the worker, inside the PIN jobs.
QString s(const char* t) { return QString::fromLatin1(t); }
} // namespace

// Writes after which the cross-device sync must push.
// (Named task: g++ 12 mishandles temporaries living across a suspension.)
#define TARVO_MARKED(expr)                                                                                             \
    do {                                                                                                               \
        auto marked_task_ = (expr);                                                                                    \
        co_await std::move(marked_task_);                                                                              \
        SyncSignal::mark();                                                                                            \
    } while (false)

// The simplest form of the pattern used below: the lambda is queued for the worker and run()'s own
// task goes back to the caller. A failure of the query is kept in that task and thrown at its
// co_await, so a caller that drops the task never sees it.
QCoro::Task<std::vector<Playlist>> AppDatabase::allPlaylists() {
    return run([](Connection& c) { return q::allPlaylists(c); });
}
// Uses the same query as allPlaylists(), so a one-off read and a watch cannot drift apart in rows
// or order. The returned pointer owns the watch: a caller that lets it go gets no more deliveries.
AppDatabase::Watch<std::vector<Playlist>> AppDatabase::watchPlaylists(Listener<std::vector<Playlist>> listener) {
    return watch<std::vector<Playlist>>(
        *this, {s("playlists")}, [](Connection& c) { return q::allPlaylists(c); }, std::move(listener));
}
// An empty optional is an answer, not a failure; errors arrive as exceptions at the co_await.
QCoro::Task<std::optional<Playlist>> AppDatabase::playlistById(QString id) {
    return run([id](Connection& c) { return q::playlistById(c, id); });
}
// The companion is copied into the job, so the caller may change or destroy its own row as soon as
// this returns.
QCoro::Task<qint64> AppDatabase::upsertPlaylist(PlaylistsCompanion row) {
    return run([row](Connection& c) { return q::upsertPlaylist(c, row); });
}
QCoro::Task<int> AppDatabase::patchPlaylist(QString id, PlaylistsCompanion patch) {
    return run([id, patch](Connection& c) { return q::patchPlaylist(c, id, patch); });
}
// The lambda returns nothing, and run() takes its result type from the lambda, which gives
// QCoro::Task<>. Adding a `return` of a value here would change that type and no longer match the
// declaration.
QCoro::Task<> AppDatabase::setActivePlaylist(QString id) {
    return run([id](Connection& c) { q::setActivePlaylist(c, id); });
}
QCoro::Task<> AppDatabase::writePlaylistPositions(QStringList ids) {
    return run([ids](Connection& c) { q::writePlaylistPositions(c, ids); });
}
QCoro::Task<> AppDatabase::deletePlaylist(QString id) {
    return run([id](Connection& c) { q::deletePlaylist(c, id); });
}

QCoro::Task<> AppDatabase::removePlaylistKeepingUserData(QString id) {
    return run([id](Connection& c) { q::removePlaylistKeepingUserData(c, id); });
}

// The time handed to the query is that of the call, not of the write. If the job waits two seconds
// behind others, the payload still carries the earlier time and so counts as two seconds older
// than its write.
QCoro::Task<qint64> AppDatabase::putCache(QString key, QString payload) {
    const qint64 now = Clock::instance().nowMs();
    return run([key, payload, now](Connection& c) { return q::putCache(c, key, payload, now); });
}
// Drops the age from getCacheWithAge(), so both follow one freshness rule. It has to look into the
// result, hence it awaits instead of passing the task on. A hit whose payload is an empty string
// stays a filled optional and can be told from a miss.
QCoro::Task<std::optional<QString>> AppDatabase::getCache(QString key, std::chrono::microseconds maxAge) {
    auto task = getCacheWithAge(std::move(key), maxAge);
    const auto hit = co_await std::move(task);
    co_return hit ? std::optional<QString>(hit->payload) : std::nullopt;
}
QCoro::Task<std::optional<CacheAge>> AppDatabase::getCacheWithAge(QString key, std::chrono::microseconds maxAge) {
    // The limit is shortened to whole milliseconds before the query sees it: a maxAge of 2,500 µs
    // is passed on as 2, and anything under 1,000 µs as 0.
    const qint64 maxMs = wholeMs(maxAge);
    // The clock is read here, on the owner's thread: the clock seam is not shared with the worker.
    const qint64 now = Clock::instance().nowMs();
    return run([key, maxMs, now](Connection& c) { return q::getCacheWithAge(c, key, maxMs, now); });
}
// The byte array is captured by value; Qt shares its data by an atomic count, so handing it to the
// worker does not copy the payload. An array made with QByteArray::fromRawData is the exception to
// watch for: it does not own its bytes, which must then outlive the job.
QCoro::Task<qint64> AppDatabase::putCacheUtf8(QString key, QByteArray utf8) {
    const qint64 now = Clock::instance().nowMs();
    return run([key, utf8, now](Connection& c) { return q::putCacheUtf8(c, key, utf8, now); });
}
QCoro::Task<std::optional<CacheBytesAge>> AppDatabase::getCacheUtf8WithAge(QString key,
                                                                           std::chrono::microseconds maxAge) {
    const qint64 maxMs = wholeMs(maxAge);
    // Read before the job is queued, as in getCacheWithAge(), so time spent waiting for the worker
    // does not make an entry look older.
    const qint64 now = Clock::instance().nowMs();
    return run([key, maxMs, now](Connection& c) { return q::getCacheUtf8WithAge(c, key, maxMs, now); });
}
QCoro::Task<> AppDatabase::clearCacheForPlaylist(QString playlistId) {
    return run([playlistId](Connection& c) { q::clearCacheForPlaylist(c, playlistId); });
}
QCoro::Task<int> AppDatabase::clearCache() {
    return run([](Connection& c) { return q::clearCache(c); });
}
QCoro::Task<> AppDatabase::resetContent() {
    return run([](Connection& c) { q::resetContent(c); });
}

// The batch is moved along into the job rather than copied, which matters for large ones. The job
// is kept in a std::function, so whatever a lambda captures must be copyable: a vector is, a
// unique_ptr would not compile.
QCoro::Task<> AppDatabase::searchIndexInsert(std::vector<SearchIndexRow> rows) {
    // An empty batch still goes through the worker (it writes nothing there).
    return run([rows = std::move(rows)](Connection& c) { q::searchIndexInsert(c, rows); });
}
// Clearing and inserting are separate jobs. A search issued after this call and before the
// following searchIndexInsert() runs between the two and finds the playlist's rows gone.
QCoro::Task<> AppDatabase::searchIndexClear(QString playlistId) {
    return run([playlistId](Connection& c) { q::searchIndexClear(c, playlistId); });
}
QCoro::Task<qint64> AppDatabase::searchIndexCount(QString playlistId) {
    return run([playlistId](Connection& c) { return q::searchIndexCount(c, playlistId); });
}
QCoro::Task<bool> AppDatabase::searchIndexHasRows(QString playlistId) {
    return run([playlistId](Connection& c) { return q::searchIndexHasRows(c, playlistId); });
}
QCoro::Task<std::optional<QString>> AppDatabase::searchIndexSummary(QString playlistId, qint64 kind, QString itemId) {
    // `[=]` copies just the parameters the body names. Naming a member of AppDatabase in such a
    // lambda would silently capture `this` as well, and the worker would then read an object that
    // belongs to the owner's thread.
    return run([=](Connection& c) { return q::searchIndexSummary(c, playlistId, kind, itemId); });
}
// Both defaults stand in the header: no alternative texts, and q::kSearchLimit rows. The two
// searches that follow have no default, so their callers must choose a limit.
QCoro::Task<QStringList> AppDatabase::searchIndexQuery(QString playlistId, qint64 kind, QString text,
                                                       QStringList alsoLike, int limit) {
    return run([=](Connection& c) { return q::searchIndexQuery(c, playlistId, kind, text, alsoLike, limit); });
}

QCoro::Task<QStringList> AppDatabase::searchIndexQueryInOrder(QString playlistId, qint64 kind, QStringList parts,
                                                              int limit) {
    return run([=](Connection& c) { return q::searchIndexQueryInOrder(c, playlistId, kind, parts, limit); });
}
QCoro::Task<QStringList> AppDatabase::searchIndexProbe(QString playlistId, qint64 kind, QString word, int limit) {
    return run([=](Connection& c) { return q::searchIndexProbe(c, playlistId, kind, word, limit); });
}
// Takes the last item id already seen instead of an offset, so a caller can walk the names in
// steps, each step being a job of its own with room for other statements in between.
QCoro::Task<std::vector<SearchIndexName>> AppDatabase::searchIndexNamesAfter(QString playlistId, QString afterItemId) {
    return run([=](Connection& c) { return q::searchIndexNamesAfter(c, playlistId, afterItemId); });
}

QCoro::Task<std::vector<Favourite>> AppDatabase::favouritesFor(QString profileId, QString contentType) {
    return run([=](Connection& c) { return q::favouritesFor(c, profileId, contentType); });
}
// Woken by table, not by row: a write to the favourites of another profile or content type also
// runs this query again and delivers, even if the result is the same. If the query ever reads a
// second table, that table must join the set, or writes to it will go unnoticed.
AppDatabase::Watch<std::vector<Favourite>> AppDatabase::watchFavourites(QString profileId, QString contentType,
                                                                        Listener<std::vector<Favourite>> listener) {
    return watch<std::vector<Favourite>>(
        *this, {s("favourites")}, [=](Connection& c) { return q::favouritesFor(c, profileId, contentType); },
        std::move(listener));
}
QCoro::Task<bool> AppDatabase::isFavourite(QString profileId, QString contentType, QString contentId,
                                           QString playlistId) {
    return run([=](Connection& c) { return q::isFavourite(c, profileId, contentType, contentId, playlistId); });
}
QCoro::Task<> AppDatabase::addFavourite(FavouritesCompanion row) {
    // The mark comes after the awaited write, back on the owner's thread. If the write throws, the
    // exception leaves through the co_await and no mark is raised, so a sync is not asked to push
    // something that never landed.
    TARVO_MARKED(run([row](Connection& c) { q::addFavourite(c, row); }));
}
QCoro::Task<> AppDatabase::removeFavourite(QString profileId, QString contentType, QString contentId,
                                           QString playlistId) {
    // Marked whenever the statement succeeds, whether or not a row was there to remove;
    // pruneOrphanedRows() is the one that looks at its count first.
    TARVO_MARKED(run([=](Connection& c) { q::removeFavourite(c, profileId, contentType, contentId, playlistId); }));
}
// All five arguments are QStrings and their order differs from isFavourite(), where the profile
// comes first. Swapped arguments compile without a warning, so check each call against this list.
QCoro::Task<int> AppDatabase::moveFavouritePlaylist(QString contentId, QString contentType, QString oldPlaylistId,
                                                    QString profileId, QString newPlaylistId) {
    return run([=](Connection& c) {
        return q::moveFavouritePlaylist(c, contentId, contentType, oldPlaylistId, profileId, newPlaylistId);
    });
}
// The ordering rules come from ListOrder.h (namespace order), not from Queries.h. `restamp` is
// false unless the caller asks for it and is passed through unchanged.
QCoro::Task<> AppDatabase::writeFavouritePositions(std::vector<Favourite> ordered, bool restamp) {
    return run([ordered = std::move(ordered), restamp](Connection& c) {
        order::writeFavouritePositions(c, ordered, restamp);
    });
}

QCoro::Task<std::vector<MediaGroup>> AppDatabase::mediaGroupsFor(QString profileId, QString contentType) {
    return run([=](Connection& c) { return q::mediaGroupsFor(c, profileId, contentType); });
}
// The watch holds its own copies of the profile and content type for as long as it lives. To
// follow another profile, create a new watch; this one cannot be redirected.
AppDatabase::Watch<std::vector<MediaGroup>> AppDatabase::watchMediaGroups(QString profileId, QString contentType,
                                                                          Listener<std::vector<MediaGroup>> listener) {
    return watch<std::vector<MediaGroup>>(
        *this, {s("media_groups")}, [=](Connection& c) { return q::mediaGroupsFor(c, profileId, contentType); },
        std::move(listener));
}
QCoro::Task<std::optional<MediaGroup>> AppDatabase::mediaGroupById(QString id) {
    return run([id](Connection& c) { return q::mediaGroupById(c, id); });
}
QCoro::Task<> AppDatabase::upsertMediaGroup(MediaGroupsCompanion row) {
    TARVO_MARKED(run([row](Connection& c) { q::upsertMediaGroup(c, row); }));
}
QCoro::Task<> AppDatabase::renameMediaGroup(QString id, QString name) {
    // Being a macro argument, the whole lambda must stay inside the parentheses of run(...): the
    // preprocessor would take a comma outside them as the start of a second argument.
    TARVO_MARKED(run([=](Connection& c) { q::renameMediaGroup(c, id, name); }));
}
QCoro::Task<> AppDatabase::deleteMediaGroup(QString id) {
    TARVO_MARKED(run([id](Connection& c) { q::deleteMediaGroup(c, id); }));
}
QCoro::Task<> AppDatabase::writeMediaGroupPositions(QStringList ids) {
    return run([ids](Connection& c) { q::writeMediaGroupPositions(c, ids); });
}
QCoro::Task<std::vector<MediaGroupMember>> AppDatabase::groupMembersFor(QString groupId) {
    return run([groupId](Connection& c) { return order::groupMembersFor(c, groupId); });
}
// Reads through the same order::groupMembersFor() as the one-off call above, so both show the
// members in the same order. It listens to media_group_members alone; a change to the group's own
// row, such as renameMediaGroup(), does not wake it by itself.
AppDatabase::Watch<std::vector<MediaGroupMember>> AppDatabase::watchGroupMembers(
    QString groupId, Listener<std::vector<MediaGroupMember>> listener) {
    return watch<std::vector<MediaGroupMember>>(
        *this, {s("media_group_members")}, [groupId](Connection& c) { return order::groupMembersFor(c, groupId); },
        std::move(listener));
}
QCoro::Task<> AppDatabase::addGroupMember(MediaGroupMembersCompanion row) {
    TARVO_MARKED(run([row](Connection& c) { q::addGroupMember(c, row); }));
}
QCoro::Task<> AppDatabase::removeGroupMember(QString groupId, QString contentId, QString playlistId) {
    TARVO_MARKED(run([=](Connection& c) { q::removeGroupMember(c, groupId, contentId, playlistId); }));
}
// Takes the full member rows rather than bare ids, unlike writeMediaGroupPositions(). The list is
// moved into the job, so a caller that still needs it must pass a copy.
QCoro::Task<> AppDatabase::writeGroupMemberPositions(std::vector<MediaGroupMember> ordered, bool restamp) {
    return run([ordered = std::move(ordered), restamp](Connection& c) {
        order::writeGroupMemberPositions(c, ordered, restamp);
    });
}
QCoro::Task<QStringList> AppDatabase::groupIdsForItem(QString contentId, QString playlistId) {
    return run([=](Connection& c) { return q::groupIdsForItem(c, contentId, playlistId); });
}

QCoro::Task<QHash<QString, qint64>> AppDatabase::channelOrderFor(QString playlistId, QString categoryId) {
    return run([=](Connection& c) { return q::channelOrderFor(c, playlistId, categoryId); });
}
// `kind` is needed for writing only; channelOrderFor() looks the order up by playlist and
// category.
QCoro::Task<> AppDatabase::writeChannelOrder(QString playlistId, QString kind, QString categoryId,
                                             QStringList itemIds) {
    return run([=](Connection& c) { q::writeChannelOrder(c, playlistId, kind, categoryId, itemIds); });
}

// The answer holds for the moment its job ran. The re-key is a second job, so statements issued
// between the two are carried out before it.
QCoro::Task<bool> AppDatabase::categoryRekeyPending(QString playlistId) {
    return run([playlistId](Connection& c) { return q::categoryRekeyPending(c, playlistId); });
}
// The mapping is copied into the job whole, which lets the caller discard its own while the work
// is still queued.
QCoro::Task<CategoryRekeyReport> AppDatabase::rekeyCategories(QString playlistId, CategoryRekey rekey) {
    return run([playlistId, rekey](Connection& c) { return q::rekeyCategories(c, playlistId, rekey); });
}

QCoro::Task<> AppDatabase::upsertHistory(WatchHistoryData row) {
    return run([row](Connection& c) { q::upsertHistory(c, row); });
}
QCoro::Task<std::vector<WatchHistoryData>> AppDatabase::recentHistory(QString profileId, int limit) {
    return run([=](Connection& c) { return q::recentHistory(c, profileId, limit); });
}
// The row count is fixed at q::kRecentWatch, while recentHistory() lets each caller choose. The
// two can therefore return lists of different length for one profile.
AppDatabase::Watch<std::vector<WatchHistoryData>> AppDatabase::watchRecentHistory(
    QString profileId, Listener<std::vector<WatchHistoryData>> listener) {
    return watch<std::vector<WatchHistoryData>>(
        *this, {s("watch_history")},
        [profileId](Connection& c) { return q::recentHistory(c, profileId, q::kRecentWatch); }, std::move(listener));
}
QCoro::Task<std::vector<WatchHistoryData>> AppDatabase::continueWatchingVod(QString profileId) {
    return run([profileId](Connection& c) { return q::continueWatchingVod(c, profileId); });
}
// Profile first, then content type, content id and playlist. removeFromHistory() below takes the
// same four in another order, and since all are QStrings a mix-up compiles and simply matches the
// wrong rows or none.
QCoro::Task<std::optional<WatchHistoryData>> AppDatabase::historyFor(QString profileId, QString contentType,
                                                                     QString contentId, QString playlistId) {
    return run([=](Connection& c) { return q::historyFor(c, profileId, contentType, contentId, playlistId); });
}
QCoro::Task<QHash<QString, WatchHistoryData>> AppDatabase::historyForMany(QString profileId, QStringList contentIds,
                                                                          QString playlistId) {
    return run([=](Connection& c) { return q::historyForMany(c, profileId, contentIds, playlistId); });
}
QCoro::Task<std::vector<MostWatchedRow>> AppDatabase::mostWatched(QString profileId, QString playlistId) {
    return run([=](Connection& c) { return q::mostWatched(c, profileId, playlistId); });
}
// `seriesId` is an optional so that "no series" (nullopt) stays distinct from an empty id; it
// reaches the query as given.
QCoro::Task<int> AppDatabase::removeFromHistory(QString contentId, QString contentType, QString playlistId,
                                                QString profileId, std::optional<QString> seriesId) {
    return run([=](Connection& c) {
        return q::removeFromHistory(c, contentId, contentType, playlistId, profileId, seriesId);
    });
}
// The two flags are plain bools side by side, `channels` first. Swapping them compiles and clears
// the wrong kind of history.
QCoro::Task<int> AppDatabase::clearHistory(QString profileId, bool channels, bool titles) {
    return run([=](Connection& c) { return q::clearHistory(c, profileId, channels, titles); });
}

QCoro::Task<std::vector<EpgSource>> AppDatabase::epgSourcesFor(QString playlistId) {
    return run([playlistId](Connection& c) { return q::epgSourcesFor(c, playlistId); });
}
AppDatabase::Watch<std::vector<EpgSource>> AppDatabase::watchEpgSources(QString playlistId,
                                                                        Listener<std::vector<EpgSource>> listener) {
    return watch<std::vector<EpgSource>>(
        *this, {s("epg_sources")}, [playlistId](Connection& c) { return q::epgSourcesFor(c, playlistId); },
        std::move(listener));
}
QCoro::Task<qint64> AppDatabase::upsertEpgSource(EpgSourcesCompanion row) {
    return run([row](Connection& c) { return q::upsertEpgSource(c, row); });
}
QCoro::Task<int> AppDatabase::deleteEpgSource(QString id) {
    return run([id](Connection& c) { return q::deleteEpgSource(c, id); });
}
// One call is one job, so statements issued later wait until the whole batch is through. Splitting
// a very large guide over several calls lets other queries in between.
QCoro::Task<> AppDatabase::upsertEpg(std::vector<EpgEntriesCompanion> entries) {
    return run([entries = std::move(entries)](Connection& c) { q::upsertEpg(c, entries); });
}
QCoro::Task<std::vector<EpgEntry>> AppDatabase::epgRange(QString channelId, qint64 from, qint64 to) {
    return run([=](Connection& c) { return q::epgRange(c, channelId, from, to); });
}
// The cut-off comes from the caller; unlike the cache members, this one does not read the clock.
// The same goes for dueReminders() and upcomingReminders().
QCoro::Task<int> AppDatabase::pruneEpgBefore(qint64 time) {
    return run([time](Connection& c) { return q::pruneEpgBefore(c, time); });
}

QCoro::Task<qint64> AppDatabase::addReminder(RemindersCompanion row) {
    return run([row](Connection& c) { return q::addReminder(c, row); });
}
QCoro::Task<int> AppDatabase::removeReminder(QString id) {
    return run([id](Connection& c) { return q::removeReminder(c, id); });
}
QCoro::Task<bool> AppDatabase::hasReminder(QString id) {
    return run([id](Connection& c) { return q::hasReminder(c, id); });
}
QCoro::Task<std::vector<Reminder>> AppDatabase::dueReminders(QString profileId, qint64 time) {
    return run([=](Connection& c) { return q::dueReminders(c, profileId, time); });
}
QCoro::Task<std::vector<Reminder>> AppDatabase::upcomingReminders(QString profileId, qint64 time) {
    return run([=](Connection& c) { return q::upcomingReminders(c, profileId, time); });
}
// There is no profile filter here, in contrast to dueReminders() and upcomingReminders(): the
// listener gets the rows of every profile and must pick out its own.
AppDatabase::Watch<std::vector<Reminder>> AppDatabase::watchReminders(Listener<std::vector<Reminder>> listener) {
    return watch<std::vector<Reminder>>(
        *this, {s("reminders")}, [](Connection& c) { return q::allReminders(c); }, std::move(listener));
}

QCoro::Task<std::vector<Profile>> AppDatabase::allProfiles() {
    return run([](Connection& c) { return q::allProfiles(c); });
}
AppDatabase::Watch<std::vector<Profile>> AppDatabase::watchProfiles(Listener<std::vector<Profile>> listener) {
    return watch<std::vector<Profile>>(
        *this, {s("profiles")}, [](Connection& c) { return q::allProfiles(c); }, std::move(listener));
}
QCoro::Task<std::optional<Profile>> AppDatabase::profileById(QString id) {
    return run([id](Connection& c) { return q::profileById(c, id); });
}
QCoro::Task<int> AppDatabase::patchProfile(QString id, ProfilesCompanion patch) {
    return run([id, patch](Connection& c) { return q::patchProfile(c, id, patch); });
}
// The SQL stands here instead of in Queries.h and maps the columns by position, so the SELECT list
// and the indexes 0, 1 and 2 must change together. Without an ORDER BY the rows come in no
// promised order; look them up by profileId.
QCoro::Task<std::vector<PinLockoutRow>> AppDatabase::pinLockouts() {
    return run([](Connection& c) {
        std::vector<PinLockoutRow> out;
        c.query(s("SELECT profile_id, failures, locked_until FROM pin_lockouts"), {}, [&](SQLite::Statement& st) {
            PinLockoutRow row;
            // SQLite owns the text behind getText() and may reuse it at the next step, so it is
            // copied into a QString while the row is current.
            row.profileId = QString::fromUtf8(st.getColumn(0).getText());
            row.failures = st.getColumn(1).getInt();
            // SQLite reads a NULL integer as 0, which would turn "not locked" into a lock that
            // ended in 1970. Testing for NULL first keeps the field empty instead.
            if (!st.getColumn(2).isNull()) row.lockedUntilMs = st.getColumn(2).getInt64();
            out.push_back(std::move(row));
        });
        return out;
    });
}
QCoro::Task<> AppDatabase::writePinLockout(PinLockoutRow row) {
    return run([row](Connection& c) {
        // Both conditions must hold. No failures but a lock still set is stored, and so is a count
        // of 3 without a lock. The second test asks whether a time is present, not whether it is
        // zero, so a lock time of 0 also counts as set. Deleting a row that does not exist is
        // harmless.
        if (row.failures <= 0 && !row.lockedUntilMs) {
            c.execute(s("DELETE FROM pin_lockouts WHERE profile_id = ?"), {row.profileId});
            return;
        }
        // A default SqlValue stands for NULL, which pinLockouts() reads back as an empty
        // lockedUntilMs.
        const SqlValue until = row.lockedUntilMs ? SqlValue(*row.lockedUntilMs) : SqlValue();
        c.execute(s("INSERT OR REPLACE INTO pin_lockouts (profile_id, failures, locked_until) VALUES (?, ?, ?)"),
                  {row.profileId, qint64(row.failures), until});
    });
}
// Yields a plain AppSetting, while watchSettings() delivers an optional taken straight from the
// row. A listener there has to cope with an empty value.
QCoro::Task<AppSetting> AppDatabase::getSettings() {
    return run([](Connection& c) { return q::getSettings(c); });
}
AppDatabase::Watch<std::optional<AppSetting>> AppDatabase::watchSettings(Listener<std::optional<AppSetting>> listener) {
    return watch<std::optional<AppSetting>>(
        *this, {s("app_settings")}, [](Connection& c) { return q::settingsRow(c); }, std::move(listener));
}
QCoro::Task<> AppDatabase::updateSettings(AppSettingsCompanion patch) {
    return run([patch](Connection& c) { q::updateSettings(c, patch); });
}

// Awaits rather than returning the task because the mark depends on the count: a run that deletes
// 0 rows asks for no sync, one that deletes 5 does. A failure is thrown at the co_await, before
// any mark.
QCoro::Task<int> AppDatabase::pruneOrphanedRows() {
    auto prune = run([](Connection& c) { return q::pruneOrphanedRows(c); });
    const int deleted = co_await std::move(prune);
    if (deleted > 0) SyncSignal::mark();
    co_return deleted;
}
QCoro::Task<qint64> AppDatabase::compactIfBloated() {
    // Negative means unknown, as Options::freeBytes defines it. It stays so when no callback was
    // given.
    qint64 free = -1;
    try {
        // Called on the caller's thread before the job is queued, so a slow callback holds up that
        // thread. Only the resulting number travels to the worker. If the callback throws, the
        // compaction still goes ahead with the space marked unknown.
        if (m_freeBytes) free = m_freeBytes();
    } catch (...) {
        log::caught(u"AppDatabase.compactIfBloated free");
        free = -1;
    }
    try {
        // The await stays inside the try because worker exceptions are rethrown there. Returning
        // the task directly, as other members do, would let them past the handler. Since failures
        // end as 0, a caller cannot tell a failed run from one that answered 0.
        auto compact = run([free](Connection& c) { return q::compactIfBloated(c, free); });
        co_return co_await std::move(compact);
    } catch (...) {
        log::caught(u"AppDatabase.compactIfBloated");
        // A closed database or a failed opening: nothing was compacted.
        co_return 0;
    }
}
// All counts come from a single job, so no other statement of this database runs between them and
// they belong to the same moment.
QCoro::Task<PlaylistDataCounts> AppDatabase::playlistDataCounts(QString playlistId) {
    return run([playlistId](Connection& c) { return q::playlistDataCounts(c, playlistId); });
}

} // namespace tarvo::db

/*
 * Answers, from the content cache records and the row count, how far a playlist's index can be
 * used, and reopens it when a category skipped as hidden is shown again. searchIndexReady and
 * searchIndexCompleteEver both ask for the current version, so once reopenIfShown has emptied that
 * record both answer false until it is written anew. The functions are coroutines that hold the
 * database by reference, so it must outlive the returned tasks.
 */
#include "data/search/SearchIndexReadiness.h"

#include "core/utils/Log.h"
#include "data/search/SearchSummary.h"

namespace tarvo::search {

QCoro::Task<bool> searchIndexHasRows(db::AppDatabase& database, QString playlistId) {
    auto count = database.searchIndexCount(std::move(playlistId));
    const qint64 rows = co_await std::move(count);
    co_return rows > 0;
}

QCoro::Task<bool> searchIndexReady(db::AppDatabase& database, QString playlistId) {
    auto built = readRecord(database, builtKey(playlistId), kFreshSecs);
    const std::optional<QString> builtAt = co_await std::move(built);
    // A built record that exists but is empty counts as not built.
    if (!builtAt || builtAt->isEmpty()) co_return false;
    auto ver = readRecord(database, verKey(playlistId), kAnyAgeSecs);
    const std::optional<QString> version = co_await std::move(ver);
    // A missing record also lands here, because an empty optional never equals a text.
    if (version != kIndexVersion) co_return false;
    auto rows = database.searchIndexHasRows(playlistId);
    const bool has = co_await std::move(rows);
    co_return has;
}

QCoro::Task<bool> searchIndexCompleteEver(db::AppDatabase& database, QString playlistId) {
    auto ver = readRecord(database, verKey(playlistId), kAnyAgeSecs);
    const std::optional<QString> version = co_await std::move(ver);
    if (version != kIndexVersion) co_return false;
    auto full = readRecord(database, fullKey(playlistId), kAnyAgeSecs);
    const std::optional<QString> complete = co_await std::move(full);
    co_return complete == QStringLiteral("1");
}

// Goes by the built record first: found within 12 hours it gives ready, found at a greater age
// stale, so a 13-hour-old record is stale. The row count only separates building from absent when
// no such record is found. The version plays no part.
QCoro::Task<CatalogueIndexState> catalogueIndexState(db::AppDatabase& database, QString playlistId) {
    try {
        auto count = database.searchIndexCount(playlistId);
        const qint64 rows = co_await std::move(count);
        auto fresh = database.getCache(builtKey(playlistId), std::chrono::seconds(kFreshSecs));
        if (co_await std::move(fresh)) co_return CatalogueIndexState::ready;
        auto any = database.getCache(builtKey(playlistId), std::chrono::seconds(kAnyAgeSecs));
        if (co_await std::move(any)) co_return CatalogueIndexState::stale;
        co_return rows > 0 ? CatalogueIndexState::building : CatalogueIndexState::absent;
    } catch (...) {
        // getCache is called directly here, not through readRecord, so its errors have to be
        // caught.
        co_return CatalogueIndexState::absent;
    }
}

QCoro::Task<QSet<QString>> leftOutFolders(db::AppDatabase& database, QString playlistId, int kind) {
    auto read = readRecord(database, leftOutKey(kind, playlistId), kAnyAgeSecs);
    const std::optional<QString> record = co_await std::move(read);
    co_return record ? textSetOf(*record) : QSet<QString>{};
}

QCoro::Task<bool> reopenIfShown(db::AppDatabase& database, QString playlistId, HiddenFolders hidden) {
    try {
        std::array<QSet<QString>, 3> leftOut;
        bool any = false;
        // Kinds serve as array indexes, so their constants must stay within 0 to 2.
        for (int kind : {kLiveKind, kFilmKind, kSeriesKind}) {
            auto read = leftOutFolders(database, playlistId, kind);
            leftOut[std::size_t(kind)] = co_await std::move(read);
            any = any || !leftOut[std::size_t(kind)].isEmpty();
        }
        if (!any) co_return false;
        for (int kind : {kLiveKind, kFilmKind, kSeriesKind}) {
            const QSet<QString>& stillHidden = hiddenOfKind(hidden, kind);
            bool shown = false;
            // With 5 and 9 left out and only 5 still hidden, 9 counts as shown.
            for (const QString& id : leftOut[std::size_t(kind)]) shown = shown || !stillHidden.contains(id);
            if (!shown) continue;
            // The version goes first: once it is empty the index no longer passes as ready, even
            // if a later write fails.
            auto ver = database.putCache(verKey(playlistId), QString());
            co_await std::move(ver);
            auto full = database.putCache(fullKey(playlistId), QStringLiteral("0"));
            co_await std::move(full);
            auto ensured = database.putCache(ensuredKey(playlistId), QString());
            co_await std::move(ensured);
            log::line(u"SEARCHINDEX",
                      QStringLiteral("%1 reopened — a folder it left out as hidden is shown again (kind=%2)")
                          .arg(playlistId)
                          .arg(kind));
            // The three records belong to the whole playlist, so one shown category settles it and
            // later kinds need no look.
            co_return true;
        }
        co_return false;
    } catch (...) {
        co_return false;
    }
}

} // namespace tarvo::search

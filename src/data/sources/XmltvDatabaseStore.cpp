#include "data/sources/XmltvDatabaseStore.h"

#include "data/database/AppDatabase.h"

namespace tarvo {

QCoro::Task<std::vector<EpgIngestSource>> XmltvDatabaseStore::epgSourcesFor(QString playlistId) {
    // Lambdas and tasks are named locals, never temporaries inside a co_await expression:
    // g++ 12 mishandles the lifetime of those.
    auto query = [playlistId](db::Connection& c) {
        // The guide address given with the playlist is one of its sources. Made here, when the
        // guide is first read, so playlists stored with an address before this existed get it
        // too; an existing row (with its fetch history) is left as it is.
        const auto playlist = c.selectOne<db::PlaylistsTable>(QStringLiteral("SELECT * FROM playlists WHERE id = ?"),
                                                              {playlistId});
        const QString guide = playlist ? playlist->epgUrl.value_or(QString()).trimmed() : QString();
        if (guide.startsWith(u"http://", Qt::CaseInsensitive) || guide.startsWith(u"https://", Qt::CaseInsensitive)) {
            c.execute(
                QStringLiteral("INSERT OR IGNORE INTO epg_sources (id, playlist_id, url, label) VALUES (?, ?, ?, ?)"),
                {epgSourceIdFor(playlistId, guide), playlistId, guide, epgSourceLabelFor(guide)});
        }
        return c.select<db::EpgSourcesTable>(
            QStringLiteral("SELECT * FROM epg_sources WHERE playlist_id = ? ORDER BY label ASC"), {playlistId});
    };
    auto task = m_db.run(std::move(query));
    const std::vector<db::EpgSource> rows = co_await std::move(task);
    std::vector<EpgIngestSource> out;
    out.reserve(rows.size());
    for (const db::EpgSource& r : rows) {
        out.push_back(
            EpgIngestSource{r.id, r.playlistId, r.url, r.label, r.enabled, r.lastFetchedAt, r.lastCount, r.lastError});
    }
    co_return out;
}

QCoro::Task<> XmltvDatabaseStore::upsertEpgSource(EpgSourceStatus status) {
    db::EpgSourcesCompanion c;
    c.id = status.id;
    c.playlistId = status.playlistId;
    c.url = status.url;
    c.label = status.label;
    c.enabled = status.enabled;
    c.lastFetchedAt = status.lastFetchedAt;
    // An absent count leaves the stored one: a failed fetch keeps the last good figure.
    if (status.lastCount) c.lastCount = *status.lastCount;
    c.lastError = status.lastError; // none: NULL
    auto write = [c](db::Connection& conn) { conn.upsert<db::EpgSourcesTable>(c); };
    auto task = m_db.run(std::move(write));
    co_await std::move(task);
}

QCoro::Task<> XmltvDatabaseStore::upsertEpg(std::shared_ptr<const std::vector<EpgRow>> rows) {
    if (!rows || rows->empty()) co_return;
    auto write = [rows](db::Connection& c) {
        std::vector<std::vector<db::SqlValue>> binds;
        binds.reserve(rows->size());
        for (const EpgRow& r : *rows) {
            binds.push_back({r.channelId, r.start, r.stop, r.title,
                             r.description ? db::SqlValue(*r.description) : db::SqlValue(std::monostate{})});
        }
        // One prepared statement for the whole batch: the per-row companion path would rebuild
        // the statement 2,000 times per batch.
        c.transaction([&] {
            c.executeMany(
                QStringLiteral("INSERT INTO epg_entries (channel_id, start_time, end_time, title, description) "
                               "VALUES (?, ?, ?, ?, ?) ON CONFLICT (channel_id, start_time) DO UPDATE SET "
                               "end_time = excluded.end_time, title = excluded.title, "
                               "description = excluded.description"),
                binds);
        });
    };
    auto task = m_db.run(std::move(write));
    co_await std::move(task);
}

QCoro::Task<qint64> XmltvDatabaseStore::pruneEpgBefore(qint64 epochSeconds) {
    auto prune = [epochSeconds](db::Connection& c) {
        return qint64(c.execute(QStringLiteral("DELETE FROM epg_entries WHERE end_time < ?"), {epochSeconds}));
    };
    auto task = m_db.run(std::move(prune));
    const qint64 deleted = co_await std::move(task);
    co_return deleted;
}

} // namespace tarvo

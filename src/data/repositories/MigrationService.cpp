/*
 * Moves playlist logins out of the database columns into the secure store, row by row, and returns
 * how many rows it blanked. For each row the store is written before the columns are cleared, so a
 * failure between the two leaves the login in both places and not in neither. The done flag comes
 * after the last row.
 */
#include "data/repositories/MigrationService.h"

#include "data/repositories/PlaylistRepository.h"

using namespace Qt::StringLiterals;

namespace tarvo {

MigrationService::MigrationService(db::AppDatabase& db, SerialSecureStorage store)
    : m_db(db), m_store(std::move(store)) {}

QCoro::Task<int> MigrationService::runIfNeeded() {
    auto flagRead = m_store.read(kDoneFlag);
    const std::optional<QString> flag = co_await std::move(flagRead);
    if (flag && *flag == u"1") co_return 0;

    auto listing = m_db.allPlaylists();
    const std::vector<db::Playlist> rows = co_await std::move(listing);
    int moved = 0;
    for (const db::Playlist& row : rows) {
        const QString m3u = row.m3uUrl.value_or(QString());
        const QString user = row.username.value_or(QString());
        const QString pass = row.password.value_or(QString());
        // Xtream rows of old versions kept their login here too; it must not stay in the clear.
        if (m3u.isEmpty() && user.isEmpty() && pass.isEmpty()) continue;

        const QString key = PlaylistRepository::secretKey(row.id);
        auto secretRead = m_store.read(key);
        const std::optional<QString> existing = co_await std::move(secretRead);
        // A login already in the store wins: it may come from a run that broke off before
        // blanking, or be newer than the columns. The columns are blanked either way, and the row
        // counts as moved.
        if (!existing || existing->isEmpty()) {
            XtreamCreds creds{user, pass, std::nullopt};
            if (!m3u.isEmpty()) creds.m3uUrl = m3u;
            auto write = m_store.write(key, creds.toJson());
            co_await std::move(write);
        }
        db::PlaylistsCompanion blank;
        blank.username = db::Field<QString>::null();
        blank.password = db::Field<QString>::null();
        blank.m3uUrl = db::Field<QString>::null();
        auto patch = m_db.patchPlaylist(row.id, blank);
        co_await std::move(patch);
        ++moved;
    }
    auto flagWrite = m_store.write(kDoneFlag, u"1"_s);
    co_await std::move(flagWrite);
    co_return moved;
}

} // namespace tarvo

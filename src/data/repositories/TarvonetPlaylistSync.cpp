// The account's playlists: the service's copies reconciled into the local list, and this
// device's own playlists published to the service.

#include "data/repositories/TarvonetRepository.h"

#include "core/CrashLog.h"
#include "core/utils/Clock.h"
#include "core/utils/Detached.h"
#include "core/utils/Log.h"
#include "data/domain/StreamUrl.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace tarvo::tarvonet {

namespace {

// The id prefix alone tells a copy from this device's own playlists. Rows without it are spared by
// the removal step of the reconcile and are the ones pushLocalPlaylists sends.
bool isCopy(const QString& id) { return id.startsWith(kCopyPrefix); }

// The server address a copy shows: the host of an M3U address, the normalised base of an Xtream one.
std::optional<QString> copyServerOf(const Playlist& p, bool m3u) {
    if (m3u) {
        if (!p.m3uUrl || p.m3uUrl->isEmpty()) return std::nullopt;
        // Strict parsing gives no server for a malformed address instead of a repaired guess. Only
        // the host is kept, so the path and query, which can carry a login, stay out of the
        // database row.
        const QUrl url(*p.m3uUrl, QUrl::StrictMode);
        if (!url.isValid() || url.host().isEmpty()) return std::nullopt;
        return url.host();
    }
    // A base of spaces counts as missing, so it is not handed to the normaliser.
    if (!p.serverUrl || p.serverUrl->trimmed().isEmpty()) return std::nullopt;
    return StreamUrlBuilder::normaliseBase(*p.serverUrl);
}

// A missing key, a null or a number all read as empty text, which the push then leaves out of its
// entry.
QString optText(const QJsonObject& o, const QString& key) {
    const QJsonValue v = o.value(key);
    return v.isString() ? v.toString() : QString();
}

} // namespace

// Ids of playlists deleted on this device, read from a stored JSON array. No stored text, or text
// that is not an array, gives an empty set, so nothing is held back from the sync.
QCoro::Task<QSet<QString>> TarvonetRepository::tombstones() {
    QCoro::Task<std::optional<QString>> reading = m_store.read(kDeletedPlaylistsKey);
    const std::optional<QString> text = co_await std::move(reading);
    QSet<QString> out;
    if (!text || text->isEmpty()) co_return out;
    const QJsonDocument doc = QJsonDocument::fromJson(text->toUtf8());
    if (!doc.isArray()) co_return out;
    for (const QJsonValue& v : doc.array()) {
        // An id may be stored as a number: 42 becomes the text "42", so that it compares equal to
        // the text ids in the service's answer. Entries of other kinds are passed over.
        if (v.isString()) out.insert(v.toString());
        else if (v.isDouble()) out.insert(QString::number(static_cast<qint64>(v.toDouble())));
    }
    co_return out;
}

// Exceptions from registering, from the request or from the reconcile reach the caller, and in
// that case nothing is pushed.
QCoro::Task<SyncResult> TarvonetRepository::syncNow(bool push) {
    // Holds the repository for as long as this coroutine lives, since the last outside owner may
    // let go during a co_await and the members are used afterwards.
    const auto keep = weak_from_this().lock();
    QCoro::Task<LinkInfo> identifying = ensureRegistered();
    const LinkInfo link = co_await std::move(identifying);
    QCoro::Task<SyncResponse> syncing = m_api->sync(link);
    const SyncResponse answer = co_await std::move(syncing);
    QCoro::Task<> reconciling = reconcileServerPlaylists(answer.playlists);
    co_await std::move(reconciling);
    // Not awaited: the caller has what it asked for once the copies are in.
    if (push) runDetached(pushLocalPlaylists(link), u"TarvonetRepository.pushLocalPlaylists"_s);
    co_return SyncResult{answer.linked, answer.deviceLimit, answer.playlists};
}

// Works in four steps: decide which entries count, write changed rows and logins, remove copies
// the answer no longer names, and activate a copy if no playlist is active. The order matters,
// because the last step must see the rows as the earlier ones left them.
QCoro::Task<> TarvonetRepository::reconcileServerPlaylists(QList<Playlist> playlists) {
    const auto keep = weak_from_this().lock();
    QCoro::Task<std::vector<db::Playlist>> listing = m_database->allPlaylists();
    const std::vector<db::Playlist> local = co_await std::move(listing);
    QCoro::Task<QSet<QString>> reading = tombstones();
    const QSet<QString> deleted = co_await std::move(reading);

    // An entry whose deviceLocalId is in this set is one of this device's own playlists seen
    // through the service. Storing it as a copy would show the same playlist twice.
    QSet<QString> own;
    for (const db::Playlist& p : local)
        if (!isCopy(p.id)) own.insert(p.id);
    auto ownEcho = [&](const Playlist& p) { return p.deviceLocalId && own.contains(*p.deviceLocalId); };
    // Deletions are checked under the service's id and the local id, so a playlist deleted here
    // does not come back with the next sync whichever of the two was recorded.
    auto skipped = [&](const Playlist& p) {
        return p.id.isEmpty() || ownEcho(p) || deleted.contains(p.id) ||
               (p.deviceLocalId && deleted.contains(*p.deviceLocalId));
    };

    // Skipped entries are not wanted, so a copy that already exists for a deleted playlist is
    // removed further down.
    QSet<QString> wanted;
    for (const Playlist& p : playlists)
        if (!skipped(p)) wanted.insert(localIdFor(p.id));

    const qint64 now = Clock::instance().nowMs();
    for (const Playlist& p : playlists) {
        if (skipped(p)) continue;
        const QString id = localIdFor(p.id);
        const bool m3u = p.type == u"m3u";
        // Any type other than m3u is stored as xtream.
        const QString type = m3u ? u"m3u"_s : u"xtream"_s;
        const std::optional<QString> server = copyServerOf(p, m3u);
        const db::Playlist* existing = nullptr;
        for (const db::Playlist& row : local)
            if (row.id == id) existing = &row;
        // An unchanged row is not written, so lastSynced tells when these fields last changed here
        // and not when the last sync ran.
        if (!existing || existing->name != p.name || existing->type != type || existing->serverUrl != server ||
            existing->epgUrl != p.epgUrl) {
            // Active flag and position are left out: an existing copy keeps its own.
            db::PlaylistsCompanion row;
            row.id = id;
            row.name = p.name;
            row.type = type;
            row.serverUrl = server;
            row.epgUrl = p.epgUrl;
            row.lastSynced = now;
            row.createdAt = existing ? existing->createdAt : now;
            QCoro::Task<qint64> writing = m_database->upsertPlaylist(row);
            co_await std::move(writing);
        }
        // The login is handled even when the row was not written: a new password does not show in
        // the fields compared above.
        const QString key = PlaylistRepository::secretKey(id);
        if (m3u) {
            // The row holds only the host, so the full address needed for loading is kept in the
            // secure store, with user and password empty.
            const XtreamCreds creds{QString(), QString(), p.m3uUrl.value_or(QString())};
            QCoro::Task<> storing = m_store.write(key, creds.toJson());
            co_await std::move(storing);
            continue;
        }
        const QString user = p.username.value_or(QString());
        const QString password = p.password.value_or(QString());
        // A user such as "anna&password=x" is suspect. It is refused only if a login is already
        // stored; a new copy takes it as it came.
        if (looksMisSplitCred(user) || looksMisSplitCred(password)) {
            // A login the service split wrongly would replace one that works.
            QCoro::Task<std::optional<QString>> stored = m_store.read(key);
            const std::optional<QString> previous = co_await std::move(stored);
            if (previous && !previous->isEmpty()) continue;
        }
        QCoro::Task<> storing = m_store.write(key, XtreamCreds{user, password, std::nullopt}.toJson());
        co_await std::move(storing);
    }

    // An answer without playlists removes nothing. With copies A and B stored and an answer naming
    // only A, B goes; with an empty answer both stay.
    if (!playlists.isEmpty()) {
        for (const db::Playlist& row : local) {
            if (!isCopy(row.id) || wanted.contains(row.id)) continue;
            // The copy leaves the list; the user's favourites and history of it stay, since no
            // answer of the service may take away what the user made (it returns with the copy).
            log::line(u"TARVONET", {{u"copy_removed", row.id}});
            QCoro::Task<> removing = m_database->removePlaylistKeepingUserData(row.id);
            co_await std::move(removing);
            QCoro::Task<> forgetting = m_store.remove(PlaylistRepository::secretKey(row.id));
            co_await std::move(forgetting);
        }
    }

    if (wanted.isEmpty()) co_return;
    // Read again because the first list predates the writes and removals: the active playlist may
    // have been a copy that has just gone.
    QCoro::Task<std::vector<db::Playlist>> again = m_database->allPlaylists();
    const std::vector<db::Playlist> now_ = co_await std::move(again);
    for (const db::Playlist& p : now_)
        if (p.isActive) co_return;
    // The first copy that exists: a playlist deleted here has none, and naming it would leave
    // every playlist inactive.
    const Playlist* chosen = nullptr;
    for (const Playlist& p : playlists)
        if (!chosen && !skipped(p)) chosen = &p;
    if (!chosen) co_return;
    // An unset callback counts as permission. A refusal is not remembered, but a later reconcile
    // gets here again as long as no playlist is active.
    if (m_mayActivate && !m_mayActivate()) {
        log::line(u"TARVONET", {{u"activate", u"later"_s}, {u"why", u"watching"_s}});
        co_return;
    }
    QCoro::Task<> activating = m_database->setActivePlaylist(localIdFor(chosen->id));
    co_await std::move(activating);
}

// Started detached by syncNow, so there is no caller to receive an exception and both handlers end
// here. The link is taken by value because the caller's frame may be gone before this finishes.
QCoro::Task<> TarvonetRepository::pushLocalPlaylists(LinkInfo link) {
    const auto keep = weak_from_this().lock();
    try {
        QCoro::Task<std::vector<db::Playlist>> listing = m_database->allPlaylists();
        const std::vector<db::Playlist> local = co_await std::move(listing);
        QJsonArray entries;
        for (const db::Playlist& p : local) {
            // Copies came from the service and would otherwise go back to it as this device's own.
            if (isCopy(p.id)) continue;
            QCoro::Task<std::optional<QString>> reading = m_store.read(PlaylistRepository::secretKey(p.id));
            const std::optional<QString> secret = co_await std::move(reading);
            QJsonObject creds;
            // Text that is not a JSON object gives an empty object, and the playlist is then sent
            // without a login.
            if (secret && !secret->isEmpty()) creds = QJsonDocument::fromJson(secret->toUtf8()).object();
            QJsonObject entry{{u"local_id"_s, p.id}, {u"name"_s, p.name}, {u"type"_s, p.type}};
            // Empty values are left out of the entry, here and below, instead of being sent as
            // empty text.
            if (p.serverUrl && !p.serverUrl->isEmpty()) entry.insert(u"server_url"_s, *p.serverUrl);
            if (p.epgUrl && !p.epgUrl->isEmpty()) entry.insert(u"epg_url"_s, *p.epgUrl);
            const QString user = optText(creds, u"username"_s);
            const QString password = optText(creds, u"password"_s);
            const QString m3u = optText(creds, u"m3uUrl"_s);
            if (!user.isEmpty()) entry.insert(u"username"_s, user);
            if (!password.isEmpty()) entry.insert(u"password"_s, password);
            if (!m3u.isEmpty()) entry.insert(u"m3u_url"_s, m3u);
            entries.append(entry);
        }
        if (entries.isEmpty()) co_return;
        QCoro::Task<int> pushing = m_api->pushPlaylists(link, entries);
        co_await std::move(pushing);
    } catch (const std::exception& e) {
        // The whole list is built afresh on each push, so a failed one leaves nothing to resume.
        captureSilent(QString::fromUtf8(e.what()), QString(), u"tarvonet pushLocalPlaylists"_s);
    } catch (...) {
        captureSilent(u"unknown"_s, QString(), u"tarvonet pushLocalPlaylists"_s);
    }
}

} // namespace tarvo::tarvonet

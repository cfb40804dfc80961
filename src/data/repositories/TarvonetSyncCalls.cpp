// The cross-device sync's calls of the service gateway: each answers a neutral value on failure.

#include "data/repositories/TarvonetRepository.h"

#include "core/utils/Log.h"

using namespace Qt::StringLiterals;

namespace tarvo::tarvonet {

QCoro::Task<bool> TarvonetRepository::syncPushState(QJsonObject state) {
    // The local share holds the repository until the coroutine ends. weak_from_this is used
    // because its lock gives an empty pointer on an object no shared_ptr owns, where
    // shared_from_this would throw.
    const auto keep = weak_from_this().lock();
    QCoro::Task<std::optional<LinkInfo>> identifying = registeredLink(u"TarvonetRepository.syncPushState"_s);
    const std::optional<LinkInfo> link = co_await std::move(identifying);
    if (!link) co_return false;
    try {
        QCoro::Task<bool> pushing = m_api->syncPush(*link, std::move(state));
        const bool ok = co_await std::move(pushing);
        co_return ok;
    } catch (...) {
        log::caught(u"TarvonetRepository.syncPushState");
        co_return false;
    }
}

QCoro::Task<std::optional<DeletionPage>> TarvonetRepository::syncDeletions(qint64 cursor) {
    const auto keep = weak_from_this().lock();
    QCoro::Task<std::optional<LinkInfo>> identifying = registeredLink(u"TarvonetRepository.syncDeletions"_s);
    const std::optional<LinkInfo> link = co_await std::move(identifying);
    if (!link) co_return std::nullopt;
    try {
        QCoro::Task<DeletionPage> asking = m_api->syncDeletions(*link, cursor);
        DeletionPage page = co_await std::move(asking);
        co_return page;
    } catch (...) {
        log::caught(u"TarvonetRepository.syncDeletions");
        // None stands for a failed call, so a caller can tell it from a page that came back
        // without deletions and leave its cursor where it was.
        co_return std::nullopt;
    }
}

QCoro::Task<std::optional<qint64>> TarvonetRepository::syncRemove(QString kind, QJsonArray items) {
    const auto keep = weak_from_this().lock();
    // Tested before the identity is asked for, so an empty removal cannot set off a registration,
    // and it answers 0 even on a device without a key.
    if (items.isEmpty()) co_return 0;
    QCoro::Task<std::optional<LinkInfo>> identifying = registeredLink(u"TarvonetRepository.syncRemove"_s);
    const std::optional<LinkInfo> link = co_await std::move(identifying);
    if (!link) co_return std::nullopt;
    QCoro::Task<std::optional<qint64>> sending = removeInSlices(m_api, *link, std::move(kind), std::move(items));
    const std::optional<qint64> removed = co_await std::move(sending);
    co_return removed;
}

QCoro::Task<QStringList> TarvonetRepository::syncPlaylistsFromLinked() {
    const auto keep = weak_from_this().lock();
    QCoro::Task<std::optional<LinkInfo>> identifying = registeredLink(u"TarvonetRepository.syncPlaylistsFromLinked"_s);
    const std::optional<LinkInfo> link = co_await std::move(identifying);
    if (!link) co_return QStringList{};
    try {
        QCoro::Task<QStringList> asking = m_api->syncPlaylists(*link);
        QStringList added = co_await std::move(asking);
        // Blank names go before the emptiness test: a list holding only blanks runs no sync, and
        // "Home" beside a blank leaves one name.
        added.removeAll(QString());
        if (!added.isEmpty()) {
            // False keeps this device's own playlists from being published here. syncNow lets its
            // failures through, so one that fails ends in the catch below and the answer is an
            // empty list although names had arrived.
            QCoro::Task<SyncResult> reconciling = syncNow(false);
            co_await std::move(reconciling);
        }
        co_return added;
    } catch (...) {
        log::caught(u"TarvonetRepository.syncPlaylistsFromLinked");
        co_return QStringList{};
    }
}

} // namespace tarvo::tarvonet

/*
 * Gives this device its identity at the service and wraps the service's requests so that most
 * failures come back as an empty or neutral answer. Requests first go through ensureRegistered,
 * which takes the device key from the secure store or registers, with concurrent callers sharing
 * one run. registeredLink turns a failure or a missing key into nullopt for the methods that need
 * no distinction, while ensureRegistered itself lets exceptions through. The pending run and the
 * back-off times are members changed without a lock here, and their consistency rests on there
 * being no co_await between checking and claiming a run.
 */
#include "data/repositories/TarvonetRepository.h"

#include "core/AsyncWait.h"
#include "core/CrashLog.h"
#include "core/utils/Clock.h"
#include "core/utils/Log.h"
#include "data/device/HardwareId.h"
#include "data/domain/StreamUrl.h"

#include <QCoreApplication>
#include <QNetworkInformation>
#include <QUrl>
#include <QUrlQuery>

#include <exception>

using namespace Qt::StringLiterals;

namespace tarvo::tarvonet {

// One registration in progress. The starter fills link or error before it sets done, and waiters
// read them only after that. Shared ownership lets a waiter still read the result once
// m_registering has been cleared.
struct TarvonetRepository::Registration {
    OneShot done;
    LinkInfo link;
    std::exception_ptr error;
};

namespace {

// Rethrowing is the way to get at the message of a stored exception. A null pointer, or an
// exception not derived from std::exception, gives "unknown".
QString errorText(const std::exception_ptr& error) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return u"unknown"_s;
}

} // namespace

TarvonetRepository::TarvonetRepository(std::shared_ptr<TarvonetApi> api, std::shared_ptr<DeviceRepository> devices,
                                       std::shared_ptr<db::AppDatabase> database, SerialSecureStorage store,
                                       std::shared_ptr<PlaylistRepository> playlists, ServiceEnvironment environment)
    : m_api(std::move(api)), m_devices(std::move(devices)), m_database(std::move(database)), m_store(std::move(store)),
      m_playlists(std::move(playlists)), m_env(std::move(environment)) {
    // Hooks left unset get a default here, so the other methods can call them without a check;
    // calling an empty std::function would throw.
    if (!m_env.appVersion) m_env.appVersion = [] { return QCoreApplication::applicationVersion(); };
    if (!m_env.appBuild) m_env.appBuild = [] { return 0; };
    if (!m_env.connectionKinds) m_env.connectionKinds = [] { return platformConnectionKinds(); };
    if (!m_env.hardwareId) m_env.hardwareId = [] { return HardwareId::get(); };
    if (!m_env.deliveryFailure) m_env.deliveryFailure = [] { return std::optional<QString>(); };
    // A negative figure means unknown, and the heartbeat then leaves the free space out of its
    // report.
    if (!m_env.internalFreeBytes) m_env.internalFreeBytes = [] { return qint64(-1); };
}

TarvonetRepository::~TarvonetRepository() = default;

// Made on first need if the constructor was given none, over the same database and store, and kept
// for later calls.
std::shared_ptr<PlaylistRepository> TarvonetRepository::playlistRepository() {
    if (!m_playlists) m_playlists = std::make_shared<PlaylistRepository>(*m_database, m_store);
    return m_playlists;
}

// Gives nullopt for this device's own playlists and for a bare prefix with nothing after it, so a
// returned id is never empty.
std::optional<QString> TarvonetRepository::serverIdFor(const QString& localId) {
    if (!localId.startsWith(kCopyPrefix) || localId.size() == kCopyPrefix.size()) return std::nullopt;
    return localId.mid(kCopyPrefix.size());
}

// Looks for remains of an address inside a user name or password, as when a query was cut at the
// wrong place: "anna&password=x" matches on both the & and "password=". A single match is enough,
// and apart from the & letter case does not matter.
bool TarvonetRepository::looksMisSplitCred(const QString& text) {
    const QString lower = text.toLower();
    return text.contains(u'&') || lower.contains(u"://") || lower.contains(u"get.php") ||
           lower.contains(u"username=") || lower.contains(u"password=");
}

// The order of preference decides, not the order of the list: wifi and ethernet together give
// ethernet. Other kinds count only when none of the four is present, so bluetooth alone gives
// bluetooth, but bluetooth with none gives none. An empty list means unknown.
std::optional<QString> TarvonetRepository::connectionKindOf(const QStringList& kinds) {
    for (const QString& preferred : {u"ethernet"_s, u"wifi"_s, u"mobile"_s, u"none"_s})
        if (kinds.contains(preferred)) return preferred;
    if (kinds.isEmpty()) return std::nullopt;
    return kinds.first();
}

QStringList TarvonetRepository::platformConnectionKinds() {
    // Loading the backend is attempted once per process. If it gives no instance, later calls
    // return an empty list without trying again.
    static bool tried = false;
    if (!tried) {
        tried = true;
        QNetworkInformation::loadDefaultBackend();
    }
    const QNetworkInformation* info = QNetworkInformation::instance();
    if (!info) return {};
    // Asked before the medium, so a disconnected device reports none even if a medium is still
    // named.
    if (info->reachability() == QNetworkInformation::Reachability::Disconnected) return {u"none"_s};
    switch (info->transportMedium()) {
    case QNetworkInformation::TransportMedium::Ethernet: return {u"ethernet"_s};
    case QNetworkInformation::TransportMedium::WiFi: return {u"wifi"_s};
    case QNetworkInformation::TransportMedium::Cellular: return {u"mobile"_s};
    case QNetworkInformation::TransportMedium::Bluetooth: return {u"bluetooth"_s};
    default: return {};
    }
}

// A hook that throws only makes the kind unknown, so registration and the heartbeat go on without
// it.
std::optional<QString> TarvonetRepository::connectionKind() const {
    try {
        return connectionKindOf(m_env.connectionKinds());
    } catch (...) {
        log::caught(u"TarvonetRepository.connType");
        return std::nullopt;
    }
}

// With a stored key this returns without touching the network. Otherwise the caller starts a
// registration or joins the one running. The returned link may have an empty key, so callers must
// check registered() before using it; a failed registration is thrown.
QCoro::Task<LinkInfo> TarvonetRepository::ensureRegistered() {
    const auto keep = weak_from_this().lock();
    QCoro::Task<QString> identifying = m_devices->getOrCreateRawId();
    const QString deviceId = co_await std::move(identifying);
    QCoro::Task<std::optional<QString>> reading = m_store.read(kDeviceKeyKey);
    const std::optional<QString> stored = co_await std::move(reading);
    if (stored && !stored->isEmpty()) co_return LinkInfo{deviceId, *stored};

    // From this read until m_registering is set there is no co_await, so of several callers on one
    // thread only the first starts a run and the others find it.
    std::shared_ptr<Registration> run = m_registering;
    // The wait applies only after an answer without a key. An exception does not set it, so the
    // next call after a failed request may try at once. The monotonic clock keeps changes of the
    // system time from shortening or stretching it.
    if (!run) {
        // The service gave no key lately: asking again on every call would only load it.
        if (Clock::instance().monotonicMs() < m_registerNotBeforeMs) co_return LinkInfo{deviceId, QString()};
        run = std::make_shared<Registration>();
        m_registering = run;
        try {
            QCoro::Task<LinkInfo> registering = registerOnce(deviceId);
            run->link = co_await std::move(registering);
            if (run->link.deviceKey.isEmpty()) {
                // The wait doubles up to the cap: with a first wait of 10 s and a cap of 60 s, for
                // example, it would run 10, 20, 40, 60, 60. A received key puts it back to zero.
                m_backoffMs = m_backoffMs == 0 ? kEmptyKeyBackoffMs : std::min(m_backoffMs * 2, kEmptyKeyBackoffMaxMs);
                m_registerNotBeforeMs = Clock::instance().monotonicMs() + m_backoffMs;
                log::line(u"TARVONET",
                          {{u"register", u"no key"_s}, {u"retry_in_s", QString::number(m_backoffMs / 1000)}});
            } else {
                m_backoffMs = 0;
                m_registerNotBeforeMs = 0;
            }
        } catch (...) {
            // Kept instead of thrown here, because the run must first be cleared and the waiters
            // woken.
            run->error = std::current_exception();
        }
        // Cleared before the waiters are woken, so a caller arriving from now on reads the stored
        // key or starts afresh instead of joining a finished run.
        if (m_registering == run) m_registering.reset();
        // Reached after success and failure alike; without it the waiters would never resume.
        run->done.set();
    } else if (!run->done.isSet()) {
        co_await run->done;
    }
    // The starter and the waiters share this ending, so all of them get the same link or the same
    // exception.
    if (run->error) std::rethrow_exception(run->error);
    LinkInfo link = run->link;
    co_return link;
}

// Called by ensureRegistered for one run at a time. Unknown connection and hardware values are
// sent as empty text.
QCoro::Task<LinkInfo> TarvonetRepository::registerOnce(QString deviceId) {
    const std::optional<QString> connection = connectionKind();
    const std::optional<QString> hardware = m_env.hardwareId();
    QCoro::Task<RegisterResponse> registering = m_api->registerDevice(
        deviceId, m_env.appVersion(), connection.value_or(QString()), hardware.value_or(QString()));
    const RegisterResponse answer = co_await std::move(registering);
    // An empty key is not stored but returned, which starts the back-off. The write is awaited, so
    // the key can be read back once the run ends; if the write throws, the whole registration
    // counts as failed.
    if (!answer.deviceKey.isEmpty()) {
        QCoro::Task<> writing = m_store.write(kDeviceKeyKey, answer.deviceKey);
        co_await std::move(writing);
    }
    co_return LinkInfo{deviceId, answer.deviceKey};
}

// For callers that treat "failed" and "no key" alike. It holds no reference to the repository
// itself: the calling coroutine does so while it awaits this one. The text passed in names the
// caller in the log.
QCoro::Task<std::optional<LinkInfo>> TarvonetRepository::registeredLink(QString where) {
    try {
        QCoro::Task<LinkInfo> identifying = ensureRegistered();
        LinkInfo link = co_await std::move(identifying);
        if (!link.registered()) co_return std::nullopt;
        co_return link;
    } catch (...) {
        log::caught(where);
        co_return std::nullopt;
    }
}

// An empty list may mean no linked devices, no key or a failed request; the caller cannot tell
// which.
QCoro::Task<QList<LinkedDevice>> TarvonetRepository::deviceLinkList() {
    const auto keep = weak_from_this().lock();
    QCoro::Task<std::optional<LinkInfo>> identifying = registeredLink(u"TarvonetRepository.deviceLinkList"_s);
    const std::optional<LinkInfo> link = co_await std::move(identifying);
    if (!link) co_return QList<LinkedDevice>{};
    try {
        QCoro::Task<QList<LinkedDevice>> asking = m_api->linkList(*link);
        QList<LinkedDevice> devices = co_await std::move(asking);
        co_return devices;
    } catch (...) {
        log::caught(u"TarvonetRepository.deviceLinkList");
        co_return QList<LinkedDevice>{};
    }
}

// Uses ensureRegistered directly, unlike its neighbours, so that the log can tell a failed
// registration from a missing key.
QCoro::Task<QList<RemoteHistoryRow>> TarvonetRepository::pullHistory() {
    const auto keep = weak_from_this().lock();
    std::optional<LinkInfo> link;
    try {
        QCoro::Task<LinkInfo> identifying = ensureRegistered();
        link = co_await std::move(identifying);
    } catch (...) {
        log::line(u"XHIST", u"pull FAILED: "_s + errorText(std::current_exception()));
        co_return QList<RemoteHistoryRow>{};
    }
    if (!link->registered()) {
        log::line(u"XHIST", u"pull skipped - not registered (no device key)"_s);
        co_return QList<RemoteHistoryRow>{};
    }
    try {
        QCoro::Task<QList<RemoteHistoryRow>> pulling = m_api->pullHistory(*link);
        QList<RemoteHistoryRow> rows = co_await std::move(pulling);
        log::line(u"XHIST", u"pulled %1 row(s) as %2"_s.arg(rows.size()).arg(link->deviceId));
        co_return rows;
    } catch (...) {
        log::line(u"XHIST", u"pull FAILED: "_s + errorText(std::current_exception()));
        co_return QList<RemoteHistoryRow>{};
    }
}

QCoro::Task<qint64> TarvonetRepository::pushHistory(QList<HistoryPushRow> rows) {
    const auto keep = weak_from_this().lock();
    // Checked first, so a push with nothing in it does not set off a registration.
    if (rows.isEmpty()) co_return 0;
    QCoro::Task<std::optional<LinkInfo>> identifying = registeredLink(u"TarvonetRepository.pushHistory"_s);
    const std::optional<LinkInfo> link = co_await std::move(identifying);
    if (!link) co_return 0;
    try {
        QCoro::Task<qint64> pushing = m_api->pushHistory(*link, std::move(rows));
        co_return co_await std::move(pushing);
    } catch (...) {
        log::caught(u"TarvonetRepository.pushHistory");
        co_return 0;
    }
}

// For callers that need no distinction: a probe that failed reads as a default LineBusy. Those
// that must know of the failure use probeLine.
QCoro::Task<LineBusy> TarvonetRepository::lineBusy(QString playlistId, bool probing, bool recovering) {
    QCoro::Task<std::optional<LineBusy>> asking = probeLine(std::move(playlistId), probing, recovering);
    const std::optional<LineBusy> line = co_await std::move(asking);
    co_return line.value_or(LineBusy{});
}

// Only an exception while asking gives nullopt. A public line and a device without a key both give
// a default LineBusy, which counts as an answer.
QCoro::Task<std::optional<LineBusy>> TarvonetRepository::probeLine(QString playlistId, bool probing, bool recovering) {
    const auto keep = weak_from_this().lock();
    QCoro::Task<bool> checking = activePlaylistIsCredentialless(playlistId);
    const bool publicLine = co_await std::move(checking);
    // A playlist without a login has no account line to ask about, so neither a key nor a request
    // is needed.
    if (publicLine) co_return LineBusy{};
    try {
        QCoro::Task<std::optional<LinkInfo>> identifying = registeredLink(u"TarvonetRepository.lineBusy"_s);
        const std::optional<LinkInfo> link = co_await std::move(identifying);
        if (!link) co_return LineBusy{};
        std::optional<QString> lineKey;
        // A blank id skips the lookup, and the request then goes out with an empty line key, as it
        // does when the playlist has none.
        if (!playlistId.trimmed().isEmpty()) {
            QCoro::Task<std::optional<QString>> keying = playlistRepository()->lineKeyOf(playlistId.trimmed());
            lineKey = co_await std::move(keying);
        }
        QCoro::Task<LineBusy> asking = m_api->lineBusy(*link, lineKey.value_or(QString()), probing, recovering);
        co_return co_await std::move(asking);
    } catch (...) {
        log::caught(u"TarvonetRepository.lineBusy");
        co_return std::nullopt;
    }
}

// Judges the requested playlist as well as the active one, depending on what playlistToAskAbout
// picks. It answers true only for an address that plainly is a playlist file without a user name;
// every doubt or failure gives false, so that the service is still asked.
QCoro::Task<bool> TarvonetRepository::activePlaylistIsCredentialless(QString requestedId) {
    const auto keep = weak_from_this().lock();
    try {
        QCoro::Task<std::vector<db::Playlist>> listing = m_database->allPlaylists();
        const std::vector<db::Playlist> all = co_await std::move(listing);
        if (all.empty()) co_return false;
        QStringList ids;
        std::optional<QString> activeId;
        for (const db::Playlist& p : all) {
            ids.append(p.id);
            if (p.isActive && !activeId) activeId = p.id;
        }
        const std::optional<QString> chosen = playlistToAskAbout(
            activeId, ids, requestedId.isEmpty() ? std::nullopt : std::optional(requestedId));
        // The first playlist stands in when nothing was chosen or the chosen id is not in the
        // list. The list is known not to be empty here.
        const db::Playlist* playlist = &all.front();
        for (const db::Playlist& p : all)
            if (chosen && p.id == *chosen) playlist = &p;
        QCoro::Task<std::optional<QString>> reading = m_store.read(PlaylistRepository::secretKey(playlist->id));
        const std::optional<QString> secret = co_await std::move(reading);
        if (!secret || secret->isEmpty()) co_return false;
        const std::optional<XtreamCreds> creds = XtreamCreds::fromJson(*secret);
        // A stored user name settles it: the playlist has a login, whatever its address looks
        // like.
        if (!creds || !creds->username.trimmed().isEmpty()) co_return false;
        const QString address = creds->m3uUrl.value_or(QString()).trimmed();
        if (address.isEmpty()) co_return false;
        const QUrl url(address, QUrl::StrictMode);
        if (!url.isValid()) co_return false;
        // A user name may also sit in the query. An address ending in list.m3u?token=1 passes this
        // check, while one with ?Username=anna does not, since names are compared in lower case.
        for (const auto& [name, value] : QUrlQuery(url).queryItems()) {
            const QString lower = name.toLower();
            if (lower == u"username" || lower == u"user") co_return false;
        }
        // Only the path is looked at, so a query such as ?file=x.m3u does not make an address a
        // playlist file.
        const QString path = url.path().toLower();
        co_return path.endsWith(u".m3u") || path.endsWith(u".m3u8");
    } catch (...) {
        log::caught(u"TarvonetRepository.activePlaylistIsCredentialless");
        co_return false;
    }
}

// Without a key or after a failed request the result is a default status, not an error.
QCoro::Task<ServicePlaylistStatus> TarvonetRepository::playlistStatus(bool force) {
    const auto keep = weak_from_this().lock();
    QCoro::Task<std::optional<LinkInfo>> identifying = registeredLink(u"TarvonetRepository.playlistStatus"_s);
    const std::optional<LinkInfo> link = co_await std::move(identifying);
    if (!link) co_return ServicePlaylistStatus{};
    try {
        QCoro::Task<ServicePlaylistStatus> asking = m_api->playlistStatus(*link, force);
        co_return co_await std::move(asking);
    } catch (...) {
        log::caught(u"TarvonetRepository.playlistStatus");
        co_return ServicePlaylistStatus{};
    }
}

// Here nullopt keeps "no state could be fetched" apart from a state that was fetched and is empty.
QCoro::Task<std::optional<RemoteSyncState>> TarvonetRepository::syncPullState() {
    const auto keep = weak_from_this().lock();
    QCoro::Task<std::optional<LinkInfo>> identifying = registeredLink(u"TarvonetRepository.syncPullState"_s);
    const std::optional<LinkInfo> link = co_await std::move(identifying);
    if (!link) co_return std::nullopt;
    try {
        QCoro::Task<RemoteSyncState> pulling = m_api->syncPull(*link);
        co_return co_await std::move(pulling);
    } catch (...) {
        log::caught(u"TarvonetRepository.syncPullState");
        co_return std::nullopt;
    }
}

// Zero also stands for no key and for a failed request.
QCoro::Task<int> TarvonetRepository::pushPlaylistStyles(QMap<QString, PlaylistStyle> styles) {
    const auto keep = weak_from_this().lock();
    QCoro::Task<std::optional<LinkInfo>> identifying = registeredLink(u"TarvonetRepository.pushPlaylistStyles"_s);
    const std::optional<LinkInfo> link = co_await std::move(identifying);
    if (!link) co_return 0;
    try {
        QCoro::Task<int> pushing = m_api->pushPlaylistStyles(*link, std::move(styles));
        co_return co_await std::move(pushing);
    } catch (...) {
        log::caught(u"TarvonetRepository.pushPlaylistStyles");
        co_return 0;
    }
}

// A failed request goes to captureSilent, whereas a failed registration has already been logged by
// registeredLink. Both give an empty list.
QCoro::Task<FriendList> TarvonetRepository::friendsList() {
    const auto keep = weak_from_this().lock();
    QCoro::Task<std::optional<LinkInfo>> identifying = registeredLink(u"TarvonetRepository.friendsList"_s);
    const std::optional<LinkInfo> link = co_await std::move(identifying);
    if (!link) co_return FriendList{};
    try {
        QCoro::Task<FriendList> asking = m_api->friendsList(*link);
        co_return co_await std::move(asking);
    } catch (...) {
        captureSilent(errorText(std::current_exception()), QString(), u"friends list"_s);
        co_return FriendList{};
    }
}

// Folds "no answer" into an empty inbox; callers that must not mistake one for the other use
// shareInboxIfAnswered.
QCoro::Task<ShareInbox> TarvonetRepository::shareInbox() {
    QCoro::Task<std::optional<ShareInbox>> asking = shareInboxIfAnswered();
    const std::optional<ShareInbox> inbox = co_await std::move(asking);
    co_return inbox.value_or(ShareInbox{});
}

// Besides a missing key and an exception, nullopt can come from the request itself, and it is
// passed on unchanged.
QCoro::Task<std::optional<ShareInbox>> TarvonetRepository::shareInboxIfAnswered() {
    const auto keep = weak_from_this().lock();
    QCoro::Task<std::optional<LinkInfo>> identifying = registeredLink(u"TarvonetRepository.shareInbox"_s);
    const std::optional<LinkInfo> link = co_await std::move(identifying);
    if (!link) co_return std::nullopt;
    try {
        QCoro::Task<std::optional<ShareInbox>> asking = m_api->shareInboxIfAnswered(*link);
        std::optional<ShareInbox> inbox = co_await std::move(asking);
        co_return inbox;
    } catch (...) {
        captureSilent(errorText(std::current_exception()), QString(), u"friends share_inbox"_s);
        co_return std::nullopt;
    }
}

} // namespace tarvo::tarvonet

#pragma once

// The program's one gateway to the maker's service. Every operation first obtains this device's
// identity (registering it the first time a key is needed), then calls the client and decides
// what a failure becomes: almost every operation answers a neutral value, so no screen or
// background task breaks while the service is out of reach. Registration and the account sync
// let their failures through.

#include "core/SecureStorage.h"
#include "data/api/TarvonetApi.h"
#include "data/database/AppDatabase.h"
#include "data/device/DeviceRepository.h"
#include "data/repositories/PlaylistRepository.h"
#include "data/repositories/ServiceSeams.h"

#include <QCoroTask>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace tarvo::tarvonet {

// The secure-store entries of this repository.
inline const QString kDeviceKeyKey = QStringLiteral("tarvonet_device_key");
inline const QString kDeletedPlaylistsKey = QStringLiteral("tarvonet_deleted_playlists");
// Local copies of the account's playlists carry this prefix and the service's playlist id.
inline const QString kCopyPrefix = QStringLiteral("tarvonet-");

struct SyncResult {
    bool linked{false};
    std::optional<qint64> deviceLimit;
    QList<Playlist> playlists;
};

// What the device reports besides the caller's inputs; each part can be replaced (tests, the
// app's build facts). Unset parts take the platform's.
struct ServiceEnvironment {
    std::function<QString()> appVersion;
    std::function<int()> appBuild;
    // The platform's connection kinds as one word each ("ethernet", "wifi", "mobile", "none"…).
    std::function<QStringList()> connectionKinds;
    std::function<std::optional<QString>()> hardwareId;
    // The last stream-delivery failure text, none after a successful probe.
    std::function<std::optional<QString>()> deliveryFailure;
    // Free internal storage in bytes; negative when unknown (always on the PC).
    std::function<qint64()> internalFreeBytes;
};

// The inputs of one presence report, all optional.
struct HeartbeatInputs {
    std::optional<QString> watching;
    QString recording;
    QString screen;
    QString playlist;
    QString lineKey;
    QString lineScope;
    QString recordingLineKey;
    QStringList recordingLineKeys;
    qint64 playlistExpires{0};
    QString playlistHealth;
    QString probeError;
    std::optional<qint64> downKbps;
    std::optional<qint64> rttMs;
};

// Made shared (as its cell makes it), each operation keeps it alive until its answer is in, so a
// container torn down meanwhile leaves no call running on a gone repository.
class TarvonetRepository final : public PlaylistStatusService, public std::enable_shared_from_this<TarvonetRepository> {
public:
    // While the service answers a registration without a key, the next one waits this long,
    // doubling up to the longest wait; a key, or a failure, ends the back-off.
    static constexpr qint64 kEmptyKeyBackoffMs = 60'000;
    static constexpr qint64 kEmptyKeyBackoffMaxMs = 3'600'000;
    static constexpr int kShareInboxLimit = 60;

    TarvonetRepository(std::shared_ptr<TarvonetApi> api, std::shared_ptr<DeviceRepository> devices,
                       std::shared_ptr<db::AppDatabase> database, SerialSecureStorage store,
                       std::shared_ptr<PlaylistRepository> playlists = {}, ServiceEnvironment environment = {});
    ~TarvonetRepository() override;
    TarvonetRepository(const TarvonetRepository&) = delete;
    TarvonetRepository& operator=(const TarvonetRepository&) = delete;

    // This device's identity; registers once when no key is stored (concurrent callers share the
    // one registration). The key may be empty: the service gave none. Failures pass.
    QCoro::Task<LinkInfo> ensureRegistered();

    // The neutral wrappers: never fail; an empty key or any failure gives the empty value.
    QCoro::Task<QList<LinkedDevice>> deviceLinkList();
    QCoro::Task<QList<RemoteHistoryRow>> pullHistory();
    QCoro::Task<qint64> pushHistory(QList<HistoryPushRow> rows);
    QCoro::Task<LineBusy> lineBusy(QString playlistId, bool probing = false, bool recovering = false);
    QCoro::Task<ServicePlaylistStatus> playlistStatus(bool force) override;
    QCoro::Task<std::optional<RemoteSyncState>> syncPullState();
    QCoro::Task<int> pushPlaylistStyles(QMap<QString, PlaylistStyle> styles);
    QCoro::Task<FriendList> friendsList();
    QCoro::Task<ShareInbox> shareInbox();
    // The inbox, none when it could not be had (no key, a failure, an answer not "ok"), so a
    // caller can keep what it showed before instead of an empty inbox.
    QCoro::Task<std::optional<ShareInbox>> shareInboxIfAnswered();

    // Whether the playlist to ask about (the requested one, else the active one, else the first)
    // is a public M3U address needing no login: no line to coordinate. Any failure gives false.
    QCoro::Task<bool> activePlaylistIsCredentialless(QString requestedId);

    // The account's playlists: fetched, reconciled into local copies, and (with `push`) this
    // device's own playlists published without waiting. Failures pass.
    QCoro::Task<SyncResult> syncNow(bool push = true);
    QCoro::Task<> reconcileServerPlaylists(QList<Playlist> playlists);

    // One presence report; true when the service asked for a speed test. Never fails.
    QCoro::Task<bool> heartbeat(HeartbeatInputs inputs);

    // Sync state, removals, devices and the account's playlists. Neutral values as each says;
    // renameThisDevice, deleteAllData and checkPlaylistPin pass their failures on.
    QCoro::Task<std::optional<qint64>> syncStamp();
    QCoro::Task<bool> syncPushState(QJsonObject state);
    // The linked devices' playlists taken over here; when any came, the account sync runs first.
    QCoro::Task<QStringList> syncPlaylistsFromLinked();
    // Slices of 200, all or none (none when any slice failed, or without a key); no items: 0.
    QCoro::Task<std::optional<qint64>> syncRemove(QString kind, QJsonArray items);
    QCoro::Task<std::optional<DeletionPage>> syncDeletions(qint64 cursor);
    QCoro::Task<QList<AccountDevice>> accountDevices();
    // The name the service stored (kept as this device's name, an empty one too), or none
    // without a key or when the service refused.
    QCoro::Task<std::optional<QString>> renameThisDevice(QString name);
    // The service forgot the device: its key goes too, so the next call registers anew.
    QCoro::Task<bool> deleteAllData();
    struct PlaylistEdit {
        QString name;
        std::optional<QString> serverUrl;
        std::optional<QString> username;
        std::optional<QString> password;
        std::optional<QString> m3uUrl;
        std::optional<QString> epgUrl;
        QString pin;
    };
    // A service copy's edit goes to the account; other playlists send nothing.
    QCoro::Task<> pushPlaylistEdit(QString localId, PlaylistEdit edit);
    // The playlist is tombstoned here (that failure passes), then deleted on the account.
    QCoro::Task<> forgetPlaylist(QString localId, QString pin = {});
    QCoro::Task<PinCheck> checkPlaylistPin(QString localId, QString pin = {});
    QCoro::Task<bool> setPlaylistEnabledHere(QString playlistId, bool enabled);
    QCoro::Task<QList<LibraryEntry>> accountLibrary();

    // Device links, lines, recordings and feeds.
    // Failures pass (the linking page shows them); none without a key.
    QCoro::Task<std::optional<LinkCode>> deviceLinkCode(bool rotate = false);
    // The other device's name; a refused claim (or no key) throws LinkFailure.
    QCoro::Task<QString> deviceLinkClaim(QString code, QString pin);
    QCoro::Task<bool> deviceUnlink(QString otherDeviceId);
    QCoro::Task<SwitchRequest> switchRequest();
    QCoro::Task<qint64> stopOtherRecordings();
    // Probes the line every 700 ms until no other device records on it (true), for at most 14 s
    // or until a probe fails (false).
    static constexpr qint64 kRecorderStopWaitMs = 14'000;
    static constexpr qint64 kRecorderStopProbeMs = 700;
    QCoro::Task<bool> waitForRecordersToStop(QString playlistId);
    QCoro::Task<RecordingOrders> recordingStopOrdered();
    // A film being played, its title trimmed; a blank title is not reported.
    QCoro::Task<> reportPlay(QString title);
    // The most played films of the panel; no identity; any failure gives none.
    QCoro::Task<QStringList> trendingTitles(std::optional<QString> panel);

    // Friends and shares: never fail; an empty key, an answer whose "ok" is not true or any
    // failure gives the operation's empty value.
    QCoro::Task<qint64> shareContent(ShareContent content, QStringList codes, QString note);
    QCoro::Task<QList<SentShare>> sentShares();
    QCoro::Task<> reportShareOpened(qint64 id);
    QCoro::Task<> deleteShare(qint64 id);
    QCoro::Task<> markSharesSeen(QList<qint64> ids);
    QCoro::Task<std::optional<FriendLookup>> lookupFriend(QString code);
    QCoro::Task<std::optional<QString>> requestFriend(QString code, std::optional<QString> alias,
                                                      std::optional<QString> nickname);
    QCoro::Task<bool> respondFriend(QString code, bool accept, std::optional<QString> alias = std::nullopt,
                                    std::optional<QString> nickname = std::nullopt);
    QCoro::Task<bool> removeFriend(QString code);
    QCoro::Task<bool> setFriendNames(QString code, QString alias, QString nickname);
    QCoro::Task<std::optional<FriendProfile>> myFriendProfile();
    QCoro::Task<std::optional<FriendProfile>> setFriendName(QString name);

    // Asked before a reconcile makes a service copy the active playlist: a copy that the service
    // adds never takes over while the user is watching (the next reconcile activates it).
    void setMayActivate(std::function<bool()> mayActivate) { m_mayActivate = std::move(mayActivate); }

    [[nodiscard]] static QString localIdFor(const QString& serviceId) { return kCopyPrefix + serviceId; }
    [[nodiscard]] static std::optional<QString> serverIdFor(const QString& localId);
    // Whether a credential looks like a piece of an address rather than a user name or password.
    [[nodiscard]] static bool looksMisSplitCred(const QString& text);
    // The first of "ethernet", "wifi", "mobile", "none" present, else the first kind, else none.
    [[nodiscard]] static std::optional<QString> connectionKindOf(const QStringList& kinds);
    // The platform's current connection kinds (empty when the platform tells nothing).
    [[nodiscard]] static QStringList platformConnectionKinds();

private:
    struct Registration;
    QCoro::Task<LinkInfo> registerOnce(QString deviceId);
    // Identity for a neutral wrapper: none on any failure or without a key.
    QCoro::Task<std::optional<LinkInfo>> registeredLink(QString where);
    QCoro::Task<QSet<QString>> tombstones();
    QCoro::Task<> pushLocalPlaylists(LinkInfo link);
    QCoro::Task<> applyHeartbeatAnswer(QJsonObject answer);
    // The line probe behind lineBusy: none when it failed.
    QCoro::Task<std::optional<LineBusy>> probeLine(QString playlistId, bool probing, bool recovering);
    // Identity, then the call; none without a key, failures recorded under `tag` and swallowed.
    template <typename T>
    QCoro::Task<std::optional<T>> quietly(QString tag, std::function<QCoro::Task<T>(LinkInfo)> call);

    [[nodiscard]] std::optional<QString> connectionKind() const;
    std::shared_ptr<PlaylistRepository> playlistRepository();

    std::shared_ptr<TarvonetApi> m_api;
    std::shared_ptr<DeviceRepository> m_devices;
    std::shared_ptr<db::AppDatabase> m_database;
    SerialSecureStorage m_store;
    std::shared_ptr<PlaylistRepository> m_playlists;
    ServiceEnvironment m_env;
    std::function<bool()> m_mayActivate;
    std::shared_ptr<Registration> m_registering;
    // The empty-key back-off: no new registration before this monotonic time.
    qint64 m_registerNotBeforeMs{0};
    qint64 m_backoffMs{0};
};

} // namespace tarvo::tarvonet

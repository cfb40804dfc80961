#pragma once

// The one client of the maker's web service: one method per operation, each building one
// request, sending it and reading the answer. It keeps no state but its HTTP client and never
// looks the identity up itself: callers pass the device's LinkInfo. Failures pass to the caller
// unless a method says otherwise; nothing is retried.
//
// The device key never travels in an address: where a request has a body the identity leads
// it, and the one GET that needs the key sends it in the X-Device-Key header. Provider
// passwords and playlist PINs go only over TLS (or plain HTTP to this machine).

#include "data/api/TarvonetFriendRecords.h"
#include "data/api/TarvonetRecords.h"
#include "data/api/TarvonetTransport.h"

#include <QCoroTask>
#include <QHash>
#include <QJsonArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace tarvo::tarvonet {

// The platform name the service knows this build by.
inline const QString kPlatform = QStringLiteral("windows");

class TarvonetApi {
public:
    static constexpr int kMaxLogoChannels = 400;
    static constexpr int kTopTitlesLimit = 30;
    static constexpr int kShareListLimit = 60;
    static constexpr int kDefaultGuideHours = 48;

    // `baseUrl` empty: the service's address (serviceBaseUrl()) at each request.
    explicit TarvonetApi(QString baseUrl = {}, Timeouts timeouts = {});

    // Account, devices and playlists.
    QCoro::Task<RegisterResponse> registerDevice(QString deviceId, QString appVersion, QString connection,
                                                 QString hardwareId);
    QCoro::Task<SyncResponse> sync(LinkInfo link);
    QCoro::Task<int> pushPlaylists(LinkInfo link, QJsonArray playlists);
    QCoro::Task<> updatePlaylist(LinkInfo link, qint64 id, QString name, std::optional<QString> serverUrl,
                                 std::optional<QString> username, std::optional<QString> password,
                                 std::optional<QString> m3uUrl, std::optional<QString> epgUrl, QString pin);
    QCoro::Task<> deletePlaylist(LinkInfo link, qint64 id, QString pin);
    // 403: (ok false, protected true); 404: (ok true, protected false).
    QCoro::Task<PinCheck> checkPlaylistPin(LinkInfo link, QString id, QString pin);
    QCoro::Task<> setDevicePlaylists(LinkInfo link, QList<qint64> playlistIds);
    QCoro::Task<ServicePlaylistStatus> playlistStatus(LinkInfo link, bool force);
    QCoro::Task<QList<LinkedDevice>> linkList(LinkInfo link);
    QCoro::Task<std::optional<LinkCode>> linkCode(LinkInfo link, bool rotate);
    // The claimed device's name; a refused claim throws LinkFailure.
    QCoro::Task<QString> linkClaim(LinkInfo link, QString code, QString pin);
    QCoro::Task<bool> linkRemove(LinkInfo link, QString otherDeviceId);
    QCoro::Task<QList<AccountDevice>> accountDevices(LinkInfo link);
    QCoro::Task<std::optional<QString>> renameDevice(LinkInfo link, QString name);
    // A request error gives false.
    QCoro::Task<bool> deleteDevice(LinkInfo link);

    // Sync state, removals and history.
    QCoro::Task<std::optional<qint64>> syncStamp(LinkInfo link);
    QCoro::Task<RemoteSyncState> syncPull(LinkInfo link);
    QCoro::Task<bool> syncPush(LinkInfo link, QJsonObject state);
    QCoro::Task<int> pushPlaylistStyles(LinkInfo link, QMap<QString, PlaylistStyle> styles);
    QCoro::Task<QStringList> syncPlaylists(LinkInfo link);
    QCoro::Task<qint64> syncRemove(LinkInfo link, QString kind, QJsonArray items);
    QCoro::Task<DeletionPage> syncDeletions(LinkInfo link, qint64 cursor);
    QCoro::Task<QList<RemoteHistoryRow>> pullHistory(LinkInfo link);
    QCoro::Task<qint64> pushHistory(LinkInfo link, QList<HistoryPushRow> rows);

    // Lines and recordings.
    QCoro::Task<LineBusy> lineBusy(LinkInfo link, QString lineKey, bool probing, bool recovering);
    QCoro::Task<SwitchRequest> switchRequest(LinkInfo link);
    // Every failure gives 0.
    QCoro::Task<qint64> stopOtherRecordings(LinkInfo link);
    // Every failure gives no lines and no stop order.
    QCoro::Task<RecordingOrders> recordingStopOrdered(LinkInfo link);

    // Friends: the raw call, then one method per operation. An answer whose "ok" is not true
    // gives the operation's empty value.
    QCoro::Task<QJsonObject> friends(LinkInfo link, Fields fields);
    QCoro::Task<FriendList> friendsList(LinkInfo link);
    QCoro::Task<std::optional<FriendLookup>> lookupFriend(LinkInfo link, QString code);
    QCoro::Task<std::optional<QString>> requestFriend(LinkInfo link, QString code, std::optional<QString> alias,
                                                      std::optional<QString> nickname);
    QCoro::Task<bool> respondFriend(LinkInfo link, QString code, bool accept, std::optional<QString> alias,
                                    std::optional<QString> nickname);
    QCoro::Task<bool> removeFriend(LinkInfo link, QString code);
    QCoro::Task<bool> setFriendNames(LinkInfo link, QString code, QString alias, QString nickname);
    QCoro::Task<std::optional<FriendProfile>> myFriendProfile(LinkInfo link);
    QCoro::Task<std::optional<FriendProfile>> setFriendName(LinkInfo link, QString name);
    // No codes: nothing sent, 0.
    QCoro::Task<qint64> shareContent(LinkInfo link, ShareContent content, QStringList codes, QString note);
    QCoro::Task<ShareInbox> shareInbox(LinkInfo link);
    // The same, none when the answer's "ok" is not true: a failed call, not an empty inbox.
    QCoro::Task<std::optional<ShareInbox>> shareInboxIfAnswered(LinkInfo link);
    QCoro::Task<QList<SentShare>> sentShares(LinkInfo link);
    // Ids of 0 or less: nothing sent.
    QCoro::Task<> reportShareOpened(LinkInfo link, qint64 id);
    QCoro::Task<> deleteShare(LinkInfo link, qint64 id);
    QCoro::Task<> markSharesSeen(LinkInfo link, QList<qint64> ids);

    // Presence: one report; the answer as it came, with where it came from.
    QCoro::Task<HeartbeatAnswer> heartbeat(LinkInfo link, HeartbeatReport report);
    // The report's fields in the order the service reads them.
    [[nodiscard]] static Fields heartbeatFields(const LinkInfo& link, const HeartbeatReport& report);

    // Feeds.
    QCoro::Task<> reportPlay(LinkInfo link, QString title);
    // No identity. The titles trimmed, blanks dropped, in the service's order.
    QCoro::Task<QStringList> topTitles(std::optional<QString> panel);
    // The programme objects by "sid"; no channels: nothing sent.
    QCoro::Task<QHash<QString, QJsonArray>> pooledEpg(LinkInfo link, QList<PooledChannel> channels,
                                                      int hours = kDefaultGuideHours);
    // No identity; at most 400 channels; every failure gives an empty map.
    QCoro::Task<QHash<QString, ChannelLogo>> channelLogos(QList<ChannelLogoRequest> channels);
    // The same, with none for a request that failed (so "no logo" and "not answered" differ).
    QCoro::Task<std::optional<QHash<QString, ChannelLogo>>> askChannelLogos(QList<ChannelLogoRequest> channels);

    // The readers of the answers above that tests and callers share.
    [[nodiscard]] static QStringList titlesOf(const QJsonObject& answer);
    [[nodiscard]] static RemoteSyncState remoteSyncStateOf(const QJsonObject& answer);

    [[nodiscard]] QString addressOf(const QString& name) const;

private:
    enum class Secret { none, carried };
    // POST of `fields` to /api/<name>.php; the decoded answer through asMap.
    QCoro::Task<QJsonObject> post(QString name, Fields fields, Secret secret = Secret::none);
    QCoro::Task<QJsonObject> get(QString name, Fields query, QByteArray deviceKey = {});

    QString m_baseUrl;
    std::unique_ptr<Transport> m_transport;
};

// The identity that leads a request's fields.
[[nodiscard]] Fields identityFields(const LinkInfo& link);

// Sends a removal in consecutive slices of at most 200 items, one request after the other, and
// adds the counts. All or nothing: none when any slice fails (the caller keeps the whole kind and
// sends it again, which the service accepts), 0 for no items, none without a device key.
inline constexpr int kRemoveSlice = 200;
QCoro::Task<std::optional<qint64>> removeInSlices(std::shared_ptr<TarvonetApi> api, LinkInfo link, QString kind,
                                                  QJsonArray items);

} // namespace tarvo::tarvonet

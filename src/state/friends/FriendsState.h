#pragma once

// The app-wide friends and sharing state: the friend list and the user's friend profile, the
// received shares (kept in the preferences too, so something shows before the service answers),
// the shares the user sent, both split by kind with their unseen counts, and the shared channels
// found among the channels of the user's own active playlist. A share carries identity, never a
// stream: each channel is looked up by its title and remembered per playlist (7 days for a
// found channel, 2 hours for one not found).

#include "data/api/TarvonetFriendRecords.h"
#include "data/models/LiveChannel.h"
#include "state/cells/Cell.h"
#include "state/live/LiveListSeams.h"
#include "state/notifications/NotificationBadge.h"
#include "state/shares/ShareCells.h"
#include "state/shares/SharedItems.h"
#include "state/vod/VodTabSeams.h"

#include <QCoroTask>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

namespace tarvo::tarvonet {
class TarvonetRepository;
}

namespace tarvo::state {

// The preference holding the last inbox ({"shares": [...], "unseen": n}).
inline const QString kShareInboxCacheKey = QStringLiteral("share_inbox_cache_v1");
// The per-playlist memory of shared channels looked up by title.
[[nodiscard]] QString shareResolveCacheKey(const QString& playlistId);
inline constexpr qint64 kShareHitKeepMs = 7LL * 24 * 3600 * 1000;
inline constexpr qint64 kShareMissKeepMs = 2LL * 3600 * 1000;
// Channel look-ups that run together (one at a time on a low-memory device).
inline constexpr int kShareLookupBatch = 4;

// The friends service over the service gateway; each call reads the gateway the container holds
// when it runs.
class ServiceFriends final : public FriendsService {
public:
    explicit ServiceFriends(Container& container) : m_container(&container) {}
    QCoro::Task<tarvonet::FriendList> friendsList() override;
    QCoro::Task<std::optional<tarvonet::ShareInbox>> shareInbox() override;
    QCoro::Task<QList<tarvonet::SentShare>> sentShares() override;
    QCoro::Task<std::optional<tarvonet::FriendProfile>> myFriendProfile() override;

private:
    [[nodiscard]] std::shared_ptr<tarvonet::TarvonetRepository> gateway() const;
    QPointer<Container> m_container;
};

// True when the extras flag the share as adult (true, 1, "true", "1"), else when the title carries
// an adult marker.
[[nodiscard]] bool sharedItemIsAdult(const QString& title, const std::optional<QJsonObject>& extra);

// The inbox without its adult shares; when any went, the unseen count is that of the shares kept.
[[nodiscard]] tarvonet::ShareInbox withoutAdultShares(tarvonet::ShareInbox inbox);

// The records as the screens read them.
[[nodiscard]] SharedItem sharedItemOf(const tarvonet::SharedItem& item);
[[nodiscard]] ShareInbox shareInboxOf(const tarvonet::ShareInbox& inbox);
[[nodiscard]] SentShare sentShareOf(const tarvonet::SentShare& share);
[[nodiscard]] FriendList friendListOf(const tarvonet::FriendList& list);

// The stand-in for a shared channel the active playlist does not hold: its stream id is the
// unresolved prefix and the title, its name the title, nothing else set.
[[nodiscard]] LiveChannel unresolvedShareChannel(const QString& title);

// The channel as the share memory stores it, and back.
[[nodiscard]] QJsonObject shareChannelToCache(const LiveChannel& channel);
[[nodiscard]] LiveChannel shareChannelFromCache(const QJsonObject& map);

// One shared channel to find: its title, the other person's reference id and name.
struct WantedShareChannel {
    QString title;
    QString referenceId;
    QString name;
};
struct ResolvedShareChannel {
    LiveChannel channel;
    QString name;
};

// Finds one shared channel by title among the active playlist's channels: the placeholder when
// nothing matches or the look-up failed; none for a blank title.
using ShareChannelLookup = std::function<QCoro::Task<std::optional<LiveChannel>>(QString title, QString referenceId)>;

// The shared channels with the per-playlist memory (no memory without a playlist id): hits kept
// 7 days, misses 2 hours, the rest looked up `batch` at a time. The memory is written only when
// something was looked up, and then keeps only the wanted items' entries. In the wanted order,
// a name and channel name listed once.
QCoro::Task<QList<ResolvedShareChannel>> resolveShareChannels(Preferences* prefs, QString playlistId,
                                                              QList<WantedShareChannel> wanted,
                                                              ShareChannelLookup lookup, int batch);

// The look-up of one shared channel over the container's channel search.
QCoro::Task<std::optional<LiveChannel>> lookUpSharedChannel(QPointer<Container> container, QString title,
                                                            QString referenceId);
// Swapped by benchmarks and tests that count searches; the default is lookUpSharedChannel.
extern const Provider<ShareChannelLookup> shareChannelLookupProvider;

// ---- the cells (besides friendsListProvider and shareInboxProvider of the badge) ----

extern const Provider<int> incomingFriendRequestsProvider;
extern const FutureProvider<std::optional<tarvonet::FriendProfile>> myFriendProfileProvider;
// The inbox cache, read once.
extern const FutureProvider<std::optional<ShareInbox>> cachedShareInboxProvider;
extern const Provider<int> unseenSharesProvider;
extern const Provider<QList<SharedItem>> sharedChannelsProvider;
// The unseen shares of a kind, newest first.
extern const Family<QString, Provider<QList<SharedItem>>> newSharesOfKindListProvider;
extern const FutureProvider<QList<SentShare>> sentSharesProvider;
extern const Provider<QList<SentShare>> sentChannelsProvider;
extern const Provider<QHash<QString, QString>> sharedChannelSendersProvider;
extern const Provider<QHash<QString, QString>> sentChannelRecipientsProvider;
// The seen received channel shares and all sent ones, found among the active playlist's channels.
extern const FutureProvider<QList<ResolvedShareChannel>> sharedChannelsRawProvider;
extern const FutureProvider<QList<ResolvedShareChannel>> sentChannelsRawProvider;

} // namespace tarvo::state

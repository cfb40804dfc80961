#pragma once

// The bell's count: things that want the user's attention (received shares not yet opened,
// incoming friend requests, due reminders, an available update), each under a stable key, minus
// the keys the user acknowledged by closing the inbox. Also the two remembered sets of friend
// requests the inbox has shown or the user dismissed.

#include "core/Preferences.h"
#include "core/SelfUpdate.h"
#include "state/cells/Cell.h"
#include "state/prefs/PrefHolders.h"
#include "state/shares/SharedItems.h"

#include <QSet>
#include <QStringList>

#include <vector>

namespace tarvo::state {

// ---- what the badge reads of friends, shares and reminders ----

// SharedItem and ShareInbox: state/shares/SharedItems.h.

struct Friend {
    QString code;
    QString name;
    bool operator==(const Friend&) const = default;
};

struct FriendList {
    std::vector<Friend> friends;
    std::vector<Friend> incoming;
    std::vector<Friend> outgoing;
    bool operator==(const FriendList&) const = default;
};

// The friends side of the maker's service; each fetch throws when it fails.
class FriendsService {
public:
    virtual ~FriendsService() = default;
    virtual QCoro::Task<FriendList> friendsList() = 0;
    virtual QCoro::Task<ShareInbox> shareInbox() = 0;
};

// Null until the account service is wired in: the friend list and the inbox then fail, and so
// give the badge nothing.
inline const Provider<FriendsService*> friendsServiceProvider{"friendsServiceProvider",
                                                              [](Ref&) -> FriendsService* { return nullptr; }};

QCoro::Task<FriendList> fetchFriendsList(std::shared_ptr<Ref> ref);
QCoro::Task<ShareInbox> fetchShareInbox(std::shared_ptr<Ref> ref);

// Invalidating either fetches it again.
inline const FutureProvider<FriendList> friendsListProvider{
    "friendsListProvider", [](std::shared_ptr<Ref> ref) { return fetchFriendsList(std::move(ref)); }};
inline const FutureProvider<ShareInbox> shareInboxProvider{
    "shareInboxProvider", [](std::shared_ptr<Ref> ref) { return fetchShareInbox(std::move(ref)); }};

// The ids of the current profile's due reminders for the active playlist, oldest first. The
// reminders feature installs its query over this cell (Container::overrideWith) when it builds
// the container; until then the cell fails and the badge counts no reminders.
inline const FutureProvider<QStringList> dueReminderIdsProvider{
    "dueReminderIdsProvider", [](std::shared_ptr<Ref>) -> QCoro::Task<QStringList> {
        throw std::runtime_error("due reminders are not available");
        co_return QStringList{};
    }};

// The update check against this build's number; no update on any failure.
QCoro::Task<UpdateInfo> checkForUpdateOfThisBuild();

// One Windows update check; invalidating it checks again.
inline const FutureProvider<UpdateInfo> updateCheckProvider{"updateCheckProvider",
                                                            [](std::shared_ptr<Ref>) -> QCoro::Task<UpdateInfo> {
                                                                auto check = checkForUpdateOfThisBuild();
                                                                co_return co_await check;
                                                            }};

// ---- keys and counts ----

[[nodiscard]] QString updateBadgeKey(const QString& versionName);

// The current keys in order: shares, friend requests, due reminders, the update. Inputs that are
// loading or failed add nothing.
[[nodiscard]] QStringList notificationBadgeKeys(const AsyncValue<ShareInbox>& shares,
                                                const AsyncValue<FriendList>& friends,
                                                const AsyncValue<QStringList>& dueReminders,
                                                const AsyncValue<UpdateInfo>& update);

// A set of texts under one preference key (a string list), loaded when the holder is made.
class SeenSetNotifier : public Notifier {
    Q_OBJECT
public:
    SeenSetNotifier(Preferences& prefs, QString key);
    [[nodiscard]] const QSet<QString>& state() const { return m_state; }
    [[nodiscard]] bool contains(const QString& id) const { return m_state.contains(id); }
    // Adds the ids; writes only when the set grew.
    void markSeen(const QStringList& ids);

private:
    Preferences& m_prefs;
    QString m_key;
    QStringList m_order;
    QSet<QString> m_state;
};

inline const NotifierProvider<SeenSetNotifier> ackedNotificationKeysProvider{
    "ackedNotificationKeysProvider", [](Ref& ref) {
        return std::make_unique<SeenSetNotifier>(*ref.read(preferencesProvider),
                                                 QStringLiteral("acked_notification_keys"));
    }};
inline const NotifierProvider<SeenSetNotifier> seenFriendRequestsProvider{
    "seenFriendRequestsProvider", [](Ref& ref) {
        return std::make_unique<SeenSetNotifier>(*ref.read(preferencesProvider),
                                                 QStringLiteral("seen_friend_requests"));
    }};
inline const NotifierProvider<SeenSetNotifier> dismissedFriendRequestsProvider{
    "dismissedFriendRequestsProvider", [](Ref& ref) {
        return std::make_unique<SeenSetNotifier>(*ref.read(preferencesProvider),
                                                 QStringLiteral("dismissed_friend_requests"));
    }};

inline const Provider<QStringList> notificationBadgeKeysProvider{
    "notificationBadgeKeysProvider", [](Ref& ref) {
        return notificationBadgeKeys(ref.watch(shareInboxProvider), ref.watch(friendsListProvider),
                                     ref.watch(dueReminderIdsProvider), ref.watch(updateCheckProvider));
    }};

inline const Provider<QStringList> unackedNotificationKeysProvider{
    "unackedNotificationKeysProvider", [](Ref& ref) {
        const auto& acked = ref.watch(ackedNotificationKeysProvider);
        QStringList out;
        for (const auto& key : ref.watch(notificationBadgeKeysProvider))
            if (!acked.contains(key)) out.push_back(key);
        return out;
    }};

inline const Provider<int> notificationBadgeCountProvider{
    "notificationBadgeCountProvider",
    [](Ref& ref) { return static_cast<int>(ref.watch(unackedNotificationKeysProvider).size()); }};

} // namespace tarvo::state

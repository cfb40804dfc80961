#pragma once

// The bell's count: things that want the user's attention (received shares not yet opened,
// incoming friend requests, due reminders, an available update), each under a stable key, minus
// the keys the user acknowledged by closing the inbox. Also the two remembered sets of friend
// requests the inbox has shown or the user dismissed.

#include "core/Preferences.h"
#include "core/SelfUpdate.h"
#include "data/api/TarvonetFriendRecords.h"
#include "state/cells/Cell.h"
#include "state/prefs/PrefHolders.h"
#include "state/shares/SharedItems.h"

#include <QSet>
#include <QStringList>

#include <optional>

#include <vector>

namespace tarvo::state {

// ---- what the badge reads of friends, shares and reminders ----

// SharedItem and ShareInbox: state/shares/SharedItems.h.

struct Friend {
    QString code;
    QString name; // the display name: trimmed, "TarvoTV user" when blank
    // The name the friend sees for this user, and the name this user gave the friend; trimmed,
    // none when blank.
    std::optional<QString> alias;
    std::optional<QString> nickname;
    bool operator==(const Friend&) const = default;
};

struct FriendList {
    std::vector<Friend> friends;
    std::vector<Friend> incoming;
    std::vector<Friend> outgoing;
    bool operator==(const FriendList&) const = default;
};

// The friends side of the maker's service (state/friends/FriendsState.h: ServiceFriends). The
// lists answer empty when the service could not be asked; the inbox answers none then, so the
// last inbox stays instead of an empty one.
class FriendsService {
public:
    virtual ~FriendsService() = default;
    virtual QCoro::Task<tarvonet::FriendList> friendsList() = 0;
    virtual QCoro::Task<std::optional<tarvonet::ShareInbox>> shareInbox() = 0;
    virtual QCoro::Task<QList<tarvonet::SentShare>> sentShares() = 0;
    virtual QCoro::Task<std::optional<tarvonet::FriendProfile>> myFriendProfile() = 0;
};

// Null until the account service is wired in: the friend list and the inbox then fail, and so
// give the badge nothing.
extern const Provider<FriendsService*> friendsServiceProvider;

QCoro::Task<FriendList> fetchFriendsList(std::shared_ptr<Ref> ref);
QCoro::Task<ShareInbox> fetchShareInbox(std::shared_ptr<Ref> ref);

// Invalidating either fetches it again (state/friends/FriendsState.cpp builds them): the inbox
// without adult shares, written to the inbox cache after each answered load; a load that failed
// gives the cached inbox.
extern const FutureProvider<FriendList> friendsListProvider;
extern const FutureProvider<ShareInbox> shareInboxProvider;

// The ids of the current profile's due reminders for the active playlist, oldest first. The
// reminders feature installs its query over this cell (Container::overrideWith) when it builds
// the container; until then the cell fails and the badge counts no reminders.
extern const FutureProvider<QStringList> dueReminderIdsProvider;

// The update check against this build's number; no update on any failure.
QCoro::Task<UpdateInfo> checkForUpdateOfThisBuild();

// One Windows update check; invalidating it checks again.
extern const FutureProvider<UpdateInfo> updateCheckProvider;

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

extern const NotifierProvider<SeenSetNotifier> ackedNotificationKeysProvider;
extern const NotifierProvider<SeenSetNotifier> seenFriendRequestsProvider;
extern const NotifierProvider<SeenSetNotifier> dismissedFriendRequestsProvider;

extern const Provider<QStringList> notificationBadgeKeysProvider;

extern const Provider<QStringList> unackedNotificationKeysProvider;

extern const Provider<int> notificationBadgeCountProvider;

} // namespace tarvo::state

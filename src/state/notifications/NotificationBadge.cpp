/*
 * Works out which notifications still want attention and counts them. Shares, friend requests, due
 * reminders and the update check are turned into text keys, the acknowledged keys are taken out,
 * and the size of what is left is the badge number. SeenSetNotifier keeps such sets of keys in the
 * preferences and serves three separate lists, told apart by their preference key. The
 * acknowledged set works only while a thing keeps the same key from one run to the next.
 */
#include "state/notifications/NotificationBadge.h"

#include "core/BuildConfig.h"

#include <QJsonArray>

namespace tarvo::state {

QCoro::Task<UpdateInfo> checkForUpdateOfThisBuild() {
    auto check = checkForUpdate(QString::fromUtf8(build::kBuildNumber));
    co_return co_await check;
}

// The version is part of the key, so acknowledging one update does not hide the next.
QString updateBadgeKey(const QString& versionName) { return QStringLiteral("update:") + versionName; }

// The prefixes keep the sources apart: share 7 is "share:7" and a reminder with id 7 is
// "reminder:7", so acknowledging one leaves the other.
QStringList notificationBadgeKeys(const AsyncValue<ShareInbox>& shares, const AsyncValue<FriendList>& friends,
                                  const AsyncValue<QStringList>& dueReminders, const AsyncValue<UpdateInfo>& update) {
    QStringList keys;
    const auto add = [&keys](QString key) {
        // A repeated id would otherwise be counted twice in the badge.
        if (!keys.contains(key)) keys.push_back(std::move(key));
    };
    if (const auto* inbox = shares.value())
        for (const auto& item : inbox->items)
            if (!item.seen) add(QStringLiteral("share:") + QString::number(item.id));
    if (const auto* list = friends.value())
        for (const auto& f : list->incoming) add(QStringLiteral("req:") + f.code);
    if (const auto* ids = dueReminders.value())
        for (const auto& id : *ids) add(QStringLiteral("reminder:") + id);
    // An empty version name is left out, as its bare "update:" key would be the same for every
    // such update.
    if (const auto* info = update.value(); info && info->available && !info->versionName.isEmpty())
        add(updateBadgeKey(info->versionName));
    return keys;
}

// Reads the stored list once. Entries that are not text and repeats are skipped, so m_order and
// m_state start with the same members.
SeenSetNotifier::SeenSetNotifier(Preferences& prefs, QString key) : m_prefs(prefs), m_key(std::move(key)) {
    const auto v = m_prefs.value(m_key);
    if (!v || !v->isArray()) return;
    for (const auto& item : v->toArray()) {
        if (!item.isString() || m_state.contains(item.toString())) continue;
        m_order.push_back(item.toString());
        m_state.insert(item.toString());
    }
}

// m_state answers lookups and m_order keeps the order of adding for the stored list, since a QSet
// has none; both must grow together. Calling this again with known ids neither signals nor writes.
void SeenSetNotifier::markSeen(const QStringList& ids) {
    bool grew = false;
    for (const auto& id : ids) {
        if (m_state.contains(id)) continue;
        m_state.insert(id);
        m_order.push_back(id);
        grew = true;
    }
    if (!grew) return;
    // Sent after both members are updated but before the write, so a directly called listener
    // should read the holder and not the preference.
    Q_EMIT stateChanged();
    m_prefs.setValue(m_key, QJsonArray::fromStringList(m_order));
}

} // namespace tarvo::state

namespace tarvo::state {

const Provider<FriendsService*> friendsServiceProvider{"friendsServiceProvider",
                                                       [](Ref&) -> FriendsService* { return nullptr; }};

const FutureProvider<FriendList> friendsListProvider{
    "friendsListProvider", [](std::shared_ptr<Ref> ref) { return fetchFriendsList(std::move(ref)); }};

const FutureProvider<ShareInbox> shareInboxProvider{
    "shareInboxProvider", [](std::shared_ptr<Ref> ref) { return fetchShareInbox(std::move(ref)); }};

const FutureProvider<QStringList> dueReminderIdsProvider{
    "dueReminderIdsProvider", [](std::shared_ptr<Ref>) -> QCoro::Task<QStringList> {
        throw std::runtime_error("due reminders are not available");
        // Never reached, but it makes the lambda a coroutine, so the exception ends up in the task
        // instead of escaping from the call that starts it.
        co_return QStringList{};
    }};

const FutureProvider<UpdateInfo> updateCheckProvider{"updateCheckProvider",
                                                     [](std::shared_ptr<Ref>) -> QCoro::Task<UpdateInfo> {
                                                         auto check = checkForUpdateOfThisBuild();
                                                         co_return co_await check;
                                                     }};

// The holder keeps a reference to the preferences, which must outlive it. The key text names the
// stored list; changing it would make every acknowledged notification count again.
const NotifierProvider<SeenSetNotifier> ackedNotificationKeysProvider{
    "ackedNotificationKeysProvider", [](Ref& ref) {
        return std::make_unique<SeenSetNotifier>(*ref.read(preferencesProvider),
                                                 QStringLiteral("acked_notification_keys"));
    }};

const NotifierProvider<SeenSetNotifier> seenFriendRequestsProvider{"seenFriendRequestsProvider", [](Ref& ref) {
                                                                       return std::make_unique<SeenSetNotifier>(
                                                                           *ref.read(preferencesProvider),
                                                                           QStringLiteral("seen_friend_requests"));
                                                                   }};

// Stored apart from the seen requests, so a request can be seen without being dismissed.
const NotifierProvider<SeenSetNotifier> dismissedFriendRequestsProvider{
    "dismissedFriendRequestsProvider", [](Ref& ref) {
        return std::make_unique<SeenSetNotifier>(*ref.read(preferencesProvider),
                                                 QStringLiteral("dismissed_friend_requests"));
    }};

const Provider<QStringList> notificationBadgeKeysProvider{
    "notificationBadgeKeysProvider", [](Ref& ref) {
        return notificationBadgeKeys(ref.watch(shareInboxProvider), ref.watch(friendsListProvider),
                                     ref.watch(dueReminderIdsProvider), ref.watch(updateCheckProvider));
    }};

const Provider<QStringList> unackedNotificationKeysProvider{
    "unackedNotificationKeysProvider", [](Ref& ref) {
        // Keeps the order of the badge keys. With "share:7", "req:AB" and "reminder:3" current and
        // "req:AB" acknowledged, two keys remain and the badge shows 2. Acknowledged keys that are
        // no longer current have no effect.
        const auto& acked = ref.watch(ackedNotificationKeysProvider);
        QStringList out;
        for (const auto& key : ref.watch(notificationBadgeKeysProvider))
            if (!acked.contains(key)) out.push_back(key);
        return out;
    }};

const Provider<int> notificationBadgeCountProvider{
    "notificationBadgeCountProvider",
    [](Ref& ref) { return static_cast<int>(ref.watch(unackedNotificationKeysProvider).size()); }};

} // namespace tarvo::state

/*
 * Checks which notification keys make up the badge and how acknowledging them empties it. The key
 * builder is first called directly with loading, failed and filled inputs; later tests read the
 * same keys through a container, where the acknowledged set is subtracted to give the remaining
 * keys and their count. The overridden inputs are coroutines, so those tests poll until the
 * expected state appears before they compare. Acknowledged and seen ids live in preferences held
 * in memory, which lets a test count writes and load a set a second time.
 */
#include "state/notifications/NotificationBadge.h"

#include "support/Async.h"

#include <QJsonArray>

#include <gtest/gtest.h>

using namespace tarvo;
using namespace tarvo::state;
using tarvo::test::waitUntil;

namespace {

using Shares = AsyncValue<ShareInbox>;
using Friends = AsyncValue<FriendList>;
using Due = AsyncValue<QStringList>;
using Update = AsyncValue<UpdateInfo>;

UpdateInfo update(bool available, QString version) {
    UpdateInfo u;
    u.available = available;
    u.versionName = std::move(version);
    return u;
}

ShareInbox inbox(std::vector<SharedItem> items) { return ShareInbox{std::move(items), 0}; }

// Adds one accepted friend next to the incoming requests. That friend must never produce a key, so
// a builder that read the wrong list would fail.
FriendList requests(std::vector<QString> codes) {
    FriendList f;
    f.friends.push_back(Friend{"FRIEND1", "Old friend"});
    for (auto& c : codes) f.incoming.push_back(Friend{c, {}});
    return f;
}

// Container whose badge inputs are fixed values, settable by the test.
inline const StateProvider<UpdateInfo> testUpdate{"testUpdate", [](Ref&) { return UpdateInfo{}; }};
inline const StateProvider<QStringList> testDue{"testDue", [](Ref&) { return QStringList{}; }};

// Starts with two keys, share:1 and req:ABC123, which the counts in the tests build on. The
// preferences are declared before the container because the container holds a raw pointer to them
// and has to be destroyed first.
struct BadgeFixture {
    std::unique_ptr<Preferences> prefs = Preferences::inMemory();
    Container c;
    BadgeFixture() {
        c.overrideValue(preferencesProvider, prefs.get());
        c.overrideWith(shareInboxProvider, [](std::shared_ptr<Ref>) -> QCoro::Task<ShareInbox> {
            co_return inbox({{1, false}, {2, true}});
        });
        c.overrideWith(friendsListProvider,
                       [](std::shared_ptr<Ref>) -> QCoro::Task<FriendList> { co_return requests({"ABC123"}); });
        // Watching the state cell, rather than reading it once, makes a later set() in a test run
        // this input again and carry the change through to the badge.
        c.overrideWith(dueReminderIdsProvider,
                       [](std::shared_ptr<Ref> ref) -> QCoro::Task<QStringList> { co_return ref->watch(testDue); });
        c.overrideWith(updateCheckProvider,
                       [](std::shared_ptr<Ref> ref) -> QCoro::Task<UpdateInfo> { co_return ref->watch(testUpdate); });
    }
    QStringList unacked() { return c.read(unackedNotificationKeysProvider); }
};

} // namespace

TEST(NotificationBadge, KeysComeFromUnseenSharesRequestsDueRemindersAndAnAvailableUpdate) {
    struct Case {
        const char* name;
        Shares shares;
        Friends friends;
        Due due;
        Update upd;
        QStringList expected;
    };
    // Expected keys follow a fixed order: shares, requests, reminders, update. Share 8 is already
    // seen and gives none. An input that is loading or failed counts as empty, and an update
    // without a version name gives no key because the version is part of it.
    const Case cases[] = {
        {"everything",
         Shares::ofData(inbox({{7, false}, {8, true}})),
         Friends::ofData(requests({"ABC123"})),
         Due::ofData({"remp:p:c:1"}),
         Update::ofData(update(true, "2.1.0")),
         {"share:7", "req:ABC123", "reminder:remp:p:c:1", "update:2.1.0"}},
        {"inputs loading or failed",
         Shares::loading(),
         Friends::ofError("offline"),
         Due::loading(),
         Update::loading(),
         {}},
        {"no update",
         Shares::ofData({}),
         Friends::ofData({}),
         Due::ofData({}),
         Update::ofData(update(false, "2.1.0")),
         {}},
        {"update without a version name",
         Shares::ofData({}),
         Friends::ofData({}),
         Due::ofData({}),
         Update::ofData(update(true, "")),
         {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(notificationBadgeKeys(c.shares, c.friends, c.due, c.upd), c.expected) << c.name;
}

TEST(NotificationBadge, AcknowledgingOneVersionDoesNotSilenceALaterOne) {
    BadgeFixture fx;
    fx.c.set(testUpdate, update(true, "2.1.0"));
    // Three keys: the fixture's two and update:2.1.0.
    ASSERT_TRUE(waitUntil([&] { return fx.unacked().size() == 3; })) << fx.unacked().join(',').toStdString();

    // Acknowledges exactly what the badge shows now. The count drops without waiting, and the
    // three keys are stored as a JSON array.
    fx.c.read(ackedNotificationKeysProvider).markSeen(fx.c.read(notificationBadgeKeysProvider));
    EXPECT_EQ(fx.c.read(notificationBadgeCountProvider), 0);
    EXPECT_EQ(fx.prefs->value("acked_notification_keys")->toArray().size(), 3);

    // A new version makes a new key, so it counts again, while the share and the request stay
    // acknowledged.
    fx.c.set(testUpdate, update(true, "2.2.0"));
    ASSERT_TRUE(waitUntil([&] { return fx.c.read(notificationBadgeCountProvider) == 1; }));
    EXPECT_EQ(fx.unacked(), QStringList{"update:2.2.0"});
}

// Ten due reminders and the fixture's two keys make twelve, so the count itself is not capped at a
// single digit.
TEST(NotificationBadge, TwelveUnacknowledgedKeysCountTwelve) {
    BadgeFixture fx;
    QStringList due;
    for (int i = 0; i < 10; ++i) due << QStringLiteral("rem:c:%1").arg(i);
    fx.c.set(testDue, due);
    ASSERT_TRUE(waitUntil([&] { return fx.c.read(notificationBadgeCountProvider) == 12; }))
        << fx.c.read(notificationBadgeCountProvider);
}

TEST(SeenSets, MarkingOnlyKnownIdsWritesNothingAndTheSetSurvivesARestart) {
    auto prefs = Preferences::inMemory();
    prefs->setValue("seen_friend_requests", QJsonArray{"A", "B"});
    SeenSetNotifier seen(*prefs, "seen_friend_requests");
    EXPECT_TRUE(seen.contains("A"));
    // Taken after the setup write above, so only writes caused by markSeen are compared.
    const int writes = prefs->writeRequests();
    seen.markSeen({"B", "A"});
    EXPECT_EQ(prefs->writeRequests(), writes);

    // One unknown id among known ones costs a single write, and the stored set is the union, not
    // just the ids of the last call.
    seen.markSeen({"C", "A"});
    EXPECT_EQ(prefs->writeRequests(), writes + 1);
    SeenSetNotifier reloaded(*prefs, "seen_friend_requests");
    EXPECT_EQ(reloaded.state(), (QSet<QString>{"A", "B", "C"}));
    EXPECT_TRUE(SeenSetNotifier(*prefs, "dismissed_friend_requests").state().isEmpty());
}

// Leaves the friends and share providers as they are, so both end in an error. The test waits for
// those errors because inputs still loading would also give no keys and prove nothing.
TEST(NotificationBadge, WithoutTheFriendsServiceSharesAndRequestsGiveNoKeys) {
    auto prefs = Preferences::inMemory();
    Container c;
    c.overrideValue(preferencesProvider, prefs.get());
    c.overrideWith(updateCheckProvider,
                   [](std::shared_ptr<Ref>) -> QCoro::Task<UpdateInfo> { co_return UpdateInfo{}; });
    ASSERT_TRUE(
        waitUntil([&] { return c.read(friendsListProvider).hasError() && c.read(shareInboxProvider).hasError(); }));
    EXPECT_TRUE(c.read(notificationBadgeKeysProvider).isEmpty());
}

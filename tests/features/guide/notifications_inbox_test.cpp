#include "features/guide/NotificationsInboxState.h"

#include "core/i18n/LocaleController.h"
#include "data/sources/Completion.h"
#include "state/StateTestUtil.h"
#include "support/Async.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace tarvo;
using namespace tarvo::features::guide;
using namespace Qt::StringLiterals;
namespace state = tarvo::state;
using tarvo::test::waitUntil;

namespace {

QString inboxText(const char* key) { return i18n::LocaleController::instance().tr(QString::fromLatin1(key)); }

inline const state::StateProvider<UpdateInfo> inboxUpdate{"inboxUpdate", [](state::Ref&) { return UpdateInfo{}; }};
inline const state::StateProvider<state::FriendList> inboxFriends{"inboxFriends",
                                                                  [](state::Ref&) { return state::FriendList{}; }};
inline const state::StateProvider<state::ShareInbox> inboxShares{"inboxShares",
                                                                 [](state::Ref&) { return state::ShareInbox{}; }};

UpdateInfo availableUpdate(QString version, QString notes = {}) {
    UpdateInfo u;
    u.available = true;
    u.versionName = std::move(version);
    u.url = u"https://127.0.0.1/setup.exe"_s;
    u.notes = std::move(notes);
    return u;
}

state::UpcomingReminder reminderEntry(QString id, QString title, qint64 startSecs, bool withChannel) {
    state::UpcomingReminder e;
    e.reminder.id = std::move(id);
    e.reminder.title = std::move(title);
    e.reminder.startTime = startSecs;
    if (withChannel) {
        LiveChannel::Data f;
        f.streamId = u"42"_s;
        f.name = u"News One"_s;
        f.categoryId = u"cat7"_s;
        e.channel = LiveChannel(f);
    }
    return e;
}

// The fixture's list as it is at each build (a copy: the list stays for the next build).
QCoro::Task<std::vector<state::UpcomingReminder>> remindersOf(
    std::shared_ptr<std::vector<state::UpcomingReminder>> list) {
    std::vector<state::UpcomingReminder> copy = *list;
    co_return copy;
}

struct InboxFixture {
    test::StateFixture fx;
    state::Container& c = fx.container;
    std::vector<QString> installs;
    std::optional<Completion<bool>> installDone;
    std::shared_ptr<std::vector<state::UpcomingReminder>> reminders =
        std::make_shared<std::vector<state::UpcomingReminder>>();

    InboxFixture() {
        c.overrideWith(state::updateCheckProvider, [](std::shared_ptr<state::Ref> ref) -> QCoro::Task<UpdateInfo> {
            co_return ref->watch(inboxUpdate);
        });
        c.overrideWith(state::friendsListProvider,
                       [](std::shared_ptr<state::Ref> ref) -> QCoro::Task<state::FriendList> {
                           co_return ref->watch(inboxFriends);
                       });
        c.overrideWith(state::shareInboxProvider,
                       [](std::shared_ptr<state::Ref> ref) -> QCoro::Task<state::ShareInbox> {
                           co_return ref->watch(inboxShares);
                       });
        c.overrideWith(state::dueReminderIdsProvider,
                       [](std::shared_ptr<state::Ref>) -> QCoro::Task<QStringList> { co_return QStringList{}; });
        c.overrideWith(state::upcomingRemindersProvider,
                       [list = reminders](std::shared_ptr<state::Ref>) { return remindersOf(list); });
        c.overrideValue(updateInstallProvider, UpdateInstall([this](QString url) -> QCoro::Task<bool> {
                            installs.push_back(url);
                            installDone.emplace();
                            auto waiting = installDone->wait();
                            co_return co_await std::move(waiting);
                        }));
    }
    // Lets every input settle.
    void settle() {
        ASSERT_TRUE(waitUntil([&] {
            return !c.read(state::updateCheckProvider).isLoading() && !c.read(state::friendsListProvider).isLoading() &&
                   !c.read(state::shareInboxProvider).isLoading() &&
                   !c.read(state::upcomingRemindersProvider).isLoading();
        }));
    }
    int badge() { return c.read(state::notificationBadgeCountProvider); }
};

} // namespace

TEST(NotificationsInbox, ChannelIdFromStreamUrl) {
    const std::pair<const char*, std::optional<QString>> cases[] = {
        {"http://host:8080/live/user/pass/1234.ts", u"1234"_s},
        {"http://host/live/user/pass/1234.a.m3u8", u"1234.a"_s}, // cut before the last dot
        {"http://host/live/user/pass/1234", u"1234"_s},          // no dot: unchanged
        {"http://host/live/.hidden", u".hidden"_s},              // the dot opens the segment
        {"http://host/live/1234/", std::nullopt},                // trailing slash
        {"http://host", std::nullopt},                           // no path
        {"http://host/", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [address, expected] : cases)
        EXPECT_EQ(channelIdFromStreamUrl(QString::fromLatin1(address)), expected) << address;
}

TEST(NotificationsInbox, EmptyShowsNoNotifications) {
    InboxFixture f;
    f.settle();
    NotificationsInboxState inbox(&f.c);
    QCoreApplication::processEvents();
    EXPECT_TRUE(inbox.empty());
    EXPECT_TRUE(inbox.tiles().isEmpty());
    EXPECT_EQ(inbox.emptyText(), inboxText("no_notifications"));
    EXPECT_NE(inbox.emptyText(), u"no_notifications"_s) << "a translated text, not the key";
}

TEST(NotificationsInbox, UpdateNotesAreCutAfter220Characters) {
    const QString exact(220, u'a');
    const QString longer = exact + u'b';
    for (const auto& [notes, shown] :
         {std::pair{exact, exact}, std::pair{longer, exact + u"…"_s}, std::pair{QString(), QString()}}) {
        const UpdateInfo update = availableUpdate(u"2.0"_s, notes);
        const auto tiles = inboxTiles({&update, nullptr, nullptr, nullptr, QDateTime::currentDateTime()});
        ASSERT_EQ(tiles.size(), 1u);
        EXPECT_EQ(tiles[0].title, u"TarvoTV 2.0"_s);
        EXPECT_EQ(tiles[0].subtitle, shown) << notes.size();
    }
    // No tile without a version name or when nothing is available.
    UpdateInfo unnamed = availableUpdate({});
    EXPECT_TRUE(inboxTiles({&unnamed, nullptr, nullptr, nullptr, {}}).empty());
    UpdateInfo none;
    none.versionName = u"2.0"_s;
    EXPECT_TRUE(inboxTiles({&none, nullptr, nullptr, nullptr, {}}).empty());
}

TEST(NotificationsInbox, SectionsInOrderWithDismissedRequestsHidden) {
    const UpdateInfo update = availableUpdate(u"3.1"_s, u"Fixes"_s);
    state::FriendList friends;
    friends.incoming = {{u"IN1"_s, u"  Ana  "_s}, {u"GONE"_s, u"Hidden"_s}};
    friends.outgoing = {{u"OUT1"_s, {}}, {u"GONE"_s, u"Hidden"_s}};
    const QSet<QString> dismissed{u"GONE"_s};
    const QDateTime now = QDateTime::currentDateTime();
    const std::vector<state::UpcomingReminder> reminders{
        reminderEntry(u"r1"_s, u"Match"_s, now.addSecs(600).toSecsSinceEpoch(), true),
        reminderEntry(u"r2"_s, u"Film"_s, now.addSecs(1200).toSecsSinceEpoch(), false)};

    const auto tiles = inboxTiles({&update, &friends, &dismissed, &reminders, now});
    ASSERT_EQ(tiles.size(), 5u);
    EXPECT_EQ(tiles[0].section, u"update_available"_s);
    EXPECT_EQ(tiles[1].title, u"Ana"_s) << "trimmed";
    EXPECT_EQ(tiles[1].subtitle, u"IN1"_s);
    EXPECT_EQ(tiles[1].primary, u"accept"_s);
    EXPECT_EQ(tiles[1].secondary, u"decline"_s);
    EXPECT_EQ(tiles[2].title, u"TarvoTV user"_s) << "a nameless request";
    EXPECT_EQ(tiles[2].subtitle, u"OUT1 · "_s + inboxText("awaiting_reply"));
    EXPECT_EQ(tiles[2].dismiss, u"hide"_s);
    EXPECT_EQ(tiles[3].subtitle, u"News One · "_s + inboxReminderWhen(now.addSecs(600), now));
    EXPECT_EQ(tiles[3].primary, u"view"_s);
    EXPECT_EQ(tiles[4].subtitle, inboxReminderWhen(now.addSecs(1200), now)) << "no channel line";
    EXPECT_TRUE(tiles[4].primary.isEmpty()) << "no View without a channel";
    EXPECT_EQ(tiles[4].dismiss, u"cancel"_s);
}

TEST(NotificationsInbox, ReminderWhenSaysTodayTomorrowOrTheTranslatedWeekday) {
    const QDateTime now(QDate(2026, 12, 14), QTime(23, 50)); // a Monday
    const auto clock = [](const QDateTime& t) { return state::formatClockTime(t.time()); };
    const QDateTime later(QDate(2026, 12, 14), QTime(23, 55));
    const QDateTime tomorrow(QDate(2026, 12, 15), QTime(0, 10)); // 20 minutes away
    const QDateTime thursday(QDate(2026, 12, 17), QTime(20, 0));
    EXPECT_EQ(inboxReminderWhen(later, now), inboxText("today") + u' ' + clock(later));
    EXPECT_EQ(inboxReminderWhen(tomorrow, now), inboxText("tomorrow") + u' ' + clock(tomorrow));
    EXPECT_EQ(inboxReminderWhen(thursday, now), inboxText("thu") + u' ' + clock(thursday));
}

TEST(NotificationsInbox, OpeningMarksRequestsSeenAndLeavingAcknowledgesEveryKey) {
    InboxFixture f;
    f.c.set(inboxUpdate, availableUpdate(u"9.0"_s));
    state::FriendList friends;
    friends.incoming = {{u"REQ1"_s, u"Bo"_s}};
    f.c.set(inboxFriends, friends);
    f.c.set(inboxShares, state::ShareInbox{{{5, false}}, 1});
    f.settle();
    ASSERT_EQ(f.badge(), 3);
    {
        NotificationsInboxState inbox(&f.c);
        EXPECT_TRUE(f.c.read(state::seenFriendRequestsProvider).contains(u"REQ1"_s));
        EXPECT_EQ(f.badge(), 3) << "nothing is acknowledged while the inbox is open";
        EXPECT_FALSE(inbox.empty());
    }
    EXPECT_EQ(f.badge(), 0);
    EXPECT_TRUE(f.c.read(state::ackedNotificationKeysProvider).contains(u"share:5"_s));

    // A new key after leaving counts again.
    friends.incoming.push_back({u"REQ2"_s, {}});
    f.c.set(inboxFriends, friends);
    f.settle();
    EXPECT_EQ(f.badge(), 1);
}

TEST(NotificationsInbox, DismissActions) {
    InboxFixture f;
    f.c.set(inboxUpdate, availableUpdate(u"9.0"_s));
    state::FriendList friends;
    friends.incoming = {{u"REQ1"_s, u"Bo"_s}};
    f.c.set(inboxFriends, friends);
    f.settle();
    NotificationsInboxState inbox(&f.c);
    ASSERT_EQ(inbox.tileList().size(), 2u);

    inbox.act(0, u"dismiss"_s);
    EXPECT_EQ(f.badge(), 1) << "the update's key is acknowledged";
    QCoreApplication::processEvents();
    EXPECT_EQ(inbox.tileList().size(), 2u) << "the update tile stays while the update is available";

    inbox.act(1, u"dismiss"_s);
    ASSERT_TRUE(waitUntil([&] { return inbox.tileList().size() == 1; }));
    EXPECT_TRUE(f.c.read(state::dismissedFriendRequestsProvider).contains(u"REQ1"_s));
}

TEST(NotificationsInbox, ViewOpensTheGuideOnTheReminderChannel) {
    InboxFixture f;
    *f.reminders = {reminderEntry(u"r1"_s, u"Match"_s, QDateTime::currentSecsSinceEpoch() + 600, true)};
    f.settle();
    NotificationsInboxState inbox(&f.c);
    ASSERT_TRUE(waitUntil([&] { return inbox.tileList().size() == 1; }));
    QSignalSpy opened(&inbox, &NotificationsInboxState::openGuideRequested);
    inbox.act(0, u"primary"_s);
    ASSERT_EQ(opened.count(), 1);
    EXPECT_EQ(opened.at(0).at(0).toString(), u"cat7"_s);
    EXPECT_EQ(opened.at(0).at(1).toString(), u"42"_s);
    inbox.act(0, u"secondary"_s); // a reminder has no secondary action
    EXPECT_EQ(opened.count(), 1);
}

TEST(NotificationsInbox, OneInstallAtATimeAndAFailureIsSaid) {
    InboxFixture f;
    f.c.set(inboxUpdate, availableUpdate(u"9.0"_s));
    f.settle();
    NotificationsInboxState inbox(&f.c);
    inbox.act(0, u"primary"_s);
    inbox.act(0, u"primary"_s);
    ASSERT_EQ(f.installs.size(), 1u) << "a second tap during the install is ignored";
    EXPECT_EQ(f.installs[0], u"https://127.0.0.1/setup.exe"_s);
    EXPECT_TRUE(inbox.installing());
    EXPECT_EQ(inbox.message(), inboxText("downloading_update"));

    f.installDone->resolve(false);
    ASSERT_TRUE(waitUntil([&] { return !inbox.installing(); }));
    EXPECT_EQ(inbox.message(), inboxText("couldnt_download_update"));

    // Free again: the next tap starts a new install.
    inbox.act(0, u"primary"_s);
    EXPECT_EQ(f.installs.size(), 2u);
    f.installDone->resolve(true);
    ASSERT_TRUE(waitUntil([&] { return !inbox.installing(); }));
    EXPECT_TRUE(inbox.message().isEmpty());
}

/*
 * Checks the notification inbox from the tiles it builds out of its inputs to what acting on a
 * tile does. The tile and wording functions are called directly with plain values, while the inbox
 * state runs on a container whose providers are replaced by ones the tests control. Such a test
 * sets its inputs, lets them settle, creates the inbox and then acts on a tile by its row.
 * Creating the inbox marks friend requests as seen and destroying it acknowledges what it listed,
 * so several tests depend on where its scope ends. The tests of shared items add fake share
 * actions and, where favourites matter, an active playlist.
 */
#include "features/guide/NotificationsInboxState.h"

#include "core/i18n/LocaleController.h"
#include "data/sources/Completion.h"
#include "state/StateTestUtil.h"
#include "state/app/RepositoryCells.h"
#include "support/Async.h"
#include "support/FakeClock.h"

#include <QSignalSpy>

#include <stdexcept>
#include <tuple>

#include <gtest/gtest.h>

using namespace tarvo;
using namespace tarvo::features::guide;
using namespace Qt::StringLiterals;
namespace state = tarvo::state;
using tarvo::test::waitUntil;

namespace {

// Looks the text up in the language in use, so the expectations do not depend on which one that
// is.
QString inboxText(const char* key) { return i18n::LocaleController::instance().tr(QString::fromLatin1(key)); }

// A role of a shown tile, as its delegate reads it.
QVariant inboxTileRole(NotificationsInboxState& inbox, int row, const char* role) {
    // Finds the role's number by its name, the way a QML delegate names it. A name the model does
    // not have gives 0, which is Qt::DisplayRole, and no error, so a misspelt role shows up as a
    // wrong value.
    QAbstractListModel* tiles = inbox.tiles();
    return tiles->index(row).data(tiles->roleNames().key(role));
}

// These three cells are what the tests write to. The overridden providers watch them, so setting
// one rebuilds the provider behind it, and each starts out empty.
inline const state::StateProvider<UpdateInfo> inboxUpdate{"inboxUpdate", [](state::Ref&) { return UpdateInfo{}; }};
inline const state::StateProvider<state::FriendList> inboxFriends{"inboxFriends",
                                                                  [](state::Ref&) { return state::FriendList{}; }};
inline const state::StateProvider<state::ShareInbox> inboxShares{"inboxShares",
                                                                 [](state::Ref&) { return state::ShareInbox{}; }};

// Available even when the version is empty, so a test can show that the missing name alone keeps
// the tile away.
UpdateInfo availableUpdate(QString version, QString notes = {}) {
    UpdateInfo u;
    u.available = true;
    u.versionName = std::move(version);
    u.url = u"https://127.0.0.1/setup.exe"_s;
    u.notes = std::move(notes);
    return u;
}

// The start is in seconds since the epoch. The channel carries the category and stream id that
// View passes on to the guide; without one, the entry's channel stays unset.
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
    // The list comes in as a shared pointer by value, so the coroutine holds its own share of it
    // for as long as it runs.
    std::vector<state::UpcomingReminder> copy = *list;
    co_return copy;
}

// A container with every input of the inbox replaced. The reference to the container needs the
// state fixture declared above it, and the reminder list must exist before the constructor's body
// captures it.
struct InboxFixture {
    test::StateFixture fx;
    state::Container& c = fx.container;
    std::vector<QString> installs;
    // The answer the running install waits for, empty until the first install starts. A test
    // resolves it with true or false to end the install.
    std::optional<Completion<bool>> installDone;
    // A plain list and not a cell: changing it does not rebuild the provider, so fill it before
    // anything reads the reminders.
    std::shared_ptr<std::vector<state::UpcomingReminder>> reminders =
        std::make_shared<std::vector<state::UpcomingReminder>>();

    InboxFixture() {
        c.overrideWith(state::updateCheckProvider, [](std::shared_ptr<state::Ref> ref) -> QCoro::Task<UpdateInfo> {
            // Watches the cell instead of reading it once; otherwise a value set later in a test
            // would not reach the inbox.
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
                            // Each install gets a completion of its own, so a second one in the
                            // same test is not answered by the result of the first. This replaces
                            // the old completion, which is fine only because the inbox does not
                            // start an install while another runs.
                            installDone.emplace();
                            auto waiting = installDone->wait();
                            co_return co_await std::move(waiting);
                        }));
    }
    // Lets every input settle.
    void settle() {
        // A failed assertion here leaves this method only, and the calling test goes on. The
        // providers are rebuilt asynchronously, so call this again after setting a cell when the
        // next line depends on the new value.
        ASSERT_TRUE(waitUntil([&] {
            return !c.read(state::updateCheckProvider).isLoading() && !c.read(state::friendsListProvider).isLoading() &&
                   !c.read(state::shareInboxProvider).isLoading() &&
                   !c.read(state::upcomingRemindersProvider).isLoading();
        }));
    }
    int badge() { return c.read(state::notificationBadgeCountProvider); }
};

} // namespace

// The id is the last segment of the path, cut before its last dot unless the dot opens it. An
// address without a path gives none, so the host is not mistaken for an id.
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
    EXPECT_EQ(inbox.tiles()->rowCount(), 0);
    // Both sides use the same lookup, so this would hold even if both gave back the bare key. The
    // next check rules that out.
    EXPECT_EQ(inbox.emptyText(), inboxText("no_notifications"));
    EXPECT_NE(inbox.emptyText(), u"no_notifications"_s) << "a translated text, not the key";
}

// 220 characters are shown whole. With 221 the last one is cut off and an ellipsis put in its
// place.
TEST(NotificationsInbox, UpdateNotesAreCutAfter220Characters) {
    const QString exact(220, u'a');
    const QString longer = exact + u'b';
    for (const auto& [notes, shown] :
         {std::pair{exact, exact}, std::pair{longer, exact + u"…"_s}, std::pair{QString(), QString()}}) {
        const UpdateInfo update = availableUpdate(u"2.0"_s, notes);
        // The inputs are, in order, the update, the friend list, the dismissed requests, the
        // reminders and the present time. A null pointer stands for an input that is not there and
        // adds no tiles.
        const auto tiles = inboxTiles({&update, nullptr, nullptr, nullptr, QDateTime::currentDateTime()});
        ASSERT_EQ(tiles.size(), 1u);
        EXPECT_EQ(tiles[0].title, u"TarvoTV 2.0"_s);
        EXPECT_EQ(tiles[0].subtitle, shown) << notes.size();
    }
    // No tile without a version name or when nothing is available.
    UpdateInfo unnamed = availableUpdate({});
    EXPECT_TRUE(inboxTiles({&unnamed, nullptr, nullptr, nullptr, {}}).empty());
    // The opposite case: it has a version name, but available keeps its default.
    UpdateInfo none;
    none.versionName = u"2.0"_s;
    EXPECT_TRUE(inboxTiles({&none, nullptr, nullptr, nullptr, {}}).empty());
}

// Five tiles are left: the update, one incoming and one outgoing request, and two reminders. The
// id GONE is in both request lists and is hidden in both.
TEST(NotificationsInbox, SectionsInOrderWithDismissedRequestsHidden) {
    const UpdateInfo update = availableUpdate(u"3.1"_s, u"Fixes"_s);
    state::FriendList friends;
    friends.incoming = {{u"IN1"_s, u"  Ana  "_s}, {u"GONE"_s, u"Hidden"_s}};
    friends.outgoing = {{u"OUT1"_s, {}}, {u"GONE"_s, u"Hidden"_s}};
    const QSet<QString> dismissed{u"GONE"_s};
    // One instant serves for the reminders, the tiles and the expected texts, so they cannot
    // disagree about the time.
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
    // The dismiss action differs by tile: a sent request is hidden, while a reminder is cancelled.
    EXPECT_EQ(tiles[2].dismiss, u"hide"_s);
    // The expected wording comes from the same function, so this also holds when the test runs
    // shortly before midnight and the reminder falls on the next day.
    EXPECT_EQ(tiles[3].subtitle, u"News One · "_s + inboxReminderWhen(now.addSecs(600), now));
    EXPECT_EQ(tiles[3].primary, u"view"_s);
    EXPECT_EQ(tiles[4].subtitle, inboxReminderWhen(now.addSecs(1200), now)) << "no channel line";
    EXPECT_TRUE(tiles[4].primary.isEmpty()) << "no View without a channel";
    EXPECT_EQ(tiles[4].dismiss, u"cancel"_s);
}

// The day is told by the calendar date and not by the hours in between: at 23:50, a programme at
// 00:10 is already tomorrow's. Thursday is three days off and gets its weekday.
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
    // One each for the update, the request and the share.
    ASSERT_EQ(f.badge(), 3);
    {
        // The inbox lives in this block only. Its end destroys the inbox, and that is what
        // acknowledges the keys and clears the badge.
        NotificationsInboxState inbox(&f.c);
        EXPECT_TRUE(f.c.read(state::seenFriendRequestsProvider).contains(u"REQ1"_s));
        EXPECT_EQ(f.badge(), 3) << "nothing is acknowledged while the inbox is open";
        EXPECT_FALSE(inbox.empty());
    }
    EXPECT_EQ(f.badge(), 0);
    EXPECT_TRUE(f.c.read(state::ackedNotificationKeysProvider).contains(u"share:5"_s));

    // A new key after leaving counts again.
    friends.incoming.push_back({u"REQ2"_s, {}});
    // The list still contains REQ1, whose key was acknowledged, so only REQ2 is counted.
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

    // Row 0 is the update and row 1 the request. Dismissing the update takes it out of the badge,
    // from 2 to 1, but does not remove its tile.
    inbox.act(0, u"dismiss"_s);
    EXPECT_EQ(f.badge(), 1) << "the update's key is acknowledged";
    // Gives a rebuild of the tiles the chance to run; without it the next check would pass before
    // anything could have changed.
    QCoreApplication::processEvents();
    EXPECT_EQ(inbox.tileList().size(), 2u) << "the update tile stays while the update is available";

    // A dismissed request goes into a set of its own, and that set is what takes its tile off the
    // list.
    inbox.act(1, u"dismiss"_s);
    ASSERT_TRUE(waitUntil([&] { return inbox.tileList().size() == 1; }));
    EXPECT_TRUE(f.c.read(state::dismissedFriendRequestsProvider).contains(u"REQ1"_s));
}

// The page keeps its tiles (and the focus in them) while the list changes: a tile that goes is
// one removed row, a new one one inserted row, and the heading moves to the section's new first.
TEST(NotificationsInbox, ATileThatGoesOrComesIsOneRowOfTheModel) {
    InboxFixture f;
    f.c.set(inboxUpdate, availableUpdate(u"9.0"_s));
    state::FriendList friends;
    friends.incoming = {{u"REQ1"_s, u"Bo"_s}, {u"REQ2"_s, u"Al"_s}};
    f.c.set(inboxFriends, friends);
    f.settle();
    NotificationsInboxState inbox(&f.c);
    ASSERT_EQ(inbox.tiles()->rowCount(), 3);
    // Connected after the first fill, so the spies count only the changes made below.
    QSignalSpy resets(inbox.tiles(), &QAbstractItemModel::modelReset);
    QSignalSpy removed(inbox.tiles(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(inbox.tiles(), &QAbstractItemModel::rowsInserted);

    inbox.act(1, u"dismiss"_s);
    ASSERT_TRUE(waitUntil([&] { return inbox.tiles()->rowCount() == 2; }));
    ASSERT_EQ(removed.count(), 1);
    // The signal carries the parent, the first and the last row. Both being 1 means that Bo's row
    // went and nothing else.
    EXPECT_EQ(removed.at(0).at(1).toInt(), 1);
    EXPECT_EQ(removed.at(0).at(2).toInt(), 1);
    EXPECT_EQ(inboxTileRole(inbox, 1, "title").toString(), u"Al"_s);
    // Al moved up from row 2 to row 1 and is now the first of the section, so the heading that
    // Bo's tile had must appear on this one.
    EXPECT_EQ(inboxTileRole(inbox, 1, "heading").toString(), inboxText("friend_requests"));

    // This list still holds REQ1, which stays hidden because it was dismissed. What is shown is
    // the update, Al and Cy, so one row comes in at index 2.
    friends.incoming.push_back({u"REQ3"_s, u"Cy"_s});
    f.c.set(inboxFriends, friends);
    ASSERT_TRUE(waitUntil([&] { return inbox.tiles()->rowCount() == 3; }));
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted.at(0).at(1).toInt(), 2);
    EXPECT_EQ(inboxTileRole(inbox, 2, "title").toString(), u"Cy"_s);
    // A reset would make the view build its tiles again and lose the focus in them.
    EXPECT_EQ(resets.count(), 0);
}

TEST(NotificationsInbox, ViewOpensTheGuideOnTheReminderChannel) {
    InboxFixture f;
    *f.reminders = {reminderEntry(u"r1"_s, u"Match"_s, QDateTime::currentSecsSinceEpoch() + 600, true)};
    f.settle();
    NotificationsInboxState inbox(&f.c);
    ASSERT_TRUE(waitUntil([&] { return inbox.tileList().size() == 1; }));
    QSignalSpy opened(&inbox, &NotificationsInboxState::openGuideRequested);
    // The signal names the category first and the stream id second; both come from the reminder's
    // channel.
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
    // The first tap calls the installer before act() returns, and it then waits for installDone.
    // That is why the installs can be counted without running the event loop.
    inbox.act(0, u"primary"_s);
    inbox.act(0, u"primary"_s);
    ASSERT_EQ(f.installs.size(), 1u) << "a second tap during the install is ignored";
    EXPECT_EQ(f.installs[0], u"https://127.0.0.1/setup.exe"_s);
    EXPECT_TRUE(inbox.installing());
    EXPECT_EQ(inbox.message(), inboxText("downloading_update"));

    // The failure must both free the inbox for another try and replace the download message.
    f.installDone->resolve(false);
    ASSERT_TRUE(waitUntil([&] { return !inbox.installing(); }));
    EXPECT_EQ(inbox.message(), inboxText("couldnt_download_update"));

    // Free again: the next tap starts a new install.
    inbox.act(0, u"primary"_s);
    EXPECT_EQ(f.installs.size(), 2u);
    // Resolves the completion made by the second install, not the one already answered above. A
    // success leaves no message behind.
    f.installDone->resolve(true);
    ASSERT_TRUE(waitUntil([&] { return !inbox.installing(); }));
    EXPECT_TRUE(inbox.message().isEmpty());
}

// A message stays on screen for its own time, counted from when it was said: a message that
// replaces another is not cut short by the time of the one it replaced.
TEST(NotificationsInbox, AMessageStaysItsOwnTimeFromWhenItWasSaid) {
    // Set up before the fixture, so that the inbox times its messages on this clock, and taken
    // down after it.
    test::ScopedFakeClock clock;
    InboxFixture f;
    f.c.set(inboxUpdate, availableUpdate(u"9.0"_s));
    f.settle();
    NotificationsInboxState inbox(&f.c);

    inbox.act(0, u"primary"_s);
    clock->advance(19'999);
    EXPECT_EQ(inbox.message(), inboxText("downloading_update"));
    clock->advance(1);
    EXPECT_TRUE(inbox.message().isEmpty()) << "20 s for the download's message";
    // Only the message has run out. The install goes on until it is answered.
    EXPECT_TRUE(inbox.installing());
    f.installDone->resolve(false);
    ASSERT_TRUE(waitUntil([&] { return !inbox.installing(); }));

    // The next try fails 15 s in, 5 s before its download message would have gone.
    inbox.act(0, u"primary"_s);
    // The download message still has 5 s of its 20 to run when the failure takes its place.
    clock->advance(15'000);
    f.installDone->resolve(false);
    ASSERT_TRUE(waitUntil([&] { return !inbox.installing(); }));
    // Now 22.999 s have passed since the tap, beyond the 20 s of the first message. The failure is
    // still shown, so the earlier timer did not clear it.
    clock->advance(7'999);
    EXPECT_EQ(inbox.message(), inboxText("couldnt_download_update"));
    // Connected just before the last millisecond, so it counts the clearing alone, which must be
    // announced once.
    QSignalSpy cleared(&inbox, &NotificationsInboxState::messageChanged);
    clock->advance(1);
    EXPECT_TRUE(inbox.message().isEmpty()) << "8 s for the failure";
    EXPECT_EQ(cleared.count(), 1);
}

namespace {

// The reference id is made from the share's id, as in "ref5" for 5, so a test can see in the log
// which of the two an action was given.
state::SharedItem shareOf(qint64 id, QString kind, QString title, bool seen = false) {
    state::SharedItem s;
    s.id = id;
    s.kind = std::move(kind);
    s.referenceId = u"ref"_s + QString::number(id);
    s.title = std::move(title);
    s.seen = seen;
    s.fromName = u"Ana"_s;
    return s;
}

// The share at a programme of that span around now (minutes).
state::SharedItem programmeShare(const QDateTime& now, qint64 fromMinutes, qint64 toMinutes) {
    state::SharedItem s = shareOf(1, u"channel"_s, u"News One"_s);
    s.extras.insert(u"progTitle"_s, u"Late news"_s);
    // Start and end are stored in seconds since the epoch. Negative minutes lie before now, so -10
    // and 50 describe a programme that began ten minutes ago.
    s.extras.insert(u"progStart"_s, now.addSecs(fromMinutes * 60).toSecsSinceEpoch());
    s.extras.insert(u"progEnd"_s, now.addSecs(toMinutes * 60).toSecsSinceEpoch());
    return s;
}

// Answers as told and records what it was asked.
struct FakeShareActions : state::ShareActions {
    QStringList calls;
    // What resolveLocally() finds; unset means that the playlist has no such title.
    std::optional<state::LocalShareMatch> match;
    bool resolveThrows{false};
    QCoro::Task<> open(state::SharedItem item) override {
        calls << u"open "_s + QString::number(item.id);
        co_return;
    }
    QCoro::Task<std::optional<state::LocalShareMatch>> resolveLocally(state::SharedItem item) override {
        calls << u"resolve "_s + item.referenceId;
        // Thrown inside the coroutine, so the exception reaches the caller when it awaits the task
        // and not at the call itself. The call is logged before that.
        if (resolveThrows) throw std::runtime_error("the catalogue is not loaded");
        auto copy = match;
        co_return copy;
    }
    QCoro::Task<> deleteShare(qint64 id) override {
        calls << u"delete "_s + QString::number(id);
        co_return;
    }
};

// The inbox fixture with a database, an active playlist and the share actions.
struct ShareInboxFixture : InboxFixture {
    // Belongs to the fixture; the container is given a plain pointer to it as the interface.
    FakeShareActions actions;
    std::shared_ptr<int> shareFetches = std::make_shared<int>(0);
    ShareInboxFixture() { c.overrideValue(state::shareActionsProvider, static_cast<state::ShareActions*>(&actions)); }
    // Kept out of the constructor so that a test can also run without an active playlist. It waits
    // because the playlist becomes active only after an asynchronous read.
    void activate() {
        fx.setPlaylists({test::playlistRow(u"p1"_s, true)});
        ASSERT_TRUE(
            waitUntil([&] { return state::activePlaylistId(c.read(state::activePlaylistProvider)).has_value(); }));
    }
    // Looks in the repository for the playlist "p1", the one activate() sets up.
    bool favourite(const QString& type, const QString& id) {
        return tarvo::test::await(c.read(state::favouritesRepositoryProvider)->isFavourite(id, type, u"p1"_s));
    }
};

} // namespace

TEST(NotificationsInboxShares, DetailNamesTheSenderAndTheProgrammeWithWhatIsLeftOfIt) {
    // A fixed time, so the remaining minutes and the clock times come out the same on each run.
    const QDateTime now(QDate(2026, 12, 14), QTime(20, 0));
    const auto clock = [&](qint64 minutes) { return state::formatClockTime(now.addSecs(minutes * 60).time()); };
    const auto withProgramme = [&](qint64 from, qint64 to, const QString& status) {
        // Builds the whole line, with the two spaces on either side of each separator that the
        // detail text has. An empty status leaves out the last part.
        QString line = u"From Ana  ·  Late news  "_s + clock(from) + u" – "_s + clock(to);
        if (!status.isEmpty()) line += u"  ·  "_s + status;
        return line;
    };
    // A translated pattern with %s where the duration goes. The cases copy it before replacing, as
    // replace() changes the string it is called on.
    const QString left = inboxText("programme_time_left");
    struct Case {
        const char* what;
        state::SharedItem share;
        QString detail;
    };
    // A programme from -10 to 50 has 50 minutes left. One from 30 to 120 has not begun, so its
    // full 90 minutes are given as 1h 30m. Half a minute is rounded up to 1m and not shown as
    // nothing, and a programme whose end has passed gets the ended text.
    const Case cases[] = {
        {"no programme", shareOf(1, u"movie"_s, u"Up"_s), u"From Ana"_s},
        {"started 10 minutes ago, 50 left", programmeShare(now, -10, 50),
         withProgramme(-10, 50, QString(left).replace(u"%s"_s, u"50m"_s))},
        {"not started: its whole length", programmeShare(now, 30, 120),
         withProgramme(30, 120, QString(left).replace(u"%s"_s, u"1h 30m"_s))},
        {"half a minute left",
         [&] {
             // The helper takes whole minutes, so the end is overwritten to lie 30 seconds ahead.
             auto s = programmeShare(now, -60, 0);
             s.extras.insert(u"progEnd"_s, now.addSecs(30).toSecsSinceEpoch());
             return s;
         }(),
         u"From Ana  ·  Late news  "_s + clock(-60) + u" – "_s + state::formatClockTime(now.addSecs(30).time()) +
             u"  ·  "_s + QString(left).replace(u"%s"_s, u"1m"_s)},
        {"ended", programmeShare(now, -90, -30), withProgramme(-90, -30, inboxText("programme_ended"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(shareDetail(c.share, now), c.detail);
    }
}

TEST(NotificationsInboxShares, UnseenSharesComeAfterTheUpdateAndBeforeRequestsWithIconAndTitleByKind) {
    const UpdateInfo update = availableUpdate(u"3.1"_s);
    state::FriendList friends;
    friends.incoming = {{u"IN1"_s, u"Bo"_s}};
    // Share 2 has been seen and gets no tile. The other three sit between the update and the
    // friend request, which makes five.
    const state::ShareInbox inbox{{shareOf(1, u"channel"_s, u"NF - Channel"_s), shareOf(2, u"movie"_s, u"Seen"_s, true),
                                   shareOf(3, u"movie"_s, u"NF - Up"_s), shareOf(4, u"series"_s, u"Dark"_s)},
                                  3};
    InboxInputs in{&update, &friends, nullptr, nullptr, QDateTime::currentDateTime()};
    // Set by name, as the list above stops at the present time.
    in.shares = &inbox;
    const auto tiles = inboxTiles(in);
    ASSERT_EQ(tiles.size(), 5u);
    EXPECT_EQ(tiles[0].kind, InboxTileKind::Update);
    EXPECT_EQ(tiles[4].kind, InboxTileKind::FriendRequest);
    // Each entry gives the tile's reference, icon and title. The short prefix is spelled out in
    // the movie's title but left alone in the channel's, where it is part of the name.
    const std::tuple<const char*, const char*, const char*> shown[] = {
        {"1", "live_tv", "NF - Channel"}, // a channel's name as sent
        {"3", "movie", "Netflix - Up"},
        {"4", "collections", "Dark"},
    };
    for (size_t i = 0; i < 3; ++i) {
        // Tile 0 is the update, so the shares start at 1.
        const InboxTile& t = tiles[i + 1];
        SCOPED_TRACE(std::get<0>(shown[i]));
        EXPECT_EQ(t.section, u"shared_with_me"_s);
        EXPECT_EQ(t.ref, QString::fromLatin1(std::get<0>(shown[i])));
        EXPECT_EQ(t.icon, QString::fromLatin1(std::get<1>(shown[i])));
        EXPECT_EQ(t.title, QString::fromLatin1(std::get<2>(shown[i])));
        EXPECT_EQ(t.subtitle, u"From Ana"_s);
        EXPECT_EQ(t.primary, u"watch"_s);
        EXPECT_EQ(t.secondary, u"favourite"_s);
        EXPECT_EQ(t.dismiss, u"dismiss"_s);
    }
}

TEST(NotificationsInboxShares, WatchOpensLeavingAcknowledgesAndDismissDeletesAndReloads) {
    ShareInboxFixture f;
    f.c.set(inboxShares, state::ShareInbox{{shareOf(5, u"channel"_s, u"News One"_s)}, 1});
    f.settle();
    ASSERT_EQ(f.badge(), 1);
    {
        NotificationsInboxState inbox(&f.c);
        ASSERT_TRUE(waitUntil([&] { return inbox.tileList().size() == 1; }));
        EXPECT_EQ(inboxTileRole(inbox, 0, "heading").toString(), inboxText("shared_with_me"));
        inbox.act(0, u"primary"_s);
        ASSERT_TRUE(waitUntil([&] { return f.actions.calls.size() == 1; }));
        EXPECT_EQ(f.actions.calls.at(0), u"open 5"_s);
    }
    EXPECT_EQ(f.badge(), 0) << "leaving acknowledged the share's key";

    NotificationsInboxState inbox(&f.c);
    // Acknowledging a share only takes it out of the badge. Its tile stays until the share is seen
    // or deleted.
    ASSERT_TRUE(waitUntil([&] { return inbox.tileList().size() == 1; })) << "still unseen: still listed";
    // Drops the entry left by opening, so that the wait below sees the deletion alone.
    f.actions.calls.clear();
    QObject watcher;
    int reloads = 0;
    // The watcher is the connection's context, so the connection ends with it when the test
    // returns.
    QObject::connect(&f.c.cell(state::shareInboxProvider), &state::CellBase::changed, &watcher, [&] { ++reloads; });
    // Dismissing a share deletes it through the actions and then has the inbox of shares read
    // again, instead of only hiding the tile.
    inbox.act(0, u"dismiss"_s);
    ASSERT_TRUE(waitUntil([&] { return f.actions.calls.size() == 1; }));
    EXPECT_EQ(f.actions.calls.at(0), u"delete 5"_s);
    EXPECT_TRUE(waitUntil([&] { return reloads > 0; })) << "the share inbox is read again";
    // The service no longer lists it: the reloaded inbox has no tile for it.
    f.c.set(inboxShares, state::ShareInbox{});
    EXPECT_TRUE(waitUntil([&] { return inbox.empty(); }));
}

// A share is only a reference from another user, so it is first looked up in the active playlist.
// A match is stored, no match is said, and a failing lookup gets a message of its own rather than
// stopping the inbox.
TEST(NotificationsInboxShares, FavouriteAddsTheMatchOfTheActivePlaylistOrSaysWhyNot) {
    LiveChannel::Data d;
    d.streamId = u"42"_s;
    d.name = u"News One"_s;
    d.categoryId = u"cat7"_s;
    struct Case {
        const char* what;
        std::optional<state::LocalShareMatch> match;
        bool throws;
        QString message;
        QString favouriteType;
        QString favouriteId;
    };
    const Case cases[] = {
        {"found", state::LocalShareMatch(LiveChannel(d)), false, u"News One — added to Favourites"_s, u"channel"_s,
         u"42"_s},
        {"not in the playlist", std::nullopt, false, u"News One — not in your playlist"_s, {}, {}},
        {"the lookup fails", std::nullopt, true, u"Couldn't add that one"_s, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ShareInboxFixture f;
        f.activate();
        f.actions.match = c.match;
        f.actions.resolveThrows = c.throws;
        f.c.set(inboxShares, state::ShareInbox{{shareOf(5, u"channel"_s, u"News One"_s)}, 1});
        f.settle();
        NotificationsInboxState inbox(&f.c);
        ASSERT_TRUE(waitUntil([&] { return inbox.tileList().size() == 1; }));
        inbox.act(0, u"secondary"_s);
        // The message comes after the lookup and, when there was a match, after the favourite was
        // stored, so waiting for it is enough to check both.
        ASSERT_TRUE(waitUntil([&] { return !inbox.message().isEmpty(); }));
        EXPECT_EQ(inbox.message(), c.message);
        // The lookup is given the share's reference and not its id 5.
        EXPECT_EQ(f.actions.calls, QStringList{u"resolve ref5"_s});
        if (!c.favouriteId.isEmpty()) {
            EXPECT_TRUE(f.favourite(c.favouriteType, c.favouriteId));
        }
        // The favourite is kept under the matched channel's own stream id, 42. The sender's
        // reference must not be stored in any of the cases.
        EXPECT_FALSE(f.favourite(u"channel"_s, u"ref5"_s));
    }
}

TEST(NotificationsInboxShares, FavouriteDoesNothingWithoutAnActivePlaylist) {
    ShareInboxFixture f;
    f.fx.setPlaylists({});
    f.c.set(inboxShares, state::ShareInbox{{shareOf(5, u"movie"_s, u"Up"_s)}, 1});
    f.settle();
    NotificationsInboxState inbox(&f.c);
    ASSERT_TRUE(waitUntil([&] { return inbox.tileList().size() == 1; }));
    // Waits until it is settled that there is no active playlist. Before that the action would
    // meet one that is still loading, which is a different case.
    ASSERT_TRUE(waitUntil([&] { return !f.c.read(state::activePlaylistProvider).isLoading(); }));
    inbox.act(0, u"secondary"_s);
    // Gives anything the action might have started the chance to run, so that the empty log and
    // message below mean something.
    QCoreApplication::processEvents();
    EXPECT_TRUE(f.actions.calls.isEmpty());
    EXPECT_TRUE(inbox.message().isEmpty());
}

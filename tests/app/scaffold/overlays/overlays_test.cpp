// The scaffold's overlays driven through fakes of their seams, on the fake clock.

#include "app/scaffold/overlays/ExpiryNotice.h"
#include "app/scaffold/overlays/NotificationBanners.h"
#include "app/scaffold/overlays/OverlayFakes.h"
#include "app/scaffold/overlays/OverlayText.h"
#include "app/scaffold/overlays/RecordingBarState.h"
#include "app/scaffold/overlays/RecordingSoonFlow.h"
#include "app/scaffold/overlays/ReminderFlow.h"
#include "app/scaffold/overlays/ScaffoldOverlaysState.h"
#include "app/scaffold/overlays/UpdateFlow.h"
#include "core/Preferences.h"
#include "core/ServiceAddress.h"
#include "core/i18n/LocaleController.h"
#include "core/theme/TarvoPalette.h"
#include "state/app/AppCells.h"
#include "state/app/UiContext.h"
#include "state/prefs/PrefHolders.h"
#include "support/Async.h"
#include "support/FakeClock.h"
#include "support/FakeHttpServer.h"
#include "support/ImageChecks.h"
#include "support/QmlHarness.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QSslCertificate>
#include <QSslConfiguration>

#include <gtest/gtest.h>

using namespace tarvo;
using namespace tarvo::app;
using namespace tarvo::test;

namespace {

// ---- update overlay ----------------------------------------------------------------------------

TEST_F(OverlayFixture, UpdateOverlayTextsFallBackWhenTheManifestSaysLittle) {
    // An empty version leaves the " · 2.1" part off the title, and empty notes give the stock
    // message, so a manifest that says little still makes a readable offer.
    struct Case {
        QString version, notes, title, message;
    } cases[] = {
        {"2.1", "Faster guide", QStringLiteral("Update available · 2.1"), "Faster guide"},
        {"", "", "Update available", "A newer version of TarvoTV is ready to install."},
    };
    // One flow serves both cases, so an offer has to replace the title and message of the one
    // before it, and later() has to end that offer first.
    UpdateFlow flow(container.get());
    for (const auto& c : cases) {
        UpdateInfo info;
        info.available = true;
        info.versionName = c.version;
        info.notes = c.notes;
        flow.offer(info);
        EXPECT_EQ(flow.title(), c.title);
        EXPECT_EQ(flow.message(), c.message);
        flow.later();
        EXPECT_FALSE(flow.offered());
    }
}

TEST_F(OverlayFixture, UpdateFromALocalManifestFailsToDownloadThenRetriesAndFallsBackToTheBrowser) {
    // The manifest and the installer address come from a local server, so the check and the
    // downloads are real HTTP requests that take real time and whose number can be asserted.
    LocalUpdateManifest manifest(QStringLiteral("3.0"));
    auto& server = manifest.server;
    const QString installer = manifest.installerUrl;

    ScaffoldOverlaysState overlays(container.get(), nullptr);
    std::optional<UpdateInfo> seen;
    // The listener just records the result. The overlay stays closed until the test passes that
    // result to offerUpdate(), which keeps the check and the offer apart.
    overlays.setUpdateListener([&](const UpdateInfo& info) { seen = info; });
    overlays.recheckUpdate();
    ASSERT_TRUE(waitUntil([&] { return seen.has_value(); }, 10000));
    ASSERT_TRUE(seen->available);
    EXPECT_EQ(seen->versionName, "3.0");

    overlays.offerUpdate(*seen);
    auto* flow = overlays.update();
    EXPECT_TRUE(overlays.coversContent());
    EXPECT_EQ(flow->title(), QStringLiteral("Update available · 3.0"));
    // confirm() swaps the offer for the download before it returns: the three expectations below
    // run without a turn of the event loop, so "Starting…" is the text shown before any answer
    // from the server.
    flow->confirm();
    EXPECT_FALSE(flow->offered());
    EXPECT_TRUE(flow->downloading());
    EXPECT_EQ(flow->progressText(), "Starting…");
    ASSERT_TRUE(waitUntil([&] { return flow->failed(); }, 10000));
    EXPECT_FALSE(flow->downloading());

    // A failure is not final: retry() goes back to downloading and asks for the same file again.
    // The server ends with two hits, one for confirm() and one for this call.
    flow->retry();
    EXPECT_TRUE(flow->downloading());
    ASSERT_TRUE(waitUntil([&] { return flow->failed(); }, 10000));
    EXPECT_EQ(server.hits("/files/TarvoTV-Setup.exe"), 2);

    // giveUp() clears the failure and hands the installer's address over to be opened. The list
    // below holds one entry, so neither of the failed downloads opened it by itself.
    flow->giveUp();
    EXPECT_FALSE(flow->failed());
    EXPECT_EQ(update.opened, QStringList{installer});
    // The listener holds a reference to seen, which is destroyed before overlays because it is
    // declared after it. Clearing the listener here keeps a late check result from writing to a
    // dead variable.
    overlays.setUpdateListener({});
}

// ---- due reminders -------------------------------------------------------------------------------

TEST_F(OverlayFixture, DueRemindersPopWithinHalfAnHourAndAreDeletedAfter) {
    addPlaylists({"p1", "p2"});
    guide.names = {{"10", "Sport 1"}, {"11", "Films"}, {"12", "Kids"}};
    guide.hidden = {"12"};
    // The third argument is how many seconds ago the programme began. 1800 still pops and 1801 on
    // the next line does not, so the two rows pin both sides of the half-hour limit.
    addReminder("remp:p1:10:a", "10", 1800, "Match");
    addReminder("remp:p1:11:b", "11", 1801, "Too late");
    addReminder("remp:p1:12:c", "12", 60, "Hidden channel");
    addReminder("remp:p2:10:d", "10", 60, "Other playlist");
    // This id carries no playlist part, unlike the remp: ones. The reminder is still shown, in the
    // same turn as those of p1.
    addReminder("rem:10:e", "10", 30, "Legacy");

    ReminderFlow flow(container.get());
    flow.checkDueReminders();
    ASSERT_TRUE(waitUntil([&] { return flow.popupVisible(); }));
    // Oldest first, one at a time.
    EXPECT_EQ(flow.title(), "Match");
    EXPECT_EQ(flow.startingLine(), QStringLiteral("Starting now · Sport 1"));
    // The store is read while the first popup is still open. Match is already gone from it, so
    // deletion does not wait for Dismiss or Watch.
    const QStringList left = storedReminderIds();
    EXPECT_FALSE(left.contains("remp:p1:11:b")) << "deleted without a popup";
    EXPECT_FALSE(left.contains("remp:p1:10:a"));
    EXPECT_TRUE(left.contains("remp:p1:12:c")) << "kept while its channel is hidden";
    EXPECT_TRUE(left.contains("remp:p2:10:d")) << "another playlist's reminder waits for its own turn";
    // At least two rows have been deleted by now, yet the guide hears of one change for the pass,
    // not one for each deletion.
    EXPECT_EQ(guide.changes, 1);

    // Closing a popup is what brings up the next. The one that follows is 30 seconds old and p2's
    // is 60, so the oldest-first order holds within a playlist's turn and not across playlists.
    flow.dismiss();
    ASSERT_TRUE(waitUntil([&] { return flow.popupVisible(); }));
    EXPECT_EQ(flow.title(), "Legacy");
    // watch() has closed the popup when it returns, but the channel is opened later, so the fake
    // guide is polled for it. The queue then moves on just as it does after dismiss().
    flow.watch();
    EXPECT_FALSE(flow.popupVisible());
    ASSERT_TRUE(waitUntil([&] { return !guide.watched.isEmpty(); }));
    EXPECT_EQ(guide.watched, QStringList{"10"});
    // A reminder set for another playlist's channel pops too, under its own playlist.
    ASSERT_TRUE(waitUntil([&] { return flow.popupVisible(); }));
    EXPECT_EQ(flow.title(), "Other playlist");
    EXPECT_FALSE(storedReminderIds().contains("remp:p2:10:d"));
    flow.dismiss();
    // A second pass finds nothing new to show.
    flow.checkDueReminders();
    // The reminder on hidden channel 12 is still stored at this point, so the missing popup also
    // shows that a repeated pass goes on holding it back.
    QCoreApplication::processEvents();
    EXPECT_FALSE(flow.popupVisible());
}

TEST_F(OverlayFixture, ReminderPopupClosesByItselfAfter45Seconds) {
    addPlaylists({"p1"});
    // No guide name is set for channel 99, so there is nothing to tune to or to name. The popup
    // still appears, but without a starting line.
    addReminder("remp:p1:99:a", "99", 5, "Unknown channel show");
    ReminderFlow flow(container.get());
    flow.checkDueReminders();
    ASSERT_TRUE(waitUntil([&] { return flow.popupVisible(); }));
    EXPECT_FALSE(flow.channelKnown()) << "only Dismiss is offered";
    EXPECT_TRUE(flow.startingLine().isEmpty());
    // Both sides of the limit are checked on the fake clock: one millisecond short keeps the popup
    // open, and the last millisecond closes it.
    clock->advance(kPopupTimeoutMs - 1);
    EXPECT_TRUE(flow.popupVisible());
    clock->advance(1);
    EXPECT_FALSE(flow.popupVisible());
    EXPECT_TRUE(storedReminderIds().isEmpty());
}

// A hidden channel's reminder is kept for later, but an adult channel's is dropped from the store,
// although this one began just 5 seconds ago and would otherwise pop.
TEST_F(OverlayFixture, AdultChannelReminderIsDeletedWithoutAPopup) {
    addPlaylists({"p1"});
    guide.names = {{"20", "Late"}};
    guide.adult = {"20"};
    addReminder("remp:p1:20:a", "20", 5, "Adult show");
    ReminderFlow flow(container.get());
    // With no popup to wait for, the check itself is awaited. Otherwise popupVisible() could be
    // false merely because the check was still running.
    await(flow.checkDueReminders());
    EXPECT_FALSE(flow.popupVisible());
    EXPECT_TRUE(storedReminderIds().isEmpty());
}

// ---- recording-soon popup -------------------------------------------------------------------------

TEST_F(OverlayFixture, RecordingSoonShowsFortyFiveSecondsBeforeTheStartAndOnlyOnce) {
    const qint64 now = clock->nowMs();
    // The first start is 100,000 ms ahead and the popup is due 45,000 ms before it, hence the
    // 55,000 ms below. The second row began a second ago and must not be announced.
    recorder.rows = {{1, "Late news", "http://h/live/u/p/7.ts", now + 100'000, 600'000, "p1"},
                     {2, "Already started", "http://h/live/u/p/8.ts", now - 1000, 600'000, "p1"}};
    bool reminderShowing = false;
    // The predicate captures reminderShowing by reference, so setting the variable further down is
    // enough to make the flow see an open reminder popup.
    RecordingSoonFlow flow(container.get(), [&] { return reminderShowing; });
    await(flow.arm());
    clock->advance(55'000 - 1);
    EXPECT_FALSE(flow.popupVisible());
    clock->advance(1);
    ASSERT_TRUE(waitUntil([&] { return flow.popupVisible(); }));
    EXPECT_EQ(flow.title(), "Late news");
    EXPECT_TRUE(flow.channelKnown());
    flow.dismiss();
    // Announced once; the passed start is never announced.
    await(flow.arm());
    // Late news has been announced and the other row has started, so arm() finds nothing left to
    // wait for.
    EXPECT_FALSE(flow.armed());

    // Less than 45 s ahead shows at once, unless a reminder popup shows: then it is dropped.
    recorder.rows.push_back({3, "Soon", "", clock->nowMs() + 30'000, 60'000, "p1"});
    reminderShowing = true;
    await(flow.arm());
    // The start is 30 seconds ahead, so its 45-second mark has already passed and the popup is due
    // now. Advancing by zero runs what is due without moving the time, and the event loop then
    // handles anything queued.
    clock->advance(0);
    QCoreApplication::processEvents();
    EXPECT_FALSE(flow.popupVisible());
    // A dropped popup still counts as announced, so it does not turn up late once the reminder
    // popup has closed.
    EXPECT_TRUE(flow.announced().contains(3));
    // A deleted row leaves the announced set.
    recorder.rows.clear();
    // arm() also prunes the announced ids against the recorder's current rows, so the set does not
    // keep growing with recordings that no longer exist.
    await(flow.arm());
    EXPECT_TRUE(flow.announced().isEmpty());
}

// ---- global recording bar -------------------------------------------------------------------------

TEST_F(OverlayFixture, RecordingBarShowsOneChipPerRecordingAndTheElapsedTime) {
    const qint64 now = clock->nowMs();
    // The recording began 3,599 seconds ago, one second short of an hour, so advancing the clock
    // by a second crosses into the format with hours.
    recorder.active = {{5, "7", "News 24", "p1", "http://127.0.0.1/relay/5", now - 3599'000}};
    RecordingBarState bar(container.get(), nullptr);
    ASSERT_EQ(bar.chipRows().size(), 1u);
    EXPECT_EQ(bar.chipRows()[0].elapsed, "59:59");
    // There is no refresh() here: the elapsed text has to follow the clock by itself.
    clock->advance(1000);
    EXPECT_EQ(bar.chipRows()[0].elapsed, "1:00:00");

    // A running scheduled row that is also the record-now is one chip; another one adds a chip.
    recorder.rows = {{5, "News 24", "u", now - 3600'000, 7200'000, "p1"},
                     {6, "Film night", "u", now - 65'000, 7200'000, "p1"}};
    // The fake's rows were filled by plain assignment, so refresh() makes the bar read them. Row 5
    // has the id of the active recording and is folded into its chip, while row 6 becomes the
    // second chip.
    bar.refresh();
    ASSERT_EQ(bar.chipRows().size(), 2u);
    EXPECT_EQ(bar.chipRows()[1].title, "Film night");
    // now was taken before the clock moved on by a second, so the 65 seconds have become 66, shown
    // as 01:06.
    EXPECT_EQ(bar.chipRows()[1].elapsed, "01:06");

    QStringList snacks;
    QObject::connect(&bar, &RecordingBarState::snackRequested, [&](const QString& t) { snacks << t; });
    // The sheet is opened by position in chipRows(), not by recording id. Index 1 is Film night,
    // and stopSelected() has to turn that back into id 6 for the recorder.
    bar.openSheet(1);
    EXPECT_EQ(bar.sheetHeading(), QStringLiteral("Recording now · Film night"));
    EXPECT_FALSE(bar.sheetCanWatch()) << "a scheduled row only offers Stop";
    bar.stopSelected();
    // Stopping is asynchronous, so the test waits for the snack message before it looks at what
    // the recorder was asked to stop.
    ASSERT_TRUE(waitUntil([&] { return !snacks.isEmpty(); }));
    EXPECT_EQ(recorder.stoppedScheduled, QList<qint64>{6});
    EXPECT_EQ(snacks, QStringList{QStringLiteral("Recording stopped · Film night")});

    recorder.active.clear();
    recorder.rows.clear();
    // With no active recording and no scheduled row left, the bar has to hide and also stop its
    // ticker, so that no timer runs on for a bar that is not shown.
    bar.refresh();
    EXPECT_FALSE(bar.shown());
    EXPECT_FALSE(bar.tickerRunning());
}

// Minutes and seconds are padded to two digits and the hour is not; the hour part appears from
// 3,600,000 ms. For example, 3,729,000 ms is 3,729 s, or 1 h 2 min 9 s, which gives 1:02:09.
TEST(RecordingElapsed, PadsMinutesAndSecondsAndShowsHoursFromOneHour) {
    struct Case {
        qint64 ms;
        const char* text;
    } cases[] = {{0, "00:00"}, {425'000, "07:05"}, {3599'000, "59:59"}, {3600'000, "1:00:00"}, {3729'000, "1:02:09"}};
    for (const auto& c : cases) EXPECT_EQ(recordingElapsed(c.ms), c.text) << c.ms;
}

// ---- expiry notice ----------------------------------------------------------------------------------

TEST_F(OverlayFixture, ExpiredAccountCoversTheTabsUntilLater) {
    addPlaylists({"p1"});
    // The expiry is given in seconds, so 86,400 puts it one day in the past. p1 is the sole
    // playlist, so there is none to switch to and the button offers to add one.
    account.account = ActiveAccount{clock->nowSeconds() - 86400};
    ExpiryNotice notice(container.get());
    EXPECT_TRUE(notice.shown());
    EXPECT_EQ(notice.confirmLabel(), "Add a playlist");
    EXPECT_TRUE(notice.message().endsWith(QStringLiteral("\n\nYour TV provider subscription has run out, so nothing "
                                                         "will play. Contact your provider to renew it. This is your "
                                                         "playlist provider, not TarvoTV.")));
    notice.later();
    EXPECT_FALSE(notice.shown());
    // A second notice over the same container stays hidden, so the dismissal is kept with the
    // container and not in the ExpiryNotice object.
    EXPECT_FALSE(ExpiryNotice(container.get()).shown()) << "dismissed for the rest of the run";

    // A restart of the app root makes a new container: a new run, where the notice shows again.
    state::Container restarted;
    // The new container gets the same preferences and the same expired account. The notice coming
    // back therefore shows that the dismissal is not stored in the preferences.
    restarted.overrideValue(state::preferencesProvider, prefs.get());
    restarted.overrideValue(accountSeamProvider, static_cast<AccountSeam*>(&account));
    EXPECT_TRUE(ExpiryNotice(&restarted).shown());
}

TEST_F(OverlayFixture, ExpiryNoticeNeedsAnExpiredAccountOutsideDemoMode) {
    addPlaylists({"p1", "p2"});
    ExpiryNotice notice(container.get());
    EXPECT_FALSE(notice.shown()) << "no provider account (M3U)";
    // The account is changed under a living notice and no refresh() follows, so shown() has to
    // answer from the account as it stands now.
    account.account = ActiveAccount{clock->nowSeconds() + 86400 * 30};
    EXPECT_FALSE(notice.shown());
    account.account = ActiveAccount{clock->nowSeconds() - 60};
    EXPECT_TRUE(notice.shown());
    // With p2 present there is a playlist to switch to, so the label differs from the case with a
    // single playlist.
    EXPECT_EQ(notice.confirmLabel(), "Switch playlist");
    container->set(state::demoModeProvider, true);
    EXPECT_FALSE(notice.shown());
    container->set(state::demoModeProvider, false);
    // Demo mode is off again and the account is still expired, so it is confirm() itself that
    // hides the notice.
    notice.confirm();
    EXPECT_EQ(account.opened, 1);
    EXPECT_FALSE(notice.shown());
}

// ---- banners ----------------------------------------------------------------------------------------

ShareInboxValue inboxOf(int unseen) {
    ShareInboxValue inbox;
    // The seen share comes first, so a banner that names Bo must have looked for the unseen item
    // and not taken the first. The unseen count is set apart from the items, which lets the cases
    // vary it freely.
    inbox.items = {{"movie", "Seen one", true, "Ann"}, {"channel", "NF - Sport", false, "Bo"}};
    inbox.unseen = unseen;
    return inbox;
}

TEST_F(OverlayFixture, UnseenSharesRaiseOneBannerPerIncrease) {
    struct Case {
        int before, after;
        std::optional<QString> message;
    } cases[] = {
        {2, 3, QStringLiteral("Bo shared “NF - Sport” with you")},
        {2, 5, QStringLiteral("3 new shares from your friends")},
        {3, 1, std::nullopt},
    };
    for (const auto& c : cases) {
        // A new object for each case makes its first inbox the baseline again, so counts from the
        // case before cannot leak in.
        NotificationBanners banners(container.get());
        banners.onInbox(inboxOf(c.before));
        EXPECT_FALSE(banners.visible()) << "the first inbox is only the baseline";
        // The banner depends on the difference in unseen counts: 2 to 3 is one new share, which is
        // named, while 2 to 5 is three, which are just counted.
        banners.onInbox(inboxOf(c.after));
        if (!c.message) {
            EXPECT_TRUE(banners.raised().empty());
            // The baseline followed the count down: one more share is one banner.
            banners.onInbox(inboxOf(c.after + 1));
            EXPECT_EQ(banners.raised().size(), 1u);
            continue;
        }
        ASSERT_EQ(banners.raised().size(), 1u) << c.before << "->" << c.after;
        EXPECT_EQ(banners.message(), *c.message);
        // A single share takes its label from the kind of item, here a channel, while a summary of
        // several gets the general label.
        EXPECT_EQ(banners.kindLabel(), c.after - c.before == 1 ? "LIVE" : "SHARED");
        clock->advance(30'000);
        EXPECT_FALSE(banners.visible());
    }
}

TEST_F(OverlayFixture, FriendRequestsAndAcceptancesRaiseBanners) {
    NotificationBanners banners(container.get());
    FriendList first;
    // Cara is under outgoing here and under friends in the later list; that move is what counts as
    // an acceptance. The failed load in between must not wipe this baseline, or the move would go
    // unnoticed.
    first.outgoing = {{"Cara", "C1"}};
    banners.onFriends(first);
    banners.onFriends(std::nullopt); // a failed load changes nothing
    FriendList next;
    // The name is blank but not empty, so it has to be trimmed before the fallback "TarvoTV user"
    // can apply.
    next.incoming = {{"  ", "N1"}};
    next.friends = {{"Cara", "C1"}};
    banners.onFriends(next);
    ASSERT_EQ(banners.raised().size(), 2u);
    EXPECT_EQ(banners.raised()[0].message, "TarvoTV user sent you a friend request");
    EXPECT_EQ(banners.raised()[0].kindLabel, "Friend request");
    EXPECT_EQ(banners.raised()[0].durationMs, 30'000);
    EXPECT_EQ(banners.message(), "Cara accepted your friend request");
    EXPECT_TRUE(banners.kindLabel().isEmpty());
    // The request's banner is set to last 30 seconds, but the acceptance raised after it took its
    // place. Five seconds end that one, and the earlier banner does not come back.
    clock->advance(5000);
    EXPECT_FALSE(banners.visible());
}

// ---- hooks and screenshots ---------------------------------------------------------------------------

TEST_F(OverlayFixture, OverlaysAreTheInstalledHooksWhileTheyLive) {
    {
        ScaffoldOverlaysState overlays(container.get(), nullptr);
        EXPECT_EQ(&scaffoldHooks(), static_cast<ScaffoldHooks*>(&overlays));
        UpdateInfo info;
        info.available = true;
        // The call goes through the global hook and not through the overlays object, so it proves
        // that other code can reach the overlays this way.
        scaffoldHooks().offerUpdate(info);
        EXPECT_TRUE(overlays.update()->offered());
    }
    // scaffoldHooks() returns a reference, so another object must stand behind it once the
    // overlays are destroyed. A reference to the dead overlays would make even this cast
    // undefined.
    EXPECT_EQ(dynamic_cast<ScaffoldOverlaysState*>(&scaffoldHooks()), nullptr) << "removed with the overlays";
}

TEST_F(OverlayFixture, ScreenshotsOfTheOverlays) {
    addPlaylists({"p1"});
    guide.names = {{"10", "Sport 1"}};
    const qint64 now = clock->nowMs();
    // The elapsed times are 425 s and 3,729 s, drawn as 07:05 and 1:02:09. Their different lengths
    // are what the width comparison of the two chips relies on.
    recorder.active = {{5, "7", "News 24", "p1", "http://127.0.0.1/relay/5", now - 425'000}};
    recorder.rows = {{6, "Film night", "u", now - 3729'000, 7200'000, "p1"}};
    // The scope is opened before the QML is loaded, because the state objects are made while
    // loading and have to find this fixture's container.
    ui::ScopedAppContainer scope(container.get());

    QmlHarness harness;
    ASSERT_TRUE(harness.loadData(R"(
import QtQuick
import TarvoTV
import TarvoTV.App
Rectangle {
    color: "#20242c"
    StyledText { x: 40; y: 40; text: "Tabs under the overlays" }
    GlobalRecordingBar { objectName: "bar"; anchors.left: parent.left; anchors.right: parent.right; anchors.bottom: parent.bottom }
    ScaffoldOverlays { objectName: "overlays"; anchors.fill: parent }
}
)")) << harness.errors().toStdString();
    auto* overlays = harness.root()->findChild<QQuickItem*>("overlays");
    ASSERT_NE(overlays, nullptr);
    auto* state = qvariant_cast<ScaffoldOverlaysState*>(overlays->property("overlays"));
    ASSERT_NE(state, nullptr);

    using theme::TarvoColors;
    const QRectF window(0, 0, 1280, 720);
    auto rectOf = [&](const char* name) { return QmlHarness::sceneRect(harness.item(QString::fromLatin1(name))); };
    // A part of one of the full notices (each has the same parts).
    auto partOf = [&](const char* notice, const char* part) {
        // Both notices have a part named updateConfirmBtn, so the search starts at the named
        // notice; a search of the whole window could return the other one's. A notice that is not
        // found gives null.
        QQuickItem* item = harness.item(QString::fromLatin1(notice));
        return item ? item->findChild<QQuickItem*>(QString::fromLatin1(part)) : nullptr;
    };
    // The notice's title is drawn, and its focused confirm button is filled with the accent
    // inside the white ring.
    auto expectNoticeShown = [&](const QImage& shot, const char* notice) {
        SCOPED_TRACE(notice);
        EXPECT_TRUE(drawnInside(shot, partOf(notice, "overlayTitle"), TarvoColors::bgPrimary()));
        const QRectF confirm = QmlHarness::sceneRect(partOf(notice, "updateConfirmBtn"));
        EXPECT_TRUE(areaShows(shot, confirm, TarvoColors::accent(), 0.6));
        EXPECT_TRUE(edgesShow(shot, confirm, Qt::white));
        // The ring marks the focus, so it has to be absent from Later as well as present on the
        // confirm button.
        EXPECT_FALSE(edgesShow(shot, QmlHarness::sceneRect(partOf(notice, "overlayLater")), Qt::white));
    };

    harness.settle();
    // One chip a recording, left to right along the bottom, each with its red dot and time.
    const QImage bar = harness.snap("overlays_recording_bar");
    const QColor chipFill(0x3A, 0x17, 0x1B), recordRed(0xE5, 0x39, 0x35);
    QRect red[2];
    for (int i = 0; i < 2; ++i) {
        const QRectF chip = rectOf(i == 0 ? "recordingChip0" : "recordingChip1");
        EXPECT_TRUE(rectWithin(chip, window)) << i;
        EXPECT_TRUE(areaShows(bar, chip, chipFill, 0.4)) << i;
        red[i] = colourBounds(bar, chip, recordRed);
        // The width limit shows that the time is drawn in red too, since the dot alone would be
        // narrower.
        EXPECT_GT(red[i].width(), 40) << i << ": the dot and the time";
    }
    EXPECT_LT(red[0].right(), red[1].left());
    EXPECT_GT(red[1].width(), red[0].width()) << "1:02:09 is drawn longer than 07:05";

    addReminder("remp:p1:10:a", "10", 10, "Champions League: the final");
    state->checkDueReminders();
    ASSERT_TRUE(waitUntil([&] { return state->reminders()->popupVisible(); }));
    harness.settle();
    EXPECT_EQ(harness.focusedName(), "reminderWatch");
    const QImage reminder = harness.snap("overlays_reminder_popup");
    EXPECT_TRUE(rectWithin(rectOf("reminderPopup"), window));
    EXPECT_TRUE(areaShows(reminder, rectOf("reminderPopup"), TarvoColors::bgSecondary(), 0.6));
    EXPECT_TRUE(drawnInside(reminder, harness.item("reminderTitle"), TarvoColors::bgSecondary()));
    EXPECT_TRUE(drawnInside(reminder, harness.item("reminderStarting"), TarvoColors::bgSecondary()));
    EXPECT_TRUE(areaShows(reminder, rectOf("reminderWatch"), TarvoColors::accent(), 0.5));
    EXPECT_LT(shareNear(reminder, rectOf("reminderDismiss"), TarvoColors::accent()), 0.3);
    // The reminder is closed before the next overlay is raised, so that it does not show in the
    // expiry picture.
    state->reminders()->dismiss();

    account.account = ActiveAccount{clock->nowSeconds() - 86400};
    // The account was set by plain assignment, so refresh() is called for the drawn notice to take
    // it up.
    state->expiry()->refresh();
    harness.settle();
    EXPECT_TRUE(harness.item("expiryOverlay")->isVisible());
    const QImage expiry = harness.snap("overlays_expiry");
    // Opaque: the page's line at the top is gone under the page colour.
    EXPECT_TRUE(areaShows(expiry, QRectF(0, 0, 1280, 100), TarvoColors::bgPrimary(), 1.0, 12));
    expectNoticeShown(expiry, "expiryOverlay");
    EXPECT_TRUE(areaShows(expiry, QmlHarness::sceneRect(partOf("expiryOverlay", "overlayExtra")),
                          TarvoColors::bgSecondary(), 0.6))
        << "the demo's button";

    UpdateInfo info;
    info.available = true;
    info.versionName = "3.0";
    info.notes = "Faster guide, smoother playback and a new look for the recordings bar.";
    state->offerUpdate(info);
    harness.settle(400);
    // The account is still expired and its notice was not put off, so it is the update offer that
    // hides it.
    EXPECT_FALSE(harness.item("expiryOverlay")->isVisible()) << "the update overlay comes first";
    EXPECT_EQ(harness.focusedName(), "updateConfirmBtn");
    const QImage offer = harness.snap("overlays_update");
    expectNoticeShown(offer, "updateOverlay");
    EXPECT_TRUE(drawnInside(offer, partOf("updateOverlay", "overlayMessage"), TarvoColors::bgPrimary()));
    harness.press(Qt::Key_Escape);
    EXPECT_FALSE(state->update()->offered()) << "Back acts as Later";
}

} // namespace

// What the built services do once the app root has plugged them into the running program.
#include "app/AppRootFixture.h"
#include "app/scaffold/overlays/OverlayFakes.h"
#include "app/scaffold/overlays/ReminderFlow.h"
#include "app/scaffold/overlays/ScaffoldOverlaysState.h"
#include "core/AwaitThrowing.h"
#include "core/BuildConfig.h"
#include "core/ServiceAddress.h"
#include "core/WindowBridge.h"
#include "data/repositories/ContentRepository.h"
#include "data/repositories/PlaylistRepository.h"
#include "features/player/PlayerTracksState.h"
#include "state/hidden/HiddenContent.h"
#include "state/hidden/HiddenKeys.h"
#include "state/notifications/NotificationBadge.h"
#include "state/playback/LineArbiter.h"
#include "state/prefs/CatalogRefresh.h"
#include "state/prefs/PrefHolders.h"
#include "widgets/keyboard/OwnKeyboardSetting.h"
#include "widgets/navigation/RootNavigator.h"
#include "widgets/shell/PcShellInput.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>

using namespace tarvo;
using namespace tarvo::test;
using namespace Qt::StringLiterals;

namespace {

using AppWiringTest = AppRootFixture;

// A line that runs for another month shows nothing; once the provider says it ended, the next
// start covers the tabs with the notice.
TEST_F(AppWiringTest, AnExpiredLineCoversTheTabsWithTheExpiryNotice) {
    panel.setExpiryJson(epochSecondsFromNow(30 * 86'400));
    start();
    addPanelPlaylist();
    const int probes = panel.hits("account");
    ASSERT_TRUE(waitUntil([&] { return panel.hits("account") > probes; }, 10'000)) << "the account was never probed";
    waitUntil([] { return false; }, 300);
    EXPECT_FALSE(shown(u"expiryOverlay"_s)) << "a running line needs no notice";

    root.reset();
    panel.setAccountStatus("Expired");
    panel.setExpiryJson(epochSecondsFromNow(-86'400));
    start();
    EXPECT_TRUE(waitUntil([&] { return shown(u"expiryOverlay"_s); }, 20'000)) << "no notice for the expired line";
}

// The running program's line arbiter keeps the mode the start-up read from the preferences.
TEST_F(AppWiringTest, TheLineArbiterRunsInTheModeReadAtStartUp) {
    for (const bool enforcing : {true, false}) {
        root.reset();
        prefs->setValue(u"line_arbiter_enforcing"_s, enforcing);
        state::loadLineArbiterEnforcing(*prefs);
        start();
        state::LineArbiter* arbiter = cells().read(state::lineArbiterProvider);
        EXPECT_EQ(arbiter->enforcing(), enforcing);
        auto playback = arbiter->acquire(state::LineUser::Playback, u"live"_s);
        auto preview = arbiter->acquire(state::LineUser::Preview, u"News 24"_s);
        EXPECT_EQ(preview == nullptr, enforcing) << "a preview beside the player";
        EXPECT_EQ(arbiter->holder(), enforcing ? state::LineUser::Playback : state::LineUser::Preview);
    }
}

// The player reads its always-on subtitles from the settings row's switch.
TEST_F(AppWiringTest, ThePlayersSubtitlesSwitchIsTheSettingsRows) {
    start();
    const auto read = cells().read(features::player::subtitlesSwitchProvider);
    ASSERT_TRUE(read) << "the app installed no reader";
    auto database = cells().read(state::appDatabaseProvider);
    for (const bool on : {true, false}) {
        db::AppSettingsCompanion patch;
        patch.subtitlesEnabled = on;
        await(database->updateSettings(patch));
        EXPECT_EQ(await(read()), std::optional(on));
    }
}

// The UI kit's built-in keyboard choice is the app's holder of the setting, both ways.
TEST_F(AppWiringTest, TheKeyboardChoiceOfTheFieldsIsTheSettingsHolder) {
    start();
    auto& holder = cells().read(state::ownKeyboardProvider);
    ui::OwnKeyboardSetting setting;
    QSignalSpy told(&setting, &ui::OwnKeyboardSetting::changed);
    holder.set(false);
    EXPECT_FALSE(setting.isOn());
    EXPECT_GE(told.count(), 1);
    setting.set(true);
    EXPECT_TRUE(holder.state()) << "the choice went past the holder";
    EXPECT_TRUE(setting.isOn());
}

// The scaffold warms the three category lists of the catalogue source up once, and a list that
// was refreshed in the background becomes a refresh tick while the program runs.
TEST_F(AppWiringTest, TheCatalogueIsWarmedUpAndBackgroundRefreshesBecomeTicks) {
    start();
    addPanelPlaylist();
    for (const char* action : {"get_live_categories", "get_vod_categories", "get_series_categories"})
        EXPECT_TRUE(waitUntil([&] { return panel.hits(action) == 1; }, 10'000)) << action;

    const int ticks = cells().read(state::catalogueRefreshTickProvider);
    ContentRepository::revalidated().bump();
    EXPECT_TRUE(waitUntil([&] { return cells().read(state::catalogueRefreshTickProvider) != ticks; }, 6'000))
        << "the revalidation never reached the refresh tick";
    waitUntil([] { return false; }, 200);
    for (const char* action : {"get_live_categories", "get_vod_categories", "get_series_categories"})
        EXPECT_EQ(panel.hits(action), 1) << action << " warmed up more than once for one source";
}

// The bell sits in the top bar with the number of notifications not yet acknowledged: here the
// update that the service offers.
TEST_F(AppWiringTest, TheTopBarsBellCountsWhatWantsAttention) {
    LocalUpdateManifest update(u"99.0.0"_s);
    start();
    addPanelPlaylist();
    // The tabs come once the home's first belts are in.
    ASSERT_TRUE(waitUntil([&] { return shown(u"navNotifications"_s); }, 10'000)) << "no bell in the top bar";
    EXPECT_TRUE(waitUntil([&] { return badgeOf(u"navNotifications"_s) == u"1"_s; }, 10'000))
        << "badge: " << badgeOf(u"navNotifications"_s).toStdString();
    // The narrow layout's app bar carries the same bell.
    QObject* shell = window->findChild<QObject*>(u"scaffoldState"_s);
    ASSERT_NE(shell, nullptr);
    shell->setProperty("wideLayout", false);
    EXPECT_TRUE(waitUntil([&] { return badgeOf(u"appBarNotifications"_s) == u"1"_s; }, 5'000))
        << "app bar badge: " << badgeOf(u"appBarNotifications"_s).toStdString();
    shell->setProperty("wideLayout", true);
    ASSERT_TRUE(waitUntil([&] { return shown(u"navNotifications"_s); }, 5'000));
    cells().read(state::ackedNotificationKeysProvider).markSeen({u"update:99.0.0"_s});
    EXPECT_TRUE(waitUntil([&] { return badgeOf(u"navNotifications"_s).isEmpty(); }, 5'000))
        << "acknowledged, still counted";
}

// A due reminder finds its channel in the search index, or else in the playlist's own channel
// list, and offers Watch, Record and Dismiss; a reminder of a hidden category waits, one of an
// adult channel goes without a popup, one of another playlist stays untouched.
TEST_F(AppWiringTest, DueRemindersFindTheirChannelAndKeepTheHiddenAndAdultRules) {
    start();
    addPanelPlaylist();
    auto database = cells().read(state::appDatabaseProvider);
    const QString pid = state::activePlaylistId(cells().read(state::activePlaylistProvider)).value_or(QString());
    ASSERT_FALSE(pid.isEmpty());
    const auto indexed = [&](const QString& id, const QString& json) {
        return db::SearchIndexRow{pid, 0, id, id, json};
    };
    await(database->searchIndexInsert({
        indexed(u"7"_s, uR"({"stream_id":"7","name":"News 24","category_id":"1"})"_s),
        indexed(u"8"_s, uR"({"stream_id":"8","name":"Quiet","category_id":"2"})"_s),
        indexed(u"9"_s, uR"({"stream_id":"9","name":"Late","is_adult":"1","category_id":"1"})"_s),
    }));
    prefs->setValue(state::hiddenSetKey(state::kHiddenLiveCategories, pid), QJsonArray{u"2"_s});
    cells().read(state::hiddenRevisionProvider).bump();
    const db::AppSetting settings = await(database->getSettings());
    const QString profile = settings.currentProfileId.value_or(u"default"_s);
    const qint64 now = Clock::instance().nowSeconds();
    const struct {
        QString id;
        QString channel;
        qint64 ago;
        QString title;
    } reminders[] = {
        {u"remp:"_s + pid + u":7:1"_s, u"7"_s, 120, u"Evening news"_s},
        {u"rem:5:2"_s, u"5"_s, 60, u"Film club"_s},                  // not indexed: the panel's Channel 5
        {u"remp:"_s + pid + u":8:3"_s, u"8"_s, 30, u"Quiet hour"_s}, // its category is hidden
        {u"remp:"_s + pid + u":9:4"_s, u"9"_s, 10, u"Late show"_s},  // adult
        {u"remp:other:7:5"_s, u"7"_s, 10, u"Elsewhere"_s},           // another playlist
    };
    for (const auto& r : reminders)
        await(database->addReminder(db::RemindersCompanion::insert(r.id, profile, r.channel, now - r.ago, r.title)));

    // The popups lie over the tabs, which show once the home's first belts have loaded.
    ASSERT_TRUE(waitUntil([&] { return shown(u"tabStack"_s); }, 20'000));
    auto* overlays = window->findChild<app::ScaffoldOverlaysState*>();
    ASSERT_NE(overlays, nullptr);
    app::ReminderFlow* flow = overlays->reminders();
    app::scaffoldHooks().checkDueReminders();
    const struct {
        QString title;
        QString starting;
    } popups[] = {{u"Evening news"_s, u"Starting now · News 24"_s}, {u"Film club"_s, u"Starting now · Channel 5"_s}};
    for (const auto& popup : popups) {
        ASSERT_TRUE(waitUntil([&] { return flow->popupVisible() && flow->title() == popup.title; }, 15'000))
            << "no popup for " << popup.title.toStdString() << " (showing " << flow->title().toStdString() << ")";
        EXPECT_EQ(flow->startingLine(), popup.starting);
        for (const char* button : {"reminderWatch", "reminderRecord", "reminderDismiss"})
            EXPECT_TRUE(shown(QString::fromLatin1(button))) << button << " for " << popup.title.toStdString();
        flow->dismiss();
    }
    EXPECT_TRUE(waitUntil([&] { return !flow->popupShowing(); }, 5'000));
    waitUntil([] { return false; }, 300);
    EXPECT_FALSE(flow->popupVisible()) << "popped up: " << flow->title().toStdString();

    QStringList left;
    for (const auto& r : await(database->dueReminders(profile, Clock::instance().nowSeconds()))) left << r.id;
    left.sort();
    EXPECT_EQ(left, (QStringList{u"remp:"_s + pid + u":8:3"_s, u"remp:other:7:5"_s}));
}

// Reminders that came due count on the bell, those of this playlist and those of none: one of
// another playlist never counts, one of a channel that gets hidden stops counting.
TEST_F(AppWiringTest, DueRemindersCountOnTheBell) {
    start();
    ASSERT_TRUE(waitUntil([&] { return shown(u"onboardingAddPlaylist"_s); }, 20'000));
    auto database = cells().read(state::appDatabaseProvider);
    const QString profile = await(database->getSettings()).currentProfileId.value_or(u"default"_s);
    const qint64 now = Clock::instance().nowSeconds();
    for (int i = 0; i < 12; ++i) {
        const QString channel = QString::number(i + 1);
        await(database->addReminder(
            db::RemindersCompanion::insert(u"rem:"_s + channel + u":1"_s, profile, channel, now - 60 - i, u"Show"_s)));
    }
    await(database->addReminder(db::RemindersCompanion::insert(u"rem:40:1"_s, profile, u"40"_s, now - 5, u"Hidden"_s)));
    await(database->addReminder(
        db::RemindersCompanion::insert(u"remp:other:3:1"_s, profile, u"3"_s, now - 5, u"Other"_s)));
    await(
        database->addReminder(db::RemindersCompanion::insert(u"rem:41:1"_s, profile, u"41"_s, now + 600, u"Later"_s)));
    addPanelPlaylist();
    EXPECT_TRUE(waitUntil([&] { return badgeOf(u"navNotifications"_s) == u"13"_s; }, 10'000))
        << "badge: " << badgeOf(u"navNotifications"_s).toStdString();
    const QString pid = state::activePlaylistId(cells().read(state::activePlaylistProvider)).value_or(QString());
    prefs->setValue(state::hiddenSetKey(state::kHiddenChannels, pid), QJsonArray{u"40"_s});
    cells().read(state::hiddenRevisionProvider).bump();
    EXPECT_TRUE(waitUntil([&] { return badgeOf(u"navNotifications"_s) == u"12"_s; }, 10'000))
        << "badge: " << badgeOf(u"navNotifications"_s).toStdString();
}

// Deleting the playlist through the running program's repository leaves none of its hidden sets,
// colour or icon behind, even when the keyring refuses to forget its login.
TEST_F(AppWiringTest, DeletingAPlaylistLeavesNoneOfItsPreferences) {
    start();
    addPanelPlaylist();
    const QString pid = state::activePlaylistId(cells().read(state::activePlaylistProvider)).value_or(QString());
    ASSERT_FALSE(pid.isEmpty());
    const QStringList keys{state::hiddenSetKey(state::kHiddenChannels, pid),
                           state::hiddenSetKey(state::kHiddenVodCategories, pid), u"playlist_colour_"_s + pid,
                           u"playlist_icon_"_s + pid};
    for (const QString& key : keys) prefs->setValue(key, 3);
    keyring->mode = FakeSecureBackend::Mode::NotAnswering;
    bool refused = false;
    try {
        awaitThrowing(cells().read(state::playlistRepositoryProvider)->remove(pid));
    } catch (const std::exception&) {
        refused = true;
    }
    keyring->mode = FakeSecureBackend::Mode::Working;
    EXPECT_TRUE(refused) << "the login left in the keyring is reported";
    for (const QString& key : keys) EXPECT_FALSE(prefs->value(key)) << key.toStdString();
}

// Back reaching the shell drops player window holds that were left behind.
TEST_F(AppWiringTest, BackOnTheShellDropsLeftoverPlayerHolds) {
    start();
    auto* shell = window->findChild<ui::PcShellInput*>(u"shellInput"_s);
    ASSERT_NE(shell, nullptr);
    PlayerFullscreen* holds = PlayerFullscreen::instance();
    holds->reset();
    holds->enter();
    Q_EMIT shell->releaseStaleFullscreenHolds(u"back (Escape) on the shell"_s);
    EXPECT_EQ(holds->holds(), 0);
    holds->reset();
}

// While the demo runs, what the program asks of the web service goes to its own loopback server,
// not to the build's host: a demo reaches no host outside this machine. Leaving the demo brings
// the build's address back, and an address named for the run still comes first.
TEST_F(AppWiringTest, TheDemoAsksTheServiceOfThisMachineOnly) {
    setServiceBaseUrlOverride(QString());
    qunsetenv(kServiceUrlVariable);
    const QString built = QString::fromUtf8(build::kServiceBaseUrl);
    start();
    EXPECT_EQ(serviceBaseUrl(), built);
    cells().set(state::demoModeProvider, true);
    ASSERT_TRUE(waitUntil([&] { return serviceBaseUrl().startsWith(u"http://127.0.0.1:"_s); }))
        << serviceBaseUrl().toStdString();
    QNetworkAccessManager http;
    QNetworkReply* reply = http.get(QNetworkRequest(QUrl(serviceBaseUrl() + u"/v1/trending"_s)));
    ASSERT_TRUE(waitUntil([&] { return reply->isFinished(); }));
    EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 404)
        << "the demo's server answers the service's questions with nothing";
    reply->deleteLater();
    qputenv(kServiceUrlVariable, "http://127.0.0.1:9/");
    EXPECT_EQ(serviceBaseUrl(), u"http://127.0.0.1:9"_s);
    qunsetenv(kServiceUrlVariable);
    cells().set(state::demoModeProvider, false);
    EXPECT_TRUE(waitUntil([&] { return serviceBaseUrl() == built; })) << serviceBaseUrl().toStdString();
}

} // namespace

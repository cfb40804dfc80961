// The notices and the bell that the app root's wiring brings to the screen, in the window the
// program opens, driven by keys and by the mouse, with pictures at 1920x1080 and 1280x720.
#include "app/AppRootFixture.h"
#include "app/MainWindowSuite.h"
#include "app/scaffold/overlays/ExpiryNotice.h"
#include "app/scaffold/overlays/ReminderFlow.h"
#include "app/scaffold/overlays/ScaffoldHooks.h"
#include "app/scaffold/overlays/ScaffoldOverlaysState.h"
#include "core/i18n/LocaleController.h"
#include "state/app/AppCells.h"
#include "state/guide/ReminderCells.h"
#include "state/notifications/NotificationBadge.h"

#include <QGuiApplication>
#include <QTest>

using namespace tarvo;
using namespace tarvo::test;

namespace {

class WiringOnScreen : public AppRootFixture {
protected:
    WiringOnScreen() {
        drive.shotPrefix = u"wiring_"_s;
        drive.keyWait = 80;
        drive.clickWait = 120;
        drive.shotWait = 400;
    }
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X display; ctest runs this under xvfb-run";
        AppRootFixture::SetUp();
    }
    void show() {
        start();
        activate();
    }
    // The playlist, then the tabs: the scaffold holds them back while Home loads its first belts.
    void addPlaylistAndWaitForTabs() {
        addPanelPlaylist();
        ASSERT_TRUE(waitUntil([&] { return focusPath().contains(u"navTab"_s); }, 30'000)) << focusPath().toStdString();
    }
    // Stores a reminder of the current profile starting that many seconds from now.
    void storeReminder(const QString& id, const QString& channel, qint64 fromNow, const QString& title) {
        auto database = cells().read(state::appDatabaseProvider);
        const QString profile = await(database->getSettings()).currentProfileId.value_or(u"default"_s);
        await(database->addReminder(
            db::RemindersCompanion::insert(id, profile, channel, Clock::instance().nowSeconds() + fromNow, title)));
    }
    [[nodiscard]] QQuickItem* inside(const QString& parent, const QString& name) const {
        QQuickItem* p = item(parent);
        if (!p) return nullptr;
        for (QQuickItem* i : p->findChildren<QQuickItem*>(name))
            if (i->isVisible()) return i;
        return nullptr;
    }
};

// The expired line's notice: Later by keys removes it; at the next start "Free Content" by the
// mouse turns demo mode on.
TEST_F(WiringOnScreen, TheExpiryNoticeByKeysAndByMouse) {
    show();
    addPanelPlaylist();
    root.reset();
    panel.setAccountStatus("Expired");
    panel.setExpiryJson(epochSecondsFromNow(-86'400));

    show();
    ASSERT_TRUE(waitUntil([&] { return shown(u"expiryOverlay"_s); }, 20'000));
    QQuickItem* confirm = inside(u"expiryOverlay"_s, u"updateConfirmBtn"_s);
    ASSERT_TRUE(waitUntil([&] { return focused(confirm); }, 3'000)) << "the notice's main button takes the focus";
    shots(u"expiry_notice"_s);
    QQuickItem* later = inside(u"expiryOverlay"_s, u"overlayLater"_s);
    ASSERT_TRUE(moveTo(later, Qt::Key_Left, 3));
    press(Qt::Key_Return);
    EXPECT_TRUE(waitUntil([&] { return !shown(u"expiryOverlay"_s); }, 3'000)) << "Later left the notice up";

    root.reset(); // a new root, a new container: the dismissal was the last run's
    show();
    ASSERT_TRUE(waitUntil([&] { return shown(u"expiryOverlay"_s); }, 20'000));
    click(inside(u"expiryOverlay"_s, u"overlayExtra"_s));
    EXPECT_TRUE(waitUntil([&] { return cells().read(state::demoModeProvider); }, 3'000));
    EXPECT_TRUE(waitUntil([&] { return !shown(u"expiryOverlay"_s); }, 3'000));
    shots(u"expiry_free_content"_s);
}

// The bell in the top bar: reached along the bar by keys and opened, and clicked with the mouse.
TEST_F(WiringOnScreen, TheBellByKeysAndByMouse) {
    show();
    addPanelPlaylist();
    for (int i = 0; i < 3; ++i)
        storeReminder(u"rem:"_s + QString::number(i) + u":1"_s, QString::number(i), -60, u"Show"_s);
    // One still to come, listed by the inbox and not counted by the bell.
    storeReminder(u"rem:9:1"_s, u"9"_s, 3'600, u"Late film"_s);
    cells().invalidate(state::dueReminderIdsProvider);
    ASSERT_TRUE(waitUntil([&] { return badgeOf(u"navNotifications"_s) == u"3"_s; }, 10'000))
        << badgeOf(u"navNotifications"_s).toStdString();
    QQuickItem* bell = item(u"navNotifications"_s);
    ASSERT_TRUE(moveTo(bell, Qt::Key_Right)) << "the bell is not on the bar's key path";
    shots(u"bell_focused"_s);
    press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return shown(u"notificationsPage"_s); }, 3'000));
    shots(u"notifications_inbox"_s);
    press(Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !shown(u"notificationsPage"_s); }, 3'000));
    // Leaving the inbox acknowledges what it showed: the bell has no number any more.
    EXPECT_TRUE(waitUntil([&] { return badgeOf(u"navNotifications"_s).isEmpty(); }, 3'000))
        << badgeOf(u"navNotifications"_s).toStdString();
    click(item(u"navNotifications"_s));
    EXPECT_TRUE(waitUntil([&] { return shown(u"notificationsPage"_s); }, 3'000)) << "a click on the bell opens nothing";
    press(Qt::Key_Escape);

    // Right to left the bar is mirrored: the bell keeps its place between search and favourites.
    i18n::LocaleController::instance().setLanguage(u"ar"_s);
    ASSERT_TRUE(waitUntil([&] { return shown(u"navNotifications"_s); }, 5'000));
    shots(u"bell_rtl"_s);
    const auto xOf = [&](const QString& name) {
        QQuickItem* i = item(name);
        return i ? i->mapToScene(QPointF(0, 0)).x() : -1.0;
    };
    EXPECT_LT(xOf(u"navNotifications"_s), xOf(u"navSearch"_s));
    EXPECT_GT(xOf(u"navNotifications"_s), xOf(u"navFavourites"_s));
    i18n::LocaleController::instance().setLanguage(u"en"_s);
}

// The inbox's tiles in the real program: two upcoming reminders (one on a channel of the line),
// the first tile's View focused, its Cancel by keys and the other's by the mouse, until the
// empty state; then the live tab's reminders list; pictures at both sizes and right to left.
TEST_F(WiringOnScreen, TheInboxAndTheRemindersListByKeysAndByMouse) {
    drive.walkItemTree = true; // the tiles are list delegates
    show();
    addPlaylistAndWaitForTabs();
    storeReminder(u"rem:1:1"_s, u"1"_s, 1'800, u"Evening news"_s);
    storeReminder(u"rem:999:1"_s, u"999"_s, 3 * 86'400, u"Late film"_s);
    auto database = cells().read(state::appDatabaseProvider);
    cells().invalidate(state::upcomingRemindersProvider);

    // The bar shows once the home's first belts have loaded.
    ASSERT_TRUE(waitUntil([&] { return shown(u"navNotifications"_s); }, 20'000));
    QQuickItem* bell = item(u"navNotifications"_s);
    ASSERT_TRUE(moveTo(bell, Qt::Key_Right)) << "the bell is not on the bar's key path: " << focusPath().toStdString();
    press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return shown(u"notificationsPage"_s); }, 10'000)) << focusPath().toStdString();
    ASSERT_TRUE(waitUntil([&] { return shown(u"inboxDismiss1"_s); }, 10'000)) << "two reminder tiles";
    ASSERT_TRUE(waitUntil([&] { return focusIn(u"inboxPrimary0"_s); }, 3'000))
        << "View on the first tile takes the focus: " << focusPath().toStdString();
    EXPECT_FALSE(shown(u"inboxPrimary1"_s)) << "no View without a known channel";
    shots(u"inbox_reminders"_s);
    i18n::LocaleController::instance().setLanguage(u"ar"_s);
    settle(400);
    shot(u"inbox_reminders_rtl"_s);
    i18n::LocaleController::instance().setLanguage(u"en"_s);
    settle(200);

    // Keys: Right to the first tile's Cancel, OK.
    ASSERT_TRUE(moveTo(item(u"inboxDismiss0"_s), Qt::Key_Right, 3)) << focusPath().toStdString();
    press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return !shown(u"inboxDismiss1"_s); }, 5'000)) << "one tile left";
    EXPECT_EQ(await(database->hasReminder(u"rem:1:1"_s)), false);
    // Mouse: the other's Cancel.
    click(item(u"inboxDismiss0"_s));
    ASSERT_TRUE(waitUntil([&] { return shown(u"inboxEmpty"_s); }, 5'000)) << "the empty state";
    EXPECT_EQ(await(database->hasReminder(u"rem:999:1"_s)), false);
    shots(u"inbox_empty"_s);
    press(Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !shown(u"notificationsPage"_s); }, 3'000));

    // The live tab's reminders list, by the mouse on its mode button.
    storeReminder(u"rem:2:1"_s, u"2"_s, 5'400, u"Match of the day"_s);
    click(item(u"navTab1"_s));
    ASSERT_TRUE(waitUntil([&] { return shown(u"liveChip4"_s); }, 20'000));
    click(item(u"liveChip4"_s));
    ASSERT_TRUE(waitUntil([&] { return shown(u"remindersList"_s); }, 10'000));
    shots(u"live_reminders"_s);
    i18n::LocaleController::instance().setLanguage(u"ar"_s);
    settle(400);
    shot(u"live_reminders_rtl"_s);
    i18n::LocaleController::instance().setLanguage(u"en"_s);
}

// A due reminder's popup names its channel and offers Watch, Record and Dismiss: Dismiss by keys
// on the first, by the mouse on the second.
TEST_F(WiringOnScreen, TheReminderPopupByKeysAndByMouse) {
    show();
    addPlaylistAndWaitForTabs();
    storeReminder(u"rem:5:1"_s, u"5"_s, -90, u"Evening news"_s);
    storeReminder(u"rem:6:1"_s, u"6"_s, -30, u"Film club"_s);
    auto* overlays = window->findChild<app::ScaffoldOverlaysState*>();
    ASSERT_NE(overlays, nullptr);
    app::ReminderFlow* flow = overlays->reminders();
    app::scaffoldHooks().checkDueReminders();

    ASSERT_TRUE(waitUntil([&] { return flow->popupVisible() && flow->title() == u"Evening news"_s; }, 15'000));
    EXPECT_EQ(flow->startingLine(), u"Starting now · Channel 5"_s);
    ASSERT_TRUE(waitUntil([&] { return focused(item(u"reminderWatch"_s)); }, 3'000)) << "Watch is focused first";
    shots(u"reminder_popup"_s);
    press(Qt::Key_Right);
    EXPECT_TRUE(focused(item(u"reminderRecord"_s)));
    press(Qt::Key_Right);
    ASSERT_TRUE(focused(item(u"reminderDismiss"_s)));
    press(Qt::Key_Return);

    ASSERT_TRUE(waitUntil([&] { return flow->popupVisible() && flow->title() == u"Film club"_s; }, 15'000));
    EXPECT_EQ(flow->startingLine(), u"Starting now · Channel 6"_s);
    click(item(u"reminderDismiss"_s));
    EXPECT_TRUE(waitUntil([&] { return !flow->popupShowing(); }, 3'000));
}

} // namespace

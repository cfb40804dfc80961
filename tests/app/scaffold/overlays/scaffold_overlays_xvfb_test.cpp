// The scaffold's overlays in a real window over the real tabs: the recording bar at the bottom of
// the content, a due reminder's popup raised by the friends poll, and the update overlay raised by
// the run's first update check against a loopback manifest.

#include "app/scaffold/MainScaffoldState.h"
#include "app/scaffold/overlays/OverlayFakes.h"
#include "app/scaffold/overlays/RecordingBarState.h"
#include "app/scaffold/overlays/ScaffoldOverlaysState.h"
#include "core/DesktopExit.h"
#include "core/theme/TarvoPalette.h"
#include "state/app/UiContext.h"
#include "state/shell/ShellMemory.h"
#include "support/ImageChecks.h"
#include "support/QmlHarness.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QQmlExtensionPlugin>

Q_IMPORT_QML_PLUGIN(TarvoTVPlugin)
Q_IMPORT_QML_PLUGIN(TarvoTV_AppPlugin)

using namespace tarvo;
using namespace tarvo::test;

namespace {

const QByteArray kPage = R"(
import QtQuick
import TarvoTV
import TarvoTV.App
Item {
    width: 1280; height: 720
    RootNavigator {
        objectName: "nav"
        anchors.fill: parent
        focus: true
        isRoot: true
        initialPage: Component { MainScaffold { anchors.fill: parent } }
    }
})";

class ScaffoldOverlaysShown : public OverlayFixture {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X display; ctest runs this under xvfb-run";
        DesktopExit::reset();
    }
    void TearDown() override { DesktopExit::reset(); }

    ScaffoldOverlaysState* overlaysOf(QmlHarness& h) {
        QQuickItem* item = h.item(QStringLiteral("scaffoldOverlays"));
        return item ? qvariant_cast<ScaffoldOverlaysState*>(item->property("overlays")) : nullptr;
    }
};

} // namespace

TEST_F(ScaffoldOverlaysShown, RecordingBarReminderPopupAndUpdateOverlayOverTheTabs) {
    LocalUpdateManifest manifest(
        QStringLiteral("3.0"),
        QStringLiteral("Faster guide, smoother playback and a new look for the recordings bar."));
    addPlaylists({"p1"});
    guide.names = {{"10", "Sport 1"}};
    recorder.active = {{5, "7", "News 24", "p1", "http://127.0.0.1/relay/5", clock->nowMs() - 3'599'000}};
    ui::ScopedAppContainer scope(container.get());

    QmlHarness h;
    ASSERT_TRUE(h.loadData(kPage)) << h.errors().toStdString();
    h.settle(300);
    auto* shell = h.object<MainScaffoldState>(QStringLiteral("scaffoldState"));
    ASSERT_TRUE(shell);
    ASSERT_FALSE(shell->showEmptyState());
    auto* overlays = overlaysOf(h);
    ASSERT_TRUE(overlays);
    ASSERT_EQ(h.focusedName(), QStringLiteral("navTab0"));

    // The bar lies across the bottom of the content, under the tabs' own page.
    QQuickItem* bar = h.item(QStringLiteral("recordingBar"));
    ASSERT_TRUE(bar);
    EXPECT_TRUE(bar->isVisible());
    const QRectF barRect = QmlHarness::sceneRect(bar);
    EXPECT_DOUBLE_EQ(barRect.bottom(), 720.0);
    EXPECT_DOUBLE_EQ(barRect.width(), 1280.0);
    EXPECT_GT(barRect.height(), 0.0);
    auto* barState = qvariant_cast<RecordingBarState*>(bar->property("state"));
    ASSERT_TRUE(barState);
    ASSERT_EQ(barState->chipRows().size(), 1u);
    EXPECT_EQ(barState->chipRows()[0].elapsed, QStringLiteral("59:59"));
    // The chip is drawn in its dark red with the red dot and the red elapsed time on it.
    const QColor chipFill(0x3A, 0x17, 0x1B), recordRed(0xE5, 0x39, 0x35);
    QQuickItem* chip = h.item(QStringLiteral("recordingChip0"));
    ASSERT_TRUE(chip);
    const QPointer<QQuickItem> keptChip(chip);
    const QImage before = h.snap(QStringLiteral("scaffold_recording_bar_5959"));
    const QRectF chipBefore = QmlHarness::sceneRect(chip);
    EXPECT_TRUE(areaShows(before, chipBefore, chipFill, 0.4));
    const QRect redBefore = colourBounds(before, chipBefore, recordRed);
    EXPECT_TRUE(rectWithin(redBefore, chipBefore.adjusted(0, 0, 1, 1)));
    EXPECT_GT(redBefore.width(), 40) << "the dot and the time";
    clock->advance(1000);
    h.settle(100);
    EXPECT_EQ(barState->chipRows()[0].elapsed, QStringLiteral("1:00:00"));
    // The longer time is drawn: the red reaches further right, still inside the grown chip.
    const QImage after = h.snap(QStringLiteral("scaffold_recording_bar"));
    // A tick changes the chip's time in place: the same delegate shows it.
    ASSERT_TRUE(keptChip);
    EXPECT_EQ(h.item(QStringLiteral("recordingChip0")), keptChip.data());
    const QRectF chipAfter = QmlHarness::sceneRect(chip);
    const QRect redAfter = colourBounds(after, chipAfter, recordRed);
    EXPECT_GT(redAfter.right(), redBefore.right() + 8);
    EXPECT_TRUE(rectWithin(redAfter, chipAfter.adjusted(0, 0, 1, 1)));
    EXPECT_TRUE(rectWithin(chipAfter, QRectF(0, 0, 1280, 720)));

    // The first update check went out at insertion; its version waits 3 s before the overlay.
    const auto offeredVersion = [&] { return container->read(state::updateCheckMemoProvider).lastOfferedVersion; };
    ASSERT_TRUE(waitUntil([&] { return offeredVersion().has_value(); }, 10000));
    EXPECT_EQ(manifest.server.hits("/apks/windows/version.json"), 1);
    EXPECT_EQ(offeredVersion(), std::optional<QString>(QStringLiteral("3.0")));
    clock->advance(2999);
    EXPECT_FALSE(overlays->update()->offered());
    clock->advance(1);
    ASSERT_TRUE(overlays->update()->offered());
    h.settle(400);

    // The overlay covers the tabs and holds the keys.
    EXPECT_EQ(h.focusedName(), QStringLiteral("updateConfirmBtn"));
    EXPECT_FALSE(h.item(QStringLiteral("scaffoldShell"))->isEnabled());
    using theme::TarvoColors;
    // The expiry notice has the same parts: look in the update's own.
    QQuickItem* notice = h.item(QStringLiteral("updateOverlay"));
    ASSERT_TRUE(notice);
    auto* confirm = notice->findChild<QQuickItem*>(QStringLiteral("updateConfirmBtn"));
    auto* later = notice->findChild<QQuickItem*>(QStringLiteral("overlayLater"));
    ASSERT_TRUE(confirm && later);
    const QImage offer = h.snap(QStringLiteral("scaffold_update_overlay"));
    // Opaque over the tabs: the navigation bar's strip is the page colour alone.
    EXPECT_TRUE(areaShows(offer, QRectF(0, 0, 1280, 64), TarvoColors::bgPrimary(), 1.0, 12));
    auto* title = notice->findChild<QQuickItem*>(QStringLiteral("overlayTitle"));
    EXPECT_TRUE(drawnInside(offer, title, TarvoColors::bgPrimary()));
    EXPECT_TRUE(areaShows(offer, QmlHarness::sceneRect(confirm), TarvoColors::accent(), 0.6));
    EXPECT_TRUE(edgesShow(offer, QmlHarness::sceneRect(confirm), Qt::white)) << "the focus ring";
    EXPECT_FALSE(edgesShow(offer, QmlHarness::sceneRect(later), Qt::white));
    h.pressKeys(QStringLiteral("Left"), 60);
    EXPECT_EQ(h.focusedName(), QStringLiteral("overlayLater"));
    h.settle(200);
    const QImage moved = h.grab();
    EXPECT_TRUE(edgesShow(moved, QmlHarness::sceneRect(later), Qt::white)) << "the ring followed the focus";
    EXPECT_FALSE(edgesShow(moved, QmlHarness::sceneRect(confirm), Qt::white));
    h.pressKeys(QStringLiteral("Escape"), 60);
    h.settle(200);
    EXPECT_FALSE(overlays->update()->offered()) << "Back on the overlay acts as Later";
    EXPECT_FALSE(h.item(QStringLiteral("updateOverlay"))->isVisible());
    EXPECT_TRUE(h.item(QStringLiteral("scaffoldShell"))->isEnabled());

    // A reminder half an hour past at the next friends poll (a minute after insertion) still pops,
    // its first action focused.
    addReminder("remp:p1:10:a", "10", 1800 - 56, "Champions League: the final");
    clock->advance(56'000);
    ASSERT_TRUE(waitUntil([&] { return overlays->reminders()->popupVisible(); }, 5000));
    h.settle(300);
    EXPECT_EQ(h.focusedName(), QStringLiteral("reminderWatch"));
    const QImage reminder = h.snap(QStringLiteral("scaffold_reminder_popup"));
    QQuickItem* card = h.item(QStringLiteral("reminderPopup"));
    ASSERT_TRUE(card);
    EXPECT_TRUE(rectWithin(QmlHarness::sceneRect(card), QRectF(0, 0, 1280, 720)));
    EXPECT_TRUE(areaShows(reminder, QmlHarness::sceneRect(card), TarvoColors::bgSecondary(), 0.6));
    EXPECT_TRUE(drawnInside(reminder, h.item(QStringLiteral("reminderTitle")), TarvoColors::bgSecondary()));
    // The focused Watch is the filled pill; Record beside it is not.
    EXPECT_TRUE(areaShows(reminder, QmlHarness::sceneRect(h.item(QStringLiteral("reminderWatch"))),
                          TarvoColors::accent(), 0.5));
    EXPECT_LT(
        shareNear(reminder, QmlHarness::sceneRect(h.item(QStringLiteral("reminderRecord"))), TarvoColors::accent()),
        0.3);
    clock->advance(45'000);
    h.settle(100);
    EXPECT_FALSE(overlays->reminders()->popupVisible()) << "the popup closes by itself after 45 s";
    EXPECT_FALSE(overlays->update()->offered()) << "the same version is not offered again";
}

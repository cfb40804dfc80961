// Two devices of one household on one provider line that allows one stream (the loopback panel
// with max_connections 1), in the window the program opens: the other device ("Living room", a
// second registered device whose heartbeat the service fake holds) watches on that line; this
// device picks a channel and gets the take-over question naming it, with pictures at 1920x1080,
// 1280x720 and right to left; "Choose another" (focused first) keeps the line, "Take it over" by
// keys lets the preview play, and once this device reports what it plays on the line, the other
// device's own line check (its player's 12 s check) finds the line taken and stops.
#include "app/AppRootFixture.h"
#include "app/MainWindowSuite.h"
#include "data/api/TarvonetApi.h"
#include "data/domain/StreamUrl.h"
#include "data/repositories/TarvonetRepository.h"
#include "features/live/LiveScreenState.h"
#include "state/app/ServiceCells.h"
#include "state/line/RemotePresence.h"
#include "state/playback/PlayerServices.h"

#include <QGuiApplication>

using namespace tarvo;
using namespace tarvo::test;
using tarvo::ui::LiveScreenState;

namespace {

const QString kOtherRoom = u"LIVINGRM0001"_s;

class LineTakeOverOnScreen : public AppRootFixture {
protected:
    LineTakeOverOnScreen() {
        drive.shotPrefix = u"line_takeover_"_s;
        drive.keyWait = 80;
        drive.clickWait = 150;
        drive.walkItemTree = true;
    }
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X display; ctest runs this under xvfb-run";
        AppRootFixture::SetUp();
        panel.setMaxConnectionsJson("\"1\"");
    }
    [[nodiscard]] LiveScreenState* live() {
        if (!m_live)
            if (QQuickItem* screen = item(u"tabPage1"_s)) m_live = screen->findChild<LiveScreenState*>();
        return m_live;
    }
    [[nodiscard]] bool onRow() const { return focusPath().contains(u"liveRow_"_s); }
    [[nodiscard]] QString textOf(const QString& name) const {
        QQuickItem* t = item(name);
        return t ? t->property("text").toString() : QString();
    }
    [[nodiscard]] QString lineKey() const { return lineIdFor(panel.base(), u"viewer"_s)->key; }
    // What the other room's own line check hears from the service.
    tarvonet::LineBusy otherRoomsCheck() {
        tarvonet::TarvonetApi api(service.baseUrl());
        const auto other = service.device(kOtherRoom);
        return await(
            api.lineBusy(tarvonet::LinkInfo{kOtherRoom, other ? other->key : QString()}, lineKey(), false, false));
    }
    QPointer<LiveScreenState> m_live;
};

} // namespace

TEST_F(LineTakeOverOnScreen, TheSecondDeviceIsAskedNamingTheFirstAndTakingOverMovesTheLine) {
    ASSERT_NO_FATAL_FAILURE(openWithPanel());
    // The other room is linked to this device and watches on the panel's line.
    const QString me = await(cells().read(state::tarvonetRepositoryProvider)->ensureRegistered()).deviceId;
    service.registerDevice(kOtherRoom, u"Living room"_s);
    service.link(me, kOtherRoom);
    service.setPresence(kOtherRoom, {.nowWatching = u"Evening News"_s, .lineKey = lineKey()});
    cells().invalidate(state::remotePresenceProvider);
    ASSERT_TRUE(waitUntil(
        [&] {
            const auto* entries = cells().read(state::remotePresenceProvider).value();
            return entries && entries->size() == 1;
        },
        20'000))
        << "presence never showed the other room";

    // To the channel column by keys; Enter on a channel asks before it takes the line.
    ASSERT_TRUE(waitUntil([&] { return focusPath().contains(u"navTab"_s); }, 10'000)) << focusPath().toStdString();
    if (!moveTo(u"navTab1"_s, Qt::Key_Left, 8)) {
        ASSERT_TRUE(moveTo(u"navTab1"_s, Qt::Key_Right, 8));
    }
    press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return live() && live()->channelModel()->rowCount() > 2; }, 20'000));
    for (int i = 0; i < 6 && !onRow(); ++i) press(focusPath().contains(u"rail:"_s) ? Qt::Key_Right : Qt::Key_Down);
    ASSERT_TRUE(waitUntil([&] { return onRow(); }, 2'000)) << focusPath().toStdString();
    press(Qt::Key_Return);
    ASSERT_TRUE(laysOut(u"takeOverDialog"_s, 10'000)) << "no take-over question";
    EXPECT_EQ(textOf(u"takeOverHeading"_s), u"Someone else is watching"_s);
    EXPECT_EQ(textOf(u"takeOverSentence"_s), u"Living room is watching Evening News on this playlist."_s);
    EXPECT_EQ(textOf(u"takeOverHint"_s), u"You can take it over \u2014 that room will stop."_s);
    EXPECT_TRUE(focusComesTo(u"takeOverChooseAnother"_s, 3'000)) << focusPath().toStdString();
    threeShots(u"question"_s);

    // Choose another: the line stays the other room's, nothing is previewed.
    press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return !shown(u"takeOverDialog"_s); }, 3'000));
    EXPECT_FALSE(live()->preview()) << "declined: no preview";

    // The next channel asks again; taken over by keys, the preview plays it.
    ASSERT_TRUE(waitUntil([&] { return onRow(); }, 3'000)) << focusPath().toStdString();
    press(Qt::Key_Down);
    press(Qt::Key_Return);
    ASSERT_TRUE(laysOut(u"takeOverChooseAnother"_s, 10'000));
    ASSERT_TRUE(focusComesTo(u"takeOverChooseAnother"_s, 3'000));
    press(Qt::Key_Right);
    ASSERT_TRUE(focusComesTo(u"takeOverTake"_s, 3'000)) << focusPath().toStdString();
    press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return !shown(u"takeOverDialog"_s); }, 3'000));
    ASSERT_TRUE(waitUntil([&] { return live()->preview() != nullptr; }, 10'000)) << "taken over, yet no preview";

    // This device's report of what it plays on the line is what the other room's check hears.
    const auto playlistId = state::activePlaylistId(cells().read(state::activePlaylistProvider));
    ASSERT_TRUE(playlistId);
    cells()
        .read(state::playerServicesProvider)
        ->setNowWatching(state::NowWatching{u"Panel channel"_s, Clock::instance().nowMs(), *playlistId});
    EXPECT_TRUE(waitUntil([&] { return otherRoomsCheck().busy; }, 30'000))
        << "the heartbeat never reported this device on the line, so the other room would not stop";
}

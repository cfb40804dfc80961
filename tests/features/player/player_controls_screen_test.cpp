// The control overlay on the real player page, driven by keys and the mouse: where focus lands
// when the controls show and hide, the rescue from the video surface, arrows and Enter across
// the bars, the play/pause button's Left, and the pointer.
#include "features/player/FakePlayer.h"
#include "support/Async.h"
#include "support/QmlHarness.h"

#include <gtest/gtest.h>

#include <QTest>

using namespace tarvo;
using namespace tarvo::test;
using namespace tarvo::features::player;
using namespace Qt::StringLiterals;

namespace {

class ControlsOnThePage : public ::testing::Test {
protected:
    void load(playback::Playable playable, std::optional<playback::LiveZapContext> zap = std::nullopt) {
        p.emplace(std::move(playable), 0, std::move(zap));
        ASSERT_TRUE(h.loadData("import QtQuick\nimport TarvoTV\nimport TarvoTV.Player\n"
                               "PlayerScreen { width: 1280; height: 720 }",
                               QUrl(u"qrc:/harness/Page.qml"_s),
                               {{u"screen"_s, QVariant::fromValue<QObject*>(p->screen.get())}}))
            << h.errors().toStdString();
        controls = p->screen->controls();
        h.settle(100);
    }
    [[nodiscard]] bool focusOn(const QString& name) const { return h.focusedName() == name; }
    [[nodiscard]] bool overlayShown() const {
        QQuickItem* overlay = h.item(u"playerControls"_s);
        return overlay && overlay->isVisible() && overlay->opacity() > 0.99;
    }

    // The page goes before the player it shows.
    std::optional<PlayerFixture> p;
    QmlHarness h;
    PlayerControlsState* controls{nullptr};
};

TEST_F(ControlsOnThePage, ShowingFocusesPlayPauseArrowsReachTheTopBarAndHidingReturnsToTheVideo) {
    load(film());
    p->engine->show(5'000, false, false, 5'400'000);
    EXPECT_TRUE(focusOn(u"playerSurface"_s)) << h.focusedName().toStdString();
    EXPECT_FALSE(h.item(u"playerControls"_s)->isVisible());

    controls->showControls();
    ASSERT_TRUE(waitUntil([&] { return focusOn(u"playerButton_playPause"_s); })) << h.focusedName().toStdString();
    ASSERT_TRUE(waitUntil([&] { return overlayShown(); }));
    h.snap(u"player_controls_film"_s);

    // Enter pauses a playing film (and writes its position at once).
    const auto writes = p->services.writes.size();
    h.press(Qt::Key_Return);
    EXPECT_GT(p->services.writes.size(), writes) << "Enter on play/pause did not pause";

    // Up on play/pause is the keyboard's volume key, as on the video surface.
    tarvo::player::PcVolume::setSession({50, false});
    h.press(Qt::Key_Up);
    EXPECT_EQ(tarvo::player::PcVolume::session(), tarvo::player::PcVolume(55, false));
    EXPECT_TRUE(focusOn(u"playerButton_playPause"_s)) << h.focusedName().toStdString();
    tarvo::player::PcVolume::setSession({});

    // While casting the receiver keeps its own volume: the arrows move focus across the bars.
    p->screen->seams().casting = [] { return true; };
    h.press(Qt::Key_Up);
    EXPECT_TRUE(focusOn(u"playerBack"_s)) << "Up from the bottom bar went to " << h.focusedName().toStdString();
    h.press(Qt::Key_Down);
    EXPECT_TRUE(focusOn(u"playerButton_playPause"_s)) << h.focusedName().toStdString();

    controls->hideControls();
    ASSERT_TRUE(waitUntil([&] { return focusOn(u"playerSurface"_s); })) << h.focusedName().toStdString();

    // With the controls up and the surface focused, Up is rescued to play/pause.
    controls->keepControls();
    h.settle(50);
    EXPECT_TRUE(focusOn(u"playerSurface"_s)) << "keeping the controls moved focus";
    h.press(Qt::Key_Up);
    EXPECT_TRUE(focusOn(u"playerButton_playPause"_s)) << h.focusedName().toStdString();

    h.press(Qt::Key_Up);
    h.press(Qt::Key_Return);
    EXPECT_TRUE(p->screen->exiting()) << "Enter on the back button did not leave";
}

TEST_F(ControlsOnThePage, ArrowsSkipDisabledButtonsEnterRunsThemAndLeftOnPlayPauseOpensTheGuide) {
    QList<playback::Playable> channels{liveChannel(), liveChannel(u"http://panel.example/live/2.ts"_s),
                                       liveChannel(u"http://panel.example/live/3.ts"_s)};
    load(channels.first(), playback::LiveZapContext(channels, 0));
    // Only some of the row's actions are provided: the others are drawn disabled and skipped.
    QStringList ran;
    for (const QString& name : {actions::ZapNext, actions::OpenLiveGuide, actions::CycleAspect})
        controls->setAction(name, [&ran, name](const QVariant&) { ran << name; });
    controls->setAction(actions::Guide, {});
    p->engine->show(3'000);
    controls->showControls();
    ASSERT_TRUE(waitUntil([&] { return focusOn(u"playerButton_playPause"_s); })) << h.focusedName().toStdString();
    ASSERT_TRUE(waitUntil([&] { return overlayShown(); }));
    h.snap(u"player_controls_live"_s);
    EXPECT_FALSE(h.item(u"playerButton_zapPrev"_s)->isEnabled()) << "the first channel offers a previous one";

    h.press(Qt::Key_Left);
    EXPECT_EQ(ran, QStringList{actions::OpenLiveGuide});
    EXPECT_TRUE(focusOn(u"playerButton_playPause"_s)) << "Left moved focus instead of opening the guide";

    h.press(Qt::Key_Right);
    EXPECT_TRUE(focusOn(u"playerButton_zapNext"_s)) << h.focusedName().toStdString();
    h.press(Qt::Key_Return);
    EXPECT_EQ(ran.last(), actions::ZapNext);
    h.press(Qt::Key_Right); // the channel list, which the screen provides
    EXPECT_TRUE(focusOn(u"playerButton_channelPicker"_s)) << h.focusedName().toStdString();
    h.press(Qt::Key_Right); // audio and subtitles
    EXPECT_TRUE(focusOn(u"playerButton_settings"_s)) << h.focusedName().toStdString();
    h.press(Qt::Key_Right);
    EXPECT_TRUE(focusOn(u"playerButton_cycleAspect"_s)) << h.focusedName().toStdString();
    h.press(Qt::Key_Return);
    EXPECT_EQ(ran.last(), actions::CycleAspect);
    h.press(Qt::Key_Right);
    EXPECT_TRUE(focusOn(u"playerButton_multiView"_s)) << h.focusedName().toStdString();
    h.press(Qt::Key_Right); // the last button: focus stays
    EXPECT_TRUE(focusOn(u"playerButton_multiView"_s)) << h.focusedName().toStdString();
    EXPECT_TRUE(h.item(u"liveRowPlain"_s)->isVisible()) << "a channel without a schedule shows LIVE";
    EXPECT_FALSE(h.item(u"playerSeekRow"_s)->isVisible());
}

TEST_F(ControlsOnThePage, ThePointerShowsTheControlsATapHidesThemAndAClickPressesAButton) {
    load(film());
    p->engine->show(5'000, false, false, 5'400'000);
    h.hover(h.item(u"playerVideo"_s));
    QTest::mouseMove(h.window(), QPoint(600, 300));
    ASSERT_TRUE(waitUntil([&] { return controls->controlsVisible(); })) << "moving the pointer did not show them";
    ASSERT_TRUE(waitUntil([&] { return overlayShown(); }));

    const auto writes = p->services.writes.size();
    h.click(h.item(u"playerButton_playPause"_s));
    EXPECT_GT(p->services.writes.size(), writes) << "a click on play/pause did nothing";
    EXPECT_TRUE(controls->controlsVisible());

    h.clickAt(QPoint(640, 360)); // the middle of the picture
    EXPECT_TRUE(waitUntil([&] { return !controls->controlsVisible(); })) << "a tap on the video did not hide them";
    EXPECT_TRUE(controls->pointerHidden());
}

TEST_F(ControlsOnThePage, AButtonsTooltipGoesWhenTheSheetItOpensCoversIt) {
    load(film());
    p->engine->show(5'000, false, false, 5'400'000);
    QQuickItem* settings = h.item(u"playerSettings"_s);
    ASSERT_NE(settings, nullptr);
    h.hover(h.item(u"playerVideo"_s));
    QTest::mouseMove(h.window(), QPoint(600, 300));
    ASSERT_TRUE(waitUntil([&] { return overlayShown(); }));
    // Tooltips are popups in the window's overlay, the only popups this page shows.
    const auto tipShown = [&] {
        for (QQuickItem* layer : h.window()->contentItem()->childItems())
            for (QQuickItem* popup : layer->childItems())
                if (QByteArray(popup->metaObject()->className()) == "QQuickPopupItem" && popup->isVisible())
                    return true;
        return false;
    };
    h.hover(settings);
    ASSERT_TRUE(waitUntil(tipShown)) << "no tooltip over the button";

    // The pointer rests where it was; the sheet now lies between it and the button.
    h.click(settings);
    ASSERT_TRUE(waitUntil([&] { return p->screen->tracks()->sheetOpen() && h.item(u"tracksSheetBarrier"_s); }));
    EXPECT_TRUE(waitUntil([&] { return !tipShown(); })) << "the tooltip stays over the sheet";
}

// The TV seek bar as its QML lays it out: keys move the shown target at once and one seek goes
// out when they rest.
TEST(TvSeekBarOnThePage, HeldRightMovesTheShownTargetAndOneSeekFollowsWhenTheKeysRest) {
    QmlHarness h({900, 120});
    ASSERT_TRUE(h.loadData("import QtQuick\nimport TarvoTV\nimport TarvoTV.Player\n"
                           "Item { property var sought: []\n"
                           "  PlayerSeekBar { objectName: 'bar'; width: 860; x: 20; y: 40; focus: true\n"
                           "    position: 0; duration: 7200\n"
                           "    onSeekTo: (s) => parent.sought = parent.sought.concat([s]) } }"))
        << h.errors().toStdString();
    QQuickItem* bar = h.item(u"bar"_s);
    ASSERT_TRUE(waitUntil([&] { return bar->hasActiveFocus(); }));
    for (int i = 0; i < 9; ++i) h.keyDown(Qt::Key_Right, Qt::NoModifier, /*autoRepeat=*/i > 0);
    h.keyUp(Qt::Key_Right);
    auto* position = h.object<QQuickItem>(u"tvSeekBarPosition"_s);
    EXPECT_EQ(position->property("text").toString(), u"1:50"_s);
    h.snap(u"player_tv_seek_bar_pending"_s);
    EXPECT_TRUE(h.root()->property("sought").toList().isEmpty()) << "sought while the key was held";
    ASSERT_TRUE(waitUntil([&] { return !h.root()->property("sought").toList().isEmpty(); }, 2'000));
    h.settle(400);
    EXPECT_EQ(h.root()->property("sought").toList(), QVariantList{110});
    EXPECT_EQ(h.object<QQuickItem>(u"tvSeekBarLength"_s)->property("text").toString(), u"2:00:00"_s);
}

} // namespace

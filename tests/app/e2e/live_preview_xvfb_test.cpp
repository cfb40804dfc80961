// The live tab's preview in the window the program opens, on real libmpv and the loopback panel's
// test picture: from a fresh start, arrows to a channel and Enter preview it, a second Enter takes
// it full screen, Back brings the preview back, and zapping quickly through the rows leaves one
// engine. Pictures at 1920x1080 and 1280x720.
#include "app/e2e/PlayerOnScreen.h"
#include "core/DesktopExit.h"
#include "features/live/LivePreviewPlayer.h"
#include "features/live/LiveScreenState.h"
#include "state/shell/ShellCells.h"

#include <QPointer>
#include <QTest>

using namespace tarvo;
using namespace tarvo::test;
using tarvo::ui::LiveScreenState;

namespace {

// libmpv engines made and not yet disposed, counted through the close step every engine adds.
int& enginesAlive() {
    static int alive = 0;
    return alive;
}

class LivePreviewOnScreen : public PlayerOnScreen {
protected:
    LivePreviewOnScreen() {
        drive.shotPrefix = u"live_preview_"_s;
        drive.walkItemTree = true;
    }
    void SetUp() override {
        PlayerOnScreen::SetUp();
        if (IsSkipped()) return;
        panel.enableMedia();
    }
    void TearDown() override {
        player::MediaKitEngine::setCloseStepHook({});
        PlayerOnScreen::TearDown();
    }
    // Counts the engines from now on (the program installs its own hook while it starts).
    static void countEngines() {
        enginesAlive() = 0;
        player::MediaKitEngine::setCloseStepHook([](const QString& name, std::function<void()> release) {
            ++enginesAlive();
            auto remove = DesktopExit::addStep(name, [release]() -> QCoro::Task<> {
                release();
                co_return;
            });
            return std::function<void()>([remove] {
                --enginesAlive();
                remove();
            });
        });
    }
    // The tab's state, kept while the player covers the tab.
    [[nodiscard]] LiveScreenState* live() {
        if (!m_live)
            if (QQuickItem* screen = item(u"tabPage1"_s)) m_live = screen->findChild<LiveScreenState*>();
        return m_live;
    }
    // From the navigation bar to the first row of the channel column, by keys only.
    void reachFirstRowByKeys() {
        ASSERT_TRUE(waitUntil([&] { return focusPath().contains(u"navTab"_s); }, 10'000)) << focusPath().toStdString();
        if (!moveTo(u"navTab1"_s, Qt::Key_Left, 8)) ASSERT_TRUE(moveTo(u"navTab1"_s, Qt::Key_Right, 8));
        press(Qt::Key_Return);
        ASSERT_TRUE(waitUntil([&] { return live() != nullptr; }, 5'000));
        ASSERT_TRUE(waitUntil([&] { return live()->channelModel()->rowCount() > 3; }, 20'000))
            << "the panel's channels never reached the column";
        // Down enters the tab (the mode buttons, the rail); Right from the rail is the column.
        for (int i = 0; i < 6 && !onRow(); ++i) {
            press(focusPath().contains(u"rail:"_s) ? Qt::Key_Right : Qt::Key_Down);
        }
        ASSERT_TRUE(waitUntil([&] { return onRow(); }, 2'000)) << focusPath().toStdString();
    }
    [[nodiscard]] bool onRow() const { return focusPath().contains(u"liveRow_"_s); }
    QPointer<LiveScreenState> m_live;
    // The preview's picture as drawn in the window: mostly lit and many colours (the test
    // pattern), not the placeholder or a black frame.
    [[nodiscard]] bool previewShowsThePicture() {
        QQuickItem* video = item(u"livePreviewVideo"_s);
        if (!video || video->width() < 50) return false;
        const QRectF area = video->mapRectToScene(QRectF(0, 0, video->width(), video->height()));
        const QImage image = window->grabWindow().copy(area.toAlignedRect().adjusted(4, 4, -4, -4));
        const auto [lit, colours] = pictureStats(image);
        return lit > 0.5 && colours > 40;
    }
    // Waits for the preview of the highlighted row to show its picture.
    ::testing::AssertionResult previewPlays() {
        if (!waitUntil([&] { return live()->preview() && live()->preview()->ready(); }, 30'000))
            return ::testing::AssertionFailure()
                   << "no picture in the preview: previewing=" << live()->previewing()
                   << " player=" << (live()->preview() != nullptr)
                   << " failed=" << (live()->preview() ? live()->preview()->failed() : false)
                   << " tab active=" << cells().read(state::liveTabActiveProvider);
        if (!waitUntil([&] { return previewShowsThePicture(); }, 5'000))
            return ::testing::AssertionFailure() << "the preview is ready but its view shows no picture";
        return ::testing::AssertionSuccess();
    }
};

TEST_F(LivePreviewOnScreen, EnterPreviewsASecondEnterGoesFullScreenAndFastZappingLeavesOneEngine) {
    showScaffoldWithPlayer();
    countEngines();
    window->resize(1920, 1080);
    reachFirstRowByKeys();
    press(Qt::Key_Down);
    ASSERT_TRUE(onRow());
    EXPECT_EQ(live()->preview(), nullptr) << "focus alone starts no preview";

    press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return !live()->highlightedIdText().isEmpty(); }, 3'000));
    const QString chosen = live()->highlightedIdText();
    ASSERT_TRUE(previewPlays());
    EXPECT_EQ(enginesAlive(), 1);
    EXPECT_FALSE(shown(u"livePreviewSpinner"_s));
    shots(u"playing"_s);
    window->resize(1920, 1080);

    // The second Enter on the previewed row: the preview's engine goes and the player opens
    // on the same channel.
    press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return shown(u"playerScreen"_s); }, 10'000)) << "the player was not pushed";
    features::player::PlayerScreenState* screen = presenter->current();
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(waitUntil([&] { return screen->playbackBegan() && pictureShown(); }, 30'000))
        << "no picture full screen";
    EXPECT_EQ(live()->preview(), nullptr);
    EXPECT_EQ(enginesAlive(), 1) << "the preview's engine is gone before the player's opens";
    shots(u"full_screen"_s);
    window->resize(1920, 1080);

    // Back: the preview plays the channel again.
    for (int i = 0; i < 3 && shown(u"playerScreen"_s); ++i) {
        press(Qt::Key_Escape);
        waitUntil([&] { return !shown(u"playerScreen"_s); }, 2'000);
    }
    ASSERT_FALSE(shown(u"playerScreen"_s)) << "Back did not leave the player";
    EXPECT_EQ(live()->highlightedIdText(), chosen);
    ASSERT_TRUE(previewPlays());
    EXPECT_TRUE(waitUntil([&] { return enginesAlive() == 1; }, 5'000)) << enginesAlive();

    // Five channels in quick succession: one engine is left, playing the last of them.
    ASSERT_TRUE(waitUntil([&] { return onRow(); }, 3'000)) << focusPath().toStdString();
    drive.keyWait = 30;
    for (int i = 0; i < 5; ++i) {
        press(Qt::Key_Down);
        press(Qt::Key_Return);
    }
    drive.keyWait = 80;
    ASSERT_TRUE(waitUntil([&] { return live()->highlightedIdText() != chosen; }, 3'000));
    const QString last = live()->highlightedIdText();
    ASSERT_TRUE(previewPlays());
    EXPECT_EQ(live()->highlightedIdText(), last);
    EXPECT_TRUE(waitUntil([&] { return enginesAlive() == 1; }, 5'000)) << enginesAlive() << " engines";
    settle(1'000);
    EXPECT_EQ(enginesAlive(), 1);
    EXPECT_EQ(ui::activeLivePreviewEngine(), live()->preview()->engine());
    EXPECT_TRUE(previewShowsThePicture());
}

} // namespace

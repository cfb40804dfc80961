// The live tab's preview in the window the program opens, on real libmpv and the loopback panel's
// test picture: from a fresh start, arrows to a channel and Enter preview it, a second Enter takes
// it full screen, Back brings the preview back, and zapping quickly through the rows leaves one
// engine. Pictures at 1920x1080 and 1280x720.
#include "app/e2e/PlayerOnScreen.h"
#include "core/DesktopExit.h"
#include "features/live/LiveScreenState.h"
#include "state/recordings/Recorder.h"
#include "state/shell/ShellCells.h"
#include "widgets/video/LivePreviewPlayer.h"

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

// The account's line service with a recording of another device on the line until the user
// takes it over (the other device's recorders stop at once).
struct RecordingOnTheLine final : state::PlayerServices {
    std::optional<state::LineBusy> busy = state::LineBusy{u"Den"_s, u"Match"_s};
    int stopOrders{0};
    QCoro::Task<std::optional<state::LineBusy>> lineBusy(QString, bool) override {
        std::optional<state::LineBusy> answer = busy;
        co_return answer;
    }
    QCoro::Task<int> stopOtherRecordings() override {
        ++stopOrders;
        busy.reset();
        co_return 1;
    }
};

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
        if (!moveTo(u"navTab1"_s, Qt::Key_Left, 8)) {
            ASSERT_TRUE(moveTo(u"navTab1"_s, Qt::Key_Right, 8));
        }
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
    // Outlives the program the fixture tears down.
    RecordingOnTheLine recordingLine;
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

// Back from a zap in the player: the tab follows the channel the player ended on, with its row
// focused, so the preview pane's title and schedule are that channel's and not the first one's.
TEST_F(LivePreviewOnScreen, BackFromAZapTheTabShowsTheChannelZappedTo) {
    showScaffoldWithPlayer();
    window->resize(1280, 720);
    reachFirstRowByKeys();
    press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return !live()->highlightedIdText().isEmpty(); }, 3'000));
    const QString first = live()->highlightedIdText();
    ASSERT_TRUE(previewPlays());
    press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return shown(u"playerScreen"_s); }, 10'000)) << "the player was not pushed";
    features::player::PlayerScreenState* screen = presenter->current();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(waitUntil([&] { return screen->playbackBegan(); }, 30'000));
    press(Qt::Key_PageUp);
    ASSERT_TRUE(waitUntil([&] { return screen->zapContext() && screen->zapContext()->index() > 0; }, 5'000));
    const QString zappedStream = screen->zapContext()->current().contentId().value_or(QString());
    ASSERT_TRUE(waitUntil([&] { return screen->playbackBegan(); }, 30'000));
    for (int i = 0; i < 3 && shown(u"playerScreen"_s); ++i) {
        press(Qt::Key_Escape);
        waitUntil([&] { return !shown(u"playerScreen"_s); }, 2'000);
    }
    ASSERT_FALSE(shown(u"playerScreen"_s)) << "Back did not leave the player";
    ASSERT_TRUE(waitUntil([&] { return live()->highlightedIdText() != first; }, 5'000));
    const QString zapped = live()->highlightedIdText();
    EXPECT_TRUE(zapped.endsWith(u'|' + zappedStream)) << zapped.toStdString();
    EXPECT_TRUE(waitUntil([&] { return focusPath().contains(u"liveRow_"_s + zapped); }, 5'000))
        << "the focus ring stayed at " << focusPath().toStdString();
    EXPECT_TRUE(
        waitUntil([&] { return live()->browsedChannel() && live()->browsedChannel()->identity() == zapped; }, 3'000))
        << "the preview pane's title and schedule follow another row";
    shots(u"back_from_zap"_s);
}

// A recording of another device holds the line: the card names it, "Don't watch" (by mouse)
// leaves the plain notice, and on another channel "Watch here" (focused, by keys) stops the
// recording and opens the channel full screen.
TEST_F(LivePreviewOnScreen, ARecordingOnTheLineShowsTheCardAndWatchHereTakesTheChannelFullScreen) {
    showScaffoldWithPlayer();
    countEngines();
    RecordingOnTheLine& line = recordingLine;
    cells().overrideValue(state::playerServicesProvider, static_cast<state::PlayerServices*>(&line));
    window->resize(1280, 720);
    reachFirstRowByKeys();
    press(Qt::Key_Return);
    ASSERT_TRUE(
        waitUntil([&] { return live()->preview() && !live()->preview()->blockingRecording().isEmpty(); }, 10'000))
        << "no line card";
    ASSERT_TRUE(shows(u"livePreviewLineCard"_s, 3'000));
    EXPECT_EQ(item(u"livePreviewLineText"_s)->property("text").toString(), u"Den is recording\nMatch"_s);
    EXPECT_TRUE(waitUntil([&] { return focusIn(u"livePreviewWatchHere"_s); }, 2'000)) << focusPath().toStdString();
    EXPECT_EQ(enginesAlive(), 1) << "the refused preview keeps its stopped engine";
    shots(u"recording_card"_s);

    click(u"livePreviewDontWatch"_s);
    ASSERT_TRUE(waitUntil([&] { return live()->preview()->blockingRecording().isEmpty(); }, 2'000));
    EXPECT_EQ(item(u"livePreviewLineText"_s)->property("text").toString(), u"Den is watching"_s);
    EXPECT_FALSE(shown(u"livePreviewWatchHere"_s));
    EXPECT_FALSE(shown(u"playerScreen"_s));
    // The buttons went with the answer; focus stays in the pane.
    EXPECT_TRUE(waitUntil([&] { return focusIn(u"livePreviewAction"_s); }, 2'000)) << focusPath().toStdString();
    shot(u"dont_watch"_s);

    // Another row by mouse: the card again, and Enter on its focused "Watch here".
    const QString first = live()->highlightedIdText();
    QAbstractListModel* rows = live()->channelModel();
    const QString other = rows->data(rows->index(3, 0), rows->roleNames().key("rowId")).toString();
    ASSERT_NE(other, first);
    ASSERT_TRUE(shows(u"liveRow_"_s + other, 3'000));
    click(u"liveRow_"_s + other);
    ASSERT_TRUE(waitUntil([&] { return live()->highlightedIdText() == other; }, 3'000));
    ASSERT_TRUE(waitUntil([&] { return focusIn(u"livePreviewWatchHere"_s); }, 10'000)) << focusPath().toStdString();
    press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return shown(u"playerScreen"_s); }, 20'000)) << "Watch here did not go full screen";
    EXPECT_EQ(line.stopOrders, 1);
    features::player::PlayerScreenState* screen = presenter->current();
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(waitUntil([&] { return screen->playbackBegan() && pictureShown(); }, 30'000));
    EXPECT_EQ(enginesAlive(), 1);
}

TEST_F(LivePreviewOnScreen, ARecordingOfThisDeviceThatFillsTheLineCoversThePreview) {
    // The account allows one stream, so one recording fills its line. (A channel tapped on a line
    // that is full already is asked about first: the line ledger refuses it.)
    panel.setMaxConnectionsJson("\"1\"");
    showScaffoldWithPlayer();
    countEngines();
    window->resize(1920, 1080);
    reachFirstRowByKeys();
    press(Qt::Key_Return);
    ASSERT_TRUE(previewPlays());
    // A record-now of another channel of no known playlist starts: it holds every line.
    const state::ActiveRecording recording{.rowId = 5, .streamId = u"recorded-elsewhere"_s, .title = u"Late Match"_s};
    cells().set(state::activeRecordingsProvider, QList<state::ActiveRecording>{recording});
    ASSERT_TRUE(shows(u"livePreviewPausedCover"_s, 5'000));
    EXPECT_TRUE(
        item(u"livePreviewPausedText"_s)->property("text").toString().startsWith(u"Late Match is recording."_s));
    shots(u"paused_recording"_s);

    // The recording stops: the cover goes and the channel plays.
    cells().set(state::activeRecordingsProvider, QList<state::ActiveRecording>{});
    EXPECT_TRUE(waitUntil([&] { return !shown(u"livePreviewPausedCover"_s); }, 3'000));
    EXPECT_TRUE(previewPlays());
}

} // namespace

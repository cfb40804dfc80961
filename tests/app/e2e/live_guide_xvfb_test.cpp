// The live guide screen in the window the program opens: on the demo line reached from the live
// tab's guide entry by keys, a source opened by keys after the highlight rests, a channel
// focused by mouse, and closed by Back; on the panel's line the programme chips by keys and by
// mouse; with pictures at 1920x1080, 1280x720 and right to left.
#include "app/AppRootFixture.h"
#include "app/MainWindowSuite.h"
#include "core/i18n/LocaleController.h"
#include "features/guide/LiveGuideState.h"
#include "features/live/LiveScreenState.h"
#include "state/app/AppCells.h"
#include "state/recordings/Recorder.h"

#include <QGuiApplication>
#include <QTest>

using namespace tarvo;
using namespace tarvo::test;
using tarvo::features::guide::LiveGuidePane;
using tarvo::features::guide::LiveGuideState;
using tarvo::ui::LiveScreenState;

namespace {

class LiveGuideOnScreen : public AppRootFixture {
protected:
    LiveGuideOnScreen() {
        drive.shotPrefix = u"live_guide_"_s;
        drive.keyWait = 80;
        drive.clickWait = 150;
        drive.shotWait = 500;
        drive.walkItemTree = true;
    }
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X display; ctest runs this under xvfb-run";
        AppRootFixture::SetUp();
    }
    [[nodiscard]] LiveGuideState* guide() const {
        QQuickItem* screen = item(u"liveGuideScreen"_s);
        return screen ? screen->property("guide").value<LiveGuideState*>() : nullptr;
    }
    [[nodiscard]] LiveScreenState* live() const {
        QQuickItem* screen = item(u"tabPage1"_s);
        return screen ? screen->findChild<LiveScreenState*>() : nullptr;
    }
    // From the scaffold's bar by keys to the live tab, with its channels listed.
    void openTheLiveTab() {
        window->resize(1920, 1080);
        ASSERT_TRUE(waitUntil([&] { return focusPath().contains(u"navTab"_s); }, 10'000)) << focusPath().toStdString();
        if (!moveTo(u"navTab1"_s, Qt::Key_Left, 8)) {
            ASSERT_TRUE(moveTo(u"navTab1"_s, Qt::Key_Right, 8));
        }
        press(Qt::Key_Return);
        ASSERT_TRUE(waitUntil([&] { return live() && live()->channelModel()->rowCount() > 0; }, 20'000));
    }
};

TEST_F(LiveGuideOnScreen, FromTheLiveTabByKeysThenSourcesByKeysAndAChannelByMouse) {
    start();
    activate();
    cells().set(state::demoModeProvider, true);
    ASSERT_TRUE(waitUntil([&] { return shown(u"navTab1"_s); }, 20'000)) << "no scaffold in demo mode";
    openTheLiveTab();
    // Into the tab, left to the category rail, to its guide entry.
    press(Qt::Key_Down);
    for (int i = 0; i < 4 && !focusPath().contains(u"liveRail"_s); ++i) press(Qt::Key_Left);
    ASSERT_TRUE(focusPath().contains(u"liveRail"_s)) << focusPath().toStdString();
    if (!moveTo(u"rail:guide"_s, Qt::Key_Down, 4)) {
        ASSERT_TRUE(moveTo(u"rail:guide"_s, Qt::Key_Up, 16));
    }
    shot(u"rail_1920"_s);
    press(Qt::Key_Return);

    ASSERT_TRUE(shows(u"liveGuideScreen"_s, 5'000));
    LiveGuideState* g = guide();
    ASSERT_NE(g, nullptr);
    ASSERT_TRUE(waitUntil([&] { return !g->shownChannels().isEmpty() && g->sourcesLoaded(); }, 20'000));
    EXPECT_EQ(g->sourceLabel(), u"All Channels"_s) << "nothing watched yet";
    EXPECT_EQ(g->pane(), LiveGuidePane::channels);
    EXPECT_TRUE(shown(u"guideChannelRow_0"_s));
    shots(u"open"_s);

    // Keys: the source column, down twice past favourites to Recently Watched (empty: it says so
    // and All Channels stays), down once more to the first category, which opens after the rest.
    const qsizetype allCount = g->shownChannels().size();
    press(Qt::Key_Left);
    EXPECT_EQ(g->pane(), LiveGuidePane::categories);
    ASSERT_GT(g->sourceLabels().size(), 3) << "the demo line has categories";
    for (int i = 0; i < 3; ++i) press(Qt::Key_Down);
    EXPECT_EQ(g->sourceIndex(), 3);
    ASSERT_TRUE(waitUntil([&] { return g->sourceLabel() == g->sourceLabels().at(3); }, 5'000))
        << g->sourceLabel().toStdString() << " / " << g->messageText().toStdString();
    EXPECT_LE(g->shownChannels().size(), allCount);
    shots(u"category"_s);

    // Down from the dates row returns to the channels; Up from the first channel is its search row.
    press(Qt::Key_Right);
    press(Qt::Key_Up);
    EXPECT_EQ(g->channel(), -1);
    shot(u"search_row_1280"_s);
    press(Qt::Key_Up);
    EXPECT_EQ(g->pane(), LiveGuidePane::dates);
    press(Qt::Key_Down);
    EXPECT_EQ(g->pane(), LiveGuidePane::channels);
    press(Qt::Key_PageUp);
    EXPECT_EQ(g->day(), 1);
    EXPECT_FALSE(g->messageText().isEmpty()) << "the day is said";
    shot(u"day_message_1280"_s);

    // Mouse: a tap on the second channel row focuses it.
    window->resize(1920, 1080);
    settle(400);
    if (g->shownChannels().size() > 1) {
        ASSERT_TRUE(waitUntil([&] { return shown(u"guideChannelRow_1"_s); }, 3'000));
        click(u"guideChannelRow_1"_s);
        EXPECT_TRUE(waitUntil([&] { return g->channel() == 1; }, 2'000)) << g->channel();
        shot(u"mouse_1920"_s);
    }

    i18n::LocaleController::instance().setLanguage(u"ar"_s);
    settle(400);
    shots(u"rtl"_s);
    i18n::LocaleController::instance().setLanguage(QString());

    press(Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return !shown(u"liveGuideScreen"_s); }, 3'000)) << "Back closes the guide";
    EXPECT_TRUE(shown(u"tabPage1"_s));
}

// On the panel's line, whose channels have programmes: the reminder chip of a later programme
// by keys sets the reminder and by mouse removes it; the record chip of the programme on now
// reaches the recorder (none is installed in this build, so it says the recording failed).
TEST_F(LiveGuideOnScreen, TheProgrammeChipsByKeysAndByMouse) {
    start();
    activate();
    addPanelPlaylist();
    openTheLiveTab();
    // The rail's guide entry by mouse this time.
    ASSERT_TRUE(shows(u"rail:guide"_s, 5'000));
    click(u"rail:guide"_s);
    ASSERT_TRUE(shows(u"liveGuideScreen"_s, 5'000));
    LiveGuideState* g = guide();
    ASSERT_NE(g, nullptr);
    ASSERT_TRUE(waitUntil([&] { return !g->shownChannels().isEmpty() && g->programmes().size() > 1; }, 20'000))
        << "no schedule for the first channel";
    const auto reminded = [&](int row) {
        const auto& rows = g->programmeRows()->rows();
        return row < int(rows.size()) && rows.at(size_t(row)).reminded;
    };
    ASSERT_FALSE(reminded(1));

    // Keys: into the schedule, down to the later programme, OK on its reminder chip.
    press(Qt::Key_Right);
    ASSERT_EQ(g->pane(), LiveGuidePane::programmes);
    press(Qt::Key_Down);
    ASSERT_EQ(g->programme(), 1);
    press(Qt::Key_Return);
    ASSERT_TRUE(
        waitUntil([&] { return g->messageText() == i18n::LocaleController::instance().tr(u"reminder_set"_s); }, 5'000))
        << g->messageText().toStdString();
    EXPECT_TRUE(waitUntil([&] { return reminded(1); }, 5'000)) << "the programme is marked";
    shots(u"reminder_set"_s);

    // Mouse: the same chip again removes it.
    window->resize(1920, 1080);
    settle(400);
    ASSERT_TRUE(waitUntil([&] { return shown(u"guideChip_0"_s); }, 3'000));
    click(u"guideChip_0"_s);
    ASSERT_TRUE(waitUntil(
        [&] { return g->messageText() == i18n::LocaleController::instance().tr(u"reminder_removed"_s); }, 5'000))
        << g->messageText().toStdString();
    EXPECT_TRUE(waitUntil([&] { return !reminded(1); }, 5'000));

    // Keys: the programme on now, Right to its record chip, OK.
    press(Qt::Key_Up);
    ASSERT_EQ(g->programme(), 0);
    press(Qt::Key_Right);
    ASSERT_EQ(g->chip(), 1) << "recording is offered on the PC";
    press(Qt::Key_Return);
    // The programme on now records from now. The panel serves no stream for it, so the file never
    // grows: the start is given up after its growth probes (8 s), says why, and nothing is left
    // running.
    EXPECT_TRUE(waitUntil(
        [&] { return g->messageText() == i18n::LocaleController::instance().tr(u"recording_nothing_saved"_s); },
        20'000))
        << g->messageText().toStdString();
    EXPECT_TRUE(waitUntil([&] { return recordings::PcRecorder::instance().runningCount() == 0; }, 5'000));
    EXPECT_TRUE(cells().read(state::activeRecordingsProvider).isEmpty());
    shots(u"record_chip"_s);

    press(Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return !shown(u"liveGuideScreen"_s); }, 3'000));
}

} // namespace

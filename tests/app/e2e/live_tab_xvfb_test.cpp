// The Live TV tab in the window the program opens: reached from the scaffold by keys, every mode
// with a control reached and left by arrows, Enter and Back, with pictures at 1920x1080,
// 1280x720, 599 px wide and right to left; the category rail and the channel column by keys and
// by mouse, with their sheets.
#include "app/AppRootFixture.h"
#include "app/MainWindowSuite.h"
#include "core/i18n/LocaleController.h"
#include "features/live/LiveScreenState.h"
#include "state/app/AppCells.h"
#include "state/app/RepositoryCells.h"
#include "state/live/LiveCells.h"
#include "state/live/LiveListSeams.h"
#include "state/live/LiveSignals.h"

#include <QGuiApplication>
#include <QTest>

#include <iostream>

using namespace tarvo;
using namespace tarvo::test;
using tarvo::ui::LiveScreenState;

namespace {

class LiveTabOnScreen : public AppRootFixture {
protected:
    LiveTabOnScreen() {
        drive.shotPrefix = u"live_"_s;
        drive.keyWait = 80;
        drive.clickWait = 120;
        drive.shotWait = 500;
        drive.walkItemTree = true;
    }
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X display; ctest runs this under xvfb-run";
        AppRootFixture::SetUp();
    }
    void openDemo() {
        start();
        activate();
        cells().set(state::demoModeProvider, true);
        ASSERT_TRUE(waitUntil([&] { return shown(u"navTab1"_s); }, 20'000)) << "no scaffold in demo mode";
    }
    // The demo with nothing sent to the user and the first three channels sent by the user.
    void openDemoSharingThreeChannels() {
        start();
        cells().overrideWith(state::resolvedSentChannelsProvider, [](state::Ref& ref) {
            const auto& all = ref.watch(state::liveChannelsProvider, QString());
            if (!all.value()) return state::ChannelListValue::loading();
            return state::ChannelListValue::ofData(all.value()->mid(0, 3));
        });
        activate();
        cells().set(state::demoModeProvider, true);
        ASSERT_TRUE(waitUntil([&] { return shown(u"navTab1"_s); }, 20'000)) << "no scaffold in demo mode";
    }
    [[nodiscard]] QRectF sceneRect(const QString& name) const {
        QQuickItem* it = item(name);
        return it ? it->mapRectToScene(QRectF(QPointF(), it->size())) : QRectF();
    }
    [[nodiscard]] LiveScreenState* live() const {
        QQuickItem* screen = item(u"tabPage1"_s);
        return screen ? screen->findChild<LiveScreenState*>() : nullptr;
    }
    static QString rowIdAt(QAbstractListModel* model, int row) {
        return model->data(model->index(row, 0), model->roleNames().key("rowId")).toString();
    }
    // Moves focus along a row to a control, trying one way and then the other.
    bool along(const QString& name, int limit = 8) {
        return moveTo(name, Qt::Key_Left, limit) || moveTo(name, Qt::Key_Right, 2 * limit);
    }
    [[nodiscard]] int mode() const { return live() ? live()->mode() : -1; }
    // Clicks the middle column's first row and waits until the tab previews it.
    void previewFirstRow() {
        const QString firstChannel = rowIdAt(live()->channelModel(), 0);
        ASSERT_TRUE(shows(u"liveRow_"_s + firstChannel, 3'000));
        click(item(u"liveRow_"_s + firstChannel));
        ASSERT_TRUE(waitUntil([&] { return live()->previewChannel().has_value(); }, 10'000)) << "nothing previewed";
    }
    // Reaches the Live tab from wherever focus is on the navigation bar, by keys only.
    void reachLiveByKeys() {
        ASSERT_TRUE(waitUntil([&] { return focusPath().contains(u"navTab"_s); }, 10'000)) << focusPath().toStdString();
        // The bar's tabs are left of its search button, where focus starts.
        if (!moveTo(u"navTab1"_s, Qt::Key_Left, 8)) {
            ASSERT_TRUE(moveTo(u"navTab1"_s, Qt::Key_Right, 8));
        }
        press(Qt::Key_Return);
        ASSERT_TRUE(waitUntil([&] { return live() != nullptr; }, 5'000));
        // The demo's channels reach the middle column.
        ASSERT_TRUE(waitUntil([&] { return live()->channelModel()->rowCount() > 0; }, 20'000));
    }
};

TEST_F(LiveTabOnScreen, EveryModeByKeysAndBackThenTheThirdBackLeavesTheTab) {
    openDemo();
    window->resize(1920, 1080);
    reachLiveByKeys();
    // Down from the bar enters the tab; Up from the top of the body goes to the current mode's
    // button, All channels.
    press(Qt::Key_Down);
    if (!focusIn(u"liveChip0"_s)) {
        ASSERT_TRUE(focusPath().contains(u"liveBody"_s)) << focusPath().toStdString();
        press(Qt::Key_Up);
    }
    ASSERT_TRUE(focusComesTo(u"liveChip0"_s)) << focusPath().toStdString();
    shots(u"all_channels"_s);

    // Reminders, then shared: each by arrows and Enter; Back steps back one mode at a time.
    ASSERT_TRUE(moveTo(u"liveChip4"_s, Qt::Key_Right, 4));
    press(Qt::Key_Return);
    EXPECT_TRUE(waitUntil([&] { return mode() == LiveScreenState::Reminders; }, 2'000));
    EXPECT_TRUE(waitUntil([&] { return shown(u"remindersEmpty"_s); }, 3'000)) << "the upcoming reminders list";
    shots(u"reminders"_s);
    ASSERT_TRUE(moveTo(u"liveChip3"_s, Qt::Key_Right, 4));
    press(Qt::Key_Return);
    EXPECT_TRUE(waitUntil([&] { return mode() == LiveScreenState::Recordings; }, 2'000));
    shots(u"recordings"_s);
    ASSERT_TRUE(moveTo(u"liveChip6"_s, Qt::Key_Right, 4));
    press(Qt::Key_Return);
    EXPECT_TRUE(waitUntil([&] { return mode() == LiveScreenState::SharedWithMe; }, 2'000));
    // The sent side of the shared list is below the header.
    ASSERT_TRUE(moveTo(u"liveSharedSent"_s, Qt::Key_Down, 4));
    press(Qt::Key_Return);
    EXPECT_TRUE(waitUntil([&] { return mode() == LiveScreenState::SharedByMe; }, 2'000));
    shots(u"shared_by_me"_s);

    press(Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return mode() == LiveScreenState::SharedWithMe; }, 2'000)) << "first Back";
    press(Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return mode() == LiveScreenState::AllChannels; }, 2'000)) << "second Back";
    EXPECT_TRUE(shown(u"tabPage1"_s));
    press(Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return !shown(u"tabPage1"_s); }, 3'000)) << "the third Back leaves the tab";
}

TEST_F(LiveTabOnScreen, ACategoryAndAChannelByMouseAndTheNarrowAndRightToLeftLayouts) {
    openDemo();
    window->resize(1280, 720);
    reachLiveByKeys();
    QQuickItem* rail = item(u"liveCategoryList"_s);
    ASSERT_NE(rail, nullptr);
    // The third entry is the demo's first category (after "all" and "recent").
    ASSERT_TRUE(waitUntil([&] { return live()->categoryModel()->rowCount() > 2; }, 5'000));
    QQuickItem* entry = item(u"rail:c:"_s + rowIdAt(live()->categoryModel(), 2));
    ASSERT_NE(entry, nullptr);
    click(entry);
    EXPECT_TRUE(waitUntil([&] { return !live()->selectedIdText().isEmpty(); }, 2'000));
    QQuickItem* channels = item(u"liveChannelList"_s);
    ASSERT_NE(channels, nullptr);
    ASSERT_TRUE(waitUntil([&] { return live()->channelModel()->rowCount() > 0; }, 5'000));
    const QString firstChannel = rowIdAt(live()->channelModel(), 0);
    ASSERT_TRUE(shows(u"liveRow_"_s + firstChannel, 3'000));
    click(item(u"liveRow_"_s + firstChannel));
    EXPECT_TRUE(waitUntil([&] { return live()->highlightedIdText() == firstChannel; }, 2'000));
    shots(u"category_mouse"_s);

    // 599 px: no header, the narrow body; 600 px: the header again.
    window->resize(599, 900);
    settle(drive.shotWait);
    EXPECT_FALSE(shown(u"liveHeader"_s));
    shot(u"narrow_599"_s);
    window->resize(600, 900);
    settle(drive.shotWait);
    EXPECT_TRUE(shown(u"liveHeader"_s));

    // The shared modes have a narrow body of their own: the list and its preview under the
    // direction toggle, not the three panes squeezed into 599 px.
    click(u"liveChip6"_s);
    ASSERT_TRUE(waitUntil([&] { return mode() == LiveScreenState::SharedWithMe; }, 2'000));
    window->resize(599, 900);
    ASSERT_TRUE(shows(u"liveSharedNarrow"_s, 3'000)) << "no narrow body for the shared list";
    EXPECT_FALSE(shown(u"liveRail"_s)) << "the three panes below 600 px";
    EXPECT_TRUE(shown(u"listPreviewPane"_s));
    shot(u"narrow_shared_599"_s);
    QQuickItem* narrowBody = item(u"liveSharedNarrow"_s);
    ASSERT_NE(narrowBody, nullptr);
    auto* sentHalf = narrowBody->findChild<QQuickItem*>(u"sharedByMeHalf"_s);
    ASSERT_NE(sentHalf, nullptr) << "no direction toggle over the narrow shared list";
    auto* columnPill = narrowBody->findChild<QQuickItem*>(u"liveSharedSent"_s);
    EXPECT_TRUE(!columnPill || !columnPill->isVisible()) << "a second direction toggle in the list";
    click(sentHalf);
    EXPECT_TRUE(waitUntil([&] { return live()->sharedSentView(); }, 2'000)) << "the toggle chose nothing";
    EXPECT_EQ(mode(), LiveScreenState::SharedWithMe) << "the sent side is shown within the received mode";
    shot(u"narrow_sent_599"_s);
    window->resize(600, 900);
    ASSERT_TRUE(shows(u"liveChip0"_s, 3'000));
    click(u"liveChip0"_s);
    ASSERT_TRUE(waitUntil([&] { return mode() == LiveScreenState::AllChannels; }, 2'000));

    i18n::LocaleController::instance().setLanguage(u"ar"_s);
    window->resize(1280, 720);
    ASSERT_TRUE(waitUntil([&] { return live() && live()->channelModel()->rowCount() > 0; }, 20'000));
    shots(u"rtl"_s);
    i18n::LocaleController::instance().setLanguage(QString());
}

// Nothing was sent to the user: the received list is empty in the three panes and in the narrow
// body, and the preview pane shows that list's empty state, not the channel previewed from all
// channels; the preview player goes with the picture. The sent list holds channels, and there the
// chosen channel plays again.
TEST_F(LiveTabOnScreen, AnEmptySharedListShowsItsEmptyStateNotTheChannelPreviewedBefore) {
    ASSERT_NO_FATAL_FAILURE(openDemoSharingThreeChannels());
    window->resize(1280, 720);
    reachLiveByKeys();
    ASSERT_NO_FATAL_FAILURE(previewFirstRow());
    ASSERT_TRUE(waitUntil([&] { return live()->preview() != nullptr; }, 10'000)) << "no preview player";
    const QString previewed = live()->highlightedIdText();
    const auto emptyPane = [&] {
        return shown(u"livePreviewEmpty"_s) && !shown(u"livePreviewScroll"_s) && live()->preview() == nullptr;
    };
    const auto describe = [&] {
        return "empty state " + std::to_string(shown(u"livePreviewEmpty"_s)) + ", channel shown " +
               std::to_string(shown(u"livePreviewScroll"_s)) + " (" +
               (shown(u"livePreviewInfoName"_s) ? item(u"livePreviewInfoName"_s)->property("text").toString()
                                                : QString())
                   .toStdString() +
               "), player " + std::to_string(live()->preview() != nullptr);
    };

    click(u"liveChip6"_s);
    ASSERT_TRUE(waitUntil([&] { return live()->selectedIdText() == u"__shared_with_me__"_s; }, 2'000));
    EXPECT_TRUE(waitUntil(emptyPane, 5'000)) << "three panes: " << describe();
    EXPECT_TRUE(shown(u"liveListEmpty"_s)) << "the column says the list is empty";
    EXPECT_EQ(live()->highlightedIdText(), previewed) << "the chosen channel is kept";
    shots(u"shared_empty"_s);

    window->resize(599, 900);
    ASSERT_TRUE(shows(u"liveSharedNarrow"_s, 3'000));
    EXPECT_TRUE(waitUntil(emptyPane, 5'000)) << "narrow body: " << describe();
    shot(u"narrow_shared_empty_599"_s);

    click(item(u"liveSharedNarrow"_s)->findChild<QQuickItem*>(u"sharedByMeHalf"_s));
    ASSERT_TRUE(waitUntil([&] { return live()->sharedSentView(); }, 2'000));
    EXPECT_TRUE(waitUntil([&] { return shown(u"livePreviewScroll"_s) && live()->preview() != nullptr; }, 5'000))
        << "the sent list: " << describe();
    EXPECT_FALSE(shown(u"livePreviewEmpty"_s));
}

// Below 600 px the shared body stacks the direction toggle, the preview and the list. At every
// width from 360 to 599 px, on a tall and a short window, the picture, the channel's name row with
// its guide pill and the line under it lie inside the preview, the toggle above it and the list's
// search field below it; inside the picture the name chip clears the "LIVE" badge and the buttons
// stay on it. From 600 px the three panes come back with the picture across the whole pane.
TEST_F(LiveTabOnScreen, TheNarrowSharedBodyOverlapsNothingFrom360To599Px) {
    ASSERT_NO_FATAL_FAILURE(openDemoSharingThreeChannels());
    window->resize(1280, 720);
    reachLiveByKeys();
    ASSERT_NO_FATAL_FAILURE(previewFirstRow());
    click(u"liveChip6"_s);
    ASSERT_TRUE(waitUntil([&] { return mode() == LiveScreenState::SharedWithMe; }, 2'000));
    window->resize(599, 900);
    ASSERT_TRUE(shows(u"liveSharedNarrow"_s, 3'000));
    click(item(u"liveSharedNarrow"_s)->findChild<QQuickItem*>(u"sharedByMeHalf"_s));
    ASSERT_TRUE(shows(u"livePreviewGuidePill"_s, 5'000)) << "the sent list shows no channel";

    for (const int height : {900, 720}) {
        for (const int width : {599, 560, 520, 480, 440, 400, 360}) {
            window->resize(width, height);
            QRectF toggle, pane, picture, pill, info, search, badge, chip, buttons;
            const auto measure = [&] {
                QQuickItem* body = item(u"liveSharedNarrow"_s);
                auto* toggleItem = body ? body->property("toggle").value<QQuickItem*>() : nullptr;
                toggle = toggleItem ? toggleItem->mapRectToScene(QRectF(QPointF(), toggleItem->size())) : QRectF();
                pane = sceneRect(u"listPreviewPane"_s);
                picture = sceneRect(u"livePreviewPicture"_s);
                pill = sceneRect(u"livePreviewGuidePill"_s);
                info = sceneRect(u"livePreviewInfo"_s);
                search = sceneRect(u"liveSearchField"_s);
                badge = sceneRect(u"livePreviewLiveBadge"_s);
                chip = sceneRect(u"livePreviewNameChip"_s);
                buttons = sceneRect(u"livePreviewActions"_s);
            };
            const auto clean = [&] {
                measure();
                const auto inside = [](const QRectF& inner, const QRectF& outer) {
                    return !inner.isEmpty() && outer.adjusted(-0.5, -0.5, 0.5, 0.5).contains(inner);
                };
                return qFuzzyCompare(pane.width(), qreal(width)) && toggle.bottom() <= pane.top() + 0.5 &&
                       inside(picture, pane) && inside(pill, pane) && inside(info, pane) &&
                       search.top() >= pane.bottom() - 0.5 && inside(buttons, picture) && inside(badge, picture) &&
                       inside(chip, picture) && !badge.intersects(chip);
            };
            const auto text = [](const QRectF& r) {
                return QStringLiteral("(%1,%2 %3x%4)")
                    .arg(r.x())
                    .arg(r.y())
                    .arg(r.width())
                    .arg(r.height())
                    .toStdString();
            };
            EXPECT_TRUE(waitUntil(clean, 3'000))
                << width << "x" << height << ": toggle " << text(toggle) << " pane " << text(pane) << " picture "
                << text(picture) << " pill " << text(pill) << " info " << text(info) << " search " << text(search)
                << " badge " << text(badge) << " chip " << text(chip) << " buttons " << text(buttons);
            if (height == 900 && (width == 599 || width == 360))
                shot(u"narrow_shared_sent_"_s + QString::number(width));
        }
    }

    // The wide layout keeps its picture across the pane.
    window->resize(1280, 720);
    ASSERT_TRUE(shows(u"liveChip0"_s, 3'000));
    click(u"liveChip0"_s);
    ASSERT_TRUE(waitUntil([&] { return mode() == LiveScreenState::AllChannels; }, 2'000));
    EXPECT_TRUE(waitUntil(
        [&] {
            return qFuzzyCompare(sceneRect(u"livePreviewPicture"_s).width(),
                                 sceneRect(u"livePreviewPane"_s).width() - 32);
        },
        3'000))
        << "picture " << sceneRect(u"livePreviewPicture"_s).width() << " in a pane of "
        << sceneRect(u"livePreviewPane"_s).width();
    shots(u"all_channels_after_narrow"_s);
}

// A channel chosen by mouse plays in the preview pane: the pane's player is made, its view
// attached, and the pane shows either the picture or the card that says why not.
TEST_F(LiveTabOnScreen, AChosenChannelPlaysInThePreviewPane) {
    openDemo();
    window->resize(1920, 1080);
    reachLiveByKeys();
    ASSERT_NO_FATAL_FAILURE(previewFirstRow());
    ASSERT_TRUE(waitUntil([&] { return live()->preview() != nullptr; }, 10'000)) << "no preview player";
    ui::LivePreviewPlayer* preview = live()->preview();
    EXPECT_TRUE(shown(u"livePreviewPicture"_s));
    EXPECT_TRUE(shown(u"livePreviewNameChip"_s));
    ASSERT_TRUE(waitUntil([&] { return preview->ready() || preview->failed(); }, 20'000));
    if (preview->ready()) {
        EXPECT_TRUE(shown(u"livePreviewVideo"_s));
        EXPECT_FALSE(shown(u"livePreviewSpinner"_s));
    } else {
        EXPECT_TRUE(shown(u"livePreviewFailure"_s));
    }
    std::cout << "preview ready=" << preview->ready() << " failed=" << preview->failed() << std::endl;
    shots(u"preview_pane"_s);
}

// The preview pane's actions with the fake panel's line: from the full-screen button Down goes
// to the guide pill, Down again to the schedule; Enter opens the programme dialog, whose remind
// button sets a reminder and, opened again, offers to cancel it. The mute button and the
// schedule also work by mouse.
TEST_F(LiveTabOnScreen, ThePreviewPanesButtonsScheduleAndProgrammeDialog) {
    start();
    activate();
    addPanelPlaylist();
    window->resize(1920, 1080);
    reachLiveByKeys();
    ASSERT_NO_FATAL_FAILURE(previewFirstRow());
    ASSERT_TRUE(shows(u"livePreviewAction"_s, 5'000));
    for (const char* name :
         {"livePreviewFavourite", "livePreviewRecord", "livePreviewSubtitles", "livePreviewMute", "livePreviewMore"})
        EXPECT_TRUE(shown(QString::fromLatin1(name))) << name;
    EXPECT_FALSE(shown(u"livePreviewLeaveGroup"_s)) << "only in a group";
    ASSERT_TRUE(shows(u"livePreviewSchedule"_s, 20'000)) << "the panel's guide reaches the pane";

    // Keys: Right from the channel row reaches the full-screen button, Right walks the buttons,
    // Down goes to the pill and on to the schedule.
    ASSERT_TRUE(waitUntil([&] { return focusPath().contains(u"liveRow_"_s); }, 2'000)) << focusPath().toStdString();
    // The info block follows the focused row; the picture stays on the previewed channel.
    const QString previewed = live()->previewName();
    QQuickItem* infoName = item(u"livePreviewInfoName"_s);
    ASSERT_NE(infoName, nullptr);
    press(Qt::Key_Down);
    ASSERT_TRUE(live()->browsedChannel().has_value());
    EXPECT_NE(live()->browsedChannel()->name(), previewed);
    EXPECT_TRUE(
        waitUntil([&] { return infoName->property("text").toString() == live()->browsedChannel()->name(); }, 2'000));
    EXPECT_EQ(live()->previewName(), previewed);
    press(Qt::Key_Right);
    EXPECT_TRUE(waitUntil([&] { return infoName->property("text").toString() == previewed; }, 2'000))
        << "with focus in the pane the info block is the pane's channel";
    ASSERT_TRUE(waitUntil([&] { return focusIn(u"livePreviewAction"_s); }, 2'000)) << focusPath().toStdString();
    press(Qt::Key_Right);
    EXPECT_TRUE(focusComesTo(u"livePreviewFavourite"_s)) << focusPath().toStdString();
    shot(u"preview_actions_focus"_s);
    press(Qt::Key_Down);
    ASSERT_TRUE(waitUntil([&] { return focusIn(u"livePreviewGuidePill"_s); }, 2'000)) << focusPath().toStdString();
    press(Qt::Key_Down);
    ASSERT_TRUE(waitUntil([&] { return focusIn(u"livePreviewSchedule"_s); }, 2'000)) << focusPath().toStdString();
    press(Qt::Key_Up);
    EXPECT_TRUE(focusComesTo(u"livePreviewGuidePill"_s))
        << "Up on the first row goes to the pill, not " << focusPath().toStdString();
    press(Qt::Key_Down);
    press(Qt::Key_Return);
    ASSERT_TRUE(shows(u"programmeDialogRemind"_s, 3'000));
    EXPECT_TRUE(waitUntil([&] { return focusIn(u"programmeDialogClose"_s); }, 2'000)) << focusPath().toStdString();
    QQuickItem* remind = item(u"programmeDialogRemind"_s);
    EXPECT_EQ(remind->property("label").toString(), i18n::LocaleController::instance().tr(u"remind_me"_s));
    shots(u"programme_dialog"_s);
    click(remind);
    ASSERT_TRUE(waitUntil([&] { return !shown(u"programmeDialogRemind"_s); }, 2'000));
    EXPECT_TRUE(waitUntil([&] { return focusIn(u"livePreviewSchedule"_s); }, 2'000)) << "the schedule takes focus back";
    ASSERT_TRUE(shows(u"livePreviewMessage"_s, 3'000)) << "the reminder snack";
    press(Qt::Key_Return);
    ASSERT_TRUE(shows(u"programmeDialogRemind"_s, 3'000));
    EXPECT_EQ(item(u"programmeDialogRemind"_s)->property("label").toString(),
              i18n::LocaleController::instance().tr(u"cancel_reminder"_s));
    press(Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return !shown(u"programmeDialogRemind"_s); }, 2'000));

    // Mouse: the mute button flips, a schedule row opens its dialog.
    const bool mutedBefore = cells().read(state::livePreviewMutedProvider);
    click(u"livePreviewMute"_s);
    EXPECT_TRUE(waitUntil([&] { return cells().read(state::livePreviewMutedProvider) != mutedBefore; }, 2'000));
    if (live()->preview()) {
        EXPECT_EQ(live()->preview()->config().muted, !mutedBefore) << "the preview follows";
    }
    click(u"livePreviewMute"_s);
    QQuickItem* schedule = item(u"livePreviewSchedule"_s);
    ASSERT_NE(schedule, nullptr);
    const QPoint row = schedule->mapToScene(QPointF(40, 30)).toPoint();
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, row);
    ASSERT_TRUE(shows(u"programmeDialogRemind"_s, 3'000)) << "a click on a row opens its dialog";
    press(Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return !shown(u"programmeDialogRemind"_s); }, 2'000));
    shots(u"preview_info"_s);

    // The subtitle button on a preview whose stream sends no subtitles only says so; the
    // more-options button opens the channel's sheet; Left from the full-screen button goes back
    // to the channel column.
    click(u"livePreviewSubtitles"_s);
    if (live()->preview()) {
        EXPECT_TRUE(waitUntil([&] { return shown(u"livePreviewMessage"_s); }, 2'000)) << "the no-subtitles note";
        EXPECT_FALSE(shown(u"liveSubtitleSheet"_s));
    }
    click(u"livePreviewMore"_s);
    ASSERT_TRUE(shows(u"liveChannelSheet"_s, 3'000));
    shot(u"preview_more_options"_s);
    press(Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return !shown(u"liveChannelSheet"_s); }, 2'000));
    item(u"livePreviewAction"_s)->forceActiveFocus();
    ASSERT_TRUE(waitUntil([&] { return focusIn(u"livePreviewAction"_s); }, 2'000));
    press(Qt::Key_Left);
    EXPECT_TRUE(waitUntil([&] { return focusPath().contains(u"liveRow_"_s); }, 3'000)) << focusPath().toStdString();

    window->resize(1280, 720);
    settle(drive.shotWait);
    shot(u"preview_info_1280"_s);
    i18n::LocaleController::instance().setLanguage(u"ar"_s);
    ASSERT_TRUE(waitUntil([&] { return live() && live()->channelModel()->rowCount() > 0; }, 20'000));
    shots(u"preview_info_rtl"_s);
    // Mirrored, the channel column is to the right: Right from the schedule goes back to it.
    ASSERT_TRUE(shows(u"livePreviewSchedule"_s, 5'000));
    item(u"livePreviewSchedule"_s)->forceActiveFocus();
    ASSERT_TRUE(waitUntil([&] { return focusIn(u"livePreviewSchedule"_s); }, 2'000));
    press(Qt::Key_Right);
    EXPECT_TRUE(waitUntil([&] { return focusPath().contains(u"liveRow_"_s); }, 3'000)) << focusPath().toStdString();
    i18n::LocaleController::instance().setLanguage(QString());
}

// In a group the pane offers to take the channel out: the question opens on its red button and
// "remove" leaves the group without the channel.
TEST_F(LiveTabOnScreen, ThePreviewPaneTakesAChannelOutOfTheGroup) {
    start();
    activate();
    addPanelPlaylist();
    window->resize(1280, 720);
    reachLiveByKeys();
    // The panel's first channel is previewed from all channels; its group is chosen after, as
    // the group lists come from a subsystem still to be built.
    ASSERT_NO_FATAL_FAILURE(previewFirstRow());
    EXPECT_FALSE(shown(u"livePreviewLeaveGroup"_s));
    const QString playlistId = *live()->previewChannel()->playlistId();
    const QString streamId = live()->previewChannel()->streamId();
    auto groups = cells().read(state::mediaGroupsRepositoryProvider);
    const QString groupId = await(groups->createGroup(u"channel"_s, u"Evening"_s));
    await(groups->addMember({.groupId = groupId, .contentId = streamId, .playlistId = playlistId}));
    // The groups are listed under the favourites entry while it is chosen.
    click(u"rail:favourites"_s);
    ASSERT_TRUE(shows(u"rail:g:"_s + groupId, 5'000));
    click(u"rail:g:"_s + groupId);
    ASSERT_TRUE(waitUntil([&] { return live()->selectedIdText() == u"__group__"_s + groupId; }, 2'000));
    ASSERT_TRUE(shows(u"livePreviewLeaveGroup"_s, 10'000));
    click(u"livePreviewLeaveGroup"_s);
    ASSERT_TRUE(shows(u"confirmYes"_s, 3'000));
    EXPECT_TRUE(waitUntil([&] { return focusIn(u"confirmYes"_s); }, 2'000)) << focusPath().toStdString();
    shots(u"preview_leave_group"_s);
    press(Qt::Key_Return);
    EXPECT_TRUE(waitUntil([&] { return !shown(u"confirmYes"_s); }, 2'000));
    EXPECT_TRUE(
        waitUntil([&] { return !await(groups->groupIdsForItem(streamId, playlistId)).contains(groupId); }, 5'000))
        << "the channel left the group";
}

// The rail and the channel column by keys: Right from the rail lands on the list, Down walks the
// rows, Left goes back to the selected entry; the rail's search keeps only matching categories and
// a long press on a category opens its sheet.
TEST_F(LiveTabOnScreen, TheRailAndTheChannelColumnByKeysAndMouse) {
    openDemo();
    window->resize(1920, 1080);
    reachLiveByKeys();
    ASSERT_TRUE(shows(u"rail:all"_s, 5'000));
    click(u"rail:all"_s);
    EXPECT_TRUE(waitUntil([&] { return live()->selectedIdText().isEmpty(); }, 2'000));
    ASSERT_TRUE(waitUntil([&] { return focusIn(u"rail:all"_s); }, 2'000)) << focusPath().toStdString();
    press(Qt::Key_Right);
    ASSERT_TRUE(waitUntil([&] { return focusPath().contains(u"liveRow_"_s); }, 2'000)) << focusPath().toStdString();
    const QString firstRow = focusPath();
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    EXPECT_NE(focusPath(), firstRow) << "Down walks the rows";
    press(Qt::Key_Return);
    EXPECT_TRUE(waitUntil([&] { return !live()->highlightedIdText().isEmpty(); }, 2'000));
    shots(u"column_keys"_s);
    press(Qt::Key_Left);
    EXPECT_TRUE(waitUntil([&] { return focusIn(u"rail:all"_s); }, 2'000)) << focusPath().toStdString();

    // A category by keys, then its sheet by a long press of the mouse.
    const QString category = rowIdAt(live()->categoryModel(), 2);
    ASSERT_TRUE(moveTo(u"rail:c:"_s + category, Qt::Key_Down, 12));
    press(Qt::Key_Return);
    EXPECT_TRUE(waitUntil([&] { return live()->selectedIdText() == category; }, 2'000));
    QQuickItem* entry = item(u"rail:c:"_s + category);
    ASSERT_NE(entry, nullptr);
    longPress(entry);
    ASSERT_TRUE(shows(u"liveCategorySheet"_s, 3'000));
    shot(u"category_sheet"_s);
    press(Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return !shown(u"liveCategorySheet"_s); }, 2'000));

    // The rows' sheet.
    ASSERT_TRUE(waitUntil([&] { return live()->channelModel()->rowCount() > 0; }, 5'000));
    const QString channel = rowIdAt(live()->channelModel(), 0);
    ASSERT_TRUE(shows(u"liveRow_"_s + channel, 3'000));
    longPress(item(u"liveRow_"_s + channel));
    ASSERT_TRUE(shows(u"liveChannelSheet"_s, 3'000));
    // Focus starts on the favourite row, or on the next row when a channel cannot be a favourite.
    EXPECT_TRUE(waitUntil([&] { return focusPath().contains(u"liveChannelSheet"_s); }, 2'000))
        << focusPath().toStdString();
    shots(u"channel_sheet"_s);
    // The share row closes the sheet and opens the share sheet; without friends it offers to
    // add some, and Back closes it.
    click(u"liveSheetShare"_s);
    EXPECT_TRUE(waitUntil([&] { return !shown(u"liveChannelSheet"_s); }, 2'000));
    ASSERT_TRUE(shows(u"shareSheetNoFriends"_s, 5'000)) << "the share row opened no share sheet";
    shot(u"channel_sheet_share"_s);
    press(Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return !shown(u"shareSheet"_s); }, 3'000));

    // The rail's "Show / hide groups" opens the live categories page of the settings; Back
    // returns to the tab.
    ASSERT_TRUE(shows(u"rail:showhide"_s, 3'000));
    click(u"rail:showhide"_s);
    ASSERT_TRUE(shows(u"categoryVisibility_live"_s, 5'000)) << "Show / hide groups did nothing";
    press(Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return !shown(u"categoryVisibility_live"_s); }, 5'000));

    // The recents bar: its manage page and the clear-all question, which Cancel (focused) and
    // Escape leave without a change.
    click(u"rail:recent"_s);
    EXPECT_TRUE(waitUntil([&] { return live()->selectedIdText() == u"__recent__"_s; }, 2'000));
    ASSERT_TRUE(shows(u"liveRecentsEdit"_s, 3'000));
    shot(u"recents_bar"_s);
    click(u"liveRecentsClear"_s);
    ASSERT_TRUE(shows(u"confirmCancel"_s, 3'000));
    EXPECT_TRUE(waitUntil([&] { return focusIn(u"confirmCancel"_s); }, 2'000)) << focusPath().toStdString();
    shot(u"recents_clear_question"_s);
    press(Qt::Key_Return);
    EXPECT_TRUE(waitUntil([&] { return !shown(u"confirmCancel"_s); }, 2'000));
    click(u"liveRecentsEdit"_s);
    ASSERT_TRUE(shows(u"liveRecentsManage"_s, 3'000));
    shots(u"recents_manage"_s);
    press(Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return !shown(u"liveRecentsManage"_s); }, 3'000));
    click(u"rail:all"_s);

    i18n::LocaleController::instance().setLanguage(u"ar"_s);
    ASSERT_TRUE(waitUntil([&] { return live() && live()->channelModel()->rowCount() > 0; }, 20'000));
    shots(u"column_rtl"_s);
    i18n::LocaleController::instance().setLanguage(QString());
}

// With the fake panel's line: the switcher names it, and its picker opens by mouse and closes by
// Escape without changing anything.
TEST_F(LiveTabOnScreen, ThePlaylistSwitcherWithThePanelsLine) {
    start();
    activate();
    addPanelPlaylist();
    window->resize(1280, 720);
    reachLiveByKeys();
    ASSERT_TRUE(shows(u"livePlaylistBox"_s, 5'000));
    QQuickItem* name = item(u"switcherName"_s);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->property("text").toString(), u"Home"_s);
    click(u"livePlaylistBox"_s);
    ASSERT_TRUE(shows(u"pickerAddPlaylist"_s, 3'000));
    ASSERT_TRUE(waitUntil([&] { return focusPath().startsWith(u"pickerPick_"_s); }, 2'000))
        << "the picker opens on the active playlist, not at " << focusPath().toStdString();
    shots(u"playlist_picker"_s);
    // The row's edit button opens the edit dialog over the picker; cancelling leaves the picker.
    const QString id = live()->activePlaylistId();
    ASSERT_FALSE(id.isEmpty());
    click(u"pickerEdit_"_s + id);
    ASSERT_TRUE(shows(u"playlistNameField"_s, 3'000));
    shot(u"playlist_edit"_s);
    click(u"playlistEditCancel"_s);
    EXPECT_TRUE(waitUntil([&] { return !shown(u"playlistNameField"_s); }, 3'000));
    EXPECT_TRUE(shown(u"pickerAddPlaylist"_s)) << "the picker stays open while editing";
    press(Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return !shown(u"pickerAddPlaylist"_s); }, 3'000));
    EXPECT_EQ(mode(), LiveScreenState::AllChannels);
    EXPECT_TRUE(shown(u"tabPage1"_s)) << "Escape closed the picker only";
}

} // namespace

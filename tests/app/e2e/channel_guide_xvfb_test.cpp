// The pages of one channel in the window the program opens, on a loopback Xtream panel: the
// channel's guide reached from the live tab's channel sheet by keys, walked by keys and by mouse
// and closed by Back; and the catch-up page reached from the tab's catch-up entry by keys, whose
// archived programme plays from the panel's timeshift address on real libmpv. Pictures at
// 1920x1080, 1280x720 and right to left.
#include "PlayerOnScreen.h"

#include "core/i18n/LocaleController.h"
#include "features/guide/CatchupScreenState.h"
#include "features/guide/ChannelGuideState.h"
#include "features/live/LiveChannelColumn.h"
#include "features/live/LiveScreenState.h"
#include "state/recordings/Recorder.h"

#include <QTest>

#include <functional>

using namespace tarvo;
using namespace tarvo::test;
using tarvo::features::guide::CatchupScreenState;
using tarvo::features::guide::ChannelGuideState;
using tarvo::ui::LiveScreenState;

namespace {

// A recorder whose record-now starts at once, noting the channel.
struct NotingRecorder final : state::Recorder {
    QStringList started;
    QCoro::Task<bool> startRecordNowRaw(QString channelId, QString, QString, QString, bool) override {
        started << channelId;
        co_return true;
    }
};

class ChannelPagesOnScreen : public PlayerOnScreen {
protected:
    ChannelPagesOnScreen() {
        drive.shotPrefix = u"channel_pages_"_s;
        drive.clickWait = 150;
        drive.walkItemTree = true;
    }
    [[nodiscard]] LiveScreenState* live() const {
        QQuickItem* screen = item(u"tabPage1"_s);
        return screen ? screen->findChild<LiveScreenState*>() : nullptr;
    }
    template <typename State>
    [[nodiscard]] State* stateOf(const QString& page, const char* property) const {
        QQuickItem* screen = item(page);
        return screen ? screen->property(property).value<State*>() : nullptr;
    }
    static QString rowIdAt(QAbstractListModel* model, int row) {
        return model->data(model->index(row, 0), model->roleNames().key("rowId")).toString();
    }
    // The panel's line in the scaffold, the Live tab opened by keys and its channels listed.
    // `beforeTab` runs once the program is up, before the live tab first reads its cells.
    void liveTabByKeys(const std::function<void()>& beforeTab = {}) {
        showScaffoldWithPlayer();
        if (beforeTab) beforeTab();
        panel.enableMedia();
        window->resize(1920, 1080);
        ASSERT_TRUE(waitUntil([&] { return focusPath().contains(u"navTab"_s); }, 20'000)) << focusPath().toStdString();
        if (!moveTo(u"navTab1"_s, Qt::Key_Left, 8)) {
            ASSERT_TRUE(moveTo(u"navTab1"_s, Qt::Key_Right, 8));
        }
        press(Qt::Key_Return);
        ASSERT_TRUE(waitUntil([&] { return live() && live()->channelModel()->rowCount() > 0; }, 20'000));
        // Down from the bar reaches the mode buttons or the body; from the buttons, the body.
        press(Qt::Key_Down);
        if (focusPath().contains(u"liveHeader"_s)) press(Qt::Key_Down);
        ASSERT_TRUE(focusPath().contains(u"liveBody"_s)) << focusPath().toStdString();
    }
    // Focus on the rail entry `key`, from wherever it is in the tab's body.
    void railByKeys(const QString& key) {
        for (int i = 0; i < 4 && !focusPath().contains(u"liveRail"_s); ++i) press(Qt::Key_Left);
        ASSERT_TRUE(focusPath().contains(u"liveRail"_s)) << focusPath().toStdString();
        if (!moveTo(key, Qt::Key_Down, 8)) {
            ASSERT_TRUE(moveTo(key, Qt::Key_Up, 16));
        }
    }
    [[nodiscard]] QString rightToLeftAndBack(const QString& name) {
        i18n::LocaleController::instance().setLanguage(u"ar"_s);
        settle(400);
        shot(name + u"_rtl_1280"_s);
        const QString seen = focusPath();
        i18n::LocaleController::instance().setLanguage(QString());
        settle(300);
        return seen;
    }

    NotingRecorder recorder;
};

TEST_F(ChannelPagesOnScreen, TheChannelGuideFromTheChannelSheetByKeysThenDaysAndChipsByKeysAndMouse) {
    liveTabByKeys();
    // The first channel's row, its sheet by the menu key, down to the guide row.
    const QString channel = rowIdAt(live()->channelModel(), 0);
    ASSERT_TRUE(waitUntil([&] { return shown(u"liveRow_"_s + channel); }, 5'000));
    if (!focusIn(u"liveRow_"_s + channel)) {
        for (int i = 0; i < 4 && !focusPath().contains(u"liveRow_"_s); ++i) press(Qt::Key_Right);
        ASSERT_TRUE(moveTo(u"liveRow_"_s + channel, Qt::Key_Up, 20)) << focusPath().toStdString();
    }
    press(Qt::Key_Menu);
    ASSERT_TRUE(shows(u"liveChannelSheet"_s, 3'000));
    ASSERT_TRUE(moveTo(u"liveSheetGuide"_s, Qt::Key_Down, 8));
    shot(u"sheet_1920"_s);
    press(Qt::Key_Return);

    ASSERT_TRUE(shows(u"channelGuideScreen"_s, 5'000));
    EXPECT_FALSE(shown(u"liveChannelSheet"_s)) << "the sheet closes first";
    ChannelGuideState* g = stateOf<ChannelGuideState>(u"channelGuideScreen"_s, "guide");
    ASSERT_NE(g, nullptr);
    // The panel's guide: an hour on air now, then four more; the one that ended is not on day 0.
    ASSERT_TRUE(waitUntil([&] { return g->rows().size() >= 4; }, 20'000)) << g->rows().size();
    EXPECT_TRUE(g->rows().front().onAir);
    EXPECT_EQ(g->chipsOf(0), (QStringList{u"watch"_s, u"record_short"_s}));
    EXPECT_EQ(g->cursor(), features::guide::ChannelGuideCursor{});
    EXPECT_TRUE(waitUntil([&] { return window->activeFocusItem() == item(u"channelGuideScreen"_s); }, 2'000))
        << focusPath().toStdString();
    EXPECT_TRUE(shows(u"channelGuideChip_1"_s, 3'000)); // the row's chips are built after its data
    shots(u"guide_open"_s);

    // Keys: Right to the record chip, Down keeps it, Up twice reaches the days, Right is day 1.
    press(Qt::Key_Right);
    EXPECT_EQ(g->chipIndex(), 1);
    press(Qt::Key_Down);
    EXPECT_EQ(g->programmeIndex(), 1);
    EXPECT_EQ(g->chipIndex(), 1);
    press(Qt::Key_Up);
    press(Qt::Key_Up);
    EXPECT_TRUE(g->daysActive());
    press(Qt::Key_Right);
    EXPECT_EQ(g->day(), 1);
    shot(u"guide_day1_1280"_s);
    press(Qt::Key_PageDown);
    EXPECT_EQ(g->day(), 0);
    press(Qt::Key_Tab);
    EXPECT_EQ(window->activeFocusItem(), item(u"channelGuideScreen"_s)) << "keys never leave the page";

    // Mouse: a day tab, back to today, a row (highlight only), then its reminder chip.
    window->resize(1920, 1080);
    settle(400);
    click(u"channelGuideDay_2"_s);
    EXPECT_EQ(g->day(), 2);
    EXPECT_TRUE(g->daysActive());
    EXPECT_TRUE(shown(u"channelGuideEmpty"_s)) << "nothing listed two days ahead";
    shot(u"guide_empty_day_1920"_s);
    click(u"channelGuideDay_0"_s);
    ASSERT_TRUE(waitUntil([&] { return shown(u"channelGuideRow_2"_s); }, 2'000));
    click(u"channelGuideRow_2"_s);
    EXPECT_FALSE(g->daysActive());
    EXPECT_EQ(g->programmeIndex(), 2);
    EXPECT_EQ(g->chipIndex(), 0);
    ASSERT_TRUE(waitUntil([&] { return shown(u"channelGuideChip_0"_s); }, 2'000));
    EXPECT_EQ(g->chipsOf(2).value(0), u"channel_guide_chip_remind"_s);
    click(u"channelGuideChip_0"_s);
    ASSERT_TRUE(waitUntil([&] { return !g->status().isEmpty(); }, 5'000));
    EXPECT_EQ(g->status(), i18n::LocaleController::instance().tr(u"reminder_set"_s));
    EXPECT_TRUE(waitUntil([&] { return g->chipsOf(2).value(0) == u"cancel_reminder"_s; }, 5'000));
    EXPECT_TRUE(shown(u"channelGuideBell"_s));
    shots(u"guide_reminded"_s);
    const QString rtlFocus = rightToLeftAndBack(u"guide"_s);
    EXPECT_TRUE(rtlFocus.contains(u"channelGuideScreen"_s)) << rtlFocus.toStdString();

    // The status goes by itself; Back fades the page out and the live tab is there again.
    EXPECT_TRUE(waitUntil([&] { return g->status().isEmpty(); }, 6'000));
    press(Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return !shown(u"channelGuideScreen"_s); }, 3'000)) << "Back closes the page";
    EXPECT_TRUE(shown(u"tabPage1"_s));
}

TEST_F(ChannelPagesOnScreen, TheCatchupEntryByKeysListsTheArchiveAndAProgrammePlaysFromTheTimeshiftAddress) {
    liveTabByKeys();
    QPointer<LiveScreenState> tab = live();
    railByKeys(u"rail:catchup"_s);
    shot(u"rail_catchup_1920"_s);
    press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return live()->selectedIdText() == u"__catchup__"_s; }, 3'000));
    // Every third channel of the panel keeps an archive.
    ui::LiveChannelColumn* column = item(u"tabPage1"_s)->findChild<ui::LiveChannelColumn*>();
    ASSERT_NE(column, nullptr);
    ASSERT_TRUE(waitUntil([&] { return column->shownChannels().size() == 4; }, 10'000))
        << column->shownChannels().size();
    const QString channel = column->shownChannels().front().identity();
    press(Qt::Key_Right);
    ASSERT_TRUE(focusPath().contains(u"liveChannel"_s)) << focusPath().toStdString();
    if (!moveTo(u"liveRow_"_s + channel, Qt::Key_Down, 4)) {
        ASSERT_TRUE(moveTo(u"liveRow_"_s + channel, Qt::Key_Up, 8)) << focusPath().toStdString();
    }
    shot(u"catchup_channels_1920"_s);
    press(Qt::Key_Return);

    ASSERT_TRUE(shows(u"catchupScreen"_s, 5'000));
    ASSERT_FALSE(tab.isNull());
    EXPECT_FALSE(tab->previewing()) << "a catch-up channel never previews";
    CatchupScreenState* c = stateOf<CatchupScreenState>(u"catchupScreen"_s, "catchup");
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(waitUntil([&] { return c->phase() == u"ready"_s; }, 20'000)) << c->phase().toStdString();
    // The panel's one ended programme of the channel, the hour before this one.
    ASSERT_EQ(c->days().size(), 1u);
    ASSERT_EQ(c->days().front().programmes.size(), 1);
    const EpgProgramme programme = c->days().front().programmes.front();
    EXPECT_TRUE(waitUntil([&] { return focusIn(u"catchupRow_0_0"_s); }, 3'000)) << focusPath().toStdString();
    shots(u"catchup_open"_s);
    const QString rtlFocus = rightToLeftAndBack(u"catchup"_s);
    EXPECT_TRUE(rtlFocus.contains(u"catchupRow_0_0"_s)) << rtlFocus.toStdString();

    // OK plays it through the player on libmpv, from the archive.
    window->resize(1280, 720);
    settle(300);
    press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return shown(u"playerScreen"_s); }, 10'000)) << "no player";
    features::player::PlayerScreenState* screen = presenter->current();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->playable().title(), programme.title());
    EXPECT_EQ(screen->playable().kind(), playback::PlayKind::Vod);
    // The provider's own start text, its hour long slot in minutes, then the stream.
    ASSERT_TRUE(programme.archiveStartParam().has_value());
    const QString address = screen->playable().url();
    EXPECT_TRUE(
        address.startsWith(panel.base() + u"/timeshift/viewer/secret/60/"_s + *programme.archiveStartParam() + u'/'))
        << address.toStdString();
    EXPECT_TRUE(address.endsWith(u".ts"_s)) << address.toStdString();
    ASSERT_TRUE(waitUntil([&] { return screen->engine()->positionMs() > 0; }, 40'000)) << "the archive never played";
    const qint64 first = screen->engine()->positionMs();
    EXPECT_TRUE(waitUntil([&] { return screen->engine()->positionMs() >= first + 1000; }, 20'000))
        << "the position stands at " << first;
    EXPECT_GE(panel.hits("timeshift"), 1);
    shot(u"catchup_playing_1280"_s);

    // Back leaves the player to the catch-up page, and Back again to the live tab.
    press(Qt::Key_Escape);
    expectScreenGone();
    ASSERT_TRUE(waitUntil([&] { return shown(u"catchupScreen"_s); }, 3'000));
    press(Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return !shown(u"catchupScreen"_s); }, 3'000));
    EXPECT_TRUE(shown(u"tabPage1"_s));
}

TEST_F(ChannelPagesOnScreen, BothPagesOpenAndCloseByMouseFromTheLiveTab) {
    // A member: the program, gone in TearDown, may still read it until then.
    liveTabByKeys([&] { cells().overrideValue(state::recorderProvider, static_cast<state::Recorder*>(&recorder)); });
    QPointer<LiveScreenState> tab = live();
    ui::LiveChannelColumn* column = item(u"tabPage1"_s)->findChild<ui::LiveChannelColumn*>();
    ASSERT_NE(column, nullptr);

    // The catch-up entry, a channel of it, and the page's back arrow.
    click(u"rail:catchup"_s);
    ASSERT_TRUE(waitUntil([&] { return column->shownChannels().size() == 4; }, 10'000));
    const QString archived = column->shownChannels().at(1).identity();
    ASSERT_TRUE(waitUntil([&] { return shown(u"liveRow_"_s + archived); }, 3'000));
    click(u"liveRow_"_s + archived);
    ASSERT_TRUE(shows(u"catchupScreen"_s, 5'000));
    auto* catchup = stateOf<CatchupScreenState>(u"catchupScreen"_s, "catchup");
    ASSERT_NE(catchup, nullptr);
    EXPECT_EQ(catchup->channelName(), column->shownChannels().at(1).name());
    ASSERT_TRUE(waitUntil([&] { return shown(u"catchupRow_0_0"_s); }, 20'000));
    shot(u"catchup_mouse_1280"_s);
    click(u"pageBack"_s);
    EXPECT_TRUE(waitUntil([&] { return !shown(u"catchupScreen"_s); }, 3'000)) << "the back arrow closes the page";
    ASSERT_FALSE(tab.isNull());
    EXPECT_FALSE(tab->previewing());

    // A long press on a row opens its sheet; the guide row opens the channel's guide.
    ASSERT_TRUE(waitUntil([&] { return shown(u"liveRow_"_s + archived); }, 3'000));
    longPress(item(u"liveRow_"_s + archived));
    ASSERT_TRUE(shows(u"liveChannelSheet"_s, 3'000));
    click(u"liveSheetGuide"_s);
    ASSERT_TRUE(shows(u"channelGuideScreen"_s, 5'000));
    auto* guide = stateOf<ChannelGuideState>(u"channelGuideScreen"_s, "guide");
    ASSERT_NE(guide, nullptr);
    EXPECT_EQ(guide->channelName(), column->shownChannels().at(1).name());
    ASSERT_TRUE(waitUntil([&] { return shown(u"channelGuideChip_1"_s); }, 20'000));
    // The record chip of the programme on air records it now.
    click(u"channelGuideChip_1"_s);
    EXPECT_EQ(guide->chipIndex(), 1);
    ASSERT_TRUE(waitUntil([&] { return !guide->status().isEmpty(); }, 10'000));
    EXPECT_EQ(guide->status(), u"Recording "_s + guide->channelName());
    EXPECT_EQ(recorder.started, QStringList{column->shownChannels().at(1).streamId()});
    shot(u"guide_record_mouse_1280"_s);
    press(Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return !shown(u"channelGuideScreen"_s); }, 3'000));
}

} // namespace

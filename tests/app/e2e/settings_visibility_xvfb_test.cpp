// The hiding, home layout, network and advanced pages in the window the program opens, on a
// loopback Xtream panel of 5,000 channels in 200 categories and the service fake, with beta
// features on: 50 live categories chosen by keys in the multi-select mode and hidden (Left jumps
// back to Hide; the confirmation's safe answer comes first), a category moved by mouse, a channel
// switched off on its category's page; the live tab's lists and the search of channels follow at
// once. The home layout moves a belt by keys with the focus following it and switches a belt off,
// which Home then leaves out; the network page; clear cache on the advanced page. Pictures at
// 1920x1080, 1280x720 and right to left.
#include "app/AppRootFixture.h"

#include "core/DeviceFacts.h"
#include "state/hidden/HiddenContent.h"
#include "state/home/HomeBeltOrder.h"
#include "state/live/LiveCells.h"
#include "state/live/LiveListSeams.h"

#include <QGuiApplication>

using namespace tarvo;
using namespace tarvo::test;

namespace {

class SettingsVisibilityOnScreen : public AppRootFixture {
protected:
    SettingsVisibilityOnScreen() : AppRootFixture(PanelCatalogue{200, 4, 3, 5'000}) {
        drive.shotPrefix = u"settings_visibility_"_s;
        drive.keyWait = 40;
        drive.clickWait = 150;
        drive.walkItemTree = true;
    }
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X display; ctest runs this under xvfb-run";
        AppRootFixture::SetUp();
        (void)await(BetaFlag::set(true));
    }
    void TearDown() override {
        if (root) (void)await(BetaFlag::set(false));
        AppRootFixture::TearDown();
    }
    void enter(const QString& entry, const QString& page) {
        ASSERT_TRUE(moveTo(entry, Qt::Key_Down, 30)) << entry.toStdString() << " at " << focusPath().toStdString();
        press(Qt::Key_Return);
        ASSERT_TRUE(shows(page)) << page.toStdString();
    }
    QQuickItem* inside(const QString& row, const QString& part) {
        QQuickItem* r = item(row);
        return r ? r->findChild<QQuickItem*>(part) : nullptr;
    }
    template <typename P, typename... K>
    auto settledList(const P& provider, const K&... key) {
        EXPECT_TRUE(waitUntil([&] { return cells().read(provider, key...).value() != nullptr; }, 30'000));
        const auto* v = cells().read(provider, key...).value();
        return v ? *v : std::decay_t<decltype(*v)>{};
    }
    void back(int times) {
        for (int i = 0; i < times; ++i) press(Qt::Key_Escape);
    }
};

TEST_F(SettingsVisibilityOnScreen, HideChooseMoveAndLayOutWhatTheTabsShow) {
    ASSERT_NO_FATAL_FAILURE(openWithPanel());
    const QList<Category> all = settledList(state::allLiveCategoriesProvider);
    ASSERT_EQ(all.size(), 200);
    QStringList ids;
    for (const Category& c : all) ids << c.categoryId();

    // By keys: Settings, Content & playlists, Live TV categories.
    const int towardsEnd = i18n::LocaleController::instance().isRightToLeft() ? Qt::Key_Left : Qt::Key_Right;
    ASSERT_TRUE(moveTo(u"navSettings"_s, towardsEnd, 14)) << focusPath().toStdString();
    press(Qt::Key_Return);
    ASSERT_TRUE(shows(u"settingsPage"_s));
    ASSERT_NO_FATAL_FAILURE(enter(u"settingsContent"_s, u"contentGroup"_s));
    ASSERT_NO_FATAL_FAILURE(enter(u"contentLiveCategories"_s, u"categoryVisibility_live"_s));
    ASSERT_TRUE(laysOut(u"category_"_s + ids[199]));
    EXPECT_TRUE(waitUntil([&] { return focused(inside(u"category_"_s + ids[0], u"categoryName"_s)); }))
        << "the first category's name takes the focus: " << focusPath().toStdString();
    threeShots(u"live_categories"_s);

    // Multi-select by mouse, nothing chosen, then 50 ticked by keys.
    ASSERT_TRUE(laysOut(u"bulkSelect"_s));
    click(u"bulkSelect"_s);
    ASSERT_TRUE(laysOut(u"bulkSelectNone"_s));
    click(u"bulkSelectNone"_s);
    ASSERT_TRUE(laysOut(u"selectCategory_"_s + ids[0]));
    ASSERT_TRUE(moveTo(u"selectCategory_"_s + ids[0], Qt::Key_Down, 12)) << focusPath().toStdString();
    for (int i = 0; i < 50; ++i) {
        press(Qt::Key_Return);
        press(Qt::Key_Down);
    }
    QQuickItem* count = item(u"bulkCount"_s);
    ASSERT_NE(count, nullptr);
    EXPECT_TRUE(waitUntil([&] { return count->property("text").toString() == u"50 of 200 selected"_s; }))
        << count->property("text").toString().toStdString();
    threeShots(u"bulk_select"_s);
    press(Qt::Key_Left);
    ASSERT_TRUE(focusComesTo(u"bulkHide"_s)) << "Left jumps back to Hide: " << focusPath().toStdString();
    press(Qt::Key_Return);
    ASSERT_TRUE(shows(u"settingsChoiceDialog"_s));
    EXPECT_TRUE(focusComesTo(u"choice_cancel"_s));
    shots(u"bulk_confirm"_s);
    click(u"choice_yes"_s);
    ASSERT_TRUE(shows(u"bulkSelect"_s)) << "the completed hide ends the mode";

    // The live tab's rail and the search of channels follow at once.
    auto& hidden = cells().read(state::hiddenLiveCategoriesProvider);
    EXPECT_EQ(hidden.state(), ids.mid(0, 50));
    EXPECT_TRUE(waitUntil([&] {
        const auto* v = cells().read(state::liveCategoriesProvider).value();
        return v && v->size() == 150 && v->first().categoryId() == ids[50];
    }));
    const QList<LiveChannel> inHidden = settledList(state::allChannelsForCategoryProvider, ids[0]);
    ASSERT_FALSE(inHidden.isEmpty());
    const QString hiddenName = inHidden.first().name().toLower();
    EXPECT_TRUE(waitUntil([&] {
        const auto* v = cells().read(state::visibleLiveSearchProvider, hiddenName).value();
        return v && std::none_of(v->begin(), v->end(), [&](const LiveChannel& c) { return c.categoryId() == ids[0]; });
    }));

    // A visible category moved up by mouse, once the keys have brought it into view: the tab
    // lists it first.
    ASSERT_TRUE(moveTo(inside(u"category_"_s + ids[51], u"categoryName"_s), Qt::Key_Down, 120))
        << focusPath().toStdString();
    click(inside(u"category_"_s + ids[51], u"categoryUp"_s), u"up"_s);
    EXPECT_TRUE(waitUntil([&] {
        const auto* v = cells().read(state::liveCategoriesProvider).value();
        return v && v->size() == 150 && v->first().categoryId() == ids[51];
    }));

    // A category's channels: the first one switched off by keys.
    // Down the column of up arrows to its row, then Left to its name.
    ASSERT_TRUE(moveTo(inside(u"category_"_s + ids[60], u"categoryUp"_s), Qt::Key_Down, 20))
        << focusPath().toStdString();
    press(Qt::Key_Left);
    ASSERT_TRUE(focused(inside(u"category_"_s + ids[60], u"categoryName"_s))) << focusPath().toStdString();
    press(Qt::Key_Return);
    ASSERT_TRUE(shows(u"categoryChannels"_s));
    const QList<LiveChannel> channels = settledList(state::allChannelsForCategoryProvider, ids[60]);
    ASSERT_FALSE(channels.isEmpty());
    const QString first = u"channel_"_s + channels.first().streamId();
    ASSERT_TRUE(laysOut(first));
    ASSERT_TRUE(focusComesTo(first)) << focusPath().toStdString();
    press(Qt::Key_Return);
    EXPECT_TRUE(
        waitUntil([&] { return cells().read(state::hiddenChannelsProvider).contains(channels.first().streamId()); }));
    threeShots(u"channels"_s);
    back(3);
    ASSERT_TRUE(waitUntil([&] { return shown(u"settingsPage"_s) && !shown(u"contentGroup"_s); }));

    // Home layout: the first belt moved down by keys, the focus staying on its arrow; Movies off.
    ASSERT_NO_FATAL_FAILURE(enter(u"settingsAppearance"_s, u"appearanceGroup"_s));
    ASSERT_NO_FATAL_FAILURE(enter(u"appearanceHomeLayout"_s, u"homeLayoutSection"_s));
    ASSERT_TRUE(laysOut(u"belt_continue_watching"_s));
    ASSERT_TRUE(focusComesTo(u"beltDown"_s)) << focusPath().toStdString();
    press(Qt::Key_Return);
    const auto& order = cells().read(state::homeBeltOrderProvider);
    EXPECT_TRUE(waitUntil([&] { return order.state().value(1) == state::HomeBelt::continueWatching; }));
    EXPECT_TRUE(waitUntil([&] { return focused(inside(u"belt_continue_watching"_s, u"beltDown"_s)); }))
        << "the focus follows the belt: " << focusPath().toStdString();
    // Back up to the top: its up arrow goes, and the focus lands on its down arrow.
    press(Qt::Key_Left);
    ASSERT_TRUE(focused(inside(u"belt_continue_watching"_s, u"beltUp"_s))) << focusPath().toStdString();
    press(Qt::Key_Return);
    EXPECT_TRUE(waitUntil([&] { return order.state().value(0) == state::HomeBelt::continueWatching; }));
    EXPECT_TRUE(waitUntil([&] { return focused(inside(u"belt_continue_watching"_s, u"beltDown"_s)); }))
        << focusPath().toStdString();
    click(inside(u"belt_movies"_s, u"beltSwitch"_s), u"movies switch"_s);
    EXPECT_TRUE(waitUntil([&] { return cells().read(state::hiddenHomeBeltsProvider).contains(u"movies"_s); }));
    threeShots(u"home_layout"_s);
    back(2);

    // Network and advanced.
    ASSERT_TRUE(waitUntil([&] { return shown(u"settingsPage"_s) && !shown(u"appearanceGroup"_s); }));
    ASSERT_NO_FATAL_FAILURE(enter(u"settingsNetwork"_s, u"connectionSection"_s));
    EXPECT_TRUE(focusComesTo(u"speedTestButton"_s));
    threeShots(u"network"_s);
    back(1);
    ASSERT_TRUE(waitUntil([&] { return !shown(u"connectionSection"_s); }));
    ASSERT_NO_FATAL_FAILURE(enter(u"settingsSystem"_s, u"systemGroup"_s));
    ASSERT_NO_FATAL_FAILURE(enter(u"systemAdvanced"_s, u"advancedSection"_s));
    EXPECT_TRUE(focusComesTo(u"advancedUpdates"_s));
    threeShots(u"advanced"_s);
    ASSERT_NO_FATAL_FAILURE(enter(u"advancedClearCache"_s, u"advancedSection"_s));
    // The page's own snack bar says it is done (the lists may be fetched again meanwhile).
    QQuickItem* page = item(u"advancedSection"_s);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(waitUntil([&] {
        auto* snack = page->findChild<QQuickItem*>(u"settingsSnack"_s);
        return snack && snack->property("text").toString() == i18n::trKey(u"cache_cleared"_s);
    }));
    back(3);

    // Home leaves the switched-off belt out.
    ASSERT_TRUE(waitUntil([&] { return !shown(u"settingsPage"_s); }));
    EXPECT_TRUE(waitUntil([&] { return !shown(u"homeBelt_movies"_s); }));
}

} // namespace

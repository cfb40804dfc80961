// A series' page in the window the program opens, on a loopback Xtream panel: a series chosen in
// the Series tab's grid by keys opens its page, its full record fills the season bar and the
// episodes, the season picker opens, closes and chooses by keys, an episode plays on real libmpv
// for a few seconds, Back leaves the player, and the page then shows that episode's watched bar
// and offers to resume it; the more-options key marks another episode watched; the mouse changes
// the season back and the page's back arrow returns to the tab. Pictures at 1920x1080 and
// 1280x720, right to left (the open menu and the credits too), and narrow.
#include "PlayerOnScreen.h"

#include "core/i18n/LocaleController.h"
#include "features/detail/SeriesDetailState.h"
#include "features/films/VodTabState.h"

using namespace tarvo;
using namespace tarvo::test;
using tarvo::features::detail::SeriesDetailState;
using tarvo::ui::VodTabState;

namespace {

class SeriesDetailOnScreen : public PlayerOnScreen {
protected:
    SeriesDetailOnScreen() {
        drive.shotPrefix = u"series_detail_app_"_s;
        drive.walkItemTree = true;
    }
    [[nodiscard]] SeriesDetailState* page() const {
        QQuickItem* screen = item(u"seriesDetailScreen"_s);
        return screen ? screen->property("screen").value<SeriesDetailState*>() : nullptr;
    }
    [[nodiscard]] VodTabState* seriesTab() const {
        QQuickItem* s = item(u"tabPage3"_s);
        return s ? s->property("tab").value<VodTabState*>() : nullptr;
    }
    [[nodiscard]] QString rowName(int row) const {
        return u"episodeRow:"_s + page()->rows().at(static_cast<size_t>(row)).id;
    }
    // The row's watched share, or -1 for no bar.
    [[nodiscard]] double share(int row) const {
        const QVariant p = page()->rows().at(static_cast<size_t>(row)).progress;
        return p.isValid() ? p.toDouble() : -1;
    }
};

} // namespace

TEST_F(SeriesDetailOnScreen, ChosenInTheSeriesTabItChangesSeasonPlaysAnEpisodeAndShowsItsWatchedBar) {
    showScaffoldWithPlayer();
    panel.enableMedia(45);
    window->resize(1920, 1080);
    ASSERT_TRUE(waitUntil([&] { return focusPath().contains(u"navTab"_s); }, 20'000)) << focusPath().toStdString();
    // The shell settles first (a late autofocus of the first tab can otherwise take the focus
    // from a page pushed over it).
    settle(1500);

    // The Series tab by keys, then Down into its grid and Enter on the first show.
    if (!moveTo(u"navTab3"_s, Qt::Key_Right, 8)) {
        ASSERT_TRUE(moveTo(u"navTab3"_s, Qt::Key_Left, 8));
    }
    press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return seriesTab() != nullptr; }, 5'000));
    ASSERT_TRUE(waitUntil([&] { return seriesTab()->catalogue()->shownCount() > 0; }, 20'000));
    for (int i = 0; i < 8 && !focusPath().contains(u"posterGridView"_s); ++i) press(Qt::Key_Down);
    ASSERT_TRUE(focusPath().contains(u"posterGridView"_s)) << focusPath().toStdString();
    press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return page() != nullptr; }, 10'000)) << focusPath().toStdString();
    SeriesDetailState* detail = page();
    ASSERT_TRUE(waitUntil([&] { return detail->loaded(); }, 20'000)) << detail->failed();
    const QString name = detail->title();
    EXPECT_TRUE(name.startsWith(u"Series "_s)) << name.toStdString();
    EXPECT_EQ(detail->seasons().size(), 2);
    EXPECT_EQ(detail->season(), 1);
    EXPECT_EQ(detail->countText(), u"3 Episodes"_s);
    ASSERT_TRUE(waitUntil([&] { return detail->playLabel() == u"Play S1 E1"_s; }, 10'000))
        << detail->playLabel().toStdString();
    ASSERT_TRUE(waitUntil([&] { return focusIn(u"detail:play"_s); }, 5'000)) << focusPath().toStdString();
    settle(600);
    shot(u"1920"_s);
    window->resize(1280, 720);
    settle(500);
    shot(u"1280"_s);
    i18n::LocaleController::instance().setLanguage(u"ar"_s);
    settle(500);
    shot(u"rtl_1280"_s);
    // Right to left the season menu opens under the box from its right edge.
    click(u"seriesSeason"_s);
    ASSERT_TRUE(waitUntil([&] { return shown(u"dropdownItem1"_s); }, 3'000));
    settle(300);
    shot(u"rtl_season_menu_1280"_s);
    {
        const QRectF box = item(u"seriesSeason"_s)->mapRectToScene(QRectF(0, 0, item(u"seriesSeason"_s)->width(), 1));
        QQuickItem* entry = item(u"dropdownItem0"_s);
        const QRectF menu = entry->mapRectToScene(QRectF(0, 0, entry->width(), 1));
        EXPECT_NEAR(menu.right(), box.right(), 12) << menu.right() << " " << box.right();
    }
    press(Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !shown(u"dropdownItem1"_s); }, 3'000));
    // The credits and the similar titles' heading start on the reading side.
    ASSERT_TRUE(waitUntil([&] { return !detail->moreLike().isEmpty() && shown(u"creditCast"_s); }, 20'000));
    QMetaObject::invokeMethod(item(u"seriesDetailList"_s), "positionViewAtEnd");
    settle(600);
    shot(u"rtl_footer_1280"_s);
    expectReadingSideRightToLeft(window->width() - 40);
    QMetaObject::invokeMethod(item(u"seriesDetailList"_s), "positionViewAtBeginning");
    i18n::LocaleController::instance().setLanguage(QString());
    window->resize(800, 720);
    settle(500);
    shot(u"narrow_800"_s);
    window->resize(1280, 720);
    settle(300);

    // The season picker by keys: Enter opens its menu on the chosen season; Back closes it and
    // Enter at once keeps that season, the focus back on the picker each time.
    ASSERT_TRUE(moveTo(u"seriesSeason"_s, Qt::Key_Down, 8));
    press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return focusIn(u"dropdownItem0"_s); }, 3'000)) << focusPath().toStdString();
    settle(300);
    shot(u"season_menu_1280"_s);
    press(Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !shown(u"dropdownItem0"_s); }, 3'000));
    EXPECT_TRUE(focusComesTo(u"seriesSeason"_s)) << focusPath().toStdString();
    EXPECT_TRUE(shown(u"seriesDetailScreen"_s)) << "Back closed the menu only";
    press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return focusIn(u"dropdownItem0"_s); }, 3'000)) << focusPath().toStdString();
    press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return !shown(u"dropdownItem0"_s); }, 3'000));
    EXPECT_EQ(detail->season(), 1);
    EXPECT_TRUE(focusComesTo(u"seriesSeason"_s)) << focusPath().toStdString();
    // Season 2: Down moves in the open menu and Enter chooses.
    window->resize(1920, 1080);
    settle(500);
    ASSERT_TRUE(focusComesTo(u"seriesSeason"_s)) << focusPath().toStdString();
    press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return focusIn(u"dropdownItem0"_s); }, 3'000)) << focusPath().toStdString();
    press(Qt::Key_Down);
    EXPECT_TRUE(focusComesTo(u"dropdownItem1"_s)) << focusPath().toStdString();
    settle(300);
    shot(u"season_menu_1920"_s);
    press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return detail->season() == 2; }, 3'000));
    EXPECT_TRUE(waitUntil([&] { return focusIn(u"seriesSeason"_s); }, 1'000)) << focusPath().toStdString();
    window->resize(1280, 720);
    settle(400);
    ASSERT_EQ(detail->rows().size(), 3u);
    EXPECT_EQ(detail->rows().front().code, u"S2 E1"_s);
    settle(400);
    shot(u"season2_1280"_s);

    // Down onto the first row; Up from it lands on the season picker again.
    ASSERT_TRUE(moveTo(rowName(0), Qt::Key_Down, 6)) << focusPath().toStdString();
    press(Qt::Key_Up);
    EXPECT_TRUE(focusComesTo(u"seriesSeason"_s)) << focusPath().toStdString();
    ASSERT_TRUE(moveTo(rowName(0), Qt::Key_Down, 4)) << focusPath().toStdString();
    // Right never leaves the list.
    press(Qt::Key_Right);
    EXPECT_TRUE(focusComesTo(rowName(0))) << focusPath().toStdString();

    // Play it by the keys, a few seconds, and back out of the player.
    const QString played = detail->rows().front().id;
    press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return shown(u"playerScreen"_s); }, 15'000));
    features::player::PlayerScreenState* player = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] {
            player = presenter->current();
            return player && player->engine()->positionMs() > 1000;
        },
        40'000));
    // A few seconds in (the row shows a bar from a stored position on).
    ASSERT_TRUE(waitUntil([&] { return player->engine()->positionMs() >= 3'000; }, 20'000))
        << player->engine()->positionMs();
    press(Qt::Key_Escape);
    expectScreenGone();

    // The page again, on the same season, with the episode's bar and a resume label.
    ASSERT_TRUE(waitUntil([&] { return page() == detail; }, 5'000));
    EXPECT_EQ(detail->season(), 2);
    ASSERT_TRUE(waitUntil([&] { return share(0) > 0; }, 10'000)) << share(0);
    // Seconds of the stream's own 45 s (the player stores the length it measured).
    EXPECT_LT(share(0), 0.5);
    EXPECT_EQ(detail->rows().front().id, played);
    ASSERT_TRUE(waitUntil([&] { return detail->playLabel() == u"Resume S2 E1"_s; }, 10'000))
        << detail->playLabel().toStdString();
    EXPECT_TRUE(shown(u"seriesFromStart"_s));
    QQuickItem* bar = visualChild(item(rowName(0)), u"episodeProgress"_s);
    EXPECT_NE(bar, nullptr) << "the row draws no watched bar";
    settle(500);
    shot(u"watched_1280"_s);
    window->resize(1920, 1080);
    settle(500);
    shot(u"watched_1920"_s);

    // The more-options key on the second row marks it watched.
    if (!focusIn(rowName(1))) {
        ASSERT_TRUE(moveTo(rowName(0), Qt::Key_Down, 8)) << focusPath().toStdString();
        press(Qt::Key_Down);
    }
    ASSERT_TRUE(focusComesTo(rowName(1))) << focusPath().toStdString();
    press(Qt::Key_Menu);
    ASSERT_TRUE(waitUntil([&] { return shown(u"seriesDetailSnack"_s); }, 5'000));
    QQuickItem* snack = item(u"seriesDetailSnackText"_s);
    ASSERT_NE(snack, nullptr);
    EXPECT_EQ(snack->property("text").toString(), u"S2 E2 marked as watched"_s);

    // The order flips with the focus kept on the same episode.
    const QString focusedId = detail->rows().at(1).id;
    detail->setDescending(true);
    settle(300);
    EXPECT_EQ(detail->rows().front().code, u"S2 E3"_s);
    EXPECT_TRUE(focusComesTo(u"episodeRow:"_s + focusedId)) << focusPath().toStdString();
    settle(400);
    shot(u"descending_1920"_s);

    // By the mouse: the season picker back to season 1, then the back arrow to the Series tab.
    click(u"seriesSeason"_s);
    ASSERT_TRUE(waitUntil([&] { return shown(u"dropdownItem0"_s); }, 3'000));
    click(u"dropdownItem0"_s);
    ASSERT_TRUE(waitUntil([&] { return detail->season() == 1; }, 3'000));
    EXPECT_EQ(detail->rows().front().code, u"S1 E3"_s); // still last episode first
    click(u"detailBack"_s);
    ASSERT_TRUE(waitUntil([&] { return item(u"seriesDetailScreen"_s) == nullptr; }, 5'000));
    EXPECT_TRUE(waitUntil([&] { return seriesTab() != nullptr; }, 3'000));
}

// The Movies and Series tabs in the window the program opens, on the loopback Xtream panel: every
// section reached and left by arrows, Enter and Back, a film opened from the grid (the detail page
// seam is called with it), a chip chosen by mouse, and pictures of each section at 1280 and 599 px
// wide, of the film grid at 1920x1080 and 1280x720, and of the Series tab.
#include "PlayerOnScreen.h"

#include "core/i18n/LocaleController.h"

#include "features/films/VodTabState.h"
#include "state/vod/ViewAllSeams.h"

#include <QGuiApplication>
#include <QTest>

#include <iostream>

using namespace tarvo;
using namespace tarvo::test;
using tarvo::ui::VodTabState;

namespace {

class VodTabsOnScreen : public PlayerOnScreen {
protected:
    VodTabsOnScreen() {
        drive.shotPrefix = u"vod_tab_"_s;
        drive.clickWait = 150;
        drive.walkItemTree = true;
    }
    void openScaffold() {
        showScaffoldWithPlayer();
        // The detail pages are not built here: the seam records what it is asked to open.
        cells().overrideWith(state::openMovieDetailProvider, [this](state::Ref&) -> state::OpenTitleDetail<Movie> {
            return [this](Movie movie) -> QCoro::Task<> {
                opened.push_back(movie.streamId());
                co_return;
            };
        });
        window->resize(1280, 720);
        ASSERT_TRUE(waitUntil([&] { return focusPath().contains(u"navTab"_s); }, 20'000)) << focusPath().toStdString();
    }
    [[nodiscard]] VodTabState* tab(const char* screen = "tabPage2") const {
        QQuickItem* s = item(QString::fromLatin1(screen));
        return s ? s->property("tab").value<VodTabState*>() : nullptr;
    }
    void reachTabByKeys(const QString& navTab, const char* screen) {
        if (!moveTo(navTab, Qt::Key_Left, 8)) {
            ASSERT_TRUE(moveTo(navTab, Qt::Key_Right, 8));
        }
        press(Qt::Key_Return);
        ASSERT_TRUE(waitUntil([&] { return tab(screen) != nullptr; }, 5'000));
    }
    // From a chip, Down into the section, then Up until the chip of `section` holds focus again.
    void inAndBackUp(int section, const QString& lands) {
        const QString chip = u"moviesChip"_s + QString::number(section);
        press(Qt::Key_Down);
        EXPECT_TRUE(focusPath().contains(lands)) << lands.toStdString() << " / " << focusPath().toStdString();
        EXPECT_TRUE(moveTo(chip, Qt::Key_Up, 6)) << chip.toStdString();
    }
    void chooseByKeys(int section) {
        const QString chip = u"moviesChip"_s + QString::number(section);
        ASSERT_TRUE(moveTo(chip, Qt::Key_Right, 8)) << chip.toStdString();
        press(Qt::Key_Return);
        ASSERT_TRUE(waitUntil([&] { return tab()->section() == section; }, 3'000));
        settle(200);
    }

    // Down until a poster of the grid holds focus.
    bool moveUntilGrid() {
        for (int i = 0; i < 6 && !focusPath().contains(u"posterGridView"_s); ++i) press(Qt::Key_Down);
        return focusPath().contains(u"posterGridView"_s) ||
               (std::cerr << focusPath().toStdString() << std::endl, false);
    }

    std::vector<QString> opened;
};

} // namespace

TEST_F(VodTabsOnScreen, EverySectionByKeysAFilmOpensAndBackLeavesForTheBar) {
    openScaffold();
    reachTabByKeys(u"navTab2"_s, "tabPage2");
    VodTabState* movies = tab();
    // Down from the bar enters the tab (the desktop search box may have taken focus as the
    // grid showed); Up leads to the chip.
    if (focusPath().contains(u"navTab"_s)) press(Qt::Key_Down);
    if (!focusPath().contains(u"vodSectionChips"_s)) press(Qt::Key_Up);
    ASSERT_TRUE(focusPath().contains(u"vodSectionChips"_s)) << focusPath().toStdString();
    ASSERT_TRUE(moveTo(u"moviesChip0"_s, Qt::Key_Left, 6)) << focusPath().toStdString();
    // The panel's films fill the grid.
    ASSERT_TRUE(waitUntil([&] { return movies->catalogue()->shownCount() > 0; }, 20'000));
    shot(u"categories_1280"_s);
    window->resize(1920, 1080);
    shot(u"categories_1920"_s);
    window->resize(1280, 720);
    i18n::LocaleController::instance().setLanguage(u"ar"_s);
    shot(u"categories_rtl_1280"_s);
    i18n::LocaleController::instance().setLanguage(QString());
    settle(300);

    // Categories: the chip, the sort control, the filter row and search box, then the posters.
    press(Qt::Key_Down);
    EXPECT_TRUE(focusPath().contains(u"catalogueSortButton"_s)) << focusPath().toStdString();
    ASSERT_TRUE(moveUntilGrid());
    press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return !opened.empty(); }, 3'000)) << "the detail seam was not called";
    const auto& first = movies->catalogue()->items().front();
    EXPECT_EQ(opened.front(), first.id);
    EXPECT_TRUE(moveTo(u"moviesChip0"_s, Qt::Key_Up, 8)) << focusPath().toStdString();

    // Discover (its stand-in has no control: Down is left to the normal movement).
    chooseByKeys(VodTabState::Discover);
    shot(u"discover_1280"_s);
    ASSERT_TRUE(moveTo(u"moviesChip1"_s, Qt::Key_Up, 4));

    chooseByKeys(VodTabState::ContinueWatching);
    shot(u"continue_1280"_s);
    inAndBackUp(VodTabState::ContinueWatching, u"recentlyWatchedPill"_s);
    // Recently watched through the header pill, and back.
    press(Qt::Key_Down);
    press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return movies->section() == VodTabState::RecentlyWatched; }, 3'000));
    shot(u"recent_1280"_s);
    EXPECT_TRUE(moveTo(u"moviesChip2"_s, Qt::Key_Up, 4)) << focusPath().toStdString();
    movies->selectSection(VodTabState::ContinueWatching);
    settle(200);

    chooseByKeys(VodTabState::MyList);
    shot(u"mylist_1280"_s);
    chooseByKeys(VodTabState::Favourites);
    shot(u"favourites_1280"_s);
    inAndBackUp(VodTabState::Favourites, u"vodGroupNew"_s);

    chooseByKeys(VodTabState::SharedWithMe);
    shot(u"shared_1280"_s);
    inAndBackUp(VodTabState::SharedWithMe, u"sharedWithMeHalf"_s);
    movies->setSharedDirection(true);
    settle(200);
    shot(u"sent_1280"_s);

    // A chip by mouse.
    click(u"moviesChip0"_s);
    EXPECT_EQ(movies->section(), VodTabState::Categories);

    // Back is the scaffold's: it goes to Home, and the tab goes with its state.
    press(Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return tab() == nullptr && shown(u"tabPage0"_s); }, 3'000))
        << focusPath().toStdString();
}

TEST_F(VodTabsOnScreen, NarrowWindowsShowTheDropdownAndEverySection) {
    openScaffold();
    reachTabByKeys(u"navTab2"_s, "tabPage2");
    window->resize(599, 900);
    settle(400);
    VodTabState* movies = tab();
    ASSERT_NE(movies, nullptr);
    ASSERT_TRUE(waitUntil([&] { return shown(u"moviesSectionDropdown"_s); }, 3'000));
    for (const auto& [section, name] :
         std::vector<std::pair<int, QString>>{{VodTabState::Categories, u"categories"_s},
                                              {VodTabState::Discover, u"discover"_s},
                                              {VodTabState::ContinueWatching, u"continue"_s},
                                              {VodTabState::RecentlyWatched, u"recent"_s},
                                              {VodTabState::MyList, u"mylist"_s},
                                              {VodTabState::Favourites, u"favourites"_s},
                                              {VodTabState::SharedWithMe, u"shared"_s}}) {
        movies->selectSection(section);
        shot(name + u"_599"_s);
    }
    // The picker by mouse: a row closes it and selects its section.
    click(u"moviesSectionDropdown"_s);
    ASSERT_TRUE(waitUntil([&] { return shown(u"vodSectionPickerRows"_s); }, 3'000));
    shot(u"picker_599"_s);
    click(u"vodSectionPick4"_s);
    EXPECT_TRUE(waitUntil([&] { return movies->section() == VodTabState::Favourites; }, 3'000));
}

TEST_F(VodTabsOnScreen, SeriesTabShowsTheShowsAndLeavingResetsTheMoviesTab) {
    openScaffold();
    reachTabByKeys(u"navTab2"_s, "tabPage2");
    tab()->selectSection(VodTabState::Favourites);
    settle(200);
    reachTabByKeys(u"navTab3"_s, "tabPage3");
    VodTabState* shows = tab("tabPage3");
    ASSERT_TRUE(waitUntil([&] { return shows->catalogue()->shownCount() > 0; }, 20'000));
    shot(u"series_1280"_s);
    EXPECT_EQ(tab(), nullptr);
    // Coming back starts again on the categories.
    reachTabByKeys(u"navTab2"_s, "tabPage2");
    EXPECT_EQ(tab()->section(), VodTabState::Categories);
}

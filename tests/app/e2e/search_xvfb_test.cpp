// The Search tab in the window the program opens over the loopback panel: reached from the
// navigation bar by keys, a text typed on the desktop keyboard and one typed on the on-screen
// keyboard, the results, a film opened by mouse, a channel played by keys, the recent searches
// of the idle view, with pictures at 1920x1080, 1280x720 and right to left.
#include "app/e2e/PlayerOnScreen.h"
#include "core/i18n/LocaleController.h"
#include "features/search/SearchScreenState.h"
#include "state/search/GlobalSearch.h"
#include "widgets/keyboard/OwnKeyboardSetting.h"

#include <QTest>

using namespace tarvo;
using namespace tarvo::test;
using tarvo::ui::SearchScreenState;

namespace {

class SearchOnScreen : public PlayerOnScreen {
protected:
    SearchOnScreen() {
        drive.shotPrefix = u"search_"_s;
        drive.walkItemTree = true;
    }
    void TearDown() override {
        ui::OwnKeyboardSetting().set(false);
        PlayerOnScreen::TearDown();
    }
    [[nodiscard]] SearchScreenState* search() const {
        QQuickItem* screen = item(u"tabPage6"_s);
        return screen ? screen->findChild<SearchScreenState*>() : nullptr;
    }
    // The row of the first hit of a kind (0 channel, 1 film), by its key.
    [[nodiscard]] QString firstRowOf(int kind) const {
        for (const auto& row : search()->rowList())
            if (!row.header && row.kind == kind) return u"searchRow_"_s + row.rowKey;
        return {};
    }
    // Program, panel and player; then Search from the bar's search button by keys.
    void reachSearchByKeys(bool ownKeyboard = false) {
        panel.enableMedia(20);
        showScaffoldWithPlayer();
        ui::OwnKeyboardSetting().set(ownKeyboard);
        ASSERT_TRUE(waitUntil([&] { return focusPath().contains(u"navTab"_s); }, 20'000)) << focusPath().toStdString();
        // Home takes the focus once more when it is ready: let it settle before walking the bar.
        settle(1'500);
        ASSERT_TRUE(moveTo(u"navSearch"_s, Qt::Key_Right, 10));
        press(Qt::Key_Return);
        ASSERT_TRUE(waitUntil([&] { return search() != nullptr; }, 5'000)) << "the Search tab shows no search screen";
    }
    // Keys typed into the focused field, as a keyboard does.
    void typeText(const QString& text) {
        for (const QChar ch : text)
            QTest::sendKeyEvent(QTest::Click, window, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        settle(drive.keyWait);
    }
    [[nodiscard]] bool rowsShown() const { return search() && search()->body() == SearchScreenState::Rows; }
};

TEST_F(SearchOnScreen, TypedTextFindsFilmsAndChannelsAFilmOpensByMouseAndAChannelPlaysByKeys) {
    ASSERT_NO_FATAL_FAILURE(reachSearchByKeys());
    window->resize(1920, 1080);
    EXPECT_EQ(search()->body(), SearchScreenState::Idle);
    EXPECT_TRUE(shown(u"searchGenre0"_s)) << "the idle view's genre chips";
    shots(u"idle"_s);

    // Down from the bar enters the screen; the field takes the typed keys.
    press(Qt::Key_Down);
    ASSERT_TRUE(moveTo(u"searchInput"_s, Qt::Key_Right, 4)) << focusPath().toStdString();
    typeText(u"film 1"_s);
    ASSERT_TRUE(waitUntil([&] { return rowsShown(); }, 20'000)) << "no results for a typed text";
    EXPECT_EQ(cells().read(state::searchQueryProvider), u"film 1"_s);
    EXPECT_TRUE(shown(u"searchTabs"_s));
    const QString film = firstRowOf(1);
    ASSERT_FALSE(film.isEmpty());
    ASSERT_TRUE(shows(film, 3'000));
    shots(u"films"_s);

    // The Movies chip by mouse shows films alone.
    click(u"searchTab2"_s);
    EXPECT_EQ(search()->tab(), SearchScreenState::Movies);
    EXPECT_TRUE(std::all_of(search()->rowList().begin(), search()->rowList().end(),
                            [](const auto& row) { return row.kind == 1; }));
    click(film);
    ASSERT_TRUE(shows(u"movieDetailScreen"_s, 10'000)) << "the film's page did not open";
    shot(u"film_detail"_s);
    press(Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !shown(u"movieDetailScreen"_s) && search(); }, 10'000));

    // A submitted text for channels; Down from the field reaches the results; Enter on the first
    // channel plays it full screen.
    click(u"searchInput"_s);
    ASSERT_TRUE(focusComesTo(u"searchInput"_s)) << focusPath().toStdString();
    QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
    typeText(u"channel 1"_s);
    press(Qt::Key_Return);
    EXPECT_EQ(cells().read(state::searchQueryProvider), u"channel 1"_s);
    ASSERT_TRUE(waitUntil([&] { return rowsShown() && !firstRowOf(0).isEmpty(); }, 20'000));
    EXPECT_EQ(search()->tab(), SearchScreenState::All) << "a new text shows every kind again";
    EXPECT_TRUE(waitUntil([&] { return search()->recent().value(0) == u"channel 1"_s; }, 5'000));
    const QString channel = firstRowOf(0);
    for (int i = 0; i < 8 && !focusPath().contains(u"searchRow_"_s); ++i) press(Qt::Key_Down);
    ASSERT_TRUE(focusPath().contains(u"searchRow_"_s)) << focusPath().toStdString();
    shots(u"channels"_s);
    // Up row by row reaches the shown tab's chip from the first row; Down from it, the first row.
    ASSERT_TRUE(moveTo(u"searchTab0"_s, Qt::Key_Up, 8)) << focusPath().toStdString();
    press(Qt::Key_Down);
    ASSERT_TRUE(focusComesTo(channel)) << focusPath().toStdString();
    press(Qt::Key_Return);
    ASSERT_TRUE(shows(u"playerScreen"_s, 15'000)) << "the channel did not open the player";
    ASSERT_NE(presenter->current(), nullptr);
    shot(u"channel_playing"_s);
    press(Qt::Key_Escape);
    expectScreenGone();

    // Right to left: the pill and the field swap sides.
    ASSERT_TRUE(waitUntil([&] { return rowsShown(); }, 10'000));
    i18n::LocaleController::instance().setLanguage(u"ar"_s);
    ASSERT_TRUE(waitUntil([&] { return rowsShown(); }, 10'000));
    shots(u"channels_rtl"_s);
    i18n::LocaleController::instance().setLanguage(QString());
}

TEST_F(SearchOnScreen, TheOnScreenKeyboardTypesARecentSearchComesBackAndTheGenreChipsSearch) {
    ASSERT_NO_FATAL_FAILURE(reachSearchByKeys(true));
    window->resize(1280, 720);
    press(Qt::Key_Down);
    ASSERT_TRUE(moveTo(u"tvSearchBtn"_s, Qt::Key_Right, 4)) << focusPath().toStdString();
    press(Qt::Key_Return);
    ASSERT_TRUE(shows(u"tvKeyboardSheet"_s, 5'000)) << "no on-screen keyboard";
    settle(800); // the sheet slides in
    // "FILM" on the keys, by mouse (the sheet starts upper-case; the bottom row starts with the
    // shift key): f, i, l, m.
    for (const auto& [row, col] : {std::pair{2, 3}, std::pair{1, 7}, std::pair{2, 8}, std::pair{3, 7}}) {
        ASSERT_TRUE(shown(u"key_%1_%2"_s.arg(row).arg(col)));
        click(item(u"key_%1_%2"_s.arg(row).arg(col)));
    }
    shot(u"keyboard_typed"_s);
    ASSERT_TRUE(waitUntil([&] { return rowsShown(); }, 20'000)) << "no results while typing on the keyboard";
    shots(u"keyboard"_s);
    press(Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !shown(u"tvKeyboardSheet"_s); }, 5'000));
    // Closing the keyboard submits the text, so it is remembered.
    EXPECT_TRUE(waitUntil([&] { return cells().read(state::searchQueryProvider) == u"FILM"_s; }, 3'000));
    ASSERT_TRUE(waitUntil([&] { return search()->recent().value(0) == u"FILM"_s; }, 5'000));

    // The field's clear button brings the idle view with the recent search; choosing it searches.
    ASSERT_TRUE(moveTo(u"tvSearchClear"_s, Qt::Key_Right, 3)) << focusPath().toStdString();
    press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return search()->body() == SearchScreenState::Idle; }, 5'000));
    ASSERT_TRUE(shows(u"searchRecent0"_s, 5'000));
    shots(u"recent"_s);
    click(u"searchRecent0"_s);
    EXPECT_EQ(cells().read(state::searchQueryProvider), u"FILM"_s);
    ASSERT_TRUE(waitUntil([&] { return rowsShown(); }, 20'000));

    // A genre chip of the idle view searches its label.
    click(u"tvSearchClear"_s);
    ASSERT_TRUE(shows(u"searchGenre6"_s, 5'000));
    click(u"searchGenre6"_s);
    EXPECT_EQ(cells().read(state::searchQueryProvider), u"News"_s);
    ASSERT_TRUE(waitUntil([&] { return search()->body() == SearchScreenState::Panel; }, 20'000));
    EXPECT_EQ(search()->panelTitle(), u"No results · \"News\""_s);
    shots(u"no_results"_s);
}

} // namespace

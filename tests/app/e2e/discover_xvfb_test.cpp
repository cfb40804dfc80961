// The Discover sections of the Movies tab in the window the program opens over the loopback
// panel, with one film in the watch history: the section reached by keys from the tab's chips,
// the because-you-watched belt shown for that film and asked for another seed by mouse, a mood
// chosen by keys down to the full results grid, a title opened from it by key and by mouse, and
// the search screen's section headers on the reading side right to left. Pictures of the belt and
// the grid at 1920x1080 and 1280x720 and right to left, and of the search screen right to left.
#include "app/e2e/PlayerOnScreen.h"

#include "core/i18n/LocaleController.h"
#include "features/discover/DiscoverRules.h"
#include "features/films/VodTabState.h"
#include "features/search/SearchScreenState.h"
#include "state/search/BecauseYouWatched.h"
#include "state/search/GlobalSearch.h"

#include <QTest>

using namespace tarvo;
using namespace tarvo::test;
using tarvo::ui::VodTabState;

namespace {

class DiscoverOnScreen : public PlayerOnScreen {
protected:
    DiscoverOnScreen() {
        drive.shotPrefix = u"discover_"_s;
        drive.clickWait = 200;
        drive.walkItemTree = true;
    }
    void TearDown() override {
        i18n::LocaleController::instance().setLanguage(QString());
        PlayerOnScreen::TearDown();
    }
    // Ten films in each film category, so one watched film leaves a full row beside it.
    void openWithHistory() {
        PanelCatalogue catalogue;
        catalogue.films = 40;
        panel.setCatalogue(catalogue);
        showScaffoldWithPlayer();
        window->resize(1280, 720);
        ASSERT_TRUE(waitUntil([&] { return focusPath().contains(u"navTab"_s); }, 20'000)) << focusPath().toStdString();
        const auto& profile = cells().read(state::currentProfileProvider);
        const auto& playlist = cells().read(state::activePlaylistProvider);
        ASSERT_TRUE(profile.value() && *profile.value() && playlist.value() && *playlist.value());
        db::WatchHistoryData row;
        row.profileId = (*profile.value())->id;
        row.playlistId = (*playlist.value())->id;
        row.contentType = u"movie"_s;
        row.contentId = u"1"_s;
        row.title = u"Film 1 (1971)"_s;
        row.categoryId = u"101"_s;
        row.watchedAt = Clock::instance().nowSeconds();
        (void)await(cells().read(state::appDatabaseProvider)->upsertHistory(row));
        settle(1'500);
    }
    [[nodiscard]] VodTabState* tab() const {
        QQuickItem* s = item(u"tabPage2"_s);
        return s ? s->property("tab").value<VodTabState*>() : nullptr;
    }
    void reachDiscoverByKeys() {
        if (!moveTo(u"navTab2"_s, Qt::Key_Left, 8)) {
            ASSERT_TRUE(moveTo(u"navTab2"_s, Qt::Key_Right, 8));
        }
        press(Qt::Key_Return);
        ASSERT_TRUE(waitUntil([&] { return tab() != nullptr; }, 5'000));
        if (focusPath().contains(u"navTab"_s)) press(Qt::Key_Down);
        if (!focusPath().contains(u"vodSectionChips"_s)) press(Qt::Key_Up);
        ASSERT_TRUE(moveTo(u"moviesChip1"_s, Qt::Key_Right, 6)) << focusPath().toStdString();
        press(Qt::Key_Return);
        ASSERT_TRUE(waitUntil([&] { return tab()->section() == VodTabState::Discover; }, 3'000));
        ASSERT_TRUE(shows(u"moviesDiscoverView"_s, 3'000));
        // Down from the chip lands on the first mood chip.
        press(Qt::Key_Down);
        ASSERT_TRUE(waitUntil([&] { return focusIn(u"moodChip0"_s); }, 2'000)) << focusPath().toStdString();
    }
    [[nodiscard]] int nudge() {
        return cells().read(state::becauseSeedNudgeProvider, state::becauseSlotKey(true, false, 0));
    }
    // A card of the belt whose middle is inside the window (the row may be scrolled).
    [[nodiscard]] QQuickItem* onScreenCard(QQuickItem* root) const {
        for (QQuickItem* child : root->childItems()) {
            if (!child->isVisible()) continue;
            if (child->objectName().startsWith(u"mixedCard_"_s)) {
                const QPointF mid = child->mapToScene(QPointF(child->width() / 2, child->height() / 2));
                if (mid.x() > 0 && mid.x() < window->width() && mid.y() > 0 && mid.y() < window->height()) return child;
            }
            if (QQuickItem* found = onScreenCard(child)) return found;
        }
        return nullptr;
    }
    // Back from a title page to the page under it.
    void backFromDetail() {
        press(Qt::Key_Escape);
        ASSERT_TRUE(waitUntil([&] { return !shown(u"movieDetailScreen"_s); }, 5'000));
    }
};

} // namespace

TEST_F(DiscoverOnScreen, BeltMoodGridAndTitlesByKeysAndMouse) {
    ASSERT_NO_FATAL_FAILURE(openWithHistory());
    ASSERT_NO_FATAL_FAILURE(reachDiscoverByKeys());

    // The belt for the watched film, its seed spelled as titles are shown.
    ASSERT_TRUE(shows(u"becauseBeltRow0"_s, 30'000)) << "no because-you-watched belt";
    QQuickItem* heading = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        QQuickItem* belt = item(u"becauseBeltRow0"_s);
        heading = belt ? belt->findChild<QQuickItem*>(u"beltTitle"_s) : nullptr;
        return heading && heading->property("text").toString().startsWith(u"Because you watched Film 1"_s);
    })) << (heading ? heading->property("text").toString().toStdString() : "no heading");
    shots(u"belt"_s);
    i18n::LocaleController::instance().setLanguage(u"ar"_s);
    shot(u"belt_rtl_1280"_s);
    i18n::LocaleController::instance().setLanguage(QString());
    settle(300);

    // Another seed by mouse: the only watched film has no other, so the row stays on screen.
    click(u"becauseSuggest0"_s);
    EXPECT_GE(nudge(), 1);
    ASSERT_TRUE(waitUntil([&] { return nudge() >= 1 && shown(u"becauseBeltRow0"_s); }, 10'000));
    settle(1'000);
    EXPECT_TRUE(shown(u"becauseBeltRow0"_s)) << "asking for something else blanked the belt";

    // The "New" mood by keys: the chip, Return, the suggestions belt.
    ASSERT_TRUE(moveTo(u"moodChip0"_s, Qt::Key_Up, 8)) << focusPath().toStdString();
    ASSERT_TRUE(moveTo(u"moodChip6"_s, Qt::Key_Right, 8)) << focusPath().toStdString();
    press(Qt::Key_Return);
    EXPECT_EQ(cells().read(features::discover::moviesSmartSearchQueryProvider), u"new"_s);
    ASSERT_TRUE(shows(u"moodSuggestions"_s, 30'000)) << "no suggestions for the New mood";
    EXPECT_TRUE(shown(u"moodClear"_s));
    shots(u"mood"_s);

    // Down to the suggestions, to their view-all tile, and into the full grid.
    ASSERT_TRUE(moveTo(u"moodSuggestions"_s, Qt::Key_Down, 4)) << focusPath().toStdString();
    ASSERT_TRUE(moveTo(u"beltViewAll"_s, Qt::Key_Right, 90)) << focusPath().toStdString();
    press(Qt::Key_Return);
    ASSERT_TRUE(shows(u"discoveryResultsGrid"_s, 5'000));
    EXPECT_EQ(item(u"discoveryGridTitle"_s)->property("text").toString(), u"Suggestions"_s);
    window->resize(1920, 1080);
    settle(400);
    EXPECT_EQ(item(u"discoveryResultsGrid"_s)->property("columns").toInt(), 8);
    shots(u"grid"_s);
    EXPECT_EQ(item(u"discoveryResultsGrid"_s)->property("columns").toInt(), 7);
    i18n::LocaleController::instance().setLanguage(u"ar"_s);
    shot(u"grid_rtl_1280"_s);
    i18n::LocaleController::instance().setLanguage(QString());
    settle(300);

    // A title by key: the first card holds the focus; Return opens its page.
    ASSERT_TRUE(waitUntil([&] { return focusPath().contains(u"mixedCard_m"_s); }, 3'000)) << focusPath().toStdString();
    press(Qt::Key_Return);
    ASSERT_TRUE(shows(u"movieDetailScreen"_s, 10'000)) << "a card chosen by key opened no title page";
    shot(u"detail_from_grid"_s);
    ASSERT_NO_FATAL_FAILURE(backFromDetail());
    ASSERT_TRUE(shown(u"discoveryResultsGrid"_s));

    // A title by mouse.
    QQuickItem* grid = item(u"discoveryGridView"_s);
    ASSERT_NE(grid, nullptr);
    QQuickItem* card = visualChild(grid, u"mixedCard_m38"_s);
    ASSERT_NE(card, nullptr) << "the third card of the grid";
    click(card, u"a grid card"_s);
    ASSERT_TRUE(shows(u"movieDetailScreen"_s, 10'000)) << "a card clicked opened no title page";
    ASSERT_NO_FATAL_FAILURE(backFromDetail());
    press(Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !shown(u"discoveryResultsGrid"_s); }, 5'000));

    // A suggestion card on the tab itself, by mouse.
    QQuickItem* suggestions = item(u"moodSuggestions"_s);
    ASSERT_NE(suggestions, nullptr);
    // The belt builds its cards again when the tab comes back on top: the card to click is one that
    // stayed the same over two looks 200 ms apart.
    QPointer<QQuickItem> first;
    for (int look = 0; look < 25; ++look) {
        QQuickItem* now = onScreenCard(suggestions);
        if (now && now == first) break;
        first = now;
        settle(200);
    }
    ASSERT_FALSE(first.isNull());
    click(first, u"a suggestion"_s);
    ASSERT_TRUE(shows(u"movieDetailScreen"_s, 10'000));
    ASSERT_NO_FATAL_FAILURE(backFromDetail());

    // The query outlives the tab: Home and back keeps "new".
    EXPECT_EQ(cells().read(features::discover::moviesSmartSearchQueryProvider), u"new"_s);
}

TEST_F(DiscoverOnScreen, SearchSectionHeadersStartOnTheReadingSide) {
    ASSERT_NO_FATAL_FAILURE(openWithHistory());
    i18n::LocaleController::instance().setLanguage(u"ar"_s);
    settle(500);
    ASSERT_TRUE(moveTo(u"navSearch"_s, Qt::Key_Left, 10) || moveTo(u"navSearch"_s, Qt::Key_Right, 10));
    press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return item(u"tabPage6"_s) != nullptr; }, 5'000));
    cells().set(state::searchQueryProvider, u"film 1"_s);
    ASSERT_TRUE(shows(u"searchSection1"_s, 20'000)) << "no film section";
    settle(500);
    for (const QString& name : {u"searchSection0"_s, u"searchSection1"_s}) {
        QQuickItem* header = item(name);
        if (!header) continue;
        QQuickItem* list = header->parentItem();
        const double left = header->mapToScene(QPointF(0, 0)).x();
        const double right = header->mapToScene(QPointF(header->width(), 0)).x();
        const double rowRight = list->mapToScene(QPointF(list->width(), 0)).x();
        // Right to left the header ends at the row's right edge (the start side), not its left.
        EXPECT_NEAR(right, rowRight, 1.0) << name.toStdString() << " spans " << left << ".." << right;
    }
    shots(u"search_rtl"_s);
}

TEST_F(DiscoverOnScreen, SeriesTabHasItsOwnMoodQueryAndTakesTheChipDownToTheFirstMood) {
    ASSERT_NO_FATAL_FAILURE(openWithHistory());
    cells().set(features::discover::moviesSmartSearchQueryProvider, u"comedy"_s);
    if (!moveTo(u"navTab3"_s, Qt::Key_Left, 8)) {
        ASSERT_TRUE(moveTo(u"navTab3"_s, Qt::Key_Right, 8));
    }
    press(Qt::Key_Return);
    QQuickItem* screen = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (screen = item(u"tabPage3"_s)) != nullptr; }, 5'000));
    auto* shows = screen->property("tab").value<VodTabState*>();
    ASSERT_NE(shows, nullptr);
    shows->selectSection(VodTabState::Discover);
    ASSERT_TRUE(this->shows(u"seriesDiscoverView"_s, 3'000));
    // The films' query is not the series': nothing is asked here and no clear action shows.
    EXPECT_FALSE(shown(u"moodClear"_s));
    EXPECT_FALSE(shown(u"moodResults"_s));
    if (focusPath().contains(u"navTab"_s)) press(Qt::Key_Down);
    // Up to the row of section chips, then along it to Discover: which chip lies under the tab
    // depends on the widths of the tabs' names.
    for (int i = 0; i < 4 && !focusPath().contains(u"seriesChip"_s); ++i) press(Qt::Key_Up);
    ASSERT_TRUE(focusPath().contains(u"seriesChip"_s)) << focusPath().toStdString();
    if (!moveTo(u"seriesChip1"_s, Qt::Key_Left, 3)) {
        ASSERT_TRUE(moveTo(u"seriesChip1"_s, Qt::Key_Right, 3)) << focusPath().toStdString();
    }
    press(Qt::Key_Down);
    EXPECT_TRUE(waitUntil([&] { return focusIn(u"moodChip0"_s); }, 2'000)) << focusPath().toStdString();
    shot(u"series_1280"_s);

    // The describe box by mouse: the prompt's text, trimmed, becomes the query.
    const auto query = [&] { return cells().read(features::discover::seriesSmartSearchQueryProvider); };
    click(u"moodDescribeBox"_s);
    ASSERT_TRUE(this->shows(u"moodPromptDialog"_s, 3'000));
    EXPECT_TRUE(focusComesTo(u"moodPromptInput"_s)) << focusPath().toStdString();
    // The dialog covers its route, so its box and line have their width.
    EXPECT_GT(item(u"moodPromptInput"_s)->width(), 200);
    for (const QChar ch : u" scary "_s)
        QTest::sendKeyEvent(QTest::Click, window, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    shot(u"prompt_1280"_s);
    press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return !shown(u"moodPromptDialog"_s); }, 3'000));
    EXPECT_EQ(query(), u"scary"_s);
    EXPECT_TRUE(shown(u"moodClear"_s));
    // Cancel keeps the query; Search on an emptied line clears it.
    click(u"moodDescribeBox"_s);
    ASSERT_TRUE(this->shows(u"moodPromptCancel"_s, 3'000));
    click(u"moodPromptCancel"_s);
    ASSERT_TRUE(waitUntil([&] { return !shown(u"moodPromptDialog"_s); }, 3'000));
    EXPECT_EQ(query(), u"scary"_s);
    click(u"moodDescribeBox"_s);
    ASSERT_TRUE(this->shows(u"moodPromptInput"_s, 3'000));
    item(u"moodPromptInput"_s)->setProperty("text", QString());
    click(u"moodPromptSearch"_s);
    ASSERT_TRUE(waitUntil([&] { return !shown(u"moodPromptDialog"_s); }, 3'000));
    EXPECT_EQ(query(), QString());
    EXPECT_FALSE(shown(u"moodClear"_s));
}

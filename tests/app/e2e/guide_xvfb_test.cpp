// The EPG grid in the window the program opens, over the fake panel's line with its XMLTV guide
// ingested: the player's guide page (through the seam the player calls) and the standalone guide
// with its category picker, by keys and by mouse, at 1920x1080, 1280x720 and right to left.
#include "app/AppRootFixture.h"
#include "app/MainWindowSuite.h"
#include "core/i18n/LocaleController.h"
#include "features/guide/EpgGridState.h"
#include "features/guide/EpgRowItem.h"
#include "state/app/AppCells.h"
#include "state/guide/GuideGridSeam.h"
#include "state/live/LiveCells.h"
#include "widgets/navigation/RootNavigator.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTest>

using namespace tarvo;
using namespace tarvo::test;
using tarvo::features::guide::EpgGridState;
using tarvo::features::guide::EpgRowItem;

namespace {

// Drives the programme grid by key presses and mouse clicks and checks it through both the page
// items and the grid state behind them. Each test first calls openWithGuide(), which leaves an
// active playlist with its guide already ingested, then opens a page, either through the seam or
// by a push on the root navigator. gridOnPage() then gives the state for cursor and channel
// checks, while rowsWithBlocks() tells whether programmes have really been drawn. The steps of a
// test build on each other: focus, cursor row and language carry over from one to the next.
class GuideOnScreen : public AppRootFixture {
protected:
    GuideOnScreen() {
        drive.shotPrefix = u"guide_"_s;
        drive.keyWait = 60;
        drive.clickWait = 150;
        drive.shotWait = 600;
        drive.walkItemTree = true;
    }
    void SetUp() override {
        // Tested before the base SetUp, because GTEST_SKIP returns from this function at once and
        // so no application is built on a platform other than xcb.
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X display; ctest runs this under xvfb-run";
        AppRootFixture::SetUp();
    }
    // The panel's line with its XMLTV guide ingested.
    void openWithGuide() {
        start();
        activate();
        addPanelPlaylist();
        // The id can be read once the playlist has been added. The guide source row and the
        // refresh below both take it, so this order matters.
        const auto playlistId = state::activePlaylistId(cells().read(state::activePlaylistProvider));
        ASSERT_TRUE(playlistId);
        auto database = cells().read(state::appDatabaseProvider);
        (void)await(database->upsertEpgSource(db::EpgSourcesCompanion::insert(
            u"epg:guide"_s, *playlistId, panel.base() + u"/xmltv.php?username=viewer&password=secret"_s, u"Panel"_s)));
        // Awaited, so the programmes are ingested before a test opens a grid. A count of 0 fails
        // here, ahead of a timeout on empty rows later.
        const int ingested = await(cells().read(state::epgIngestProvider)->refresh(*playlistId, true));
        EXPECT_GT(ingested, 0) << "the panel's XMLTV guide was not ingested";
    }
    // Returns null when the page is not up or holds no grid screen. The state goes away with its
    // page, so callers must not use the pointer after the page closes.
    [[nodiscard]] EpgGridState* gridOnPage(const QString& page) const {
        QQuickItem* p = item(page);
        auto* screen = p ? p->findChild<QQuickItem*>(u"epgGridScreen"_s) : nullptr;
        return screen ? screen->property("grid").value<EpgGridState*>() : nullptr;
    }
    // The painted rows on screen.
    [[nodiscard]] QList<EpgRowItem*> paintedRows() const {
        QList<EpgRowItem*> out;
        // A std::function, so that the lambda can call itself through the reference capture.
        // isVisible() in Qt Quick is also false when a parent is hidden, so rows of a hidden page
        // are left out.
        std::function<void(QQuickItem*)> walk = [&](QQuickItem* at) {
            if (auto* row = qobject_cast<EpgRowItem*>(at); row && row->isVisible()) out.append(row);
            for (QQuickItem* child : at->childItems()) walk(child);
        };
        walk(window->contentItem());
        return out;
    }
    // Rows that drew a programme block.
    [[nodiscard]] int rowsWithBlocks() const {
        // Differs from grid->count(), which counts channels: a channel can have its row painted
        // while no programme block is in it yet.
        int n = 0;
        for (auto* row : paintedRows())
            if (!row->shown().blocks.empty()) ++n;
        return n;
    }
};

// Follows one cursor through the whole page. The row found at the start, plus the two Downs, is
// what the mouse check and the final "Watch Now" are measured against.
TEST_F(GuideOnScreen, ThePlayersGuidePageByKeysAndMouse) {
    openWithGuide();
    window->resize(1920, 1080);
    auto* seam = cells().read(state::guideGridSeamProvider);
    using Chosen = std::optional<std::optional<playback::Playable>>;
    // Two levels of optional tell three states apart: outer empty means the page has not answered
    // yet, outer set with inner empty means closed without a choice, and both set means a channel
    // was chosen.
    auto chosen = std::make_shared<Chosen>();
    // Captures nothing and takes the seam and the result as parameters, since a coroutine keeps
    // its parameters in its own frame but not the captures of its lambda.
    auto run = [](state::GuideGridSeam* s, std::shared_ptr<Chosen> out) -> QCoro::Task<> {
        auto showing = s->show({std::nullopt, u"3"_s, true});
        *out = co_await std::move(showing);
    };
    // A QCoro task starts running at the call, so the page is already asked for when this returns,
    // and the test goes on while the coroutine waits for the answer.
    auto running = run(seam, chosen);
    ASSERT_TRUE(shows(u"guideGridPage"_s, 10'000));
    EpgGridState* grid = gridOnPage(u"guideGridPage"_s);
    ASSERT_NE(grid, nullptr);
    const bool drawn = waitUntil([&] { return grid->count() > 0 && rowsWithBlocks() > 3; }, 20'000);
    // Taken before the assertion, which would leave the test without a picture of the failed
    // state.
    if (!drawn) shot(u"debug"_s);
    ASSERT_TRUE(drawn) << "status " << grid->status() << " channels " << grid->count() << " rows with blocks "
                       << rowsWithBlocks() << " rows " << paintedRows().size();
    EXPECT_TRUE(waitUntil([&] { return focusIn(u"epgGridFocus"_s); }, 3'000)) << focusPath().toStdString();
    const int startRow = grid->cursorRow();
    ASSERT_LT(startRow, grid->count());
    EXPECT_EQ(grid->shown().at(startRow).streamId(), u"3"_s) << "the cursor starts on the playing channel";
    shots(u"page"_s);

    // Keys: down two rows, right into the next programme, OK opens its sheet.
    const QDateTime before = grid->cursorTime();
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    press(Qt::Key_Right);
    EXPECT_EQ(grid->cursorRow(), startRow + 2);
    EXPECT_GT(grid->cursorTime(), before);
    press(Qt::Key_Return);
    ASSERT_TRUE(shows(u"programmeDetailSheet"_s, 3'000));
    shots(u"sheet"_s);
    // The future programme's first button books it, after a question that Back answers no to.
    ASSERT_TRUE(waitUntil([&] { return focusIn(u"sheetButton_record"_s); }, 3'000)) << focusPath().toStdString();
    press(Qt::Key_Return);
    ASSERT_TRUE(shows(u"recordConfirm"_s, 3'000));
    EXPECT_FALSE(shown(u"programmeDetailSheet"_s)) << "the sheet closes before the question";
    shot(u"confirm_1280"_s);
    press(Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return !shown(u"recordConfirm"_s); }, 3'000));
    EXPECT_TRUE(waitUntil([&] { return focusIn(u"epgGridFocus"_s); }, 3'000)) << focusPath().toStdString();

    // Mouse: a click on a block of the first row opens that row's programme; the cursor stays.
    window->resize(1280, 720);
    // Lets the layout follow the new size before the row is looked up and its position turned into
    // a click point.
    settle(400);
    ASSERT_TRUE(waitUntil([&] { return item(u"epgRow0"_s) != nullptr; }, 3'000));
    auto* row0 = qobject_cast<EpgRowItem*>(item(u"epgRow0"_s));
    ASSERT_NE(row0, nullptr);
    ASSERT_FALSE(row0->shown().blocks.empty());
    const auto& block = row0->shown().blocks.front();
    // Aims 20 pixels into the block, or at its middle when it is narrower than 40: a width of 300
    // gives left + 20, a width of 10 gives left + 5, still inside the block.
    const QPointF at = row0->mapToScene(QPointF(block.left + std::min(20, block.width / 2), row0->height() / 2));
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, at.toPoint());
    ASSERT_TRUE(shows(u"programmeDetailSheet"_s, 3'000));
    EXPECT_EQ(grid->cursorRow(), startRow + 2);
    shot(u"sheet_mouse_1280"_s);
    press(Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return !shown(u"programmeDetailSheet"_s); }, 3'000));

    // The controller is one instance for the whole process, so a language set here also holds for
    // the steps that follow until it is set again.
    i18n::LocaleController::instance().setLanguage(u"ar"_s);
    settle(400);
    shots(u"page_rtl"_s);
    i18n::LocaleController::instance().setLanguage(QString());

    // Back to the programme on air; its sheet's "Watch Now" closes the page with that channel.
    ASSERT_TRUE(waitUntil([&] { return focusIn(u"epgGridFocus"_s); }, 3'000)) << focusPath().toStdString();
    // Undoes the single Right pressed earlier. The cursor is still on startRow + 2, as the mouse
    // click did not move it, so Return opens the programme on air in that row.
    press(Qt::Key_Left);
    press(Qt::Key_Return);
    ASSERT_TRUE(shows(u"sheetButton_watch"_s, 3'000));
    EXPECT_TRUE(waitUntil([&] { return focusIn(u"sheetButton_watch"_s); }, 3'000)) << focusPath().toStdString();
    // Read before the page (and the grid with it) goes.
    const QString watched = grid->shown().at(startRow + 2).streamId();
    ASSERT_FALSE(watched.isEmpty());
    press(Qt::Key_Return);
    // The outer value appears when the coroutine resumes with the page's answer. The next check
    // then needs the inner one, which holds the chosen channel.
    ASSERT_TRUE(waitUntil([&] { return chosen->has_value(); }, 5'000));
    ASSERT_TRUE(chosen->value().has_value());
    EXPECT_EQ(chosen->value()->contentId(), watched);
    EXPECT_FALSE(shown(u"guideGridPage"_s));

    // Opened again, Back closes it without a choice.
    chosen->reset();
    // The result had to be emptied first, or the wait for an answer below would pass at once on
    // the earlier choice.
    auto again = run(seam, chosen);
    ASSERT_TRUE(shows(u"guideGridPage"_s, 10'000));
    ASSERT_TRUE(waitUntil([&] { return focusIn(u"epgGridFocus"_s); }, 3'000)) << focusPath().toStdString();
    press(Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return chosen->has_value(); }, 5'000));
    EXPECT_FALSE(chosen->value().has_value()) << "closed without a choice";
}

// Opens the guide on the second category, then widens it to all channels through the picker,
// checking the bar's label and the channel count at each step.
TEST_F(GuideOnScreen, TheStandaloneGuideWithItsCategoryPicker) {
    openWithGuide();
    window->resize(1920, 1080);
    auto* navigator = ui::RootNavigator::root();
    ASSERT_NE(navigator, nullptr);
    // Parented to the navigator, so the component lives on after this function, and built from
    // inline QML with the engine the navigator already uses.
    auto* component = new QQmlComponent(qmlEngine(navigator), navigator);
    component->setData("import TarvoTV.Guide\nStandaloneGuideScreen {}", QUrl(u"qrc:/guide/StandaloneRoute.qml"_s));
    // The value is null until the categories have loaded, and the next line dereferences it.
    ASSERT_TRUE(waitUntil([&] { return cells().read(state::liveCategoriesProvider).value() != nullptr; }, 20'000));
    // Held as a list of its own, so categories[1] stays the same entry for the later checks even
    // if the provider's value changes.
    const QList<Category> categories = *cells().read(state::liveCategoriesProvider).value();
    ASSERT_GT(categories.size(), 1);
    ASSERT_NE(navigator->push(QVariant::fromValue(component), {{u"categoryId"_s, categories[1].categoryId()}}),
              nullptr);
    ASSERT_TRUE(shows(u"standaloneGuide"_s, 10'000));
    EpgGridState* grid = gridOnPage(u"standaloneGuide"_s);
    ASSERT_NE(grid, nullptr);
    ASSERT_TRUE(waitUntil([&] { return grid->count() > 0 && rowsWithBlocks() > 0; }, 20'000));
    QQuickItem* label = item(u"guideBarLabel"_s);
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(waitUntil([&] { return label->property("text").toString() == categories[1].categoryName(); }, 5'000))
        << label->property("text").toString().toStdString();
    shots(u"standalone"_s);

    // Up on the first row reaches the bar; OK opens the picker on the current category.
    ASSERT_TRUE(waitUntil([&] { return focusIn(u"epgGridFocus"_s); }, 3'000)) << focusPath().toStdString();
    // No Down has been pressed in this test, so the cursor is still on the first row and Up leaves
    // the grid.
    press(Qt::Key_Up);
    ASSERT_TRUE(focusComesTo(u"guideBar"_s)) << focusPath().toStdString();
    press(Qt::Key_Return);
    ASSERT_TRUE(shows(u"guideCategoryPicker"_s, 3'000));
    EXPECT_TRUE(waitUntil([&] { return focusIn(u"guidePickerRow_"_s + categories[1].categoryId()); }, 3'000))
        << focusPath().toStdString();
    shots(u"picker"_s);
    // Read while the category is still applied. The later check is strict: with 4 channels here,
    // the full list must reach at least 5.
    const int inCategory = grid->count();

    // The all-channels row, by mouse: the bar says "all" and the grid shows every channel.
    click(u"guidePickerAll"_s);
    EXPECT_TRUE(waitUntil([&] { return !shown(u"guideCategoryPicker"_s); }, 3'000));
    // Compared with the translated text for the key, so the check does not depend on the language
    // in use. It comes before the switch to Arabic.
    EXPECT_TRUE(waitUntil(
        [&] { return label->property("text").toString() == i18n::LocaleController::instance().tr(u"all"_s); }, 5'000));
    EXPECT_TRUE(waitUntil([&] { return grid->count() > inCategory; }, 10'000));
    i18n::LocaleController::instance().setLanguage(u"ar"_s);
    settle(400);
    shots(u"standalone_rtl"_s);
    i18n::LocaleController::instance().setLanguage(QString());
    navigator->pop();
}

} // namespace

// The main scaffold in a real window, driven only by keys: every tab from the navigation bar,
// the pages the bar opens, and back from a tab to Home and on to the exit dialog.
#include "app/scaffold/ScaffoldTabs.h"
#include "app/scaffold/ScaffoldTestKit.h"
#include "core/theme/TarvoPalette.h"
#include "state/app/UiContext.h"
#include "support/ImageChecks.h"
#include "support/QmlHarness.h"
#include "support/QtPrinters.h"
#include "widgets/shell/FullscreenHost.h"
#include "widgets/shell/PcShellInput.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QQmlExtensionPlugin>

// Statically linked QML modules must be named in the program, or the linker may drop them and the
// import lines in the pages below would fail to load.
Q_IMPORT_QML_PLUGIN(TarvoTVPlugin)
Q_IMPORT_QML_PLUGIN(TarvoTV_AppPlugin)

using namespace tarvo;
using namespace tarvo::test;

namespace {

// Stands in for the real window control: toggling and setting do nothing, and it reports that the
// window is not fullscreen. The window therefore keeps the size that the geometry checks count on,
// whatever the shell's input asks for.
class StillWindow final : public ui::FullscreenHost {
public:
    void toggleFullscreen(const QString&) override {}
    QCoro::Task<bool> isFullscreen() override { co_return false; }
    QCoro::Task<> setFullscreen(bool, const QString&) override { co_return; }
};

// The smallest page with the real key path: PcShellInput around a RootNavigator that holds the
// scaffold. The tests find these items by their object names, and 1280 by 720 is the area the
// pills are checked against.
const QByteArray kPage = R"(
import QtQuick
import TarvoTV
import TarvoTV.App
Item {
    width: 1280; height: 720
    PcShellInput {
        objectName: "input"
        anchors.fill: parent
        navigator: nav
        RootNavigator {
            id: nav
            objectName: "nav"
            anchors.fill: parent
            focus: true
            isRoot: true
            initialPage: Component { MainScaffold { anchors.fill: parent } }
        }
    }
})";

// The Movies tab holds a scrolling column of 30 focusable rows, narrower than the bar, so that the
// navigation item geometrically above the first row is Home's, not Movies'.
const QByteArray kRowsPage = R"(
import QtQuick
import TarvoTV
import TarvoTV.App
Item {
    width: 1280; height: 720
    Component {
        id: rows
        Flickable {
            objectName: "rowsList"
            contentHeight: column.height
            clip: true
            Column {
                id: column
                Repeater {
                    model: 30
                    TarvoFocusable {
                        required property int index
                        objectName: "row" + index
                        Rectangle {
                            width: 300; height: 56
                            color: "#223"
                            StyledText { anchors.centerIn: parent; text: "Row " + index }
                        }
                    }
                }
            }
        }
    }
    PcShellInput {
        objectName: "input"
        anchors.fill: parent
        navigator: nav
        RootNavigator {
            id: nav
            objectName: "nav"
            anchors.fill: parent
            focus: true
            isRoot: true
            initialPage: Component { MainScaffold { anchors.fill: parent; tabs.movies: rows } }
        }
    }
})";

// Loads a page in a real window and keeps pointers to its input item and scaffold state. Tests
// send keys through press() and then compare three things: the focused item, the shell's state
// and, where the look matters, a picture of the window.
class ScaffoldWalk : public ::testing::Test {
protected:
    // Lets a derived fixture load other QML with the same setup. SetUp() runs after construction,
    // so the override is in force when it calls this.
    [[nodiscard]] virtual QByteArray page() const { return kPage; }

    void SetUp() override {
        // Skipping here keeps the test body from running, but TearDown() still runs, with input
        // left null.
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X display; ctest runs this under xvfb-run";
        ASSERT_TRUE(h.loadData(page())) << h.errors().toStdString();
        input = qobject_cast<ui::PcShellInput*>(h.item(QStringLiteral("input")));
        ASSERT_TRUE(input);
        // The replacement has to be in place before the first key is sent, so that no key reaches
        // a real fullscreen switch.
        input->setFullscreenHost(&still);
        shell = h.object<app::MainScaffoldState>(QStringLiteral("scaffoldState"));
        ASSERT_TRUE(shell);
        h.settle(200);
    }
    void TearDown() override {
        // Takes the pointer back while both objects are alive. The null check covers a setup that
        // was skipped or failed before input was found.
        if (input) input->setFullscreenHost(nullptr);
    }

    // Which tab slots hold a page right now.
    std::vector<int> builtTabs() {
        std::vector<int> out;
        // A slot counts as built when its tabPage item can be found. Indexes come out in ascending
        // order, so the result can be compared with a plain list.
        for (int i = 0; i < state::kShellTabCount; ++i)
            if (h.item(QStringLiteral("tabPage%1").arg(i))) out.push_back(i);
        return out;
    }
    // Takes one key or several separated by commas, such as "Right,Return", and lets the window
    // settle so that callers can check the result directly.
    void press(const QString& keys) {
        h.pressKeys(keys, 60);
        h.settle(120);
    }

    // The shot of the bar with `focusedTab`'s pill filled with the accent inside its white edge,
    // the pill of `otherTab` without either, and the tab's page drawn under the bar.
    void expectTabShown(const QString& shotName, int focusedTab, int otherTab) {
        SCOPED_TRACE(shotName.toStdString());
        h.settle(200); // the pills' colour animations
        const QImage shot = h.snap(shotName);
        // Each navigation item has a child with the same name, navTabPill, so the search has to
        // start from the tab's own item.
        auto pill = [&](int tab) {
            QQuickItem* item = h.item(QStringLiteral("navTab%1").arg(tab));
            return QmlHarness::sceneRect(item ? item->findChild<QQuickItem*>(QStringLiteral("navTabPill")) : nullptr);
        };
        EXPECT_TRUE(rectWithin(pill(focusedTab), QRectF(0, 0, 1280, 720)));
        EXPECT_TRUE(areaShows(shot, pill(focusedTab), theme::TarvoColors::accent(), 0.4));
        EXPECT_TRUE(edgesShow(shot, pill(focusedTab), Qt::white, 1.0));
        // The other pill is checked as well, since a bar that drew every item as focused would
        // pass the first checks. The small share allowed leaves room for a few pixels near the
        // accent colour.
        EXPECT_LT(shareNear(shot, pill(otherTab), theme::TarvoColors::accent()), 0.05);
        EXPECT_FALSE(edgesShow(shot, pill(otherTab), Qt::white, 1.0));
        // A page that was built but drew nothing would be one flat colour, which a lookup by name
        // could not reveal.
        EXPECT_TRUE(notUniform(shot, QmlHarness::sceneRect(h.item(QStringLiteral("tabPage%1").arg(focusedTab)))));
    }

    ScaffoldFixture f{true, false};
    ui::ScopedAppContainer scope{&f.cells()};
    StillWindow still;
    QmlHarness h;
    ui::PcShellInput* input{nullptr};
    app::MainScaffoldState* shell{nullptr};
};

// Replaces the Movies page with the long list of rows, to test how Up leads from inside a page to
// the bar.
class ScaffoldUpKeys : public ScaffoldWalk {
protected:
    [[nodiscard]] QByteArray page() const override { return kRowsPage; }

    // Shows the Movies tab with focus on a row and the list scrolled to `contentY`.
    QQuickItem* focusRow(int row, double contentY) {
        // The rows exist only while Movies is the shown tab, so it has to be selected and settled
        // before a row can be looked up.
        shell->selectTab(app::ScaffoldTabs::Movies);
        h.settle(100);
        QQuickItem* item = h.item(QStringLiteral("row%1").arg(row));
        if (!item) return nullptr;
        item->forceActiveFocus();
        h.settle(50);
        // Set after the focus, so that the caller's position stands even if taking focus moved the
        // list.
        list()->setProperty("contentY", contentY);
        h.settle(50);
        return item;
    }
    QQuickItem* list() { return h.item(QStringLiteral("rowsList")); }
    double scroll() { return list()->property("contentY").toDouble(); }
};

} // namespace

TEST_F(ScaffoldWalk, EveryTabByKeysThenBackToHomeAndTheExitDialog) {
    ASSERT_EQ(h.focusedName(), QStringLiteral("navTab0")) << "the Home item starts with focus";
    EXPECT_EQ(builtTabs(), std::vector<int>{0});
    expectTabShown(QStringLiteral("scaffold_home"), 0, 1);

    press(QStringLiteral("Left"));
    EXPECT_EQ(h.focusedName(), QStringLiteral("navTab0")) << "Left on the first item stays";

    // Right only moves the focus; Return selects. The list of built tabs must hold exactly the new
    // one, so the page left behind has to be gone each time.
    for (int tab = 1; tab <= 5; ++tab) {
        press(QStringLiteral("Right,Return"));
        EXPECT_EQ(h.focusedName(), QStringLiteral("navTab%1").arg(tab));
        EXPECT_EQ(shell->currentTab(), tab);
        EXPECT_EQ(builtTabs(), std::vector<int>{tab}) << "only the shown tab is built";
    }
    expectTabShown(QStringLiteral("scaffold_hub"), 5, 0);
    // Search comes after the five tabs just visited and has an item name of its own, navSearch,
    // although it is selected like a tab.
    press(QStringLiteral("Right,Return"));
    EXPECT_EQ(h.focusedName(), QStringLiteral("navSearch"));
    EXPECT_EQ(shell->currentTab(), app::ScaffoldTabs::Search);
    EXPECT_EQ(f.cells().read(state::currentActivityProvider), std::optional<QString>(QStringLiteral("Search")));

    // Settings opens as a page over the scaffold; back closes it and the tab is published again.
    press(QStringLiteral("Right"));
    EXPECT_EQ(h.focusedName(), QStringLiteral("navNotifications")) << "the bell comes after search";
    // Two steps, because one more item lies between the bell and Settings.
    press(QStringLiteral("Right,Right"));
    ASSERT_EQ(h.focusedName(), QStringLiteral("navSettings"));
    press(QStringLiteral("Right"));
    EXPECT_EQ(h.focusedName(), QStringLiteral("navSettings")) << "Right on the last item stays";
    press(QStringLiteral("Return"));
    ASSERT_TRUE(h.item(QStringLiteral("settingsPage")));
    // The navigator now holds two pages, the scaffold and Settings. While covered, the scaffold is
    // no longer what the viewer is doing, so the activity names Settings.
    EXPECT_TRUE(shell->covered());
    EXPECT_EQ(f.cells().read(state::currentActivityProvider), std::optional<QString>(QStringLiteral("Settings")));
    auto* nav = h.object<ui::RootNavigator>(QStringLiteral("nav"));
    ASSERT_TRUE(nav);
    EXPECT_EQ(nav->depth(), 2);
    // On the bar, Left would move to a neighbouring item. Here it must not reach the scaffold
    // underneath.
    press(QStringLiteral("Left"));
    EXPECT_FALSE(h.focusedName().startsWith(QStringLiteral("navTab"))) << "keys stay with the page on top";
    press(QStringLiteral("Escape"));
    EXPECT_FALSE(h.item(QStringLiteral("settingsPage")));
    EXPECT_FALSE(shell->covered());
    // No tab was selected since Settings closed, so uncovering the scaffold must itself publish
    // the tab again.
    EXPECT_EQ(f.cells().read(state::currentActivityProvider), std::optional<QString>(QStringLiteral("Search")));

    // Search and Live both go back to Home first.
    press(QStringLiteral("Escape"));
    EXPECT_EQ(shell->currentTab(), app::ScaffoldTabs::Home);
    // Selected directly and not by keys, since only the way back is of interest here.
    shell->selectTab(app::ScaffoldTabs::Live);
    h.settle(100);
    press(QStringLiteral("Escape"));
    EXPECT_EQ(shell->currentTab(), app::ScaffoldTabs::Home);
    // Leaving the tab uses up the press. The question needs another Escape, pressed on Home.
    EXPECT_FALSE(h.item(QStringLiteral("exitDialog")));

    // Back on Home asks, with Stay focused.
    press(QStringLiteral("Escape"));
    ASSERT_TRUE(h.item(QStringLiteral("exitDialog")));
    // With Stay focused, a Return pressed out of habit keeps the app open.
    EXPECT_EQ(h.focusedName(), QStringLiteral("exitStay"));
    {
        // Waits for the dialog to stop changing before the picture is taken. The checks then tell
        // fill from focus: both buttons have their own colour, but only Stay may have the white
        // edge.
        h.settle(200);
        const QImage shot = h.snap(QStringLiteral("scaffold_exit_dialog"));
        const QRectF stay = QmlHarness::sceneRect(h.item(QStringLiteral("exitStay")));
        const QRectF close = QmlHarness::sceneRect(h.item(QStringLiteral("exitClose")));
        EXPECT_TRUE(drawnInside(shot, h.item(QStringLiteral("exitDialogTitle")), theme::TarvoColors::bgSecondary()));
        EXPECT_TRUE(drawnInside(shot, h.item(QStringLiteral("exitDialogMessage")), theme::TarvoColors::bgSecondary()));
        EXPECT_TRUE(areaShows(shot, stay, theme::TarvoColors::accent(), 0.6));
        EXPECT_TRUE(edgesShow(shot, stay, Qt::white)) << "Stay holds the focus ring";
        EXPECT_TRUE(areaShows(shot, close, QColor(0xE5, 0x39, 0x35), 0.6));
        EXPECT_FALSE(edgesShow(shot, close, Qt::white));
    }
    press(QStringLiteral("Return"));
    EXPECT_FALSE(h.item(QStringLiteral("exitDialog")));
    EXPECT_EQ(f.seams.exits, 0) << "Stay keeps the app open";

    // Escape on the dialog closes it without an answer: the app stays too.
    press(QStringLiteral("Escape"));
    ASSERT_TRUE(h.item(QStringLiteral("exitDialog")));
    // The same key opens the dialog and closes it, so holding to Escape can never leave the app by
    // itself.
    press(QStringLiteral("Escape"));
    EXPECT_FALSE(h.item(QStringLiteral("exitDialog")));
    EXPECT_EQ(f.seams.exits, 0);

    // Opens the question a third time, moves from Stay to Close and confirms. The fixture only
    // counts the exit, so the test can go on and check that the adult lock came with it.
    press(QStringLiteral("Escape"));
    press(QStringLiteral("Right"));
    EXPECT_EQ(h.focusedName(), QStringLiteral("exitClose"));
    press(QStringLiteral("Return"));
    EXPECT_EQ(f.seams.adultLocks, 1);
    EXPECT_EQ(f.seams.exits, 1);
}

TEST_F(ScaffoldWalk, WithNothingFocusedAnArrowOnlyBringsFocusBackToTheBar) {
    // The bar's list holds the items of Home to Hub, navTab0 to navTab5. Search is not among them,
    // which is why the last step below falls back to Home.
    ASSERT_EQ(shell->navItems().size(), 6);
    shell->selectTab(app::ScaffoldTabs::Series);
    h.settle(100);
    // The focused control lets go: focus rests on an enclosing scope, no control holds it.
    ASSERT_TRUE(h.focused());
    // Removes focus from the control without giving it to another one. The check after it makes
    // sure that the arrow really starts with the item unfocused.
    h.focused()->setFocus(false);
    h.settle(50);
    ASSERT_NE(h.focusedName(), QStringLiteral("navTab3"));
    // Down would normally lead from the bar into the page. Here the first press is spent on
    // bringing the focus back.
    press(QStringLiteral("Down"));
    EXPECT_EQ(h.focusedName(), QStringLiteral("navTab3")) << "the current tab's item, and Down moved nothing further";
    shell->selectTab(app::ScaffoldTabs::Search);
    h.focused()->setFocus(false);
    press(QStringLiteral("Up"));
    EXPECT_EQ(h.focusedName(), QStringLiteral("navTab0")) << "on Search the Home item takes focus";
}

TEST_F(ScaffoldUpKeys, UpFromTheFirstRowFocusesTheCurrentTabsItem) {
    // Row 0 with the list at its top leaves nothing above it inside the page, so Up has to leave
    // for the bar. Choosing by position alone would give navTab0.
    ASSERT_TRUE(focusRow(0, 0));
    ASSERT_EQ(h.focusedName(), QStringLiteral("row0"));
    press(QStringLiteral("Up"));
    EXPECT_EQ(h.focusedName(), QStringLiteral("navTab2")) << "not the item that lies above the row";
}

TEST_F(ScaffoldUpKeys, UpPressesInAScrolledList) {
    struct Case {
        const char* name;
        // The two gaps sit on either side of the limit: 249 ms still counts as a double press, 250
        // ms no longer does. Only the fake clock counts, so the real waiting inside press() does
        // not lengthen the gap.
        qint64 gapMs;        // fake time between the two presses
        const char* focused; // after the second press
        bool toTop;
    } cases[] = {
        {"within 250 ms: the bar, list at its top", 249, "navTab2", true},
        {"250 ms apart: one row each", 250, "row18", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Rows are 56 high, so row 20 starts at about 1,120. With the list scrolled by 900 it lies
        // inside the view, with rows above it to move to.
        ASSERT_TRUE(focusRow(20, 900));
        ASSERT_GT(scroll(), 0.0);
        ASSERT_EQ(h.focusedName(), QStringLiteral("row20"));
        // The first press must move by one row in both cases; only the second one can be taken as
        // a double press.
        press(QStringLiteral("Up"));
        ASSERT_EQ(h.focusedName(), QStringLiteral("row19"));
        f.clock->advance(c.gapMs);
        press(QStringLiteral("Up"));
        EXPECT_EQ(h.focusedName(), QString::fromLatin1(c.focused));
        // Gives the list time to finish moving before its position is compared with exactly zero.
        h.settle(400);
        if (c.toTop) EXPECT_DOUBLE_EQ(scroll(), 0.0);
        else EXPECT_GT(scroll(), 0.0);
        // Separates the cases. Without it, the last press of one case and the first of the next
        // would fall within 250 ms and count as a double press.
        f.clock->advance(1000);
    }
}

TEST_F(ScaffoldUpKeys, HoldingUpJumpsToTheBarOnlyWhenScrolled) {
    ASSERT_TRUE(focusRow(20, 900));
    // Sent as an automatic repeat, which is how a held key arrives. A single one is enough to jump
    // when the list is scrolled.
    h.keyDown(Qt::Key_Up, Qt::NoModifier, /*autoRepeat=*/true);
    h.settle(400);
    EXPECT_EQ(h.focusedName(), QStringLiteral("navTab2"));
    EXPECT_DOUBLE_EQ(scroll(), 0.0);
    // Releases the key so that the second hold starts from a clean state.
    h.keyUp(Qt::Key_Up);

    // The same held key with the list already at its top: focus goes from row 3 to row 2 only, so
    // the jump depends on the scroll position and not on the repeat alone.
    ASSERT_TRUE(focusRow(3, 0));
    h.keyDown(Qt::Key_Up, Qt::NoModifier, /*autoRepeat=*/true);
    h.settle(100);
    EXPECT_EQ(h.focusedName(), QStringLiteral("row2")) << "at the top the default handling moves focus";
    h.keyUp(Qt::Key_Up);
}

TEST(ScaffoldEmpty, WithNoPlaylistTheAddPlaylistScreenShowsAndItsBackShowsTheTabs) {
    // This test has no fixture class whose setup could skip it, so it makes the display check
    // itself.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X display; ctest runs this under xvfb-run";
    ScaffoldFixture f{/*withPlaylist=*/false};
    ui::ScopedAppContainer scope{&f.cells()};
    QmlHarness h;
    // Loads the scaffold alone, without the input item or navigator, since no keys are sent here.
    ASSERT_TRUE(h.loadData("import QtQuick\nimport TarvoTV.App\nItem { width: 1280; height: 720\n"
                           "MainScaffold { anchors.fill: parent } }"))
        << h.errors().toStdString();
    h.settle(300);
    auto* empty = h.item(QStringLiteral("scaffoldEmptyState"));
    ASSERT_TRUE(empty);
    // The named item can exist while it holds nothing, so its "item" property is read to make sure
    // that the screen was really created.
    EXPECT_TRUE(empty->property("item").value<QObject*>()) << "the add-playlist screen is built";
    EXPECT_FALSE(h.item(QStringLiteral("tabPage0"))) << "no tab while there is no playlist";
    // The add-playlist form fills the window, its first source chip ringed and Connect filled.
    EXPECT_EQ(h.focusedName(), QStringLiteral("sourceXtream"));
    const QImage shot = h.snap(QStringLiteral("scaffold_empty_state"));
    EXPECT_TRUE(rectWithin(QmlHarness::sceneRect(h.item(QStringLiteral("add-playlist-cta"))), QRectF(0, 0, 1280, 720)));
    EXPECT_TRUE(areaShows(shot, QmlHarness::sceneRect(h.item(QStringLiteral("add-playlist-cta"))),
                          theme::TarvoColors::accent(), 0.6));
    EXPECT_TRUE(edgesShow(shot, QmlHarness::sceneRect(h.item(QStringLiteral("sourceXtream"))), Qt::white));
    // The neighbouring chip must be without the edge, or a form that ringed every chip would pass.
    EXPECT_FALSE(edgesShow(shot, QmlHarness::sceneRect(h.item(QStringLiteral("sourceM3u"))), Qt::white));
    auto* shell = h.object<app::MainScaffoldState>(QStringLiteral("scaffoldState"));
    ASSERT_TRUE(shell);
    // Turns demo mode on through the state object. The tabs must then replace the add-playlist
    // screen in the running window, without loading the page again.
    shell->enterDemoMode();
    h.settle(200);
    EXPECT_TRUE(h.item(QStringLiteral("tabPage0"))) << "demo mode shows the tabs without a playlist";
}

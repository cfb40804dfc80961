// The wide layout's navigation bar in every writing direction and at both window sizes: the six
// section tabs are drawn inside the window, in reading order, reached and left with the arrows
// and chosen with the mouse; the tabs and their screens come from the scaffold's registry.
#include "app/scaffold/ScaffoldTabs.h"
#include "app/scaffold/ScaffoldTestKit.h"
#include "core/Preferences.h"
#include "core/i18n/LocaleController.h"
#include "state/app/UiContext.h"
#include "support/QmlHarness.h"
#include "widgets/navigation/RootNavigator.h"

#include <gtest/gtest.h>

#include <QQmlExtensionPlugin>

// The QML module is linked in as a static plugin; this import refers to its registration code, so
// that the linker keeps it and `import TarvoTV` in the page strings below can be resolved.
Q_IMPORT_QML_PLUGIN(TarvoTVPlugin)

using namespace tarvo;
using namespace tarvo::test;
using namespace Qt::StringLiterals;

namespace {

// Mirrored the way the app window mirrors its content.
const QByteArray kTopNavPage = R"(
import QtQuick
import TarvoTV
import TarvoTV.App
Item {
    AppLayoutDirection { rightToLeft: Strings.isRightToLeft }
    Item {
        anchors.fill: parent
        LayoutMirroring.enabled: Qt.application.layoutDirection === Qt.RightToLeft
        LayoutMirroring.childrenInherit: true
        RootNavigator {
            anchors.fill: parent
            focus: true
            isRoot: true
            initialPage: Component { MainScaffold { anchors.fill: parent } }
        }
    }
})";

// `rightToLeft` is the answer the tests expect, written by hand rather than asked of the locale
// controller, so a wrong direction there cannot hide itself.
struct Language {
    const char* code;
    bool rightToLeft;
};
// The back control test takes entries 0 and 1 by index as its left-to-right and right-to-left
// samples, so keep one of each kind in those two places.
constexpr Language kLanguages[] = {{"en", false}, {"ar", true}, {"he", true}, {"fa", true}, {"ur", true}};

// Runs each test once per window size. The tests build their own scaffold and harness; what they
// share is the process-wide locale controller, which is why the suite prepares it and every test's
// teardown resets it.
class TopNav : public ::testing::TestWithParam<QSize> {
protected:
    static void SetUpTestSuite() {
        // The language lookup lives for the whole process: give it a store that does too.
        static const std::unique_ptr<Preferences> localePrefs = Preferences::inMemory();
        // The store is installed just long enough for the controller to be created with it, then
        // taken out again, so these three calls must keep their order.
        Preferences::setInstance(localePrefs.get());
        (void)i18n::LocaleController::instance();
        Preferences::setInstance(nullptr);
    }
    // A failed ASSERT leaves the test body at once, but the teardown still runs, so a language set
    // inside a loop does not carry over into the next test.
    void TearDown() override { i18n::LocaleController::instance().setLanguage(QString()); }
};

TEST_P(TopNav, TheSectionTabsAreDrawnInReadingOrderAndReachedByKeysAndMouse) {
    const QSize size = GetParam();
    for (const Language& language : kLanguages) {
        SCOPED_TRACE(language.code);
        // The language is set before the page is loaded, so the scene is built in its direction
        // from the start instead of being turned round afterwards.
        i18n::LocaleController::instance().setLanguage(QString::fromLatin1(language.code));
        // Locals are destroyed in reverse order: the harness with its QML goes first, then the
        // container scope, then the fixture whose cells that scope points to. Keep the
        // declarations in this order.
        ScaffoldFixture f{true, false};
        ui::ScopedAppContainer scope{&f.cells()};
        QmlHarness h(size);
        ASSERT_TRUE(h.loadData(kTopNavPage)) << h.errors().toStdString();
        h.settle(200);
        auto* shell = h.object<app::MainScaffoldState>(u"scaffoldState"_s);
        ASSERT_TRUE(shell);

        std::vector<QRectF> tabs;
        for (int i = 0; i < 6; ++i) {
            QQuickItem* tab = h.item(u"navTab%1"_s.arg(i));
            ASSERT_TRUE(tab && tab->isVisible()) << "tab " << i;
            // The drawn box: the row may be scaled down to fit.
            const QRectF r = tab->mapRectToScene(QRectF(0, 0, tab->width(), tab->height()));
            // Being visible does not rule out a tab squeezed to a sliver or pushed past the edge,
            // so the drawn box must be more than 40 wide and lie between 0 and the window's width.
            EXPECT_GT(r.width(), 40) << "tab " << i;
            EXPECT_GE(r.left(), 0) << "tab " << i;
            EXPECT_LE(r.right(), size.width()) << "tab " << i;
            tabs.push_back(r);
        }
        const QRectF search = QmlHarness::sceneRect(h.item(u"navSearch"_s));
        for (int i = 1; i < 6; ++i) {
            // One unit of overlap is allowed for rounding after scaling. If tab 0 is drawn from
            // 200 to 300, tab 1 has to start at 299 or later; in a mirrored window it has to end
            // at 201 or earlier.
            if (language.rightToLeft) EXPECT_LE(tabs[i].right(), tabs[i - 1].left() + 1) << "tab " << i;
            else EXPECT_GE(tabs[i].left(), tabs[i - 1].right() - 1) << "tab " << i;
        }
        // The tabs sit between the logo's end and the buttons, on the reading side.
        if (language.rightToLeft) EXPECT_GT(tabs[5].left(), search.right());
        else EXPECT_LT(tabs[5].right(), search.left());
        h.shot(u"top_nav_%1_%2x%3"_s.arg(QString::fromLatin1(language.code)).arg(size.width()).arg(size.height()));

        // The arrow keys name physical directions, so moving forward in reading order is Left in a
        // right-to-left window. The walk below is written once in these two terms and serves both
        // directions.
        const int backward = language.rightToLeft ? Qt::Key_Right : Qt::Key_Left;
        const int forward = language.rightToLeft ? Qt::Key_Left : Qt::Key_Right;
        ASSERT_EQ(h.focusedName(), u"navTab0"_s);
        h.press(backward);
        h.settle(40);
        EXPECT_EQ(h.focusedName(), u"navTab0"_s) << "nothing before the first tab";
        for (int i = 1; i < 6; ++i) {
            h.press(forward);
            h.settle(40);
            EXPECT_EQ(h.focusedName(), u"navTab%1"_s.arg(i));
        }
        // The loop ended on navTab5. From there the test asks that navSettings be reached without
        // naming the buttons passed on the way; the step back afterwards pins navFavourites as its
        // direct neighbour.
        EXPECT_TRUE(h.moveFocusTo(u"navSettings"_s, forward, 6));
        h.press(forward);
        h.settle(40);
        EXPECT_EQ(h.focusedName(), u"navSettings"_s) << "nothing after the last button";
        h.press(backward);
        h.settle(40);
        EXPECT_EQ(h.focusedName(), u"navFavourites"_s);

        // The keys are on navFavourites at this point. If the click chose the tab without moving
        // the focus, the forward press below would start from that button and could not land on
        // navTab4.
        h.click(h.item(u"navTab3"_s));
        h.settle(100);
        EXPECT_EQ(shell->currentTab(), app::ScaffoldTabs::Series);
        EXPECT_TRUE(h.item(u"tabPage3"_s));
        EXPECT_EQ(h.focusedName(), u"navTab3"_s) << "the clicked tab takes the keys";
        h.press(forward);
        h.settle(40);
        EXPECT_EQ(h.focusedName(), u"navTab4"_s);
    }
}

// The pages the bars open sit on the navigator: each has a back arrow at the reading side's top
// corner that the mouse and the keys both use.
TEST_P(TopNav, EveryPageTheBarsOpenHasABackControl) {
    const QSize size = GetParam();
    // One language per direction is enough here, since the back control's place depends on the
    // direction; the first test goes through the whole list.
    for (const Language& language : {kLanguages[0], kLanguages[1]}) {
        SCOPED_TRACE(language.code);
        i18n::LocaleController::instance().setLanguage(QString::fromLatin1(language.code));
        ScaffoldFixture f{true, false};
        ui::ScopedAppContainer scope{&f.cells()};
        QmlHarness h(size);
        ASSERT_TRUE(h.loadData(kTopNavPage)) << h.errors().toStdString();
        h.settle(200);
        auto* shell = h.object<app::MainScaffoldState>(u"scaffoldState"_s);
        ASSERT_TRUE(shell);
        auto* nav = shell->navigator();
        ASSERT_TRUE(nav);
        // The favourites hub starts the keys on its first tab chip, under its back button.
        const struct {
            // `open` is a pointer to member, so one loop can call a different opener for each row;
            // `page` and `back` are object names looked up in the loaded scene.
            const char* page;
            void (app::MainScaffoldState::*open)();
            const char* back;
            bool keysStartOnBack;
        } pages[] = {{"favouritesPage", &app::MainScaffoldState::openFavourites, "hubBack", false},
                     {"settingsPage", &app::MainScaffoldState::openSettings, "pageBack", true},
                     {"watchlistPage", &app::MainScaffoldState::openWatchlist, "pageBack", true}};
        for (const auto& p : pages) {
            SCOPED_TRACE(p.page);
            // Each page is opened twice, closed first with the mouse and then with the keys. The
            // second pass relies on the first having brought the navigator back to depth 1;
            // otherwise its depth check of 2 fails.
            for (const bool byMouse : {true, false}) {
                (shell->*p.open)();
                h.settle(150);
                QQuickItem* page = h.item(QString::fromLatin1(p.page));
                ASSERT_TRUE(page);
                ASSERT_EQ(nav->depth(), 2);
                // The search is limited to the opened page because the name "pageBack" is shared
                // by the settings and the watchlist.
                QQuickItem* back = page->findChild<QQuickItem*>(QString::fromLatin1(p.back));
                ASSERT_TRUE(back && back->isVisible());
                const QRectF r = QmlHarness::sceneRect(back);
                // The control must lie within 100 of the reading side's top corner: in a 1280 wide
                // window its left edge is past 1180 when mirrored, and its right edge is before
                // 100 otherwise.
                if (language.rightToLeft) EXPECT_GT(r.left(), size.width() - 100.0);
                else EXPECT_LT(r.right(), 100.0);
                EXPECT_LT(r.bottom(), 100.0);
                if (byMouse) {
                    // Wrapping one side in std::string compares the characters; two plain `const
                    // char*` would compare addresses.
                    if (p.page == std::string("settingsPage"))
                        h.shot(u"pushed_page_back_%1_%2x%3"_s.arg(QString::fromLatin1(language.code))
                                   .arg(size.width())
                                   .arg(size.height()));
                    h.click(back);
                } else if (p.page == std::string("settingsPage")) {
                    // The settings start on their account entry; Up reaches the back arrow.
                    EXPECT_TRUE(h.focusIsIn(u"settingsAccount"_s))
                        << "the account entry takes the first focus: " << h.focusedName().toStdString();
                    EXPECT_TRUE(h.moveFocusTo(u"pageBack"_s, Qt::Key_Up, 3)) << h.focusedName().toStdString();
                    h.press(Qt::Key_Return);
                } else if (p.keysStartOnBack) {
                    EXPECT_TRUE(h.focusIsIn(u"pageBack"_s))
                        << "the keys start on it: " << h.focusedName().toStdString();
                    h.press(Qt::Key_Return);
                } else {
                    h.press(Qt::Key_Up);
                    h.settle(40);
                    EXPECT_TRUE(h.focusIsIn(QString::fromLatin1(p.back)))
                        << "Up reaches it: " << h.focusedName().toStdString();
                    h.press(Qt::Key_Return);
                }
                h.settle(150);
                EXPECT_EQ(nav->depth(), 1) << (byMouse ? "mouse" : "keys");
                // The closed page has to be gone from the scene, not just hidden behind the
                // scaffold.
                EXPECT_FALSE(h.item(QString::fromLatin1(p.page)));
            }
        }
    }
}

// The tabs come from the scaffold's registry: each bar offers its sections, and a tab shows the
// screen put into its registry entry (also one put there while it is shown), else a placeholder.
TEST_P(TopNav, TabsShowTheScreenTheirRegistryEntryHolds) {
    const QSize size = GetParam();
    ScaffoldFixture f{true, false};
    ui::ScopedAppContainer scope{&f.cells()};
    QmlHarness h(size);
    // This page holds the scaffold directly, without the navigator, and gives the test a function
    // that fills or empties the registry's `live` entry from QML.
    ASSERT_TRUE(h.loadData(R"(
import QtQuick
import TarvoTV
import TarvoTV.App
Item {
    Component { id: liveScreen; Rectangle { objectName: "liveScreen"; color: "navy" } }
    function setLive(on) { board.tabs.live = on ? liveScreen : null }
    MainScaffold { id: board; anchors.fill: parent; focus: true }
})")) << h.errors().toStdString();
    h.settle(200);
    auto* shell = h.object<app::MainScaffoldState>(u"scaffoldState"_s);
    ASSERT_TRUE(shell);
    const auto setLive = [&](bool on) {
        // An untyped QML function takes its parameters as QVariant, so the argument has to be
        // passed as one for the call to match. The return value is not looked at; a failed call
        // shows up in the checks that follow.
        QMetaObject::invokeMethod(h.root(), "setLive", Q_ARG(QVariant, on));
        h.settle(100);
    };
    // True when the item exists and is visible. The checks for absence use `h.item` directly,
    // because they ask for the item not to exist at all.
    const auto shows = [&](const QString& name) {
        QQuickItem* item = h.item(name);
        return item && item->isVisible();
    };

    h.click(h.item(u"navSearch"_s));
    h.settle(100);
    EXPECT_EQ(shell->currentTab(), int(app::ScaffoldTabs::Search));
    EXPECT_TRUE(shows(u"tabPage%1"_s.arg(int(app::ScaffoldTabs::Search))));

    h.click(h.item(u"navTab%1"_s.arg(int(app::ScaffoldTabs::Live))));
    h.settle(100);
    ASSERT_EQ(shell->currentTab(), int(app::ScaffoldTabs::Live));
    const QString livePlaceholder = u"tabPage%1"_s.arg(int(app::ScaffoldTabs::Live));
    EXPECT_TRUE(shows(livePlaceholder));
    EXPECT_FALSE(h.item(u"liveScreen"_s));
    setLive(true);
    EXPECT_TRUE(shows(u"liveScreen"_s)) << "the shown tab takes its new screen";
    EXPECT_FALSE(h.item(livePlaceholder));
    h.shot(u"scaffold_tab_screen_%1x%2"_s.arg(size.width()).arg(size.height()));
    shell->selectTab(int(app::ScaffoldTabs::Home));
    h.settle(100);
    EXPECT_FALSE(h.item(u"liveScreen"_s)) << "only the shown tab exists";
    EXPECT_TRUE(shows(u"tabPage%1"_s.arg(int(app::ScaffoldTabs::Home))));
    // The entry is emptied while Home is shown, so the placeholder on the return to Live shows
    // that the registry is read anew when a tab is selected.
    setLive(false);
    shell->selectTab(int(app::ScaffoldTabs::Live));
    h.settle(100);
    EXPECT_TRUE(shows(livePlaceholder));

    // The narrow layout's bar has a destination for every tab, Search included.
    shell->setWideLayout(false);
    h.settle(200);
    EXPECT_FALSE(h.item(u"navTab0"_s));
    // The loop runs to kCount rather than a fixed number, so a tab added without a destination in
    // the bottom bar fails here.
    for (int tab = 0; tab < app::ScaffoldTabs::kCount; ++tab) {
        QQuickItem* destination = h.item(u"bottomTab%1"_s.arg(tab));
        ASSERT_TRUE(destination && destination->isVisible()) << "tab " << tab;
        h.click(destination);
        h.settle(60);
        EXPECT_EQ(shell->currentTab(), tab);
        EXPECT_TRUE(shows(u"tabPage%1"_s.arg(tab))) << "tab " << tab;
    }
}

INSTANTIATE_TEST_SUITE_P(WindowSizes, TopNav, ::testing::Values(QSize(1280, 720), QSize(1920, 1080)),
                         [](const ::testing::TestParamInfo<QSize>& info) {
                             // GoogleTest accepts just letters, digits and underscores in a
                             // parameter's name, hence the "x" between the numbers, as in
                             // "1280x720".
                             return std::to_string(info.param.width()) + "x" + std::to_string(info.param.height());
                         });

} // namespace

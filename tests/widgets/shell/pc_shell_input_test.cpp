/*
 * Tests how the desktop shell turns keys and the mouse back button into navigation and full-screen
 * changes. A QML scene puts a root navigator inside the shell's input item, and a fake window host
 * records what it is asked to do. Back is used up by the first thing that applies: a text field
 * gives up focus, a dialog closes, full screen is left, and only then does the current route's pop
 * guard decide. Navigator depth, focused item, host state and counters in the scene show which of
 * these took the key.
 */
#include "support/QmlHarness.h"

#include "widgets/navigation/RootNavigator.h"
#include "widgets/shell/FullscreenHost.h"
#include "widgets/shell/PcShellInput.h"

#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

using tarvo::test::QmlHarness;
using tarvo::ui::PcShellInput;
using tarvo::ui::RootNavigator;

namespace {

// A window host that answers at once and counts what it was asked.
class FakeFullscreen final : public tarvo::ui::FullscreenHost {
public:
    // Open to the tests, which set it to begin in full screen without adding to toggles or
    // reasons.
    bool on{false};
    int toggles{0};
    QStringList reasons;
    void toggleFullscreen(const QString& reason) override {
        ++toggles;
        on = !on;
        reasons << reason;
    }
    // Finishes without suspending, so an awaiting caller gets the state without a trip through the
    // event loop.
    QCoro::Task<bool> isFullscreen() override { co_return on; }
    // Does not count as a toggle, so toggles tells the full-screen keys apart from back leaving
    // full screen. QCoro tasks start at once and this one does not suspend, so the referenced
    // reason is still alive when it is copied.
    QCoro::Task<> setFullscreen(bool value, const QString& reason) override {
        on = value;
        reasons << reason;
        co_return;
    }
};

constexpr auto kShell = R"(import QtQuick
import QtQuick.Controls
import TarvoTV
Item {
    id: shell
    property int homeBacks: 0
    property int selects: 0
    property bool refuse: false
    property Component page: Component {
        Item {
            objectName: "page"
            RootNavigator.popGuard: function() { return !shell.refuse }
            TarvoFocusable { objectName: "pageButton"; x: 40; y: 40; width: 120; height: 40; autofocus: true
                onSelect: shell.selects++ }
            TextField { objectName: "pageField"; x: 200; y: 40; width: 200 }
        }
    }
    property Component dialog: Component {
        Rectangle { objectName: "dialog"; width: 300; height: 160; color: "#223"
            TarvoFocusable { objectName: "dialogOk"; x: 20; y: 100; width: 100; height: 40; autofocus: true }
        }
    }
    PcShellInput {
        id: input
        objectName: "input"
        anchors.fill: parent
        navigator: nav
        RootNavigator {
            id: nav
            objectName: "nav"
            anchors.fill: parent
            focus: true
            isRoot: true
            initialPage: Component {
                Item {
                    objectName: "home"
                    // The home route's own back handling stands in for the main scaffold's.
                    RootNavigator.popGuard: function() { shell.homeBacks++; return false }
                    TarvoFocusable { objectName: "homeButton"; x: 40; y: 40; width: 120; height: 40; autofocus: true
                        onSelect: shell.selects++ }
                }
            }
        }
    }
})";

// Starts each test on the home route with its button focused and the fake host attached. Pages and
// dialogs are pushed from components held as properties of the scene's root.
class ShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(h.loadData(kShell)) << h.errors().toStdString();
        input = qobject_cast<PcShellInput*>(h.item(QStringLiteral("input")));
        nav = qobject_cast<RootNavigator*>(h.item(QStringLiteral("nav")));
        // The casts give null for a missing or differently typed item, so this stops before either
        // pointer is used.
        ASSERT_TRUE(input && nav);
        input->setFullscreenHost(&screen);
        h.settle(30);
        ASSERT_EQ(h.focusedName(), QStringLiteral("homeButton"));
    }
    void TearDown() override {
        // GoogleTest runs TearDown even when SetUp failed, so input may still be null here.
        if (input) input->setFullscreenHost(nullptr);
    }
    QVariant component(const char* name) { return h.root()->property(name); }
    int shellInt(const char* name) { return h.root()->property(name).toInt(); }
    // A fatal check inside a helper leaves only the helper: the failure is recorded, but the
    // calling test goes on.
    void pushPage() {
        nav->push(component("page"));
        h.settle(30);
        ASSERT_EQ(h.focusedName(), QStringLiteral("pageButton"));
    }

    // Declared before the harness and so destroyed after it, which keeps the host alive for as
    // long as the scene that points to it.
    FakeFullscreen screen;
    QmlHarness h;
    PcShellInput* input{nullptr};
    RootNavigator* nav{nullptr};
};

} // namespace

// F11 counts with or without modifiers, while either Enter key needs Alt. Ctrl+Enter and Alt+F10
// show that neither another modifier nor Alt alone is enough.
TEST(PcKeys, BackAndFullscreenKeys) {
    EXPECT_TRUE(PcShellInput::isPcBackKey(Qt::Key_Escape));
    EXPECT_TRUE(PcShellInput::isPcBackKey(Qt::Key_Back));
    EXPECT_FALSE(PcShellInput::isPcBackKey(Qt::Key_Backspace));
    struct Case {
        int key;
        bool alt, ctrl, meta;
        bool expected;
    };
    const Case cases[] = {{Qt::Key_F11, false, false, false, true},   {Qt::Key_F11, true, true, true, true},
                          {Qt::Key_Return, true, false, false, true}, {Qt::Key_Enter, true, false, false, true},
                          {Qt::Key_Return, true, true, true, true},   {Qt::Key_Return, false, false, false, false},
                          {Qt::Key_Enter, false, true, false, false}, {Qt::Key_F10, true, false, false, false}};
    for (const Case& c : cases)
        EXPECT_EQ(PcShellInput::isPcFullscreenKey(c.key, c.alt, c.ctrl, c.meta), c.expected) << c.key;
}

TEST_F(ShellTest, TheRootNavigatorIsReachableWithoutAnItem) { EXPECT_EQ(RootNavigator::root(), nav); }

// Two pages lie over home, so a second pop would show: one back leaves depth 2, while a repeat
// that also counted would leave 1.
TEST_F(ShellTest, HeldEscapeGoesBackOnce) {
    pushPage();
    nav->push(component("page"));
    h.settle(30);
    ASSERT_EQ(nav->depth(), 3);
    h.keyDown(Qt::Key_Escape);
    // These stand for a key held down, with no release between them.
    for (int i = 0; i < 5; ++i) h.keyDown(Qt::Key_Escape, Qt::NoModifier, true);
    h.keyUp(Qt::Key_Escape);
    h.settle(30);
    EXPECT_EQ(nav->depth(), 2);
    EXPECT_EQ(h.focusedName(), QStringLiteral("pageButton"));
}

TEST_F(ShellTest, ADialogClosesBeforeFullScreenIsLeft) {
    screen.on = true;
    nav->pushDialog(component("dialog"));
    h.settle(30);
    ASSERT_EQ(h.focusedName(), QStringLiteral("dialogOk"));
    h.press(Qt::Key_Escape);
    h.settle(30);
    EXPECT_EQ(nav->depth(), 1);
    EXPECT_TRUE(screen.on) << "the dialog closes first, even in full screen";
    EXPECT_EQ(h.focusedName(), QStringLiteral("homeButton"));

    // Created after the dialog has closed, so the count covers only the Escape that leaves full
    // screen.
    QSignalSpy released(input, &PcShellInput::releaseStaleFullscreenHolds);
    h.press(Qt::Key_Escape);
    h.settle(30);
    EXPECT_FALSE(screen.on);
    EXPECT_EQ(shellInt("homeBacks"), 0) << "leaving full screen is all the first back does";
    ASSERT_EQ(released.count(), 1);
    EXPECT_EQ(released.at(0).at(0).toString(), QStringLiteral("back (Escape) on the shell"));

    h.press(Qt::Key_Escape);
    h.settle(30);
    EXPECT_EQ(shellInt("homeBacks"), 1) << "now back reaches the home route's own handling";
    // Home's guard counts the call and returns false, so the route stays.
    EXPECT_EQ(nav->depth(), 1);
}

// The first Escape only takes focus out of the field and leaves the page open; the second, now
// with the button focused, pops the page.
TEST_F(ShellTest, EscapeFirstLeavesATextField) {
    pushPage();
    h.item(QStringLiteral("pageField"))->forceActiveFocus();
    ASSERT_EQ(h.focusedName(), QStringLiteral("pageField"));
    h.press(Qt::Key_Escape);
    h.settle(30);
    EXPECT_EQ(nav->depth(), 2);
    EXPECT_EQ(h.focusedName(), QStringLiteral("pageButton")) << "focus goes back to where it was";
    h.press(Qt::Key_Escape);
    h.settle(30);
    EXPECT_EQ(nav->depth(), 1);
}

TEST_F(ShellTest, APopGuardCanRefuse) {
    pushPage();
    // The guard reads this property on each call, so one page can refuse first and agree later.
    h.root()->setProperty("refuse", true);
    h.press(Qt::Key_Escape);
    h.settle(30);
    EXPECT_EQ(nav->depth(), 2);
    h.root()->setProperty("refuse", false);
    h.press(Qt::Key_Back);
    h.settle(30);
    EXPECT_EQ(nav->depth(), 1);
}

// Each case is one press with two repeats and must toggle exactly once. The home button has focus
// throughout, so an Enter that got past the shell would raise selects.
TEST_F(ShellTest, FullScreenKeysToggleOnceAndNeverReachTheControl) {
    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
        const char* reason;
    };
    const Case cases[] = {{Qt::Key_F11, Qt::NoModifier, "F11"},
                          {Qt::Key_F11, Qt::ShiftModifier, "F11"},
                          {Qt::Key_F11, Qt::ControlModifier, "F11"},
                          {Qt::Key_Return, Qt::AltModifier, "Alt+Enter"},
                          {Qt::Key_Enter, Qt::AltModifier | Qt::KeypadModifier, "Alt+Enter"}};
    for (const Case& c : cases) {
        // The host is shared by all cases, so each compares against the count before its own
        // press.
        const int toggles = screen.toggles;
        h.keyDown(c.key, c.mods);
        h.keyDown(c.key, c.mods, true);
        h.keyDown(c.key, c.mods, true);
        h.keyUp(c.key, c.mods);
        EXPECT_EQ(screen.toggles - toggles, 1) << c.reason;
        EXPECT_EQ(screen.reasons.last(), QString::fromLatin1(c.reason));
    }
    EXPECT_EQ(shellInt("selects"), 0) << "Alt+Enter is never a select";
    h.press(Qt::Key_Return);
    // Shows that the zero above means something: the same focused button does react to Enter
    // without Alt.
    EXPECT_EQ(shellInt("selects"), 1) << "plain Enter is";
}

TEST_F(ShellTest, TheMouseBackButtonGoesBackAnywhere) {
    pushPage();
    // A point away from the page's button and text field, so no control under the pointer is
    // involved.
    QTest::mousePress(h.window(), Qt::BackButton, Qt::NoModifier, QPoint(900, 600));
    QTest::mouseRelease(h.window(), Qt::BackButton, Qt::NoModifier, QPoint(900, 600));
    h.settle(30);
    EXPECT_EQ(nav->depth(), 1);
}

TEST_F(ShellTest, BackWithNothingFocusedStillWorks) {
    pushPage();
    // Focus outside the shell (nothing holds it): the window's late handler takes the key.
    h.window()->contentItem()->forceActiveFocus();
    // Clears the button's own focus flag as well, so that it does not remain the focus item of its
    // scope.
    h.item(QStringLiteral("pageButton"))->setFocus(false);
    h.press(Qt::Key_Escape);
    h.settle(30);
    EXPECT_EQ(nav->depth(), 1);
}

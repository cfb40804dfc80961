/*
 * Drives the seat guard through a real QML shell, where it wraps a navigator and gives the focus
 * to a control when a page has left it on nothing useful. A test changes the page or the focus,
 * moves the fake clock by whole ticks and then reads which control has the focus. A seat normally
 * takes two ticks, so many tests begin with two to settle the home page on leftLower before going
 * on. Select keys reach the guard from the focused item below it, and what it leaves alone climbs
 * on to the shell, which counts it.
 */
#include "support/FakeClock.h"
#include "support/QmlHarness.h"

#include "widgets/focus/FocusSeatGuard.h"
#include "widgets/focus/FocusTree.h"
#include "widgets/navigation/RootNavigator.h"

#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlIncubationController>

using tarvo::test::QmlHarness;
using tarvo::test::ScopedFakeClock;
using tarvo::ui::FocusSeatGuard;
using tarvo::ui::RootNavigator;

namespace {

// A guard over a navigator whose home page has two rows of buttons and nothing autofocused,
// plus pages for the tests to push.
constexpr auto kShell = R"(import QtQuick
import QtQuick.Controls
import TarvoTV
Item {
    id: shell
    property int passedKeys: 0
    property alias navigator: nav
    Keys.onPressed: (e) => shell.passedKeys++
    property Component emptyDialog: Component { Rectangle { objectName: "emptyDialog"; width: 300; height: 200; color: "#333" } }
    property Component fieldsPage: Component {
        Item {
            TextField { objectName: "lowerField"; x: 40; y: 300; width: 200 }
            TextField { objectName: "upperField"; x: 400; y: 100; width: 200 }
        }
    }
    property Component offscreenPage: Component {
        Item {
            TarvoFocusable { objectName: "beyondRight"; x: 1300; y: 0; width: 80; height: 40 }
            TarvoFocusable { objectName: "visibleLow"; x: 600; y: 500; width: 80; height: 40 }
        }
    }
    // A control made at once and one made between frames that asks for the focus once made.
    property Component madeLaterPage: Component {
        Item {
            id: page
            TarvoFocusable { objectName: "madeFirst"; x: 0; y: 0; width: 80; height: 40 }
            Component {
                id: later
                TarvoFocusable { objectName: "madeLater"; autofocus: true; x: 300; y: 200; width: 80; height: 40 }
            }
            Component.onCompleted: later.incubateObject(page, {}, Qt.Asynchronous)
        }
    }
    // Cells made after their row was laid out, which it places only at the next frame.
    property Component rowPage: Component {
        Item {
            Row {
                Repeater {
                    id: cells
                    model: 0
                    Item {
                        required property int index
                        width: 60
                        height: 40
                        TarvoFocusable { objectName: "rowCell" + parent.index; x: 2; width: 50; height: 40 }
                    }
                }
                TarvoFocusable { objectName: "afterCells"; width: 50; height: 40 }
            }
            Component.onCompleted: cells.model = 2
        }
    }
    FocusSeatGuard {
        objectName: "guard"
        anchors.fill: parent
        focus: true
        RootNavigator {
            id: nav
            objectName: "nav"
            anchors.fill: parent
            focus: true
            initialPage: Component {
                Item {
                    objectName: "home"
                    TarvoFocusable { objectName: "rightTop"; x: 400; y: 100; width: 100; height: 40 }
                    TarvoFocusable { objectName: "leftLower"; x: 100; y: 103; width: 100; height: 40 }
                    TarvoFocusable { objectName: "below"; x: 0; y: 300; width: 100; height: 40 }
                }
            }
        }
    }
})";

// Makes objects between frames only when told to, and is the engine's while it lives.
class HeldIncubation : public QQmlIncubationController {
public:
    // The engine is held by reference, so it must outlive this object. In the test the harness is
    // a fixture member and this is a local, which gives that order.
    explicit HeldIncubation(QQmlEngine& engine) : m_engine(engine) { m_engine.setIncubationController(this); }
    ~HeldIncubation() override { m_engine.setIncubationController(nullptr); }
    HeldIncubation(const HeldIncubation&) = delete;
    HeldIncubation& operator=(const HeldIncubation&) = delete;
    // Works in slices of 50 ms until nothing is left, so objects whose making starts during a
    // slice are finished as well.
    void finish() {
        while (incubatingObjectCount() > 0) incubateFor(50);
    }

private:
    QQmlEngine& m_engine;
};

// Gives each test its own clock, window and home page, with the guard already counting because
// nothing there asked for the focus.
class SeatGuardTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(h.loadData(kShell)) << h.errors().toStdString();
        guard = qobject_cast<FocusSeatGuard*>(h.item(QStringLiteral("guard")));
        nav = qobject_cast<RootNavigator*>(h.item(QStringLiteral("nav")));
        // A failed cast would leave a null pointer; the fatal check here keeps the test body from
        // running with it.
        ASSERT_TRUE(guard && nav);
    }
    // The name must be one of the shell's Component properties; another name gives null.
    QQmlComponent* component(const char* name) { return h.root()->property(name).value<QQmlComponent*>(); }
    // Moves the clock by whole guard periods, so the tests follow the guard's own constant and
    // wait for no real time.
    void ticks(int n) { clock->advance(n * FocusSeatGuard::kTickMs); }

    // Declared before the harness so that the fake clock is in place before the guard is made, and
    // is removed only after the harness has gone.
    ScopedFakeClock clock;
    QmlHarness h;
    // Both point into the QML tree that the harness holds, so the fixture does not delete them.
    FocusSeatGuard* guard{nullptr};
    RootNavigator* nav{nullptr};
};

} // namespace

TEST_F(SeatGuardTest, SeatsTheTopLeftControlOnTheSecondTick) {
    // Nothing on the home page asked for focus: it sits on the route's scope.
    ASSERT_TRUE(h.focused() && (h.focused()->flags() & QQuickItem::ItemIsFocusScope));
    EXPECT_TRUE(guard->timerRunning());
    ticks(1);
    EXPECT_NE(qobject_cast<tarvo::ui::NavRoute*>(h.focused()), nullptr) << "the first tick only lets the screen settle";
    ticks(1);
    // Tops 3 px apart are one row, so the left one wins over the higher one on the right.
    EXPECT_EQ(h.focusedName(), QStringLiteral("leftLower"));
    EXPECT_FALSE(guard->timerRunning());
    // A successful seat resets the count to -1. Giving up is different: the count then stays at
    // its last value.
    EXPECT_EQ(guard->ticks(), -1);
    EXPECT_FALSE(guard->isArmed());
}

TEST_F(SeatGuardTest, TextFieldsAreSeatedOnlyWhenNothingElseIs) {
    ticks(2);
    nav->push(QVariant::fromValue(component("fieldsPage")));
    ticks(2);
    // With two text fields and nothing else to choose, the usual order applies: y 100 beats y 300
    // although that field is further right.
    EXPECT_EQ(h.focusedName(), QStringLiteral("upperField"));
}

TEST_F(SeatGuardTest, AControlOffTheScreenIsNeverChosen) {
    ticks(2);
    nav->push(QVariant::fromValue(component("offscreenPage")));
    ticks(2);
    // By position alone beyondRight would win, its top being 0 against 500, but at x 1300 it lies
    // outside the window.
    EXPECT_EQ(h.focusedName(), QStringLiteral("visibleLow"));
}

TEST_F(SeatGuardTest, GivesUpAfterTick76AndSelectThenClosesTheDialog) {
    ticks(2);
    ASSERT_EQ(h.focusedName(), QStringLiteral("leftLower"));
    // The dialog holds a bare rectangle, so no attempt can find a control to seat.
    nav->pushDialog(QVariant::fromValue(component("emptyDialog")));
    ASSERT_EQ(nav->depth(), 2);
    ticks(2);
    EXPECT_TRUE(guard->isArmed());
    // Two ticks have passed already, so this brings the count to 75, one short of the last.
    ticks(FocusSeatGuard::kLastTick - 3);
    EXPECT_EQ(guard->ticks(), FocusSeatGuard::kLastTick - 1);
    EXPECT_TRUE(guard->timerRunning());
    ticks(1);
    EXPECT_EQ(guard->ticks(), FocusSeatGuard::kLastTick);
    EXPECT_FALSE(guard->timerRunning()) << "no attempts after tick 76";
    ticks(10);
    EXPECT_EQ(guard->ticks(), FocusSeatGuard::kLastTick);
    EXPECT_TRUE(guard->isArmed());

    // Arrows never close anything; a select key does, and focus returns to the page below.
    h.press(Qt::Key_Down);
    // The dialog must still be open after both arrows, or the Return below would prove nothing.
    h.press(Qt::Key_Left);
    EXPECT_EQ(nav->depth(), 2);
    h.press(Qt::Key_Return);
    EXPECT_EQ(nav->depth(), 1);
    EXPECT_FALSE(guard->isArmed());
    h.settle(20);
    EXPECT_EQ(h.focusedName(), QStringLiteral("leftLower"));
}

TEST_F(SeatGuardTest, OnTheHomePageSelectPassesOn) {
    // Home page emptied of controls: the guard arms, but there is nothing to pop.
    for (const char* name : {"rightTop", "leftLower", "below"}) h.item(QString::fromLatin1(name))->setEnabled(false);
    // Disabled controls are no candidates, so the guard has nothing to seat and arms, as it does
    // over an empty dialog.
    ticks(3);
    ASSERT_TRUE(guard->isArmed());
    const int passed = h.root()->property("passedKeys").toInt();
    h.press(Qt::Key_Return);
    EXPECT_EQ(nav->depth(), 1);
    // The shell is above the guard, so its count rises only if the guard leaves the key
    // unaccepted.
    EXPECT_EQ(h.root()->property("passedKeys").toInt(), passed + 1);
}

TEST_F(SeatGuardTest, FocusTakenByOtherMeansStopsTheTimerAtOnce) {
    ASSERT_TRUE(guard->timerRunning());
    h.item(QStringLiteral("below"))->forceActiveFocus();
    // The clock has not moved since the focus changed: the guard reacts to the change itself, not
    // at its next tick.
    EXPECT_FALSE(guard->timerRunning());
    EXPECT_EQ(guard->ticks(), -1);
    // Long enough for a seat, had the timer still been running; below must not lose the focus to
    // leftLower.
    ticks(5);
    EXPECT_EQ(h.focusedName(), QStringLiteral("below"));
}

TEST_F(SeatGuardTest, AFocusedControlThatIsHiddenIsReplaced) {
    ticks(2);
    ASSERT_EQ(h.focusedName(), QStringLiteral("leftLower"));
    h.item(QStringLiteral("leftLower"))->setVisible(false);
    EXPECT_TRUE(guard->timerRunning());
    ticks(2);
    // Of the two controls left, rightTop at y 100 is higher than below at y 300.
    EXPECT_EQ(h.focusedName(), QStringLiteral("rightTop"));
}

TEST_F(SeatGuardTest, AMoveOnAPageUnderAnotherWaitsForThatPageToBeOnTop) {
    ticks(2);
    ASSERT_EQ(h.focusedName(), QStringLiteral("leftLower"));
    nav->push(QVariant::fromValue(component("offscreenPage")));
    ticks(2);
    ASSERT_EQ(h.focusedName(), QStringLiteral("visibleLow"));

    // The covered home page refreshes and moves its own focus: the page on top keeps the keys.
    EXPECT_TRUE(tarvo::ui::focus::moveFocus(h.item(QStringLiteral("below"))));
    // The call reports success although the keys stay here, because the move is kept for the
    // covered page.
    EXPECT_EQ(h.focusedName(), QStringLiteral("visibleLow"));
    // A move within the page on top still goes through at once.
    EXPECT_TRUE(tarvo::ui::focus::moveFocus(h.item(QStringLiteral("beyondRight"))));
    // A direct move may go to a control outside the window; the guard's own choice may not.
    EXPECT_EQ(h.focusedName(), QStringLiteral("beyondRight"));

    // Back on the home page, the control it moved to holds the focus.
    nav->pop();
    h.settle(20);
    // Before the push leftLower had the focus, so finding below here shows that the move made
    // under cover was remembered.
    EXPECT_EQ(h.focusedName(), QStringLiteral("below"));
}

TEST_F(SeatGuardTest, APageStillBeingMadeBetweenFramesTakesItsOwnFocusOnceWhole) {
    ticks(2);
    ASSERT_EQ(h.focusedName(), QStringLiteral("leftLower"));
    // Must be in place before the push, since the page starts making its second control as soon as
    // it completes.
    HeldIncubation making(h.engine());
    nav->push(QVariant::fromValue(component("madeLaterPage")));
    ASSERT_TRUE(h.item(QStringLiteral("madeFirst")));
    ASSERT_GT(making.incubatingObjectCount(), 0);
    // Twice the ticks a seat usually needs, so madeFirst would have been taken by now if the guard
    // did not wait.
    ticks(4);
    EXPECT_NE(h.focusedName(), QStringLiteral("madeFirst")) << "a control of a page not yet whole was seated";
    EXPECT_TRUE(guard->timerRunning()) << "the guard keeps watching while the page is made";

    making.finish();
    h.settle(20);
    EXPECT_EQ(h.focusedName(), QStringLiteral("madeLater")) << "the page's own request is met";
    // Further ticks must not hand the focus to madeFirst, although it is nearer the top left.
    ticks(3);
    EXPECT_EQ(h.focusedName(), QStringLiteral("madeLater"));
}

TEST_F(SeatGuardTest, ControlsARowHasNotPlacedYetAreSeatedWhereTheRowPutsThem) {
    ticks(2);
    nav->push(QVariant::fromValue(component("rowPage")));
    ticks(2);
    // Before the row places its cells, afterCells at x 0 is left of both cells' controls at x 2.
    // Once placed, the three stand at 2, 62 and 120, so the first cell wins only if the guard
    // judges the finished layout.
    EXPECT_EQ(h.focusedName(), QStringLiteral("rowCell0"));
}

/*
 * Drives QML scenes through simulated keys and pointer events and checks where focus lands, what
 * gets selected and how the scene is drawn. Tests on SamplePageTest get a freshly loaded sample
 * page and read counters that its QML keeps, often as differences around a press; the others build
 * their own harness from an inline scene, so sizes and gaps stand next to the expected result. The
 * usual order is load, settle, place focus, send input, settle, check, because positions and ring
 * looks are final only once the animations have run.
 */
#include "support/QmlHarness.h"

#include "widgets/focus/DpadRescue.h"
#include "widgets/focus/FocusTree.h"
#include "widgets/focus/FocusableBase.h"

#include "core/utils/Log.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QQuickWindow>

#include <map>
#include <set>

using tarvo::test::QmlHarness;

namespace {

QString samplePage() { return QStringLiteral(TARVO_TESTS_SOURCE_DIR "/widgets/focus/qml/SamplePage.qml"); }

// Time for a reveal (200 ms) and the ring (130 ms) to finish.
constexpr int kAnimMs = 260;

class SamplePageTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(h.loadFile(samplePage())) << h.errors().toStdString();
        h.settle(100);
    }
    // An unknown property reads as an invalid QVariant and so as 0: a mistyped counter name would
    // satisfy a check that expects no change.
    int pageInt(const char* name) const { return h.root()->property(name).toInt(); }
    // ASSERT_NE is not possible in a function that returns a value, so a missing item is recorded
    // as a failure and the null pointer is still returned to the caller.
    QQuickItem* control(const QString& name) {
        QQuickItem* it = h.item(name);
        EXPECT_NE(it, nullptr) << name.toStdString();
        return it;
    }
    // Moves focus, waits until the reveal and the ring have finished, then confirms the result, so
    // geometry read afterwards is at rest. A failed assertion leaves only this helper, not the
    // calling test.
    void focusOn(const QString& name) {
        ASSERT_TRUE(tarvo::ui::focus::moveFocus(control(name)));
        h.settle(kAnimMs);
        ASSERT_EQ(h.focusedName(), name);
    }
    QmlHarness h;
};

// Four fixed names plus eight posters and eight rows make 20. The walk below stops on a landing
// outside this list, so a new control that the arrows can reach has to be added here too.
const QStringList kControls = [] {
    QStringList names{QStringLiteral("btn_play"), QStringLiteral("btn_info"), QStringLiteral("btn_trailer"),
                      QStringLiteral("search")};
    for (int i = 0; i < 8; ++i) names << QStringLiteral("poster_%1").arg(i) << QStringLiteral("row_%1").arg(i);
    return names;
}();

} // namespace

TEST_F(SamplePageTest, AutofocusSeatsTheFirstButton) { EXPECT_EQ(h.focusedName(), QStringLiteral("btn_play")); }

// First presses the four arrows from 19 controls and records where each leads, then searches that
// graph from each of those starts. Single steps are enough: if A leads to B and B to C, C counts
// as reachable from A. The 76 presses settle twice for 260 ms, about 40 s of waiting.
TEST_F(SamplePageTest, EveryControlIsReachableWithTheArrowsFromEveryOther) {
    // Where each arrow leads from each control (the text field keeps its arrows, so it is only
    // a destination here; Escape takes focus out of it, see the shell tests).
    std::map<QString, std::set<QString>> edges;
    const int keys[] = {Qt::Key_Up, Qt::Key_Right, Qt::Key_Down, Qt::Key_Left};
    for (const QString& from : kControls) {
        if (from == QLatin1String("search")) continue;
        for (int key : keys) {
            focusOn(from);
            h.press(key);
            h.settle(kAnimMs);
            const QString to = h.focusedName();
            ASSERT_TRUE(kControls.contains(to)) << "from " << from.toStdString() << " to '" << to.toStdString() << "'";
            if (to != from) edges[from].insert(to);
        }
    }
    for (const QString& start : kControls) {
        if (start == QLatin1String("search")) continue;
        // Breadth-first search. The start counts as reached, and a name is queued only on its
        // first insertion, so loops such as left and right between two buttons come to an end.
        std::set<QString> seen{start};
        QStringList queue{start};
        while (!queue.isEmpty()) {
            const QString n = queue.takeFirst();
            // operator[] yields an empty set for a name without recorded moves, as for the text
            // field, so paths end there instead of passing through it.
            for (const QString& next : edges[n])
                if (seen.insert(next).second) queue << next;
        }
        for (const QString& target : kControls)
            EXPECT_TRUE(seen.count(target)) << target.toStdString() << " unreachable from " << start.toStdString();
    }
    EXPECT_EQ(pageInt("lostCount"), 0);
    h.shot(QStringLiteral("sample_page_after_walk"));
}

TEST_F(SamplePageTest, ActivateKeysRunSelect) {
    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
        bool selects;
    };
    // Keypad Enter carries KeypadModifier, as Qt reports it for keys on the keypad, and must
    // select just like Return. Shift+Return is the case that shows modifiers are looked at.
    const Case cases[] = {{Qt::Key_Return, Qt::NoModifier, true},     {Qt::Key_Enter, Qt::KeypadModifier, true},
                          {Qt::Key_Space, Qt::NoModifier, true},      {Qt::Key_Select, Qt::NoModifier, true},
                          {Qt::Key_Return, Qt::ShiftModifier, false}, {Qt::Key_A, Qt::NoModifier, false}};
    focusOn(QStringLiteral("poster_2"));
    for (const Case& c : cases) {
        const int before = pageInt("selects");
        h.press(c.key, c.mods);
        EXPECT_EQ(pageInt("selects") - before, c.selects ? 1 : 0) << "key " << c.key;
    }
    EXPECT_EQ(h.root()->property("lastSelected").toString(), QStringLiteral("poster_2"));
}

TEST_F(SamplePageTest, MoreOptionsKeysNeedShiftAndAnAction) {
    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
        int moreOptions; // on a poster (has the action)
    };
    // Shift has to be the only real modifier for F10, and Menu takes none. KeypadModifier is
    // disregarded, since it only tells where the key sits: Shift+Keypad+F10 gives 1 while
    // Shift+Control+F10 gives 0.
    const Case cases[] = {{Qt::Key_F10, Qt::ShiftModifier, 1},
                          {Qt::Key_F10, Qt::NoModifier, 0},
                          {Qt::Key_F10, Qt::ShiftModifier | Qt::ControlModifier, 0},
                          {Qt::Key_F10, Qt::AltModifier, 0},
                          {Qt::Key_Menu, Qt::NoModifier, 1},
                          {Qt::Key_Menu, Qt::ShiftModifier, 0},
                          {Qt::Key_F10, Qt::ShiftModifier | Qt::KeypadModifier, 1}};
    focusOn(QStringLiteral("poster_0"));
    for (const Case& c : cases) {
        const int before = pageInt("moreOptions");
        h.press(c.key, c.mods);
        EXPECT_EQ(pageInt("moreOptions") - before, c.moreOptions) << "key " << c.key << " mods " << int(c.mods);
    }
    // Holding the menu key repeats the action.
    const int before = pageInt("moreOptions");
    h.keyDown(Qt::Key_Menu);
    h.keyDown(Qt::Key_Menu, Qt::NoModifier, true);
    h.keyDown(Qt::Key_Menu, Qt::NoModifier, true);
    h.keyUp(Qt::Key_Menu);
    EXPECT_EQ(pageInt("moreOptions") - before, 3);

    // A button without the action leaves Shift+F10 and the menu key to its ancestors.
    focusOn(QStringLiteral("btn_info"));
    const int outer = pageInt("outerMenuKeys");
    const int options = pageInt("moreOptions");
    h.press(Qt::Key_F10, Qt::ShiftModifier);
    h.press(Qt::Key_Menu);
    EXPECT_EQ(pageInt("outerMenuKeys") - outer, 2);
    EXPECT_EQ(pageInt("moreOptions"), options);
}

TEST_F(SamplePageTest, PointerTapSelectsAndTakesTheFocusAndRightClickOpensMoreOptions) {
    focusOn(QStringLiteral("btn_play"));
    h.click(control(QStringLiteral("poster_5")));
    EXPECT_EQ(h.root()->property("lastSelected").toString(), QStringLiteral("poster_5"));
    EXPECT_EQ(h.focusedName(), QStringLiteral("poster_5"));
    h.press(Qt::Key_Right);
    h.settle(kAnimMs);
    EXPECT_EQ(h.focusedName(), QStringLiteral("poster_6")) << "the arrows go on from the clicked control";
    const int before = pageInt("moreOptions");
    // Focus is on poster_6 by now, so this shows that the right click acts on the control under
    // the pointer and not on the focused one.
    h.click(control(QStringLiteral("poster_5")), Qt::RightButton);
    EXPECT_EQ(pageInt("moreOptions") - before, 1);
    // Right click on a control without the action does nothing.
    const int selects = pageInt("selects");
    // The options count is still compared with the one from before the poster's right click, so a
    // difference of 1 means this second click added nothing.
    h.click(control(QStringLiteral("btn_info")), Qt::RightButton);
    EXPECT_EQ(pageInt("selects"), selects);
    EXPECT_EQ(pageInt("moreOptions") - before, 1);
}

TEST_F(SamplePageTest, FocusedControlShowsTheWhiteRingAndHoverTheThinOne) {
    // Puts three posters in three states at once: 1 focused, 3 hovered, 6 neither. Hovering must
    // not take the focus away, or the first ring would lose its width of 3.
    focusOn(QStringLiteral("poster_1"));
    h.hover(control(QStringLiteral("poster_3")));
    h.settle(kAnimMs);
    auto* focusedRing = control(QStringLiteral("poster_1"))->findChild<QQuickItem*>(QStringLiteral("focusRing"));
    auto* hoverRing = control(QStringLiteral("poster_3"))->findChild<QQuickItem*>(QStringLiteral("focusRing"));
    auto* idleRing = control(QStringLiteral("poster_6"))->findChild<QQuickItem*>(QStringLiteral("focusRing"));
    ASSERT_TRUE(focusedRing && hoverRing && idleRing);
    auto borderOf = [](QQuickItem* ring) { return ring->property("border").value<QObject*>(); };
    EXPECT_DOUBLE_EQ(borderOf(focusedRing)->property("width").toReal(), 3.0);
    EXPECT_EQ(borderOf(focusedRing)->property("color").value<QColor>(), QColor(Qt::white));
    EXPECT_DOUBLE_EQ(borderOf(hoverRing)->property("width").toReal(), 1.5);
    EXPECT_NEAR(borderOf(hoverRing)->property("color").value<QColor>().alphaF(), 0.4, 0.01);
    EXPECT_NEAR(hoverRing->property("color").value<QColor>().alphaF(), 0.07, 0.01);
    EXPECT_EQ(borderOf(idleRing)->property("color").value<QColor>().alpha(), 0);
    // The glow's zoom is drawn only: the focused poster keeps its layout box.
    EXPECT_EQ(QmlHarness::sceneRect(control(QStringLiteral("poster_1"))).size(), QSizeF(150, 200));

    const QImage shot = h.grab();
    const QString path = h.shot(QStringLiteral("sample_page_ring_on_poster_1"));
    EXPECT_FALSE(path.isEmpty());
    // The ring's middle pixel on the focused poster's left edge is white; the idle one's is not.
    // (The focused poster is drawn zoomed by 1.08 about its centre.)
    const QRectF r = QmlHarness::sceneRect(control(QStringLiteral("poster_1")));
    // For the 150 px wide poster the zoomed half width is 150 * 1.08 / 2 = 81, and half of the 3
    // px ring is 1.5, so the sample lies 79.5 px left of the centre. Scene coordinates serve as
    // image coordinates, which needs one image pixel per scene unit.
    const QPointF edge(r.center().x() - r.width() * 1.08 / 2 + 1.5, r.center().y());
    EXPECT_GT(qGray(shot.pixel(edge.toPoint())), 230) << "at " << edge.x() << "," << edge.y();
    const QRectF idle = QmlHarness::sceneRect(control(QStringLiteral("poster_6")));
    EXPECT_LT(qGray(shot.pixel(QPointF(idle.left() + 1.5, idle.center().y()).toPoint())), 200);
}

TEST_F(SamplePageTest, FocusingARowScrollsItIntoViewWithItsMargin) {
    focusOn(QStringLiteral("row_0"));
    for (int i = 0; i < 5; ++i) {
        h.press(Qt::Key_Down);
        h.settle(kAnimMs);
    }
    ASSERT_EQ(h.focusedName(), QStringLiteral("row_5"));
    QQuickItem* list = control(QStringLiteral("list"));
    const QRectF listRect = QmlHarness::sceneRect(list);
    const QRectF row = QmlHarness::sceneRect(control(QStringLiteral("row_5")));
    EXPECT_GT(list->property("contentY").toReal(), 0);
    // Its bottom plus the 18 px margin meets the list's bottom edge.
    EXPECT_NEAR(row.bottom() + 18, listRect.bottom(), 1.0);
    h.shot(QStringLiteral("sample_page_row_5_revealed"));
}

TEST_F(SamplePageTest, FastPressesReplaceARunningReveal) {
    focusOn(QStringLiteral("row_0"));
    // Focus moves with each press while only the scrolling lags behind, so six presses from row_0
    // still give row_6. At 40 ms apart, a new reveal can start while the last one is under way.
    for (int i = 0; i < 6; ++i) {
        h.press(Qt::Key_Down);
        h.settle(40); // well inside the 200 ms reveal
    }
    h.settle(kAnimMs);
    ASSERT_EQ(h.focusedName(), QStringLiteral("row_6"));
    const QRectF listRect = QmlHarness::sceneRect(control(QStringLiteral("list")));
    // The last reveal must end at its own target: a leftover from an earlier row would leave row_6
    // short of the margin.
    EXPECT_NEAR(QmlHarness::sceneRect(control(QStringLiteral("row_6"))).bottom() + 18, listRect.bottom(), 1.0);
}

TEST_F(SamplePageTest, InsideATextFieldLeftAndRightStayAndUpAndDownMoveOn) {
    const struct {
        int key;
        const char* focused;
    } cases[] = {{Qt::Key_Left, "search"},
                 {Qt::Key_Right, "search"},
                 {Qt::Key_Up, "search"}, // nothing above the top row
                 {Qt::Key_Down, "poster_3"}};
    for (const auto& c : cases) {
        focusOn(QStringLiteral("search"));
        h.press(c.key);
        h.settle(kAnimMs);
        EXPECT_EQ(h.focusedName(), QString::fromLatin1(c.focused)) << "key " << c.key;
    }
    EXPECT_EQ(pageInt("lostCount"), 0);
}

TEST_F(SamplePageTest, AtTheEdgeFocusStaysAndLostIsNotCalled) {
    focusOn(QStringLiteral("btn_play"));
    h.press(Qt::Key_Up);
    h.press(Qt::Key_Left);
    EXPECT_EQ(h.focusedName(), QStringLiteral("btn_play"));
    EXPECT_EQ(pageInt("lostCount"), 0);
}

TEST_F(SamplePageTest, AnArrowWithNothingFocusedCallsLostOnce) {
    // Focus fallen back onto the rescue's own scope.
    focusOn(QStringLiteral("poster_0"));
    // The order matters: the scope is given focus first, then the poster's own claim inside it is
    // withdrawn, which leaves the active focus on the scope itself. The assertion confirms this
    // before the key is sent.
    control(QStringLiteral("rescue"))->forceActiveFocus();
    control(QStringLiteral("poster_0"))->setFocus(false);
    ASSERT_EQ(h.focused(), control(QStringLiteral("rescue")));
    h.press(Qt::Key_Right);
    EXPECT_EQ(pageInt("lostCount"), 1);
    EXPECT_EQ(h.focused(), control(QStringLiteral("rescue"))) << "nothing is moved";
}

TEST_F(SamplePageTest, AnArrowOnAControlThatWentAwayCallsLost) {
    // Qt leaves focus on a hidden control; it can no longer take focus, so the press ends in lost.
    focusOn(QStringLiteral("poster_0"));
    control(QStringLiteral("poster_0"))->setVisible(false);
    h.press(Qt::Key_Right);
    EXPECT_EQ(pageInt("lostCount"), 1);
    EXPECT_EQ(h.focusedName(), QStringLiteral("poster_0"));
}

TEST_F(SamplePageTest, DirectionHandlersRunBeforeTheSearch) {
    auto* rescue = qobject_cast<tarvo::ui::DpadRescue*>(control(QStringLiteral("rescue")));
    ASSERT_NE(rescue, nullptr);
    int calls = 0;
    bool answer = true;
    // The lambda holds calls and answer by reference, so changing answer later changes the next
    // press. Both live only as long as the test body, so the handler must not run after that.
    rescue->setHandler(tarvo::ui::FocusDirection::Down, [&] {
        ++calls;
        return answer;
    });
    focusOn(QStringLiteral("btn_play"));
    h.press(Qt::Key_Down);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(h.focusedName(), QStringLiteral("btn_play")) << "a handler that answers true keeps focus";
    answer = false;
    h.press(Qt::Key_Down);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(h.focusedName(), QStringLiteral("poster_0")) << "false lets the geometric search run";
    // Right from the first button goes along the row, where no handler is set.
    focusOn(QStringLiteral("btn_play"));
    // The count staying at 2 shows that the handler is bound to Down alone.
    h.press(Qt::Key_Right);
    EXPECT_EQ(h.focusedName(), QStringLiteral("btn_info"));
    EXPECT_EQ(calls, 2);
}

TEST(FocusPlacement, MoveFocusFirstSkipsWhatIsNotAttached) {
    QmlHarness h;
    ASSERT_TRUE(h.loadData(R"(import QtQuick
import TarvoTV
Item {
    TarvoFocusable { objectName: "a"; width: 50; height: 50 }
    TarvoFocusable { objectName: "b"; x: 100; width: 50; height: 50 }
})")) << h.errors().toStdString();
    tarvo::ui::FocusableBase detached; // never placed in a window
    // b stands before a though a lies further left, so landing on b shows that list order decides
    // and not position. The null and the detached item come first to be passed over.
    QList<QQuickItem*> list{nullptr, &detached, h.item(QStringLiteral("b")), h.item(QStringLiteral("a"))};
    EXPECT_TRUE(tarvo::ui::focus::moveFocusFirst(list));
    EXPECT_EQ(h.focusedName(), QStringLiteral("b"));
    EXPECT_FALSE(tarvo::ui::focus::moveFocusFirst({}));
    EXPECT_FALSE(tarvo::ui::focus::moveFocus(&detached));
    EXPECT_FALSE(tarvo::ui::focus::focusRect(&detached).has_value());
}

// A plain text input (out of the Tab chain, as TextInput is by default) between two controls.
TEST(FocusChain, TheArrowsReachAndLeaveAnEditableTextInput) {
    QmlHarness h;
    ASSERT_TRUE(h.loadData(R"(
import QtQuick
import TarvoTV
Item {
    DpadRescue {
        anchors.fill: parent
        focus: true
        Column {
            x: 40; y: 40
            spacing: 16
            TarvoFocusable {
                objectName: "above"
                autofocus: true
                onSelect: {}
                Rectangle { width: 300; height: 48; color: "#234" }
            }
            Rectangle {
                width: 300; height: 48; color: "#333"
                TextInput { objectName: "input"; anchors.fill: parent; color: "white"; text: "abc" }
            }
            TextInput { objectName: "readOnly"; width: 300; height: 30; readOnly: true; text: "a label" }
            TarvoFocusable {
                objectName: "below"
                onSelect: {}
                Rectangle { width: 300; height: 48; color: "#234" }
            }
        }
    }
})")) << h.errors().toStdString();
    h.settle(100);
    // The read-only text stands between input and below, so it is the nearer one. Landing on
    // below, and coming back from it to input, shows that it is skipped and not just out of the
    // way.
    const struct {
        const char* from;
        int key;
        const char* to;
    } cases[] = {
        {"above", Qt::Key_Down, "input"}, {"input", Qt::Key_Down, "below"}, // the read-only text is passed by
        {"below", Qt::Key_Up, "input"},   {"input", Qt::Key_Up, "above"},
        {"input", Qt::Key_Left, "input"}, {"input", Qt::Key_Right, "input"}, // the cursor's keys
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(tarvo::ui::focus::moveFocus(h.item(QString::fromLatin1(c.from))));
        h.settle(20);
        h.press(c.key);
        h.settle(20);
        EXPECT_EQ(h.focusedName(), QString::fromLatin1(c.to)) << c.from << " key " << c.key;
    }
}

// A belt added to a column since the last frame: the arrow goes where the next frame shows it,
// not where it sits before the column has placed it (at the column's top, over the first row).
TEST(FocusChain, AnItemAddedToAColumnBeforeTheFrameIsFoundWhereTheColumnPlacesIt) {
    QmlHarness h;
    ASSERT_TRUE(h.loadData(R"(import QtQuick
import TarvoTV
DpadRescue {
    focus: true
    property alias added: middle.model
    Column {
        TarvoFocusable { objectName: "top"; width: 300; height: 100; autofocus: true }
        Repeater {
            id: middle
            model: 0
            TarvoFocusable { objectName: "added"; width: 300; height: 50 }
        }
        TarvoFocusable { objectName: "bottom"; width: 300; height: 50 }
    }
})")) << h.errors().toStdString();
    h.settle(30);
    ASSERT_EQ(h.focusedName(), QStringLiteral("top"));
    // Once placed, added spans y 100 to 150 and bottom moves down from 100 to 150. With the
    // positions from before, added would still be at y 0, over top, and Down would go to bottom.
    h.root()->setProperty("added", 1);
    // No frame in between: the key arrives while the column's layout is still pending.
    h.press(Qt::Key_Down);
    EXPECT_EQ(h.focusedName(), QStringLiteral("added"));
}

TEST(FocusChain, TheControlsOwnLinksGoFirst) {
    QmlHarness h;
    // near is the obvious neighbour, straight below top with a 30 px gap (80 - 50), while far is
    // 500 px to the right and 400 px down. Down reaching far can therefore only come from the
    // link.
    ASSERT_TRUE(h.loadData(R"(import QtQuick
import TarvoTV
DpadRescue {
    focus: true
    TarvoFocusable { objectName: "top"; x: 100; y: 0; width: 100; height: 50; autofocus: true
        KeyNavigation.down: far }
    TarvoFocusable { objectName: "near"; x: 100; y: 80; width: 100; height: 50 }
    TarvoFocusable { id: far; objectName: "far"; x: 600; y: 400; width: 100; height: 50 }
})")) << h.errors().toStdString();
    h.settle(30);
    ASSERT_EQ(h.focusedName(), QStringLiteral("top"));
    h.press(Qt::Key_Down);
    EXPECT_EQ(h.focusedName(), QStringLiteral("far")) << "a KeyNavigation link beats the geometric search";
    h.press(Qt::Key_Up);
    EXPECT_EQ(h.focusedName(), QStringLiteral("top")) << "Qt links the way back by itself";
    h.press(Qt::Key_Right);
    EXPECT_EQ(h.focusedName(), QStringLiteral("far")) << "no link to the right: the geometric search";
}

TEST(FocusChain, AHandlerThatThrowsFallsBackToAPlainMove) {
    QStringList lines;
    tarvo::log::setSink([&](const QString& l) { lines << l; });
    QmlHarness h;
    ASSERT_TRUE(h.loadData(R"(import QtQuick
import TarvoTV
DpadRescue {
    focus: true
    property int lost: 0
    downHandler: function() { throw new Error("boom") }
    onLost: lost++
    TarvoFocusable { objectName: "top"; x: 100; y: 0; width: 100; height: 50; autofocus: true }
    TarvoFocusable { objectName: "below"; x: 120; y: 200; width: 100; height: 50 }
})")) << h.errors().toStdString();
    h.settle(30);
    h.press(Qt::Key_Down);
    // The sink refers to the local lines, so it is taken out before the checks below, one of which
    // can leave the test early.
    tarvo::log::setSink(nullptr);
    EXPECT_EQ(h.focusedName(), QStringLiteral("below"));
    EXPECT_EQ(h.root()->property("lost").toInt(), 0);
    ASSERT_FALSE(lines.filter(QStringLiteral("rescue THREW: ")).isEmpty()) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines.filter(QStringLiteral("rescue THREW: ")).first().contains(QStringLiteral("boom")));
}

TEST(ListPaging, PageKeysMoveAScreenfulOfRowsIntoRowsNotBuiltAndStopAtTheEnds) {
    // 500 rows of 50 px in a 400 px list: 8 rows a page.
    QmlHarness h;
    // The list's own key navigation is off, so paging comes from the Keys handler. Its result
    // becomes e.accepted, so a key that pageList does not take goes on to the parents. With
    // reuseItems a delegate can serve several rows in turn; objectName is bound to index so that
    // lookup by name follows.
    ASSERT_TRUE(h.loadData(R"(import QtQuick
import TarvoTV
Item {
    ListView {
        id: list
        objectName: "list"
        width: 300; height: 400
        clip: true
        model: 500
        reuseItems: true
        keyNavigationEnabled: false
        delegate: TarvoFocusable {
            required property int index
            objectName: "row" + index
            width: 300; height: 50
            autofocus: index === 0
        }
        Keys.onPressed: (e) => { e.accepted = FocusKit.pageList(list, e.key) }
    }
})")) << h.errors().toStdString();
    h.settle(50);
    ASSERT_EQ(h.focusedName(), QStringLiteral("row0"));
    struct Step {
        int key;
        const char* lands;
    };
    const Step steps[] = {
        {Qt::Key_PageUp, "row0"}, // at the top already
        {Qt::Key_PageDown, "row8"},
        {Qt::Key_PageDown, "row16"},
        {Qt::Key_PageUp, "row8"},
    };
    for (const Step& st : steps) {
        h.press(st.key);
        h.settle(30);
        EXPECT_EQ(h.focusedName(), QString::fromLatin1(st.lands));
    }
    // From row8, 61 presses reach row 8 + 61 * 8 = 496 and the 62nd would be 504, so it is cut to
    // 499; the other eight must stay there. Without settling in between, the targets may run ahead
    // of the rows the list has built.
    for (int i = 0; i < 70; ++i) h.press(Qt::Key_PageDown);
    h.settle(kAnimMs + 100);
    EXPECT_EQ(h.focusedName(), QStringLiteral("row499")) << "stops on the last row";
    QQuickItem* last = h.item(QStringLiteral("row499"));
    ASSERT_NE(last, nullptr);
    QQuickItem* list = h.item(QStringLiteral("list"));
    // Mapped to the list and not to its content, the bottom edge includes the scroll position and
    // may be at most 400. The half pixel allows for a fractional position.
    EXPECT_LE(last->mapToItem(list, QPointF(0, last->height())).y(), list->height() + 0.5)
        << "the last row is out of view";
}

TEST(Harness, HandsFakeDataToThePageBeforeItCompletes) {
    QmlHarness h;
    // A required property has to be given when the object is created, or creation fails. The
    // handler reads the length at completion, so 2 means both titles were already there; -1 would
    // mean it had not run.
    ASSERT_TRUE(h.loadData(R"(import QtQuick
Item {
    required property var titles
    property int seenAtCompletion: -1
    Component.onCompleted: seenAtCompletion = titles.length
})",
                           QUrl(QStringLiteral("qrc:/harness/Data.qml")),
                           {{QStringLiteral("titles"), QStringList{QStringLiteral("a"), QStringLiteral("b")}}}))
        << h.errors().toStdString();
    EXPECT_EQ(h.root()->property("seenAtCompletion").toInt(), 2);
}

/*
 * Loads one QML page of focusable items and a horizontal list, puts focus, hover or a held mouse
 * button on it, and reads back ring, glow, zoom, counters and scroll position. The fixture loads
 * the page anew for each test. Nothing on it asks for autofocus, so tests that need focus force it
 * onto an item, and wait for the animations where looks or positions are measured. Callbacks leave
 * their traces in properties of the page's root.
 */
#include "support/QmlHarness.h"

#include "widgets/focus/FocusTree.h"

#include <gtest/gtest.h>

#include <QTest>

using tarvo::test::QmlHarness;

namespace {

// onFocusChange logs its argument next to the item's own focused property, so the order in which
// the two change can be read later. builder gives a component only for the focused state and null
// otherwise.
constexpr auto kFocusableWrapperPage = R"(import QtQuick
import TarvoTV
Item {
    id: page
    property var calls: []
    property int selects: 0
    property int options: 0
    property Component focusedLook: Component { Rectangle { objectName: "builtFocused"; color: "orange" } }
    Row {
        x: 40; y: 40; spacing: 40
        TarvoFocusable {
            id: built
            objectName: "built"
            width: 120; height: 80
            builder: function(focused) { return focused ? page.focusedLook : null }
            onFocusChange: (f) => { page.calls = page.calls.concat([f + ":" + built.focused]) }
            Rectangle { objectName: "plainChild"; anchors.fill: parent; color: "steelblue" }
        }
        TarvoFocusable {
            objectName: "noRing"
            width: 120; height: 80
            showRing: false
            glow: true
            Rectangle { anchors.fill: parent; color: "seagreen" }
        }
        TarvoFocusable {
            objectName: "pressable"
            width: 120; height: 80
            onSelect: page.selects++
            onMoreOptions: page.options++
            Rectangle { anchors.fill: parent; color: "slategray" }
        }
        TarvoFocusable {
            objectName: "selectOnly"
            width: 120; height: 80
            onSelect: page.selects++
            Rectangle { anchors.fill: parent; color: "sienna" }
        }
    }
    ListView {
        id: belt
        objectName: "belt"
        x: 40; y: 300; width: 700; height: 120
        orientation: ListView.Horizontal
        clip: true
        spacing: 20
        model: 10
        delegate: TarvoFocusable { required property int index; objectName: "tile_" + index; width: 200; height: 100
            Rectangle { anchors.fill: parent; color: "#345" } }
    }
})";

class WrapperTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(h.loadData(kFocusableWrapperPage)) << h.errors().toStdString(); }
    // The objectName focusRing repeats across items, so the search starts below the named one
    // instead of at the root.
    QQuickItem* ring(const char* name) {
        return h.item(QString::fromLatin1(name))->findChild<QQuickItem*>(QStringLiteral("focusRing"));
    }
    static QObject* border(QQuickItem* ring) { return ring->property("border").value<QObject*>(); }
    QmlHarness h;
};

} // namespace

TEST_F(WrapperTest, BuilderYieldingNothingShowsTheChild) {
    QQuickItem* built = h.item(QStringLiteral("built"));
    EXPECT_TRUE(h.item(QStringLiteral("plainChild"))->isVisible());
    // The focused look is not built in advance: it first exists after focus arrives.
    EXPECT_EQ(h.item(QStringLiteral("builtFocused")), nullptr);
    built->forceActiveFocus();
    h.settle(30);
    ASSERT_NE(h.item(QStringLiteral("builtFocused")), nullptr);
    EXPECT_TRUE(h.item(QStringLiteral("builtFocused"))->isVisible());
    EXPECT_FALSE(h.item(QStringLiteral("plainChild"))->isVisible());
}

TEST_F(WrapperTest, FocusChangeIsToldBeforeTheFocusedLook) {
    h.item(QStringLiteral("built"))->forceActiveFocus();
    h.item(QStringLiteral("noRing"))->forceActiveFocus();
    // "true:false" means the callback came with the new state while built.focused still held the
    // old one. Nothing settles in between, so both calls came during the two focus changes.
    const QStringList calls = h.root()->property("calls").toStringList();
    EXPECT_EQ(calls, (QStringList{QStringLiteral("true:false"), QStringLiteral("false:true")}));
}

TEST_F(WrapperTest, WithoutTheRingThereIsNoGlowOrZoom) {
    QQuickItem* noRing = h.item(QStringLiteral("noRing"));
    noRing->forceActiveFocus();
    h.hover(noRing);
    h.settle(260);
    auto* glow = noRing->findChild<QQuickItem*>(QStringLiteral("focusGlow"));
    ASSERT_NE(glow, nullptr);
    // The item asks for glow, yet showRing false overrides it. The zoom sits on the glow's parent,
    // so its scale has to stay at 1.
    EXPECT_FALSE(glow->isVisible());
    EXPECT_DOUBLE_EQ(glow->parentItem()->scale(), 1.0);
    EXPECT_DOUBLE_EQ(border(ring("noRing"))->property("width").toReal(), 0.0);
    // Focused and hovered: not hover-only, so no fill either.
    EXPECT_EQ(ring("noRing")->property("color").value<QColor>().alpha(), 0);
}

TEST_F(WrapperTest, FocusedAndHoveredShowsTheFocusRingWithoutFill) {
    QQuickItem* p = h.item(QStringLiteral("pressable"));
    p->forceActiveFocus();
    h.hover(p);
    h.settle(260);
    // Confirms that the hover arrived; otherwise the missing fill below would prove nothing.
    EXPECT_TRUE(p->property("hovered").toBool());
    EXPECT_DOUBLE_EQ(border(ring("pressable"))->property("width").toReal(), 3.0);
    EXPECT_EQ(border(ring("pressable"))->property("color").value<QColor>(), QColor(Qt::white));
    EXPECT_EQ(ring("pressable")->property("color").value<QColor>().alpha(), 0);
    h.shot(QStringLiteral("wrapper_focused_and_hovered"));
}

TEST_F(WrapperTest, LongPressOpensMoreOptionsOnlyWhenThereAreAny) {
    struct Case {
        const char* name;
        int options;
    };
    for (const Case c : {Case{"pressable", 1}, Case{"selectOnly", 0}}) {
        QQuickItem* item = h.item(QString::fromLatin1(c.name));
        const QPoint at = item->mapToScene(QPointF(60, 40)).toPoint();
        const int options = h.root()->property("options").toInt();
        const int selects = h.root()->property("selects").toInt();
        QTest::mousePress(h.window(), Qt::LeftButton, Qt::NoModifier, at);
        // The hold must outlast the long-press time. For pressable it opens the options and the
        // release no longer selects; for selectOnly the same release counts as one select.
        h.settle(1000);
        QTest::mouseRelease(h.window(), Qt::LeftButton, Qt::NoModifier, at);
        h.settle(20);
        EXPECT_EQ(h.root()->property("options").toInt() - options, c.options) << c.name;
        EXPECT_EQ(h.root()->property("selects").toInt() - selects, c.options ? 0 : 1)
            << c.name << ": a long press without more-options ends as a tap";
    }
}

TEST_F(WrapperTest, ATileAtTheEdgeOfABeltShows18PixelsBeyondIt) {
    QQuickItem* belt = h.item(QStringLiteral("belt"));
    // Tile 2 spans 440..640 of a 700 px belt: fully visible, but its margin is not.
    QQuickItem* tile = h.item(QStringLiteral("tile_2"));
    tile->forceActiveFocus();
    h.settle(300);
    const QRectF view = QmlHarness::sceneRect(belt);
    QRectF r = QmlHarness::sceneRect(tile);
    // The right edge plus margin, 640 + 18 = 658, is still inside the 700 px belt, so focusing
    // tile_2 scrolls nothing.
    EXPECT_NEAR(belt->property("contentX").toReal(), 0, 0.5) << "already shown with its margin";
    h.press(Qt::Key_Right);
    h.settle(300);
    ASSERT_EQ(h.focusedName(), QStringLiteral("tile_3"));
    r = QmlHarness::sceneRect(h.item(QStringLiteral("tile_3")));
    // tile_3 spans 660 to 860, so the belt has to scroll by 860 + 18 - 700 = 178 to show it with
    // its margin.
    EXPECT_NEAR(r.right() + 18, view.right(), 1.0);
}

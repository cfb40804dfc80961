#include "support/FakeClock.h"
#include "support/QmlHarness.h"

#include <gtest/gtest.h>

#include <QQuickItem>

using tarvo::test::QmlHarness;
using tarvo::test::ScopedFakeClock;

namespace {

// A navigator whose first page holds a button over a belt of 14 cards and a view-all tile; a
// detail page can be pushed over it and popped.
const char* kPage = R"(
import QtQuick
import TarvoTV
RootNavigator {
    id: nav
    objectName: "nav"
    property int viewAll: 0
    initialPage: Component {
        DpadRescue {
            objectName: "home"
            TarvoDialogButton { objectName: "above"; x: 300; y: 10; label: "Above" }
            Belt {
                objectName: "belt"
                y: 80
                width: 800
                title: "Trending"
                itemCount: 14
                itemHeight: 180
                viewAllAction: function() { nav.viewAll++ }
                action: Component { BeltTextAction { objectName: "more"; label: "Other picks" } }
                itemDelegate: PosterCard {
                    property int index: -1
                    objectName: "card" + index
                    width: 120
                    title: "Item " + index
                    subtitle: "Belt"
                }
            }
        }
    }
    Component {
        id: detail
        DpadRescue { TarvoDialogButton { objectName: "detailButton"; label: "Detail" } }
    }
    function openDetail() { return nav.push(detail) }
}
)";

class BeltViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(h.loadData(kPage)) << h.errors().toStdString();
        h.settle(150);
        belt = h.item(QStringLiteral("belt"));
        ASSERT_NE(belt, nullptr);
        list = belt->property("list").value<QQuickItem*>();
        ASSERT_NE(list, nullptr);
    }
    void focusOn(const QString& name) {
        QQuickItem* it = h.item(name);
        ASSERT_NE(it, nullptr) << name.toStdString();
        it->forceActiveFocus();
        h.settle(120);
    }
    double rowOffset() const { return list->property("contentX").toReal() + list->property("leftMargin").toReal(); }
    void scrollRow(double by) {
        list->setProperty("contentX", list->property("contentX").toReal() + by);
        h.settle(120);
    }

    QmlHarness h{QSize(1000, 600)};
    QQuickItem* belt{nullptr};
    QQuickItem* list{nullptr};
};

} // namespace

TEST_F(BeltViewTest, ArrowsStopAtBothEndsOfTheRow) {
    focusOn(QStringLiteral("card0"));
    ASSERT_EQ(h.focusedName(), QStringLiteral("card0"));
    h.press(Qt::Key_Left);
    h.settle(60);
    EXPECT_EQ(h.focusedName(), QStringLiteral("card0"));

    for (int i = 0; i < 14; ++i) {
        h.press(Qt::Key_Right);
        h.settle(250);
    }
    ASSERT_EQ(h.focusedName(), QStringLiteral("beltViewAll"));
    EXPECT_EQ(h.item(QStringLiteral("beltViewAll"))
                  ->findChild<QQuickItem*>(QStringLiteral("viewAllLabel"))
                  ->property("text")
                  .toString(),
              QStringLiteral("View All"));
    h.press(Qt::Key_Right);
    h.settle(60);
    EXPECT_EQ(h.focusedName(), QStringLiteral("beltViewAll"));
    h.press(Qt::Key_Return);
    EXPECT_EQ(h.root()->property("viewAll").toInt(), 1);
}

TEST_F(BeltViewTest, EnteringFromAboveRewindsTheRowAndSeatsTheFirstItem) {
    focusOn(QStringLiteral("card0"));
    scrollRow(700);
    ASSERT_GT(rowOffset(), 600);
    focusOn(QStringLiteral("above"));
    h.press(Qt::Key_Down);
    h.settle(300);
    EXPECT_EQ(h.focusedName(), QStringLiteral("card0"));
    EXPECT_NEAR(rowOffset(), 0, 0.5);
    h.shot(QStringLiteral("belt"));
}

TEST_F(BeltViewTest, UpAndDownMoveBetweenTheHeaderActionAndTheRow) {
    focusOn(QStringLiteral("card2"));
    h.press(Qt::Key_Up);
    h.settle(100);
    EXPECT_EQ(h.focusedName(), QStringLiteral("more"));
    h.press(Qt::Key_Down);
    h.settle(300);
    EXPECT_EQ(h.focusedName(), QStringLiteral("card0"));
}

TEST_F(BeltViewTest, ComingBackFromAPageDoesNotRewindWithin700ms) {
    ScopedFakeClock clock;
    focusOn(QStringLiteral("card0"));
    for (int i = 0; i < 8; ++i) {
        h.press(Qt::Key_Right);
        h.settle(250);
    }
    ASSERT_EQ(h.focusedName(), QStringLiteral("card8"));
    ASSERT_GT(rowOffset(), 300);

    // A detail page opened from the eighth card closes; focus comes back within the window.
    ASSERT_TRUE(QMetaObject::invokeMethod(h.root(), "openDetail"));
    h.settle(150);
    focusOn(QStringLiteral("detailButton"));
    ASSERT_TRUE(QMetaObject::invokeMethod(h.root(), "pop"));
    h.settle(50);
    clock->advance(650);
    focusOn(QStringLiteral("card8"));
    h.settle(400);
    EXPECT_GT(rowOffset(), 50) << "the row was rewound although the page above had just closed";
    EXPECT_TRUE(h.focusedName().startsWith(QStringLiteral("card"))) << h.focusedName().toStdString();
    EXPECT_NE(h.focusedName(), QStringLiteral("card0"));

    // After the window the next entry rewinds again.
    focusOn(QStringLiteral("above"));
    ASSERT_TRUE(QMetaObject::invokeMethod(h.root(), "openDetail"));
    h.settle(150);
    focusOn(QStringLiteral("detailButton"));
    ASSERT_TRUE(QMetaObject::invokeMethod(h.root(), "pop"));
    h.settle(50);
    clock->advance(700);
    focusOn(QStringLiteral("above"));
    h.press(Qt::Key_Down);
    h.settle(400);
    EXPECT_NEAR(rowOffset(), 0, 0.5);
    EXPECT_EQ(h.focusedName(), QStringLiteral("card0"));
}

TEST(BeltOffset, ABeltBuiltAgainOnItsPageOpensWhereItWasAndOthersKeepTheirOwn) {
    QmlHarness h({900, 700});
    ASSERT_TRUE(h.loadData(R"(import QtQuick
import TarvoTV
Item {
    property bool shown: true
    Loader {
        objectName: "holder"
        active: parent.shown
        width: 800
        sourceComponent: Column {
            Belt {
                objectName: "trending"; width: 800; title: "Trending"; itemCount: 20; itemHeight: 100
                itemDelegate: Rectangle { property int index: -1; width: 80; height: 100; color: "teal" }
            }
            Belt {
                objectName: "untitled"; width: 800; itemCount: 20; itemHeight: 100
                itemDelegate: Rectangle { property int index: -1; width: 80; height: 100; color: "navy" }
            }
        }
    }
})")) << h.errors().toStdString();
    h.settle(100);
    auto listOf = [&](const char* belt) {
        return h.item(QString::fromLatin1(belt))->findChild<QQuickItem*>(QStringLiteral("beltList"));
    };
    listOf("trending")->setProperty("contentX", 420.0);
    h.settle(50);
    // Built anew on the same page.
    h.root()->setProperty("shown", false);
    h.settle(50);
    h.root()->setProperty("shown", true);
    h.settle(150);
    EXPECT_DOUBLE_EQ(listOf("trending")->property("contentX").toDouble(), 420.0);
    EXPECT_LE(listOf("untitled")->property("contentX").toDouble(), 0.0);
}

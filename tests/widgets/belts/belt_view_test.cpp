/*
 * Drives the Belt component with key presses and model changes, and reads back which item has
 * focus and how far the row is scrolled. The fixture feeds 14 cards from a TileModel, followed by
 * a view-all tile, with a button above the row and a detail page that can be pushed over it. A
 * separate test builds two belts twice inside a Loader. Card names such as card3 come from the
 * delegate's current index, so they change when a row is inserted before the card.
 */
#include "support/Async.h"
#include "support/FakeClock.h"
#include "support/QmlHarness.h"
#include "widgets/KitTestRows.h"

#include <gtest/gtest.h>

#include <QQuickItem>
#include <QSignalSpy>

#include <cmath>

using tarvo::test::QmlHarness;
using tarvo::test::ScopedFakeClock;
using tarvo::test::TileModel;
using tarvo::test::TileRow;
using tarvo::test::tileRows;
using tarvo::test::waitUntil;

namespace {

// A navigator whose first page holds a button over a belt of cards (the rows of `tiles`) and a
// view-all tile; a detail page can be pushed over it and popped.
const char* kBeltViewPage = R"(
import QtQuick
import TarvoTV
RootNavigator {
    id: nav
    objectName: "nav"
    property int viewAll: 0
    property QtObject tiles: null
    initialPage: Component {
        DpadRescue {
            objectName: "home"
            TarvoDialogButton { objectName: "above"; x: 300; y: 10; label: "Above" }
            Belt {
                objectName: "belt"
                y: 80
                width: 800
                title: "Trending"
                model: nav.tiles
                itemHeight: 180
                viewAllAction: function() { nav.viewAll++ }
                action: Component { BeltTextAction { objectName: "more"; label: "Other picks" } }
                itemDelegate: PosterCard {
                    property int index: -1
                    property var row: null
                    objectName: "card" + index
                    width: 120
                    title: row ? row.title : ""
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

// SetUp() loads the navigator page and looks up the belt and its inner list; the tests then place
// focus with focusOn() and move it with key presses. The belt and list pointers are borrowed from
// the page and are valid only as long as it is.
class BeltViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Filled before the page loads, so the belt finds its 14 rows when it is built.
        tiles.setRows(rows);
        ASSERT_TRUE(h.loadData(kBeltViewPage, QUrl(QStringLiteral("qrc:/harness/Page.qml")),
                               {{QStringLiteral("tiles"), QVariant::fromValue<QObject*>(&tiles)}}))
            << h.errors().toStdString();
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
        // Gives the belt time to react to the new focus, by scrolling for example, before the test
        // goes on.
        h.settle(120);
    }
    // A flickable with a left margin rests at contentX = -leftMargin, so adding the margin gives 0
    // for a rewound row and a positive number for a scrolled one.
    double rowOffset() const { return list->property("contentX").toReal() + list->property("leftMargin").toReal(); }
    // Sets contentX directly, so neither a key nor a focus change takes part in the scroll.
    void scrollRow(double by) {
        list->setProperty("contentX", list->property("contentX").toReal() + by);
        h.settle(120);
    }

    std::vector<TileRow> rows = tileRows(14);
    TileModel tiles; // outlives the page that shows it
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

    // Fourteen steps lead from card0 past card13 to the view-all tile in the fifteenth slot. The
    // settle after each press lets the row scroll along before the next one.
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
    // Without this check the test could pass on a row that had never left its start.
    ASSERT_GT(rowOffset(), 600);
    focusOn(QStringLiteral("above"));
    h.press(Qt::Key_Down);
    // The rewind is animated: wait for it to end, however busy the machine.
    EXPECT_TRUE(
        waitUntil([&] { return h.focusedName() == QStringLiteral("card0") && std::abs(rowOffset()) < 0.5; }, 30'000))
        << h.focusedName().toStdString() << " at " << rowOffset();
    h.shot(QStringLiteral("belt"));
}

TEST_F(BeltViewTest, AKeyPressedWhileEnteringIsNotUndoneBySeatingTheFirstItem) {
    focusOn(QStringLiteral("above"));
    // The belt is known here only as a QQuickItem, which has no entered signal of its own, so the
    // spy takes the string form and finds the signal at run time.
    QSignalSpy entered(belt, SIGNAL(entered(bool)));
    h.press(Qt::Key_Down);
    // Which card Down lands on is left open, because the first item is seated only by the later
    // entry step.
    const QString landed = h.focusedName();
    ASSERT_TRUE(landed.startsWith(QStringLiteral("card"))) << landed.toStdString();
    ASSERT_EQ(entered.count(), 0) << "the entry ran before the next key could be pressed";
    // Right at once, before the entry has seated anything.
    h.press(Qt::Key_Right);
    const QString moved = h.focusedName();
    // If Right had not moved the focus, the comparison at the end would prove nothing.
    ASSERT_NE(moved, landed);
    // The entry announces itself once its seat is done.
    ASSERT_TRUE(waitUntil([&] { return entered.count() > 0; }, 30'000));
    EXPECT_EQ(h.focusedName(), moved);
}

TEST_F(BeltViewTest, UpAndDownMoveBetweenTheHeaderActionAndTheRow) {
    focusOn(QStringLiteral("card2"));
    h.press(Qt::Key_Up);
    EXPECT_TRUE(waitUntil([&] { return h.focusedName() == QStringLiteral("more"); }, 30'000))
        << h.focusedName().toStdString();
    // Down leads to card0 and not back to card2: coming from the header is a fresh entry, which
    // seats the first item.
    h.press(Qt::Key_Down);
    EXPECT_TRUE(waitUntil([&] { return h.focusedName() == QStringLiteral("card0"); }, 30'000))
        << h.focusedName().toStdString();
}

TEST_F(BeltViewTest, ComingBackFromAPageDoesNotRewindWithin700ms) {
    // The settles below do not move this clock; only advance() uses up the 700 ms window.
    ScopedFakeClock clock;
    focusOn(QStringLiteral("card0"));
    for (int i = 0; i < 8; ++i) {
        h.press(Qt::Key_Right);
        h.settle(250);
    }
    ASSERT_EQ(h.focusedName(), QStringLiteral("card8"));
    // The row has to be scrolled at this point, or a missing rewind could not be told from a
    // rewind.
    ASSERT_GT(rowOffset(), 300);

    // A detail page opened from the eighth card closes; focus comes back within the window.
    ASSERT_TRUE(QMetaObject::invokeMethod(h.root(), "openDetail"));
    h.settle(150);
    focusOn(QStringLiteral("detailButton"));
    ASSERT_TRUE(QMetaObject::invokeMethod(h.root(), "pop"));
    h.settle(50);
    // Focus returns at 650 of the 700 ms, so this still counts as coming back from the page.
    clock->advance(650);
    focusOn(QStringLiteral("card8"));
    h.settle(400);
    // The bound lies far below the 300 checked earlier: it only tells a row left scrolled from a
    // rewound one.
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
    // The second visit to the detail page opened a new window. At exactly 700 ms it is over, so
    // the entry from above is a plain one and rewinds.
    clock->advance(700);
    focusOn(QStringLiteral("above"));
    h.press(Qt::Key_Down);
    h.settle(400);
    EXPECT_NEAR(rowOffset(), 0, 0.5);
    EXPECT_EQ(h.focusedName(), QStringLiteral("card0"));
}

TEST_F(BeltViewTest, RowChangesKeepTheFocusedItemAndTheRowOffset) {
    focusOn(QStringLiteral("card0"));
    for (int i = 0; i < 6; ++i) {
        h.press(Qt::Key_Right);
        h.settle(250);
    }
    ASSERT_EQ(h.focusedName(), QStringLiteral("card6"));
    // The pointer tells whether the same item survives a model change; the name cannot, since it
    // follows the index.
    QQuickItem* card = h.focused();
    const double offset = list->property("contentX").toReal();
    ASSERT_GT(offset, 100);
    // Reads the id from the row object behind the card, which names the data whatever index the
    // card has by now.
    auto idOfFocused = [&] { return h.focused()->property("row").value<QObject*>()->property("tileId").toString(); };

    // A row inserted before the focused one: the same card keeps focus and the row stays put.
    rows.insert(rows.begin(), {QStringLiteral("new"), QStringLiteral("New item")});
    // setRows() is given the complete new list. That the focused card survives shows the
    // difference being applied as an insertion, as a model reset would make the list build its
    // cards anew.
    tiles.setRows(rows);
    h.settle(150);
    EXPECT_EQ(h.focused(), card);
    EXPECT_EQ(h.focusedName(), QStringLiteral("card7"));
    EXPECT_DOUBLE_EQ(list->property("contentX").toReal(), offset);

    // A change of its row updates the card in place.
    rows[7].title = QStringLiteral("Renamed");
    tiles.setRows(rows);
    h.settle(50);
    EXPECT_EQ(h.focused(), card);
    EXPECT_EQ(card->property("title").toString(), QStringLiteral("Renamed"));

    // The focused row removed: the next card takes focus; the last one's place goes to view-all.
    rows.erase(rows.begin() + 7);
    // The row inserted at the front had shifted the ids by one, so index 7 held t6. With it gone,
    // t7 moves into that index and takes the focus.
    tiles.setRows(rows);
    h.settle(150);
    ASSERT_NE(h.focused(), nullptr);
    EXPECT_EQ(idOfFocused(), QStringLiteral("t7"));
    // A list view makes delegates only around its visible part, so the view goes to the end before
    // card13 is looked up by name.
    QMetaObject::invokeMethod(list, "positionViewAtEnd");
    focusOn(QStringLiteral("card13"));
    // One row came in and one went out, so from index 7 on ids and indices agree again and the
    // last of the 14 rows is t13.
    ASSERT_EQ(idOfFocused(), QStringLiteral("t13"));
    rows.pop_back();
    tiles.setRows(rows);
    h.settle(150);
    EXPECT_EQ(h.focusedName(), QStringLiteral("beltViewAll"));

    // With no rows left the view-all tile is the whole row and holds both arrows.
    tiles.setRows({});
    h.settle(150);
    focusOn(QStringLiteral("beltViewAll"));
    for (int key : {Qt::Key_Left, Qt::Key_Right}) {
        h.press(key);
        h.settle(60);
        EXPECT_EQ(h.focusedName(), QStringLiteral("beltViewAll")) << key;
    }
}

// A scroll offset outlives the belt it belongs to: the Loader drops both belts and builds them
// again, the titled one opens at its old offset, and the untitled one does not pick that offset
// up.
TEST(BeltOffset, ABeltBuiltAgainOnItsPageOpensWhereItWasAndOthersKeepTheirOwn) {
    // Declared before the harness and so destroyed after it, since the page reads this model.
    TileModel tiles;
    tiles.setRows(tileRows(20));
    QmlHarness h({900, 700});
    ASSERT_TRUE(h.loadData(R"(import QtQuick
import TarvoTV
Item {
    property QtObject tiles: null
    property bool shown: true
    Loader {
        objectName: "holder"
        active: parent.shown
        width: 800
        sourceComponent: Column {
            Belt {
                objectName: "trending"; width: 800; title: "Trending"; model: tiles; itemHeight: 100
                itemDelegate: Rectangle { property int index: -1; width: 80; height: 100; color: "teal" }
            }
            Belt {
                objectName: "untitled"; width: 800; model: tiles; itemHeight: 100
                itemDelegate: Rectangle { property int index: -1; width: 80; height: 100; color: "navy" }
            }
        }
    }
})",
                           QUrl(QStringLiteral("qrc:/harness/Page.qml")),
                           {{QStringLiteral("tiles"), QVariant::fromValue<QObject*>(&tiles)}}))
        << h.errors().toStdString();
    h.settle(100);
    // Looks the list up on every call, because the rebuild deletes the old lists and a kept
    // pointer would dangle.
    auto listOf = [&](const char* belt) {
        return h.item(QString::fromLatin1(belt))->findChild<QQuickItem*>(QStringLiteral("beltList"));
    };
    listOf("trending")->setProperty("contentX", 420.0);
    h.settle(50);
    // Built anew on the same page.
    h.root()->setProperty("shown", false);
    // Gives the old belts time to be destroyed before new ones are asked for.
    h.settle(50);
    h.root()->setProperty("shown", true);
    h.settle(150);
    EXPECT_DOUBLE_EQ(listOf("trending")->property("contentX").toDouble(), 420.0);
    // A list at its start sits at 0, or below 0 when it has a left margin, hence the upper bound
    // instead of an exact value.
    EXPECT_LE(listOf("untitled")->property("contentX").toDouble(), 0.0);
}

#include "support/Async.h"
#include "support/FakeHttpServer.h"
#include "support/QmlHarness.h"
#include "widgets/KitTestRows.h"
#include "widgets/artwork/ArtworkTestKit.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QQmlEngine>
#include <QQuickItem>

using tarvo::test::FakeHttpServer;
using tarvo::test::QmlHarness;
using tarvo::test::TileModel;
using tarvo::test::tileRows;
using tarvo::test::waitUntil;
namespace art = tarvo::test::artwork;

namespace {

// A 600 x 700 page: a 3-column grid of 500 px over a button, one tile per row of `tiles`.
// Posters come from the fake server; `posters` lists each tile's path ("" for none) and
// `adult` marks adult tiles.
const char* kPosterGridViewPage = R"(
import QtQuick
import TarvoTV
Item {
    id: page
    property QtObject tiles: null
    property var posters: []
    property var adult: []
    property string base: ""
    property int upCalls: 0
    property bool upAnswer: false
    PosterGrid {
        id: grid
        objectName: "grid"
        width: 600; height: 500
        model: page.tiles
        upFromTop: function() { page.upCalls++; return page.upAnswer }
        itemDelegate: PosterCard {
            property int index: -1
            property var row: null
            title: row ? row.title : ""
            subtitle: String(2000 + index)
            rating: index === 1 ? "0" : "7." + index
            posterUrl: index >= 0 && index < page.posters.length && page.posters[index] !== ""
                       ? page.base + page.posters[index] : ""
            adult: index >= 0 && page.adult.indexOf(index) >= 0
        }
    }
    TarvoDialogButton { objectName: "below"; y: 560; x: 40; label: "Below" }
    function focusFirst() { return grid.focusFirst() }
}
)";

class PosterGridViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (int i = 0; i < 7; ++i)
            server.route("/p" + std::to_string(i) + ".png",
                         art::pictureResponse(300, 450, art::hueFor(i), art::hueFor(i + 3, 200, 90)));
        art::Env::installProvider(h.engine());
    }
    void TearDown() override { server.stop(); }

    void load(const QStringList& posters, const QVariantList& adult = {}, int tileCount = -1) {
        tiles.setRows(tileRows(tileCount < 0 ? int(posters.size()) : tileCount, QStringLiteral("Film")));
        ASSERT_TRUE(h.loadData(kPosterGridViewPage, QUrl(QStringLiteral("qrc:/harness/Page.qml")),
                               {{QStringLiteral("tiles"), QVariant::fromValue<QObject*>(&tiles)},
                                {QStringLiteral("posters"), posters},
                                {QStringLiteral("adult"), adult},
                                {QStringLiteral("base"), server.url(QStringLiteral("/")).toString().chopped(1)}}))
            << h.errors().toStdString();
        h.settle(100);
    }
    QStringList sevenPosters() const {
        QStringList p;
        for (int i = 0; i < 7; ++i) p << QStringLiteral("/p%1.png").arg(i);
        return p;
    }
    void focusTile(int i) {
        QQuickItem* tile = h.item(QStringLiteral("poster%1").arg(i));
        ASSERT_NE(tile, nullptr);
        tile->forceActiveFocus();
        h.settle(60);
        ASSERT_EQ(h.focusedName(), QStringLiteral("poster%1").arg(i));
    }

    art::Env env;
    FakeHttpServer server;
    TileModel tiles; // outlives the page that shows it
    QmlHarness h{QSize(600, 700)};
};

} // namespace

TEST_F(PosterGridViewTest, ArrowKeysMoveAlongRowsAndColumnsWithoutWrapping) {
    load(sevenPosters());
    ASSERT_EQ(h.item(QStringLiteral("grid"))->property("columns").toInt(), 3);

    struct Move {
        int from;
        int key;
        QString to;
    };
    const Move moves[] = {
        {3, Qt::Key_Down, QStringLiteral("poster6")},
        {4, Qt::Key_Down, QStringLiteral("poster6")},
        {5, Qt::Key_Down, QStringLiteral("poster6")},
        {6, Qt::Key_Down, QStringLiteral("below")}, // leaves through the directional search
        {0, Qt::Key_Right, QStringLiteral("poster1")},
        {2, Qt::Key_Right, QStringLiteral("poster2")}, // last column: consumed, no wrap
        {3, Qt::Key_Left, QStringLiteral("poster3")},  // first column
        {6, Qt::Key_Right, QStringLiteral("poster6")}, // last tile of a short row
        {4, Qt::Key_Up, QStringLiteral("poster1")},
        {1, Qt::Key_Down, QStringLiteral("poster4")},
    };
    for (const Move& m : moves) {
        focusTile(m.from);
        h.press(m.key);
        h.settle(60);
        EXPECT_EQ(h.focusedName(), m.to) << "from " << m.from << " key " << m.key;
    }

    // The focused card frames its poster (not the title) in white; the others show no frame.
    focusTile(4);
    h.settle(200);
    auto frameOf = [&](int i) {
        return h.item(QStringLiteral("poster%1").arg(i))->findChild<QQuickItem*>(QStringLiteral("posterFocusFrame"));
    };
    EXPECT_EQ(frameOf(4)->property("border").value<QObject*>()->property("color").value<QColor>(), QColor(Qt::white));
    EXPECT_EQ(frameOf(3)->property("border").value<QObject*>()->property("color").value<QColor>().alpha(), 0);
    EXPECT_DOUBLE_EQ(frameOf(4)->height(), frameOf(4)->width() * 1.5);
}

TEST_F(PosterGridViewTest, PageDownAndUpMoveAScreenfulIntoTilesNotBuiltYet) {
    load({}, {}, 300);
    QQuickItem* view = h.item(QStringLiteral("posterGridView"));
    ASSERT_NE(view, nullptr);
    const int pageRows = int(view->height() / view->property("cellHeight").toReal());
    ASSERT_GE(pageRows, 1);
    const int page = 3 * pageRows;
    focusTile(1);
    for (int i = 1; i <= 20; ++i) {
        h.press(Qt::Key_PageDown);
        h.settle(30);
    }
    // 100 rows: twenty pages down lands in the same column, far below what was built at first.
    const int expected = std::min(1 + 20 * page, 298);
    EXPECT_EQ(h.focusedName(), QStringLiteral("poster%1").arg(expected));
    EXPECT_GT(view->property("contentY").toReal(), 0);
    h.press(Qt::Key_PageUp);
    h.settle(30);
    EXPECT_EQ(h.focusedName(), QStringLiteral("poster%1").arg(expected - page));
}

TEST_F(PosterGridViewTest, UpFromTheFirstRowAsksTheScreen) {
    load(sevenPosters());
    QQuickItem* page = h.root();
    focusTile(1);
    h.press(Qt::Key_Up);
    EXPECT_EQ(page->property("upCalls").toInt(), 1);
    EXPECT_EQ(h.focusedName(), QStringLiteral("poster1"));

    // Repeats keep moving one tile per event.
    focusTile(0);
    h.keyDown(Qt::Key_Right);
    h.keyDown(Qt::Key_Right, Qt::NoModifier, true);
    h.keyUp(Qt::Key_Right);
    h.settle(60);
    EXPECT_EQ(h.focusedName(), QStringLiteral("poster2"));
}

TEST_F(PosterGridViewTest, EachPosterAddressIsAskedOnceAndAdultTilesAskNothing) {
    QStringList posters = sevenPosters();
    posters[5] = QStringLiteral("/p0.png"); // the same picture twice shares one load
    posters[6] = QStringLiteral("/p6.png");
    load(posters, {6});
    ASSERT_TRUE(waitUntil([&] { return server.hits("/p4.png") == 1; }));
    h.settle(400);
    for (int i : {0, 1, 2, 3, 4}) EXPECT_EQ(server.hits("/p" + std::to_string(i) + ".png"), 1) << i;
    EXPECT_EQ(server.hits("/p6.png"), 0); // adult: placeholder, no request
    EXPECT_TRUE(
        h.item(QStringLiteral("poster6"))->findChild<QQuickItem*>(QStringLiteral("adultPlaceholder"))->isVisible());

    // Moving through the grid and back asks nothing again.
    focusTile(0);
    h.pressKeys(QStringLiteral("Down,Down,Up,Up"), 80);
    EXPECT_EQ(server.totalHits(), 5);

    // Rating "0" is no rating; "7.0" is.
    EXPECT_FALSE(h.item(QStringLiteral("poster1"))->findChild<QQuickItem*>(QStringLiteral("ratingChip"))->isVisible());
    EXPECT_TRUE(h.item(QStringLiteral("poster0"))->findChild<QQuickItem*>(QStringLiteral("ratingChip"))->isVisible());
    focusTile(0);
    h.settle(200);
    h.shot(QStringLiteral("poster_grid"));
}

TEST_F(PosterGridViewTest, RowChangesKeepTheFocusedTileAndTheScroll) {
    load({}, {}, 30);
    QQuickItem* view = h.item(QStringLiteral("posterGridView"));
    view->setProperty("contentY", view->property("contentY").toReal() + 300);
    h.settle(100);
    focusTile(10);
    h.settle(400); // the reveal of the focused tile has ended
    QQuickItem* tile = h.focused();
    const double scrolled = view->property("contentY").toReal();
    auto idOfFocused = [&] { return h.focused()->property("row").value<QObject*>()->property("tileId").toString(); };
    std::vector<tarvo::test::TileRow> rows = tileRows(30, QStringLiteral("Film"));

    // A row inserted before the focused one: the same tile keeps focus, one place on.
    rows.insert(rows.begin(), {QStringLiteral("new"), QStringLiteral("New film")});
    tiles.setRows(rows);
    h.settle(100);
    EXPECT_EQ(h.focused(), tile);
    EXPECT_EQ(tile->property("index").toInt(), 11);
    EXPECT_EQ(h.focusedName(), QStringLiteral("poster11"));
    EXPECT_NEAR(view->property("contentY").toReal(), scrolled, 0.5);

    // A change of its row updates the tile in place.
    rows[11].title = QStringLiteral("Renamed");
    tiles.setRows(rows);
    h.settle(50);
    EXPECT_EQ(h.focused(), tile);
    EXPECT_EQ(tile->property("title").toString(), QStringLiteral("Renamed"));

    // The focused row removed: the tile that takes its place takes focus; at the end, the one before.
    rows.erase(rows.begin() + 11);
    tiles.setRows(rows);
    h.settle(100);
    ASSERT_NE(h.focused(), nullptr);
    EXPECT_EQ(h.focusedName(), QStringLiteral("poster11"));
    EXPECT_EQ(idOfFocused(), QStringLiteral("t11"));
    rows.resize(12);
    tiles.setRows(rows);
    h.settle(100);
    ASSERT_EQ(idOfFocused(), QStringLiteral("t11"));
    rows.pop_back();
    tiles.setRows(rows);
    h.settle(100);
    ASSERT_NE(h.focused(), nullptr);
    EXPECT_EQ(h.focusedName(), QStringLiteral("poster10"));
    EXPECT_EQ(idOfFocused(), QStringLiteral("t9"));

    // Key moves follow the new count: Down from the second-last row goes to the last tile.
    focusTile(7);
    h.press(Qt::Key_Down);
    h.settle(60);
    EXPECT_EQ(h.focusedName(), QStringLiteral("poster10"));
}

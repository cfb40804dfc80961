// The hub's moving and shared parts: the hero's 8 s turn (held while focus is on it, restarted by
// a step), the feature banner (picture or drawn fallback, a focus stop) and the wrap grid (rows of
// equal cells, empty cells after the last item, the first-row signal, right to left).
#include "data/feeds/FeedClient.h"
#include "fakes/FakeFeedService.h"
#include "features/free_hub/HubPages.h"
#include "features/free_hub/HubScreenState.h"
#include "state/hub/HubFeed.h"
#include "support/FakeClock.h"
#include "support/QmlHarness.h"

#include <gtest/gtest.h>

#include <QQuickItem>

using namespace tarvo;
using namespace Qt::StringLiterals;
using tarvo::features::free_hub::HubScreenState;
using tarvo::test::QmlHarness;

namespace {

class HubHeroTurn : public ::testing::Test {
protected:
    void SetUp() override {
        state::resetHubFailures();
        feeds::setFeedBaseUrlOverride(feeds.baseUrl());
    }
    void TearDown() override {
        feeds::setFeedBaseUrlOverride(QString());
        state::resetHubFailures();
    }

    test::ScopedFakeClock clock;
    test::FakeFeedService feeds;
};

} // namespace

TEST_F(HubHeroTurn, TurnsEveryEightSecondsUnlessFocusedAndAStepStartsAFreshPeriod) {
    feeds.serveDemoHub(60);
    state::Container cells;
    HubScreenState hub(&cells, nullptr);
    ASSERT_EQ(hub.slideCount(), 5);
    ASSERT_EQ(hub.slide(), 0);
    const QString first = hub.slideTitle();

    clock->advance(HubScreenState::kHeroPeriodMs - 1);
    EXPECT_EQ(hub.slide(), 0) << "not before 8 s";
    clock->advance(1);
    EXPECT_EQ(hub.slide(), 1);
    EXPECT_NE(hub.slideTitle(), first) << "the copy follows the slide";
    // Round the five and back to the first.
    for (int expected : {2, 3, 4, 0}) {
        clock->advance(HubScreenState::kHeroPeriodMs);
        EXPECT_EQ(hub.slide(), expected);
    }
    EXPECT_EQ(hub.slideTitle(), first);

    // Focus on the hero holds the slide however long it stays; leaving starts a whole period.
    clock->advance(5'000);
    hub.setHeroFocused(true);
    clock->advance(60'000);
    EXPECT_EQ(hub.slide(), 0) << "held while the hero has the focus";
    hub.setHeroFocused(false);
    clock->advance(HubScreenState::kHeroPeriodMs - 1);
    EXPECT_EQ(hub.slide(), 0);
    clock->advance(1);
    EXPECT_EQ(hub.slide(), 1);

    // A step 5 s into a period, wrapping backwards, and the next turn 8 s after the step.
    clock->advance(5'000);
    hub.stepHero(-1);
    hub.stepHero(-1);
    EXPECT_EQ(hub.slide(), 4);
    clock->advance(HubScreenState::kHeroPeriodMs - 1);
    EXPECT_EQ(hub.slide(), 4) << "the step restarted the period";
    clock->advance(1);
    EXPECT_EQ(hub.slide(), 0);

    // The slide lives in the container: the tab made again shows the same one, and one timer
    // turns it (two would skip a slide).
    {
        HubScreenState again(&cells, nullptr);
        EXPECT_EQ(again.slide(), 0);
    }
    clock->advance(HubScreenState::kHeroPeriodMs);
    EXPECT_EQ(hub.slide(), 1);
    EXPECT_EQ(cells.read(state::hubHeroSlideProvider), 1);
}

namespace {

// A feature page in small: the banner over a wrap grid of plain focusable cells.
const QByteArray kWrapPage = R"(import QtQuick
import TarvoTV
import TarvoTV.FreeHub
Rectangle {
    id: page
    width: 1000; height: 720
    color: TarvoColors.bgPrimary
    property int count: 7
    property int firstRowHits: 0
    property string image: ""
    property bool rtl: false
    LayoutMirroring.enabled: rtl
    LayoutMirroring.childrenInherit: true
    DpadRescue {
        anchors.fill: parent
        focus: true
        Column {
            width: parent.width
            spacing: 20
            HubFeatureBanner {
                width: parent.width
                title: "Podcasts"
                subtitle: "Shows to listen to"
                icon: "podcasts"
                image: page.image
            }
            HubWrapGrid {
                id: grid
                x: 16
                width: parent.width - 32
                columns: 3
                rowHeight: 100
                itemCount: page.count
                onFirstRowFocused: page.firstRowHits += 1
                itemDelegate: TarvoFocusable {
                    property int index: -1
                    objectName: "wrapItem_" + index
                }
            }
        }
    }
}
)";

class HubWrapGridView : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(h.loadData(kWrapPage)) << h.errors().toStdString();
        h.settle(50);
    }
    [[nodiscard]] QQuickItem* cellItem(int i) const { return h.item(u"wrapItem_"_s + QString::number(i)); }
    [[nodiscard]] int firstRowHits() const { return h.root()->property("firstRowHits").toInt(); }

    QmlHarness h{QSize(1000, 720)};
};

} // namespace

TEST_F(HubWrapGridView, RowsOfEqualCellsWithEmptyOnesAfterTheLastItem) {
    QQuickItem* grid = h.item(u"hubWrapGrid"_s);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->property("rows").toInt(), 3);
    const double cell = (968.0 - 2 * 12) / 3;
    EXPECT_DOUBLE_EQ(grid->property("cellWidth").toDouble(), cell);
    for (int i = 0; i < 7; ++i) {
        QQuickItem* it = cellItem(i);
        ASSERT_NE(it, nullptr) << i;
        const QRectF r = QmlHarness::sceneRect(it);
        const QRectF origin = QmlHarness::sceneRect(grid);
        EXPECT_DOUBLE_EQ(r.x() - origin.x(), (i % 3) * (cell + 12)) << i;
        EXPECT_DOUBLE_EQ(r.y() - origin.y(), (i / 3) * (100 + 16)) << i;
        EXPECT_DOUBLE_EQ(r.width(), cell) << i;
    }
    // The last row's two cells after the seventh item hold nothing.
    for (int i : {7, 8}) {
        QQuickItem* spare = h.item(u"hubWrapCell_"_s + QString::number(i));
        ASSERT_NE(spare, nullptr) << i;
        EXPECT_EQ(cellItem(i), nullptr) << i;
        EXPECT_TRUE(spare->childItems().isEmpty() || spare->childItems().first()->childItems().isEmpty()) << i;
    }

    // More items fill the spare cells and open a row; fewer close rows.
    h.root()->setProperty("count", 10);
    h.settle(30);
    EXPECT_EQ(grid->property("rows").toInt(), 4);
    ASSERT_NE(cellItem(9), nullptr);
    EXPECT_EQ(cellItem(9)->property("index").toInt(), 9);
    h.root()->setProperty("count", 2);
    h.settle(30);
    EXPECT_EQ(grid->property("rows").toInt(), 1);
    EXPECT_EQ(cellItem(2), nullptr);
    EXPECT_NE(cellItem(1), nullptr);
    h.root()->setProperty("count", 0);
    h.settle(30);
    EXPECT_EQ(grid->property("rows").toInt(), 0);
    EXPECT_DOUBLE_EQ(grid->height(), 0.0);
}

TEST_F(HubWrapGridView, UpFromTheFirstRowReachesTheBannerAndTellsThePage) {
    ASSERT_NE(cellItem(4), nullptr);
    cellItem(4)->forceActiveFocus();
    h.settle(30);
    EXPECT_EQ(firstRowHits(), 0) << "the second row is not the first";
    h.press(Qt::Key_Left);
    EXPECT_EQ(h.focusedName(), u"wrapItem_3"_s);
    EXPECT_EQ(firstRowHits(), 0);
    h.press(Qt::Key_Up);
    EXPECT_EQ(h.focusedName(), u"wrapItem_0"_s);
    EXPECT_EQ(firstRowHits(), 1);
    h.press(Qt::Key_Right);
    EXPECT_EQ(h.focusedName(), u"wrapItem_1"_s);
    EXPECT_EQ(firstRowHits(), 1) << "moving along the first row is no new entry";
    // The banner is a stop of its own above the grid, and Down goes back into the first row.
    h.press(Qt::Key_Up);
    EXPECT_TRUE(h.focusIsIn(u"hubFeatureBanner"_s)) << h.focusedName().toStdString();
    h.press(Qt::Key_Down);
    EXPECT_TRUE(h.focusedName().startsWith(u"wrapItem_"_s)) << h.focusedName().toStdString();
    EXPECT_EQ(firstRowHits(), 2);
}

TEST_F(HubWrapGridView, RightToLeftPutsTheFirstItemOnTheRight) {
    h.root()->setProperty("rtl", true);
    h.settle(30);
    ASSERT_NE(cellItem(0), nullptr);
    ASSERT_NE(cellItem(2), nullptr);
    EXPECT_GT(QmlHarness::sceneRect(cellItem(0)).x(), QmlHarness::sceneRect(cellItem(2)).x());
    EXPECT_GT(QmlHarness::sceneRect(cellItem(3)).x(), QmlHarness::sceneRect(cellItem(4)).x());
}

TEST_F(HubWrapGridView, TheBannerDrawsItsFallbackWithoutAPictureAndThePictureWithOne) {
    QQuickItem* banner = h.item(u"hubFeatureBanner"_s);
    ASSERT_NE(banner, nullptr);
    EXPECT_DOUBLE_EQ(banner->height(), (1000.0 - 32) / 5.6);
    EXPECT_EQ(h.item(u"hubFeatureBannerTitle"_s)->property("text").toString(), u"Podcasts"_s);
    QQuickItem* icon = h.item(u"hubFeatureBannerIcon"_s);
    ASSERT_NE(icon, nullptr);
    EXPECT_TRUE(icon->isVisible()) << "the tint's icon stands in for a picture";
    auto* artwork = banner->findChild<QQuickItem*>(u"artworkImage"_s);
    ASSERT_NE(artwork, nullptr);
    EXPECT_FALSE(artwork->parentItem()->isVisible());

    h.root()->setProperty("image", u"qrc:/free_hub/missing.jpg"_s);
    h.settle(30);
    EXPECT_FALSE(icon->isVisible());
    EXPECT_TRUE(artwork->parentItem()->isVisible());
    EXPECT_EQ(artwork->parentItem()->property("url").toString(), u"qrc:/free_hub/missing.jpg"_s);
}

namespace {

// The category and collection pages over the local feeds, each in a harness of its own.
const QByteArray kHubPagesPage = R"(import QtQuick
import TarvoTV
import TarvoTV.FreeHub
Item {
    id: page
    width: 1280; height: 720
    property QtObject category: null
    property QtObject collection: null
    Loader {
        anchors.fill: parent
        active: page.category !== null
        sourceComponent: HubCategoryScreen { category: page.category as HubCategoryState }
    }
    Loader {
        anchors.fill: parent
        active: page.collection !== null
        sourceComponent: HubCollectionScreen { collection: page.collection as HubCollectionState }
    }
}
)";

class HubPagesView : public HubHeroTurn {
protected:
    bool load(QObject* category, QObject* collection) {
        const bool ok = h.loadData(
            kHubPagesPage, QUrl(u"qrc:/harness/Page.qml"_s),
            {{u"category"_s, QVariant::fromValue(category)}, {u"collection"_s, QVariant::fromValue(collection)}});
        EXPECT_TRUE(ok) << h.errors().toStdString();
        return ok;
    }
    [[nodiscard]] bool shows(const QString& name) const {
        QQuickItem* it = h.item(name);
        return it && it->isVisible();
    }
    // Real time for the answers from the loopback feeds: the fake clock only holds the timers.
    bool settleUntil(const std::function<bool()>& done, int ms = 10'000) {
        for (int waited = 0; waited < ms; waited += 20) {
            if (done()) return true;
            h.settle(20);
        }
        return done();
    }

    state::Container cells;
    QmlHarness h{QSize(1280, 720)};
};

} // namespace

TEST_F(HubPagesView, TheCategoryPageShowsItsHeadAndBackKeepsTheFirstFocusOnceTheRowsArrive) {
    feeds.serveDemoHub(100);
    features::free_hub::HubCategoryState category(&cells, state::HubCat::of(state::HubCategory::comedy));
    ASSERT_TRUE(load(&category, nullptr));
    // The head (Back, the banner, the status line) is the list's header, made by the view.
    ASSERT_TRUE(settleUntil([&] { return h.item(u"hubBack"_s) && h.item(u"hubViewAll_1"_s); }))
        << "head " << (h.item(u"hubBack"_s) != nullptr) << h.errors().toStdString();
    h.settle(100);
    EXPECT_EQ(h.focusedName(), u"hubBack"_s);
    EXPECT_NE(h.item(u"hubBanner"_s), nullptr);
    // Back stands above the first row, so a guard seating the top-left control picks it too.
    EXPECT_LT(QmlHarness::sceneRect(h.item(u"hubBack"_s)).bottom(),
              QmlHarness::sceneRect(h.item(u"hubViewAll_1"_s)).top());
    // A wider window grows the banner above the rows; Back stays in sight while it has the focus.
    h.root()->setProperty("width", 1920);
    h.settle(100);
    EXPECT_EQ(h.focusedName(), u"hubBack"_s);
    EXPECT_GE(QmlHarness::sceneRect(h.item(u"hubBack"_s)).top(), 0.0);
    h.press(Qt::Key_Down);
    EXPECT_NE(h.focusedName(), u"hubBack"_s) << "Down leaves Back for the rows";
}

TEST_F(HubPagesView, TheCollectionPageOffersItsRetryWhenAPageFailed) {
    feeds.serveHub({{.slug = "comedy", .collections = {{.id = 7, .title = "Seven", .total = 120}}}},
                   R"({"categories":[]})");
    features::free_hub::HubCollectionState collection(&cells, u"7"_s, u"Seven"_s, 120);
    ASSERT_TRUE(settleUntil([&] { return collection.items()->rowCount() == 50 && !collection.loading(); }));
    feeds.serve("/api/hub.php?collection", test::FeedAnswer::failing(500));
    collection.loadMore();
    ASSERT_TRUE(settleUntil([&] { return collection.error(); }));
    ASSERT_TRUE(load(nullptr, &collection));
    // The retry sits in the grid's footer, made by the view after the last tile.
    ASSERT_TRUE(settleUntil([&] { return shows(u"hubCollectionRetry"_s); })) << h.errors().toStdString();
    ASSERT_NE(h.item(u"hubCollectionMore"_s), nullptr);
    EXPECT_FALSE(shows(u"hubCollectionMore"_s)) << "no spinner while nothing loads";
    feeds.serve("/api/hub.php?collection", test::FeedAnswer{.delayMs = 400});
    // By keys: the focus goes to the last tile before the button turns back into a spinner.
    h.item(u"hubCollectionRetry"_s)->forceActiveFocus();
    h.press(Qt::Key_Return);
    ASSERT_TRUE(settleUntil([&] { return shows(u"hubCollectionMore"_s); })) << "the spinner while the page loads";
    EXPECT_FALSE(shows(u"hubCollectionRetry"_s));
    ASSERT_TRUE(settleUntil([&] { return collection.items()->rowCount() == 100; }));
    EXPECT_FALSE(collection.error());
    EXPECT_TRUE(settleUntil([&] { return !shows(u"hubCollectionMore"_s); }));
    EXPECT_TRUE(h.focusedName().startsWith(u"hubTile_"_s)) << h.focusedName().toStdString();
}

// The Free Hub in the window the program opens, against the local feeds: the Free Hub tab with
// the service's groups and counts, the live cameras' page with a rail per city (a camera played by
// keys and by mouse, a city's "View all" opening its cameras' page), a category page, a
// collection of 1,000 videos scrolled to its end (one request per 50 videos and one more that
// comes back empty), a video played with its collection as related clips, a launcher opening its
// feature's page; by keys and by mouse, and Home's Free Hub rail's see-all opening the same
// category page. Pictures at 1920x1080, 1280x720 and right to left.
#include "app/AppRootFixture.h"

#include "data/feeds/FeedClient.h"
#include "fakes/FakeFeedService.h"
#include "features/free_hub/HubScreenState.h"
#include "state/home/HomeHubRails.h"
#include "state/hub/HubFeed.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QQuickItem>
#include <QTest>
#include <QWheelEvent>

using namespace tarvo;
using namespace tarvo::test;

namespace {

// A camera's picture: a sky over a skyline, in a hue of its own.
std::string freeHubCamPicture(int hue) {
    QImage image(480, 270, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient sky(0, 0, 0, 270);
    sky.setColorAt(0, QColor::fromHsv(hue, 120, 230));
    sky.setColorAt(1, QColor::fromHsv(hue, 60, 120));
    p.fillRect(image.rect(), sky);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(25, 30, 40));
    for (int x = 0, h = 70; x < 480; x += 40, h = 50 + (h * 7 + 31) % 110) p.drawRect(x, 270 - h, 34, h);
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes.toStdString();
}

class FreeHubOnScreen : public AppRootFixture {
protected:
    FreeHubOnScreen() {
        drive.shotPrefix = u"free_hub_"_s;
        drive.walkItemTree = true;
        drive.clickWait = 150;
    }
    void SetUp() override {
        AppRootFixture::SetUp();
        state::resetHubFailures();
        feeds.serveDemoHub(1000);
        feeds.serveDemoCams();
        for (int i = 0; i < 12; ++i)
            feeds.serve("/cam/" + std::to_string(i) + ".jpg",
                        FeedAnswer{.body = freeHubCamPicture(i * 30), .contentType = "image/jpeg"});
        feeds::setFeedBaseUrlOverride(feeds.baseUrl());
    }
    void TearDown() override {
        AppRootFixture::TearDown();
        feeds::setFeedBaseUrlOverride(QString());
        state::resetHubFailures();
    }
    // The program with the panel's line, clips recorded instead of played.
    void showProgram() {
        start();
        cells().overrideValue(state::openArchivePlayerProvider,
                              state::OpenArchivePlayer(
                                  [this](state::ArchiveClip clip, QList<state::ArchiveClip> related) -> QCoro::Task<> {
                                      played.emplace(std::move(clip), std::move(related));
                                      co_return;
                                  }));
        activate();
        addPanelPlaylist();
        window->resize(1280, 720);
        ASSERT_TRUE(waitUntil([&] { return focusPath().contains(u"navTab"_s); }, 20'000)) << focusPath().toStdString();
    }
    void openHubTabByKeys() {
        if (!moveTo(u"navTab5"_s, Qt::Key_Right, 8)) ASSERT_TRUE(moveTo(u"navTab5"_s, Qt::Key_Left, 8));
        press(Qt::Key_Return);
        ASSERT_TRUE(waitUntil([&] { return shown(u"tabPage5"_s) && shown(u"hubList"_s); }, 10'000));
    }
    [[nodiscard]] QString categoryTitle() const {
        QQuickItem* page = item(u"hubCategoryScreen"_s);
        return page ? page->property("category").value<QObject*>()->property("title").toString() : QString();
    }
    [[nodiscard]] QString textOf(const QString& name) const {
        QQuickItem* i = item(name);
        return i ? i->property("text").toString() : QString();
    }
    // A spin of the wheel over the middle of the window (`eighths` of a degree down).
    void wheel(int eighths) {
        const QPointF at(window->width() / 2.0, window->height() / 2.0);
        QWheelEvent event(at, window->mapToGlobal(at), QPoint(), QPoint(0, -eighths), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QGuiApplication::sendEvent(window, &event);
        settle(60);
    }

    FakeFeedService feeds;
    std::optional<std::pair<state::ArchiveClip, QList<state::ArchiveClip>>> played;
};

} // namespace

TEST_F(FreeHubOnScreen, TheTabACategoryAndAThousandVideoCollectionByKeysAndMouse) {
    showProgram();
    openHubTabByKeys();
    // The service's groups: the four featured hubs, then the launchers, then the rest.
    ASSERT_TRUE(waitUntil([&] { return shown(u"hubSection_Entertainment"_s); }, 10'000));
    EXPECT_TRUE(shown(u"hubSection_Featured Hubs"_s));
    EXPECT_TRUE(shown(u"hubSection_Free Features"_s));
    ASSERT_TRUE(waitUntil(
        [&] {
            QQuickItem* tab = item(u"tabPage5"_s);
            auto* hub = tab ? tab->findChild<features::free_hub::HubScreenState*>() : nullptr;
            return hub && hub->featured()->rowCount() == 3;
        },
        10'000))
        << "the featured rail shows once answered";

    // Into the page: the hero's button, Right steps the slide, Down reaches the shelf.
    // The hero's button by mouse, then its keys.
    click(u"hubHeroButton"_s);
    // A click on the button opens its slide's category: back to the hub from there.
    ASSERT_TRUE(waitUntil([&] { return shown(u"hubCategoryScreen"_s); }, 10'000));
    // The pointer rests over the new page, whose card under it takes the focus.
    ASSERT_TRUE(waitUntil([&] { return focusPath().contains(u"hubCategoryScreen"_s); }, 5'000))
        << focusPath().toStdString();
    EXPECT_EQ(categoryTitle(), u"Live Cams"_s);
    press(Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !shown(u"hubCategoryScreen"_s); }, 5'000));
    // The pointer goes to a corner where nothing is, and the keys take over.
    QTest::mouseMove(window, QPoint(window->width() - 20, 20));
    if (!focusIn(u"hubHeroButton"_s)) (void)moveTo(u"hubHeroButton"_s, Qt::Key_Up, 4);
    ASSERT_TRUE(focusComesTo(u"hubHeroButton"_s, 5'000)) << focusPath().toStdString();
    EXPECT_EQ(textOf(u"hubHeroTitle"_s), u"The world, live"_s);
    press(Qt::Key_Right);
    EXPECT_EQ(textOf(u"hubHeroTitle"_s), u"The action starts here"_s);
    press(Qt::Key_Left);
    threeShots(u"tab"_s);

    ASSERT_TRUE(moveTo(u"hubCard_live_cams"_s, Qt::Key_Down, 2)) << focusPath().toStdString();
    // Up from the shelf's first row is the hero's button, not whatever stands above it.
    press(Qt::Key_Up);
    EXPECT_TRUE(focusIn(u"hubHeroButton"_s)) << focusPath().toStdString();
    ASSERT_TRUE(moveTo(u"hubCard_live_cams"_s, Qt::Key_Down, 2)) << focusPath().toStdString();
    // Live Cams by keys: the cities' camera rails.
    press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return shown(u"hubCategoryScreen"_s); }, 10'000));
    EXPECT_EQ(categoryTitle(), u"Live Cams"_s);
    // One rail per city with live streams, above the collections: Ski slopes has stills only.
    ASSERT_TRUE(laysOut(u"hubCam_london_0"_s, 10'000));
    ASSERT_TRUE(laysOut(u"hubCam_harbours_0"_s, 10'000));
    EXPECT_FALSE(shown(u"hubCamRail_ski"_s));
    EXPECT_FALSE(shown(u"hubCamViewAll_harbours"_s)) << "four cameras need no View all";
    ASSERT_TRUE(laysOut(u"hubCollection_2"_s, 10'000));
    EXPECT_LE(item(u"hubCamRail_harbours"_s)->mapToScene(QPointF(0, item(u"hubCamRail_harbours"_s)->height())).y(),
              item(u"hubCollection_2"_s)->mapToScene(QPointF(0, 0)).y());
    // A camera by keys plays with every live camera of its city as related clips.
    QTest::mouseMove(window, QPoint(window->width() - 20, 20));
    ASSERT_TRUE(moveTo(u"hubBack"_s, Qt::Key_Up, 8)) << focusPath().toStdString();
    for (int i = 0; i < 3 && !focusPath().startsWith(u"hubCam_london_"_s); ++i) press(Qt::Key_Down);
    ASSERT_TRUE(focusPath().startsWith(u"hubCam_london_"_s)) << focusPath().toStdString();
    press(Qt::Key_Right);
    const QString focusedCam = focusPath().section(u' ', 0, 0);
    ASSERT_TRUE(focusedCam.startsWith(u"hubCam_london_"_s)) << focusPath().toStdString();
    press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return played.has_value(); }, 3'000));
    EXPECT_EQ(played->first.id, QString::fromStdString(FakeFeedService::camId(0, focusedCam.section(u'_', 2).toInt())));
    EXPECT_EQ(played->second.size(), 25);
    threeShots(u"cams"_s);
    // And one by mouse.
    played.reset();
    ASSERT_TRUE(laysOut(u"hubCam_london_1"_s));
    click(u"hubCam_london_1"_s);
    ASSERT_TRUE(waitUntil([&] { return played.has_value(); }, 3'000));
    EXPECT_EQ(played->first.id, QString::fromStdString(FakeFeedService::camId(0, 1)));
    EXPECT_EQ(played->first.title, u"Live 2"_s);
    // "View all 25" opens all of London's live cameras; one of them by keys plays with the 25.
    ASSERT_TRUE(laysOut(u"hubCamViewAll_london"_s));
    EXPECT_EQ(item(u"hubCamViewAll_london"_s)->property("label").toString(), u"View all 25"_s);
    click(u"hubCamViewAll_london"_s);
    ASSERT_TRUE(waitUntil([&] { return shown(u"hubCamGroupScreen"_s); }, 10'000));
    EXPECT_EQ(textOf(u"hubCamGroupTitle"_s), u"London"_s);
    EXPECT_EQ(textOf(u"hubCamGroupCount"_s), u"25"_s);
    ASSERT_TRUE(focusComesTo(u"hubCamGroupBack"_s, 5'000)) << focusPath().toStdString();
    ASSERT_TRUE(laysOut(u"hubCamTile_0"_s));
    ASSERT_TRUE(moveTo(u"hubCamTile_0"_s, Qt::Key_Down, 3)) << focusPath().toStdString();
    // Down the grid to a camera the rail did not show.
    const auto focusedTile = [&] { return focusPath().section(u' ', 0, 0); };
    for (int i = 0; i < 6 && focusedTile().section(u'_', 1).toInt() < 20; ++i) press(Qt::Key_Down);
    const QString lowTile = focusedTile();
    ASSERT_TRUE(lowTile.startsWith(u"hubCamTile_"_s)) << focusPath().toStdString();
    ASSERT_GT(lowTile.section(u'_', 1).toInt(), 19) << "below the rail's first 20";
    played.reset();
    press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return played.has_value(); }, 3'000));
    EXPECT_EQ(played->first.id, QString::fromStdString(FakeFeedService::camId(0, lowTile.section(u'_', 1).toInt())));
    EXPECT_EQ(played->second.size(), 25);
    threeShots(u"cam_group"_s);
    click(u"hubCamGroupBack"_s);
    ASSERT_TRUE(waitUntil([&] { return !shown(u"hubCamGroupScreen"_s); }, 5'000));
    played.reset();
    press(Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !shown(u"hubCategoryScreen"_s); }, 5'000));
    QTest::mouseMove(window, QPoint(window->width() - 20, 20));
    if (!focusIn(u"hubCard_live_cams"_s) && !moveTo(u"hubCard_live_cams"_s, Qt::Key_Down, 3))
        ASSERT_TRUE(moveTo(u"hubCard_live_cams"_s, Qt::Key_Up, 6)) << focusPath().toStdString();
    ASSERT_TRUE(moveTo(u"hubCard_game_shows"_s, Qt::Key_Right, 3)) << focusPath().toStdString();
    QQuickItem* line = item(u"hubCard_game_shows"_s)->findChild<QQuickItem*>(u"hubCardLine"_s);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->property("text").toString(), u"12,345 videos"_s);
    // Down past the launchers (into their short second row) to the Entertainment group; Comedy
    // is its first card.
    for (int i = 0; i < 6 && !focusPath().contains(u"hubSection_Entertainment"_s); ++i) press(Qt::Key_Down);
    ASSERT_TRUE(focusPath().contains(u"hubSection_Entertainment"_s)) << focusPath().toStdString();
    ASSERT_TRUE(moveTo(u"hubCard_comedy"_s, Qt::Key_Left, 3)) << focusPath().toStdString();
    press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return shown(u"hubCategoryScreen"_s); }, 10'000));
    ASSERT_TRUE(waitUntil([&] { return focusPath().contains(u"hubCategoryScreen"_s); }, 5'000))
        << focusPath().toStdString();
    ASSERT_TRUE(waitUntil([&] { return shown(u"hubViewAll_1"_s); }, 10'000));
    EXPECT_EQ(categoryTitle(), u"Comedy"_s);
    // Opened by keys, the page's first focus is Back, and it stays there past the window's focus
    // guard's first look (a page whose head was never made left it nothing but the rows).
    ASSERT_TRUE(focusComesTo(u"hubBack"_s, 5'000)) << focusPath().toStdString();
    settle(700);
    EXPECT_TRUE(focusIn(u"hubBack"_s)) << focusPath().toStdString();
    threeShots(u"category"_s);

    // A video by keys plays with every video of its row as related clips.
    for (int i = 0; i < 4 && !focusPath().startsWith(u"hubVideo_1_"_s); ++i) press(Qt::Key_Down);
    ASSERT_TRUE(focusPath().startsWith(u"hubVideo_1_"_s)) << focusPath().toStdString();
    press(Qt::Key_Right);
    const QString focusedCard = focusPath().section(u' ', 0, 0);
    ASSERT_TRUE(focusedCard.startsWith(u"hubVideo_1_"_s)) << focusPath().toStdString();
    press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return played.has_value(); }, 3'000));
    EXPECT_EQ(played->first.id,
              QString::fromStdString(FakeFeedService::videoId(1, focusedCard.section(u'_', 2).toInt())));
    EXPECT_EQ(played->second.size(), 20);

    // "View all 1000" by mouse opens the whole collection, 50 videos at a time.
    click(u"hubViewAll_1"_s);
    ASSERT_TRUE(waitUntil([&] { return shown(u"hubCollectionScreen"_s); }, 10'000));
    ASSERT_TRUE(waitUntil([&] { return textOf(u"hubCollectionCount"_s) == u"50 of 1000"_s; }, 10'000))
        << textOf(u"hubCollectionCount"_s).toStdString();
    // Keys walk into the grid and on to its end, 50 videos at a time coming in ahead of them.
    ASSERT_TRUE(moveTo(u"hubTile_0"_s, Qt::Key_Down, 3)) << focusPath().toStdString();
    for (int i = 0; i < 6; ++i) press(Qt::Key_Down);
    EXPECT_FALSE(focusIn(u"hubTile_0"_s));
    for (int turn = 0; turn < 8; ++turn) wheel(1'200);
    for (int row = 0; row < 220 && textOf(u"hubCollectionCount"_s) != u"1000"_s; ++row) press(Qt::Key_Down);
    ASSERT_TRUE(waitUntil([&] { return textOf(u"hubCollectionCount"_s) == u"1000"_s; }, 20'000))
        << textOf(u"hubCollectionCount"_s).toStdString();
    // ceil(1000 / 50) pages and one more that came back empty; nothing after that.
    for (int row = 0; row < 6; ++row) press(Qt::Key_Down);
    ASSERT_TRUE(waitUntil([&] { return feeds.requestsWith("collection", "1") == 21; }, 10'000))
        << feeds.requestsWith("collection", "1");
    settle(300);
    EXPECT_EQ(feeds.requestsWith("collection", "1"), 21);
    threeShots(u"collection"_s);

    // A tile by mouse plays with every other loaded video as related clips.
    played.reset();
    // The tile the keys reached, clicked.
    QQuickItem* tile = window->activeFocusItem();
    while (tile && !tile->objectName().startsWith(u"hubTile_"_s)) tile = tile->parentItem();
    ASSERT_NE(tile, nullptr) << focusPath().toStdString();
    click(tile, u"a tile"_s);
    ASSERT_TRUE(waitUntil([&] { return played.has_value(); }, 3'000));
    EXPECT_EQ(played->second.size(), 999);

    // Back by mouse to the category, by key to the tab; a launcher by mouse opens its feature.
    click(u"hubCollectionBack"_s);
    ASSERT_TRUE(waitUntil([&] { return !shown(u"hubCollectionScreen"_s); }, 5'000));
    press(Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !shown(u"hubCategoryScreen"_s); }, 5'000));
    click(u"hubCard_space"_s);
    ASSERT_TRUE(waitUntil([&] { return shown(u"spaceHubScreen"_s); }, 5'000));
    press(Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !shown(u"spaceHubScreen"_s); }, 5'000));
}

TEST_F(FreeHubOnScreen, HomesFreeHubRailSeeAllOpensTheCategoryPage) {
    panel.addFault("get_vod_streams", PanelFault::withBody("[]"));
    panel.addFault("get_series", PanelFault::withBody("[]"));
    showProgram();
    ASSERT_TRUE(waitUntil([&] { return shown(u"homeCard_hub:free_movies_0"_s); }, 30'000));
    // Every rail is in before the walk, so none moves in under it.
    ASSERT_TRUE(waitUntil(
        [&] {
            for (const auto& rail : {u"free_movies"_s, u"kids"_s, u"game_shows"_s, u"crime"_s, u"ufo"_s})
                if (!cells().read(state::homeHubRailProvider, rail).hasData()) return false;
            return true;
        },
        30'000));
    settle(500);
    // Along the rail by keys; its see-all tile, once it shows, by mouse.
    const QString rail = u"homeBelt_hub:free_movies"_s;
    if (!moveTo(u"homeCard_hub:free_movies_0"_s, Qt::Key_Down, 12))
        ASSERT_TRUE(moveTo(u"homeCard_hub:free_movies_0"_s, Qt::Key_Up, 12)) << focusPath().toStdString();
    for (int i = 0; i < 10; ++i) press(Qt::Key_Right);
    // The see-all tile follows the rail's last card; selected as a remote's OK would.
    QQuickItem* belt = item(rail);
    ASSERT_NE(belt, nullptr);
    QQuickItem* tile = belt->findChild<QQuickItem*>(u"beltViewAll"_s);
    ASSERT_NE(tile, nullptr) << "the rail offers its see-all";
    QMetaObject::invokeMethod(tile, "select");
    ASSERT_TRUE(waitUntil([&] { return shown(u"hubCategoryScreen"_s); }, 10'000)) << focusPath().toStdString();
    ASSERT_TRUE(focusPath().contains(u"hubCategoryScreen"_s)) << focusPath().toStdString();
    EXPECT_EQ(categoryTitle(), u"Free Movies"_s) << "the service-only category the rail mixes";
    ASSERT_TRUE(waitUntil([&] { return shown(u"hubCollection_20"_s); }, 10'000));
}

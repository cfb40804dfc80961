// The shorts reel in the window the program opens, opened the way a short-clip card opens it, on
// a stand-in for the web view's page: keys and the wheel step through the clips, OK and a tap
// pause and play, the arrows never move focus off the reel, and Escape leaves it. Pictures at
// 1920x1080 and 1280x720.
#include "app/AppRootFixture.h"
#include "app/shorts/ShortsPlayerState.h"
#include "state/home/ShortClipCells.h"
#include "youtube_player/FakeYoutubeHost.h"
#include "youtube_player/YoutubePlayerController.h"

#include <QBuffer>
#include <QDir>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QNetworkDiskCache>
#include <QPainter>
#include <QStandardPaths>

using namespace tarvo;
using namespace tarvo::test;
using tarvo::app::ShortsPlayerState;

namespace {

class ShortsOnScreen : public AppRootFixture {
protected:
    ShortsOnScreen() {
        drive.shotPrefix = u"shorts_reel_"_s;
        drive.keyWait = 80;
        drive.shotWait = 400;
    }
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X display; ctest runs this under xvfb-run";
        // Stills go to a closed loopback port: nothing leaves the machine.
        youtube::setYoutubeThumbnailHost(u"127.0.0.1"_s);
        AppRootFixture::SetUp();
        for (const char* id : {"shortAAAA01", "shortBBBB02", "shortCCCC03"}) seedStill(QString::fromLatin1(id));
    }
    // Puts a still for the clip into the artwork loader's disk cache, where the backdrop finds
    // it without asking the network.
    static void seedStill(const QString& id) {
        QNetworkDiskCache cache;
        cache.setCacheDirectory(QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + u"/artwork"_s);
        QImage still(360, 640, QImage::Format_RGB32);
        QPainter painter(&still);
        QLinearGradient sky(0, 0, 360, 640);
        sky.setColorAt(0, QColor::fromHsv(int(qHash(id) % 360), 200, 230));
        sky.setColorAt(1, QColor::fromHsv(int((qHash(id) + 140) % 360), 220, 120));
        painter.fillRect(still.rect(), sky);
        painter.setBrush(QColor(250, 240, 200));
        painter.drawEllipse(QPoint(180, 220), 70, 70);
        painter.end();
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        still.save(&buffer, "JPG");
        QNetworkCacheMetaData meta;
        meta.setUrl(QUrl(u"https://127.0.0.1/vi/"_s + id + u"/oardefault.jpg"_s));
        meta.setRawHeaders({{"Content-Type", "image/jpeg"}, {"Cache-Control", "max-age=86400"}});
        meta.setLastModified(QDateTime::currentDateTimeUtc().addDays(-1));
        meta.setExpirationDate(QDateTime::currentDateTimeUtc().addDays(1));
        meta.setSaveToDisk(true);
        QNetworkCacheMetaData::AttributesMap attributes;
        attributes.insert(QNetworkRequest::HttpStatusCodeAttribute, 200);
        meta.setAttributes(attributes);
        QIODevice* device = cache.prepare(meta);
        ASSERT_NE(device, nullptr);
        device->write(bytes);
        cache.insert(device);
    }
    void TearDown() override {
        AppRootFixture::TearDown();
        youtube::setYoutubeThumbnailHost(u"i.ytimg.com"_s);
    }
    [[nodiscard]] ShortsPlayerState* reel() const {
        QQuickItem* page = item(u"shortsPlayerScreen"_s);
        return page ? page->property("reel").value<ShortsPlayerState*>() : nullptr;
    }
    [[nodiscard]] QString text(const QString& name) const {
        QQuickItem* i = item(name);
        return i ? i->property("text").toString() : QString();
    }
    [[nodiscard]] bool veiled() const {
        QQuickItem* veil = item(u"shortsPausedVeil"_s);
        return veil && veil->isVisible();
    }
    [[nodiscard]] bool scripted(const QString& part) const {
        return hosts.last && hosts.last->scripts.join(u'\n').contains(part);
    }
    // `turns` wheel turns sent at once (one spin of the wheel, however busy the machine), then a settle.
    void spin(int angleDeltaY, int turns = 1) {
        const QPointF at(window->width() / 2.0, window->height() / 2.0);
        for (int i = 0; i < turns; ++i) {
            QWheelEvent event(at, window->mapToGlobal(at), QPoint(), QPoint(0, angleDeltaY), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QGuiApplication::sendEvent(window, &event);
        }
        settle(drive.keyWait);
    }

    FakeHostFactory hosts;
    QObject context;
    std::optional<QCoro::Task<>> opening;
};

} // namespace

TEST_F(ShortsOnScreen, StepsPausesKeepsFocusAndLeavesByEscape) {
    start();
    activate();
    addPanelPlaylist();
    // The tabs first: the scaffold holds them back while Home loads, and their late first focus
    // would otherwise land over the reel.
    ASSERT_TRUE(waitUntil([&] { return focusPath().contains(u"navTab"_s); }, 30'000)) << focusPath().toStdString();
    settle(500);
    window->resize(1920, 1080);
    const QList<ShortClip> clips{
        {u"shortAAAA01"_s, u"Morning run #fitness #shorts"_s, u"Trail Club"_s},
        {u"shortBBBB02"_s, u"How to fold a paper crane in 30 seconds"_s, u"Paper Hands"_s},
        {u"shortCCCC03"_s, u"#cats"_s, u"Whiskers Daily"_s},
    };
    opening.emplace(cells().read(state::openShortsProvider)(clips, 1));
    ASSERT_TRUE(waitUntil([&] { return reel() != nullptr && hosts.last != nullptr; }, 10'000));
    ASSERT_TRUE(waitUntil([&] { return focusIn(u"shortsReel"_s); }, 5'000)) << focusPath().toStdString();
    // The page says it is ready and playing.
    hosts.last->post(u"{\"playerId\":\"%1\",\"Ready\":null,\"StateChange\":1}"_s.arg(
        youtube::YoutubePlayerController::playerIdFor(u"shortBBBB02"_s)));
    ASSERT_TRUE(waitUntil([&] { return reel()->playing() && !veiled(); }, 5'000));
    EXPECT_EQ(text(u"shortsPosition"_s), u"2 / 3"_s);
    EXPECT_EQ(text(u"shortsHint"_s), ShortsPlayerState::kHintMiddle);
    shots(u"playing"_s);

    // Left and right are swallowed; down steps to the last clip and the page loads it.
    press(Qt::Key_Left);
    press(Qt::Key_Right);
    press(Qt::Key_Down);
    EXPECT_TRUE(focusComesTo(u"shortsReel"_s)) << focusPath().toStdString();
    EXPECT_EQ(text(u"shortsPosition"_s), u"3 / 3"_s);
    EXPECT_EQ(text(u"shortsHint"_s), ShortsPlayerState::kHintLast);
    EXPECT_TRUE(waitUntil([&] { return scripted(u"shortCCCC03"_s); }, 3'000));
    press(Qt::Key_Down);
    EXPECT_EQ(reel()->index(), 2);

    // OK pauses and shows the veil; a tap on the video plays again.
    press(Qt::Key_Return);
    EXPECT_TRUE(veiled());
    EXPECT_TRUE(waitUntil([&] { return scripted(u"pauseVideo"_s); }, 3'000));
    window->resize(1280, 720);
    settle(drive.shotWait);
    shot(u"paused_1280"_s);
    window->resize(1920, 1080);
    settle(drive.shotWait);
    shot(u"paused_1920"_s);
    click(u"shortsTapArea"_s);
    EXPECT_FALSE(veiled());
    EXPECT_TRUE(focusComesTo(u"shortsReel"_s)) << focusPath().toStdString();

    // A wheel spin up steps back once; after a pause the next turn steps again.
    spin(120, 3);
    EXPECT_EQ(text(u"shortsPosition"_s), u"2 / 3"_s);
    settle(400);
    spin(120);
    EXPECT_EQ(text(u"shortsPosition"_s), u"1 / 3"_s);
    EXPECT_TRUE(focusComesTo(u"shortsReel"_s)) << focusPath().toStdString();

    // The controller and its host are deleted once the close is done: note the disposal as it
    // happens instead of reading the host afterwards.
    bool disposed = false;
    hosts.last->onDispose = [&disposed] { disposed = true; };
    press(Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return !shown(u"shortsPlayerScreen"_s); }, 5'000)) << "Escape did not leave the reel";
    EXPECT_TRUE(waitUntil([&] { return disposed; }, 5'000)) << "the player was not closed";
}

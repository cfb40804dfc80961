#include "ArtworkCacheDir.h"
#include "support/Async.h"
#include "support/FakeClock.h"
#include "support/FakeHttpServer.h"

#include "widgets/artwork/ArtworkCache.h"
#include "widgets/artwork/ArtworkImageProvider.h"
#include "widgets/artwork/ArtworkLoader.h"
#include "widgets/artwork/ArtworkState.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QNetworkAccessManager>
#include <QQuickTextureFactory>

#include <memory>

using namespace tarvo::ui;
using tarvo::test::FakeHttpServer;
using tarvo::test::FakeResponse;
using tarvo::test::ScopedFakeClock;
using tarvo::test::waitUntil;

namespace {

std::string pngOfWidth(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(QColor(30, 90, 200));
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes.toStdString();
}

FakeResponse png(int w, int h) {
    FakeResponse r;
    r.body = pngOfWidth(w, h);
    r.contentType = "image/png";
    return r;
}

// Plays the image element: loads whatever the state shows through the provider and reports
// each failure back, as the QML Image does through its status.
class ImageElement : public QObject {
public:
    // The signal is connected before the first load, so a source the state already has is picked
    // up and later changes are followed.
    explicit ImageElement(ArtworkState& state) : m_state(state) {
        connect(&state, &ArtworkState::sourceChanged, this, [this] { load(); });
        load();
    }

    // Counts only answers that carry an error, while settled counts every answer.
    int failures{0};
    int settled{0};
    QImage shown;

private:
    void load() {
        const QString src = m_state.source();
        const QString prefix = QStringLiteral("image://artwork/");
        // An empty source, as for a dead address or an adult item, ends here without a request.
        if (!src.startsWith(prefix)) return;
        QQuickImageResponse* r = m_provider.requestImageResponse(src.mid(prefix.size()), {});
        connect(r, &QQuickImageResponse::finished, this, [this, r] {
            ++settled;
            if (!r->errorString().isEmpty()) {
                // Counted before the state is told, because loadFailed() may change the source at
                // once and so enter load() again from inside this handler.
                ++failures;
                m_state.loadFailed();
            } else {
                // The caller owns the factory it gets from a response, so it is released here once
                // the image has been taken.
                std::unique_ptr<QQuickTextureFactory> f(r->textureFactory());
                shown = f ? f->image() : QImage();
            }
            // The response is still emitting its signal here, so it may only be deleted once
            // control is back in the event loop.
            r->deleteLater();
        });
    }

    // Held by reference, so the state must outlive the element; the tests declare the state first,
    // which destroys it last.
    ArtworkState& m_state;
    ArtworkImageProvider m_provider;
};

class ArtworkLoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Bodies kept from an earlier test would answer without a request and spoil the hit
        // counts.
        ArtworkLoader::instance(tarvo::test::artworkCacheDir()).forgetKeptBodies();
        ArtworkState::setDeviceFacts(8000, false, 3);
        clearDeadArtworkCache();
        SoftwareImageCache::instance().clear();
    }
    void TearDown() override {
        ArtworkState::resetDeviceFacts();
        // The shared loader keeps its connections open; the server would wait them out.
        ArtworkLoader::instance().network()->clearConnectionCache();
        // Gives the closed connections a turn of the event loop before the server is stopped.
        QCoreApplication::processEvents();
        server.stop();
    }

    FakeHttpServer server;
};

} // namespace

TEST_F(ArtworkLoaderTest, FailingAddressGetsFourLoaderTriesOneFallbackThenNone) {
    // Retry delays run on this clock, so they elapse only through advance(), while the network
    // answers in real time and needs waitUntil.
    ScopedFakeClock clock;
    server.route("/dead.jpg", FakeResponse::text("gone", 404));
    const QString url = server.url(QStringLiteral("/dead.jpg")).toString();
    ArtworkState state;
    ImageElement element(state);
    state.setUrl(url);
    ASSERT_TRUE(waitUntil([&] { return element.failures == 1; }));
    EXPECT_EQ(server.hits("/dead.jpg"), 1);

    // The element reports the same failure again and again (rebuilds): still one retry.
    for (int i = 0; i < 10; ++i) state.loadFailed();
    // The first retry is due at exactly 500 ms: nothing is sent at 499, and the next millisecond
    // sends it.
    clock->advance(499);
    EXPECT_EQ(server.hits("/dead.jpg"), 1);
    clock->advance(1);
    ASSERT_TRUE(waitUntil([&] { return element.failures == 2; }));
    EXPECT_EQ(server.hits("/dead.jpg"), 2);

    // Each wait is 500 ms longer than the one before, and the next starts only after the failure
    // has been seen, so the clock must not be advanced earlier.
    clock->advance(1000);
    ASSERT_TRUE(waitUntil([&] { return element.failures == 3; }));
    clock->advance(1500);
    // Fourth loader try fails, then the fallback decoder asks once and marks it dead.
    ASSERT_TRUE(waitUntil([&] { return element.failures == 5; }));
    // Four loader tries and one fallback request make five hits, the same as the five failures the
    // element counted.
    EXPECT_EQ(server.hits("/dead.jpg"), 5);
    EXPECT_TRUE(isArtworkDead(url));

    // A minute is far beyond any retry delay, so neither a late retry nor a dead mark that expires
    // by then would go unnoticed.
    clock->advance(60'000);
    ArtworkState later;
    ImageElement laterElement(later);
    later.setUrl(url);
    EXPECT_TRUE(later.source().isEmpty());
    QCoreApplication::processEvents();
    EXPECT_EQ(server.hits("/dead.jpg"), 5);

    clearDeadArtworkCache();
    // Clearing the dead set sends nothing by itself; the rebuild makes the state look at its
    // address again, which gives the sixth hit.
    later.rebuild();
    ASSERT_TRUE(waitUntil([&] { return server.hits("/dead.jpg") == 6; }));
}

TEST_F(ArtworkLoaderTest, LowMemoryDeviceRetriesOnce) {
    ScopedFakeClock clock;
    // These facts allow one retry instead of three.
    ArtworkState::setDeviceFacts(1200, true, 1);
    server.route("/bad.jpg", FakeResponse::text("nope", 500));
    ArtworkState state;
    ImageElement element(state);
    state.setUrl(server.url(QStringLiteral("/bad.jpg")).toString());
    ASSERT_TRUE(waitUntil([&] { return element.failures == 1; }));
    clock->advance(500);
    // The retry fails as the second failure and leads straight to the fallback, whose failure is
    // the third, with no further clock step between them.
    ASSERT_TRUE(waitUntil([&] { return element.failures == 3; }));
    EXPECT_EQ(server.hits("/bad.jpg"), 3); // two loader tries and the fallback
}

TEST_F(ArtworkLoaderTest, AdultItemMakesNoRequest) {
    server.route("/poster.png", png(400, 600));
    ArtworkState state;
    ImageElement element(state);
    // The flag is set before the address, so there is no moment at which the state could offer a
    // source to load.
    state.setAdult(true);
    state.setUrl(server.url(QStringLiteral("/poster.png")).toString());
    EXPECT_TRUE(state.source().isEmpty());
    QCoreApplication::processEvents();
    EXPECT_EQ(server.totalHits(), 0);
}

TEST_F(ArtworkLoaderTest, DecodesScaledToTheDecodeWidth) {
    server.route("/big.png", png(800, 1200));
    ArtworkState state;
    ImageElement element(state);
    state.setUrl(server.url(QStringLiteral("/big.png")).toString());
    ASSERT_TRUE(waitUntil([&] { return !element.shown.isNull(); }));
    // The height follows the picture's proportions: 1200 * 360 / 800 = 540.
    EXPECT_EQ(element.shown.size(), QSize(360, 540));
    EXPECT_EQ(element.failures, 0);

    // A device that holds fewer images decodes posters at 220.
    ArtworkState::setDeviceFacts(2000, true, 3);
    ArtworkState small;
    ImageElement smallElement(small);
    small.setUrl(server.url(QStringLiteral("/big.png")).toString());
    ASSERT_TRUE(waitUntil([&] { return !smallElement.shown.isNull(); }));
    EXPECT_EQ(smallElement.shown.width(), 220);
}

TEST_F(ArtworkLoaderTest, FallbackDecoderCachesPerAddressAndWidth) {
    server.route("/odd.png", png(500, 500));
    const QString url = server.url(QStringLiteral("/odd.png")).toString();
    auto& loader = ArtworkLoader::instance();
    QObject ctx;
    int done = 0;
    QImage at360, at220, again;
    // Each load is awaited before the next starts, so a repeat can only be served by what was
    // stored, not by joining a download still under way.
    loader.loadSoftware(url, 360, &ctx, [&](QImage i) {
        at360 = i;
        ++done;
    });
    ASSERT_TRUE(waitUntil([&] { return done == 1; }));
    loader.loadSoftware(url, 220, &ctx, [&](QImage i) {
        at220 = i;
        ++done;
    });
    ASSERT_TRUE(waitUntil([&] { return done == 2; }));
    loader.loadSoftware(url, 360, &ctx, [&](QImage i) {
        again = i;
        ++done;
    });
    ASSERT_TRUE(waitUntil([&] { return done == 3; }));
    EXPECT_EQ(at360.width(), 360);
    EXPECT_EQ(at220.width(), 220);
    EXPECT_EQ(again.width(), 360);
    EXPECT_EQ(SoftwareImageCache::instance().size(), 2);
    // The two widths are fetched separately on this path, one request each, and only the same
    // address and width together count as a repeat.
    EXPECT_EQ(server.hits("/odd.png"), 2); // the repeat came from memory
}

// Belts and grids often show one poster on several tiles at once: it is downloaded once, and a
// later asker (another width) is served from what was kept.
TEST_F(ArtworkLoaderTest, APosterAskedForByManyTilesIsDownloadedOnce) {
    server.route("/shared.png", png(500, 750));
    const QString url = server.url(QStringLiteral("/shared.png")).toString();
    auto& loader = ArtworkLoader::instance();
    QObject ctx;
    QList<int> widths;
    // All six calls are made before the event loop runs again, so no answer can arrive between
    // them and they have to share one download.
    for (int i = 0; i < 6; ++i) loader.loadCached(url, 360, &ctx, [&](QImage img) { widths << img.width(); });
    ASSERT_TRUE(waitUntil([&] { return widths.size() == 6; }));
    loader.loadCached(url, 220, &ctx, [&](QImage img) { widths << img.width(); });
    ASSERT_TRUE(waitUntil([&] { return widths.size() == 7; }));
    EXPECT_EQ(widths, (QList<int>{360, 360, 360, 360, 360, 360, 220}));
    // The 220 picture is decoded from the body already kept, so a new width costs no second
    // request.
    EXPECT_EQ(server.hits("/shared.png"), 1);

    // An asker that went before the answer came is left out; the others still get theirs.
    server.route("/other.png", png(400, 600));
    const QString other = server.url(QStringLiteral("/other.png")).toString();
    int served = 0;
    {
        // The context object dies at the end of this block, before the event loop can deliver an
        // answer, and its callback must die with it.
        QObject gone;
        loader.loadCached(other, 360, &gone, [&](QImage) { ADD_FAILURE() << "an asker that went was answered"; });
    }
    loader.loadCached(other, 360, &ctx, [&](QImage img) { served += img.isNull() ? 0 : 1; });
    ASSERT_TRUE(waitUntil([&] { return served == 1; }));
    // The remaining asker needs no request of its own, although the one who started the download
    // has gone.
    EXPECT_EQ(server.hits("/other.png"), 1);
}

TEST_F(ArtworkLoaderTest, UndecodableBytesMarkTheAddressDead) {
    FakeResponse junk = FakeResponse::text("definitely not an image");
    // The label claims a picture, so the failure has to come from decoding the bytes and not from
    // the content type.
    junk.contentType = "image/jpeg";
    server.route("/junk.jpg", junk);
    const QString url = server.url(QStringLiteral("/junk.jpg")).toString();
    QObject ctx;
    bool finished = false;
    QImage got;
    ArtworkLoader::instance().loadSoftware(url, 360, &ctx, [&](QImage i) {
        got = i;
        finished = true;
    });
    ASSERT_TRUE(waitUntil([&] { return finished; }));
    // The callback runs on failure too, with a null image, so a caller is never left waiting.
    EXPECT_TRUE(got.isNull());
    EXPECT_TRUE(isArtworkDead(url));
}

TEST_F(ArtworkLoaderTest, SlowAddressTimesOutAfter8sAndIsDead) {
    ScopedFakeClock clock;
    FakeResponse slow = png(10, 10);
    // The server holds its headers for four real seconds, long enough for the fake clock to reach
    // the timeout before an answer comes.
    slow.delayBeforeHeadersMs = 4000;
    server.route("/slow.png", slow);
    const QString url = server.url(QStringLiteral("/slow.png")).toString();
    QObject ctx;
    bool finished = false;
    ArtworkLoader::instance().loadSoftware(url, 360, &ctx, [&](QImage) { finished = true; });
    // The request has to be on its way before the clock moves, or the advance would not count
    // towards its timeout.
    ASSERT_TRUE(waitUntil([&] { return server.hits("/slow.png") == 1; }));
    // One millisecond short of eight seconds the load is still open; the next one ends it.
    clock->advance(7999);
    EXPECT_FALSE(finished);
    clock->advance(1);
    ASSERT_TRUE(waitUntil([&] { return finished; }));
    EXPECT_TRUE(isArtworkDead(url));
    server.stop();
}

namespace {

struct SizeCapCase {
    const char* name;
    qint64 totalBytes;
    bool chunked; // no Content-Length: only the bytes read can tell
    bool shown;
};

// Makes GoogleTest print the case by name instead of dumping the bytes of the struct.
void PrintTo(const SizeCapCase& c, std::ostream* os) { *os << c.name; }

// Takes the server and the resets from the loader fixture and adds the case as a parameter.
class ArtworkSizeCap : public ArtworkLoaderTest, public ::testing::WithParamInterface<SizeCapCase> {};

} // namespace

TEST_P(ArtworkSizeCap, AnswersBeyondTheCapAreCutOffAndDrawNothing) {
    const auto& c = GetParam();
    // A small picture padded with bytes a decoder skips: it decodes fine whatever its length.
    FakeResponse r = png(40, 40);
    // The body ends up exactly as long as the case asks, so the limit is tested to the byte: the
    // cap itself passes and one byte more does not.
    r.body.resize(static_cast<size_t>(c.totalBytes), '\0');
    r.chunked = c.chunked;
    r.chunkSize = 256 * 1024;
    server.route("/padded.png", r);
    const QString url = server.url(QStringLiteral("/padded.png")).toString();
    QObject ctx;
    bool finished = false;
    QImage got;
    ArtworkLoader::instance().loadSoftware(url, 360, &ctx, [&](QImage i) {
        got = i;
        finished = true;
    });
    // These bodies are large, so the wait is given more room than in the other tests.
    ASSERT_TRUE(waitUntil([&] { return finished; }, 15000));
    EXPECT_EQ(!got.isNull(), c.shown);
    // An answer that was cut off also marks its address dead, so it is not fetched again; a
    // picture at the cap leaves no mark.
    EXPECT_EQ(isArtworkDead(url), !c.shown);
}

INSTANTIATE_TEST_SUITE_P(
    Downloads, ArtworkSizeCap,
    ::testing::Values(SizeCapCase{"AtTheCap", ArtworkLoader::kMaxDownloadBytes, false, true},
                      SizeCapCase{"AtTheCapChunked", ArtworkLoader::kMaxDownloadBytes, true, true},
                      SizeCapCase{"AnnouncedLengthOverTheCap", ArtworkLoader::kMaxDownloadBytes + 1, false, false},
                      SizeCapCase{"ChunkedOverTheCap", ArtworkLoader::kMaxDownloadBytes + 1, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ArtworkDecode, FullSizeDecodeOverTheBudgetIsRefusedAndAScaledOneIsNot) {
    struct Case {
        int side;
        int width; // 0: full size
        bool decoded;
    };
    // 4000² and 4200² as RGB32 are 61 and 67.3 MiB; decoding scaled builds only the scaled picture.
    for (const Case c : {Case{4000, 0, true}, Case{4200, 0, false}, Case{4200, 360, true}}) {
        SCOPED_TRACE(testing::Message() << c.side << " at " << c.width);
        // A width of 0 asks for full size, which is the only case here where the side length
        // decides whether the decode is allowed.
        const QImage img = ArtworkLoader::decodeScaled(QByteArray::fromStdString(pngOfWidth(c.side, c.side)), c.width);
        EXPECT_EQ(!img.isNull(), c.decoded);
        if (c.decoded) {
            EXPECT_EQ(img.width(), c.width > 0 ? c.width : c.side);
            // The size before scaling stays readable from the result: the 4200 picture decoded at
            // 360 still reports 4200x4200.
            EXPECT_EQ(ArtworkLoader::sourceSize(img), QSize(c.side, c.side));
        }
    }
}

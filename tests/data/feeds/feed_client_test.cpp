// The one client of the free features' feeds against a loopback server: what counts as an
// answer, the caps that keep a feed from filling memory, the charset, XML with entities refused.
#include "data/feeds/FeedClient.h"

#include "support/Async.h"
#include "support/FakeClock.h"
#include "support/FakeHttpServer.h"

#include <gtest/gtest.h>

#include <QNetworkAccessManager>

using namespace tarvo;
using namespace tarvo::feeds;
using tarvo::test::FakeHttpServer;
using tarvo::test::FakeResponse;
using namespace Qt::StringLiterals;

namespace {

// The kind of error a fetch ended with, or none when it gave an answer. Caught inside a task of
// its own: a task that throws never ends the nested loop of QCoro::waitFor.
template <typename T>
QCoro::Task<std::optional<FeedError::Kind>> caught(QCoro::Task<T> task) {
    // Another exception type is not caught here and would leave this task throwing, the case that
    // waitFor cannot end.
    try {
        (void)co_await std::move(task);
    } catch (const FeedError& e) {
        co_return e.kind();
    }
    co_return std::nullopt;
}
template <typename T>
std::optional<FeedError::Kind> failureOf(QCoro::Task<T>&& task) {
    return test::await(caught(std::move(task)));
}

class FeedClientTest : public ::testing::Test {
protected:
    // The limit of 20'000 ms is the amount the hanging test moves its clock by, so both have to
    // change together.
    FeedRequest at(const std::string& path, qint64 limit = kJsonFeedLimit) {
        return {.url = server.url(QString::fromStdString(path)), .timeLimitMs = 20'000, .sizeLimit = limit};
    }
    // Members are destroyed in reverse order, so the network manager goes before the server it
    // talks to.
    FakeHttpServer server;
    QNetworkAccessManager network;
};

} // namespace

TEST_F(FeedClientTest, OnlyAStatusOf200WithTheExpectedShapeIsAnAnswer) {
    server.route("/ok", FakeResponse::json(R"({"a":1})"));
    server.route("/array", FakeResponse::json("[1,2]"));
    server.route("/garbage", FakeResponse::text("\x01 not json {"));
    server.route("/missing", FakeResponse::json("{}", 404));
    // A 204 is a success in HTTP, yet it ends as a status error like the 404, although both routes
    // were given valid JSON.
    server.route("/moved", FakeResponse::json("{}", 204));
    EXPECT_EQ(test::await(fetchFeedObject(network, at("/ok"))).value(u"a"_s).toInt(), 1);
    const std::vector<std::pair<std::string, FeedError::Kind>> cases{{"/array", FeedError::Kind::shape},
                                                                     {"/garbage", FeedError::Kind::shape},
                                                                     {"/missing", FeedError::Kind::status},
                                                                     {"/moved", FeedError::Kind::status}};
    for (const auto& [path, kind] : cases) EXPECT_EQ(failureOf(fetchFeedObject(network, at(path))), kind) << path;
    // Has to come last, as the cases above need the server. The path that answered before now
    // fails as a network error, not as a status.
    server.stop();
    EXPECT_EQ(failureOf(fetchFeedObject(network, at("/ok"))), FeedError::Kind::network);
}

TEST_F(FeedClientTest, TheUserAgentIsSentUnlessTheFeedIsAskedWithout) {
    server.route("/ua", FakeResponse::json("{}"));
    (void)test::await(fetchFeedObject(network, at("/ua")));
    FeedRequest bare = at("/ua");
    bare.userAgent = false;
    (void)test::await(fetchFeedObject(network, bare));
    const auto seen = server.requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].header("user-agent"), "TarvoTVPro/1.0");
    // This only rules out the app's own name; the network library may still send one of its own.
    EXPECT_NE(seen[1].header("user-agent"), "TarvoTVPro/1.0");
}

TEST_F(FeedClientTest, ABodyOverItsCapEndsTheRequestAnnouncedOrNot) {
    FakeResponse announced;
    // 3 << 20 is 3 MiB, three times the 1 MiB cap used below and still under the 4 MiB cap of the
    // last check.
    announced.fillBytes = 3 << 20;
    server.route("/big", announced);
    // A chunked answer carries no Content-Length, so its size cannot be known from the headers and
    // the cap has to be applied while bytes arrive.
    FakeResponse streamed = announced;
    streamed.chunked = true;
    server.route("/big-chunked", streamed);
    for (const char* path : {"/big", "/big-chunked"})
        EXPECT_EQ(failureOf(fetchFeedBody(network, at(path, 1 << 20))), FeedError::Kind::tooBig) << path;
    EXPECT_EQ(test::await(fetchFeedBody(network, at("/big", 4 << 20))).size(), 3 << 20) << "within its cap it is read";
}

TEST_F(FeedClientTest, ARequestThatHangsEndsAtItsTimeLimit) {
    // Declared first so that it is in place before the fetch starts and is destroyed after it.
    test::ScopedFakeClock clock;
    FakeResponse hang = FakeResponse::json("{}");
    hang.delayBeforeHeadersMs = 600'000;
    server.route("/hang", hang);
    std::optional<FeedError::Kind> kind;
    // Kept apart from kind so that a fetch that answers also ends the wait; the test then fails on
    // the kind comparison instead of the wait.
    bool ended = false;
    // The fetch waits on the clock; the test moves it past the limit while the fetch waits.
    auto body = [&]() -> QCoro::Task<> {
        try {
            auto asking = fetchFeedObject(network, at("/hang"));
            (void)co_await std::move(asking);
        } catch (const FeedError& e) {
            kind = e.kind();
        }
        ended = true;
    };
    // A coroutine lambda reads its captures through the lambda object, so body has to outlive
    // fetching; calling an unnamed lambda here would leave them dangling.
    QCoro::Task<> fetching = body();
    // The clock moves only after the server has seen the request, so the limit runs out on a
    // request that is really under way.
    ASSERT_TRUE(test::waitUntil([&] { return server.totalHits() == 1; }));
    clock->advance(20'000);
    ASSERT_TRUE(test::waitUntil([&] { return ended; }));
    EXPECT_EQ(kind, FeedError::Kind::timeout);
    server.stop();
}

TEST_F(FeedClientTest, ABodyInAnotherCharsetComesBackAsUtf8) {
    // E9 is é in ISO-8859-1 but an incomplete sequence in UTF-8, so the name comes out right only
    // if the charset of the header is applied.
    FakeResponse latin = FakeResponse::text(std::string("{\"name\":\"Caf\xE9\"}"));
    latin.contentType = "application/json; charset=ISO-8859-1";
    server.route("/latin", latin);
    EXPECT_EQ(test::await(fetchFeedObject(network, at("/latin"))).value(u"name"_s).toString(), u"Café"_s);
}

TEST_F(FeedClientTest, XmlIsReadAsATreeAndEntitiesAreRefused) {
    server.route("/rss",
                 FakeResponse::text(R"(<?xml version="1.0"?><rss><channel><title> News </title>)"
                                    R"(<item><title>One &amp; two</title><enclosure url="http://a/1.mp3"/></item>)"
                                    R"(<item><title>Three</title></item></channel></rss>)"));
    // Expanded, b is four copies of the eight letters of a, just 32 characters, so it is the
    // declared entities that get the feed refused and not its size. The predefined ampersand
    // entity in the first feed is still decoded.
    server.route("/laughs", FakeResponse::text(R"(<?xml version="1.0"?><!DOCTYPE r [<!ENTITY a "aaaaaaaa">)"
                                               R"(<!ENTITY b "&a;&a;&a;&a;">]><rss>&b;</rss>)"));
    server.route("/broken", FakeResponse::text("<rss><channel></rss>"));
    const XmlElement root = test::await(fetchFeedXml(network, at("/rss")));
    EXPECT_EQ(root.name, u"rss"_s);
    const auto items = root.descendants(u"item"_s);
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0]->child(u"title"_s)->text, u"One & two"_s);
    EXPECT_EQ(items[0]->child(u"enclosure"_s)->attribute(u"url"_s), u"http://a/1.mp3"_s);
    EXPECT_EQ(root.child(u"channel"_s)->child(u"title"_s)->text, u"News"_s);
    EXPECT_EQ(failureOf(fetchFeedXml(network, at("/laughs"))), FeedError::Kind::shape);
    EXPECT_EQ(failureOf(fetchFeedXml(network, at("/broken"))), FeedError::Kind::shape);
}

TEST(FeedSafety, AddressesImagesAndVideoIds) {
    // The value is encoded in full, & as %26, = as %3D and # as %23, so it cannot split into
    // another parameter or a fragment.
    EXPECT_EQ(
        feedUrl(u"http://h"_s, u"/api/hub.php"_s, {{u"category"_s, u"a&b=c#d/e f"_s}}).toString(QUrl::FullyEncoded),
        u"http://h/api/hub.php?category=a%26b%3Dc%23d%2Fe%20f"_s);
    // The http and https addresses come back trimmed; the other schemes, and the address without
    // one, give an empty text.
    const std::vector<std::pair<QString, QString>> images{
        {u"https://i.ytimg.com/vi/x/hq.jpg"_s, u"https://i.ytimg.com/vi/x/hq.jpg"_s},
        {u" http://a.b/c.png "_s, u"http://a.b/c.png"_s},
        {u"file:///etc/passwd"_s, u""_s},
        {u"qrc:/x.png"_s, u""_s},
        {u"javascript:alert(1)"_s, u""_s},
        {u"image://artwork/x"_s, u""_s},
        {u"//host/x.png"_s, u""_s}};
    for (const auto& [in, out] : images) EXPECT_EQ(safeImageUrl(in), out) << in.toStdString();
    for (const QString& ok : {u"dQw4w9WgXcQ"_s, u"a_b-c_d-e_f"_s})
        EXPECT_TRUE(isYoutubeVideoId(ok)) << ok.toStdString();
    // An id is exactly 11 characters. The full id followed by a newline is listed because $ in a
    // regular expression can also match before a final newline.
    for (const QString& bad : {u""_s, u"dQw4w9WgXc"_s, u"dQw4w9WgXcQQ"_s, u"dQw4w9WgXc\n"_s, u"dQw4w9WgXcQ\n"_s,
                               u"dQw4w9W?XcQ"_s, u"../../../..a"_s})
        EXPECT_FALSE(isYoutubeVideoId(bad)) << bad.toStdString();
}

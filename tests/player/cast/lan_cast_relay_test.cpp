#include "player/cast/LanCastRelay.h"

#include "support/Async.h"
#include "support/FakeHttpServer.h"
#include "support/MediaFixtures.h"

#include <gtest/gtest.h>

#include <QFile>

using namespace tarvo;
using namespace tarvo::test;

// The cast service's relay listens on the local address that routes to the receiver (loopback
// here) and gives the receiver an address below the relay's own path.
TEST(LanCastRelay, RelaysALoopbackSourceToALoopbackReceiver) {
    QFile file(media::mpegTs({.seconds = 12, .height = 180}));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    FakeHttpServer source;
    source.route("/live/1.ts", FakeResponse{.body = file.readAll().toStdString(), .contentType = "video/mp2t"});

    cast::LanCastRelay relay(player::CastRelay::Options{.readyWait = std::chrono::milliseconds(5000)});
    const auto url = await(
        relay.startRelay(source.url(QStringLiteral("/live/1.ts")), QHostAddress(QHostAddress::LocalHost), true));
    ASSERT_TRUE(url);
    EXPECT_EQ(url->host(), QStringLiteral("127.0.0.1"));
    EXPECT_TRUE(url->path().endsWith(QStringLiteral(".m3u8"))) << url->toString().toStdString();
    EXPECT_TRUE(relay.running());
    EXPECT_TRUE(relay.hasMedia());
    EXPECT_GE(relay.videoPid(), 0);

    relay.stopRelay();
    EXPECT_FALSE(relay.running());
}

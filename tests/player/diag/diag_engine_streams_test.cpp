// The libmpv engine counts its open stream with the diagnostics while they are on: from its
// open to its stop, its dispose or its destruction.
#include "player/MediaKitEngine.h"
#include "player/diag/PlaybackDiag.h"

#include "support/Async.h"
#include "support/FakeHttpServer.h"
#include "support/MediaFixtures.h"

#include <gtest/gtest.h>

#include <QFile>

using namespace tarvo;
using namespace tarvo::player;
using namespace tarvo::test;
using namespace Qt::StringLiterals;

// Follows the count through two engines: 2 after both opens, 1 after a stop, back up with the
// reopen, 1 after dispose and 0 once the second engine is destroyed.
TEST(DiagEngineStreams, AnEngineCountsFromItsOpenToItsStopDisposeOrEnd) {
    // The count is static and shared by the whole process, so the test starts and ends with a
    // reset.
    PlaybackDiag::reset();
    PlaybackDiag::setOut([](const QString&) {});
    PlaybackDiag::loadFrom({{kEnvPlaybackDiag, u"1"_s}}, false);
    QFile clip(media::mpegTs({.seconds = 4}));
    ASSERT_TRUE(clip.open(QIODevice::ReadOnly));
    FakeHttpServer server;
    server.route("/a.ts", FakeResponse{.body = clip.readAll().toStdString(), .contentType = "video/mp2t"});
    const QString url = server.url(u"/a.ts"_s).toString();
    const MediaKitFlags flags{.desktop = true, .audioOutput = u"null"_s};

    auto first = std::make_unique<MediaKitEngine>(flags);
    auto second = std::make_unique<MediaKitEngine>(flags);
    await(first->open(url, {}, false));
    await(second->open(url, {}, false));
    EXPECT_EQ(PlaybackDiag::openStreams(), 2);
    await(first->stop());
    EXPECT_EQ(PlaybackDiag::openStreams(), 1);
    // An engine that was stopped counts again when it opens again, so the dispose below has a
    // stream to take off.
    await(first->open(url, {}, false));
    await(first->dispose());
    EXPECT_EQ(PlaybackDiag::openStreams(), 1);
    // This engine was neither stopped nor disposed; its destructor alone has to give its stream
    // back.
    second.reset();
    EXPECT_EQ(PlaybackDiag::openStreams(), 0);
    PlaybackDiag::reset();
}

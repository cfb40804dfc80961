// The program with the maker's web service on loopback: it starts, the user adds a playlist and
// plays a channel, and the service sees this device register once, its playlist pushed to the
// account and presence reports naming the channel being watched.
#include "app/AppRootFixture.h"
#include "app/FakeEnginePlayers.h"
#include "app/startup/HeartbeatHostState.h"
#include "state/playback/ContentActions.h"
#include "state/playback/OpenPlayer.h"
#include "state/presence/HeartbeatHost.h"

#include <gtest/gtest.h>

using namespace tarvo;
using namespace tarvo::test;
using namespace Qt::StringLiterals;

namespace {

constexpr int kPresenceWaitMs = 20'000;

class ServicePresenceJourney : public AppRootFixture {
protected:
    void TearDown() override {
        players.presenter.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        finishDatabaseWrites();
        AppRootFixture::TearDown();
    }
    [[nodiscard]] bool reported(const QString& watching) const {
        for (const auto& e : service.log("heartbeat"))
            if (e.fields.value(u"watching").toString() == watching) return true;
        return false;
    }

    FakeEnginePlayers players;
    QObject context;
    // On another loopback address: 127.0.0.1 is the program's own servers, whose streams are
    // local files that no presence report names.
    FakeXtreamPanel line{PanelCatalogue{}, FakeHttpServer::Options{.host = "127.0.0.2"}};
};

} // namespace

TEST_F(ServicePresenceJourney, TheServiceSeesTheDeviceItsPlaylistAndWhatItWatches) {
    line.setCredentials("viewer", "secret");
    start();
    (void)await(
        cells().read(state::playlistRepositoryProvider)->addXtream(u"Home"_s, line.base(), u"viewer"_s, u"secret"_s));
    ASSERT_TRUE(waitUntil([&] { return shown(u"mainScaffold"_s); }, kPresenceWaitMs)) << "the gate never moved on";
    players.install(cells());

    // The new playlist goes up to the account, under the registration the first call made.
    ASSERT_TRUE(waitUntil([&] { return !service.log("playlists").empty(); }, kPresenceWaitMs))
        << "the playlist was never pushed";
    const auto push = service.log("playlists").front();
    EXPECT_EQ(push.operation, "push");
    const QJsonArray pushed = push.fields.value(u"playlists").toArray();
    ASSERT_EQ(pushed.size(), 1);
    EXPECT_EQ(pushed.at(0).toObject().value(u"name").toString(), u"Home"_s);
    EXPECT_EQ(pushed.at(0).toObject().value(u"username").toString(), u"viewer"_s);
    ASSERT_EQ(service.log("register").size(), 1u);
    const QString deviceId = service.log("register").front().fields.value(u"device_id").toString();
    EXPECT_EQ(push.fields.value(u"device_id").toString(), deviceId);

    // The host's first report is answered: a change while one is out would wait for the next tick.
    ASSERT_TRUE(waitUntil(
        [&] {
            auto* host = window->findChild<app::HeartbeatHostState*>();
            return host && host->host() && !service.log("heartbeat").empty() && !host->host()->pinging();
        },
        kPresenceWaitMs))
        << "the heartbeat host never reported";
    // A channel plays; the service hears of it at once, under that device.
    const QString playlistId = state::activePlaylistId(cells().read(state::activePlaylistProvider)).value_or(QString());
    const auto channel = await(
        state::buildLivePlayable(cells(), LiveChannel(u"1"_s, u"Loopback One"_s).withPlaylist(playlistId)));
    ASSERT_TRUE(channel);
    auto opening = state::openPlayer(&context, cells(), *channel);
    ASSERT_TRUE(waitUntil([&] { return !players.engines.empty() && !players.engines.back()->openUrls.isEmpty(); },
                          kPresenceWaitMs))
        << "the player never opened the channel";
    ASSERT_TRUE(waitUntil([&] { return cells().read(state::nowWatchingProvider).has_value(); }, kPresenceWaitMs))
        << "the player never said what it plays";
    ASSERT_TRUE(waitUntil([&] { return reported(u"Loopback One"_s); }, kPresenceWaitMs))
        << "no heartbeat named the channel: " << [&] {
               std::string all;
               for (const auto& e : service.log("heartbeat"))
                   all += QJsonDocument(e.fields).toJson(QJsonDocument::Compact).toStdString() + "\n";
               return all;
           }();
    const auto device = service.device(deviceId);
    ASSERT_TRUE(device);
    EXPECT_EQ(device->nowWatching, u"Loopback One"_s) << "what the household's other devices see";
    EXPECT_FALSE(device->lineKey.isEmpty()) << "the report names the line in use";
    EXPECT_EQ(service.log("register").size(), 1u) << "registered again";
    // The sync of the account brought nothing of its own: the device's playlist is not copied back.
    EXPECT_EQ(cells().read(state::playlistsProvider).value()->size(), 1u);

    EXPECT_TRUE(waitUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (auto* open = players.presenter->current()) open->back();
        return players.presenter->current() == nullptr;
    }));
    EXPECT_TRUE(waitUntil([&] { return opening.isReady(); }));
}

// The program with the friends service on loopback: after the playlist is added, the friends
// poll brings the friend list and the share inbox; the shared channel is found among the
// playlist's own channels, the adult share never shows, and an inbox call that fails later keeps
// what was shown and the inbox cache.
#include "app/AppRootFixture.h"
#include "state/app/AppCells.h"
#include "state/friends/FriendsState.h"

#include <gtest/gtest.h>

using namespace tarvo;
using namespace tarvo::test;
using namespace Qt::StringLiterals;

namespace {

constexpr int kFriendsWaitMs = 20'000;

// One body for every friends operation: the list reads its lists, the inbox its shares.
const char* const kFriendsAnswer = R"j({"ok":true,"friends":[{"name":"Ann","code":"tarvo-tv-ann"}],
    "incoming":[{"name":"Bo","code":"tarvo-tv-bo"}],"unseen":2,"shares":[
    {"id":1,"kind":"channel","ref_id":"9001","title":"Channel 7","seen":true,"ts":1760000000,
     "from_name":"Ann","from_code":"tarvo-tv-ann","extra":{"isAdult":false}},
    {"id":2,"kind":"movie","ref_id":"5","title":"Late","seen":false,"ts":1760000100,
     "from_name":"Ann","extra":{"isAdult":true}}]})j";

class FriendsJourney : public AppRootFixture {};

} // namespace

TEST_F(FriendsJourney, TheInboxArrivesAndItsChannelIsFoundInTheUsersOwnPlaylist) {
    service.answerAlways("friends", FakeResponse::json(kFriendsAnswer));
    start();
    addPanelPlaylist();
    auto& c = cells();

    ASSERT_TRUE(waitUntil([&] { return c.read(state::incomingFriendRequestsProvider) == 1; }, kFriendsWaitMs))
        << "the friend list never came";
    ASSERT_TRUE(waitUntil([&] { return c.read(state::shareInboxProvider).value(); }, kFriendsWaitMs));
    const state::ShareInbox inbox = *c.read(state::shareInboxProvider).value();
    ASSERT_EQ(inbox.items.size(), 1u) << "the adult share is left out";
    EXPECT_EQ(inbox.unseen, 0) << "recounted without it";
    ASSERT_TRUE(prefs->value(state::kShareInboxCacheKey).has_value());
    const QString cached = prefs->value(state::kShareInboxCacheKey)->toString();

    // The sender's stream id means nothing here: the title finds this playlist's own channel.
    ASSERT_TRUE(waitUntil(
        [&] {
            const auto v = c.read(state::resolvedSharedChannelsProvider);
            return v.value() && !v.value()->isEmpty();
        },
        kFriendsWaitMs))
        << "the shared channel was never resolved";
    const LiveChannel shared = c.read(state::resolvedSharedChannelsProvider).value()->first();
    EXPECT_EQ(shared.streamId(), u"7"_s);
    EXPECT_EQ(c.read(state::sharedChannelSendersProvider).value(u"7"_s), u"Ann"_s);
    const QString playlistId = state::activePlaylistId(c.read(state::activePlaylistProvider)).value_or(QString());
    EXPECT_TRUE(prefs->value(state::shareResolveCacheKey(playlistId)).has_value()) << "the match is remembered";

    // The service fails: the next poll keeps the inbox and its cache.
    service.answerAlways("friends", FakeResponse::json(R"({"error":"down"})", 500));
    c.invalidate(state::shareInboxProvider);
    ASSERT_TRUE(waitUntil([&] { return !c.read(state::shareInboxProvider).isLoading(); }, kFriendsWaitMs));
    ASSERT_TRUE(c.read(state::shareInboxProvider).value());
    EXPECT_EQ(c.read(state::shareInboxProvider).value()->items.size(), 1u);
    EXPECT_EQ(prefs->value(state::kShareInboxCacheKey)->toString(), cached);
}

// Two devices of one household against one service: the program as its app root builds it, and
// a second program instance (its own state container, wired by the app's wiring, on a profile
// folder, database, keyring and device id of its own). A favourite added on the first appears
// on the second after its next sync pass, a channel hidden on the second is hidden on the first
// after its next pass, and shown again there with "Show all" it is shown again on the second.
#include "app/AppRootFixture.h"
#include "app/SecondDevice.h"
#include "state/app/ServiceCells.h"
#include "state/hidden/HiddenContent.h"
#include "state/hidden/HiddenKeys.h"
#include "state/sync/CrossDeviceSync.h"

#include <gtest/gtest.h>

using namespace tarvo;
using namespace tarvo::test;
using namespace Qt::StringLiterals;

namespace {

using HouseholdSyncJourney = AppRootFixture;

TEST_F(HouseholdSyncJourney, AFavouriteAndAHiddenChannelReachTheOtherDevice) {
    openWithPanel();
    SecondDevice other;
    const QString first = await(cells().read(state::deviceRepositoryProvider)->getOrCreateRawId());
    const QString second = await(other.cells->read(state::deviceRepositoryProvider)->getOrCreateRawId());
    ASSERT_NE(first, second);
    service.link(first, second);

    // The first device's playlist reaches the account, and the second takes a copy of it.
    auto database = cells().read(state::appDatabaseProvider);
    const std::vector<db::Playlist> own = await(database->allPlaylists());
    ASSERT_EQ(own.size(), 1u);
    const QString line = own.front().id;
    ASSERT_TRUE(waitUntil([&] { return !service.log("playlists").empty(); }, 20'000)) << "never pushed to the account";
    (void)await(other.cells->read(state::tarvonetRepositoryProvider)->syncNow(false));
    const std::vector<db::Playlist> copies = await(other.database->allPlaylists());
    ASSERT_EQ(copies.size(), 1u);
    const QString copy = copies.front().id;
    ASSERT_TRUE(copy.startsWith(u"tarvonet-"_s)) << copy.toStdString();

    await(cells()
              .read(state::favouritesRepositoryProvider)
              ->add(FavouriteItem{u"channel"_s, u"1001"_s, line, false, u"News 24"_s}));
    auto& hidden = other.cells->read(state::hiddenChannelsProvider);
    ASSERT_TRUE(waitUntil(
        [&] {
            return other.cells->read(state::hiddenChannelsProvider).key() ==
                   state::hiddenSetKey(state::kHiddenChannels, copy);
        },
        10'000))
        << "the copy never became the second device's playlist";
    other.cells->read(state::hiddenChannelsProvider).hide(u"1007"_s);
    (void)hidden;

    // Each device's next pass: the first pushes, the second pushes and pulls, the first pulls.
    auto firstSync = cells().read(state::crossDeviceSyncProvider);
    EXPECT_TRUE(await(firstSync->run()).reached);
    const state::SyncOutcome secondPass = other.sync();
    EXPECT_EQ(secondPass.favouritesAdded, 1);
    const auto favourites = await(other.database->favouritesFor(u"default"_s, u"channel"_s));
    ASSERT_EQ(favourites.size(), 1u);
    EXPECT_EQ(favourites.front().contentId, u"1001"_s);
    EXPECT_EQ(favourites.front().playlistId, copy) << "in the second device's terms";
    EXPECT_EQ(favourites.front().title, u"News 24"_s);

    const state::SyncOutcome firstPull = await(firstSync->run());
    EXPECT_EQ(firstPull.hiddenAdded, 1);
    EXPECT_TRUE(cells().read(state::hiddenByPlaylistProvider, state::kHiddenChannels).hides(line, u"1007"_s))
        << "the first device's hidden channels never took the second's";
    EXPECT_EQ(firstPull.favouritesAdded, 0) << "its own favourite is not added twice";

    // "Show all" on the first device: the channel is shown again on both, and no pull hides it
    // once more.
    cells().read(state::hiddenChannelsProvider).clear();
    EXPECT_TRUE(await(firstSync->run()).reached);
    EXPECT_FALSE(cells().read(state::hiddenByPlaylistProvider, state::kHiddenChannels).hides(line, u"1007"_s))
        << "the first device's own pull brought the channel back";
    EXPECT_EQ(other.sync().removed, 1);
    EXPECT_FALSE(other.cells->read(state::hiddenChannelsProvider).contains(u"1007"_s))
        << "the second device never heard it was shown again";
    EXPECT_TRUE(await(firstSync->run()).reached);
    EXPECT_FALSE(cells().read(state::hiddenByPlaylistProvider, state::kHiddenChannels).hides(line, u"1007"_s));
    finishDatabaseWrites();
}

} // namespace

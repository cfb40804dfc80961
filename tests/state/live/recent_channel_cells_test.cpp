/*
 * Records watch progress for stream "7" under two playlists and checks that the recent list keeps
 * them apart. Hiding the channel then removes the active playlist's entry and leaves the other.
 */
#include "state/live/RecentChannelCells.h"

#include "state/CatalogueTestUtil.h"

#include <gtest/gtest.h>

using namespace tarvo;
using namespace tarvo::state;
using namespace Qt::StringLiterals;
using tarvo::test::waitUntil;

TEST(RecentChannelCells, FollowTheHistoryPerPlaylist) {
    test::CatalogueFixture f;
    f.setProfile(false);
    f.fx.setPlaylists({test::playlistRow(u"p1"_s, true), test::playlistRow(u"p2"_s)});
    LiveChannel::Data d;
    d.streamId = u"7"_s;
    d.name = u"Seven"_s;
    d.categoryId = u"c"_s;
    f.repo->channels = {LiveChannel(d)};
    auto history = f.fx.container.read(historyRepositoryProvider);
    ProgressDetails other;
    other.title = u"Seven of p2"_s;
    // Details are passed for p2 only: its entry is named by the recorded title, while p1's takes
    // "Seven" from the catalogue.
    test::await(history->recordProgress(u"7"_s, u"channel"_s, u"p2"_s, 10, other));
    test::await(history->recordProgress(u"7"_s, u"channel"_s, u"p1"_s, 10));

    const auto identities = [&] {
        QStringList out;
        // The value is a null pointer while the cell has no data, so an unready list reads as
        // empty and the wait goes on.
        if (const auto* list = f.fx.container.read(ownRecentlyWatchedChannelsProvider).value())
            for (const LiveChannel& c : *list) out << c.identity() + u'=' + c.name();
        return out;
    };
    EXPECT_TRUE(waitUntil([&] { return identities().size() == 2; })) << identities().join(u',').toStdString();
    EXPECT_EQ(identities(), (QStringList{u"p1|7=Seven"_s, u"p2|7=Seven of p2"_s}));

    f.fx.container.read(hiddenChannelsProvider).hide(u"7"_s); // hidden for the active playlist only
    EXPECT_TRUE(waitUntil([&] { return identities() == QStringList{u"p2|7=Seven of p2"_s}; }))
        << identities().join(u',').toStdString();
}

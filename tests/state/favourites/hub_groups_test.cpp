// The favourites hub's groups: kinds gathered in their order and each in its saved order, groups
// whose members are known to be none left out while loading ones stay, the limit; members that
// are adult by flag, title or category left out; and over a database file, a film group whose
// only member is adult by its title disappears while adult content is hidden and returns once it
// is shown, and a group without members goes once its members have loaded.
#include "state/favourites/HubCells.h"

#include "state/adult/AdultCells.h"
#include "state/favourites/FavouritesFixture.h"
#include "state/groups/MediaGroupCells.h"

#include <gtest/gtest.h>

using namespace tarvo;
using namespace tarvo::state;
using namespace Qt::StringLiterals;
using tarvo::test::waitUntil;

namespace {

db::MediaGroup group(const QString& id, const QString& kind) {
    db::MediaGroup g;
    g.id = id;
    g.contentType = kind;
    g.name = id;
    return g;
}

QStringList idsOf(const std::optional<std::vector<db::MediaGroup>>& groups) {
    if (!groups) return {u"(none)"_s};
    QStringList out;
    for (const auto& g : *groups) out << g.id;
    return out;
}

TEST(HubGroups, KindsInOrderEmptyOnesOutLoadingOnesInUpToTheLimit) {
    const std::vector<HubKindGroups> kinds{
        {std::vector{group(u"c1"_s, u"channel"_s), group(u"c2"_s, u"channel"_s)}},
        {std::nullopt}, // films not loaded yet: skipped
        {std::vector{group(u"s1"_s, u"series"_s), group(u"s2"_s, u"series"_s)}},
    };
    const KnownEmpty c2Empty = [](const db::MediaGroup& g) { return g.id == u"c2"_s; };
    EXPECT_EQ(idsOf(collectHubGroups(kinds, c2Empty, 0)), (QStringList{u"c1"_s, u"s1"_s, u"s2"_s}));
    EXPECT_EQ(idsOf(collectHubGroups(kinds, c2Empty, 2)), (QStringList{u"c1"_s, u"s1"_s}));
    EXPECT_EQ(idsOf(collectHubGroups(kinds, c2Empty, 1)), QStringList{u"c1"_s});
    EXPECT_EQ(idsOf(collectHubGroups({{std::nullopt}, {std::nullopt}, {std::nullopt}}, c2Empty, 0)),
              QStringList{u"(none)"_s})
        << "nothing loaded: none, not an empty list";
    EXPECT_EQ(idsOf(collectHubGroups({{std::vector<db::MediaGroup>{}}}, c2Empty, 0)), QStringList{})
        << "loaded and empty";
}

TEST(HubGroups, AdultMembersGoByFlagTitleOrCategory) {
    const auto item = [](const QString& id, const QString& title, std::optional<QString> category, bool adult) {
        HubGroupItem i{id, u"p1"_s, title, std::nullopt, std::nullopt, std::move(category), adult, Movie(id, title)};
        return i;
    };
    const QList<HubGroupItem> items{item(u"1"_s, u"Fine"_s, u"5"_s, false), item(u"2"_s, u"Flagged"_s, u"5"_s, true),
                                    item(u"3"_s, u" (X) Night"_s, u"5"_s, false),
                                    item(u"4"_s, u"Late"_s, u"9"_s, false),
                                    item(u"5"_s, u"No category"_s, std::nullopt, false)};
    QStringList kept;
    for (const auto& i : withoutAdultItems(items, {u"9"_s})) kept << i.contentId;
    EXPECT_EQ(kept, (QStringList{u"1"_s, u"5"_s}));
    EXPECT_TRUE(hubGroupItemOf(Movie(u"7"_s, u"[x] Film"_s)).isAdult);
    EXPECT_FALSE(hubGroupItemOf(Movie(u"7"_s, u"Film"_s)).isAdult);
}

TEST(HubGroups, TheHubsGroupListsFollowMembersAndTheAdultState) {
    test::FavouritesFixture f;
    f.fx.setPlaylists({test::playlistRow(u"p1"_s, true)});
    f.setProfile(false);
    auto& c = f.fx.container;
    auto repo = c.read(mediaGroupsRepositoryProvider);
    const QString night = test::await(repo->createGroup(u"movie"_s, u"Night"_s));
    const QString empty = test::await(repo->createGroup(u"movie"_s, u"Empty"_s));
    const QString news = test::await(repo->createGroup(u"channel"_s, u"News"_s));
    GroupMemberItem adult;
    adult.groupId = night;
    adult.contentId = u"10"_s;
    adult.playlistId = u"p1"_s;
    adult.title = u"(X) Late show"_s;
    test::await(repo->addMember(adult));
    GroupMemberItem channel;
    channel.groupId = news;
    channel.contentId = u"20"_s;
    channel.playlistId = u"p1"_s;
    channel.title = u"News 24"_s;
    test::await(repo->addMember(channel));

    const auto shown = [&] { return idsOf(c.read(hubGroupsProvider, 0)); };
    EXPECT_TRUE(waitUntil([&] { return shown() == QStringList{news}; })) << shown().join(u' ').toStdString();
    // The group's members arrive from their own query, which may answer after the list above.
    const auto nightItems = [&] { return c.read(hubGroupItemsProvider, HubGroupKey{u"movie"_s, night}); };
    ASSERT_TRUE(waitUntil([&] { return nightItems().has_value(); }));
    EXPECT_TRUE(nightItems()->isEmpty()) << "its only member is adult by its title";

    markAdultUnlocked(c);
    EXPECT_TRUE(waitUntil([&] { return shown() == (QStringList{news, night}); })) << shown().join(u' ').toStdString();
    EXPECT_EQ(idsOf(c.read(hubGroupsProvider, 1)), QStringList{news}) << "the limit stops at the first group";
    EXPECT_FALSE(shown().contains(empty)) << "a group whose members loaded as none is left out";
}

} // namespace

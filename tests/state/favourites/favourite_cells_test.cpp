// The favourites and group members as screens read them, over a database file: rows stored
// without a snapshot are looked up at most 30 at a time; a hidden category or channel takes an
// item off only on the playlist it was hidden for; while adult content is hidden an item is
// judged by its own playlist's adult categories (not the active playlist's), group members too.
#include "state/favourites/FavouriteCells.h"

#include "data/search/SearchSummary.h"
#include "state/OtherPlaylistPanel.h"
#include "state/favourites/FavouritesFixture.h"
#include "state/groups/MediaGroupCells.h"
#include "state/hidden/HiddenKeys.h"
#include "state/live/LiveListSeams.h"
#include "state/vod/VodTabSeams.h"

#include <gtest/gtest.h>

using namespace tarvo;
using namespace tarvo::state;
using namespace Qt::StringLiterals;
using tarvo::test::waitUntil;

namespace {

template <typename T>
QStringList keysOf(const QList<T>& items) {
    QStringList out;
    for (const T& item : items) {
        if constexpr (std::is_same_v<T, Series>) out << item.playlistId().value_or(QString()) + u'/' + item.seriesId();
        else out << item.playlistId().value_or(QString()) + u'/' + item.streamId();
    }
    return out;
}

QStringList rowKeys(const std::vector<db::Favourite>& rows) {
    QStringList out;
    for (const auto& r : rows) out << r.playlistId + u'/' + r.contentId;
    return out;
}

// The channel list a provider value holds, once it holds exactly `expected`.
bool channelsAre(Container& c, const Provider<ChannelListValue>& provider, const QStringList& expected) {
    const auto* list = c.read(provider).value();
    return list && keysOf(*list) == expected;
}

} // namespace

TEST(FavouriteCells, LegacyFilmRowsAreLookedUpAtMostThirtyPerComputation) {
    test::FavouritesFixture f;
    f.fx.setPlaylists({test::playlistRow(u"p1"_s, true)});
    std::vector<db::SearchIndexRow> index;
    for (int i = 0; i < 40; ++i) {
        const QString id = QString::number(100 + i);
        f.addFavourite(u"movie"_s, id, u"p1"_s, std::nullopt); // a row from before snapshots
        if (i == 5 || i == 7) continue;                        // not in the index
        Movie::Data d;
        d.streamId = id;
        d.name = u"Film "_s + id;
        if (auto row = search::indexRowOf(u"p1"_s, Movie(d))) index.push_back(*row);
    }
    test::await(f.database().searchIndexInsert(index));
    Movie::Data known;
    known.streamId = u"105"_s;
    known.name = u"Film 105 from the provider"_s;
    f.repo->movieInfos.insert(u"105"_s, Movie(known)); // 107 the provider does not know either

    const QList<Movie> films = f.settled(favouriteMoviesProvider);
    QStringList expected;
    for (int i = 0; i < 30; ++i)
        if (i != 7) expected << u"p1/"_s + QString::number(100 + i);
    EXPECT_EQ(keysOf(films), expected);
    EXPECT_EQ(f.repo->infoPriorities.size(), 2) << "only the two rows the index lacks are asked of the provider";
    ASSERT_GE(films.size(), 6);
    EXPECT_EQ(films[5].name(), u"Film 105 from the provider"_s);
}

TEST(FavouriteCells, AHiddenCategoryOrChannelTakesAnItemOffOnlyOnItsOwnPlaylist) {
    test::FavouritesFixture f;
    f.fx.setPlaylists({test::playlistRow(u"p1"_s, true), test::playlistRow(u"p2"_s)});
    f.hide(kHiddenVodCategories, u"p1"_s, {u"7"_s});
    f.hide(kHiddenLiveCategories, u"p1"_s, {u"5"_s});
    f.hide(kHiddenChannels, u"p2"_s, {u"31"_s});
    f.addFavourite(u"movie"_s, u"1"_s, u"p1"_s, u"Quiet Summer"_s, u"7"_s);
    f.addFavourite(u"movie"_s, u"1"_s, u"p2"_s, u"Quiet Summer"_s, u"7"_s);
    f.addFavourite(u"movie"_s, u"2"_s, u"gone"_s, u"Of A Deleted Playlist"_s); // never shown
    f.addFavourite(u"channel"_s, u"30"_s, u"p1"_s, u"News 30"_s, u"5"_s);
    f.addFavourite(u"channel"_s, u"30"_s, u"p2"_s, u"News 30"_s, u"5"_s);
    f.addFavourite(u"channel"_s, u"31"_s, u"p1"_s, u"News 31"_s, u"6"_s);
    f.addFavourite(u"channel"_s, u"31"_s, u"p2"_s, u"News 31"_s, u"6"_s);

    EXPECT_EQ(keysOf(f.settled(favouriteMoviesProvider)), (QStringList{u"p2/1"_s}));
    auto& c = f.fx.container;
    EXPECT_TRUE(waitUntil([&] {
        return channelsAre(c, favouriteChannelsProvider, {u"p2/30"_s, u"p1/31"_s});
    })) << keysOf(c.read(favouriteChannelsProvider).value() ? *c.read(favouriteChannelsProvider).value()
                                                            : QList<LiveChannel>{})
               .join(u' ')
               .toStdString();
    // The rail counts every row of a known playlist; hiding is the lists' business.
    ASSERT_TRUE(c.read(favouriteChannelRowsProvider).has_value());
    EXPECT_EQ(c.read(favouriteChannelRowsProvider)->size(), 4);
}

TEST(FavouriteCells, AdultRowsAreJudgedByTheirOwnPlaylistsCategoriesUntilUnlocked) {
    test::FavouritesFixture f;
    f.repo->live = {Category(u"9"_s, u"Adult"_s)}; // the active p1's; on p2 "9" is nothing special
    test::OtherPlaylistPanel other(f);             // p2: "2" is its adult category
    f.setProfile(false);
    f.addFavourite(u"channel"_s, u"1"_s, u"p1"_s, u"Late"_s, u"9"_s);
    f.addFavourite(u"channel"_s, u"2"_s, u"p2"_s, u"Night"_s, u"2"_s);
    f.addFavourite(u"channel"_s, u"3"_s, u"p2"_s, u"Sports"_s, u"9"_s);
    f.addFavourite(u"channel"_s, u"4"_s, u"p2"_s, u"[x] Night Show"_s, u"1"_s);
    f.addFavourite(u"channel"_s, u"5"_s, u"p2"_s, u"Flagged"_s, u"1"_s, true);
    f.addFavourite(u"channel"_s, u"6"_s, u"p1"_s, u"News"_s, u"1"_s);

    auto& c = f.fx.container;
    const auto rows = [&] {
        const auto& v = c.read(favouriteRowsProvider, u"channel"_s);
        return v.value() ? rowKeys(*v.value()) : QStringList{u"(none)"_s};
    };
    const QStringList hidden{u"p2/3"_s, u"p1/6"_s};
    EXPECT_TRUE(waitUntil([&] { return rows() == hidden; })) << rows().join(u' ').toStdString();
    markAdultUnlocked(c);
    const QStringList all{u"p1/1"_s, u"p2/2"_s, u"p2/3"_s, u"p2/4"_s, u"p2/5"_s, u"p1/6"_s};
    EXPECT_TRUE(waitUntil([&] { return rows() == all; })) << rows().join(u' ').toStdString();
    lockAdult(c);
    EXPECT_TRUE(waitUntil([&] { return rows() == hidden; })) << rows().join(u' ').toStdString();
}

TEST(FavouriteCells, GroupMembersShowTheirSnapshotsWithTheViewersRules) {
    test::FavouritesFixture f;
    f.repo->live = {Category(u"9"_s, u"Adult"_s)};
    f.fx.setPlaylists({test::playlistRow(u"p1"_s, true), test::playlistRow(u"p2"_s)});
    f.setProfile(false);
    f.hide(kHiddenChannels, u"p1"_s, {u"40"_s});
    auto& c = f.fx.container;
    auto groups = c.read(mediaGroupsRepositoryProvider);
    const QString group = test::await(groups->createGroup(u"channel"_s, u"Evening"_s));
    const auto member = [&](const QString& id, const QString& playlist, std::optional<QString> title,
                            std::optional<QString> category, bool adult) {
        GroupMemberItem item;
        item.groupId = group;
        item.contentId = id;
        item.playlistId = playlist;
        item.title = std::move(title);
        item.categoryId = std::move(category);
        item.isAdult = adult;
        test::await(groups->addMember(std::move(item)));
    };
    member(u"10"_s, u"p1"_s, u"Flagged"_s, u"1"_s, true);
    member(u"11"_s, u"p1"_s, u"[x] Night"_s, u"1"_s, false);
    member(u"12"_s, u"p1"_s, u"Late Films"_s, u"9"_s, false); // in its playlist's adult category
    member(u"13"_s, u"p1"_s, std::nullopt, u"1"_s, false);    // no snapshot: never shown
    member(u"40"_s, u"p1"_s, u"News 40"_s, u"1"_s, false);    // hidden on p1
    member(u"40"_s, u"p2"_s, u"News 40"_s, u"1"_s, false);    // the same id on p2 is not
    member(u"50"_s, u"gone"_s, u"Old"_s, u"1"_s, false);      // of a deleted playlist

    const auto& groupList = f.settled(mediaGroupsProvider, u"channel"_s);
    ASSERT_EQ(groupList.size(), 1u);
    EXPECT_EQ(groupList[0].name, u"Evening"_s);
    auto& members = c.cell(channelsInGroupProvider, group);
    const auto shown = [&] {
        const auto* list = members.get().value();
        return list ? keysOf(*list) : QStringList{u"(none)"_s};
    };
    EXPECT_TRUE(waitUntil([&] { return shown() == QStringList{u"p2/40"_s}; })) << shown().join(u' ').toStdString();
    // A group tile counts what the group holds that the viewer has not hidden: adult members and
    // members without a snapshot too, but not the one hidden on p1 nor the one of a deleted playlist.
    EXPECT_EQ(c.read(groupMemberCountProvider, group), 5);
    markAdultUnlocked(c);
    // In the store's own member order.
    QStringList unlocked;
    for (const auto& m : test::await(groups->orderedMembers(group)))
        if (QSet<QString>{u"p1/10"_s, u"p1/11"_s, u"p1/12"_s, u"p2/40"_s}.contains(m.playlistId + u'/' + m.contentId))
            unlocked << m.playlistId + u'/' + m.contentId;
    ASSERT_EQ(unlocked.size(), 4);
    EXPECT_TRUE(waitUntil([&] { return shown() == unlocked; })) << shown().join(u' ').toStdString();

    // The selection id that puts the group among the rail's categories.
    EXPECT_TRUE(isGroupSel(groupSelId(group)));
    EXPECT_EQ(groupIdOf(groupSelId(u"grp_1_0"_s)), u"grp_1_0"_s);
    EXPECT_FALSE(isGroupSel(QString()));
    EXPECT_FALSE(isGroupSel(u"12"_s));
}

/*
 * Checks how a chosen scope becomes the list of playlist ids that the vod and search cells work
 * on, and which choices survive being saved. The tests on cells fill a container with playlists,
 * set a scope where the case needs one and read the id cells computed from both. A scope is an
 * optional text: none or empty follows the active playlist, kAllPlaylists takes in the whole list,
 * and a playlist's id selects that one. Saving and loading go through Preferences, while
 * startVodScope puts a scope into the container.
 */
#include "state/StateTestUtil.h"
#include "state/scope/Scopes.h"

#include <gtest/gtest.h>

using namespace tarvo;
using namespace tarvo::state;
using tarvo::test::playlistRow;

TEST(Scopes, AllPutsTheActivePlaylistFirstThenTheOthersInListOrder) {
    test::StateFixture f;
    f.setPlaylists({playlistRow("p1"), playlistRow("p2", true), playlistRow("p3")});
    f.container.set(vodScopeProvider, Scope(kAllPlaylists));
    f.container.set(searchScopeProvider, Scope(kAllPlaylists));
    EXPECT_EQ(f.container.read(vodScopeIdsProvider), (QStringList{"p2", "p1", "p3"}));
    EXPECT_EQ(f.container.read(searchScopeIdsProvider), (QStringList{"p2", "p1", "p3"}));
    EXPECT_TRUE(f.container.read(vodScopeIsAllProvider));
    // With the scope on all there is no single playlist to name, so this cell is empty.
    EXPECT_EQ(f.container.read(vodPlaylistIdProvider), std::nullopt);
}

TEST(Scopes, EachScopeFormGivesItsIds) {
    struct Case {
        const char* name;
        std::vector<db::Playlist> playlists;
        Scope scope;
        QStringList vodIds;
        QStringList searchIds;
    };
    const std::vector<Case> cases = {
        {"none follows the active playlist",
         {playlistRow("p1"), playlistRow("p2", true)},
         std::nullopt,
         {"p2"},
         {"p2"}},
        {"one playlist whatever is active", {playlistRow("p1"), playlistRow("p2", true)}, Scope("p1"), {"p1"}, {"p1"}},
        {"no active flag: the first is active", {playlistRow("p1"), playlistRow("p2")}, std::nullopt, {"p1"}, {"p1"}},
        {"no playlists and all", {}, Scope(kAllPlaylists), {}, {}},
        {"no playlists and none", {}, std::nullopt, {}, {}},
        {"empty text follows the active playlist", {playlistRow("p1")}, Scope(""), {"p1"}, {"p1"}},
    };
    for (const auto& c : cases) {
        test::StateFixture f;
        f.setPlaylists(c.playlists);
        f.container.set(vodScopeProvider, c.scope);
        f.container.set(searchScopeProvider, c.scope);
        EXPECT_EQ(f.container.read(vodScopeIdsProvider), c.vodIds) << c.name;
        EXPECT_EQ(f.container.read(searchScopeIdsProvider), c.searchIds) << c.name;
    }
}

TEST(Scopes, ScopeIdsFollowTheActivePlaylistWhenItChanges) {
    test::StateFixture f;
    f.setPlaylists({playlistRow("p1", true), playlistRow("p2")});
    EXPECT_EQ(f.container.read(vodPlaylistIdProvider), "p1");
    // No scope is set, so the change of the active flag alone must reach a cell that has already
    // been read.
    f.setPlaylists({playlistRow("p1"), playlistRow("p2", true)});
    EXPECT_EQ(f.container.read(vodPlaylistIdProvider), "p2");
    EXPECT_EQ(f.container.read(vodScopeIdsProvider), (QStringList{"p2"}));
}

TEST(Scopes, OnlyAChosenPlaylistIdIsSavedAndLoaded) {
    auto prefs = Preferences::inMemory();
    struct Case {
        Scope saved;
        Scope loaded;
    };
    const Case cases[] = {{Scope("p7"), Scope("p7")},
                          {Scope(kAllPlaylists), std::nullopt},
                          {std::nullopt, std::nullopt},
                          {Scope(""), std::nullopt}};
    for (const auto& c : cases) {
        // An id is stored first, so reading none afterwards shows that the save removed it, not
        // that nothing was there.
        saveVodScope(*prefs, Scope("earlier"));
        saveVodScope(*prefs, c.saved);
        EXPECT_EQ(loadVodScope(*prefs), c.loaded) << c.saved.value_or("<none>").toStdString();
    }
    // A stored "__all__" or "" (written by an older build or by hand) loads as none too.
    for (const QString& stored : {kAllPlaylists, QString()}) {
        // Goes past saveVodScope, which would not keep these values.
        prefs->setValue(kVodScopeKey, stored);
        EXPECT_EQ(loadVodScope(*prefs), std::nullopt);
    }

    test::StateFixture f;
    f.setPlaylists({playlistRow("p1", true), playlistRow("p7")});
    // p1 is active, so p7 in the result comes from the start scope.
    startVodScope(f.container, Scope("p7"));
    EXPECT_EQ(f.container.read(vodScopeIdsProvider), (QStringList{"p7"}));
}

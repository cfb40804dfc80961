/*
 * Checks the sets of hidden content: where they are stored, how they change and what a change
 * leaves behind. A set lives in the preferences under a base key, or under `base::playlist` once a
 * playlist applies, and is loaded when its notifier is first read. An edit writes the set, raises
 * the revision and leaves marks for sync, which RecordingSync collects. The view over all
 * playlists reads the stored sets directly and refreshes when the revision moves, so a write to
 * the preferences alone does not reach it.
 */
#include "state/StateTestUtil.h"
#include "state/hidden/HiddenContent.h"

#include "data/database/SyncSignal.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QSignalSpy>

using namespace tarvo;
using namespace tarvo::state;
using tarvo::test::playlistRow;

namespace {

// Records the calls in order without acting on them, so tests can check both what was sent to sync
// and that nothing was.
struct RecordingSync final : HiddenSyncSink {
    struct Stamp {
        QString key;
        QStringList ids;
        // Names the ids that remain: show passes the rest of the set, and clear passes an empty
        // list, which is not the same as no value.
        std::optional<QStringList> keepOnly;
    };
    std::vector<Stamp> stamps;
    std::vector<QStringList> deletions; // contentId, contentType, kind, playlistId
    void stamp(const QString& key, const QStringList& ids, const std::optional<QStringList>& keepOnly) override {
        stamps.push_back({key, ids, keepOnly});
    }
    void queuePendingDeletion(const QString& contentId, const QString& contentType, const QString& kind,
                              const QString& playlistId) override {
        deletions.push_back({contentId, contentType, kind, playlistId});
    }
};

QJsonArray list(const QStringList& ids) { return QJsonArray::fromStringList(ids); }

struct HiddenContent : ::testing::Test {
    test::StateFixture f;
    RecordingSync sync;
    void SetUp() override {
        // The sync marks are static and shared by all tests in the process, so they are reset
        // before each one.
        SyncSignal::resetForTests();
        f.container.overrideValue(hiddenSyncProvider, static_cast<HiddenSyncSink*>(&sync));
    }
    // The key must exist, because the optional is dereferenced without a check.
    QStringList stored(const QString& key) { return f.prefs->value(key)->toVariant().toStringList(); }
    int revision() { return f.container.read(hiddenRevisionProvider).state(); }
};

} // namespace

TEST_F(HiddenContent, WithoutAnActivePlaylistTheSetLivesUnderTheBareKey) {
    auto& live = f.container.read(hiddenLiveCategoriesProvider);
    EXPECT_EQ(live.key(), "hidden_live_categories");
    live.hide("c1");
    EXPECT_EQ(stored("hidden_live_categories"), QStringList{"c1"});
}

// The playlist's category ids were moved to new ones underneath a set already in use: the set
// shows the new ids, and the next hide keeps them instead of writing the old set back.
TEST_F(HiddenContent, ASetRewrittenUnderneathIsTakenUpAndTheNextHideKeepsIt) {
    // Written before the notifier is first read, so the set starts as "_" and the later write
    // counts as a change underneath it.
    f.prefs->setValue(QStringLiteral("hidden_live_categories::p1"), list({"_"}));
    f.setPlaylists({playlistRow("p1", true)});
    auto& live = f.container.read(hiddenLiveCategoriesProvider);
    ASSERT_EQ(live.state(), QStringList{"_"});
    QSignalSpy changed(&live, &Notifier::stateChanged);
    const int before = revision();

    // Goes straight to the preferences, not through the notifier. The state has to follow at once,
    // as no event loop runs in between.
    f.prefs->setValue(QStringLiteral("hidden_live_categories::p1"), list({"日本", "новости"}));
    EXPECT_EQ(live.state(), (QStringList{"日本", "новости"}));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(revision(), before + 1);
    EXPECT_TRUE(sync.stamps.empty()) << "a rewrite is no edit of the user's";

    live.hide("sport");
    EXPECT_EQ(stored("hidden_live_categories::p1"), (QStringList{"日本", "новости", "sport"}));
    f.prefs->setValue(QStringLiteral("other_key"), list({"x"}));
    // The two signals are the rewrite and the hide; the write to an unrelated key adds none.
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(HiddenContent, LegacySetIsCopiedToThePlaylistsKeyOnceAndRehidingWritesNothing) {
    f.prefs->setValue(kHiddenChannels, list({"ch1", "ch2"}));
    f.setPlaylists({playlistRow("p1", true), playlistRow("p2")});
    // Taken before the notifier is read, since that first read makes the copy and raises the
    // revision by one.
    const int before = revision();

    auto& channels = f.container.read(hiddenChannelsProvider);
    EXPECT_EQ(channels.key(), "hidden_channels::p1");
    EXPECT_EQ(channels.state(), (QStringList{"ch1", "ch2"}));
    EXPECT_EQ(stored("hidden_channels::p1"), (QStringList{"ch1", "ch2"}));
    EXPECT_EQ(stored("hidden_channels"), (QStringList{"ch1", "ch2"})); // the legacy entry stays
    EXPECT_EQ(revision(), before + 1);

    const int writes = f.prefs->writeRequests();
    // None of these three calls changes the set: the ids are already hidden, or not there to be
    // shown. So there is no write, no new revision and no sync stamp.
    channels.hide("ch1");
    channels.hideAll({"ch2", "ch1"});
    channels.show("absent");
    EXPECT_EQ(f.prefs->writeRequests(), writes);
    EXPECT_EQ(revision(), before + 1);
    EXPECT_TRUE(sync.stamps.empty());

    // Switching playlists reloads under the new key; p2 inherits the legacy set too.
    f.setPlaylists({playlistRow("p1"), playlistRow("p2", true)});
    auto& other = f.container.read(hiddenChannelsProvider);
    EXPECT_EQ(other.key(), "hidden_channels::p2");
    EXPECT_EQ(stored("hidden_channels::p2"), (QStringList{"ch1", "ch2"}));
}

TEST_F(HiddenContent, ChangesStoreBumpTheRevisionAndLeaveSyncMarks) {
    f.setPlaylists({playlistRow("p1", true)});
    auto& live = f.container.read(hiddenLiveCategoriesProvider);
    const int before = revision();

    live.hide("a");
    live.hideAll({"a", "b", "c"});
    live.show("b");
    EXPECT_EQ(stored("hidden_live_categories::p1"), (QStringList{"a", "c"}));
    // One step per call, not per id: hideAll adds both b and c but counts once.
    EXPECT_EQ(revision(), before + 3);
    EXPECT_TRUE(SyncSignal::dirty());
    // Showing an id marks it as removed by the user, under a key made of kind, id and playlist.
    EXPECT_TRUE(SyncSignal::isUserRemoved(SyncSignal::hiddenKey("live_cat", "b", "p1")));
    ASSERT_EQ(sync.stamps.size(), 3u);
    EXPECT_EQ(sync.stamps[1].ids, (QStringList{"a", "b", "c"}));
    EXPECT_EQ(sync.stamps[2].keepOnly, (QStringList{"a", "c"}));
    ASSERT_EQ(sync.deletions.size(), 1u);
    EXPECT_EQ(sync.deletions[0], (QStringList{"b", "live_cat", "hidden", "p1"}));

    // The set still holds a and c, so clearing it adds two deletions to the one for b, three in
    // all.
    live.clear();
    EXPECT_TRUE(stored("hidden_live_categories::p1").isEmpty());
    EXPECT_EQ(sync.stamps.back().keepOnly, QStringList{});
    // Showing everything again is as many removals as there were ids.
    ASSERT_EQ(sync.deletions.size(), 3u);
    EXPECT_EQ(sync.deletions[1], (QStringList{"a", "live_cat", "hidden", "p1"}));
    EXPECT_EQ(sync.deletions[2], (QStringList{"c", "live_cat", "hidden", "p1"}));
    EXPECT_TRUE(SyncSignal::isUserRemoved(SyncSignal::hiddenKey("live_cat", "c", "p1")));
}

TEST_F(HiddenContent, ShowingFromAnUnscopedSetMarksTheRemovalButQueuesNoDeletion) {
    f.prefs->setValue(kHiddenChannels, list({"x"}));
    auto& channels = f.container.read(hiddenChannelsProvider);
    channels.show("x");
    // With no active playlist the playlist part of the mark is empty. The removal is still marked,
    // but no deletion is queued for it.
    EXPECT_TRUE(SyncSignal::isUserRemoved(SyncSignal::hiddenKey("channel", "x", "")));
    EXPECT_TRUE(sync.deletions.empty());
}

TEST_F(HiddenContent, FilmCategoriesFollowTheVodPlaylist) {
    f.setPlaylists({playlistRow("p1", true), playlistRow("p2")});
    EXPECT_EQ(f.container.read(hiddenVodCategoriesProvider).key(), "hidden_vod_categories::p1");
    // Setting the film scope moves the film and series sets to p2 while p1 stays the active
    // playlist.
    f.container.set(vodScopeProvider, Scope("p2"));
    EXPECT_EQ(f.container.read(hiddenVodCategoriesProvider).key(), "hidden_vod_categories::p2");
    EXPECT_EQ(f.container.read(hiddenSeriesCategoriesProvider).key(), "hidden_series_categories::p2");
    // Live categories still follow the active playlist.
    EXPECT_EQ(f.container.read(hiddenLiveCategoriesProvider).key(), "hidden_live_categories::p1");
}

TEST_F(HiddenContent, HomeBeltsDefaultUntilAListIsStored) {
    EXPECT_EQ(f.container.read(hiddenHomeBeltsProvider).state(), (QStringList{"shared_with_me", "shorts"}));
    test::StateFixture g;
    // An empty stored list means that nothing is hidden, whereas a missing one gives the two
    // defaults. It takes a second fixture to have the list in place before the first read.
    g.prefs->setValue(kHiddenHomeBelts, QJsonArray());
    EXPECT_TRUE(g.container.read(hiddenHomeBeltsProvider).state().isEmpty());
}

TEST_F(HiddenContent, AllPlaylistsViewReadsEverySetSkipsCorruptOnesAndFollowsTheRevision) {
    f.prefs->setValue(kHiddenChannels, list({"u1"}));
    f.prefs->setValue("hidden_channels::p:1", list({"a", "b"})); // ids may hold the separator's char
    f.prefs->setValue("hidden_channels::p2", QStringLiteral("not a list"));
    f.prefs->setValue("hidden_channels::", list({"ignored"}));
    f.prefs->setValue("hidden_channels_extra", list({"ignored"}));

    const auto& all = f.container.read(hiddenByPlaylistProvider, kHiddenChannels);
    EXPECT_EQ(all.playlistCount(), 1);
    // The three ids are a and b of playlist "p:1" plus the unscoped u1. The corrupt set, the key
    // with an empty playlist id and the key that merely starts the same are left out.
    EXPECT_EQ(all.totalIds(), 3);
    EXPECT_TRUE(all.hides("p:1", "a"));
    // A playlist's own set replaces the unscoped one and is not merged with it.
    EXPECT_FALSE(all.hides("p:1", "u1"));
    EXPECT_TRUE(all.hides("p9", "u1")); // no own set: the unscoped one
    EXPECT_FALSE(all.hides("p:1", ""));

    f.prefs->setValue("hidden_channels::p3", list({"z"}));
    // Still 1, because the view is not rebuilt by a write to the preferences; the bump below makes
    // it read the sets again and find p3.
    EXPECT_EQ(f.container.read(hiddenByPlaylistProvider, kHiddenChannels).playlistCount(), 1);
    f.container.read(hiddenRevisionProvider).bump();
    EXPECT_EQ(f.container.read(hiddenByPlaylistProvider, kHiddenChannels).playlistCount(), 2);
}

// The revision lives in its container: a restart of the app root (a new container) starts from 0,
// and a change in one container marks nothing in another.
TEST_F(HiddenContent, TheRevisionBelongsToItsContainer) {
    f.container.read(hiddenChannelsProvider).hide("x");
    ASSERT_EQ(revision(), 1);
    test::StateFixture restarted;
    EXPECT_EQ(restarted.container.read(hiddenRevisionProvider).state(), 0);
    // The cell is read before the hide below, so it is built and could be marked if the revision
    // were shared between containers.
    QSignalSpy marked(&restarted.container.cell(hiddenByPlaylistProvider, kHiddenChannels), &CellBase::changed);
    (void)restarted.container.read(hiddenByPlaylistProvider, kHiddenChannels);
    f.container.read(hiddenChannelsProvider).hide("y");
    EXPECT_EQ(revision(), 2);
    EXPECT_EQ(marked.count(), 0);
}

TEST(HiddenKeys, DeletingAPlaylistRemovesItsSixScopedSetsOnly) {
    auto prefs = Preferences::inMemory();
    for (const auto& kind : kHiddenKinds) {
        prefs->setValue(kind.baseKey, list({"bare"}));
        prefs->setValue(kind.baseKey + "::p1", list({"mine"}));
        prefs->setValue(kind.baseKey + "::p2", list({"theirs"}));
    }
    clearHiddenSetsForPlaylist(*prefs, "");
    // An empty playlist id removes nothing: all 18 entries remain, from six kinds with three keys
    // each. Deleting p1 then takes one key per kind and leaves 12.
    EXPECT_EQ(prefs->keys().size(), 18);
    clearHiddenSetsForPlaylist(*prefs, "p1");
    EXPECT_EQ(prefs->keys().size(), 12);
    EXPECT_FALSE(prefs->contains("hidden_channels::p1"));
    EXPECT_TRUE(prefs->contains("hidden_channels::p2"));
    EXPECT_TRUE(prefs->contains("hidden_channels"));
}

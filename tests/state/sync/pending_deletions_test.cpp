// The tombstone queue, the hidden lists as the push sends them and the tombstone of one hidden
// entry, and the count of rows a push would send.
#include "state/sync/SyncFixture.h"

#include "state/hidden/HiddenContent.h"
#include "state/sync/HiddenSync.h"
#include "state/sync/SyncCells.h"

using namespace tarvo;
using namespace tarvo::test;

namespace {

using state::HiddenSync;

// Checks how deletions wait in a stored queue, how they leave it grouped by kind, and how the
// hidden lists turn into rows and tombstones for the service. Tombstones enter through direct
// additions or through a hidden set being cleared; peek reads them without removing them, and
// clearKinds takes out the kinds named. Queue, hidden lists and stamps all live in the same
// preferences, so the tests count write requests and compare snapshots to show what an operation
// stores.
class PendingDeletionsTest : public SyncFixture {
protected:
    QStringList queuedIds() const {
        QStringList out;
        for (const QJsonValue& v : tombstones->queued()) out << v.toObject().value(u"content_id").toString();
        return out;
    }
};

TEST_F(PendingDeletionsTest, RepeatsMoveToTheEndAndThe501stDropsTheOldest) {
    tombstones->add(u"a"_s, u"channel"_s, u"favourite"_s, u"p1"_s);
    tombstones->add(u"b"_s, u"channel"_s, u"favourite"_s, u"p1"_s);
    tombstones->add(u"a"_s, u"channel"_s, u"favourite"_s, u"p1"_s);
    EXPECT_EQ(queuedIds(), (QStringList{u"b"_s, u"a"_s}));
    tombstones->add(u"a"_s, u"movie"_s, u"favourite"_s, u"p1"_s);
    EXPECT_EQ(queuedIds(), (QStringList{u"b"_s, u"a"_s, u"a"_s})) << "another type is another tombstone";

    // Nothing the service could match: no content id, or no playlist.
    tombstones->add(QString(), u"channel"_s, u"favourite"_s, u"p1"_s);
    tombstones->add(u"x"_s, u"channel"_s, u"favourite"_s, QString());
    EXPECT_EQ(tombstones->queued().size(), 3);

    // The queue holds b, a as channel and a as movie, so 498 more make 501 and b is dropped.
    // Adding last makes 501 again and drops the channel a, which leaves the movie a in front.
    QList<state::PendingDeletions::Tombstone> many;
    for (int i = 0; i < 498; ++i) many.append({QString::number(i), u"live_cat"_s, u"hidden"_s, u"p1"_s, {}});
    const int writes = prefs->writeRequests();
    tombstones->addAll(many);
    EXPECT_EQ(prefs->writeRequests(), writes + 1) << "one write for many";
    EXPECT_EQ(tombstones->queued().size(), 500);
    tombstones->add(u"last"_s, u"channel"_s, u"favourite"_s, u"p1"_s);
    const QStringList ids = queuedIds();
    EXPECT_EQ(ids.size(), 500);
    EXPECT_EQ(ids.first(), u"a"_s) << "b, the oldest, went";
    EXPECT_EQ(ids.last(), u"last"_s);
}

TEST_F(PendingDeletionsTest, PeekGroupsByKindAndClearingTheLastKindRemovesThePreference) {
    tombstones->add(u"m1"_s, u"movie"_s, u"group_member"_s, u"p1"_s, u"Films"_s);
    tombstones->add(u"m2"_s, u"movie"_s, u"group_member"_s, u"p1"_s);
    tombstones->add(u"c1"_s, u"channel"_s, u"favourite"_s, u"p9"_s);
    tombstones->add(u"m3"_s, u"movie"_s, u"group_member"_s, u"p1"_s, QString());
    // The additions m1, m2, c1, m3 come back as group_member with m1, m2, m3 and then favourite
    // with c1. The kind moves out of the items into the first half of the pair, and a null group
    // key counts as none given.
    const state::TombstoneSnapshot snapshot = tombstones->peek();
    ASSERT_EQ(snapshot.size(), 2u);
    EXPECT_EQ(snapshot[0].first, u"group_member"_s) << "kinds in the order of their first tombstone";
    EXPECT_EQ(
        snapshot[0].second,
        (QList<QJsonObject>{
            QJsonObject{{u"content_type"_s, u"movie"_s},
                        {u"content_id"_s, u"m1"_s},
                        {u"playlist_id"_s, u"p1"_s},
                        {u"group_key"_s, u"Films"_s}},
            QJsonObject{{u"content_type"_s, u"movie"_s}, {u"content_id"_s, u"m2"_s}, {u"playlist_id"_s, u"p1"_s}},
            QJsonObject{{u"content_type"_s, u"movie"_s}, {u"content_id"_s, u"m3"_s}, {u"playlist_id"_s, u"p1"_s}}}))
        << "no group_key unless one was given";
    EXPECT_EQ(snapshot[1].first, u"favourite"_s);

    // Only the named kind goes, so c1 stays queued. An emptied queue is not stored as an empty
    // array; its preference is removed.
    tombstones->clearKinds({u"group_member"_s});
    EXPECT_EQ(queuedIds(), QStringList{u"c1"_s});
    tombstones->clearKinds({u"favourite"_s});
    EXPECT_FALSE(prefs->contains(state::kPendingDeletionsKey));

    // The three forms are text that is no JSON, an object where an array belongs, and an array
    // whose elements are not objects. Reading gives an empty queue in each case, and the addition
    // must not keep any of the old content.
    for (const QJsonValue& unreadable :
         {QJsonValue(u"[not json"_s), QJsonValue(QJsonObject{{u"a"_s, 1}}), QJsonValue(QJsonArray{1, u"x"_s})}) {
        prefs->setValue(state::kPendingDeletionsKey, unreadable);
        EXPECT_TRUE(tombstones->peek().empty());
        tombstones->add(u"c2"_s, u"channel"_s, u"favourite"_s, u"p1"_s);
        EXPECT_EQ(queuedIds(), QStringList{u"c2"_s}) << "overwritten by the next addition";
    }
}

TEST_F(PendingDeletionsTest, ShowingAllAgainQueuesATombstoneForEveryIdInOneWrite) {
    state::AppHiddenSync sink(*prefs, tombstones);
    state::HiddenRevisionNotifier revision;
    state::HiddenSetNotifier set(*prefs, &sink, revision, u"hidden_live_categories::p1"_s, u"hidden_live_categories"_s);
    set.hideAll({u"5"_s, u"6"_s, u"7"_s});
    // Taken after hideAll, so that only the writes of clear are counted. Three ids still cost one
    // queue write, because their tombstones are added together.
    const int writes = prefs->writeRequests();
    set.clear();
    EXPECT_EQ(queuedIds(), (QStringList{u"5"_s, u"6"_s, u"7"_s}));
    EXPECT_EQ(prefs->writeRequests(), writes + 3) << "the queue, the stamps and the list, one write each";
    // Clearing also records each id as removed by the user, under a key made of type, id and
    // playlist.
    for (const QString& id : {u"5"_s, u"6"_s, u"7"_s})
        EXPECT_TRUE(SyncSignal::isUserRemoved(SyncSignal::hiddenKey(u"live_cat"_s, id, u"p1"_s)));

    // The next pull brings none of them back, though the household still had them.
    fake.setPullState({{u"hidden"_s, QJsonArray{QJsonObject{{u"content_type"_s, u"live_cat"_s},
                                                            {u"content_id"_s, u"6"_s},
                                                            {u"playlist_id"_s, u"p1"_s},
                                                            {u"playlist_matched"_s, true}}}}});
    // The run sends the three queued tombstones and also pulls a state that still lists 6 as
    // hidden. The list must stay empty even though that row matches a playlist.
    EXPECT_TRUE(runSync().reached);
    EXPECT_EQ(prefs->value(u"hidden_live_categories::p1"_s)->toArray(), QJsonArray{});
    EXPECT_EQ(fake.removedCount(), 3) << "the service was told of each";
}

TEST_F(PendingDeletionsTest, CollectReadsEverySyncedListWithItsStampsAndChangesNothing) {
    // The empty id is skipped, 1'900.7 is cut to 1'900, and the null stamp of gone does no harm to
    // the stamp of c1. In the p9 map the text soon voids the whole map, so v1 loses its 7.
    prefs->setValue(u"hidden_channels::p1"_s, QJsonArray{u"c1"_s, u""_s, u"c2"_s});
    prefs->setValue(u"hidden_at::hidden_channels::p1"_s, QJsonObject{{u"c1"_s, 1'900.7}, {u"gone"_s, QJsonValue()}});
    prefs->setValue(u"hidden_live_categories"_s, QJsonArray{u"l1"_s});
    prefs->setValue(u"hidden_vod_categories::p9"_s, QJsonArray{u"v1"_s});
    prefs->setValue(u"hidden_at::hidden_vod_categories::p9"_s, QJsonObject{{u"v1"_s, 7}, {u"x"_s, u"soon"_s}});
    // Neither this key, with at in the place of a playlist, nor hidden_discover yields a row. The
    // list without a suffix does, with an empty playlist id.
    prefs->setValue(u"hidden_series_categories::at"_s, QJsonArray{u"old"_s});
    prefs->setValue(u"hidden_discover"_s, QJsonArray{u"radio"_s});
    const QString before = prefsSnapshot();

    // A row without a stamp has no added_at at all, rather than a zero, so c2 and c1 differ in
    // their fields.
    auto row = [](const char* type, const char* id, const char* playlist, std::optional<qint64> at = {}) {
        QJsonObject o{{u"content_type"_s, QString::fromLatin1(type)},
                      {u"content_id"_s, QString::fromLatin1(id)},
                      {u"playlist_id"_s, QString::fromLatin1(playlist)}};
        if (at) o.insert(u"added_at"_s, *at);
        return o;
    };
    EXPECT_EQ(HiddenSync::collect(*prefs), (QJsonArray{row("channel", "c1", "p1", 1'900), row("channel", "c2", "p1"),
                                                       row("live_cat", "l1", ""), row("vod_cat", "v1", "p9")}))
        << "a stamp map holding a text is read as no stamps at all";
    EXPECT_EQ(prefsSnapshot(), before);
}

TEST(HiddenTombstone, TheListKeyGivesTheTypeAndThePlaylist) {
    struct Case {
        const char* key;
        const char* type;
        const char* playlist;
    };
    // The key is split at the first pair of colons, so p::2 stays whole as a playlist id. The list
    // name must match in full: hidden_channelsX begins like a synced list but gives an empty type
    // and playlist, as hidden_discover does.
    for (const Case& c : std::vector<Case>{{"hidden_channels::P", "channel", "P"},
                                           {"hidden_channels", "channel", ""},
                                           {"hidden_series_categories::p::2", "series_cat", "p::2"},
                                           {"hidden_discover", "", ""},
                                           {"hidden_channelsX", "", ""}}) {
        EXPECT_EQ(HiddenSync::tombstone(u"42"_s, QString::fromLatin1(c.key)),
                  (QJsonObject{{u"content_type"_s, QString::fromLatin1(c.type)},
                               {u"content_id"_s, u"42"_s},
                               {u"playlist_id"_s, QString::fromLatin1(c.playlist)}}))
            << c.key;
    }
}

TEST_F(PendingDeletionsTest, RowsInUseCountFavouritesGroupsMembersAndHiddenIds) {
    for (int i = 0; i < 10; ++i)
        addFavourite(i % 2 ? u"channel"_s : u"watchlist_movie"_s, u"f%1"_s.arg(i), u"p1"_s, 100 + i);
    for (const char* g : {"g1", "g2"}) {
        const QString id = QString::fromLatin1(g);
        await(database->upsertMediaGroup(db::MediaGroupsCompanion::insert(id, u"default"_s, u"series"_s, id, 0, 0)));
        // Both groups get the same member ids m0 to m2, and a member counts once for each group it
        // is in.
        for (int m = 0; m < 3; ++m)
            await(database->addGroupMember(db::MediaGroupMembersCompanion::insert(id, u"m%1"_s.arg(m), u"p1"_s, 1)));
    }
    // Another profile's rows are not this device's push.
    await(database->addFavourite(
        db::FavouritesCompanion::insert(u"kid"_s, u"channel"_s, u"k1"_s, u"p1"_s, 1, false, {}, {}, {}, {}, {}, 0)));
    prefs->setValue(u"hidden_channels::p1"_s, QJsonArray{u"1"_s, u"2"_s, u"3"_s});
    prefs->setValue(u"hidden_vod_categories::p9"_s, QJsonArray{u"4"_s, u"5"_s});
    // 10 favourites of both types, 2 groups, 2 * 3 members and 3 + 2 hidden ids make 23; counting
    // the favourite of kid would give 24.
    EXPECT_EQ(await(sync->rowsInUse()), 23);
}

} // namespace

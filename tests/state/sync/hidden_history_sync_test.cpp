// Hidden-list stamps and rows, the deletions other devices made, and the history upload: one
// watermark per profile, at most 200 rows of a profile per upload with the rest in the next one,
// 120 s between uploads unless forced, one upload for callers that arrive together.
#include "state/sync/SyncFixture.h"

#include "state/hidden/HiddenContent.h"
#include "state/sync/HiddenSync.h"
#include "state/sync/SyncCells.h"

using namespace tarvo;
using namespace tarvo::test;

namespace {

using state::HiddenSync;

// Drives the hidden-list code and the history upload against the fixture's preferences, database,
// clock and fake service, then checks what was stored and sent. A local hide or show goes through
// the notifier into the list, its stamps and, for a show, the tombstone queue; deletions come the
// other way, from the service through a sync run into the database and lists. Within an upload
// test one history object carries watermarks and spacing from call to call, so the order of
// uploads and clock steps matters.
class HiddenSyncTest : public SyncFixture {};

TEST_F(HiddenSyncTest, StampsFollowHidingShowingAndClearing) {
    const qint64 now = clock.nowMs();
    const QString list = u"hidden_channels::p1"_s;
    const QString stamps = HiddenSync::stampKeyFor(list);
    HiddenSync::stamp(*prefs, u"hidden_discover"_s, {u"a"_s}, std::nullopt, {}, now);
    EXPECT_FALSE(prefs->contains(HiddenSync::stampKeyFor(u"hidden_discover"_s))) << "not a synced list";

    // Stored text that is no JSON does not stop stamping; the next call starts from an empty map.
    // Id b brings its own time, 7, while a has none and gets now.
    prefs->setValue(stamps, u"{not json"_s);
    HiddenSync::stamp(*prefs, list, {u"a"_s, u"b"_s}, std::nullopt, {{u"b"_s, 7}}, now);
    EXPECT_EQ(prefs->value(stamps)->toObject(), (QJsonObject{{u"a"_s, now}, {u"b"_s, 7}}));
    // The optional set names the ids whose stamps stay, so a goes and b keeps its 7. The empty set
    // in the call after this keeps none.
    HiddenSync::stamp(*prefs, list, {}, QSet<QString>{u"b"_s}, {}, now);
    EXPECT_EQ(prefs->value(stamps)->toObject(), (QJsonObject{{u"b"_s, 7}}));
    HiddenSync::stamp(*prefs, list, {}, QSet<QString>{}, {}, now);
    EXPECT_FALSE(prefs->contains(stamps)) << "an empty map is no preference at all";
}

// The notifier reports to the sink, which keeps stamps and queue in step with the list. Showing 42
// drops its stamp and, as it was the only one, the whole stamp preference.
TEST_F(HiddenSyncTest, TheHiddenSetsStampHidesAndQueueTombstonesForShows) {
    state::AppHiddenSync sink(*prefs, tombstones);
    state::HiddenRevisionNotifier revision;
    state::HiddenSetNotifier set(*prefs, &sink, revision, u"hidden_channels::p1"_s, u"hidden_channels"_s);
    set.hide(u"42"_s);
    EXPECT_EQ(prefs->value(u"hidden_at::hidden_channels::p1"_s)->toObject().value(u"42").toInteger(), clock.nowMs());
    set.show(u"42"_s);
    EXPECT_FALSE(prefs->contains(u"hidden_at::hidden_channels::p1"_s));
    ASSERT_EQ(tombstones->queued().size(), 1);
    EXPECT_EQ(tombstones->queued().at(0).toObject(), (QJsonObject{{u"kind"_s, u"hidden"_s},
                                                                  {u"content_type"_s, u"channel"_s},
                                                                  {u"content_id"_s, u"42"_s},
                                                                  {u"playlist_id"_s, u"p1"_s}}));
}

TEST_F(HiddenSyncTest, RowsAlreadyHiddenWriteNothing) {
    prefs->setValue(u"hidden_live_categories::p1"_s, QJsonArray{u"5"_s});
    const int writes = prefs->writeRequests();
    int changed = 0;
    const QJsonObject row{{u"content_type"_s, u"live_cat"_s},
                          {u"content_id"_s, u"5"_s},
                          {u"playlist_id"_s, u"p1"_s},
                          {u"playlist_matched"_s, true}};
    // The row is passed twice to cover a repeat within one batch as well as an id the list already
    // holds. The callback must stay silent too.
    EXPECT_EQ(HiddenSync::apply(*prefs, {row, row}, clock.nowMs(), [&] { ++changed; }), 0);
    EXPECT_EQ(prefs->writeRequests(), writes);
    EXPECT_EQ(changed, 0);
}

TEST_F(HiddenSyncTest, DeletionsOfOtherDevicesAreAppliedFromTheStoredCursor) {
    addFavourite(u"channel"_s, u"c1"_s, u"p1"_s, 100);
    addFavourite(u"channel"_s, u"c2"_s, u"p1"_s, 100);
    await(database->upsertMediaGroup(
        db::MediaGroupsCompanion::insert(u"grp_1"_s, u"default"_s, u"movie"_s, u"Films"_s, 5, 0)));
    await(database->addGroupMember(db::MediaGroupMembersCompanion::insert(u"grp_1"_s, u"m1"_s, u"p1"_s, 50)));
    await(database->addGroupMember(db::MediaGroupMembersCompanion::insert(u"grp_1"_s, u"m2"_s, u"p1"_s, 50)));
    prefs->setValue(u"hidden_channels::p1"_s, QJsonArray{u"h1"_s, u"h2"_s});

    const QString other = u"0THERDEVICE1"_s;
    const tarvonet::LinkInfo otherLink{other, fake.registerDevice(other)};
    tarvonet::TarvonetApi api(fake.baseUrl());
    auto remove = [&](const QString& kind, QJsonObject item) {
        item.insert(u"kind"_s, kind);
        (void)await(api.syncRemove(otherLink, kind, QJsonArray{item}));
    };
    remove(u"favourite"_s,
           {{u"content_type"_s, u"channel"_s}, {u"content_id"_s, u"c1"_s}, {u"playlist_id"_s, u"p1"_s}});
    // The group is named by films, not by the local id grp_1, and must still find the one stored
    // as Films, so case is ignored.
    remove(u"group_member"_s, {{u"content_type"_s, u"movie"_s},
                               {u"content_id"_s, u"m1"_s},
                               {u"playlist_id"_s, u"p1"_s},
                               {u"group_key"_s, u"films"_s}});
    remove(u"hidden"_s, {{u"content_type"_s, u"channel"_s}, {u"content_id"_s, u"h1"_s}, {u"playlist_id"_s, u"p1"_s}});

    const state::SyncOutcome outcome = runSync();
    // One favourite, one group member and one hidden id make 3, while c2, m2 and h2 must survive
    // as their neighbours.
    EXPECT_EQ(outcome.removed, 3);
    EXPECT_TRUE(outcome.changedAnything());
    EXPECT_EQ(favourites().size(), 1u);
    EXPECT_EQ(await(database->groupMembersFor(u"grp_1"_s)).size(), 1u);
    EXPECT_EQ(prefs->value(u"hidden_channels::p1"_s)->toArray(), QJsonArray{u"h2"_s});
    EXPECT_EQ(prefs->value(u"xdev_delete_cursor_v1"_s)->toInteger(), 3);

    remove(u"group"_s, {{u"content_type"_s, u"movie"_s}, {u"content_id"_s, u"Films"_s}});
    EXPECT_EQ(runSync().removed, 1) << "only what came after the cursor";
    EXPECT_TRUE(await(database->mediaGroupsFor(u"default"_s, u"movie"_s)).empty());
}

class HistoryUploadTest : public SyncFixture {
protected:
    void SetUp() override {
        SyncFixture::SetUp();
        history = std::make_unique<state::CrossDeviceHistory>(database, repo, prefs.get());
    }
    // Row i gets the id profile + i and the time firstMs + i * 1000, so 250 rows from 1'000'000
    // end with default249 at 1'249'000. A second call for the same profile starts again at id 0
    // and upserts it with the new time.
    void addRows(const QString& profile, int count, qint64 firstMs, const QString& type = u"movie"_s) {
        await(database->run([=](db::Connection& c) {
            c.transaction([&] {
                for (int i = 0; i < count; ++i) {
                    db::WatchHistoryData row;
                    row.profileId = profile;
                    row.contentType = type;
                    row.contentId = profile + QString::number(i);
                    row.playlistId = u"p1"_s;
                    row.watchedAt = firstMs + i * 1000;
                    db::q::upsertHistory(c, row);
                }
            });
        }));
    }
    // The content ids the service was sent, over every history push so far.
    QStringList sent() const {
        // Ids stay in sending order with repeats and refused pushes included; the refusal test
        // needs this to see the same rows twice.
        QStringList ids;
        for (const auto& e : fake.log("history"))
            if (e.operation == "push")
                for (const QJsonValue& row : e.fields.value(u"rows").toArray())
                    ids << row.toObject().value(u"content_id").toString();
        return ids;
    }
    // Blocks until the push ends and gives its row count; 0 can mean nothing new, a refusal or a
    // call put off by the spacing.
    qint64 upload(bool force) { return await(history->push(force)); }
};

TEST_F(HistoryUploadTest, EveryProfileGoesFromItsOwnWatermarkAndALongHistoryOverSeveralUploads) {
    addRows(u"default"_s, 250, 1'000'000);
    addRows(u"kid"_s, 3, 5'000'000);
    EXPECT_EQ(upload(true), 203);
    QStringList first = sent();
    EXPECT_EQ(first.size(), 203);
    EXPECT_TRUE(first.contains(u"default0"_s)) << "the oldest rows go first";
    EXPECT_FALSE(first.contains(u"default200"_s));
    EXPECT_TRUE(first.contains(u"kid2"_s)) << "another profile's rows go too";
    // The mark is the time of the last row sent, default199: 1'000'000 + 199'000 = 1'199'000.
    EXPECT_EQ(history->watermarkOf(u"default"_s), 1'000'000 + 199 * 1000);
    EXPECT_EQ(history->watermarkOf(u"kid"_s), 5'000'000 + 2 * 1000);
    ASSERT_TRUE(history->deferredPending()) << "the rest is owed";

    // Passing the 120 s spacing lets the owed upload run without another call to push; it finishes
    // asynchronously, hence the wait on the watermark.
    clock.advance(121'000);
    ASSERT_TRUE(waitUntil([&] { return history->watermarkOf(u"default"_s) == 1'000'000 + 249 * 1000; }));
    QStringList all = sent();
    all.removeDuplicates();
    EXPECT_EQ(all.size(), 253) << "no row twice, none left out";
    EXPECT_EQ(upload(true), 0) << "nothing new";
}

// The limit of 200 would cut after the first tied row, 199 + 1. Only rows later than the watermark
// count as new, so sending that one would move the mark to 9'000'000 and the other two would never
// go.
TEST_F(HistoryUploadTest, RowsSharingOneTimeAreNeverSplitAcrossUploads) {
    addRows(u"default"_s, 199, 1'000'000);
    await(database->run([](db::Connection& c) {
        for (int i = 0; i < 3; ++i) {
            db::WatchHistoryData row;
            row.profileId = u"default"_s;
            row.contentType = u"channel"_s;
            row.contentId = u"tie"_s + QString::number(i);
            row.playlistId = u"p1"_s;
            row.watchedAt = 9'000'000;
            db::q::upsertHistory(c, row);
        }
    }));
    EXPECT_EQ(upload(true), 199) << "the three rows of one time wait for the next upload together";
    EXPECT_EQ(upload(true), 3);
    EXPECT_EQ(sent().size(), 202);
}

TEST_F(HistoryUploadTest, ARefusedUploadKeepsTheWatermarkAndTheNextCallSendsTheSameRows) {
    addRows(u"default"_s, 5, 1'000'000);
    // A profile without its own mark falls back to this one. The rows at 1'000'000 and 1'001'000
    // are not later than it, which leaves default2 to default4.
    prefs->setValue(state::kHistoryWatermarkKey, 1'001'000); // the shared mark of older builds
    fake.script("history", {FakeResponse::json(R"({"saved":0})")});
    EXPECT_EQ(upload(false), 0);
    EXPECT_EQ(history->watermarkOf(u"default"_s), 1'001'000);
    EXPECT_EQ(upload(false), 3) << "not spaced out: the refusal stamped nothing";
    EXPECT_EQ(sent(),
              (QStringList{u"default2"_s, u"default3"_s, u"default4"_s, u"default2"_s, u"default3"_s, u"default4"_s}));
}

TEST_F(HistoryUploadTest, UploadsAreSpacedUnlessForcedAndCallersArrivingTogetherShareOne) {
    addRows(u"default"_s, 2, 1'000'000);
    // The task starts running when it is created, so the second call finds an upload under way and
    // joins it.
    QCoro::Task<qint64> a = history->push(false);
    const qint64 b = await(history->push(false));
    EXPECT_EQ(await(std::move(a)), 2);
    EXPECT_EQ(b, 2) << "both get the one upload's count";
    EXPECT_EQ(sent().size(), 2);

    addRows(u"kid"_s, 1, 2'000'000);
    // The refused call comes 30 s into the 120 s, and the deferred upload is due 1 s after the
    // remaining 90 s, which makes 91 s. The later steps of 90 s and 1 s check both sides of that
    // moment.
    clock.advance(30'000);
    EXPECT_EQ(upload(false), 0);
    EXPECT_TRUE(history->deferredPending());
    clock.advance(90'000);
    EXPECT_EQ(sent().size(), 2) << "due 91 s after the call, not yet";
    clock.advance(1'000);
    ASSERT_TRUE(waitUntil([&] { return history->watermarkOf(u"kid"_s) == 2'000'000; })) << "the deferred upload";
    EXPECT_EQ(sent().size(), 3);

    // This is kid0 again with a time above its watermark of 2'000'000, so it is owed once more.
    // The deferred upload has restarted the spacing, so the unforced call only defers; the forced
    // one sends the row and leaves nothing pending.
    addRows(u"kid"_s, 1, 3'000'000);
    EXPECT_EQ(upload(false), 0);
    EXPECT_TRUE(history->deferredPending());
    EXPECT_EQ(upload(true), 1) << "a forced call goes at once";
    EXPECT_FALSE(history->deferredPending());
}

} // namespace

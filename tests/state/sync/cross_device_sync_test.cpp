// A sync pass against the whole-service fake: what a pull adds to the database and the
// preferences, what it leaves alone, that doing it twice changes nothing, the shared orders, and
// the pass's own rules (one at a time, automatic passes 600 s apart, held passes, push failures).
#include "state/sync/SyncFixture.h"

#include "data/sync/SyncMerge.h"
#include "state/app/PlaylistStyles.h"

using namespace tarvo;
using namespace tarvo::test;

namespace {

// Counts requests by the operation the fake logged for device-sync, so a test can tell a pass that
// was turned away from one that reached the service.
class CrossDeviceSyncTest : public SyncFixture {
protected:
    int pulls() const {
        int n = 0;
        for (const auto& e : fake.log("device-sync")) n += e.operation == "pull";
        return n;
    }
    int pushes() const {
        int n = 0;
        for (const auto& e : fake.log("device-sync")) n += e.operation == "push";
        return n;
    }
};

// One large pull mixes rows to add with duplicates, unmatched playlists, unknown types and rows
// already here, so the counters checked below show how each was sorted.
TEST_F(CrossDeviceSyncTest, APullAddsWhatIsMissingOnceAndASecondPullChangesNothing) {
    // The stored positions run against the added times: c1 is older but sits at 7, c2 is newer at
    // 3. A re-sort by time is therefore visible as c1 at 0 and c2 at 1.
    addFavourite(u"channel"_s, u"c1"_s, u"p1"_s, 100, 7);
    addFavourite(u"channel"_s, u"c2"_s, u"p1"_s, 200, 3);
    // s1 exists only in p9 while s2 exists in both playlists, so mapping p9 to p1 needs a move for
    // the first and a merge for the second.
    addFavourite(u"series"_s, u"s1"_s, u"p9"_s, 10);
    addFavourite(u"series"_s, u"s2"_s, u"p9"_s, 11);
    addFavourite(u"series"_s, u"s2"_s, u"p1"_s, 12);
    await(database->upsertMediaGroup(
        db::MediaGroupsCompanion::insert(u"grp_1"_s, u"default"_s, u"channel"_s, u"sport"_s, 5, 0)));
    await(database->addGroupMember(db::MediaGroupMembersCompanion::insert(u"grp_1"_s, u"x1"_s, u"p1"_s, 50)));

    // Of the seven favourite rows, c3 is there twice and c1 is already stored. c4 is unmatched and
    // counts as skipped; c5 has an empty playlist and v1 the type vod, and these two are neither
    // added nor counted as skipped. "Sport " differs from the local group in case and a trailing
    // space, yet both are taken as one group.
    QJsonObject state{
        {u"favourites"_s,
         QJsonArray{favRow(u"channel"_s, u"c3"_s, u"p1"_s, true, 300, 2),
                    favRow(u"channel"_s, u"c3"_s, u"p1"_s, true, 300, 2), favRow(u"channel"_s, u"c4"_s, u"p1"_s, false),
                    favRow(u"channel"_s, u"c1"_s, u"p1"_s, true, 1), favRow(u"channel"_s, u"c5"_s, u""_s, true),
                    favRow(u"vod"_s, u"v1"_s, u"p1"_s, true), favRow(u"channel"_s, u"c6"_s, u"p1"_s, true)}},
        {u"groups"_s,
         QJsonArray{QJsonObject{{u"id"_s, u"g1"_s}, {u"content_type"_s, u"channel"_s}, {u"name"_s, u"Sport "_s}},
                    QJsonObject{{u"id"_s, u"g2"_s},
                                {u"content_type"_s, u"channel"_s},
                                {u"name"_s, u"News"_s},
                                {u"position"_s, 4},
                                {u"created_at"_s, 77}}}},
        {u"group_members"_s, QJsonArray{QJsonObject{{u"group_id"_s, u"g1"_s},
                                                    {u"content_id"_s, u"x2"_s},
                                                    {u"playlist_id"_s, u"p1"_s},
                                                    {u"playlist_matched"_s, true},
                                                    {u"added_at"_s, 40}},
                                        QJsonObject{{u"group_id"_s, u"g1"_s},
                                                    {u"content_id"_s, u"x1"_s},
                                                    {u"playlist_id"_s, u"p1"_s},
                                                    {u"playlist_matched"_s, true},
                                                    {u"added_at"_s, 1}},
                                        QJsonObject{{u"group_id"_s, u"g2"_s},
                                                    {u"content_id"_s, u"x3"_s},
                                                    {u"playlist_id"_s, u"p1"_s},
                                                    {u"playlist_matched"_s, true},
                                                    {u"added_at"_s, 10}},
                                        QJsonObject{{u"group_id"_s, u"g2"_s},
                                                    {u"content_id"_s, u"x4"_s},
                                                    {u"playlist_id"_s, u"p1"_s},
                                                    {u"playlist_matched"_s, false}}}},
        {u"hidden"_s,
         QJsonArray{QJsonObject{{u"content_type"_s, u"channel"_s},
                                {u"content_id"_s, u"h1"_s},
                                {u"playlist_id"_s, u"p1"_s},
                                {u"added_at"_s, 1234}},
                    QJsonObject{{u"content_type"_s, u"channel"_s}, {u"content_id"_s, u"h2"_s}, {u"added_at"_s, 0}},
                    QJsonObject{{u"content_type"_s, u"vod"_s}, {u"content_id"_s, u"h3"_s}, {u"playlist_id"_s, u"p1"_s}},
                    QJsonObject{{u"content_type"_s, u"live_cat"_s},
                                {u"content_id"_s, u"k1"_s},
                                {u"playlist_id"_s, u"p1"_s},
                                {u"playlist_matched"_s, false}}}},
        {u"playlist_canonical"_s, QJsonObject{{u"p9"_s, u"p1"_s}}},
        {u"playlist_style"_s,
         QJsonObject{{u"p1"_s, QJsonObject{{u"colour"_s, 3}, {u"icon"_s, QJsonValue()}, {u"name"_s, u"Renamed"_s}}},
                     {u"p7"_s, QJsonObject{{u"colour"_s, 5}}}}}};
    fake.setPullState(state);

    // The fake keeps serving the same pull state, so the second pass further down receives these
    // very rows again.
    const state::SyncOutcome first = runSync();
    EXPECT_TRUE(first.reached);
    EXPECT_EQ(first.favouritesAdded, 2) << "c3 once and c6";
    EXPECT_EQ(first.groupsAdded, 1) << "Sport matches the local sport";
    EXPECT_EQ(first.membersAdded, 2);
    EXPECT_EQ(first.skipped, 2) << "c4 and x4: their playlists were not matched";
    // h1 and h2 are added. h3 has the type vod and k1 an unmatched playlist; they are left out
    // without raising the skipped count above.
    EXPECT_EQ(first.hiddenAdded, 2);
    EXPECT_EQ(sync->changes(), 1);

    // Channel favourites in added-time order; c6 had no time and took now.
    QStringList channels;
    for (const auto& f : favourites()) channels << f.contentId + u'@' + QString::number(f.position);
    EXPECT_EQ(channels, (QStringList{u"c1@0"_s, u"c2@1"_s, u"c3@2"_s, u"c6@3"_s}));
    // c6 arrived with a null time, so it is stamped with the clock's present time and sorts behind
    // c3, which was added at 300.
    EXPECT_EQ(favourites().back().addedAt, clock.nowMs());
    // The canonical twin: s1 moved to p1, the p9 copy of s2 went in favour of the p1 one.
    QStringList series;
    for (const auto& f : favourites(u"series"_s)) series << f.contentId + u'@' + f.playlistId;
    series.sort();
    EXPECT_EQ(series, (QStringList{u"s1@p1"_s, u"s2@p1"_s}));
    // Members of the matched group, re-sorted by added time; the new group with its member.
    QStringList sport;
    for (const auto& m : await(database->groupMembersFor(u"grp_1"_s))) sport << m.contentId;
    // x2 came with time 40 and goes before x1, which keeps its local 50. Had the pulled time of 1
    // replaced it, x1 would lead.
    EXPECT_EQ(sport, (QStringList{u"x2"_s, u"x1"_s}));
    const auto groups = await(database->mediaGroupsFor(u"default"_s, u"channel"_s));
    ASSERT_EQ(groups.size(), 2u);
    const auto news = std::find_if(groups.begin(), groups.end(), [](const auto& g) { return g.name == u"News"_s; });
    ASSERT_NE(news, groups.end());
    // A group created by a pull gets a local id that starts with "sync-" and ends with the remote
    // id, so it is looked up by name here.
    EXPECT_TRUE(news->id.startsWith(u"sync-"_s) && news->id.endsWith(u"-g2"_s)) << news->id.toStdString();
    EXPECT_EQ(news->createdAt, 77);
    EXPECT_EQ(await(database->groupMembersFor(news->id)).size(), 1u);
    // Playlist name and styles; a style for a playlist this device lacks stores only the colour.
    EXPECT_EQ(await(database->playlistById(u"p1"_s))->name, u"Renamed"_s);
    EXPECT_EQ(state::allPlaylistColours(prefs.get()).value(u"p1"_s), 3);
    EXPECT_EQ(state::allPlaylistColours(prefs.get()).value(u"p7"_s), 5);
    // Hidden rows: scoped and unscoped lists with their stamps.
    EXPECT_EQ(prefs->value(u"hidden_channels::p1"_s)->toArray(), QJsonArray{u"h1"_s});
    EXPECT_EQ(prefs->value(u"hidden_at::hidden_channels::p1"_s)->toObject().value(u"h1").toInteger(), 1234);
    EXPECT_EQ(prefs->value(u"hidden_channels"_s)->toArray(), QJsonArray{u"h2"_s});
    // An added_at of 0 counts as no time, so h2 is stamped with the present time while h1 keeps
    // its 1234.
    EXPECT_EQ(prefs->value(u"hidden_at::hidden_channels"_s)->toObject().value(u"h2").toInteger(), clock.nowMs());
    EXPECT_FALSE(prefs->contains(u"hidden_live_categories::p1"_s));
    EXPECT_EQ(hiddenChanges, 2);

    const QString database1 = snapshot();
    const QString prefs1 = prefsSnapshot();
    // c6 and h2 took their times from the clock in the first pass. Moving it on five seconds makes
    // a second stamping show up as a difference in the snapshots.
    clock.advance(5'000);
    const state::SyncOutcome second = runSync();
    EXPECT_TRUE(second.reached);
    EXPECT_FALSE(second.changedAnything());
    EXPECT_EQ(snapshot(), database1);
    EXPECT_EQ(prefsSnapshot(), prefs1);
    EXPECT_EQ(sync->changes(), 1) << "a pass that changed nothing leaves the counter";
}

// The removals are noted before the pass starts, and the pull still offers all the removed rows.
// Each must be recognised by its key and left out, including the member x3, whose group is not
// created.
TEST_F(CrossDeviceSyncTest, WhatTheUserRemovedSinceTheLastPassIsNotBroughtBack) {
    fake.setPullState(QJsonObject{
        {u"favourites"_s, QJsonArray{favRow(u"channel"_s, u"c3"_s, u"p1"_s, true, 300)}},
        {u"groups"_s,
         QJsonArray{QJsonObject{{u"id"_s, u"g2"_s}, {u"content_type"_s, u"channel"_s}, {u"name"_s, u"News"_s}}}},
        {u"group_members"_s, QJsonArray{QJsonObject{{u"group_id"_s, u"g2"_s},
                                                    {u"content_id"_s, u"x3"_s},
                                                    {u"playlist_id"_s, u"p1"_s},
                                                    {u"playlist_matched"_s, true}}}},
        {u"hidden"_s,
         QJsonArray{QJsonObject{
             {u"content_type"_s, u"channel"_s}, {u"content_id"_s, u"h1"_s}, {u"playlist_id"_s, u"p1"_s}}}}});
    SyncSignal::userRemoving(SyncSignal::favouriteKey(u"default"_s, u"channel"_s, u"c3"_s, u"p1"_s));
    // The key is built from " news" while the service sends "News", so the match holds only if
    // group names are compared without outer spaces and letter case.
    SyncSignal::userRemoving(SyncSignal::groupKey(u"default"_s, u"channel"_s, u" news"_s));
    SyncSignal::userRemoving(SyncSignal::hiddenKey(u"channel"_s, u"h1"_s, u"p1"_s));

    const state::SyncOutcome outcome = runSync();
    EXPECT_TRUE(outcome.reached);
    EXPECT_FALSE(outcome.changedAnything());
    EXPECT_TRUE(favourites().empty());
    EXPECT_TRUE(await(database->mediaGroupsFor(u"default"_s, u"channel"_s)).empty()) << "the group is not recreated";
    EXPECT_FALSE(prefs->contains(u"hidden_channels::p1"_s));
    // Once the pass has ended the removal no longer counts, so a note protects a row for one pass
    // and not for good.
    EXPECT_FALSE(SyncSignal::isUserRemoved(SyncSignal::hiddenKey(u"channel"_s, u"h1"_s, u"p1"_s)))
        << "the pass forgets the removals when it ends";
}

QJsonObject order(const QString& key, QJsonValue updatedAt, const QString& scope, const QString& type, QJsonArray items,
                  QJsonObject extra = {}) {
    QJsonObject o{{u"key"_s, key},
                  {u"updated_at"_s, updatedAt},
                  {u"scope"_s, scope},
                  {u"content_type"_s, type},
                  {u"items"_s, items}};
    for (auto it = extra.begin(); it != extra.end(); ++it) o.insert(it.key(), it.value());
    return o;
}
// An entry without a playlist leaves the key out altogether instead of sending an empty string.
QJsonObject entry(const QString& contentId, const QString& playlistId = {}) {
    QJsonObject e{{u"content_id"_s, contentId}};
    if (!playlistId.isEmpty()) e.insert(u"playlist_id"_s, playlistId);
    return e;
}

// Each order carries its own version in updated_at, and the highest one handled is kept in
// preferences as that order's watermark. The nine orders cover an old version, a new one, targets
// that are absent, repeated entries, an empty list and unusual keys.
TEST_F(CrossDeviceSyncTest, SharedOrdersApplyOncePerVersionAndWaitForWhatTheyName) {
    addFavourite(u"movie"_s, u"a"_s, u"p1"_s, 1000, 0);
    addFavourite(u"movie"_s, u"b"_s, u"p1"_s, 1000, 1);
    addFavourite(u"movie"_s, u"c"_s, u"p1"_s, 2000, 2);
    addFavourite(u"series"_s, u"only"_s, u"p1"_s, 5);
    // With a watermark of 500, the order "seen" at version 500 is not newer and is passed over,
    // while "fresh" at 501 has no watermark yet and is applied.
    prefs->setValue(sync::orderWatermarkKey(u"seen"_s), 500);
    prefs->setValue(u"pinned_live_categories"_s, u"[{\"pid\":\"p1\",\"id\":\"9\",\"name\":\"Old\"}]"_s);
    // This key contains a quote, slashes and the name of a real preference, to check that an
    // order's key cannot reach a preference other than its own watermark.
    const QString crafted = u"x\"/../pinned_live_categories"_s;
    fake.setPullState(QJsonObject{
        {u"orders"_s,
         QJsonArray{
             order(u"seen"_s, 500, u"favourites"_s, u"movie"_s, {entry(u"c"_s, u"p1"_s)}),
             order(u"fresh"_s, 501, u"favourites"_s, u"movie"_s, {entry(u"c"_s, u"p1"_s), entry(u"c"_s, u"p1"_s)}),
             order(u"nomatch"_s, 7, u"favourites"_s, u"movie"_s, {entry(u"zz"_s, u"p1"_s)}),
             order(u"single"_s, 7, u"favourites"_s, u"series"_s, {entry(u"only"_s, u"p1"_s)}),
             order(u"lists"_s, 7, u"playlists"_s, u"playlist"_s, {entry(u"gone"_s)}),
             order(u"cats"_s, 7, u"categories"_s, u"channel"_s, {entry(u"5"_s), entry(u"2"_s), entry(u"5"_s)}),
             order(u"pins"_s, 7, u"pins"_s, u"channel"_s, {}),
             order(crafted, 9, u"categories"_s, u"movie"_s, {entry(u"1"_s)}),
             order(u""_s, 7, u"favourites"_s, u"movie"_s, {entry(u"a"_s, u"p1"_s)}),
         }}});

    const state::SyncOutcome outcome = runSync();
    ASSERT_TRUE(outcome.reached);
    // "fresh" moved c first (restamped), then the re-sort by added time kept that order.
    QStringList movies;
    for (const auto& f : favourites(u"movie"_s)) movies << f.contentId;
    // c is named twice in "fresh" but moved once; a and b, which the order does not name, follow
    // in their former sequence. The order with the empty key would have put a first, so it was
    // ignored.
    EXPECT_EQ(movies, (QStringList{u"c"_s, u"a"_s, u"b"_s}));
    EXPECT_EQ(outcome.ordersApplied, 4) << "fresh, cats, the crafted categories order, and the pins that changed";
    struct Mark {
        const char* key;
        std::optional<qint64> watermark;
    };
    // "nomatch" and "single" changed nothing, yet their versions are recorded and they are
    // finished with. "lists" names a playlist that is absent and gets no watermark, which is what
    // keeps it open for a later pass.
    for (const Mark& m : {Mark{"seen", 500}, Mark{"fresh", 501}, Mark{"nomatch", 7}, Mark{"single", 7},
                          Mark{"lists", std::nullopt}, Mark{"cats", 7}, Mark{"pins", 7}}) {
        const auto stored = prefs->value(sync::orderWatermarkKey(QString::fromLatin1(m.key)));
        EXPECT_EQ(stored ? std::optional<qint64>(stored->toInteger()) : std::nullopt, m.watermark) << m.key;
    }
    // The order listed 5, 2, 5; the repeated 5 is dropped and the first occurrence decides its
    // place.
    EXPECT_EQ(prefs->stringValue(u"category_order_live"_s), u"[\"5\",\"2\"]"_s);
    EXPECT_EQ(prefs->stringValue(u"category_order_movie"_s), u"[\"1\"]"_s);
    EXPECT_TRUE(prefs->stringValue(u"pinned_live_categories"_s).isEmpty()) << "an empty pins order unpins all";
    // The crafted key lands under its escaped watermark and nowhere else.
    EXPECT_EQ(prefs->value(sync::orderWatermarkKey(crafted))->toInteger(), 9);
    // The quote becomes %22 and each slash %2F, while the dots stay as they are.
    EXPECT_TRUE(sync::orderWatermarkKey(crafted).startsWith(u"order_applied_x%22%2F..%2F"_s))
        << sync::orderWatermarkKey(crafted).toStdString();

    // The playlist order is tried again once its playlist exists; the rest are not applied twice.
    await(database->upsertPlaylist(db::PlaylistsCompanion::insert(u"gone"_s, u"Back"_s, u"m3u"_s, 1)));
    const state::SyncOutcome again = runSync();
    // The service still sends all nine orders. Their versions are no higher than the stored
    // watermarks, so the one without a watermark is the only one left to apply.
    EXPECT_EQ(again.ordersApplied, 1);
    EXPECT_EQ(prefs->value(sync::orderWatermarkKey(u"lists"_s))->toInteger(), 7);
    EXPECT_EQ(await(database->playlistById(u"gone"_s))->position, 0);
}

// c2 is valid and comes before c3, whose added_at is text instead of a number. The failure
// therefore strikes after a row has been written, which is the case the rollback has to cover.
TEST_F(CrossDeviceSyncTest, AFieldOfTheWrongTypeEndsThePassAndLeavesTheDatabaseAsItWas) {
    addFavourite(u"channel"_s, u"c1"_s, u"p1"_s, 100);
    const QString before = snapshot();
    fake.setPullState(
        QJsonObject{{u"favourites"_s, QJsonArray{favRow(u"channel"_s, u"c2"_s, u"p1"_s, true, 5),
                                                 favRow(u"channel"_s, u"c3"_s, u"p1"_s, true, u"soon"_s)}}});
    const state::SyncOutcome outcome = runSync();
    EXPECT_FALSE(outcome.reached);
    EXPECT_EQ(snapshot(), before) << "c2 was written inside the rolled-back transaction";
    // The flags have to be cleared on the failing path as well: a pass that stayed busy would turn
    // away the passes after it.
    EXPECT_FALSE(sync->busy());
    EXPECT_FALSE(SyncSignal::applying());
}

TEST_F(CrossDeviceSyncTest, TheSecondOfTwoPassesStartedTogetherReturnsAtOnce) {
    // A QCoro task starts running when it is called, not when it is awaited, so the first pass is
    // already under way when the second one asks to start.
    QCoro::Task<state::SyncOutcome> first = sync->run();
    const state::SyncOutcome second = await(sync->run());
    EXPECT_FALSE(second.reached);
    EXPECT_TRUE(await(std::move(first)).reached);
    EXPECT_EQ(pulls(), 1);
}

// The interval is measured between automatic passes. The manual pass at 599 s does not restart it:
// one second later, 600 s after the first automatic pass, the next automatic one is let through.
TEST_F(CrossDeviceSyncTest, AutomaticPassesRunAtLeast600SecondsApartAndManualOnesAlways) {
    EXPECT_TRUE(runSync(true).reached);
    clock.advance(599'000);
    EXPECT_FALSE(runSync(true).reached);
    EXPECT_EQ(pulls(), 1);
    EXPECT_TRUE(runSync(false).reached) << "a manual pass is never limited";
    clock.advance(1'000);
    EXPECT_TRUE(runSync(true).reached);
    EXPECT_EQ(pulls(), 3);
}

// A pass first tries to deliver the queued tombstones and goes no further while they fail, since a
// push or pull before then could bring the removed row back. The wait is bounded: after six held
// passes the seventh syncs anyway and sets the count to zero.
TEST_F(CrossDeviceSyncTest, UndeliveredTombstonesHoldSixPassesAndTheSeventhGoesOn) {
    tombstones->add(u"c1"_s, u"channel"_s, u"favourite"_s, u"p1"_s);
    fake.answerAlways("device-remove", FakeResponse::json("{}", 503));
    for (int pass = 1; pass <= 6; ++pass) {
        EXPECT_FALSE(runSync().reached) << pass;
        EXPECT_EQ(sync->heldPasses(), pass);
    }
    EXPECT_EQ(pushes() + pulls(), 0);
    EXPECT_TRUE(runSync().reached);
    EXPECT_EQ(sync->heldPasses(), 0);
    EXPECT_EQ(pushes(), 1);
    EXPECT_EQ(tombstones->queued().size(), 1) << "still queued for the next pass";
    // With its script emptied the fake answers for itself again, so the tombstone that stayed
    // queued is delivered on this pass.
    fake.script("device-remove", {});
    runSync();
    EXPECT_TRUE(tombstones->queued().isEmpty());
    EXPECT_EQ(fake.removedCount(), 1);
}

// A failed push is owed after each of the first 20 failures in a row and no longer from the 21st
// on. The count itself keeps rising to 22, and one push that succeeds sets it back to zero.
TEST_F(CrossDeviceSyncTest, FailedPushesAreOwedUntilTheTwentyFirstInARow) {
    fake.answerAlways("device-sync", FakeResponse::json("{}", 503));
    for (int pass = 1; pass <= 22; ++pass) {
        runSync();
        EXPECT_EQ(sync->pushFailures(), pass);
        EXPECT_EQ(sync->pushOwed(), pass <= 20) << pass;
    }
    fake.script("device-sync", {});
    runSync();
    EXPECT_EQ(sync->pushFailures(), 0);
    EXPECT_FALSE(sync->pushOwed());
}

// The same refusal is judged by the size of what was pushed: with 4,000 rows it counts as a
// failure and is owed, with 4,001 it is neither counted nor owed, as the same rows would be
// refused again.
TEST_F(CrossDeviceSyncTest, APushRefusedOverTheRowCeilingIsNotRetried) {
    struct Case {
        int rows;
        int failures;
        bool owed;
    };
    for (const Case& c : {Case{4'000, 1, true}, Case{4'001, 0, false}}) {
        // Both cases share one database, so the earlier rows are deleted first. The inserts run in
        // one transaction because SQLite would otherwise commit each row separately.
        await(database->run([n = c.rows](db::Connection& conn) {
            conn.execute(u"DELETE FROM favourites"_s);
            conn.transaction([&] {
                for (int i = 0; i < n; ++i)
                    db::q::addFavourite(conn, db::FavouritesCompanion::insert(u"default"_s, u"channel"_s,
                                                                              QString::number(i), u"p1"_s, i));
            });
        }));
        // A new sync object starts its failure count at zero; the old one would carry the first
        // case's failure into the second.
        sync = makeSync();
        // The second service call of a pass is the push (the first asks for linked playlists).
        fake.script("device-sync", {std::nullopt, FakeResponse::json(R"({"ok":false})")});
        runSync();
        EXPECT_EQ(sync->pushFailures(), c.failures) << c.rows;
        EXPECT_EQ(sync->pushOwed(), c.owed) << c.rows;
    }
}

TEST_F(CrossDeviceSyncTest, ThePushCarriesTheStoredOrderAndOnlyTheFieldsThatHoldValues) {
    // c2 is inserted before c1 but holds position 1, so a push in insertion order would put the
    // wrong row first.
    addFavourite(u"channel"_s, u"c2"_s, u"p1"_s, 200, 1);
    addFavourite(u"channel"_s, u"c1"_s, u"p1"_s, 100, 0);
    await(database->upsertMediaGroup(
        db::MediaGroupsCompanion::insert(u"grp_1"_s, u"default"_s, u"movie"_s, u"Films"_s, 5, 0)));
    await(database->addGroupMember(
        db::MediaGroupMembersCompanion::insert(u"grp_1"_s, u"m1"_s, u"p1"_s, 50, true, 0, u"Title"_s)));
    prefs->setValue(u"hidden_vod_categories::p1"_s, QJsonArray{u"7"_s});
    runSync();
    // The fake files pushed states by device id, and ensureRegistered yields the id this device
    // uses.
    const QJsonObject pushed = fake.pushedState(await(repo->ensureRegistered()).deviceId);
    const QJsonArray favs = pushed.value(u"favourites").toArray();
    ASSERT_EQ(favs.size(), 2);
    EXPECT_EQ(favs.at(0).toObject().value(u"content_id"), u"c1"_s);
    EXPECT_FALSE(favs.at(0).toObject().contains(u"title")) << "no title stored, none sent";
    const QJsonObject member = pushed.value(u"group_members").toArray().at(0).toObject();
    EXPECT_EQ(member.value(u"title"), u"Title"_s);
    EXPECT_EQ(member.value(u"is_adult"), true);
    EXPECT_EQ(pushed.value(u"groups").toArray().at(0).toObject().value(u"name"), u"Films"_s);
    EXPECT_EQ(pushed.value(u"hidden").toArray(),
              (QJsonArray{QJsonObject{
                  {u"content_type"_s, u"vod_cat"_s}, {u"content_id"_s, u"7"_s}, {u"playlist_id"_s, u"p1"_s}}}));
}

} // namespace

// Other devices' deletions applied here from the stored cursor, and this device's tombstones sent
// to the service kind by kind, against the whole-service fake.
#include "state/sync/SyncFixture.h"

#include "data/database/Queries.h"
#include "state/sync/HiddenSync.h"
#include "support/ThreadGate.h"

#include <QCoreApplication>

#include <atomic>
#include <chrono>
#include <thread>

using namespace tarvo;
using namespace tarvo::test;
using state::HiddenSync;

namespace {

// Adds a second device that publishes deletions, and readers for what is left afterwards. The
// device under test learns of those deletions through the service, as its own pass asks for them.
class DeletionSyncTest : public SyncFixture {
protected:
    // Publishes deletions as another device of the household would.
    void publish(const QString& kind, const QJsonObject& item) {
        const QString other = u"0THERDEVICE1"_s;
        // The other device registers on first use and its key is kept, because each later call has
        // to present the same id and key.
        if (!otherKey) otherKey = fake.registerDevice(other);
        tarvonet::TarvonetApi api(fake.baseUrl());
        (void)await(api.syncRemove(tarvonet::LinkInfo{other, *otherKey}, kind, QJsonArray{item}));
    }
    void addHistory(const QString& type, const QString& id, const QString& playlist, const QString& series = {}) {
        await(database->run([=](db::Connection& c) {
            db::WatchHistoryData row;
            row.profileId = u"default"_s;
            row.contentType = type;
            row.contentId = id;
            row.playlistId = playlist;
            // A row without a series leaves the field unset, so a deletion by series id has
            // nothing to match on it.
            if (!series.isEmpty()) row.seriesId = series;
            row.watchedAt = 1'000;
            db::q::upsertHistory(c, row);
        }));
    }
    QStringList history() {
        return await(database->run([](db::Connection& c) {
            QStringList out;
            c.query(u"SELECT content_type, content_id, playlist_id FROM watch_history ORDER BY 1, 2, 3"_s, {},
                    [&](SQLite::Statement& st) {
                        out << QString::fromUtf8(st.getColumn(0).getText()) + u':' +
                                   QString::fromUtf8(st.getColumn(1).getText()) + u'@' +
                                   QString::fromUtf8(st.getColumn(2).getText());
                    });
            return out;
        }));
    }
    QStringList groupNames(const QString& type) {
        QStringList out;
        for (const db::MediaGroup& g : await(database->mediaGroupsFor(u"default"_s, type))) out << g.name;
        return out;
    }
    // A cursor that was never stored reads as 0, which stands for having seen no deletions yet.
    qint64 cursor() const { return prefs->value(u"xdev_delete_cursor_v1"_s).value_or(0).toInteger(); }

    std::optional<QString> otherKey;
};

// Only the given fields are set, so a case can leave out playlist_id entirely, which is different
// from sending it empty.
QJsonObject item(std::initializer_list<std::pair<const char*, const char*>> fields) {
    QJsonObject o;
    for (const auto& [k, v] : fields) o.insert(QString::fromLatin1(k), QString::fromUtf8(v));
    return o;
}

// Seven deletions are published and one pass handles them all. Beside each row that must go stands
// a near twin that must stay: a channel group also called Films, an episode of s1 in p9, and a
// channel row with the film's id f1.
TEST_F(DeletionSyncTest, EachKindRemovesWhatItNamesAndEntriesItCannotMatchAreSkipped) {
    await(database->upsertMediaGroup(
        db::MediaGroupsCompanion::insert(u"grp_1"_s, u"default"_s, u"movie"_s, u"Films"_s, 0, 0)));
    await(database->addGroupMember(db::MediaGroupMembersCompanion::insert(u"grp_1"_s, u"m1"_s, u"p1"_s, 50)));
    await(database->upsertMediaGroup(
        db::MediaGroupsCompanion::insert(u"grp_2"_s, u"default"_s, u"channel"_s, u"Films"_s, 1, 0)));
    await(database->addGroupMember(db::MediaGroupMembersCompanion::insert(u"grp_2"_s, u"m5"_s, u"p1"_s, 50)));
    addHistory(u"series"_s, u"e1"_s, u"p1"_s, u"s1"_s);
    addHistory(u"series"_s, u"e2"_s, u"p1"_s, u"s1"_s);
    addHistory(u"series"_s, u"e3"_s, u"p9"_s, u"s1"_s);
    addHistory(u"movie"_s, u"f1"_s, u"p1"_s);
    addHistory(u"channel"_s, u"f1"_s, u"p1"_s);
    addFavourite(u"channel"_s, u"c1"_s, u"p1"_s, 100);
    prefs->setValue(u"hidden_channels::p1"_s, QJsonArray{u"h1"_s, u"h2"_s});
    prefs->setValue(u"hidden_channels"_s, QJsonArray{u"h1"_s});
    // Both lists get stamps so the test can see that a stamp leaves together with its id.
    HiddenSync::stamp(*prefs, u"hidden_channels::p1"_s, {u"h1"_s, u"h2"_s}, std::nullopt, {}, 5);
    HiddenSync::stamp(*prefs, u"hidden_channels"_s, {u"h1"_s}, std::nullopt, {}, 5);

    struct Case {
        const char* kind;
        QJsonObject fields;
    };
    // The episode e9 is not stored here, so e1 and e2 can go only through the series id. The
    // recording entry names the same channel and playlist as the favourite c1; applying it to the
    // wrong table would show as a lost favourite.
    const std::vector<Case> deletions{
        // A group travels by its name; letter case does not matter, the content type does.
        {"group", item({{"content_type", "movie"}, {"content_id", "FILMS"}})},
        // A series id names every episode row of that series in that playlist.
        {"history",
         item({{"content_type", "series"}, {"content_id", "e9"}, {"playlist_id", "p1"}, {"series_id", "s1"}})},
        // No content type is a film's.
        {"history", item({{"content_type", ""}, {"content_id", "f1"}, {"playlist_id", "p1"}})},
        // Matched within a playlist only: without one, skipped.
        {"favourite", item({{"content_type", "channel"}, {"content_id", "c1"}})},
        {"group_member", item({{"content_type", "channel"}, {"content_id", "m5"}, {"playlist_id", "p1"}})},
        {"recording", item({{"content_type", "channel"}, {"content_id", "c1"}, {"playlist_id", "p1"}})},
        // Hidden entries need no playlist match: the playlist's list and the bare list both lose it.
        {"hidden", item({{"content_type", "channel"}, {"content_id", "h1"}, {"playlist_id", "p1"}})},
    };
    for (const Case& d : deletions) publish(QString::fromLatin1(d.kind), d.fields);

    const state::SyncOutcome outcome = runSync();
    // The count is of entries, not rows: the group, the series, the film and the hidden entry make
    // 4, although the series entry alone deleted two episodes.
    EXPECT_EQ(outcome.removed, 4);
    EXPECT_TRUE(groupNames(u"movie"_s).isEmpty());
    EXPECT_TRUE(await(database->groupMembersFor(u"grp_1"_s)).empty()) << "the group's members go with it";
    EXPECT_EQ(groupNames(u"channel"_s), QStringList{u"Films"_s});
    EXPECT_EQ(await(database->groupMembersFor(u"grp_2"_s)).size(), 1u);
    EXPECT_EQ(history(), (QStringList{u"channel:f1@p1"_s, u"series:e3@p9"_s}));
    EXPECT_EQ(favourites().size(), 1u);
    EXPECT_EQ(prefs->value(u"hidden_channels::p1"_s)->toArray(), QJsonArray{u"h2"_s});
    // The emptied list stays in preferences as an empty array, while its stamp record is removed
    // altogether.
    EXPECT_EQ(prefs->value(u"hidden_channels"_s)->toArray(), QJsonArray{});
    EXPECT_EQ(HiddenSync::stamps(*prefs, u"hidden_channels::p1"_s), (QHash<QString, qint64>{{u"h2"_s, 5}}));
    EXPECT_FALSE(prefs->contains(HiddenSync::stampKeyFor(u"hidden_channels"_s)));
    EXPECT_EQ(hiddenChanges, 1) << "one revision for the one entry";
    // The fake has handed out seven deletions, so the cursor is 7 even though three of them
    // changed nothing. Were the cursor held back by a skipped entry, that entry would return on
    // each pass.
    EXPECT_EQ(cursor(), static_cast<qint64>(deletions.size())) << "skipped entries still move the cursor";

    EXPECT_EQ(runSync().removed, 0) << "nothing comes twice";
}

// The stored cursor ends as the higher of its old value and the answered one: 5 and 9 give 9, and
// 9 and 4 give 9. An answer that fails or carries no number leaves it alone. Deletions are applied
// even when the cursor sent with them is lower.
TEST_F(DeletionSyncTest, TheCursorOnlyMovesForward) {
    struct Case {
        const char* name;
        qint64 stored;
        std::optional<FakeResponse> answer;
        qint64 expected;
        bool removesC1;
    };
    const char* favourite = R"({"kind":"favourite","content_type":"channel","content_id":"c1","playlist_id":"p1"})";
    const std::vector<Case> cases{
        {"nothing new, a higher cursor", 5, FakeResponse::json(R"({"deletions":[],"cursor":9})"), 9, false},
        {"nothing new, a lower cursor", 9, FakeResponse::json(R"({"deletions":[],"cursor":4})"), 9, false},
        {"deletions and a higher cursor", 5,
         FakeResponse::json(std::string(R"({"deletions":[)") + favourite + R"(],"cursor":12})"), 12, true},
        {"deletions and a lower cursor", 9,
         FakeResponse::json(std::string(R"({"deletions":[)") + favourite + R"(],"cursor":4})"), 9, true},
        {"no answer", 5, FakeResponse::json("{}", 503), 5, false},
        {"a cursor that is no number", 5, FakeResponse::json(R"({"deletions":[],"cursor":"x"})"), 5, false},
    };
    for (const Case& c : cases) {
        // c1 is put back for each case, since an earlier one may have removed it.
        addFavourite(u"channel"_s, u"c1"_s, u"p1"_s, 100);
        prefs->setValue(u"xdev_delete_cursor_v1"_s, c.stored);
        fake.script("device-remove", {c.answer});
        runSync();
        EXPECT_EQ(cursor(), c.expected) << c.name;
        EXPECT_EQ(favourites().empty(), c.removesC1) << c.name;
        const auto since = fake.log("device-remove");
        ASSERT_FALSE(since.empty());
        // No tombstones are queued, so the last device-remove request is the question for new
        // deletions; it must start from the cursor stored before the pass.
        EXPECT_EQ(since.back().fields.value(u"cursor").toInteger(), c.stored) << c.name;
    }
}

// The hidden tombstone is queued between two favourites, yet the favourites travel together in one
// request. Success is settled per kind: the favourites leave the queue while the refused hidden
// entry remains and holds the pull.
TEST_F(DeletionSyncTest, AKindTheServiceRefusedStaysQueuedAndTheOthersLeave) {
    tombstones->add(u"c1"_s, u"channel"_s, u"favourite"_s, u"p1"_s);
    tombstones->add(u"h1"_s, u"channel"_s, u"hidden"_s, u"p1"_s);
    tombstones->add(u"c2"_s, u"channel"_s, u"favourite"_s, u"p1"_s);
    // The pass asks for deletions first, then sends the favourites, then the hidden entries.
    fake.script("device-remove", {std::nullopt, std::nullopt, FakeResponse::json("{}", 503)});
    EXPECT_FALSE(runSync().reached) << "the pull waits for the tombstones";
    const auto sent = fake.log("device-remove");
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[1].fields.value(u"kind").toString(), u"favourite"_s);
    EXPECT_EQ(sent[1].fields.value(u"items").toArray().size(), 2) << "one request for a kind's tombstones";
    // A sent item carries no kind, since the request names it once for all its items; the queued
    // form checked below has to keep it.
    EXPECT_EQ(
        sent[1].fields.value(u"items").toArray().at(0).toObject(),
        (QJsonObject{{u"content_type"_s, u"channel"_s}, {u"content_id"_s, u"c1"_s}, {u"playlist_id"_s, u"p1"_s}}));
    EXPECT_EQ(tombstones->queued(), (QJsonArray{QJsonObject{{u"kind"_s, u"hidden"_s},
                                                            {u"content_type"_s, u"channel"_s},
                                                            {u"content_id"_s, u"h1"_s},
                                                            {u"playlist_id"_s, u"p1"_s}}}));
    EXPECT_TRUE(runSync().reached);
    EXPECT_TRUE(tombstones->queued().isEmpty());
    // An emptied queue removes its preference key instead of leaving an empty array behind.
    EXPECT_FALSE(prefs->contains(state::kPendingDeletionsKey));
}

// The user removes a favourite while the service is being told of an earlier one: the kind keeps
// both for the next pass instead of clearing the one it never sent.
TEST_F(DeletionSyncTest, ATombstoneQueuedDuringTheFlushKeepsItsKind) {
    tombstones->add(u"c1"_s, u"channel"_s, u"favourite"_s, u"p1"_s);
    // The handler runs outside the test's thread, hence the atomics and the gate. These locals are
    // declared before the stop guard because C++ destroys locals in reverse order, so the guard
    // acts while they still exist.
    std::atomic<int> removals{0};
    std::atomic<bool> addedMeanwhile{false};
    ThreadGate added;
    // The handler reads the locals above: the service stops before they go.
    const auto stopFakeFirst = fake.stopOnExit();
    fake.route("/api/device-remove.php", [&](const RecordedRequest& r) {
        // Both the question for deletions and the removals arrive at this address; "since" in the
        // body marks the question, which is answered with nothing new and not counted as a
        // removal.
        if (r.body.find("since") != std::string::npos) return FakeResponse::json(R"({"deletions":[],"cursor":0})");
        // Only the first removal waits. Its request already carries c1, and its answer is held
        // until c9 has been queued on the application's thread, which keeps handling events while
        // it awaits the pass. That places the new tombstone between sending and clearing.
        if (removals++ == 0) {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [&] {
                    tombstones->add(u"c9"_s, u"channel"_s, u"favourite"_s, u"p1"_s);
                    addedMeanwhile = true;
                    added.open();
                },
                Qt::QueuedConnection);
            (void)added.waitOpen(std::chrono::seconds(10));
        }
        return FakeResponse::json(R"({"removed":1})");
    });
    EXPECT_FALSE(runSync().reached);
    // The result of the wait is dropped above, so this check confirms that c9 really was added
    // during the pass.
    ASSERT_TRUE(addedMeanwhile);
    EXPECT_EQ(tombstones->queued().size(), 2);
    EXPECT_TRUE(runSync().reached);
    // The second pass sends c1 and c9 in one request, which makes two removals in total. Sending
    // c1 again is the price of not losing c9.
    EXPECT_EQ(removals, 2);
    EXPECT_TRUE(tombstones->queued().isEmpty());
}

// The comparison runs per kind. favourite went from a and b to b alone and did not grow; hidden
// gained b; group_member is absent from the earlier snapshot, which counts as empty, so its a is
// new. Comparing a snapshot with itself reports no kind.
TEST(KindsThatGrew, OnlyKindsWithATombstoneTheEarlierSnapshotLackedGrew) {
    const QJsonObject a{{u"content_id"_s, u"a"_s}, {u"playlist_id"_s, u"p"_s}};
    const QJsonObject b{{u"content_id"_s, u"b"_s}, {u"playlist_id"_s, u"p"_s}};
    const state::TombstoneSnapshot earlier{{u"favourite"_s, {a, b}}, {u"hidden"_s, {a}}};
    const state::TombstoneSnapshot later{{u"favourite"_s, {b}}, {u"hidden"_s, {a, b}}, {u"group_member"_s, {a}}};
    EXPECT_EQ(state::CrossDeviceSync::kindsThatGrew(earlier, later), (QSet<QString>{u"hidden"_s, u"group_member"_s}));
    EXPECT_TRUE(state::CrossDeviceSync::kindsThatGrew(earlier, earlier).isEmpty());
}

} // namespace

// The database operations as callers use them: which writes raise a sync mark, watch streams
// that follow their table, cache freshness on the fake clock and compaction on the worker.
#include "data/database/AppDatabase.h"

#include "data/database/SyncSignal.h"
#include "support/Async.h"
#include "support/FakeClock.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <chrono>
#include <thread>

using namespace tarvo;
using namespace tarvo::db;
using namespace Qt::Literals::StringLiterals;
using tarvo::test::await;

namespace {

// Gives each test a new in-memory database, a clock that the test moves itself, and a count of
// sync marks. SyncSignal holds state shared beyond one fixture, so it is reset on both sides of a
// test; without the second reset, its callback would keep a pointer to a destroyed fixture. The
// tests await one operation at a time and then compare marks, returned values or watch deliveries.
// The compaction test builds its own database on a file instead.
class AppDatabaseOps : public ::testing::Test {
protected:
    void SetUp() override {
        SyncSignal::resetForTests();
        SyncSignal::setOnMark([this] { ++marks; });
        AppDatabase::Options o;
        o.path = u":memory:"_s;
        db = std::make_unique<AppDatabase>(std::move(o));
    }
    void TearDown() override { SyncSignal::resetForTests(); }

    test::ScopedFakeClock clock;
    std::unique_ptr<AppDatabase> db;
    int marks{0};
};

} // namespace

// The steps share one database, so their order counts: renaming and adding a member act on group
// "g" from the upsert before them. Removing a favourite or group that does not exist is still
// expected to mark.
TEST_F(AppDatabaseOps, UserListWritesMarkTheSyncAndPositionWritesDoNot) {
    struct Step {
        const char* what;
        std::function<QCoro::Task<>()> run;
        // The expected increase for this step alone, not a running total.
        int marks;
    };
    const Step steps[] = {
        {"add favourite",
         [&] { return db->addFavourite(FavouritesCompanion::insert(u"default"_s, u"movie"_s, u"1"_s, u"p"_s, 1)); }, 1},
        {"remove missing favourite", [&] { return db->removeFavourite(u"default"_s, u"movie"_s, u"x"_s, u"p"_s); }, 1},
        {"upsert group",
         [&] {
             return db->upsertMediaGroup(MediaGroupsCompanion::insert(u"g"_s, u"default"_s, u"movie"_s, u"G"_s, 1));
         },
         1},
        {"rename group", [&] { return db->renameMediaGroup(u"g"_s, u"H"_s); }, 1},
        {"add member",
         [&] { return db->addGroupMember(MediaGroupMembersCompanion::insert(u"g"_s, u"1"_s, u"p"_s, 1)); }, 1},
        {"remove member", [&] { return db->removeGroupMember(u"g"_s, u"1"_s, u"p"_s); }, 1},
        {"delete missing group", [&] { return db->deleteMediaGroup(u"none"_s); }, 1},
        {"group positions", [&] { return db->writeMediaGroupPositions({u"g"_s}); }, 0},
        {"favourite positions", [&] { return db->writeFavouritePositions({}, true); }, 0},
        {"channel order", [&] { return db->writeChannelOrder(u"p"_s, u"live"_s, u"c"_s, {u"a"_s}); }, 0},
    };
    for (const auto& s : steps) {
        const int before = marks;
        await(s.run());
        EXPECT_EQ(marks - before, s.marks) << s.what;
    }
    SyncSignal::setApplying(true);
    await(db->addFavourite(FavouritesCompanion::insert(u"default"_s, u"movie"_s, u"2"_s, u"p"_s, 1)));
    SyncSignal::setApplying(false);
    // Seven of the ten steps expect one mark each, so the total is still 7; a mark from the write
    // above would make it 8.
    EXPECT_EQ(marks, 7); // a write while a sync pass applies raises nothing
}

TEST_F(AppDatabaseOps, PruningMarksOnlyWhenItDeletedSomething) {
    await(db->upsertPlaylist(PlaylistsCompanion::insert(u"p"_s, u"P"_s, u"xtream"_s, 1)));
    EXPECT_EQ(await(db->pruneOrphanedRows()), 0);
    EXPECT_EQ(marks, 0);
    // Inserted through run() because addFavourite would raise a mark itself and spoil the count.
    // No playlist has the id "gone", which makes this row the orphan.
    await(db->run([](Connection& c) {
        c.insert<FavouritesTable>(FavouritesCompanion::insert(u"default"_s, u"movie"_s, u"1"_s, u"gone"_s, 1));
    }));
    EXPECT_EQ(await(db->pruneOrphanedRows()), 1);
    EXPECT_EQ(marks, 1);
}

TEST_F(AppDatabaseOps, WatchStreamsFollowTheirTable) {
    std::vector<size_t> sizes;
    auto w = db->watchPlaylists([&](const std::vector<Playlist>& l) { sizes.push_back(l.size()); });
    ASSERT_TRUE(test::waitUntil([&] { return sizes.size() == 1; }));
    // Each write waits for the delivery before it, since writes in quick succession may share one
    // re-run and a size would then be missing from the list.
    await(db->upsertPlaylist(PlaylistsCompanion::insert(u"p"_s, u"P"_s, u"xtream"_s, 1)));
    ASSERT_TRUE(test::waitUntil([&] { return sizes.size() == 2; }));
    await(db->searchIndexInsert({{u"p"_s, 1, u"1"_s, u"n"_s, u"{}"_s}})); // the raw index never wakes a watch
    // Has to clear the playlist's search index row too: one was inserted just above, and the count
    // at the end must be 0.
    await(db->deletePlaylist(u"p"_s));
    ASSERT_TRUE(test::waitUntil([&] { return sizes.size() == 3; }));
    EXPECT_EQ(sizes, (std::vector<size_t>{0, 1, 0}));
    EXPECT_EQ(await(db->searchIndexCount(u"p"_s)), 0);
}

TEST_F(AppDatabaseOps, CacheAgeComesFromTheClock) {
    await(db->putCache(u"k"_s, u"[]"_s));
    clock->advance(90'000);
    using namespace std::chrono;
    const auto hit = await(db->getCacheWithAge(u"k"_s, hours(6)));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->ageMs, 90'000);
    // Brings the age to exactly 21,600,000 ms, which is six hours: an entry as old as the limit
    // still counts as fresh.
    clock->advance(6 * 3600 * 1000 - 90'000);
    EXPECT_TRUE(await(db->getCache(u"k"_s, hours(6))).has_value());
    clock->advance(1);
    EXPECT_FALSE(await(db->getCache(u"k"_s, hours(6))).has_value());
    // Sub-millisecond parts of the maximum age are dropped, never rounded up.
    EXPECT_FALSE(await(db->getCache(u"k"_s, hours(6) + microseconds(999))).has_value());
    // 1000 microseconds make one whole millisecond, so the limit becomes 21,600,001 ms and equals
    // the age. The hit also shows that the two misses before it left the entry in place.
    EXPECT_TRUE(await(db->getCache(u"k"_s, hours(6) + microseconds(1000))).has_value());
}

TEST(AppDatabaseCompaction, VacuumRunsOnTheWorkerAndAsksForFreeSpace) {
    QTemporaryDir dir;
    AppDatabase::Options o;
    o.path = dir.filePath(u"t.sqlite"_s);
    int asked = 0;
    o.freeBytes = [&asked] {
        ++asked;
        return qint64{-1};
    };
    AppDatabase db(std::move(o));
    const auto mainThread = std::this_thread::get_id();
    const qint64 reusable = await(db.run([mainThread](Connection& c) {
        EXPECT_NE(std::this_thread::get_id(), mainThread);
        c.exec(u"CREATE TABLE bloat (b BLOB)"_s);
        // Writes 66 blobs of 1 MiB, 69,206,016 bytes in all; dropping the table then moves their
        // pages to the free list.
        for (int i = 0; i < 66; ++i) c.exec(u"INSERT INTO bloat VALUES (zeroblob(1048576))"_s);
        c.exec(u"DROP TABLE bloat"_s);
        return c.scalarInt(u"PRAGMA freelist_count"_s) * c.scalarInt(u"PRAGMA page_size"_s);
    }));
    // The result must equal free pages times page size as measured just before, so nothing may
    // write to the database in between.
    EXPECT_EQ(await(db.compactIfBloated()), reusable);
    EXPECT_EQ(asked, 1);
    // The first run used up the free pages, so there is nothing left to reclaim.
    EXPECT_EQ(await(db.compactIfBloated()), 0);
    await(db.close());
    EXPECT_EQ(await(db.compactIfBloated()), 0); // a closed database compacts nothing and does not throw
}

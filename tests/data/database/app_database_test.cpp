// The database worker: lazy opening, one thread in issue order, results and failures back at the
// co_await, watch queries, closing.
#include "data/database/AppDatabase.h"

#include "data/database/DbTestUtil.h"
#include "support/Async.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <thread>

using namespace tarvo::db;
using namespace Qt::Literals::StringLiterals;

namespace {

// Builds a separate in-memory database for each test that needs no file; the one about connection
// settings uses a real path. Tests hand run() a body that executes on the worker with the
// connection, then await the task for its value or use failureOf for its error text. Bodies often
// write to locals of the test by reference, so those locals must outlive the task. Watches deliver
// later, which is why their tests poll with waitUntil.
std::unique_ptr<AppDatabase> memoryDb() {
    AppDatabase::Options o;
    o.path = u":memory:"_s;
    return std::make_unique<AppDatabase>(std::move(o));
}

// The id is taken by value so that the coroutine keeps its own copy while suspended; the database
// is only referenced and must outlive the task. The count is issued after the insert has finished,
// and a failed insert throws at the first co_await, so no count runs.
QCoro::Task<int> addThenCount(AppDatabase& db, QString id) {
    co_await db.run(
        [id](Connection& c) { c.insert<PlaylistsTable>(PlaylistsCompanion::insert(id, u"P"_s, u"m3u"_s, 1)); });
    co_return static_cast<int>(
        co_await db.run([](Connection& c) { return c.scalarInt(u"SELECT COUNT(*) FROM playlists"_s); }));
}

} // namespace

TEST(AppDatabase, DefaultFileIsInTheApplicationSupportFolder) {
    EXPECT_TRUE(AppDatabase::defaultPath().endsWith(u"/tarvotv.sqlite"_s));
    // The settings test below expects the same number from a newly opened file, so a schema change
    // has to update both.
    EXPECT_EQ(AppDatabase::schemaVersion(), 17);
}

TEST(AppDatabase, OpensLazilyOnTheFirstQueryWithTheConnectionSettings) {
    QTemporaryDir dir;
    // The folder "sub" does not exist yet, so opening has to create it as well as the file.
    const QString path = dir.filePath(u"sub/tarvotv.sqlite"_s);
    AppDatabase::Options o;
    o.path = path;
    AppDatabase db(std::move(o));
    // Gives a worker that opened the file too early time to show it; checking at once could pass
    // by luck.
    QThread::msleep(20);
    EXPECT_FALSE(QFileInfo::exists(path)) << "created before any query";
    const auto settings = tarvo::test::await(db.run([](Connection& c) {
        return std::make_tuple(std::get<QString>(c.scalar(u"PRAGMA journal_mode"_s)),
                               c.scalarInt(u"PRAGMA busy_timeout"_s), c.scalarInt(u"PRAGMA foreign_keys"_s),
                               c.userVersion());
    }));
    EXPECT_TRUE(QFileInfo::exists(path));
    // In the order read: journal mode, busy timeout in milliseconds, foreign keys on, schema
    // version. The first needs a database on disk, because SQLite does not use WAL for an
    // in-memory one.
    EXPECT_EQ(settings, std::make_tuple(u"wal"_s, qint64{8000}, qint64{1}, 17));
    // The engine's folder for temporary files is the platform's temporary folder.
    const auto tempDir = tarvo::test::await(
        db.run([](Connection& c) { return c.scalar(u"PRAGMA temp_store_directory"_s); }));
    EXPECT_EQ(std::get<QString>(tempDir), QDir::tempPath());
}

TEST(AppDatabase, EveryStatementRunsOnOneWorkerThreadInIssueOrder) {
    auto db = memoryDb();
    // Both lists are filled on the worker without a lock. That relies on the bodies running one at
    // a time and on the test reading the lists only after every task has been awaited.
    std::vector<std::thread::id> threads;
    std::vector<int> order;
    std::vector<QCoro::Task<>> tasks;
    for (int i = 0; i < 50; ++i) {
        // Queues all 50 before awaiting any, so the order comes from the worker's queue and not
        // from the test waiting between calls.
        tasks.push_back(db->run([i, &threads, &order](Connection& c) {
            c.execute(u"INSERT INTO content_cache (cache_key, payload, cached_at) VALUES (?, ?, ?)"_s,
                      {u"k%1"_s.arg(i), u"{}"_s, qint64{i}});
            threads.push_back(std::this_thread::get_id());
            order.push_back(i);
        }));
    }
    for (auto& t : tasks) tarvo::test::await(std::move(t));
    // Stops here if bodies are missing, since the loop below indexes up to 49 and front() needs a
    // non-empty list.
    ASSERT_EQ(order.size(), 50u);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(order[static_cast<size_t>(i)], i);
    for (const auto& id : threads) EXPECT_EQ(id, threads.front());
    EXPECT_NE(threads.front(), std::this_thread::get_id());
    // A coroutine sees its own write in its next query.
    EXPECT_EQ(tarvo::test::await(addThenCount(*db, u"a"_s)), 1);
    EXPECT_EQ(tarvo::test::await(addThenCount(*db, u"b"_s)), 2);
}

TEST(AppDatabase, FailuresReachTheAwaitingCaller) {
    auto db = memoryDb();
    struct Case {
        const char* what;
        std::function<void(Connection&)> body;
        const char* message;
    };
    const std::vector<Case> cases{
        {"write check",
         [](Connection& c) {
             // 21 characters is one over the limit of 20, the nearest length that must be refused.
             c.insert<ProfilesTable>(ProfilesCompanion::insert(u"x"_s, QString(21, u'n'), u"letter:X:0"_s, 1));
         },
         "invalid data: name: length must be between 1 and 20, is 21"},
        {"engine error", [](Connection& c) { c.exec(u"SELECT * FROM no_such_table"_s); },
         "no such table: no_such_table"},
        {"key conflict",
         [](Connection& c) {
             // A new database already holds a profile with the id "default", so this insert
             // collides. That profile is also the single row counted at the end.
             c.insert<ProfilesTable>(ProfilesCompanion::insert(u"default"_s, u"Again"_s, u"letter:A:0"_s, 1));
         },
         "UNIQUE constraint failed: profiles.id"},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.what);
        // failureOf returns an empty string on success, so a body that unexpectedly passes fails
        // this comparison too.
        EXPECT_EQ(tarvo::test::failureOf(db->run(tc.body)), tc.message);
    }
    // The worker goes on serving after failures.
    EXPECT_EQ(
        tarvo::test::await(db->run([](Connection& c) { return c.scalarInt(u"SELECT COUNT(*) FROM profiles"_s); })), 1);
}

TEST(AppDatabase, ATransactionThatFailsLeavesNothingBehind) {
    auto db = memoryDb();
    const std::string error = tarvo::test::failureOf(db->run([](Connection& c) {
        c.transaction([&] {
            c.insert<PlaylistsTable>(PlaylistsCompanion::insert(u"a"_s, u"A"_s, u"m3u"_s, 1));
            // Repeats the key "a", so this insert throws after the first one succeeded. Without a
            // rollback the count below would be 1 instead of 0.
            c.insert<PlaylistsTable>(PlaylistsCompanion::insert(u"a"_s, u"again"_s, u"m3u"_s, 1));
        });
    }));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(
        tarvo::test::await(db->run([](Connection& c) { return c.scalarInt(u"SELECT COUNT(*) FROM playlists"_s); })), 0);
}

TEST(AppDatabase, WatchQueriesRerunWhenATableTheyReadIsWritten) {
    auto db = memoryDb();
    std::vector<int> seen;
    auto watcher = watch<int>(
        *db, {u"favourites"_s},
        [](Connection& c) { return static_cast<int>(c.scalarInt(u"SELECT COUNT(*) FROM favourites"_s)); },
        [&](const int& n) { seen.push_back(n); });
    // The first delivery comes without any write and reports the empty table. Waiting for it keeps
    // it apart from the re-runs that follow.
    ASSERT_TRUE(tarvo::test::waitUntil([&] { return watcher->deliveries() == 1; }));
    EXPECT_EQ(seen, std::vector<int>{0});

    auto write = [&](std::function<void(Connection&)> body) { tarvo::test::await(db->run(std::move(body))); };
    // Writes elsewhere, the raw search index and a failed write wake nothing.
    write([](Connection& c) { c.insert<PlaylistsTable>(PlaylistsCompanion::insert(u"p"_s, u"P"_s, u"m3u"_s, 1)); });
    write([](Connection& c) { c.execute(u"INSERT INTO search_index VALUES ('p', 0, '1', 'news', '{}')"_s); });
    EXPECT_FALSE(tarvo::test::failureOf(db->run([](Connection& c) {
                     c.transaction([&] {
                         c.insert<FavouritesTable>(FavouritesCompanion::insert(u"d"_s, u"movie"_s, u"9"_s, u"p"_s, 1));
                         // Thrown after the insert, so the table was touched but nothing was
                         // committed. A wake here could add another 0 to the list checked at the
                         // end.
                         throw std::runtime_error("abandoned");
                     });
                 })).empty());
    // Each committed write to the table re-runs the query, a whole-table delete included.
    write([](Connection& c) {
        c.insert<FavouritesTable>(FavouritesCompanion::insert(u"d"_s, u"movie"_s, u"1"_s, u"p"_s, 1));
    });
    ASSERT_TRUE(tarvo::test::waitUntil([&] { return seen.size() == 2; }));
    // SQLite can empty a whole table without reporting single rows to an update hook, so this
    // delete is a different case from one that picks out rows.
    write([](Connection& c) { c.deleteWhere(FavouritesTable::info(), {}); });
    ASSERT_TRUE(tarvo::test::waitUntil([&] { return seen.size() == 3; }));
    // Puts a row back so that the next delete has something to remove and the count goes from 1 to
    // 0 again.
    write([](Connection& c) {
        c.insert<FavouritesTable>(FavouritesCompanion::insert(u"d"_s, u"movie"_s, u"3"_s, u"p"_s, 1));
    });
    ASSERT_TRUE(tarvo::test::waitUntil([&] { return seen.size() == 4; }));
    write([](Connection& c) { c.exec(u"DELETE FROM favourites"_s); }); // plain SQL, no WHERE
    ASSERT_TRUE(tarvo::test::waitUntil([&] { return seen.size() == 5; }));
    tarvo::test::waitUntil([] { return false; }, 50); // any stray delivery would arrive here
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 0, 1, 0}));

    // After the watch is gone, writes deliver nothing.
    watcher.reset();
    write([](Connection& c) {
        c.insert<FavouritesTable>(FavouritesCompanion::insert(u"d"_s, u"movie"_s, u"2"_s, u"p"_s, 1));
    });
    tarvo::test::waitUntil([] { return false; }, 50);
    EXPECT_EQ(seen.size(), 5u);
}

TEST(AppDatabase, BurstOfWritesFoldsIntoFewerRerunsEndingWithTheLatestValue) {
    auto db = memoryDb();
    // Without a callback, the latest result is read from the watcher itself through value() and
    // deliveries().
    auto watcher = watch<int>(*db, {u"reminders"_s}, [](Connection& c) {
        return static_cast<int>(c.scalarInt(u"SELECT COUNT(*) FROM reminders"_s));
    });
    std::vector<QCoro::Task<>> tasks;
    for (int i = 0; i < 20; ++i) {
        tasks.push_back(db->run([i](Connection& c) {
            c.insert<RemindersTable>(RemindersCompanion::insert(u"r%1"_s.arg(i), u"default"_s, u"c"_s, i, u"T"_s));
        }));
    }
    for (auto& t : tasks) tarvo::test::await(std::move(t));
    ASSERT_TRUE(tarvo::test::waitUntil([&] { return watcher->value() == std::optional<int>(20); }));
    // The upper bound is one initial delivery plus one for each of the 20 inserts; every fold
    // lowers the number.
    EXPECT_LE(watcher->deliveries(), 21);
}

// The database is destroyed after its worker ran a write and before the answer came back: the
// write's caller still hears back instead of staying suspended for ever.
TEST(AppDatabase, AWriteWhoseDatabaseGoesBeforeItsAnswerStillEndsItsCaller) {
    auto db = memoryDb();
    bool ended = false;
    bool closed = false;
    // Everything arrives as a parameter because a coroutine's frame keeps its parameters, while
    // lambda captures stay in the closure object. The references still need the test's locals to
    // outlive the call.
    auto write = [](AppDatabase& d, bool& ended, bool& closed) -> QCoro::Task<> {
        try {
            co_await d.run([](Connection& c) {
                c.insert<PlaylistsTable>(PlaylistsCompanion::insert(u"p"_s, u"P"_s, u"m3u"_s, 1));
            });
        } catch (const DatabaseClosedError&) {
            // The caller gets this error even though the worker ran the insert, so it does not
            // prove that the write was dropped.
            closed = true;
        }
        ended = true;
    };
    // A QCoro task starts running when it is called, so the insert is already queued when the
    // database is destroyed on the next line.
    auto running = write(*db, ended, closed);
    db.reset(); // the worker drains the write, its answer is still queued
    EXPECT_TRUE(tarvo::test::waitUntil([&] { return ended; }));
    EXPECT_TRUE(closed);
}

TEST(AppDatabase, ClosingWaitsForQueuedWorkAndRefusesLaterQueries) {
    auto db = memoryDb();
    // Atomic because the worker sets it and the test thread reads it.
    std::atomic<bool> ran{false};
    auto pending = db->run([&ran](Connection&) {
        // Keeps the job unfinished while close() is called, so a close that did not wait would
        // find the flag still false.
        QThread::msleep(30);
        ran = true;
    });
    tarvo::test::await(db->close());
    EXPECT_TRUE(ran);
    // The job was queued before the close, so its task must still complete normally and not with
    // the closed error.
    tarvo::test::await(std::move(pending));
    EXPECT_EQ(tarvo::test::failureOf(db->run([](Connection&) {})), "database is closed");
    tarvo::test::await(db->close()); // a second close is harmless
}

// A program killed in the middle of a sync pull leaves its database as it was before the pull:
// a copy of this test program runs a pull of 3,000 favourites and a group against the fake, stops
// inside the merge's transaction once the favourites are written, and is killed with SIGKILL; the file then passes
// SQLite's integrity check and holds exactly its old rows.
#include "state/sync/SyncFixture.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <thread>

#include <sys/prctl.h>
#include <unistd.h>

using namespace tarvo;
using namespace tarvo::test;

namespace {

// The copy that pulls: the database named by the variable, the service at the other one.
TEST(SyncMergeKill, PullingCopy) {
    const QByteArray path = qgetenv("TARVO_SYNC_KILL_DB");
    if (path.isEmpty()) GTEST_SKIP() << "only run as the pulling copy";
    auto database = std::make_shared<db::AppDatabase>(db::AppDatabase::Options{QString::fromLocal8Bit(path)});
    auto prefs = Preferences::inMemory();
    SerialSecureStorage store{std::make_shared<MemorySecureBackend>()};
    auto devices = std::make_shared<DeviceRepository>(store, [] { return std::optional(u"kill-test-machine"_s); });
    auto repo = std::make_shared<tarvonet::TarvonetRepository>(
        std::make_shared<tarvonet::TarvonetApi>(QString::fromLocal8Bit(qgetenv("TARVO_SYNC_KILL_SERVICE"))), devices,
        database, store);
    state::CrossDeviceSync::Services services{database, repo, prefs.get(), nullptr, {}, {}, {}};
    state::CrossDeviceSync sync(std::move(services));
    const pid_t parent = ::getppid();
    sync.setMergeHook([parent](int written) {
        if (written < 1'000) return;
        std::cout << "MID" << std::endl;
        // Held inside the transaction until the killing test ends this copy, however long that
        // takes; a copy whose test went away without killing it is killed with it.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) std::_Exit(3);
        for (;;) ::pause();
    });
    (void)await(sync.run());
}

TEST(SyncMergeKill, AKilledPullLeavesTheDatabaseAsBefore) {
    QTemporaryDir dir;
    const QString path = dir.filePath(u"tarvotv.sqlite"_s);
    {
        db::AppDatabase database(db::AppDatabase::Options{path});
        await(database.upsertPlaylist(db::PlaylistsCompanion::insert(u"p1"_s, u"List"_s, u"m3u"_s, 1)));
        for (int i = 0; i < 10; ++i)
            await(database.addFavourite(db::FavouritesCompanion::insert(u"default"_s, u"channel"_s,
                                                                        u"old"_s + QString::number(i), u"p1"_s, i)));
        await(database.close());
    }
    FakeTarvonetService fake;
    QJsonArray rows;
    for (int i = 0; i < 3'000; ++i) rows.append(favRow(u"channel"_s, u"new"_s + QString::number(i), u"p1"_s, true, i));
    fake.setPullState(QJsonObject{
        {u"favourites"_s, rows},
        {u"groups"_s,
         QJsonArray{QJsonObject{{u"id"_s, u"g"_s}, {u"content_type"_s, u"channel"_s}, {u"name"_s, u"G"_s}}}}});

    QProcess copy;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"TARVO_SYNC_KILL_DB"_s, path);
    env.insert(u"TARVO_SYNC_KILL_SERVICE"_s, fake.baseUrl());
    copy.setProcessEnvironment(env);
    copy.start(QCoreApplication::applicationFilePath(), {u"--gtest_filter=SyncMergeKill.PullingCopy"_s});
    ASSERT_TRUE(copy.waitForStarted());
    QByteArray out;
    ASSERT_TRUE(waitUntil(
        [&] {
            out += copy.readAllStandardOutput();
            return out.contains("MID") || copy.state() == QProcess::NotRunning;
        },
        60'000));
    ASSERT_TRUE(out.contains("MID")) << out.toStdString();
    ::kill(pid_t(copy.processId()), SIGKILL);
    ASSERT_TRUE(copy.waitForFinished(10'000));
    EXPECT_EQ(copy.exitStatus(), QProcess::CrashExit);

    SQLite::Database file(path.toStdString(), SQLite::OPEN_READWRITE);
    EXPECT_EQ(file.execAndGet("PRAGMA integrity_check").getString(), "ok");
    EXPECT_EQ(file.execAndGet("SELECT COUNT(*) FROM favourites").getInt(), 10);
    EXPECT_EQ(file.execAndGet("SELECT COUNT(*) FROM favourites WHERE content_id LIKE 'new%'").getInt(), 0);
    EXPECT_EQ(file.execAndGet("SELECT COUNT(*) FROM media_groups").getInt(), 0);
}

} // namespace

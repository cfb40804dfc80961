// The sync watcher's idle cost and the hidden-list reads the push and the settings' hiding budget
// make. Prints (1) the time of HiddenSync::collect and of CrossDeviceSync::rowsInUse over 4,000
// hidden ids in 20 playlists (with their stamps), beside 500 favourites and 10 groups of 20
// members in a database file, median of 20 (goal: under 50 ms each); (2) the requests one idle
// hour of the watcher sends to the service fake on loopback, run on the fake clock (goal: one
// stamp per 45 s, 80 in the hour, nothing else).
#include "core/Preferences.h"
#include "data/database/AppDatabase.h"
#include "data/database/SyncSignal.h"
#include "data/repositories/TarvonetRepository.h"
#include "state/sync/CrossDeviceSync.h"
#include "state/sync/HiddenSync.h"
#include "state/sync/SyncWatcher.h"

#include "fakes/FakeTarvonetService.h"
#include "support/Async.h"
#include "support/FakeClock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

using namespace tarvo;
using namespace Qt::Literals::StringLiterals;

namespace {

// Sorts its own copy. For the 20 runs here the index is 10, the upper of the two middle values and
// not their mean. The list must hold at least one value.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Writes 20 playlists × 4 lists × 50 ids = 4,000 hidden ids. An id is p * 1000 + l * 100 + i, so
// playlist 3, list 2, item 7 gives 3207. As l * 100 + i stays below 1000, no id is used twice.
void seedHidden(Preferences& prefs) {
    const QString lists[] = {u"hidden_channels"_s, u"hidden_live_categories"_s, u"hidden_vod_categories"_s,
                             u"hidden_series_categories"_s};
    for (int p = 0; p < 20; ++p) {
        for (int l = 0; l < 4; ++l) {
            // One key for each list and playlist, such as "hidden_channels::playlist-0".
            const QString key = lists[l] + u"::playlist-"_s + QString::number(p);
            QStringList ids;
            for (int i = 0; i < 50; ++i) ids << QString::number(p * 1'000 + l * 100 + i);
            prefs.setValue(key, QJsonArray::fromStringList(ids));
            // The stamps go under the same key and ids as the list just stored, so each id has
            // one. The time differs by 1 ms from playlist to playlist.
            state::HiddenSync::stamp(prefs, key, ids, std::nullopt, {}, 1'700'000'000'000 + p);
        }
    }
}

// Writes 500 favourites, 10 groups and 10 × 20 = 200 members, waiting for each write before
// starting the next. The rows refer to playlist p1, which main() inserts first.
void seedDatabase(db::AppDatabase& database) {
    for (int i = 0; i < 500; ++i)
        (void)test::await(database.addFavourite(
            db::FavouritesCompanion::insert(u"default"_s, i % 2 ? u"channel"_s : u"movie"_s, QString::number(i),
                                            u"p1"_s, i, false, {}, {}, {}, {}, {}, i)));
    for (int g = 0; g < 10; ++g) {
        // The same text serves as the group's id and as its name.
        const QString id = u"g"_s + QString::number(g);
        (void)test::await(
            database.upsertMediaGroup(db::MediaGroupsCompanion::insert(id, u"default"_s, u"channel"_s, id, g, 0)));
        // The content ids 0 to 19 come back in each group, so a member is told apart by its group
        // id together with its content id.
        for (int m = 0; m < 20; ++m)
            (void)test::await(
                database.addGroupMember(db::MediaGroupMembersCompanion::insert(id, QString::number(m), u"p1"_s, m)));
    }
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    test::FakeTarvonetService fake;
    QTemporaryDir dir;
    auto database = std::make_shared<db::AppDatabase>(db::AppDatabase::Options{dir.filePath(u"tarvotv.sqlite"_s)});
    (void)test::await(database->upsertPlaylist(db::PlaylistsCompanion::insert(u"p1"_s, u"List"_s, u"m3u"_s, 1)));
    seedDatabase(*database);
    auto prefs = Preferences::inMemory();
    seedHidden(*prefs);
    SerialSecureStorage store{std::make_shared<MemorySecureBackend>()};
    auto devices = std::make_shared<DeviceRepository>(store, [] { return std::optional(u"bench-machine"_s); });
    auto repo = std::make_shared<tarvonet::TarvonetRepository>(std::make_shared<tarvonet::TarvonetApi>(fake.baseUrl()),
                                                               devices, database, store);
    (void)test::await(repo->ensureRegistered());
    // Shared, because the watcher further down takes the same sync object that rowsInUse() is
    // timed on.
    auto sync = std::make_shared<state::CrossDeviceSync>(
        state::CrossDeviceSync::Services{database, repo, prefs.get(), nullptr, {}, {}, {}});

    std::vector<double> collectMs, rowsMs;
    // Both counts are overwritten on each run and only printed, to show how much data the times
    // stand for.
    qsizetype collected = 0;
    int rows = 0;
    for (int run = 0; run < 20; ++run) {
        QElapsedTimer t;
        t.start();
        // This read is a plain call on the preferences in memory, while rowsInUse() below is a
        // task, so its figure includes the wait for the result.
        collected = state::HiddenSync::collect(*prefs).size();
        collectMs.push_back(double(t.nsecsElapsed()) / 1e6);
        t.restart();
        rows = test::await(sync->rowsInUse());
        rowsMs.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::printf("HiddenSync::collect of %lld hidden ids in 20 playlists: %.2f ms (median of 20, worst %.2f); "
                "goal < 50 ms\n",
                static_cast<long long>(collected), median(collectMs),
                *std::max_element(collectMs.begin(), collectMs.end()));
    std::printf("CrossDeviceSync::rowsInUse = %d rows: %.2f ms (median of 20, worst %.2f); goal < 50 ms\n", rows,
                median(rowsMs), *std::max_element(rowsMs.begin(), rowsMs.end()));

    // One idle hour: nothing changes here or elsewhere.
    test::FakeClock clock;
    // Swapped in only after the timings above. The pointer refers to a local object, so it has to
    // be taken out again before main() ends.
    Clock::setInstance(&clock);
    SyncSignal::resetForTests();
    // Drops the requests logged so far, such as those of the registration, so the count below
    // holds only what the watcher sends.
    fake.clearLog();
    {
        // The inner scope ends the watcher before the log is read, so nothing can be added while
        // it is counted.
        state::SyncWatcher watcher(sync, repo);
        int ticks = 0;
        QObject::connect(&watcher, &state::SyncWatcher::ticked, [&](state::SyncTickPlan) { ++ticks; });
        watcher.startWatching();
        // 80 periods of 45 s are 3,600 s, the idle hour, passed on the fake clock.
        for (int step = 1; step <= 80; ++step) {
            clock.advance(state::SyncWatcher::kPeriodMs);
            // Waits for the tick to end before the clock moves again, so periods can't pile up
            // into one. A tick that doesn't come within the limit ends the program with code 1.
            if (!test::waitUntil([&] { return ticks >= step; }, 20'000)) {
                std::printf("tick %d never ended\n", step);
                return 1;
            }
        }
        // Lets events still queued after the last tick run while the watcher is alive, so a late
        // request is counted too.
        QCoreApplication::processEvents();
    }
    std::map<std::string, int> byCall;
    int total = 0;
    for (const auto& e : fake.log()) {
        // Counts by endpoint, followed by the operation where there is one. A new key starts at 0,
        // and the map keeps the printed list in a fixed order.
        ++byCall[e.endpoint + (e.operation.empty() ? std::string() : " " + e.operation)];
        ++total;
    }
    std::printf("requests in one idle hour of the sync watcher: %d (goal: 80 stamps, nothing else):", total);
    for (const auto& [call, n] : byCall) std::printf(" %s=%d", call.c_str(), n);
    std::printf("\n");
    // Removes the pointer to the local clock before that object goes out of scope.
    Clock::setInstance(nullptr);
    test::await(database->close());
    return 0;
}

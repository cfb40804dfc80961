// One sync pass that merges 4,000 rows the household has and this device lacks (2,500
// favourites, 20 groups with 1,000 members, 480 hidden channels) into a database file, against
// the service fake on loopback. Prints, over 5 fresh databases, the pass's time from start to
// end (the service's answers included) and the longest stretch the main thread went without its
// event loop (goals: under 200 ms, no stall over 50 ms), and the same for the second pass over
// the merged state, which adds nothing.
#include "BenchCommon.h"
#include "MainThreadBlock.h"
#include "core/Preferences.h"
#include "data/database/AppDatabase.h"
#include "data/database/SyncSignal.h"
#include "data/repositories/TarvonetRepository.h"
#include "state/sync/CrossDeviceSync.h"

#include "fakes/FakeTarvonetService.h"
#include "support/Async.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tarvo;
using namespace Qt::Literals::StringLiterals;

namespace {

// Builds the service's answer once for all runs: 2,500 + 20 + 20 × 50 + 480 = 4,000 rows. The id
// ranges stay apart (favourites 10000 to 12499, members 0 to 1949, hidden 50000 to 50479), so no
// item stands in two lists. The rows that name a playlist name p1, which main() puts into each
// database before it syncs.
QJsonObject householdState() {
    QJsonArray favourites, groups, members, hidden;
    for (int i = 0; i < 2'500; ++i)
        favourites.append(QJsonObject{{u"content_type"_s, i % 2 ? u"channel"_s : u"movie"_s},
                                      {u"content_id"_s, QString::number(10'000 + i)},
                                      {u"playlist_id"_s, u"p1"_s},
                                      {u"playlist_matched"_s, true},
                                      {u"added_at"_s, qint64(1'700'000'000'000) + i},
                                      {u"position"_s, i},
                                      {u"title"_s, u"Item %1"_s.arg(i)},
                                      {u"image_url"_s, u"http://img.example/%1.png"_s.arg(i)}});
    // Each group brings its own 50 members, tied to it by the same "g%1" text. The ids g * 100 + m
    // leave a gap between groups: group 3 holds 300 to 349, group 4 starts at 400.
    for (int g = 0; g < 20; ++g) {
        groups.append(QJsonObject{{u"id"_s, u"g%1"_s.arg(g)},
                                  {u"content_type"_s, u"channel"_s},
                                  {u"name"_s, u"Group %1"_s.arg(g)},
                                  {u"position"_s, g},
                                  {u"created_at"_s, qint64(1'700'000'000'000) + g}});
        for (int m = 0; m < 50; ++m)
            members.append(QJsonObject{{u"group_id"_s, u"g%1"_s.arg(g)},
                                       {u"content_id"_s, QString::number(g * 100 + m)},
                                       {u"playlist_id"_s, u"p1"_s},
                                       {u"playlist_matched"_s, true},
                                       {u"added_at"_s, qint64(1'700'000'000'000) + m},
                                       {u"title"_s, u"Member %1"_s.arg(m)}});
    }
    for (int i = 0; i < 480; ++i)
        hidden.append(QJsonObject{{u"content_type"_s, u"channel"_s},
                                  {u"content_id"_s, QString::number(50'000 + i)},
                                  {u"playlist_id"_s, u"p1"_s},
                                  {u"added_at"_s, qint64(1'700'000'000'000) + i}});
    return {{u"favourites"_s, favourites}, {u"groups"_s, groups}, {u"group_members"_s, members}, {u"hidden"_s, hidden}};
}

// What one sync pass cost and what it brought in. The added count lets main() tell a pass that
// merged rows from one that found nothing to do.
struct Pass {
    double ms{0};
    double stallMs{0};
    int added{0};
};

// Times one pass on the calling thread. The stall meter is started before the clock and stopped
// after the clock is read, so it covers the whole pass while its own start and stop stay out of
// the time.
Pass measure(state::CrossDeviceSync& sync) {
    bench::MainThreadBlockMeter meter;
    QElapsedTimer clock;
    clock.start();
    const state::SyncOutcome outcome = test::await(sync.run());
    Pass p;
    p.ms = double(clock.nsecsElapsed()) / 1e6;
    p.stallMs = meter.stopMs();
    // Adds up the four kinds of row that householdState() serves, so a first pass that merges
    // everything into a fresh database gives 4,000.
    p.added = outcome.favouritesAdded + outcome.groupsAdded + outcome.membersAdded + outcome.hiddenAdded;
    return p;
}

// Takes a copy, so sorting leaves the caller's list as it was. With the five runs here the index 5
// / 2 = 2 is the true middle; the list must not be empty.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // One fake host serves all five runs. Its state is set once, before the loop, so each database
    // is given the same rows to merge.
    test::FakeTarvonetService fake;
    fake.setPullState(householdState());
    std::vector<double> firstMs, firstStall, secondMs, secondStall;
    int added = 0;
    for (int run = 0; run < 5; ++run) {
        // This state belongs to the class and not to an object of the run, so it is reset before
        // the run's database and sync exist.
        SyncSignal::resetForTests();
        // Declared before the database, so it is destroyed after it: the folder and the file in it
        // go only once the objects using them are gone.
        QTemporaryDir dir;
        auto database = std::make_shared<db::AppDatabase>(db::AppDatabase::Options{dir.filePath(u"tarvotv.sqlite"_s)});
        (void)test::await(database->upsertPlaylist(db::PlaylistsCompanion::insert(u"p1"_s, u"List"_s, u"m3u"_s, 1)));
        // The sync gets this as a raw pointer. Being declared earlier in the same scope, the
        // preferences outlive it.
        auto prefs = Preferences::inMemory();
        SerialSecureStorage store{std::make_shared<MemorySecureBackend>()};
        auto devices = std::make_shared<DeviceRepository>(store, [] { return std::optional(u"bench-machine"_s); });
        auto repo = std::make_shared<tarvonet::TarvonetRepository>(
            std::make_shared<tarvonet::TarvonetApi>(fake.baseUrl()), devices, database, store);
        (void)test::await(repo->ensureRegistered());
        state::CrossDeviceSync sync(state::CrossDeviceSync::Services{database, repo, prefs.get(), nullptr, {}, {}, {}});
        // The order carries the meaning: the first pass fills the fresh database, and the second
        // runs over what the first left there, with the same sync object and the same answers from
        // the host.
        const Pass first = measure(sync);
        const Pass second = measure(sync);
        firstMs.push_back(first.ms);
        firstStall.push_back(first.stallMs);
        secondMs.push_back(second.ms);
        secondStall.push_back(second.stallMs);
        // Overwritten on each turn, so the summary prints the count of the last run.
        added = first.added;
        // A line on the console is all that happens here; the loop goes on and the exit code stays
        // 0.
        if (second.added != 0) std::printf("second pass added %d rows: not idempotent\n", second.added);
        // Waited for, so the database is closed before the end of the turn removes its folder.
        test::await(database->close());
    }
    // The medians sort copies; the worst values are read from the lists themselves.
    std::printf("sync merge of %d rows: pass %.1f ms (median of 5, worst %.1f), longest main-thread stall %.1f ms "
                "(worst %.1f); goals < 200 ms, < 50 ms\n",
                added, median(firstMs), *std::max_element(firstMs.begin(), firstMs.end()), median(firstStall),
                *std::max_element(firstStall.begin(), firstStall.end()));
    std::printf("second pass over the merged state: %.1f ms (median), longest stall %.1f ms\n", median(secondMs),
                median(secondStall));
    return 0;
}

// The favourites and the media groups as the screens read them, over a database file holding
// 2,000 channel favourites on 5 playlists and 50 channel groups of 40 members each (adult content
// unlocked, so no catalogue is asked for adult categories). Prints the time until the favourite
// channels and every group's members are first there, then, for one favourite added and removed
// and one member added to a group, the time until the change shows and the main thread's own
// work meanwhile (its CPU time, and its longest stretch without the event loop; goal under 16 ms).
#include "BenchCommon.h"
#include "MainThreadBlock.h"
#include "data/database/AppDatabase.h"
#include "data/repositories/FavouritesRepository.h"
#include "data/repositories/MediaGroupsRepository.h"
#include "state/adult/AdultCells.h"
#include "state/app/AppCells.h"
#include "state/app/RepositoryCells.h"
#include "state/favourites/FavouriteCells.h"
#include "state/groups/MediaGroupCells.h"
#include "state/live/LiveListSeams.h"
#include "state/prefs/PrefHolders.h"
#include "support/Async.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <initializer_list>
#include <utility>

using namespace tarvo;
using namespace tarvo::state;
using namespace Qt::Literals::StringLiterals;

using tarvo::bench::threadCpuMs;

namespace {

// Seeds a temporary database through the repositories, then times reads and writes through one
// Container on the main thread. measure() is the path every figure takes: it runs a change, pumps
// the event loop until a condition on the cells holds, and returns the cost. The first two
// measurements pass an empty change and so time only the loading, which means they have to come
// before anything else reads those lists. The later rounds undo their favourite but leave their
// group member in place.
constexpr int kPlaylists = 5;
constexpr int kFavourites = 2'000;
constexpr int kGroups = 50;
constexpr int kMembersPerGroup = 40;

// Has its data from the first read, so whatever watches the current profile never finds it still
// loading.
const StateProvider<AsyncValue<std::optional<db::Profile>>> benchProfile{
    "benchProfile", [](Ref&) {
        db::Profile p;
        p.id = u"default"_s;
        return AsyncValue<std::optional<db::Profile>>::ofData(p);
    }};

// Holds one measurement, and in main() also the summary of several, where the first two fields
// become means and blockMs keeps the worst.
struct Measure {
    double elapsedMs{0};
    double cpuMs{0};
    double blockMs{0};
};

// Runs `change` and pumps the event loop, reading the cells as a screen would, until `shown`.
template <typename Change, typename Shown>
Measure measure(Change&& change, Shown&& shown) {
    // The meter and both clocks start before the change, so work it does synchronously is counted
    // along with the wait.
    bench::MainThreadBlockMeter block;
    QElapsedTimer t;
    t.start();
    const double cpu0 = threadCpuMs();
    change();
    const bool ok = test::waitUntil(shown, 60'000);
    // Braced initialisers run left to right, so the elapsed time is read before the meter is
    // stopped. After a timeout the figures are still returned, with about 60,000 ms elapsed.
    Measure m{double(t.nsecsElapsed()) / 1e6, threadCpuMs() - cpu0, block.stopMs()};
    if (!ok) std::printf("favourites_state: a change never showed\n");
    return m;
}

// Gives -1 while the list has no value, which keeps "not loaded" apart from an empty list and
// matches no expected count.
int channelCount(Container& c) {
    const auto* list = c.read(favouriteChannelsProvider).value();
    return list ? int(list->size()) : -1;
}

// One group without a value makes the whole result -1, so a partial sum is never taken for the
// total. The groups after it are not read in that pass, only in a later poll.
int membersShown(Container& c, const std::vector<QString>& groups) {
    int total = 0;
    for (const QString& g : groups) {
        const auto* list = c.read(channelsInGroupProvider, g).value();
        if (!list) return -1;
        total += int(list->size());
    }
    return total;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    // The container receives a bare pointer, so the preferences have to outlive it.
    std::unique_ptr<Preferences> prefs = Preferences::inMemory();
    auto container = std::make_unique<Container>();
    auto& c = *container;
    // The overrides come before the first read, so that the database is opened on the temporary
    // file.
    c.overrideValue(preferencesProvider, prefs.get());
    c.overrideWith(appDatabaseProvider,
                   [path = dir.filePath(u"store.sqlite"_s)](Ref& ref) { return openAppDatabase(ref, {path}); });
    c.overrideWith(currentProfileProvider, [](Ref& ref) { return ref.watch(benchProfile); });
    markAdultUnlocked(c);

    auto database = c.read(appDatabaseProvider);
    for (int p = 0; p < kPlaylists; ++p)
        (void)test::await(database->upsertPlaylist(
            db::PlaylistsCompanion::insert(u"p%1"_s.arg(p), u"Playlist %1"_s.arg(p), u"m3u"_s, 1)));
    auto favourites = c.read(favouritesRepositoryProvider);
    // Content ids run from 1000 to 2999, and i % kPlaylists puts 400 favourites on each playlist.
    // Each add is awaited, so no seeding write is left running into the measurements.
    for (int i = 0; i < kFavourites; ++i) {
        FavouriteItem item;
        item.contentType = u"channel"_s;
        item.contentId = QString::number(1000 + i);
        item.playlistId = u"p%1"_s.arg(i % kPlaylists);
        item.title = u"Channel %1 HD"_s.arg(i);
        item.categoryId = QString::number(i % 30);
        test::await(favourites->add(std::move(item)));
    }
    auto groupsRepo = c.read(mediaGroupsRepositoryProvider);
    std::vector<QString> groups;
    for (int g = 0; g < kGroups; ++g) {
        groups.push_back(test::await(groupsRepo->createGroup(u"channel"_s, u"Group %1"_s.arg(g))));
        for (int m = 0; m < kMembersPerGroup; ++m) {
            // A running index over all groups: the last member of the last group is 49 * 40 + 39 =
            // 1999, content id 2999. The members are therefore the same channels, on the same
            // playlists, as the favourites.
            const int i = g * kMembersPerGroup + m;
            GroupMemberItem item;
            item.groupId = groups.back();
            item.contentId = QString::number(1000 + i);
            item.playlistId = u"p%1"_s.arg(i % kPlaylists);
            item.title = u"Channel %1 HD"_s.arg(i);
            test::await(groupsRepo->addMember(std::move(item)));
        }
    }

    const Measure firstFavourites = measure([] {}, [&] { return channelCount(c) == kFavourites; });
    // The members are looked at only once all 50 groups are listed; 50 * 40 = 2,000 members must
    // then be there.
    const Measure firstGroups = measure([] {},
                                        [&] {
                                            const auto* list = c.read(mediaGroupsProvider, u"channel"_s).value();
                                            return list && int(list->size()) == kGroups &&
                                                   membersShown(c, groups) == kGroups * kMembersPerGroup;
                                        });
    std::printf("favourites_state: %d favourites on %d playlists, first rows in %.1f ms (main thread %.1f ms of "
                "work, longest block %.2f ms)\n",
                kFavourites, kPlaylists, firstFavourites.elapsedMs, firstFavourites.cpuMs, firstFavourites.blockMs);
    std::printf("favourites_state: %d groups of %d members, first members in %.1f ms (main thread %.1f ms of work, "
                "longest block %.2f ms)\n",
                kGroups, kMembersPerGroup, firstGroups.elapsedMs, firstGroups.cpuMs, firstGroups.blockMs);

    // Must not exceed kGroups, since round r adds its member to groups[r].
    constexpr int kRounds = 10;
    Measure add, remove, member;
    for (int r = 0; r < kRounds; ++r) {
        FavouriteItem item;
        item.contentType = u"channel"_s;
        // The prefix keeps these ids apart from the numeric seeded ones, so the add makes a new
        // row and the count reaches 2,001.
        item.contentId = u"new%1"_s.arg(r);
        item.playlistId = u"p0"_s;
        item.title = u"New Channel"_s;
        // The item is passed without a move because the removal below still needs its contentId.
        // The returned result is dropped: what ends the measurement is the list showing the
        // change, not the write finishing.
        const Measure a = measure([&] { (void)favourites->add(item); },
                                  [&] { return channelCount(c) == kFavourites + 1; });
        // Brings the count back to 2,000, which the next round's add relies on.
        const Measure d = measure([&] { (void)favourites->remove(item.contentId, u"channel"_s, u"p0"_s); },
                                  [&] { return channelCount(c) == kFavourites; });
        GroupMemberItem joined;
        joined.groupId = groups[size_t(r)];
        joined.contentId = u"new%1"_s.arg(r);
        joined.playlistId = u"p1"_s;
        joined.title = u"New Channel"_s;
        // Read afresh each round because added members stay: 2,000 in the first round, 2,009 in
        // the tenth.
        const int before = membersShown(c, groups);
        const Measure m = measure([&] { (void)groupsRepo->addMember(joined); },
                                  [&] { return membersShown(c, groups) == before + 1; });
        // Adding a tenth of each round's time builds the mean directly, while a maximum is kept
        // for the block, so that a single long stall is not averaged away.
        for (auto [sum, one] :
             std::initializer_list<std::pair<Measure*, const Measure*>>{{&add, &a}, {&remove, &d}, {&member, &m}}) {
            sum->elapsedMs += one->elapsedMs / kRounds;
            sum->cpuMs += one->cpuMs / kRounds;
            sum->blockMs = std::max(sum->blockMs, one->blockMs);
        }
    }
    const auto line = [](const char* what, const Measure& m) {
        std::printf("favourites_state: %s: shown after %.1f ms, main thread %.2f ms of work (goal under 16 ms), "
                    "longest block %.2f ms (mean of %d, block the worst)\n",
                    what, m.elapsedMs, m.cpuMs, m.blockMs, kRounds);
    };
    line("one favourite added", add);
    line("one favourite removed", remove);
    line("one group member added", member);

    // The other holders of the database go first, so that the pointer in this function can become
    // the last one. `c` refers to this container and must not be used from here on.
    container.reset();
    favourites.reset();
    groupsRepo.reset();
    // Answers of the database still posted to this thread hold it; once they are delivered it can
    // close and stop its thread before the program's statics go.
    if (!test::waitUntil([&] { return database.use_count() == 1; }, 10'000))
        std::printf("favourites_state: the database was still held at the end\n");
    database.reset();
    return 0;
}

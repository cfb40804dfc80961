// Reordering a channel group of 2,000 members in the list editors, over a database file (adult
// content unlocked, so no catalogue is asked for adult categories): one entry moved one place at a
// time on the manage list (moves among the shown entries) and on the reorder page (the entry taken
// out and put back). Prints, for each, the main thread's time per move (goal under 16 ms), and for
// the save each move queues the time until it is stored and the main thread's own work meanwhile.
#include "BenchCommon.h"
#include "MainThreadBlock.h"
#include "data/repositories/MediaGroupsRepository.h"
#include "features/favourites/ManageListState.h"
#include "features/favourites/ReorderFavouritesState.h"
#include "state/adult/AdultCells.h"
#include "state/app/AppCells.h"
#include "state/app/RepositoryCells.h"
#include "state/prefs/PrefHolders.h"
#include "support/Async.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>

using namespace tarvo;
using namespace tarvo::state;
using namespace Qt::Literals::StringLiterals;
using tarvo::features::favourites::ListEditorState;
using tarvo::features::favourites::ManageListState;
using tarvo::features::favourites::ReorderFavouritesState;

using tarvo::bench::threadCpuMs;

namespace {

constexpr int kMembers = 2'000;
constexpr int kMoves = 40;

const StateProvider<AsyncValue<std::optional<db::Profile>>> benchProfile{
    "benchProfile", [](Ref&) {
        db::Profile p;
        p.id = u"default"_s;
        return AsyncValue<std::optional<db::Profile>>::ofData(p);
    }};

struct Figures {
    double moveMs{0}; // mean main-thread time of one move
    double worstMoveMs{0};
    double saveMs{0};    // mean time from the move until its save is stored
    double saveCpuMs{0}; // mean main-thread work meanwhile
    double blockMs{0};   // longest stretch without the event loop, over all saves
};

// Moves the entry at the top down `kMoves` times, one place at a time, each save waited for.
Figures run(ListEditorState& editor) {
    Figures f;
    const auto session = editor.session();
    for (int i = 0; i < kMoves; ++i) {
        const int writes = session->writes;
        const double cpu0 = threadCpuMs();
        bench::MainThreadBlockMeter block;
        QElapsedTimer t;
        t.start();
        editor.move(i, +1);
        const double moved = double(t.nsecsElapsed()) / 1e6;
        const bool ok = test::waitUntil([&] { return session->writes == writes + 1 && session->chain->idle(); },
                                        60'000);
        if (!ok) std::printf("group_reorder: a save never ended\n");
        f.moveMs += moved / kMoves;
        f.worstMoveMs = std::max(f.worstMoveMs, moved);
        f.saveMs += double(t.nsecsElapsed()) / 1e6 / kMoves;
        f.saveCpuMs += (threadCpuMs() - cpu0) / kMoves;
        f.blockMs = std::max(f.blockMs, block.stopMs());
    }
    return f;
}

void print(const char* page, const Figures& f) {
    std::printf("group_reorder: %s, %d members: one move %.2f ms on the main thread (worst %.2f ms, goal under 16 ms); "
                "its save stored after %.1f ms, main thread %.2f ms of work, longest block %.2f ms (mean of %d)\n",
                page, kMembers, f.moveMs, f.worstMoveMs, f.saveMs, f.saveCpuMs, f.blockMs, kMoves);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    std::unique_ptr<Preferences> prefs = Preferences::inMemory();
    auto container = std::make_unique<Container>();
    auto& c = *container;
    c.overrideValue(preferencesProvider, prefs.get());
    c.overrideWith(appDatabaseProvider,
                   [path = dir.filePath(u"store.sqlite"_s)](Ref& ref) { return openAppDatabase(ref, {path}); });
    c.overrideWith(currentProfileProvider, [](Ref& ref) { return ref.watch(benchProfile); });
    markAdultUnlocked(c);

    auto database = c.read(appDatabaseProvider);
    (void)test::await(database->upsertPlaylist(db::PlaylistsCompanion::insert(u"p0"_s, u"Playlist"_s, u"m3u"_s, 1)));
    auto groups = c.read(mediaGroupsRepositoryProvider);
    const QString group = test::await(groups->createGroup(u"channel"_s, u"Everything"_s));
    for (int i = 0; i < kMembers; ++i) {
        GroupMemberItem item;
        item.groupId = group;
        item.contentId = QString::number(1000 + i);
        item.playlistId = u"p0"_s;
        item.title = u"Channel %1 HD"_s.arg(i);
        test::await(groups->addMember(std::move(item)));
    }

    {
        ManageListState editor(&c, u"channel"_s, group, u"Everything"_s);
        if (!test::waitUntil([&] { return editor.shownCount() == kMembers; }, 60'000))
            std::printf("group_reorder: the manage list never showed every member\n");
        print("manage list", run(editor));
    }
    {
        ReorderFavouritesState editor(&c, u"channel"_s, u"Everything"_s, group);
        if (!test::waitUntil([&] { return editor.shownCount() == kMembers; }, 60'000))
            std::printf("group_reorder: the reorder page never showed every member\n");
        print("reorder page", run(editor));
    }

    container.reset();
    // Answers of the database still posted to this thread hold it; once they are delivered it can
    // close and stop its thread before the program's statics go.
    groups.reset();
    if (!test::waitUntil([&] { return database.use_count() == 1; }, 10'000))
        std::printf("group_reorder: the database was still held at the end\n");
    database.reset();
    return 0;
}

// The maintainer as the app installs it: it follows the container's playlist list and active
// playlist, and restarts only when the ids, their order or the active playlist change.
#include "state/search/SearchIndexCells.h"

#include "../StateTestUtil.h"
#include "support/Async.h"
#include "support/FakeClock.h"

#include <gtest/gtest.h>

using namespace tarvo;
using namespace tarvo::state;
using namespace tarvo::test;
using namespace Qt::Literals::StringLiterals;

namespace {

void settleEvents() {
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

TEST(SearchIndexCells, TheMaintainerFollowsThePlaylistIdsAndTheActivePlaylist) {
    ScopedFakeClock clock;
    StateFixture f;
    f.prefs->setValue(SearchIndexMaintainer::kRepairPref, true);

    auto maintainer = f.container.read(searchIndexMaintainerProvider);
    ASSERT_TRUE(maintainer);
    QCoreApplication::processEvents();
    EXPECT_EQ(maintainer->generation(), 0) << "no playlists yet: no sweep";

    f.setPlaylists({playlistRow(u"A"_s), playlistRow(u"B"_s, true), playlistRow(u"C"_s)});
    ASSERT_TRUE(waitUntil([&] { return maintainer->generation() == 1; }));
    EXPECT_EQ(maintainer->sweepOrder(), (QStringList{u"B"_s, u"A"_s, u"C"_s}));

    // A change that keeps the ids and the active playlist starts nothing.
    auto renamed = playlistRow(u"A"_s);
    renamed.name = u"Renamed"_s;
    f.setPlaylists({renamed, playlistRow(u"B"_s, true), playlistRow(u"C"_s)});
    settleEvents();
    EXPECT_EQ(maintainer->generation(), 1);

    f.setPlaylists({playlistRow(u"A"_s), playlistRow(u"B"_s), playlistRow(u"C"_s, true)});
    ASSERT_TRUE(waitUntil([&] { return maintainer->generation() == 2; }));
    EXPECT_EQ(maintainer->sweepOrder(), (QStringList{u"C"_s, u"A"_s, u"B"_s}));
}

} // namespace

// The continue-watching edit page's state: rows keyed per playlist, ticking, the one removal of
// the ticked titles with their kinds, the busy state that blocks ticking, and a failed removal
// that ends the busy state, keeps the ticks and says so.
#include "features/home/ContinueManageState.h"

#include "core/i18n/LocaleController.h"
#include "data/sources/Completion.h"
#include "support/Async.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace tarvo;
using namespace tarvo::features::home;
using namespace Qt::StringLiterals;
using tarvo::test::waitUntil;

namespace {

QString trKey(const QString& key) { return i18n::LocaleController::instance().tr(key); }

// Id and playlist are both given by the test, so two entries can share a stream id and still be
// different rows.
state::ContinueItem filmEntry(const QString& id, const QString& playlist) {
    Movie::Data d;
    d.streamId = id;
    d.name = u"Film "_s + id;
    d.playlistId = playlist;
    state::ContinueItem e;
    e.movie = Movie(d);
    e.progress = 0.5;
    return e;
}

// The label has a double space and a trailing one on purpose of the subtitle check: the page must
// turn "S1  E2 " into "S1 - E2" before it adds the device.
state::ContinueItem seriesEntry(const QString& id, const QString& device) {
    Series::Data d;
    d.seriesId = id;
    d.name = u"Show "_s + id;
    d.playlistId = u"p"_s;
    state::ContinueItem e;
    e.series = Series(d);
    e.episodeLabel = u"S1  E2 "_s;
    e.fromDevice = device;
    return e;
}

// Replaces the two providers the page depends on: the list it reads and the remover it calls. The
// gate holds a removal open, so a test can look at the busy state before deciding how the removal
// ends.
struct ManageFixture : ::testing::Test {
    void SetUp() override {
        container.overrideWith(state::continueWatchingProvider,
                               [this](std::shared_ptr<state::Ref>) -> QCoro::Task<QList<state::ContinueItem>> {
                                   // A copy: co_return moves from what it is given.
                                   co_return QList<state::ContinueItem>(entries);
                               });
        container.overrideWith(homeHistoryRemoverProvider, [this](state::Ref&) -> RemoveHistory {
            return [this](std::vector<HistoryRemoval> rows) -> QCoro::Task<int> {
                // Recorded before the wait, so the rows can be checked whether the removal
                // succeeds or not. Rows are appended, so a second call would show up as extra
                // entries.
                removals.insert(removals.end(), rows.begin(), rows.end());
                auto waiting = gate.wait();
                const bool ok = co_await std::move(waiting);
                // Leaves before the list is cleared, as does an exception from the wait, so a
                // failed removal changes nothing in entries.
                if (!ok) throw std::runtime_error("disk full");
                // The removed rows are gone from the list the page reads next.
                entries.clear();
                co_return static_cast<int>(rows.size());
            };
        });
    }
    // Fill entries before calling this, since it returns once the page has finished its first
    // load. EXPECT is used because ASSERT cannot return from a function that has a result.
    std::unique_ptr<ContinueManageState> open() {
        auto page = std::make_unique<ContinueManageState>(&container);
        EXPECT_TRUE(waitUntil([&] { return !page->loading(); }));
        return page;
    }

    QList<state::ContinueItem> entries;
    std::vector<HistoryRemoval> removals;
    Completion<bool> gate;
    // Declared last and so destroyed first, while the members its overrides reach through this are
    // still alive. The page points at it too, but as a local of the test body it is gone before
    // the fixture.
    state::Container container;
};

} // namespace

TEST_F(ManageFixture, NoEntriesShowsOnlyTheEmptyText) {
    auto page = open();
    EXPECT_TRUE(page->empty());
    EXPECT_EQ(page->rows()->rowCount(), 0);
    // With nothing to remove the page must not turn busy, as no remover call would come back to
    // end that state.
    page->removeSelected();
    EXPECT_FALSE(page->busy());
    EXPECT_TRUE(removals.empty());
}

TEST_F(ManageFixture, TickedFilmAndOtherDevicesSeriesGoInOneRemoval) {
    // Two films with one stream id on two playlists are two rows.
    entries = {filmEntry(u"7"_s, u"a"_s), filmEntry(u"7"_s, u"b"_s), seriesEntry(u"s1"_s, u"Phone"_s)};
    auto page = open();
    ASSERT_EQ(page->rows()->rowCount(), 3);
    const QModelIndex series = page->rows()->index(2);
    const int subtitleRole = page->rows()->roleNames().key("subtitle");
    EXPECT_EQ(series.data(subtitleRole).toString(), u"S1 - E2 \u00b7 Phone"_s);

    // Nothing ticked: the button does nothing.
    page->removeSelected();
    EXPECT_TRUE(removals.empty());

    // Ticks go by row index: 1 is the film on playlist b and 2 is the series, while the film with
    // the same stream id on playlist a stays unticked.
    page->toggle(1);
    page->toggle(2);
    EXPECT_EQ(page->tickedCount(), 2);
    EXPECT_EQ(page->buttonLabel(), trKey(u"continue_remove_selected"_s).replace(u"{n}"_s, u"2"_s));

    QSignalSpy snacks(page.get(), &ContinueManageState::snack);
    page->removeSelected();
    // The gate is still closed, so the page stays busy until the test resolves it.
    ASSERT_TRUE(waitUntil([&] { return page->busy(); }));
    EXPECT_EQ(page->buttonLabel(), trKey(u"please_wait"_s));
    // Ticking waits for the removal.
    page->toggle(0);
    EXPECT_EQ(page->tickedCount(), 2);

    // The fake remover empties the whole list, unticked row 0 included, so the page ends up empty
    // although two of three rows were ticked.
    gate.resolve(true);
    // Waits for both the end of the busy state and the message, so the test does not depend on
    // which comes first.
    ASSERT_TRUE(waitUntil([&] { return !page->busy() && snacks.count() == 1; }));
    ASSERT_EQ(removals.size(), 2u);
    EXPECT_EQ(removals[0].contentType, u"movie"_s);
    EXPECT_EQ(removals[0].contentId, u"7"_s);
    // Playlist b shows that the ticked row was taken and not its twin on a, which has the same
    // content id.
    EXPECT_EQ(removals[0].playlistId, u"b"_s);
    EXPECT_FALSE(removals[0].seriesId.has_value());
    EXPECT_EQ(removals[1].contentType, u"series"_s);
    // A series is removed as a whole: its own id fills both the content id and the series id,
    // where a film leaves the latter unset.
    EXPECT_EQ(removals[1].contentId, u"s1"_s);
    EXPECT_EQ(removals[1].seriesId, u"s1"_s);
    EXPECT_EQ(snacks.front().front().toString(), trKey(u"continue_removed_n"_s).replace(u"{n}"_s, u"2"_s));
    // The list is read again and nothing is ticked.
    EXPECT_TRUE(waitUntil([&] { return page->empty(); }));
    EXPECT_EQ(page->tickedCount(), 0);
}

TEST_F(ManageFixture, AFailedRemovalEndsTheWaitKeepsTheTicksAndSaysSo) {
    entries = {filmEntry(u"1"_s, u"a"_s), filmEntry(u"2"_s, u"a"_s)};
    auto page = open();
    page->toggle(0);
    QSignalSpy snacks(page.get(), &ContinueManageState::snack);
    page->removeSelected();
    ASSERT_TRUE(waitUntil([&] { return page->busy(); }));
    // The exception reaches the page through the remover's pending wait, after busy has been seen.
    gate.reject(std::make_exception_ptr(std::runtime_error("disk full")));
    ASSERT_TRUE(waitUntil([&] { return !page->busy(); }));
    // Checked without another wait, so the message must already be out when the busy state ends.
    ASSERT_EQ(snacks.count(), 1);
    EXPECT_EQ(snacks.front().front().toString(), trKey(u"something_went_wrong"_s));
    EXPECT_EQ(page->tickedCount(), 1);
    // Both rows remain and the tick on row 0 is kept, so the user can try again without choosing
    // anew.
    EXPECT_EQ(page->rows()->rowCount(), 2);
}

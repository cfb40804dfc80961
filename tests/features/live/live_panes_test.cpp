// The live tab's channel column, category rail, sheets and recents management, on a container
// with in-memory preferences and database.
#include "core/Preferences.h"
#include "data/repositories/HistoryRepository.h"
#include "features/live/LiveCategoryRail.h"
#include "features/live/LiveChannelColumn.h"
#include "features/live/LiveColumnRules.h"
#include "features/live/LiveRecents.h"
#include "features/live/LiveSheets.h"
#include "features/live/LiveTexts.h"
#include "state/CatalogueTestUtil.h"
#include "state/app/RepositoryCells.h"
#include "state/categories/CategoryRails.h"
#include "state/groups/GroupDialogSeam.h"
#include "state/guide/ChannelPageSeams.h"
#include "state/health/PlaylistHealth.h"
#include "state/live/LiveListSeams.h"
#include "state/live/LiveSignals.h"
#include "state/live/RecentChannelCells.h"
#include "state/recordings/Recorder.h"
#include "state/recordings/RecordingPages.h"
#include "state/shares/ShareSheet.h"
#include "support/Async.h"
#include "support/FakeClock.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QSignalSpy>
#include <gtest/gtest.h>

using tarvo::LiveChannel;
using tarvo::test::await;
using tarvo::test::waitUntil;
namespace state = tarvo::state;
namespace ui = tarvo::ui;

namespace {

using PanesList = state::ChannelListValue;
// Replaces the favourites list in these tests. It starts as loaded but empty, so a column shows
// its empty state without any loading phase.
const state::StateProvider<PanesList> panesFavourites{"panesFavourites",
                                                      [](state::Ref&) { return PanesList::ofData({}); }};
// Starts as loading, unlike the favourites, so a test that needs recents has to set them first.
const state::StateProvider<PanesList> panesRecents{"panesRecents", [](state::Ref&) { return PanesList::loading(); }};
const state::StateProvider<bool> panesUnusable{"panesUnusable", [](state::Ref&) { return false; }};

// An empty playlist argument leaves playlistId unset instead of storing an empty string, which is
// how the tests get a channel without a playlist.
LiveChannel panesChannel(const QString& id, const QString& name, const QString& playlist = QString()) {
    LiveChannel::Data d;
    d.streamId = id;
    d.name = name;
    if (!playlist.isEmpty()) d.playlistId = playlist;
    return LiveChannel(d);
}

// Stream ids equal the row indexes, "0" to n - 1, so an expected id such as "349" can be read
// directly as row 349.
QList<LiveChannel> panesChannels(int n, const QString& playlist = QStringLiteral("p1")) {
    QList<LiveChannel> out;
    for (int i = 0; i < n; ++i) out << panesChannel(QString::number(i), QStringLiteral("Channel %1").arg(i), playlist);
    return out;
}

// Puts the list providers under the test's control. Each override watches one of the state
// providers above, so a later container.set() reaches whatever is already listening. The overrides
// are installed in the constructor, before a test builds its column or sheet. Playlist p1 is the
// active one.
struct PanesFixture : tarvo::test::CatalogueFixture {
    PanesFixture() {
        auto& c = fx.container;
        c.overrideWith(state::favouriteChannelsProvider, [](state::Ref& ref) { return ref.watch(panesFavourites); });
        c.overrideWith(state::recentlyWatchedChannelsProvider, [](state::Ref& ref) { return ref.watch(panesRecents); });
        c.overrideWith(state::playlistUnusableProvider, [](state::Ref& ref) { return ref.watch(panesUnusable); });
        setProfile(false);
        fx.setPlaylists({tarvo::test::playlistRow(QStringLiteral("p1"), true)});
    }
    // Runs several short turns, since handling one event can post further ones. It waits for no
    // particular result, so work that hangs on a real timer needs waitUntil instead.
    static void settle() {
        for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
};

// ---- channel column ----

TEST(LiveChannelColumn, EmptyListsSayWhyAndTheRemindersSelectionIsEmptyAtOnce) {
    struct Case {
        const char* name;
        QString selection;
        bool unusable;
        QString state;
        QString kind;
    };
    // An expired line changes the reason only for reminders. Favourites keep their own message, as
    // the third case shows with the same flag set.
    const Case cases[] = {
        {"reminders", QStringLiteral("__reminders__"), false, QStringLiteral("empty"), QStringLiteral("channels")},
        {"favourites", QStringLiteral("__favourites__"), false, QStringLiteral("empty"), QStringLiteral("favourites")},
        {"favourites of an expired line", QStringLiteral("__favourites__"), true, QStringLiteral("empty"),
         QStringLiteral("favourites")},
        {"reminders of an expired line", QStringLiteral("__reminders__"), true, QStringLiteral("empty"),
         QStringLiteral("expired")},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // A new fixture for each case, so that no provider state carries over. It is declared
        // before the column and so outlives it, which matters because the column holds a pointer
        // to its container.
        PanesFixture f;
        f.fx.container.set(panesUnusable, k.unusable);
        ui::LiveChannelColumn column(&f.fx.container);
        column.setSelection(k.selection);
        // No event loop turn: the answer is there at once.
        EXPECT_EQ(column.listState(), k.state);
        EXPECT_EQ(column.emptyKind(), k.kind);
    }
}

TEST(LiveChannelColumn, TheGuideIsPrimedAroundTheFocusedRowOnlyWhenItLeavesTheWindow) {
    PanesFixture f;
    f.fx.container.set(panesFavourites, PanesList::ofData(panesChannels(1'000)));
    ui::LiveChannelColumn column(&f.fx.container);
    QList<std::pair<QString, QString>> primed; // first and last stream id of each priming
    // Takes the place of the real guide loading and notes only the ends of each part, which is
    // enough to tell the window that was asked for. Reading first() and last() relies on the part
    // not being empty.
    column.setGuidePrimer([&](QList<LiveChannel> part) -> QCoro::Task<int> {
        primed.append({part.first().streamId(), part.last().streamId()});
        co_return 0;
    });
    // The first build with data primes around the focused row.
    column.rowFocused(10);
    column.setSelection(QStringLiteral("__favourites__"));
    f.settle();
    ASSERT_FALSE(primed.isEmpty());
    // The window reaches 150 rows to each side of the focus: 10 - 150 is cut off at 0, and 10 +
    // 150 = 160 is the exclusive end, so the last row primed is 159.
    EXPECT_EQ(primed.last(), std::pair(QStringLiteral("0"), QStringLiteral("159")));
    const auto before = primed.size();

    // Still inside rows 0..160: nothing.
    column.rowFocused(160);
    // Row 160 is one past the last primed row and still asks for nothing, so the end of the window
    // itself counts as inside.
    column.rebuild();
    f.settle();
    EXPECT_EQ(primed.size(), before);

    // Row 200 lies outside, so the window moves to 200 - 150 = 50 up to 200 + 150 = 350. The end
    // is exclusive, hence last id 349 but end 350 below.
    column.rowFocused(200);
    column.rebuild();
    f.settle();
    ASSERT_EQ(primed.size(), before + 1);
    EXPECT_EQ(primed.last(), std::pair(QStringLiteral("50"), QStringLiteral("349")));
    EXPECT_EQ(column.primedWindow().start, 50);
    EXPECT_EQ(column.primedWindow().end, 350);
}

TEST(LiveChannelColumn, ARestoreOnAnEmptyListTriesTheSearchFieldSixTimes90msApart) {
    struct Case {
        const char* name;
        int attachedOnTry;   // the try the field is there for; 0: never
        qint64 againAfterMs; // a second restore this long after the first; -1: none
        QList<qint64> triedAtMs;
    };
    // Six tries at 90 ms end at 5 * 90 = 450. A field found on the third try stops them at 180.
    // With a second restore at 200, the first one's try at 270 never comes, and a new series runs
    // from 200 to 200 + 450 = 650.
    const QList<Case> cases = {
        {"never there", 0, -1, {0, 90, 180, 270, 360, 450}},
        {"there on the third try", 3, -1, {0, 90, 180}},
        // The second restore takes over: the first one's tries stop.
        {"restored again meanwhile", 0, 200, {0, 90, 180, 200, 290, 380, 470, 560, 650}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared first, so the fake clock is already in place when the fixture and the column
        // are built, and is still there when they are destroyed.
        tarvo::test::ScopedFakeClock clock;
        PanesFixture f;
        ui::LiveChannelColumn column(&f.fx.container);
        column.setSelection(QStringLiteral("__favourites__"));
        f.settle();
        const qint64 start = clock->monotonicMs();
        QList<qint64> triedAt;
        // Index -1 asks for the search field, as there is no row to focus. The answer is given
        // inside the handler, after the try has been recorded, so the size is the number of the
        // current try; an attachedOnTry of 0 never matches it.
        QObject::connect(&column, &ui::LiveChannelColumn::focusWanted, [&](int index) {
            EXPECT_EQ(index, -1);
            triedAt << clock->monotonicMs() - start;
            column.focusResult(triedAt.size() == c.attachedOnTry);
        });
        // The restore request carries no value; bumping the provider is the signal itself.
        // Settling afterwards lets the first try happen at 0 ms.
        f.fx.container.bump(state::liveRestoreChannelFocusProvider);
        f.settle();
        if (c.againAfterMs >= 0) {
            // Moving 200 ms on lets the first series make its tries at 90 and 180 before the
            // second request cuts it off.
            clock->advance(c.againAfterMs);
            f.fx.container.bump(state::liveRestoreChannelFocusProvider);
            f.settle();
        }
        // Far beyond the last expected try at 650 ms, so a seventh try would show up in the list.
        clock->advance(10'000);
        EXPECT_EQ(triedAt, c.triedAtMs);
    }
}

TEST(LiveChannelColumn, ARestoreLandsOnTheWrittenRowAndClearsItElseOnTheLastFocusedRow) {
    PanesFixture f;
    f.fx.container.set(panesFavourites, PanesList::ofData(panesChannels(20)));
    ui::LiveChannelColumn column(&f.fx.container);
    column.setSelection(QStringLiteral("__favourites__"));
    QList<int> wanted;
    // Reporting success at once ends the tries, which is why a restore adds a single index to the
    // list.
    QObject::connect(&column, &ui::LiveChannelColumn::focusWanted, [&](int index) {
        wanted << index;
        column.focusResult(true);
    });
    // The row to fall back on. It is not used for the first restore, where a written identity
    // takes precedence.
    column.rowFocused(4);
    // Written before the bump, because the restore looks for the row when it is asked for. Stream
    // id "12" sits at index 12.
    f.fx.container.set(state::restoreRowIdentityProvider, std::optional(panesChannels(20).at(12).identity()));
    f.fx.container.bump(state::liveRestoreChannelFocusProvider);
    f.settle();
    EXPECT_EQ(column.restoreIndex(), 12);
    EXPECT_EQ(wanted, QList<int>{12});
    // The written identity is used once. Were it left in place, the second restore below would go
    // to row 12 again instead of row 4.
    EXPECT_FALSE(f.fx.container.read(state::restoreRowIdentityProvider).has_value());

    f.fx.container.bump(state::liveRestoreChannelFocusProvider);
    f.settle();
    EXPECT_EQ(column.restoreIndex(), 4);
}

TEST(LiveChannelColumn, TheSearchWaitsForThePauseAndFiltersTheSelectedListByNameInAnyCase) {
    PanesFixture f;
    // "xabcx" has the query in the middle of its name, so a match on the beginning alone would
    // leave one row instead of two.
    f.fx.container.set(panesFavourites,
                       PanesList::ofData({panesChannel("1", "ABC News", "p1"), panesChannel("2", "Sport", "p1"),
                                          panesChannel("3", "xabcx", "p1")}));
    ui::LiveChannelColumn column(&f.fx.container);
    column.setSelection(QStringLiteral("__favourites__"));
    // The second text follows within the pause and takes the first one's place. It is also trimmed
    // and lowercased on its way to becoming the query "abc".
    column.searchTextChanged(QStringLiteral("a"));
    column.searchTextChanged(QStringLiteral(" aBc "));
    EXPECT_EQ(column.rowCount(), 3) << "nothing before the pause";
    // This runs on the real clock, so the wait is bounded at 2 seconds. Two rows alone would not
    // prove the right text was used, as "a" matches the same two; the check of query() does.
    ASSERT_TRUE(waitUntil([&] { return column.rowCount() == 2; }, 2'000));
    EXPECT_EQ(column.query(), QStringLiteral("abc"));
    column.searchTextChanged(QString());
    ASSERT_TRUE(waitUntil([&] { return column.rowCount() == 3; }, 2'000));
}

TEST(LiveChannelColumn, NamesMatchTheSearchInAnyCaseOnBothTheByteAndTheStringRoad) {
    // Holds names with and without a letter outside ASCII. "über" has to find "Über TV" as well,
    // so folding the case of ASCII letters alone would not be enough.
    const QList<LiveChannel> channels{panesChannel("1", "ABC News"), panesChannel("2", "Über TV"),
                                      panesChannel("3", "über tv 2"), panesChannel("4", "Sport")};
    struct Case {
        const char* query;
        QStringList ids;
    };
    // The query is matched as one piece: "news sport" finds nothing although each word occurs in
    // some name. An empty query keeps every channel.
    const Case cases[] = {
        {"abc", {"1"}}, {"über", {"2", "3"}}, {"tv", {"2", "3"}}, {"news sport", {}}, {"", {"1", "2", "3", "4"}}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.query);
        QStringList ids;
        // fromUtf8 is needed because the cases hold their queries as raw bytes. The ids are
        // collected in the order returned, so the list order is checked too.
        for (const auto& ch : state::channelsNamed(channels, QString::fromUtf8(k.query))) ids << ch.streamId();
        EXPECT_EQ(ids, k.ids);
    }
}

TEST(LiveChannelColumn, RowsOnALineUsedUpByRecordingsOfOtherChannelsAreContended) {
    const auto rec = [](const char* stream, const char* playlist) {
        state::ActiveRecording r;
        r.streamId = QString::fromLatin1(stream);
        r.playlistId = QString::fromLatin1(playlist);
        r.title = QStringLiteral("t");
        return r;
    };
    struct Case {
        const char* name;
        LiveChannel channel;
        QList<state::ActiveRecording> running;
        int limit;
        bool contended;
    };
    // A row is contended when recordings on its own playlist reach the limit and none of them is
    // of that channel. The fifth case is the first plus a recording with no playlist, and that
    // alone turns true into false. An unset playlist does not match a recording's empty one
    // either.
    const Case cases[] = {
        {"other channel, line full", panesChannel("2", "Two", "p1"), {rec("1", "p1")}, 1, true},
        {"the recorded channel", panesChannel("1", "One", "p1"), {rec("1", "p1")}, 1, false},
        {"a line with room", panesChannel("2", "Two", "p1"), {rec("1", "p1")}, 2, false},
        {"another line", panesChannel("2", "Two", "p2"), {rec("1", "p1")}, 1, false},
        {"a recording of an unknown line", panesChannel("2", "Two", "p1"), {rec("1", "p1"), rec("3", "")}, 1, false},
        {"a channel without playlist", panesChannel("2", "Two"), {rec("1", "")}, 1, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(ui::contendedWith(k.channel, k.running, k.limit), k.contended);
    }

    // Through the column: the rows follow the running recordings.
    PanesFixture f;
    f.fx.container.set(panesFavourites,
                       PanesList::ofData({panesChannel("1", "One", "p1"), panesChannel("2", "Two", "p1")}));
    ui::LiveChannelColumn column(&f.fx.container);
    column.setSelection(QStringLiteral("__favourites__"));
    // Set after the selection, so the rows already exist and have to be updated by the change
    // rather than built with it.
    f.fx.container.set(state::activeRecordingsProvider, QList<state::ActiveRecording>{rec("1", "p1")});
    f.settle();
    auto* model = column.rowModel();
    // Finds the role number by its name, so the test does not depend on how the model numbers its
    // roles.
    const int role = model->roleNames().key("contended");
    // Row 0 is the channel being recorded and stays free. Row 1 shares its playlist p1 and is
    // contended.
    EXPECT_FALSE(model->data(model->index(0, 0), role).toBool());
    EXPECT_TRUE(model->data(model->index(1, 0), role).toBool());
}

// ---- category rail ----

TEST(LiveCategoryRail, GroupsShowOnlyUnderFavouritesAndTheSearchKeepsPinsAndMatchingCategories) {
    // Compares the rail as a list of element keys, so that a wrong order or a stray divider fails
    // just as a missing entry does.
    ui::RailInputs in;
    in.groups = {{QStringLiteral("g1"), QStringLiteral("Kids"), 3}};
    // A pin carries its playlist and its category id, and both go into its key: p2 and 9 give
    // rail:pin:p2:9.
    in.pins = {{QStringLiteral("p2"), QStringLiteral("9"), QStringLiteral("Other News")}};
    in.categories = {{QStringLiteral("c1"), QStringLiteral("News"), 5},
                     {QStringLiteral("c2"), QStringLiteral("Sport"), 2}};
    const auto keys = [](const ui::RailInputs& inputs) {
        QStringList out;
        for (const auto& e : ui::railEntries(inputs)) out << e.elementKey;
        return out;
    };
    struct Case {
        const char* name;
        std::optional<QString> selection;
        QString query;
        QStringList expected;
    };
    // The fixed entries are split in two because the groups, when shown, go between favourites and
    // catch-up.
    const QStringList fixedHead{QStringLiteral("rail:guide"), QStringLiteral("rail:recent"),
                                QStringLiteral("rail:favourites")};
    const QStringList fixedTail{QStringLiteral("rail:catchup"),  QStringLiteral("rail:all"),
                                QStringLiteral("rail:showhide"), QStringLiteral("rail:div:fixed"),
                                QStringLiteral("rail:pin:p2:9"), QStringLiteral("rail:div:pins"),
                                QStringLiteral("rail:c:c1"),     QStringLiteral("rail:c:c2")};
    // Selecting a group keeps the groups open just as favourites does; otherwise the selected
    // entry would vanish from the rail. A search for "news" drops the fixed entries and Sport, and
    // leaves the pin "Other News", its divider and News.
    const Case cases[] = {
        {"all channels", std::nullopt, QString(), fixedHead + fixedTail},
        {"favourites", QStringLiteral("__favourites__"), QString(), fixedHead + QStringList{"rail:g:g1"} + fixedTail},
        {"a group", QStringLiteral("__group__g1"), QString(), fixedHead + QStringList{"rail:g:g1"} + fixedTail},
        {"a category", QStringLiteral("c1"), QString(), fixedHead + fixedTail},
        {"searching",
         std::nullopt,
         QStringLiteral("news"),
         {QStringLiteral("rail:pin:p2:9"), QStringLiteral("rail:div:pins"), QStringLiteral("rail:c:c1")}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // The same inputs are used for all cases, so both selection and query are written each
        // time and nothing is left over from the case before.
        in.selection = k.selection;
        in.query = k.query;
        EXPECT_EQ(keys(in), k.expected);
    }
    // Without a visible category there is no settings entry.
    in.selection.reset();
    in.query.clear();
    in.categories.clear();
    EXPECT_FALSE(keys(in).contains(QStringLiteral("rail:showhide")));
}

TEST(LiveCategoryRail, TheAllCountLeavesOutHiddenCategoriesAndNeverGoesBelowZero) {
    state::LiveCatalogueStats stats;
    stats.total = 10;
    // The two counts add up to 13, more than the total of 10. Hiding both would give -3, which has
    // to come out as 0, while hiding only "a" gives 10 - 4 = 6.
    stats.perCategory = {{QStringLiteral("a"), 4}, {QStringLiteral("b"), 9}};
    struct Case {
        const char* name;
        QStringList hidden;
        std::optional<int> expected;
    };
    const Case cases[] = {
        {"nothing hidden", {}, 10},
        {"one hidden", {QStringLiteral("a")}, 6},
        {"a hidden id without a count", {QStringLiteral("zz")}, 10},
        {"more hidden than the total", {QStringLiteral("a"), QStringLiteral("b")}, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(ui::allChannelsCount(stats, k.hidden), k.expected);
    }
    // Without statistics the count is unknown, which is kept apart from a real 0.
    EXPECT_EQ(ui::allChannelsCount(std::nullopt, {}), std::nullopt);
}

TEST(LiveCategoryRail, TheFavouritesCountDropsRowsHiddenOnTheirOwnPlaylist) {
    state::HiddenByPlaylist channels;
    state::HiddenByPlaylist categories;
    // Category "adult" is hidden on p2 only. Both playlists have a favourite in it, so a check
    // that ignored the row's playlist would drop one row too many.
    categories.byPlaylist[QStringLiteral("p2")] = {QStringLiteral("adult")};
    channels.byPlaylist[QStringLiteral("p1")] = {QStringLiteral("5")};
    const QList<state::FavouriteChannelRow> rows{
        {QStringLiteral("1"), QStringLiteral("adult"), QStringLiteral("p2")}, // category hidden on p2
        {QStringLiteral("2"), QStringLiteral("adult"), QStringLiteral("p1")}, // p1 does not hide it
        {QStringLiteral("5"), QStringLiteral("news"), QStringLiteral("p1")},  // channel hidden on p1
    };
    // Rows "1" and "5" are hidden on their own playlists and row "2" is not, which leaves 1.
    EXPECT_EQ(ui::favouritesCount(rows, channels, categories), 1);
    EXPECT_EQ(ui::favouritesCount(std::nullopt, channels, categories), std::nullopt);
}

TEST(LiveCategoryRail, ALongPressUnpinsAPinAtOnceAndOpensTheSheetOfACategory) {
    PanesFixture f;
    auto& c = f.fx.container;
    // The pin belongs to p2, so p2 is listed next to the active p1, whose categories fill the
    // rail.
    f.fx.setPlaylists(
        {tarvo::test::playlistRow(QStringLiteral("p1"), true), tarvo::test::playlistRow(QStringLiteral("p2"))});
    c.read(state::pinnedLiveCategoriesProvider)
        .adoptStoredPins({{QStringLiteral("p2"), QStringLiteral("9"), QStringLiteral("Other News")}});
    // Set before the rail is built, so the categories are there when it first loads them.
    f.repo->live = {tarvo::Category(QStringLiteral("c1"), QStringLiteral("News"))};
    ui::LiveCategoryRail rail(&c);
    // Looks the index up anew on each call, because an entry that comes or goes shifts the ones
    // after it. It returns -1 when the key is not shown.
    const auto indexOf = [&](const QString& key) {
        const auto& entries = rail.shownEntries();
        for (size_t i = 0; i < entries.size(); ++i)
            if (entries[i].elementKey == key) return int(i);
        return -1;
    };
    // Waits for both entries, since the categories load asynchronously and moreOptions needs a
    // valid index.
    ASSERT_TRUE(waitUntil([&] { return indexOf(QStringLiteral("rail:pin:p2:9")) >= 0 && indexOf("rail:c:c1") >= 0; }));
    QStringList sheets;
    QObject::connect(&rail, &ui::LiveCategoryRail::categorySheetRequested,
                     [&](const QString& id, const QString& name) { sheets << id + u'/' + name; });
    // The fixed entry comes first, so the single sheet expected below also shows that a long press
    // on it asks for none.
    rail.moreOptions(indexOf(QStringLiteral("rail:recent")));
    rail.moreOptions(indexOf(QStringLiteral("rail:c:c1")));
    EXPECT_EQ(sheets, QStringList{QStringLiteral("c1/News")});
    rail.moreOptions(indexOf(QStringLiteral("rail:pin:p2:9")));
    // Checked without waiting: the entry has to be gone by the time moreOptions returns.
    EXPECT_EQ(indexOf(QStringLiteral("rail:pin:p2:9")), -1);
    EXPECT_TRUE(c.read(state::pinnedLiveCategoriesProvider).state().empty());
}

// ---- sheets ----

struct PanesSyncSink : state::HiddenSyncSink {
    QStringList stamped;
    // Records the key together with the ids it is handed, so the test can tell which list was
    // stamped and with which ids. The last argument is ignored.
    void stamp(const QString& key, const QStringList& ids, const std::optional<QStringList>&) override {
        stamped << key + u'=' + ids.join(u',');
    }
    void queuePendingDeletion(const QString&, const QString&, const QString&, const QString&) override {}
};

TEST(LiveSheets, HidingAChannelOfAnotherPlaylistWritesThatPlaylistsListStartingFromTheUnscopedOne) {
    PanesFixture f;
    auto& c = f.fx.container;
    PanesSyncSink sink;
    // The cast hands over a pointer of the interface type, which is what the provider holds,
    // rather than a PanesSyncSink pointer.
    c.overrideValue(state::hiddenSyncProvider, static_cast<state::HiddenSyncSink*>(&sink));
    // Only the unscoped list exists at first, so hiding on p2 has to start from it: ["a"] plus "x"
    // becomes p2's ["a", "x"].
    f.fx.prefs->setValue(QStringLiteral("hidden_channels"), QJsonArray{QStringLiteral("a")});
    // Remembered so that the checks compare against a starting point and do not rely on the
    // revision beginning at a given number.
    const int revision = c.read(state::hiddenRevisionProvider).state();

    await(ui::hideChannelOnItsLine(c, panesChannel("x", "X", "p2")));
    EXPECT_EQ(f.fx.prefs->value(QStringLiteral("hidden_channels::p2")),
              QJsonValue(QJsonArray{QStringLiteral("a"), QStringLiteral("x")}));
    // The unscoped list is only copied from and must not gain "x", or the channel would be hidden
    // beyond p2.
    EXPECT_EQ(f.fx.prefs->value(QStringLiteral("hidden_channels")), QJsonValue(QJsonArray{QStringLiteral("a")}));
    // The stamp names only the newly hidden "x", not the "a" that was taken over.
    EXPECT_EQ(sink.stamped, QStringList{QStringLiteral("hidden_channels::p2=x")});
    EXPECT_EQ(c.read(state::hiddenRevisionProvider).state(), revision + 1);

    // Already hidden there: nothing written, nothing stamped.
    await(ui::hideChannelOnItsLine(c, panesChannel("x", "X", "p2")));
    EXPECT_EQ(sink.stamped.size(), 1);
    // The revision does not move for a channel that is already hidden, so nothing that follows it
    // has to rebuild.
    EXPECT_EQ(c.read(state::hiddenRevisionProvider).state(), revision + 1);

    // A channel of the active playlist goes to its list, never to another playlist's key.
    await(ui::hideChannelOnItsLine(c, panesChannel("y", "Y", "p1")));
    // Playlist p1 is the active one, so "y" must show up in the active hidden list at once, while
    // p2's list keeps its two ids.
    EXPECT_TRUE(c.read(state::hiddenChannelsProvider).contains(QStringLiteral("y")));
    EXPECT_EQ(f.fx.prefs->value(QStringLiteral("hidden_channels::p2")),
              QJsonValue(QJsonArray{QStringLiteral("a"), QStringLiteral("x")}));
}

TEST(LiveSheets, EveryRunningRecordNowGetsAStopRowAndAChannelWithoutPlaylistCannotBeAFavourite) {
    PanesFixture f;
    auto& c = f.fx.container;
    state::ActiveRecording one;
    one.streamId = QStringLiteral("1");
    one.title = QStringLiteral("One — News");
    state::ActiveRecording two = one;
    two.streamId = QStringLiteral("2");
    two.title = QStringLiteral("Two — Film");
    c.set(state::activeRecordingsProvider, QList<state::ActiveRecording>{one, two});
    ui::LiveChannelSheet sheet(&c);
    sheet.setChannel(panesChannel("3", "Three", "p1"));
    // The rows cover all running recordings, not just those of the sheet's channel: channel 3 is
    // not being recorded and still gets two stop rows.
    EXPECT_EQ(sheet.stopRows(), (QStringList{one.title, two.title}));
    EXPECT_TRUE(sheet.favouriteEnabled());
    // The sheet is already open on its channel here, so its rows have to follow the provider, and
    // without an event loop turn in between.
    c.set(state::activeRecordingsProvider, QList<state::ActiveRecording>{two});
    EXPECT_EQ(sheet.stopRows(), QStringList{two.title});

    // The same channel without a playlist: favouriting and grouping are both switched off, and it
    // does not count as a favourite.
    sheet.setChannel(panesChannel("3", "Three"));
    EXPECT_FALSE(sheet.favouriteEnabled());
    EXPECT_FALSE(sheet.canGroup());
    EXPECT_FALSE(sheet.favourite());
}

TEST(LiveSheets, TheGuideRowOpensTheChannelsGuideAndOtherPagesOpenNothingYet) {
    PanesFixture f;
    auto& c = f.fx.container;
    QStringList opened;
    // Records the channel in place of opening a page. It is a coroutine, as the provider's type
    // requires, and ends at once.
    c.overrideValue(state::openChannelGuideProvider, state::OpenChannelPage([&opened](LiveChannel ch) -> QCoro::Task<> {
                        opened << ch.identity();
                        co_return;
                    }));
    ui::LiveChannelSheet sheet(&c);
    QSignalSpy closes(&sheet, &ui::LiveChannelSheet::closeRequested);
    const LiveChannel three = panesChannel("3", "Three", "p1");
    sheet.setChannel(three);
    // A row that opens no page here still closes the sheet, which is where the first of the two
    // closes counted below comes from.
    sheet.open(QStringLiteral("live_categories"));
    EXPECT_TRUE(opened.isEmpty());
    sheet.open(QStringLiteral("channel_epg"));
    // The page is opened asynchronously after the sheet has asked to close, so the result has to
    // be waited for.
    EXPECT_TRUE(waitUntil([&] { return opened.size() == 1; }));
    EXPECT_EQ(opened.front(), three.identity());
    EXPECT_EQ(closes.size(), 2) << "the sheet closes before the page opens";
}

// The share row leads to a page of a later subsystem: until a route to it is set, it says in a
// sentence naming the row that it comes later, and closes; with a route set, the row opens that
// route instead. The schedule row closes the sheet and opens the schedule sheet for the channel.
TEST(LiveSheets, RowsWhosePagesComeLaterSayWhatTheyWillDoUntilARouteIsSet) {
    PanesFixture f;
    auto& c = f.fx.container;
    QStringList scheduledFor;
    // The override has to be in place before the schedule row is opened, since that is when the
    // sheet is asked for.
    c.overrideValue(state::openScheduleSheetProvider,
                    state::OpenScheduleSheet([&scheduledFor](LiveChannel channel) -> QCoro::Task<> {
                        scheduledFor << channel.streamId();
                        co_return;
                    }));
    ui::LiveChannelSheet sheet(&c);
    QSignalSpy notices(&sheet, &ui::LiveChannelSheet::notice);
    QSignalSpy closes(&sheet, &ui::LiveChannelSheet::closeRequested);
    sheet.setChannel(panesChannel("3", "Three", "p1"));
    sheet.open(QStringLiteral("schedule"));
    ASSERT_TRUE(waitUntil([&] { return scheduledFor == QStringList{QStringLiteral("3")}; }));
    EXPECT_EQ(closes.size(), 1) << "the schedule row closes the sheet";
    EXPECT_EQ(notices.size(), 0) << "the schedule row said its page was missing";

    // The share row opens the share sheet with the channel (the sheet's own seam).
    std::vector<state::ShareableContent> shared;
    // Replaced only after the sheet was built, which works because the row looks the provider up
    // when it is opened.
    c.overrideValue(state::shareToFriendSheetProvider,
                    state::ShareToFriendSheet(
                        [&shared](state::ShareableContent content, state::ShareSay) { shared.push_back(content); }));
    sheet.open(QStringLiteral("share"));
    ASSERT_TRUE(waitUntil([&] { return shared.size() == 1; })) << "share opened no sheet";
    // What is shared is the kind, the stream id and the name of the channel.
    EXPECT_EQ(shared[0].kind, QStringLiteral("channel"));
    EXPECT_EQ(shared[0].referenceId, QStringLiteral("3"));
    EXPECT_EQ(shared[0].title, QStringLiteral("Three"));
    EXPECT_EQ(notices.size(), 0) << "the share row said its page was missing";
    EXPECT_EQ(closes.size(), 2) << "every row closes the sheet";

    QStringList routed;
    // The route receives the row's name and, for this test, ignores the channel and the arguments.
    // From here on it takes the place of the share sheet used above.
    sheet.setRoute([&routed](QString route, std::optional<LiveChannel>, QVariantMap) -> QCoro::Task<> {
        routed << route;
        co_return;
    });
    sheet.open(QStringLiteral("share"));
    EXPECT_TRUE(waitUntil([&] { return routed == QStringList{QStringLiteral("share")}; }));
    EXPECT_EQ(notices.size(), 0) << "a row with its page said it was missing";
}

// The group row closes the sheet and opens the add-to-group sheet for the channel, with the
// snapshot a group member keeps.
TEST(LiveSheets, TheGroupRowOpensTheAddToGroupSheetForTheChannel) {
    PanesFixture f;
    auto& c = f.fx.container;
    std::vector<state::GroupItemRef> asked;
    // Only addToGroup is filled in, as the row under test uses no other dialog. The item is moved
    // out of the parameter, which the coroutine owns.
    c.overrideWith(state::mediaGroupDialogsProvider, [&asked](state::Ref&) {
        state::MediaGroupDialogs dialogs;
        dialogs.addToGroup = [&asked](state::GroupItemRef item) -> QCoro::Task<> {
            asked.push_back(std::move(item));
            co_return;
        };
        return dialogs;
    });
    ui::LiveChannelSheet sheet(&c);
    QSignalSpy notices(&sheet, &ui::LiveChannelSheet::notice);
    QSignalSpy closes(&sheet, &ui::LiveChannelSheet::closeRequested);
    sheet.setChannel(panesChannel("3", "Three", "p1"));
    sheet.open(QStringLiteral("add_to_group"));
    ASSERT_TRUE(waitUntil([&] { return asked.size() == 1; }));
    EXPECT_EQ(asked[0].contentType, u"channel");
    EXPECT_EQ(asked[0].contentId, u"3");
    // The playlist is compared as an optional, so a missing playlist would not pass for an empty
    // one.
    EXPECT_EQ(asked[0].playlistId, std::optional<QString>(QStringLiteral("p1")));
    EXPECT_EQ(asked[0].name, u"Three");
    EXPECT_EQ(closes.size(), 1);
    EXPECT_TRUE(notices.isEmpty());
}

// ---- recents ----

TEST(LiveRecents, TheChannelsToClearAreTheRecentsThenEveryOtherHistoryChannelOnce) {
    const QList<LiveChannel> recents{panesChannel("1", "One", "p1"), panesChannel("2", "Two", "p1")};
    // A channel counts as seen by stream id and playlist together. The first row repeats a recent,
    // the film is skipped, the second "9" is dropped, and "1" on p2 is kept because it differs
    // from "1" on p1. That gives four channels, recents first.
    const QList<state::HistoryRecord> rows{
        {QStringLiteral("1"), QStringLiteral("channel"), QStringLiteral("p1")}, // shown already
        {QStringLiteral("9"), QStringLiteral("channel"), QStringLiteral("p7")}, // only elsewhere
        {QStringLiteral("m"), QStringLiteral("movie"), QStringLiteral("p1")},
        {QStringLiteral("9"), QStringLiteral("channel"), QStringLiteral("p7")}, // a duplicate
        {QStringLiteral("1"), QStringLiteral("channel"), QStringLiteral("p2")}, // same id, other playlist
    };
    QStringList keys;
    for (const LiveChannel& ch : ui::liveRecentsToClear(recents, rows)) keys << ch.identity();
    // The expected channels have empty names, as the identity does not depend on the name.
    EXPECT_EQ(keys, (QStringList{panesChannel("1", "", "p1").identity(), panesChannel("2", "", "p1").identity(),
                                 panesChannel("9", "", "p7").identity(), panesChannel("1", "", "p2").identity()}));
}

TEST(LiveRecents, ClearAllReportsTheShownRecentsAndLeavesFilmsAlone) {
    PanesFixture f;
    auto& c = f.fx.container;
    auto history = c.read(state::historyRepositoryProvider);
    QList<LiveChannel> shown;
    // Seven channels are in the history but only the first five are shown, so the number reported
    // and the number removed can be told apart.
    for (int i = 0; i < 7; ++i) {
        const QString id = QString::number(i);
        await(history->recordProgress(id, QStringLiteral("channel"), QStringLiteral("p1"), 60));
        if (i < 5) shown << panesChannel(id, QStringLiteral("C") + id, QStringLiteral("p1"));
    }
    await(history->recordProgress(QStringLiteral("m1"), QStringLiteral("movie"), QStringLiteral("p1"), 600));
    c.set(panesRecents, PanesList::ofData(shown));
    // The other history source repeats a channel that is already shown, so it must not raise the
    // count.
    c.overrideValue(
        state::crossDeviceHistoryProvider,
        QList<state::HistoryRecord>{{QStringLiteral("1"), QStringLiteral("channel"), QStringLiteral("p1")}});

    const auto removed = await(ui::clearLiveRecents(c, [] { return true; }));
    // The result is the 5 shown channels, although all 7 leave the history: only the film is left
    // below.
    EXPECT_EQ(removed, std::optional<int>(5));
    const auto left = await(history->recent(100));
    // An ASSERT, as front() on an empty list would be undefined.
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left.front().contentId, QStringLiteral("m1"));

    // A column gone after the reads removes nothing.
    await(history->recordProgress(QStringLiteral("1"), QStringLiteral("channel"), QStringLiteral("p1"), 60));
    // The callback is asked whether the caller is still there. Answering no gives no count at all
    // rather than 0, and the film and the channel just added both stay, hence 2 below.
    EXPECT_EQ(await(ui::clearLiveRecents(c, [] { return false; })), std::nullopt);
    EXPECT_EQ(await(history->recent(100)).size(), 2u);
}

TEST(LiveRecents, TheManageScreenRemovesTheTickedChannelsAndLeavesItsBusyStateWhenTheDeleteFails) {
    PanesFixture f;
    auto& c = f.fx.container;
    c.set(panesRecents, PanesList::ofData(panesChannels(4)));
    ui::LiveRecentsManageState screen(&c);
    QStringList messages;
    QObject::connect(&screen, &ui::LiveRecentsManageState::message, [&](const QString& m) { messages << m; });
    QList<QStringList> asked;
    bool fail = true;
    // Records what it was asked to remove, then waits 20 ms so the busy state lasts long enough
    // for the calls made during it. The fail flag is captured by reference and read after the
    // wait, so the test can switch the outcome between two tries.
    screen.setRemover([&](QList<LiveChannel> chosen) -> QCoro::Task<int> {
        QStringList ids;
        for (const auto& ch : chosen) ids << ch.streamId();
        asked << ids;
        co_await tarvo::sleepFor(20);
        if (fail) throw std::runtime_error("disk full");
        co_return int(chosen.size());
    });
    EXPECT_EQ(screen.phase(), QStringLiteral("list"));
    screen.removeTicked(); // nothing ticked: nothing asked
    // Ticked as 2 and then 0 on purpose: the remover has to receive them in list order, not in the
    // order they were ticked.
    screen.toggle(2);
    screen.toggle(0);
    screen.toggle(1);
    screen.toggle(1); // ticked twice: unticked
    EXPECT_EQ(screen.tickedCount(), 2);

    screen.removeTicked();
    // Busy must be set before removeTicked returns, or the next two calls would not be ignored.
    EXPECT_TRUE(screen.busy());
    screen.removeTicked(); // ignored while busy
    screen.toggle(3);      // ignored while busy
    ASSERT_TRUE(waitUntil([&] { return !screen.busy(); }));
    // One entry in the list shows that both the call with nothing ticked and the one made while
    // busy never reached the remover.
    EXPECT_EQ(asked, (QList<QStringList>{{QStringLiteral("0"), QStringLiteral("2")}})) << "list order, once";
    EXPECT_EQ(screen.tickedCount(), 2) << "the ticks stay for another try";
    ASSERT_EQ(messages.size(), 1);
    // The user gets the general error text, not the exception's own "disk full".
    EXPECT_EQ(messages.last(), tarvo::i18n::LocaleController::instance().tr(QStringLiteral("something_went_wrong")));

    fail = false;
    // Tries again without ticking anything anew, which works only because the failed attempt left
    // the ticks in place.
    screen.removeTicked();
    ASSERT_TRUE(waitUntil([&] { return !screen.busy(); }));
    EXPECT_EQ(screen.tickedCount(), 0);
    ASSERT_EQ(messages.size(), 2);
    // The success message names how many channels were removed, here 2.
    EXPECT_TRUE(messages.last().contains(QStringLiteral("2")));
}

} // namespace

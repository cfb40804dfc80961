// A film's page state over a fake catalogue and an in-memory history: the merged record, the
// resume label against another device's position, where play starts, the refresh after the
// player closed, the actions without a playlist, and the error body's retry.
#include "features/detail/MovieDetailState.h"

#include "data/repositories/HistoryRepository.h"
#include "state/CatalogueTestUtil.h"
#include "state/app/RepositoryCells.h"
#include "state/playback/OpenPlayer.h"
#include "state/scope/Scopes.h"
#include "state/search/TitleLookup.h"
#include "support/Async.h"

#include <gtest/gtest.h>

using namespace tarvo;
using namespace Qt::StringLiterals;
using tarvo::features::detail::MovieDetailState;
using tarvo::test::waitUntil;

namespace {

// The player: notes where each request starts, and "watches" to 30 s before it closes.
struct RecordingPlayer : state::PlayerPresenter {
    // Not owned. DetailFixture points it at its own container before a page can ask for the
    // player, and pushPlayer() reads through it without a null check.
    state::Container* container{nullptr};
    // One entry per request in call order, so a test can tell a second play from the first.
    QList<qint64> startsMs;
    QCoro::Task<std::optional<playback::Playable>> pushPlayer(state::PlayerRoute route) override {
        startsMs.append(route.playable.startAtMs());
        // Closing the player has to leave a trace in history, because the page learns the new
        // position from there and not from the returned value, which is empty.
        auto history = container->read(state::historyRepositoryProvider);
        auto saving = history->recordProgress(route.playable.contentId().value_or(QString()), u"movie"_s, u"p1"_s, 30);
        // The write is finished before the player returns, so a page that refreshes after the
        // close finds the 30 s row.
        co_await std::move(saving);
        co_return std::nullopt;
    }
};

struct DetailFixture {
    test::CatalogueFixture cat;
    RecordingPlayer player;
    // Bound to the container inside cat, so cat has to stay declared above it.
    state::Container& c = cat.fx.container;

    DetailFixture() {
        player.container = &c;
        c.overrideValue(state::playerPresenterProvider, static_cast<state::PlayerPresenter*>(&player));
        cat.setProfile(false);
        // The same id p1 is used by listed(), ownPosition() and the player's writes. Change them
        // together, or positions land under a playlist the page does not ask for.
        cat.fx.setPlaylists({test::playlistRow(u"p1"_s, true)});
        // The full record shares stream id 7 with listed(). Plot and trailer are set only here, so
        // a page that shows them has merged the record.
        Movie::Data full;
        full.streamId = u"7"_s;
        full.name = u"Alien"_s;
        full.plot = u"In space no one can hear you scream."_s;
        full.streamUrl = u"http://127.0.0.1:9/alien.mkv"_s;
        full.trailer = u"https://youtu.be/dQw4w9WgXcQ"_s;
        cat.repo->movieInfos.insert(u"7"_s, Movie(full));
    }
    // The defaults give a list item with a placeholder name, which lets a test see the record's
    // name take over. Passing nullopt as the playlist makes a film that belongs to none.
    static Movie listed(QString name = u"Unknown"_s, std::optional<QString> playlist = u"p1"_s) {
        Movie::Data d;
        d.streamId = u"7"_s;
        d.name = std::move(name);
        d.playlistId = std::move(playlist);
        return Movie(std::move(d));
    }
    // Takes seconds, and returns only when the row is stored, so call it before open() to have the
    // page start with it.
    void ownPosition(qint64 seconds) {
        auto saving = c.read(state::historyRepositoryProvider)->recordProgress(u"7"_s, u"movie"_s, u"p1"_s, seconds);
        test::await(std::move(saving));
    }
    // Waits for either outcome, so a test of the error body can use it too; callers that need a
    // loaded page check that themselves. The page keeps a pointer to the container and must go
    // before the fixture, which declaring it after the fixture ensures.
    std::unique_ptr<MovieDetailState> open(std::optional<qint64> carried = {}, Movie film = listed()) {
        auto state = std::make_unique<MovieDetailState>(&c, std::move(film), carried);
        EXPECT_TRUE(waitUntil([&] { return state->loaded() || state->failed(); }));
        return state;
    }
    void play(MovieDetailState& state, bool fromStart = false) { test::await(state.play(fromStart)); }
};

} // namespace

TEST(MovieDetailState, ResumeLabelAndStartFollowTheFurtherDevice) {
    struct Case {
        const char* name;
        qint64 own; // 0: no row
        // Seconds reached on the other device, handed to the page when it opens; empty when there
        // is none.
        std::optional<qint64> carried;
        QString label;
        qint64 startMs;
    };
    // The larger position wins whichever side holds it: 600 against 900 gives 900 s, shown as
    // 15:00 and passed to the player as 900 * 1000 = 900'000 ms.
    const QList<Case> cases{
        {"other device ahead", 600, 900, u"Resume · 15:00"_s, 900'000},
        {"this device ahead", 900, 600, u"Resume · 15:00"_s, 900'000},
        {"nothing yet", 0, {}, u"Play"_s, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new fixture for each case, so neither history rows nor recorded starts carry over.
        DetailFixture f;
        if (c.own > 0) f.ownPosition(c.own);
        auto state = f.open(c.carried);
        // A loaded record does not mean the history has been read, so the label is polled.
        ASSERT_TRUE(waitUntil([&] { return state->playLabel() == c.label; })) << state->playLabel().toStdString();
        // The optional is tested for presence, not for its value.
        EXPECT_EQ(state->showsFromStart(), c.own > 0 || c.carried);
        f.play(*state);
        ASSERT_EQ(f.player.startsMs.size(), 1);
        EXPECT_EQ(f.player.startsMs.first(), c.startMs);
    }
}

TEST(MovieDetailState, AfterPlaybackTheLabelShowsTheNewPositionAndFromStartStartsAtZero) {
    DetailFixture f;
    auto state = f.open();
    EXPECT_EQ(state->title(), u"Alien"_s); // "Unknown" takes the record's name
    EXPECT_TRUE(state->showsTrailer());
    EXPECT_EQ(state->playLabel(), u"Play"_s);
    EXPECT_FALSE(state->showsFromStart());
    f.play(*state);
    // The new label arrives some time after the player closed, so it is waited for.
    ASSERT_TRUE(waitUntil([&] { return state->playLabel() == u"Resume · 0:30"_s; }))
        << state->playLabel().toStdString();
    EXPECT_TRUE(state->showsFromStart());
    f.play(*state, true);
    // The two zeros have different causes: the first play had no position, while the second
    // ignored the stored 30 s, which would have given 30'000.
    EXPECT_EQ(f.player.startsMs, (QList<qint64>{0, 0}));
}

TEST(MovieDetailState, WithoutAPlaylistOnlyPlayAndShareAreOffered) {
    DetailFixture f;
    // The film names no playlist and the scope covers them all, so there is no single playlist for
    // the page to fall back on.
    f.c.set(state::vodScopeProvider, state::Scope(state::kAllPlaylists));
    auto state = std::make_unique<MovieDetailState>(&f.c, DetailFixture::listed(u"Alien"_s, std::nullopt));
    QStringList ids;
    for (const auto& spec : state->actionSpecs()) ids << ui::detailActionName(spec.id);
    EXPECT_EQ(ids, (QStringList{u"play"_s, u"share"_s}));
    EXPECT_FALSE(state->pagePlaylistId());
    // Same container and scope as above; only the film's playlist differs, so the three extra
    // actions come from that. The lists are compared in order, which makes the button order part
    // of the rule.
    const auto withPlaylist = f.open();
    ids.clear();
    for (const auto& spec : withPlaylist->actionSpecs()) ids << ui::detailActionName(spec.id);
    EXPECT_EQ(ids, (QStringList{u"play"_s, u"favourite"_s, u"myList"_s, u"group"_s, u"share"_s}));
}

TEST(MovieDetailState, AFailedLoadShowsTheErrorUntilARetrySucceeds) {
    DetailFixture f;
    // Set before the page exists, because its first load has to hit the failure.
    f.cat.repo->failing = {u"vodInfo"_s};
    auto state = f.open({}, DetailFixture::listed(u"Alien (list)"_s));
    EXPECT_TRUE(state->failed());
    // The list item's name stays on show while there is no record.
    EXPECT_EQ(state->title(), u"Alien (list)"_s);
    f.cat.repo->failing.clear();
    state->retry();
    ASSERT_TRUE(waitUntil([&] { return state->loaded(); }));
    EXPECT_FALSE(state->failed());
    EXPECT_EQ(state->plot(), u"In space no one can hear you scream."_s);
}

TEST(MovieDetailState, ActivityLabelAndTheRelatedTitlesAttribution) {
    DetailFixture f;
    const auto named = f.open();
    EXPECT_EQ(named->activityLabel(), u"🎬 Alien"_s); // the merged record's name
    Movie::Data blank;
    blank.streamId = u"8"_s;
    // A name of spaces counts as no name, so the label falls back to the general word. The fake
    // has no record 8 to supply another.
    blank.name = u"  "_s;
    const auto unnamed = std::make_unique<MovieDetailState>(&f.c, Movie(blank));
    EXPECT_EQ(unnamed->activityLabel(), u"🎬 Movie"_s);

    EXPECT_EQ(named->attribution(), QString());
    int changes = 0;
    QObject::connect(named.get(), &MovieDetailState::attributionChanged, [&] { ++changes; });
    f.c.set(state::wikipediaAttributionProvider, u" Text from Wikipedia, CC BY-SA "_s);
    // Waits for at least one signal; how many are sent is left open.
    EXPECT_TRUE(waitUntil([&] { return changes > 0; }));
    EXPECT_EQ(named->attribution(), u"Text from Wikipedia, CC BY-SA"_s);
}

// The favourite and my-list buttons light from their own cells: a toggle lights one only, and a
// second page of the same film follows a toggle made on the first.
TEST(MovieDetailState, FavouriteAndMyListLightFromTheirOwnCells) {
    DetailFixture f;
    auto state = f.open();
    auto other = f.open();
    // Returns false for an action that is absent as well as for one that is off, so the later true
    // results are what prove the button exists.
    const auto lit = [](const MovieDetailState& s, ui::DetailActionId id) {
        for (const auto& spec : s.actionSpecs())
            if (spec.id == id) return spec.active;
        return false;
    };
    EXPECT_FALSE(lit(*state, ui::DetailActionId::favourite));
    EXPECT_FALSE(lit(*state, ui::DetailActionId::myList));
    state->trigger(u"favourite"_s);
    // Asked of the other page, so the toggle must have travelled through the shared cell and not
    // only through the page that was pressed.
    ASSERT_TRUE(waitUntil([&] { return lit(*other, ui::DetailActionId::favourite); }));
    EXPECT_TRUE(lit(*state, ui::DetailActionId::favourite));
    EXPECT_FALSE(lit(*state, ui::DetailActionId::myList));
    state->trigger(u"myList"_s);
    ASSERT_TRUE(waitUntil([&] { return lit(*state, ui::DetailActionId::myList); }));
    state->trigger(u"favourite"_s);
    ASSERT_TRUE(waitUntil([&] { return !lit(*other, ui::DetailActionId::favourite); }));
    EXPECT_TRUE(lit(*other, ui::DetailActionId::myList));
}

// A series' page state over a fake catalogue, an in-memory history and a fake login: the season
// it opens on (a resume request, the default, the next episode worked out while it is open),
// where the hero's and a row's play start, the label after the player closed, marking watched,
// and what Play says when the next episode cannot be worked out.
#include "features/detail/SeriesDetailState.h"

#include "core/ServiceAddress.h"
#include "data/repositories/HistoryRepository.h"
#include "state/CatalogueTestUtil.h"
#include "state/FakePlaylistAccess.h"
#include "state/app/RepositoryCells.h"
#include "state/playback/OpenPlayer.h"
#include "state/scope/Scopes.h"
#include "support/Async.h"
#include "support/FakeHttpServer.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace tarvo;
using namespace Qt::StringLiterals;
using tarvo::features::detail::SeriesDetailState;
using tarvo::test::waitUntil;

namespace {

constexpr qint64 kLength = 2700;

// The player: notes each request's start and queue, and leaves the episode at `watchTo` seconds
// (the whole length: finished).
struct EpisodePlayer : state::PlayerPresenter {
    state::Container* container{nullptr};
    qint64 watchTo{kLength};
    QList<qint64> startsMs;
    QList<qsizetype> queueIndexes;
    QCoro::Task<std::optional<playback::Playable>> pushPlayer(state::PlayerRoute route) override {
        startsMs.append(route.playable.startAtMs());
        queueIndexes.append(route.episodes ? route.episodes->index() : -1);
        auto history = container->read(state::historyRepositoryProvider);
        ProgressDetails details;
        details.seriesId = route.playable.seriesId();
        details.durationSeconds = kLength;
        auto saving = history->recordProgress(route.playable.contentId().value_or(QString()), u"episode"_s, u"p1"_s,
                                              watchTo, std::move(details));
        co_await std::move(saving);
        co_return std::nullopt;
    }
};

// Episode "s<season>e<n>", 45 minutes long unless `withLength` is off.
Episode episode(qint64 season, qint64 number, bool withLength = true) {
    Episode::Data d;
    d.id = u"s%1e%2"_s.arg(season).arg(number);
    d.season = season;
    d.episodeNum = number;
    d.title = u"Chapter %1"_s.arg(number);
    if (withLength) d.durationSecs = kLength;
    return Episode(std::move(d));
}

struct SeriesFixture {
    // The maker's service (show information, related titles) is a loopback server that knows
    // nothing.
    test::FakeHttpServer service;
    test::CatalogueFixture cat;
    std::shared_ptr<test::FakePlaylistAccess> access = std::make_shared<test::FakePlaylistAccess>();
    EpisodePlayer player;
    state::Container& c = cat.fx.container;

    explicit SeriesFixture(int seasons = 3, std::optional<QString> loadedPlaylist = std::nullopt) {
        setServiceBaseUrlOverride(QString::fromStdString(service.baseUrl()));
        player.container = &c;
        c.overrideValue(state::playerPresenterProvider, static_cast<state::PlayerPresenter*>(&player));
        access->logins.insert(
            u"p1"_s, XtreamConfig{.base = u"http://127.0.0.1:9/"_s, .password = u"pass"_s, .username = u"user"_s});
        c.overrideWith(state::playlistAccessProvider,
                       [a = access](state::Ref&) { return std::shared_ptr<state::PlaylistAccess>(a); });
        cat.setProfile(false);
        cat.fx.setPlaylists({test::playlistRow(u"p1"_s, true, u"http://127.0.0.1:9"_s)});
        Series::Data full;
        full.seriesId = u"40"_s;
        full.name = u"Harbour Lights"_s;
        full.playlistId = std::move(loadedPlaylist);
        for (int s = 1; s <= seasons; ++s)
            full.episodes.insert(s, {episode(s, 1), episode(s, 2), episode(s, 3, s != 1)});
        cat.repo->seriesInfos.insert(u"40"_s, Series(full));
    }
    ~SeriesFixture() { setServiceBaseUrlOverride(QString()); }
    SeriesFixture(const SeriesFixture&) = delete;
    SeriesFixture& operator=(const SeriesFixture&) = delete;
    static Series listed(std::optional<QString> playlist = u"p1"_s) {
        Series::Data d;
        d.seriesId = u"40"_s;
        d.name = u"Harbour Lights"_s;
        d.playlistId = std::move(playlist);
        return Series(std::move(d));
    }
    void own(const QString& episodeId, qint64 seconds) {
        ProgressDetails details;
        details.seriesId = u"40"_s;
        details.durationSeconds = kLength;
        auto saving = c.read(state::historyRepositoryProvider)
                          ->recordProgress(episodeId, u"episode"_s, u"p1"_s, seconds, std::move(details));
        test::await(std::move(saving));
    }
    std::unique_ptr<SeriesDetailState> open(std::optional<QString> resumeId = {}, std::optional<qint64> seconds = {},
                                            Series series = listed()) {
        auto state = std::make_unique<SeriesDetailState>(&c, std::move(series), std::move(resumeId), seconds);
        EXPECT_TRUE(waitUntil([&] { return state->loaded() || state->failed(); }));
        return state;
    }
    // The row's watched share, or -1 for no bar.
    static double share(const SeriesDetailState& state, const QString& episodeId) {
        for (const auto& row : state.rows())
            if (row.id == episodeId) return row.progress.isValid() ? row.progress.toDouble() : -1;
        return -2;
    }
};

} // namespace

TEST(SeriesDetailState, AnotherDevicesEpisodeOpensItsSeasonAndTheHeroResumesThereButTheRowStartsFromOwnHistory) {
    SeriesFixture f;
    f.player.watchTo = 900;
    f.own(u"s2e2"_s, 900); // this device was elsewhere in that episode
    auto state = f.open(u" s2e2 "_s, 600);
    EXPECT_EQ(state->season(), 2);
    EXPECT_EQ(state->playLabel(), u"Resume S2 E2"_s);
    EXPECT_TRUE(state->showsFromStart());
    // The request's share, not the 900 s this device holds.
    ASSERT_TRUE(waitUntil([&] { return state->rows().size() == 3; }));
    EXPECT_DOUBLE_EQ(SeriesFixture::share(*state, u"s2e2"_s), 600.0 / kLength);

    test::await(state->play(std::nullopt, false));
    test::await(state->playEpisode(episode(2, 2)));
    test::await(state->play(episode(2, 2), true));
    EXPECT_EQ(f.player.startsMs, (QList<qint64>{600'000, 900'000, 0}));
    // Every play carries the series queue at the episode's place in the flat order.
    EXPECT_EQ(f.player.queueIndexes, (QList<qsizetype>{4, 4, 4}));
}

TEST(SeriesDetailState, TheSeasonFollowsTheNextEpisodeOnlyWhenItArrivesAndOnlyOnce) {
    SeriesFixture f;
    for (const char* id : {"s1e1", "s1e2", "s1e3", "s2e1", "s2e2", "s2e3"}) f.own(QString::fromLatin1(id), kLength);

    // Worked out while the page is open: the list moves to season 3.
    auto first = f.open();
    ASSERT_TRUE(waitUntil([&] { return first->season() == 3; })) << first->season();
    EXPECT_EQ(first->playLabel(), u"Play S3 E1"_s);

    // The cell already holds it: a new page stays on the default season...
    auto second = f.open();
    QCoreApplication::processEvents();
    EXPECT_EQ(second->season(), 1);
    EXPECT_EQ(second->playLabel(), u"Play S3 E1"_s);
    // ...until it is worked out again after a watched mark: then it moves, once.
    test::await(second->markWatched(episode(3, 1)));
    ASSERT_TRUE(waitUntil([&] { return second->season() == 3; })) << second->season();
    ASSERT_TRUE(waitUntil([&] { return second->playLabel() == u"Play S3 E2"_s; }));
    second->selectSeason(1);
    test::await(second->markWatched(episode(3, 2)));
    ASSERT_TRUE(waitUntil([&] { return second->playLabel() == u"Play S3 E3"_s; }));
    EXPECT_EQ(second->season(), 1);
}

TEST(SeriesDetailState, FinishingTheResumedEpisodeMovesTheLabelOnAndDropsItsBar) {
    SeriesFixture f;
    f.own(u"s1e2"_s, 300);
    auto state = f.open();
    ASSERT_TRUE(waitUntil([&] { return state->playLabel() == u"Resume S1 E2"_s; })) << state->playLabel().toStdString();
    ASSERT_TRUE(waitUntil([&] { return SeriesFixture::share(*state, u"s1e2"_s) > 0; }));
    EXPECT_DOUBLE_EQ(SeriesFixture::share(*state, u"s1e2"_s), 300.0 / kLength);
    EXPECT_TRUE(state->showsFromStart());

    test::await(state->play(state->labelEpisode()->episode, false));
    EXPECT_EQ(f.player.startsMs, (QList<qint64>{300'000}));
    ASSERT_TRUE(waitUntil([&] { return state->playLabel() == u"Play S1 E3"_s; })) << state->playLabel().toStdString();
    EXPECT_FALSE(state->showsFromStart());
    // A finished episode shows no bar.
    EXPECT_TRUE(waitUntil([&] { return SeriesFixture::share(*state, u"s1e2"_s) == -1; }));
}

TEST(SeriesDetailState, MarkingWatchedStoresAFinishedRowEvenWithoutALengthAndNothingWithoutAPlaylist) {
    struct Case {
        const char* name;
        bool withPlaylist;
        Episode marked;
        qint64 storedAt; // -1: nothing stored
    };
    const QList<Case> cases{
        {"with a length", true, episode(1, 2), kLength},
        {"without a length", true, episode(1, 3, false), 0},
        {"without a playlist", false, episode(1, 3, false), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SeriesFixture f;
        if (!c.withPlaylist) f.c.set(state::vodScopeProvider, state::Scope(state::kAllPlaylists));
        auto state = std::make_unique<SeriesDetailState>(
            &f.c, SeriesFixture::listed(c.withPlaylist ? std::optional(u"p1"_s) : std::nullopt));
        QSignalSpy snacks(state.get(), &SeriesDetailState::snack);
        test::await(state->markWatched(c.marked));
        auto reading = f.c.read(state::historyRepositoryProvider)->progressFor(c.marked.id(), u"episode"_s, u"p1"_s);
        const auto row = test::await(std::move(reading));
        if (c.storedAt < 0) {
            EXPECT_FALSE(row);
            EXPECT_EQ(snacks.count(), 0);
            continue;
        }
        ASSERT_TRUE(row);
        EXPECT_TRUE(row->completed);
        EXPECT_EQ(row->positionSeconds, c.storedAt);
        EXPECT_EQ(row->seriesId, u"40"_s);
        ASSERT_EQ(snacks.count(), 1);
        EXPECT_EQ(snacks.first().first().toString(), u"S1 E%1 marked as watched"_s.arg(*c.marked.episodeNum()));
    }
}

TEST(SeriesDetailState, PlaySaysWhyWhenTheNextEpisodeCannotBeWorkedOut) {
    // The page's own read answers; the next-episode cell reads the series again (under the
    // record's playlist) and that read fails.
    SeriesFixture f(3, u"p1"_s);
    f.cat.repo->failingFrom.insert(u"seriesInfo"_s, 2);
    auto state = f.open({}, {}, SeriesFixture::listed(std::nullopt));
    ASSERT_TRUE(state->loaded());
    ASSERT_TRUE(waitUntil([&] {
        return f.c.read(state::nextToWatchProvider, state::TitleKey{u"40"_s, u"p1"_s}).hasError();
    }));
    EXPECT_EQ(state->playLabel(), u"Play"_s);

    QSignalSpy snacks(state.get(), &SeriesDetailState::snack);
    test::await(state->play(std::nullopt, false));
    ASSERT_EQ(snacks.count(), 1);
    EXPECT_EQ(snacks.first().first().toString(), u"Couldn't load this series"_s);
    EXPECT_TRUE(f.player.startsMs.isEmpty());
}

// The favourite and my-list buttons light from the series' own cells: a toggle lights one only,
// and a second page of the same series follows a toggle made on the first.
TEST(SeriesDetailState, FavouriteAndMyListLightFromTheirOwnCells) {
    SeriesFixture f;
    auto state = f.open();
    auto other = f.open();
    const auto lit = [](const SeriesDetailState& s, ui::DetailActionId id) {
        for (const auto& spec : s.actionSpecs())
            if (spec.id == id) return spec.active;
        return false;
    };
    EXPECT_FALSE(lit(*state, ui::DetailActionId::favourite));
    state->trigger(u"favourite"_s);
    ASSERT_TRUE(waitUntil([&] { return lit(*other, ui::DetailActionId::favourite); }));
    EXPECT_FALSE(lit(*state, ui::DetailActionId::myList));
    state->trigger(u"myList"_s);
    ASSERT_TRUE(waitUntil([&] { return lit(*other, ui::DetailActionId::myList); }));
    state->trigger(u"favourite"_s);
    ASSERT_TRUE(waitUntil([&] { return !lit(*other, ui::DetailActionId::favourite); }));
    EXPECT_TRUE(lit(*state, ui::DetailActionId::myList));
}

// A provider that gives up on the series' details (a silent panel, an answer too large) takes the
// page from its loading body to its error body, whose retry loads the page once the details come.
TEST(SeriesDetailState, DetailsThatFailLeaveLoadingForTheErrorAndRetryLoadsThem) {
    SeriesFixture f;
    const Series missing = *f.cat.repo->seriesInfos.constFind(u"40"_s);
    f.cat.repo->seriesInfos.remove(u"40"_s);
    auto state = f.open();
    EXPECT_TRUE(state->failed());
    EXPECT_FALSE(state->loaded());
    f.cat.repo->seriesInfos.insert(u"40"_s, missing);
    state->retry();
    ASSERT_TRUE(waitUntil([&] { return state->loaded(); }));
    EXPECT_FALSE(state->failed());
    EXPECT_TRUE(state->hasEpisodes());
}

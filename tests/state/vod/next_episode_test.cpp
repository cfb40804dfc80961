/*
 * Checks how the episode to play next is chosen for a series, first as a plain rule over hand-made
 * rows and then through the container's cells. The rule tests call the functions directly on short
 * row lists, with no database or clock taking part. The cell tests write progress through the
 * history repository, wait for the cell to settle and read the answer back, which also covers
 * playlist filtering, recomputation after a write and error reporting. For the history rule an
 * absent position and a stored 0 are different answers.
 */
#include "state/vod/NextEpisode.h"

#include "state/CatalogueTestUtil.h"
#include "state/app/RepositoryCells.h"
#include "state/scope/Scopes.h"

#include <gtest/gtest.h>

using namespace tarvo;
using namespace tarvo::state;
using namespace Qt::StringLiterals;

namespace {

Episode episode(const QString& id, qint64 season, std::optional<qint64> length = std::nullopt) {
    Episode::Data d;
    d.id = id;
    d.season = season;
    d.durationSecs = length;
    return Episode(d);
}

// Seasons given out of order, a season 0 of specials, and a season listed last episode first:
// the play order is sp, e1..e7, then f2, f1 as listed.
Series showWithSeasons() {
    Series::Data d;
    d.seriesId = u"show"_s;
    d.name = u"Harbour Lights"_s;
    // Season 2 goes in first and lists f2 before f1, so a flat order taken from insertion or from
    // sorted ids would fail the checks.
    d.episodes[2] = {episode(u"f2"_s, 2), episode(u"f1"_s, 2)};
    for (int n = 1; n <= 7; ++n) d.episodes[1].append(episode(u"e"_s + QString::number(n), 1, 1'200));
    d.episodes[0] = {episode(u"sp"_s, 0)};
    return Series(d);
}

struct Row {
    QString id;
    bool completed;
    qint64 watchedAt;
    qint64 position = 0;
};

// Keyed by episode id, so a second row for the same id replaces the first. The duration is not
// filled in here; a test that needs a fraction has to set it on the result.
QHash<QString, db::WatchHistoryData> rowsOf(const std::vector<Row>& rows) {
    QHash<QString, db::WatchHistoryData> out;
    for (const Row& r : rows) {
        db::WatchHistoryData d;
        d.contentType = u"episode"_s;
        d.contentId = r.id;
        d.completed = r.completed;
        d.watchedAt = r.watchedAt;
        d.positionSeconds = r.position;
        out.insert(r.id, d);
    }
    return out;
}

QStringList idsOf(const QList<Episode>& list) {
    QStringList out;
    for (const Episode& e : list) out << e.id();
    return out;
}

// Times are in milliseconds: 24 * 3600 * 1000 is 86,400,000 for one day. Rows are dated back from
// the fixed kNow, so the outcome does not depend on when the test runs.
constexpr qint64 kDay = 24LL * 3600 * 1000;
constexpr qint64 kNow = 1'760'000'000'000;

} // namespace

TEST(NextEpisode, FlatOrderIsSeasonsAscendingThenListedOrder) {
    EXPECT_EQ(idsOf(flatEpisodes(showWithSeasons())),
              (QStringList{u"sp"_s, u"e1"_s, u"e2"_s, u"e3"_s, u"e4"_s, u"e5"_s, u"e6"_s, u"e7"_s, u"f2"_s, u"f1"_s}));
    EXPECT_EQ(flatIndexOf(flatEpisodes(showWithSeasons()), u"f1"_s), 9);
    EXPECT_EQ(flatIndexOf(flatEpisodes(showWithSeasons()), u"zz"_s), std::nullopt);
}

// The rule has an order of preference. The newest unfinished row wins, even over newer completed
// ones, and brings its stored position. Without one, the search starts after the newest completed
// episode and skips completed ones. If nothing is left up to the end of the list, it takes the
// first never-watched episode from the start, and with all of them completed it returns to the
// first. Equal times are settled in favour of the earlier episode in flat order.
TEST(NextEpisode, RuleOverTheHistoryRows) {
    struct Case {
        const char* what;
        std::vector<Row> rows;
        QString id;
        std::optional<qint64> position;
    };
    // In the past-the-end case f2 is newest at index 8 and f1 behind it is completed, so the
    // search goes back to the top, passes sp and e1, and lands on e2. In the equal-completed case
    // e2 and e5 tie; counting from e2 gives e3, where e5 would have given e6.
    const std::vector<Case> cases = {
        {"no history: the special first", {}, u"sp"_s, std::nullopt},
        {"two completed, the third untouched",
         {{u"sp"_s, true, kNow - 3 * kDay}, {u"e1"_s, true, kNow - 2 * kDay}, {u"e2"_s, true, kNow - kDay}},
         u"e3"_s,
         std::nullopt},
        {"an old unfinished one beats newer completed ones",
         {{u"e5"_s, false, kNow - 30 * kDay, 610}, {u"e6"_s, true, kNow - kDay}, {u"e7"_s, true, kNow - kDay + 1}},
         u"e5"_s,
         610},
        {"unfinished at position 0 keeps its 0", {{u"e4"_s, false, kNow, 0}}, u"e4"_s, 0},
        {"equal unfinished times: the earlier episode",
         {{u"e4"_s, false, kNow, 100}, {u"e2"_s, false, kNow, 200}},
         u"e2"_s,
         200},
        {"the newest unfinished one", {{u"e2"_s, false, kNow - kDay, 200}, {u"f1"_s, false, kNow, 50}}, u"f1"_s, 50},
        {"after the newest completed, over completed ones",
         {{u"e1"_s, true, kNow}, {u"e2"_s, true, kNow - kDay}, {u"e3"_s, true, kNow - 2 * kDay}},
         u"e4"_s,
         std::nullopt},
        {"equal completed times: after the earlier one",
         {{u"e5"_s, true, kNow}, {u"e2"_s, true, kNow}},
         u"e3"_s,
         std::nullopt},
        {"past the end: the first never-watched episode",
         {{u"sp"_s, true, kNow - kDay},
          {u"e1"_s, true, kNow - kDay},
          {u"e3"_s, true, kNow - kDay},
          {u"f2"_s, true, kNow},
          {u"f1"_s, true, kNow - kDay}},
         u"e2"_s,
         std::nullopt},
    };
    const QList<Episode> flat = flatEpisodes(showWithSeasons());
    for (const auto& c : cases) {
        const auto next = nextEpisodeFromHistory(flat, rowsOf(c.rows));
        ASSERT_TRUE(next) << c.what;
        EXPECT_EQ(next->episode.id(), c.id) << c.what;
        EXPECT_EQ(next->positionSeconds, c.position) << c.what;
    }

    std::vector<Row> all;
    for (const Episode& e : flat) all.push_back({e.id(), true, kNow});
    const auto wrapped = nextEpisodeFromHistory(flat, rowsOf(all));
    ASSERT_TRUE(wrapped);
    EXPECT_EQ(wrapped->episode.id(), u"sp"_s);
    EXPECT_EQ(wrapped->positionSeconds, std::nullopt);

    // An unfinished row alone is not enough: the episode must come from the list, and an empty
    // list gives no answer.
    EXPECT_EQ(nextEpisodeFromHistory({}, rowsOf({{u"e1"_s, false, kNow, 5}})), std::nullopt);
}

TEST(NextEpisode, GapsInAThreeEpisodeSeason) {
    const QList<Episode> season{episode(u"a"_s, 1), episode(u"b"_s, 1), episode(u"c"_s, 1)};
    struct Case {
        std::vector<Row> rows;
        QString id;
    };
    // In the first case c is newest and last, so the search restarts at the top, skips a and takes
    // b. In the third b is newest, c after it is completed, and the restart finds a, although a
    // lies before the newest one.
    const std::vector<Case> cases = {
        {{{u"a"_s, true, kNow - kDay}, {u"c"_s, true, kNow}}, u"b"_s},
        {{{u"c"_s, true, kNow}}, u"a"_s},
        {{{u"b"_s, true, kNow}, {u"c"_s, true, kNow - kDay}}, u"a"_s},
    };
    for (const auto& c : cases) {
        const auto next = nextEpisodeFromHistory(season, rowsOf(c.rows));
        ASSERT_TRUE(next);
        EXPECT_EQ(next->episode.id(), c.id);
    }
}

TEST(NextEpisode, ExplicitResumeRequest) {
    struct Case {
        std::optional<QString> id;
        std::optional<qint64> seconds;
        std::optional<QString> expectedId;
        std::optional<qint64> expectedSeconds;
    };
    // The id is trimmed before it is looked up, so the padded f1 is found. A position of 0 or none
    // still selects the episode but carries no position, while an id that is unknown, blank or
    // absent gives no override at all, whatever the seconds say.
    const std::vector<Case> cases = {
        {u"e4"_s, 600, u"e4"_s, 600},
        {u"  f1 "_s, 1, u"f1"_s, 1},
        {u"e4"_s, 0, u"e4"_s, std::nullopt},
        {u"e4"_s, std::nullopt, u"e4"_s, std::nullopt},
        {u"e9"_s, 600, std::nullopt, std::nullopt},
        {u" \t"_s, 600, std::nullopt, std::nullopt},
        {std::nullopt, 600, std::nullopt, std::nullopt},
    };
    const Series show = showWithSeasons();
    for (const auto& c : cases) {
        const auto got = resumeOverride(show, c.id, c.seconds);
        EXPECT_EQ(got ? std::optional(got->episode.id()) : std::nullopt, c.expectedId)
            << c.id.value_or(u"<none>"_s).toStdString();
        if (got) {
            EXPECT_EQ(got->positionSeconds, c.expectedSeconds) << c.id->toStdString();
        }
    }
}

namespace {

// Shaped like a continue-watching entry.
struct Entry {
    std::optional<Series> series;
    std::optional<QString> fromDevice;
    std::optional<qint64> positionSeconds;
    std::optional<QString> episodeId;
};

Entry entry(const QString& seriesId, std::optional<QString> playlist, std::optional<QString> device,
            std::optional<QString> episodeId, std::optional<qint64> seconds = 600) {
    Series s(seriesId, u"Harbour Lights"_s);
    if (playlist) s = s.withPlaylist(*playlist);
    return Entry{s, std::move(device), seconds, std::move(episodeId)};
}

} // namespace

TEST(NextEpisode, HouseholdResumeTakesTheNewestEntryOfTheSeries) {
    const auto remote = entry(u"show"_s, u"p1"_s, u"Living room TV"_s, u" e4 "_s);
    struct Case {
        const char* what;
        std::vector<Entry> entries;
        std::optional<QString> playlist;
        std::optional<HouseholdResume> expected;
    };
    // The entries carry no time, so their order in the list stands for newest first. The first
    // entry that matches the series and playlist decides, even when it yields nothing: a local
    // entry, or a remote one with a blank episode id, stops the search before remote is reached.
    const std::vector<Case> cases = {
        {"another device's entry", {remote}, u"p1"_s, HouseholdResume{u"e4"_s, 600}},
        {"a local entry first hides an older remote one",
         {entry(u"show"_s, u"p1"_s, std::nullopt, std::nullopt), remote},
         u"p1"_s,
         std::nullopt},
        {"other series, other playlists and films are skipped",
         {entry(u"other"_s, u"p1"_s, std::nullopt, std::nullopt), entry(u"show"_s, u"p2"_s, std::nullopt, std::nullopt),
          Entry{}, remote},
         u"p1"_s,
         HouseholdResume{u"e4"_s, 600}},
        {"a series without playlist id matches",
         {entry(u"show"_s, std::nullopt, u"Phone"_s, u"f1"_s, std::nullopt)},
         u"p1"_s,
         HouseholdResume{u"f1"_s, std::nullopt}},
        {"a remote entry without episode decides with nothing",
         {entry(u"show"_s, u"p1"_s, u"Phone"_s, u"  "_s), remote},
         u"p1"_s,
         std::nullopt},
        {"no playlist", {remote}, std::nullopt, std::nullopt},
        {"empty playlist", {remote}, u""_s, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(householdResumeFor(c.entries, c.playlist, u"show"_s), c.expected) << c.what;
    }
}

TEST(NextEpisode, RowFractionFromTheResumeRequest) {
    struct Case {
        std::optional<qint64> length;
        std::optional<QString> id;
        std::optional<qint64> seconds;
        std::optional<double> expected;
    };
    // 600 of 1,200 seconds gives 0.5; 1,800 of 1,200 would be 1.5 and is capped at 1.0. The row is
    // e4 in each case, so a request for e5 gives no fraction, and neither does a position of 0 or
    // a length that is absent or 0, which cannot be divided by.
    const std::vector<Case> cases = {
        {1'200, u"e4"_s, 600, 0.5},
        {1'200, u" e4 "_s, 1'800, 1.0},
        {1'200, u"e5"_s, 600, std::nullopt},
        {1'200, u"e4"_s, 0, std::nullopt},
        {1'200, u"e4"_s, std::nullopt, std::nullopt},
        {std::nullopt, u"e4"_s, 600, std::nullopt},
        {0, u"e4"_s, 600, std::nullopt},
        {1'200, std::nullopt, 600, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(householdCardProgress(episode(u"e4"_s, 1, c.length), c.id, c.seconds), c.expected);
    }
}

TEST(NextEpisode, SeasonProgressOfUnfinishedRowsOnly) {
    auto rows = rowsOf({{u"half"_s, false, kNow, 300},
                        {u"over"_s, false, kNow, 120},
                        {u"done"_s, true, kNow, 600},
                        {u"zero"_s, false, kNow, 30},
                        {u"none"_s, false, kNow, 30}});
    // half becomes 300 / 600 = 0.5 and over becomes 120 / 100, capped at 1.0. done is left out
    // because it is completed, zero because its length is 0 and none because its length was never
    // set.
    rows[u"half"_s].durationSeconds = 600;
    rows[u"over"_s].durationSeconds = 100;
    rows[u"done"_s].durationSeconds = 600;
    rows[u"zero"_s].durationSeconds = 0;
    EXPECT_EQ(seasonProgressFrom(rows), (QHash<QString, double>{{u"half"_s, 0.5}, {u"over"_s, 1.0}}));
    EXPECT_EQ(SeasonProgressKey({u"p1"_s, {u"a"_s, u"b"_s}}), SeasonProgressKey({u"p1"_s, {u"a"_s, u"b"_s}}));
    EXPECT_NE(SeasonProgressKey({u"p1"_s, {u"a"_s, u"b"_s}}), SeasonProgressKey({u"p1"_s, {u"b"_s, u"a"_s}}));
    EXPECT_EQ(qHash(SeasonProgressKey({u"p1"_s, {u"a"_s, u"b"_s}})),
              qHash(SeasonProgressKey({u"p1"_s, {u"a"_s, u"b"_s}})));
}

namespace {

struct NextFixture : test::CatalogueFixture {
    NextFixture() {
        setProfile(false);
        fx.setPlaylists({test::playlistRow(u"p1"_s, true)});
        repo->seriesInfos.insert(u"show"_s, showWithSeasons());
        repo->seriesInfos.insert(u"empty"_s, Series(u"empty"_s, u"Nothing Yet"_s));
    }
    std::shared_ptr<HistoryRepository> history() { return fx.container.read(historyRepositoryProvider); }
    // Waits until the row is stored, so a read started afterwards can see it. Each row gets a
    // length of 1,200 seconds, the base for the fraction expected later.
    void watched(const QString& id, qint64 position, bool completed, const QString& playlist = u"p1"_s) {
        ProgressDetails d;
        d.seriesId = u"show"_s;
        d.durationSeconds = 1'200;
        d.completed = completed;
        test::await(history()->recordProgress(id, u"episode"_s, playlist, position, d));
    }
    // Polls by reading the cell again, which also starts it on first use. A time-out is only
    // recorded as a failure and the still loading state is returned, so callers check the value
    // before using it.
    const AsyncValue<std::optional<NextEpisode>>& next(const TitleKey& key) {
        auto& c = fx.container;
        EXPECT_TRUE(test::waitUntil([&] { return !c.read(nextToWatchProvider, key).isLoading(); }));
        return c.read(nextToWatchProvider, key);
    }
};

} // namespace

TEST(NextEpisodeCell, ReadsThisPlaylistsEpisodeHistory) {
    NextFixture f;
    f.watched(u"sp"_s, 1'200, true);
    f.watched(u"e1"_s, 400, false, u"p2"_s); // another playlist's row never counts
    const TitleKey key{u"show"_s, u"p1"_s};
    const auto& first = f.next(key);
    ASSERT_TRUE(first.value() && *first.value()) << first.error.toStdString();
    // sp is completed, so the rule moves to e1. The absent position shows that the unfinished row
    // of p2 was left out: had it counted, the position would be 400.
    EXPECT_EQ((*first.value())->episode.id(), u"e1"_s);
    EXPECT_EQ((*first.value())->positionSeconds, std::nullopt);

    // A history write moves it on at once, with no tick of its own.
    f.watched(u"e1"_s, 1'200, true);
    f.watched(u"e2"_s, 300, false);
    const auto& moved = f.next(key);
    ASSERT_TRUE(moved.value() && *moved.value()) << moved.error.toStdString();
    EXPECT_EQ((*moved.value())->episode.id(), u"e2"_s);
    EXPECT_EQ((*moved.value())->positionSeconds, 300);

    // Of the three ids only e2 appears in the result: 300 / 1,200 = 0.25. e1 is completed by now
    // and e3 has no row.
    const SeasonProgressKey season{u"p1"_s, {u"e1"_s, u"e2"_s, u"e3"_s}};
    auto& progress = f.fx.container.cell(seasonProgressProvider, season);
    ASSERT_TRUE(test::waitUntil([&] { return !progress.get().isLoading(); }));
    ASSERT_TRUE(progress.get().value()) << progress.get().error.toStdString();
    EXPECT_EQ(*progress.get().value(), (QHash<QString, double>{{u"e2"_s, 0.25}}));
}

TEST(NextEpisodeCell, NoEpisodesOrNoPlaylist) {
    NextFixture f;
    // A series without episodes is a settled answer holding nothing, not an error, so the outer
    // value is present and the inner one absent.
    const auto& none = f.next(TitleKey{u"empty"_s, u"p1"_s});
    ASSERT_TRUE(none.value()) << none.error.toStdString();
    EXPECT_EQ(*none.value(), std::nullopt);

    // A blank playlist id counts as none: the VOD scope's playlist is read.
    f.watched(u"e3"_s, 300, false);
    const auto& scoped = f.next(TitleKey{u"show"_s, u" "_s});
    ASSERT_TRUE(scoped.value() && *scoped.value()) << scoped.error.toStdString();
    EXPECT_EQ((*scoped.value())->episode.id(), u"e3"_s);

    // In the all-playlists scope a series listed without its playlist cannot be found: the reason
    // reaches the cell's error.
    f.fx.container.set(vodScopeProvider, Scope(kAllPlaylists));
    const auto& unscoped = f.next(TitleKey{u"show"_s, std::nullopt});
    ASSERT_TRUE(unscoped.hasError());
    EXPECT_EQ(unscoped.error, u"series information: No playlist for this title"_s);
}

namespace {

// The cell's failure as the play action would inspect it; none when it is not a NextEpisodeError.
std::optional<NextEpisodeError> failureOf(const AsyncValue<std::optional<NextEpisode>>& state) {
    if (!state.exception) return std::nullopt;
    try {
        std::rethrow_exception(state.exception);
    } catch (const NextEpisodeError& e) {
        return e;
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace

// A failing read must reach a reader that awaits the cell as a reason it can show, never as
// "no next episode" or an empty error.
TEST(NextEpisodeCell, FailuresCarryTheirStageAndReason) {
    NextFixture f;
    f.repo->failing = {u"seriesInfo"_s};
    const auto& info = f.next(TitleKey{u"show"_s, u"p1"_s});
    ASSERT_TRUE(info.hasError());
    EXPECT_EQ(info.error, u"series information: fake seriesInfo"_s);
    const auto infoError = failureOf(info);
    ASSERT_TRUE(infoError);
    EXPECT_EQ(infoError->stage(), NextEpisodeError::Stage::SeriesInfo);
    EXPECT_EQ(infoError->reason(), u"fake seriesInfo"_s);

    // A second fixture keeps the failing series read of f out of this part, so the series loads
    // and the history read is what fails.
    NextFixture g;
    auto database = g.fx.container.read(appDatabaseProvider);
    // The override goes in before the first read of the next-episode cell. The lambda holds the
    // shared database, so the reference passed to the new repository stays valid while the
    // override exists.
    g.fx.container.overrideWith(historyRepositoryProvider, [database](Ref&) {
        return std::make_shared<HistoryRepository>(*database, []() -> QCoro::Task<QString> {
            throw std::runtime_error("");
            // Never reached, but its co_return makes the lambda a coroutine, so the exception is
            // stored in the task and appears when it is awaited instead of at the call.
            co_return QString();
        });
    });
    const auto& history = g.next(TitleKey{u"show"_s, u"p1"_s});
    ASSERT_TRUE(history.hasError());
    EXPECT_EQ(history.error, u"watch history: unknown error"_s);
    const auto historyError = failureOf(history);
    ASSERT_TRUE(historyError);
    EXPECT_EQ(historyError->stage(), NextEpisodeError::Stage::History);
}

TEST(NextEpisodeCell, AwaitingGivesTheValueOrWhyThereIsNone) {
    NextFixture f;
    f.watched(u"e1"_s, 200, false);
    const auto found = test::await(awaitNextToWatch(f.fx.container, TitleKey{u"show"_s, u"p1"_s}));
    EXPECT_FALSE(found.failed());
    ASSERT_TRUE(found.next);
    EXPECT_EQ(found.next->episode.id(), u"e1"_s);
    EXPECT_EQ(found.next->positionSeconds, 200);

    const auto empty = test::await(awaitNextToWatch(f.fx.container, TitleKey{u"empty"_s, u"p1"_s}));
    EXPECT_FALSE(empty.failed());
    // Nothing next and a failed read both leave next absent; failed() tells them apart.
    EXPECT_EQ(empty.next, std::nullopt);

    // A playlist this device does not hold: the series cannot be read.
    const auto failed = test::await(awaitNextToWatch(f.fx.container, TitleKey{u"show"_s, u"gone"_s}));
    EXPECT_EQ(failed.next, std::nullopt);
    EXPECT_TRUE(failed.failed());
    EXPECT_EQ(failed.failedStage, NextEpisodeError::Stage::SeriesInfo);
    EXPECT_EQ(failed.failure, u"series information: No playlist for this title"_s);
}

// The pieces the series page computes for a long series (30 seasons of 25 episodes): the flat
// episode order, the next-episode rule over a history of half the episodes, the row titles of
// every episode, one season's progress map, and the whole next-episode cell over an in-memory
// database (the history read of all 750 ids included).

#include "BenchCommon.h"

#include "data/domain/EpisodeNaming.h"
#include "state/CatalogueTestUtil.h"
#include "state/vod/NextEpisode.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <cstdio>

using namespace tarvo;
using namespace tarvo::state;

namespace {

constexpr int kSeasons = 30;
constexpr int kPerSeason = 25;
const QString kShow = QStringLiteral("Harbour Lights");

QString episodeId(int season, int n) { return QStringLiteral("s%1e%2").arg(season).arg(n); }

Series longSeries() {
    Series::Data d;
    d.seriesId = QStringLiteral("long");
    d.name = kShow;
    for (int s = 1; s <= kSeasons; ++s) {
        for (int n = 1; n <= kPerSeason; ++n) {
            Episode::Data e;
            e.id = episodeId(s, n);
            e.season = s;
            e.episodeNum = n;
            e.durationSecs = 2'700;
            // The label styles providers use, in turn.
            switch (n % 4) {
            case 0:
                e.title = QStringLiteral("%1 - S%2E%3 - Chapter %3").arg(kShow).arg(s, 2, 10, QLatin1Char('0')).arg(n);
                break;
            case 1: e.title = QStringLiteral("EN - %1 - S%2E%3").arg(kShow).arg(s).arg(n); break;
            case 2: e.title = QStringLiteral("Episode %1").arg(n); break;
            default: e.title = QStringLiteral("The Night Ferry %1").arg(n); break;
            }
            d.episodes[s].append(Episode(e));
        }
    }
    return Series(d);
}

// The first 15 seasons completed, one old unfinished episode in season 3: the rule walks the
// whole list, and the unfinished one wins.
QHash<QString, db::WatchHistoryData> halfWatched() {
    QHash<QString, db::WatchHistoryData> rows;
    qint64 at = 1'700'000'000'000;
    for (int s = 1; s <= kSeasons / 2; ++s) {
        for (int n = 1; n <= kPerSeason; ++n) {
            db::WatchHistoryData r;
            r.contentType = QStringLiteral("episode");
            r.contentId = episodeId(s, n);
            r.completed = !(s == 3 && n == 7);
            r.positionSeconds = r.completed ? 2'700 : 900;
            r.durationSeconds = 2'700;
            r.watchedAt = r.completed ? (at += 60'000) : 1'600'000'000'000;
            rows.insert(r.contentId, r);
        }
    }
    return rows;
}

void BM_FlatEpisodes(benchmark::State& state) {
    const Series series = longSeries();
    for (auto _ : state) benchmark::DoNotOptimize(flatEpisodes(series));
}
BENCHMARK(BM_FlatEpisodes)->Unit(benchmark::kMicrosecond);

void BM_NextEpisodeRule(benchmark::State& state) {
    const QList<Episode> flat = flatEpisodes(longSeries());
    const auto rows = halfWatched();
    for (auto _ : state) benchmark::DoNotOptimize(nextEpisodeFromHistory(flat, rows));
}
BENCHMARK(BM_NextEpisodeRule)->Unit(benchmark::kMicrosecond);

void BM_RowTitlesOfAllEpisodes(benchmark::State& state) {
    const QList<Episode> flat = flatEpisodes(longSeries());
    for (auto _ : state) {
        for (const Episode& e : flat) {
            benchmark::DoNotOptimize(episodeRowTitle(e.episodeNum(), e.title(), std::nullopt, e.season(), kShow));
        }
    }
    state.SetItemsProcessed(state.iterations() * flat.size());
}
BENCHMARK(BM_RowTitlesOfAllEpisodes)->Unit(benchmark::kMicrosecond);

void BM_SeasonProgress(benchmark::State& state) {
    const auto rows = halfWatched();
    QHash<QString, db::WatchHistoryData> season;
    for (int n = 1; n <= kPerSeason; ++n) season.insert(episodeId(3, n), rows.value(episodeId(3, n)));
    for (auto _ : state) benchmark::DoNotOptimize(seasonProgressFrom(season));
}
BENCHMARK(BM_SeasonProgress)->Unit(benchmark::kMicrosecond);

// The next-episode cell recomputed (as after playing an episode): series information from a
// fake source, all 750 ids read from an in-memory history of 375 rows, then the rule.
void BM_NextToWatchCell(benchmark::State& state) {
    test::CatalogueFixture f;
    f.setProfile(false);
    f.fx.setPlaylists({test::playlistRow(QStringLiteral("p1"), true)});
    f.repo->seriesInfos.insert(QStringLiteral("long"), longSeries());
    auto history = f.fx.container.read(historyRepositoryProvider);
    for (const auto& row : halfWatched()) {
        ProgressDetails d;
        d.seriesId = QStringLiteral("long");
        d.durationSeconds = row.durationSeconds;
        d.completed = row.completed;
        test::await(
            history->recordProgress(row.contentId, row.contentType, QStringLiteral("p1"), row.positionSeconds, d));
    }
    const TitleKey key{QStringLiteral("long"), QStringLiteral("p1")};
    auto& cell = f.fx.container.cell(nextToWatchProvider, key);
    for (auto _ : state) {
        cell.invalidate();
        if (!test::waitUntil([&] { return !cell.get().isLoading(); }, 10'000) || !cell.get().value()) {
            state.SkipWithError("the next-episode cell did not load");
            break;
        }
    }
}
BENCHMARK(BM_NextToWatchCell)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    QElapsedTimer timer;
    timer.start();
    const QList<Episode> flat = flatEpisodes(longSeries());
    const auto next = nextEpisodeFromHistory(flat, halfWatched());
    const double firstMs = timer.nsecsElapsed() / 1e6;
    benchmark::RunSpecifiedBenchmarks();
    std::printf("series next: %lld episodes in %d seasons, next %s at %lld s, first build and rule %.2f ms\n",
                static_cast<long long>(flat.size()), kSeasons, next ? qPrintable(next->episode.id()) : "none",
                next && next->positionSeconds ? static_cast<long long>(*next->positionSeconds) : -1LL, firstMs);
    benchmark::Shutdown();
    return 0;
}

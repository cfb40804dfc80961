#pragma once

// The number of titles per category and in total, as the catalogue screens show them: films and
// series of the VOD playlist counted by background sweeps over the resumable counter, live
// channels of the active playlist, and the summed figures of every playlist of the all-playlists
// scope with its counting progress.
//
// A sweep shows the stored figures at once, then a snapshot every 6 counted categories, then the
// result. Categories that cannot be loaded give zero figures that are not complete (a screen must
// not take a failure for an empty catalogue). The scope cells never wait for the single-playlist
// figures, which do not exist in that scope.

#include "data/repositories/CatalogueStats.h"
#include "data/repositories/CategoryCounter.h"
#include "data/repositories/ContentRepository.h"
#include "state/cells/Cell.h"

#include <QSet>

#include <utility>

namespace tarvo::state {

// A sweep that ran into the provider guard starts again this much after the guard's resume
// time, and never sooner than the floor.
inline constexpr qint64 kSweepResumeExtraMs = 30'000;
inline constexpr qint64 kSweepResumeFloorMs = 60'000;
// A sweep shows a snapshot after this many counted categories.
inline constexpr int kSweepSnapshotEvery = 6;
// Scope figures are shown at most this often while a playlist is counted.
inline constexpr qint64 kScopeEmitSpacingMs = 2'000;
// How long the scope count waits for a playlist's catalogue.
inline constexpr qint64 kScopeRepositoryLimitMs = 15'000;
// Title lists are counted from copies at least this old.
inline constexpr qint64 kCountListTtlMs = 604'800'000;

// Figures of a count that could not start: zero, and not complete.
[[nodiscard]] CatalogueStats failedStats();

// The categories a sweep counts: the film ("movie") or series categories, adult-filtered and, on a
// low-memory device, without high-resolution ones. Failures are thrown.
QCoro::Task<QList<Category>> categoriesToCount(std::shared_ptr<ContentRepository> repo, QString kind,
                                               AdultVisibility visibility);
// Counts one category's titles as the catalogue would show them.
[[nodiscard]] CategoryCounter::CountFn categoryCountFn(std::shared_ptr<ContentRepository> repo, QString kind,
                                                       AdultVisibility visibility, QSet<QString> adultIds);
// The categories without the hidden ones, and the hidden ids that occurred among them.
[[nodiscard]] std::pair<QList<Category>, QSet<QString>> withoutHiddenFolders(const QList<Category>& categories,
                                                                             const QSet<QString>& hidden);

// The sweep's value with the hidden categories taken out; a previous value shown while loading
// is taken out the same way, and an error stays an error.
[[nodiscard]] AsyncValue<CatalogueStats> visibleCatalogueStats(const AsyncValue<CatalogueStats>& value,
                                                               const QSet<QString>& hidden);

void buildMovieSweep(Ref& ref, StreamSink<CatalogueStats> sink);
void buildSeriesSweep(Ref& ref, StreamSink<CatalogueStats> sink);
void buildLiveStats(Ref& ref, StreamSink<CatalogueStats> sink);
void buildMovieScope(Ref& ref, StreamSink<ScopeRecord> sink);
void buildSeriesScope(Ref& ref, StreamSink<ScopeRecord> sink);

// Films of the VOD playlist; no value in the all-playlists scope or before its catalogue is ready.
extern const StreamProvider<CatalogueStats> movieCatalogueSweepProvider;
extern const StreamProvider<CatalogueStats> seriesCatalogueSweepProvider;

[[nodiscard]] AsyncValue<CatalogueStats> movieCatalogueStats(Ref& ref);
[[nodiscard]] AsyncValue<CatalogueStats> seriesCatalogueStats(Ref& ref);

// The sweeps' figures without the categories hidden now (hiding needs no recount).
extern const Provider<AsyncValue<CatalogueStats>> movieCatalogueStatsProvider;
extern const Provider<AsyncValue<CatalogueStats>> seriesCatalogueStatsProvider;

// Live channels of the active playlist, counted afresh on every build.
extern const StreamProvider<CatalogueStats> liveCatalogueStatsProvider;

// Films or series summed over every playlist of the VOD scope; the unfinished playlists are
// counted one at a time, never while anything plays or on a low-memory device.
extern const StreamProvider<ScopeRecord> allPlaylistsMovieScopeProvider;
extern const StreamProvider<ScopeRecord> allPlaylistsSeriesScopeProvider;

} // namespace tarvo::state

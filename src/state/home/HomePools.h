#pragma once

// The home's bounded pools of films and series of the active playlist, freshest categories
// first, and the two "newest" belts derived from them. When the active playlist has no films or
// series of its own (an M3U list, or no catalogue), the pools come from the user's other
// playlists. Home never shows adult content, high-resolution titles or hidden categories,
// whatever the profile allows.
//
// A pool never holds more than its cap: reading stops inside a category once the cap is reached,
// so one huge provider category cannot swell the pool.

#include "data/models/Category.h"
#include "data/models/Movie.h"
#include "data/models/Series.h"
#include "data/repositories/ContentRepository.h"
#include "state/cells/Cell.h"
#include "state/health/StreamHealth.h"
#include "state/hidden/HiddenContent.h"

#include <QList>
#include <QSet>

#include <functional>
#include <memory>
#include <optional>

namespace tarvo::state {

// Fixed at their first use from the device's memory class.
struct HomeLimits {
    int beltLimit{20};            // titles per home belt
    int homeCategories{20};       // ordinary categories read for the film pool and the newest series
    int movieCap{4'000};          // film pool size
    int seriesCategories{30};     // ordinary categories read for the series pool
    int seriesCap{10'000};        // series pool size
    qint64 freshTtlMs{1'200'000}; // list lifetime of a fresh category's request

    [[nodiscard]] static HomeLimits forDevice(bool lowRam);
    [[nodiscard]] static const HomeLimits& current();
};

// How the categories of one playlist are read into a pool.
struct PoolReading {
    int freshCategories{-1}; // fresh categories read at most; negative: all that are fresh
    int freshTake{-1};       // titles of each fresh category considered, newest first; negative: all, as listed
    std::optional<qint64> freshTtlMs;
    int restCategories{0}; // ordinary categories read at most, in order
    int cap{0};
    // false: the cap is only checked after each ordinary category (a belt that sorts afterwards
    // wants whole categories).
    bool capInsideCategory{true};

    // The active playlist's film and series pools.
    [[nodiscard]] static PoolReading forMovies(const HomeLimits& limits);
    [[nodiscard]] static PoolReading forSeries(const HomeLimits& limits);
};

// The categories home may read: adult ones, high-resolution ones and `hidden` ids dropped.
[[nodiscard]] QList<Category> homeCategories(const QList<Category>& categories, const QSet<QString>& hidden);
// The last step of every pool: adult titles (by title or by `adultIds`) and high-resolution
// titles dropped.
[[nodiscard]] QList<Movie> homeMovies(const QList<Movie>& movies, const QSet<QString>& adultIds, bool allowFallOpen);
[[nodiscard]] QList<Series> homeSeries(const QList<Series>& series, const QSet<QString>& adultIds, bool allowFallOpen);

// Reads `categories` (already filtered) of one repository: the fresh ones, then the ordinary
// ones. A title joins when `keyPrefix` + its id is new in `seen` (which it then holds). A failing
// category is skipped.
template <typename T>
QCoro::Task<QList<T>> readHomePool(std::shared_ptr<ContentRepository> repo, QList<Category> categories,
                                   PoolReading reading, QString keyPrefix, QSet<QString>* seen);

using PlaylistRepoOf = std::function<QCoro::Task<std::shared_ptr<ContentRepository>>(QString playlistId)>;

// The titles of the other playlists, in their order, each bound to its playlist: the first 2
// fresh categories and a share of the ordinary ones, up to a share of the pool's cap per
// playlist (both shared out by the number of playlists). A playlist without a catalogue, or
// whose catalogue fails, gives nothing. Seen keys are playlist id + "|" + title id.
template <typename T>
QCoro::Task<QList<T>> extraPlaylistTitles(QStringList otherPlaylistIds, PlaylistRepoOf repoOf, HiddenByPlaylist hidden,
                                          HomeLimits limits, QSet<QString>* seen);

// The per-playlist share of the other playlists' reading: {cap, ordinary categories}.
[[nodiscard]] std::pair<int, int> extraShareOfMovies(const HomeLimits& limits, int playlists);
[[nodiscard]] std::pair<int, int> extraShareOfSeries(const HomeLimits& limits, int playlists);

// Newest added first; equal times put the larger numeric stream id first (a non-numeric id
// counts as 0).
void sortNewestAdded(QList<Movie>& movies);

QCoro::Task<QList<Movie>> buildAllMovies(std::shared_ptr<Ref> ref);
QCoro::Task<QList<Series>> buildAllSeries(std::shared_ptr<Ref> ref);
QCoro::Task<QList<Series>> buildRecentSeries(std::shared_ptr<Ref> ref);
QCoro::Task<QList<Movie>> buildRecentlyAdded(std::shared_ptr<Ref> ref);

// suppressedStreamIdsProvider ("movie|" + playlist id + "|" + stream id of the films whose
// streams failed lately): state/health/StreamHealth.h.

// The film pool, reloaded on every catalogue refresh tick. Never fails: a failure is the empty pool.
extern const FutureProvider<QList<Movie>> allMoviesProvider;
// The series pool; it reads categories only after the newest-series belt was built.
extern const FutureProvider<QList<Series>> allSeriesProvider;
// The newest series of the active playlist, at most beltLimit.
extern const FutureProvider<QList<Series>> recentSeriesProvider;
// The newest films of the film pool, at most beltLimit, suppressed films left out.
extern const FutureProvider<QList<Movie>> recentlyAddedProvider;

extern template QCoro::Task<QList<Movie>> readHomePool<Movie>(std::shared_ptr<ContentRepository>, QList<Category>,
                                                              PoolReading, QString, QSet<QString>*);
extern template QCoro::Task<QList<Series>> readHomePool<Series>(std::shared_ptr<ContentRepository>, QList<Category>,
                                                                PoolReading, QString, QSet<QString>*);
extern template QCoro::Task<QList<Movie>> extraPlaylistTitles<Movie>(QStringList, PlaylistRepoOf, HiddenByPlaylist,
                                                                     HomeLimits, QSet<QString>*);
extern template QCoro::Task<QList<Series>> extraPlaylistTitles<Series>(QStringList, PlaylistRepoOf, HiddenByPlaylist,
                                                                       HomeLimits, QSet<QString>*);

} // namespace tarvo::state

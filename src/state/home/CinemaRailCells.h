#pragma once

// The cinema rail: the films now in cinemas (from our web service, cached a day, kept 90 days as
// a fall-back) matched against each playlist's local search index, checked copy by copy, at most
// one catalogue film per cinema film, in an order shuffled once per launch. It fills the
// catalogue's `cinemaRailProvider`.

#include "data/database/AppDatabase.h"
#include "data/models/Movie.h"
#include "state/cells/Cell.h"
#include "state/home/CinemaRailMatch.h"
#include "state/home/CinemaRailService.h"

#include <QHash>
#include <QMap>
#include <QStringList>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <vector>

namespace tarvo::state {

inline const QString kCinemaFilmsCacheKey = QStringLiteral("cinema_films_v1_56d");
inline constexpr qint64 kCinemaFilmsFreshMs = 86'400'000;
inline constexpr qint64 kCinemaFilmsFallbackMs = 7'776'000'000;
inline constexpr qint64 kCinemaMatchCompleteMs = 604'800'000;
inline constexpr qint64 kCinemaMatchBuildingMs = 600'000;
inline constexpr qint64 kCinemaYearsMs = 4'838'400'000;
inline constexpr int kCinemaWalkPage = 500;
inline constexpr int kCinemaWalkMaxRows = 400'000;
inline constexpr int kCinemaWalkSlice = 100;
inline constexpr int kCinemaCopiesPerFilm = 4;
inline constexpr int kCinemaCeiling = 100;
inline constexpr int kCinemaShown = 20;
inline constexpr int kCinemaStubLimit = 3;
inline constexpr qint64 kCinemaAdultWaitMs = 15'000;
inline constexpr qint64 kCinemaClipSecs = 300;

extern const Provider<std::shared_ptr<const CinemaRailService>> cinemaRailServiceProvider;

// The cached list when it is under a day old and holds films; else the service's answer (stored
// when it holds films); else the cached list up to 90 days old; else nothing.
QCoro::Task<QList<CinemaFilm>> loadCinemaFilms(std::shared_ptr<db::AppDatabase> database,
                                               std::shared_ptr<const CinemaRailService> service);
QCoro::Task<QList<CinemaFilm>> buildCinemaFilms(std::shared_ptr<Ref> ref);
extern const FutureProvider<QList<CinemaFilm>> cinemaFilmsProvider;

// Canonical key -> up to 4 item ids of one playlist's films, clean copies first.
using CinemaMatchMap = QMap<QString, QStringList>;

[[nodiscard]] QString cinemaMatchCacheKey(qint64 signature, const QString& playlistId);
[[nodiscard]] QByteArray encodeCinemaMatches(const CinemaMatchMap& matches);
// None for a payload that is not a JSON object.
[[nodiscard]] std::optional<CinemaMatchMap> decodeCinemaMatches(const QString& payload);

// What one walk cost on the main thread (the benchmark reads it): the longest time one page's
// matching took in all, and the longest stretch without a turn of the event loop.
struct CinemaWalkCost {
    int pages{0};
    qint64 rows{0};
    qint64 longestPageNs{0};
    qint64 longestSliceNs{0};
    std::vector<qint64> sliceNs; // every stretch, in order
};

// Walks the playlist's film rows of the search index in item-id pages of 500 (at most 400,000
// rows), yielding to the event loop between pages and every 100 rows within one; `stop` is asked
// before each page and after each yield.
QCoro::Task<CinemaMatchMap> cinemaWalkPlaylist(std::shared_ptr<db::AppDatabase> database, QString playlistId,
                                               CinemaTitleIndex index, std::function<bool()> stop,
                                               CinemaWalkCost* cost = nullptr);

// The provider years remembered for a playlist's films (stream id -> year); empty on any failure.
QCoro::Task<QHash<QString, QString>> cinemaRememberedYears(std::shared_ptr<db::AppDatabase> database,
                                                           QString playlistId);

// The cinema film each rail film was matched to, by playlist id and stream id.
using CinemaFilmTable = QHash<QString, CinemaFilm>;
extern const Provider<std::shared_ptr<CinemaFilmTable>> cinemaFilmTableProvider;
[[nodiscard]] std::optional<CinemaFilm> cinemaFilmOf(Container& container, const Movie& film);

// The builder of `cinemaRailProvider`.
QCoro::Task<QList<Movie>> buildCinemaRail(std::shared_ptr<Ref> ref);

} // namespace tarvo::state

#pragma once

// The film and series catalogue of the VOD scope (one playlist, or all of them): the category
// lists in the user's order, the titles of a category or a bounded selection of all titles, the
// details of one title, the titles that resemble one, and whether the scoped provider is down or
// the playlist is a plain M3U list without films and series.
//
// Lists are adult-filtered (never falling open for a kid profile), without hidden categories, and
// on low-memory devices without high-resolution titles. A provider error (login refused, a broken
// answer, the provider down) reaches the cell as its error, never as an empty catalogue; other
// failures give the empty list.

#include "data/models/Category.h"
#include "data/models/Movie.h"
#include "data/models/Series.h"
#include "data/repositories/ContentRepository.h"
#include "state/app/AppCells.h"
#include "state/cells/Cell.h"
#include "state/vod/CatalogueLoad.h"
#include "state/vod/CatalogueSeams.h"

#include <QList>

#include <optional>
#include <tuple>

namespace tarvo::state {

// The category id that stands for the cinema rail's films.
inline const QString kCinemaSelectionId = QStringLiteral("__tarvo_at_the_movies__");
// Every more-like caller asks for this many titles.
inline constexpr int kMoreLikeLimit = 12;

// The key of the detail cells: the film's stream id or the series id, and its playlist.
struct TitleKey {
    QString id;
    std::optional<QString> playlistId;
    bool operator==(const TitleKey&) const = default;
    bool operator<(const TitleKey& o) const { return std::tie(id, playlistId) < std::tie(o.id, o.playlistId); }
};

struct MoreLikeArgs {
    QString id;
    std::optional<QString> categoryId;
    QString name;
    std::optional<QString> playlistId;
    int limit{kMoreLikeLimit};
    bool operator==(const MoreLikeArgs&) const = default;
    bool operator<(const MoreLikeArgs& o) const {
        return std::tie(id, categoryId, name, playlistId, limit) <
               std::tie(o.id, o.categoryId, o.name, o.playlistId, o.limit);
    }
};

QCoro::Task<QList<Category>> buildAllMovieCategories(std::shared_ptr<Ref> ref);
QCoro::Task<QList<Category>> buildMovieCategories(std::shared_ptr<Ref> ref);
QCoro::Task<QList<Category>> buildAllSeriesCategories(std::shared_ptr<Ref> ref);
QCoro::Task<QList<Category>> buildSeriesCategories(std::shared_ptr<Ref> ref);
QCoro::Task<QList<Movie>> buildMoviesForCategory(std::shared_ptr<Ref> ref, std::optional<QString> categoryId);
QCoro::Task<QList<Series>> buildSeriesForCategory(std::shared_ptr<Ref> ref, std::optional<QString> categoryId);
QCoro::Task<Movie> buildMovieInfo(std::shared_ptr<Ref> ref, TitleKey key);
QCoro::Task<Series> buildSeriesInfo(std::shared_ptr<Ref> ref, TitleKey key);
QCoro::Task<QList<CatalogueTitle>> buildMoreLikeMovie(std::shared_ptr<Ref> ref, MoreLikeArgs args);
QCoro::Task<QList<CatalogueTitle>> buildMoreLikeSeries(std::shared_ptr<Ref> ref, MoreLikeArgs args);

// Every film category of the category playlist (the VOD playlist, else the active one),
// adult-filtered, in the user's order.
extern const FutureProvider<QList<Category>> allMovieCategoriesProvider;
// The same without the hidden film categories.
extern const FutureProvider<QList<Category>> movieCategoriesProvider;
extern const FutureProvider<QList<Category>> allSeriesCategoriesProvider;
extern const FutureProvider<QList<Category>> seriesCategoriesProvider;

// Keyed by a category id; none: a bounded selection of all titles (of every playlist in the
// all-playlists scope). Reloads on every catalogue refresh tick.
extern const Family<std::optional<QString>, FutureProvider<QList<Movie>>> moviesForCategoryProvider;
extern const Family<std::optional<QString>, FutureProvider<QList<Series>>> seriesForCategoryProvider;

// The full record; fails with "No playlist for this title" without a repository, and carries the
// repository's own failure otherwise.
extern const Family<TitleKey, FutureProvider<Movie>> movieInfoProvider;
extern const Family<TitleKey, FutureProvider<Series>> seriesInfoProvider;

// Up to `limit` titles like the given one: related titles first, then its category's.
extern const Family<MoreLikeArgs, FutureProvider<QList<CatalogueTitle>>> moreLikeMovieProvider;
extern const Family<MoreLikeArgs, FutureProvider<QList<CatalogueTitle>>> moreLikeSeriesProvider;

// The repository a playlist has now (the active source for the active playlist), watched; none
// while it is being made.
[[nodiscard]] std::shared_ptr<ContentRepository> currentPlaylistRepo(Ref& ref, const QString& playlistId);

[[nodiscard]] std::optional<db::Playlist> vodProviderIsDown(Ref& ref);
[[nodiscard]] std::optional<db::Playlist> vodPlaylistWithoutVod(Ref& ref);

// The scoped playlist while its provider is marked down (read, not followed: recomputed when the
// scope or the playlists change); none in the all-playlists scope.
extern const Provider<std::optional<db::Playlist>> vodProviderIsDownProvider;
// The scoped playlist when it is a plain M3U playlist (live channels only).
extern const Provider<std::optional<db::Playlist>> vodPlaylistWithoutVodProvider;

} // namespace tarvo::state

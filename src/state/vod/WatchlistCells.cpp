/*
 * Builds the film and series watch lists and the helpers that filter rows and titles. Each list is
 * made in two steps: the favourites rows of its kind are awaited, then handed to the resolver
 * shared with the favourites. A last cell watches both lists to tell whether there is anything to
 * show.
 */
#include "state/vod/WatchlistCells.h"

#include "state/favourites/FavouriteCells.h"
#include "state/vod/VodTabSeams.h"

#include "data/repositories/FavouritesRepository.h"
#include "state/adult/AdultCells.h"
#include "state/app/AppCells.h"
#include "state/app/RepositoryCells.h"
#include "state/app/RowRevisions.h"
#include "state/hidden/HiddenKeys.h"

using namespace Qt::StringLiterals;

namespace tarvo::state {

namespace {

// Turns blank text into none, so a row holding "  " doesn't pass for one with a poster or year.
// Other text is returned as it was, untrimmed.
std::optional<QString> watchlistText(const std::optional<QString>& text) {
    return text && !text->trimmed().isEmpty() ? text : std::nullopt;
}

} // namespace

template <typename T>
QList<T> withoutHiddenCategories(const QList<T>& titles, const HiddenByPlaylist& hidden) {
    QList<T> out;
    for (const T& title : titles) {
        const QString category = title.categoryId().value_or(QString());
        // A title without a category is always kept. The playlist is part of the question because
        // the same category id may be hidden in one playlist and shown in another.
        if (!category.isEmpty() && hidden.hides(title.playlistId().value_or(QString()), category)) continue;
        out.push_back(title);
    }
    return out;
}
// The template's body is in this file only, so other files can link just the types instantiated
// here; a new title type needs its own line.
template QList<Movie> withoutHiddenCategories(const QList<Movie>&, const HiddenByPlaylist&);
template QList<Series> withoutHiddenCategories(const QList<Series>&, const HiddenByPlaylist&);

// Passes an empty last argument to the longer overload, which does the filtering.
std::vector<db::Favourite> shownFavouriteRows(const std::vector<db::Favourite>& rows, const QSet<QString>& playlistIds,
                                              AdultVisibility adult) {
    return shownFavouriteRows(rows, playlistIds, adult, {});
}

// Builds films from the rows alone, without a look-up. Rows lacking a usable title or a content id
// are skipped, so the result can be shorter than the input.
QList<Movie> watchlistFilmsOf(const std::vector<db::Favourite>& rows) {
    QList<Movie> out;
    for (const auto& row : rows) {
        if (!row.title || row.title->trimmed().isEmpty() || row.contentId.isEmpty()) continue;
        Movie::Data d;
        d.streamId = row.contentId;
        d.name = *row.title;
        d.poster = watchlistText(row.imageUrl);
        d.year = watchlistText(row.year);
        d.categoryId = watchlistText(row.categoryId);
        d.containerExtension = watchlistText(row.containerExt);
        // Content ids are read together with their playlist, so the film has to carry the one its
        // row came from.
        d.playlistId = row.playlistId;
        out.push_back(Movie(std::move(d)));
    }
    return out;
}

// Follows the same rules as the films, but the image becomes the cover and there is no container
// extension.
QList<Series> watchlistSeriesOf(const std::vector<db::Favourite>& rows) {
    QList<Series> out;
    for (const auto& row : rows) {
        if (!row.title || row.title->trimmed().isEmpty() || row.contentId.isEmpty()) continue;
        Series::Data d;
        d.seriesId = row.contentId;
        d.name = *row.title;
        d.cover = watchlistText(row.imageUrl);
        d.year = watchlistText(row.year);
        d.categoryId = watchlistText(row.categoryId);
        d.playlistId = row.playlistId;
        out.push_back(Series(std::move(d)));
    }
    return out;
}

QCoro::Task<QList<Movie>> buildWatchlistMovies(std::shared_ptr<Ref> ref) {
    // The reference is copied here because the resolving step below still needs it, and moves it.
    auto reading = awaitData(ref, favouriteRowsProvider, u"watchlist_movie"_s);
    std::vector<db::Favourite> rows = co_await std::move(reading);
    auto resolving = resolveFavouriteMovies(std::move(ref), std::move(rows));
    co_return co_await std::move(resolving);
}

QCoro::Task<QList<Series>> buildWatchlistSeries(std::shared_ptr<Ref> ref) {
    auto reading = awaitData(ref, favouriteRowsProvider, u"watchlist_series"_s);
    std::vector<db::Favourite> rows = co_await std::move(reading);
    auto resolving = resolveFavouriteSeries(std::move(ref), std::move(rows));
    co_return co_await std::move(resolving);
}

// Both lists are watched before the test, so a film list that already has titles doesn't stop this
// cell from following the series.
const Provider<bool> hasAnyWatchlistProvider{"hasAnyWatchlistProvider", [](Ref& ref) {
                                                 const auto* films = ref.watch(watchlistMoviesProvider).value();
                                                 const auto* shows = ref.watch(watchlistSeriesProvider).value();
                                                 return (films && !films->isEmpty()) || (shows && !shows->isEmpty());
                                             }};

} // namespace tarvo::state

#include "state/vod/WatchlistCells.h"

#include "data/repositories/FavouritesRepository.h"
#include "state/adult/AdultCells.h"
#include "state/app/AppCells.h"
#include "state/app/RepositoryCells.h"
#include "state/app/RowRevisions.h"
#include "state/hidden/HiddenKeys.h"

using namespace Qt::StringLiterals;

namespace tarvo::state {

namespace {

// What every watch-list kind is read through: the rows that may be shown right now.
QCoro::Task<std::vector<db::Favourite>> shownWatchlistRows(std::shared_ptr<Ref> ref, QString contentType) {
    const AdultVisibility adult = ref->watch(adultVisibilityProvider);
    auto playlistsWaiting = awaitData(ref, playlistsProvider);
    const std::vector<db::Playlist> playlists = co_await std::move(playlistsWaiting);
    auto rowsWaiting = awaitData(ref, favouriteRowsProvider, contentType);
    const std::vector<db::Favourite> rows = co_await std::move(rowsWaiting);
    QSet<QString> ids;
    for (const auto& p : playlists) ids.insert(p.id);
    co_return shownFavouriteRows(rows, ids, adult);
}

std::optional<QString> watchlistText(const std::optional<QString>& text) {
    return text && !text->trimmed().isEmpty() ? text : std::nullopt;
}

} // namespace

template <typename T>
QList<T> withoutHiddenCategories(const QList<T>& titles, const HiddenByPlaylist& hidden) {
    QList<T> out;
    for (const T& title : titles) {
        const QString category = title.categoryId().value_or(QString());
        if (!category.isEmpty() && hidden.hides(title.playlistId().value_or(QString()), category)) continue;
        out.push_back(title);
    }
    return out;
}
template QList<Movie> withoutHiddenCategories(const QList<Movie>&, const HiddenByPlaylist&);
template QList<Series> withoutHiddenCategories(const QList<Series>&, const HiddenByPlaylist&);

std::vector<db::Favourite> shownFavouriteRows(const std::vector<db::Favourite>& rows, const QSet<QString>& playlistIds,
                                              AdultVisibility adult) {
    std::vector<db::Favourite> out;
    for (const auto& row : rows) {
        if (!playlistIds.contains(row.playlistId)) continue;
        if (row.isAdult && adult == AdultVisibility::hidden) continue;
        out.push_back(row);
    }
    return out;
}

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
        d.playlistId = row.playlistId;
        out.push_back(Movie(std::move(d)));
    }
    return out;
}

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
    const HiddenByPlaylist hidden = ref->watch(hiddenByPlaylistProvider, kHiddenVodCategories);
    auto reading = shownWatchlistRows(std::move(ref), u"watchlist_movie"_s);
    const auto rows = co_await std::move(reading);
    co_return withoutHiddenCategories(watchlistFilmsOf(rows), hidden);
}

QCoro::Task<QList<Series>> buildWatchlistSeries(std::shared_ptr<Ref> ref) {
    const HiddenByPlaylist hidden = ref->watch(hiddenByPlaylistProvider, kHiddenSeriesCategories);
    auto reading = shownWatchlistRows(std::move(ref), u"watchlist_series"_s);
    const auto rows = co_await std::move(reading);
    co_return withoutHiddenCategories(watchlistSeriesOf(rows), hidden);
}

const Family<QString, FutureProvider<std::vector<db::Favourite>>> favouriteRowsProvider{
    "favouriteRowsProvider", [](const QString& contentType) {
        return [contentType](std::shared_ptr<Ref> ref) -> QCoro::Task<std::vector<db::Favourite>> {
            auto favourites = ref->watch(favouritesRepositoryProvider);
            (void)watchRows(*ref, Rows::favourites);
            auto reading = favourites->ordered(contentType);
            co_return co_await std::move(reading);
        };
    }};

} // namespace tarvo::state

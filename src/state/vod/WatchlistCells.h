#pragma once

// The watch list ("My List") of the current profile: the favourites rows of the kinds
// "watchlist_movie" and "watchlist_series", resolved like favourite films and series (the
// snapshot each row keeps, else a bounded look-up). Rows of playlists that no longer exist, and
// adult rows while adult content is hidden, are left out.

#include "data/database/Tables.h"
#include "data/domain/AdultContent.h"
#include "data/models/Movie.h"
#include "data/models/Series.h"
#include "state/cells/Cell.h"
#include "state/hidden/HiddenContent.h"

#include <QList>
#include <QSet>
#include <QString>

#include <memory>
#include <vector>

namespace tarvo::state {

// The rows that may be shown: of an existing playlist, and not adult (by flag or title) while
// adult content is hidden. The cells read favouriteRowsProvider, which also judges each row by
// its own playlist's adult categories.
[[nodiscard]] std::vector<db::Favourite> shownFavouriteRows(const std::vector<db::Favourite>& rows,
                                                            const QSet<QString>& playlistIds, AdultVisibility adult);
// The film or series a row's snapshot describes, stamped with the row's playlist; rows without a
// title carry no snapshot and give nothing.
[[nodiscard]] QList<Movie> watchlistFilmsOf(const std::vector<db::Favourite>& rows);
[[nodiscard]] QList<Series> watchlistSeriesOf(const std::vector<db::Favourite>& rows);

// The titles whose category is not hidden for their own playlist.
template <typename T>
[[nodiscard]] QList<T> withoutHiddenCategories(const QList<T>& titles, const HiddenByPlaylist& hidden);

QCoro::Task<QList<Movie>> buildWatchlistMovies(std::shared_ptr<Ref> ref);
QCoro::Task<QList<Series>> buildWatchlistSeries(std::shared_ptr<Ref> ref);

// Whether either list holds something; a list without a value yet counts as empty.
extern const Provider<bool> hasAnyWatchlistProvider;

} // namespace tarvo::state

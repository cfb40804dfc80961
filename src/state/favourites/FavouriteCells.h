#pragma once

// The current profile's favourites as screens show them: the stored rows per content type with
// what the viewer must not see taken out (rows of playlists that no longer exist, adult rows
// while adult content is hidden, judged by the adult categories of the row's own playlist), the
// favourite channels, films and series, and the resolution of rows stored without a snapshot of
// their item. The watch list resolves its rows the same way.

#include "data/database/Tables.h"
#include "data/domain/AdultContent.h"
#include "data/models/LiveChannel.h"
#include "data/models/Movie.h"
#include "data/models/Series.h"
#include "state/cells/Cell.h"
#include "state/hidden/HiddenContent.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace tarvo::state {

// Rows without a title are looked up one by one (search index, then the provider); at most this
// many per computation of a film or series list.
inline constexpr int kLegacyFavouriteLookups = 30;

// The stored rows of one content type, in their saved order, read again after every write to the
// favourites table.
extern const Family<QString, FutureProvider<std::vector<db::Favourite>>> storedFavouriteRowsProvider;

// The rows that may be shown, in saved order: of a known playlist (none while the playlist list is
// not loaded) and, while adult content is hidden, not adult by flag, title or a category that the
// row's own playlist files as adult.
extern const Family<QString, FutureProvider<std::vector<db::Favourite>>> favouriteRowsProvider;

// A playlist's adult category ids as far as they are known now (empty while unknown).
using AdultIdsOf = std::function<QSet<QString>(const QString& playlistId)>;
[[nodiscard]] std::vector<db::Favourite> shownFavouriteRows(const std::vector<db::Favourite>& rows,
                                                            const QSet<QString>& playlistIds,
                                                            AdultVisibility visibility, const AdultIdsOf& adultIdsOf);

[[nodiscard]] inline bool isLegacyFavourite(const db::Favourite& row) { return !row.title || row.title->isEmpty(); }

// The items a row's snapshot describes, on the row's playlist.
[[nodiscard]] LiveChannel favouriteChannelOf(const db::Favourite& row);
[[nodiscard]] Movie favouriteMovieOf(const db::Favourite& row);
[[nodiscard]] Series favouriteSeriesOf(const db::Favourite& row);

// Channel rows as channels, in row order: a snapshot row as itself, a legacy row as the channel
// of that stream id in `legacyIndex` (the active playlist's visible channels) moved to the row's
// playlist, or nothing; each dropped when it is hidden on the row's own playlist.
[[nodiscard]] QList<LiveChannel> favouriteChannelsOf(const std::vector<db::Favourite>& rows,
                                                     const QHash<QString, LiveChannel>& legacyIndex,
                                                     const HiddenByPlaylist& hiddenCategories,
                                                     const HiddenByPlaylist& hiddenChannels);

// Film and series rows of any content type ("movie", "watchlist_movie", …) as titles in row
// order, without titles in a category hidden for their own playlist and, on a low-memory device,
// without high-resolution ones.
QCoro::Task<QList<Movie>> resolveFavouriteMovies(std::shared_ptr<Ref> ref, std::vector<db::Favourite> rows);
QCoro::Task<QList<Series>> resolveFavouriteSeries(std::shared_ptr<Ref> ref, std::vector<db::Favourite> rows);

// The favourite channels (the live tab's and the hub's), as a future; favouriteChannelsProvider
// (state/live/LiveListSeams.h) shows it and keeps the last list while it is computed again.
extern const FutureProvider<QList<LiveChannel>> favouriteChannelListProvider;

} // namespace tarvo::state

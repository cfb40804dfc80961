#include "state/vod/VodTabSeams.h"

#include "state/vod/WatchlistCells.h"

namespace tarvo::state {

const FutureProvider<QList<VodContinueEntry>> vodContinueWatchingProvider{"vodContinueWatchingProvider",
                                                                          buildVodContinueWatching};

const FutureProvider<QList<VodContinueEntry>> vodRecentlyWatchedProvider{"vodRecentlyWatchedProvider",
                                                                         buildVodRecentlyWatched};

const FutureProvider<QList<Movie>> watchlistMoviesProvider{"watchlistMoviesProvider", buildWatchlistMovies};

const FutureProvider<QList<Series>> watchlistSeriesProvider{"watchlistSeriesProvider", buildWatchlistSeries};

// The shared and sent films and series, their unseen counts and the new shares of a kind:
// state/friends/FriendsState.cpp.

const Provider<VodTabPages> vodTabPagesProvider{"vodTabPagesProvider", vodTabPagesDefault};

} // namespace tarvo::state

#include "state/vod/VodTabSeams.h"

#include "state/vod/WatchlistCells.h"

namespace tarvo::state {

const FutureProvider<QList<VodContinueEntry>> vodContinueWatchingProvider{"vodContinueWatchingProvider",
                                                                          buildVodContinueWatching};

const FutureProvider<QList<VodContinueEntry>> vodRecentlyWatchedProvider{"vodRecentlyWatchedProvider",
                                                                         buildVodRecentlyWatched};

const FutureProvider<QList<Movie>> watchlistMoviesProvider{"watchlistMoviesProvider", buildWatchlistMovies};

const FutureProvider<QList<Series>> watchlistSeriesProvider{"watchlistSeriesProvider", buildWatchlistSeries};

const FutureProvider<QList<SharedItem>> sharedMoviesProvider = emptyListSeam<SharedItem>("sharedMoviesProvider");

const FutureProvider<QList<SharedItem>> sharedSeriesProvider = emptyListSeam<SharedItem>("sharedSeriesProvider");

const FutureProvider<QList<SentShare>> sentMoviesProvider = emptyListSeam<SentShare>("sentMoviesProvider");

const FutureProvider<QList<SentShare>> sentSeriesProvider = emptyListSeam<SentShare>("sentSeriesProvider");

const StateProvider<int> unseenSharedMoviesProvider{"unseenSharedMoviesProvider", [](Ref&) { return 0; }};

const StateProvider<int> unseenSharedSeriesProvider{"unseenSharedSeriesProvider", [](Ref&) { return 0; }};

const Provider<NewSharesOfKind> newSharesOfKindProvider{"newSharesOfKindProvider", [](Ref&) -> NewSharesOfKind {
                                                            return [](const QString&) { return QList<SharedItem>{}; };
                                                        }};

const Provider<VodTabPages> vodTabPagesProvider{"vodTabPagesProvider", vodTabPagesDefault};

} // namespace tarvo::state

#pragma once

// The searches of single lists, on the lookup engine of global search: the Movies and Series
// tabs' results over the VOD scope (with category scans of playlists whose index is not
// complete), title look-ups by name from the index alone, and the live tab's channel search,
// which shows only channels not hidden on their own playlist.

#include "data/domain/AdultContent.h"
#include "state/cells/Cell.h"
#include "state/hidden/HiddenContent.h"
#include "state/live/LiveListSeams.h"
#include "state/search/GlobalSearch.h"

#include <QList>
#include <QSet>
#include <QString>

namespace tarvo::state {

// The adult settings a list applies.
struct TabAdultGate {
    QSet<QString> ids;
    AdultVisibility mode{AdultVisibility::hidden};
    bool strict{false};
};
// While adult content is hidden the active playlist's adult ids are waited for; while visible
// their current value (none yet: empty) is taken.
[[nodiscard]] QCoro::Task<TabAdultGate> tabAdultGate(std::shared_ptr<Ref> ref);

// The films or series of the playlists whose names match the (trimmed, lower-cased) text.
[[nodiscard]] QCoro::Task<QList<Movie>> moviesInScope(std::shared_ptr<Ref> ref, QString text, QStringList playlistIds,
                                                      bool allowNetworkScan = true);
[[nodiscard]] QCoro::Task<QList<Series>> seriesInScope(std::shared_ptr<Ref> ref, QString text, QStringList playlistIds,
                                                       bool allowNetworkScan = true);

// The channels that stay: another playlist's channel goes by that playlist's hidden channels and
// categories, any other by the active playlist's sets.
[[nodiscard]] QList<LiveChannel> applyHiddenLiveOnOwnLine(const QList<LiveChannel>& channels,
                                                          const QSet<QString>& activeHiddenChannels,
                                                          const QSet<QString>& activeHiddenCategories,
                                                          const std::optional<QString>& activePlaylistId,
                                                          const HiddenByPlaylist& hiddenChannels,
                                                          const HiddenByPlaylist& hiddenCategories);

// The tabs' search texts.
extern const StateProvider<QString> movieTabQueryProvider;
extern const StateProvider<QString> seriesTabQueryProvider;

QCoro::Task<QList<Movie>> buildCatalogMovieResults(std::shared_ptr<Ref> ref);
QCoro::Task<QList<Series>> buildCatalogSeriesResults(std::shared_ptr<Ref> ref);
QCoro::Task<QList<Movie>> buildCatalogMovieSearch(std::shared_ptr<Ref> ref, QString query);
QCoro::Task<QList<Series>> buildCatalogSeriesSearch(std::shared_ptr<Ref> ref, QString query);
QCoro::Task<QList<LiveChannel>> buildCatalogLiveSearch(std::shared_ptr<Ref> ref, QString query);

// The tab's results over the VOD scope: hidden categories and (while hidden) adult titles of
// each line left out; playlists without a complete index are scanned.
extern const FutureProvider<QList<Movie>> catalogMovieResultsProvider;
extern const FutureProvider<QList<Series>> catalogSeriesResultsProvider;

// Title look-ups by name over the VOD scope from the index alone: never a provider request.
extern const Family<QString, FutureProvider<QList<Movie>>> catalogMovieSearchProvider;
extern const Family<QString, FutureProvider<QList<Series>>> catalogSeriesSearchProvider;

// Channels by name: the search scope's indexes, else the active playlist's own list; adult
// filtered. Empty on any failure of the look-up.
extern const Family<QString, FutureProvider<QList<LiveChannel>>> catalogLiveSearchProvider;
// visibleLiveSearchProvider (declared with the live tab's seams) is the same without divider rows
// and without channels hidden on their own line.

} // namespace tarvo::state

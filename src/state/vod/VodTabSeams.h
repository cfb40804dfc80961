#pragma once

// What the Movies and Series tabs read from neighbours that are built elsewhere: continue
// watching and recently watched, the favourites and the user's list resolved to catalogue titles,
// the members of a media group, the shares received and sent, the tab search text and its
// results, and the pages and prompts those neighbours own. Each is a cell with a harmless
// default (empty lists, nothing opened) that the owning subsystem installs over it.

#include "data/models/Movie.h"
#include "data/models/Series.h"
#include "state/cells/Cell.h"
#include "state/search/CatalogueSearch.h"
#include "state/shares/SharedItems.h"
#include "state/vod/CatalogueLists.h"
#include "state/vod/ViewAllSeams.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace tarvo::state {

// One entry of the continue-watching or recently-watched list: a film or a series with the
// progress 0..1, the resume position, the time of the last viewing (epoch ms), the episode and the
// other household device whose position it carries (none for this device's own progress).
struct VodContinueEntry {
    std::optional<Movie> movie;
    std::optional<Series> series;
    double progress{0};
    qint64 positionSeconds{0};
    qint64 lastWatchedMs{0};
    QString episodeLabel;
    QString episodeId;
    std::optional<QString> fromDevice;
    // The line under the tile's title.
    QString subtitle;
};

// A share the user sent.
struct SentShare {
    qint64 id{0};
    QString kind; // "movie", "series", "channel"
    QString referenceId;
    QString title;
    QString logo;
    QVariantMap extras;
    QDateTime time;
    QString toName;
    bool seen{false};
    std::optional<QDateTime> seenAt;
};

template <typename T>
FutureProvider<QList<T>> emptyListSeam(const char* name) {
    return {name, [](std::shared_ptr<Ref>) -> QCoro::Task<QList<T>> { co_return QList<T>{}; }};
}

// Newest first, films and series together: the household's continue-watching and recently-watched
// lists the home builds.
QCoro::Task<QList<VodContinueEntry>> buildVodContinueWatching(std::shared_ptr<Ref> ref);
QCoro::Task<QList<VodContinueEntry>> buildVodRecentlyWatched(std::shared_ptr<Ref> ref);
extern const FutureProvider<QList<VodContinueEntry>> vodContinueWatchingProvider;
extern const FutureProvider<QList<VodContinueEntry>> vodRecentlyWatchedProvider;

// The favourites and the watch list (state/favourites, state/vod/WatchlistCells.cpp).
extern const FutureProvider<QList<Movie>> favouriteMoviesProvider;
extern const FutureProvider<QList<Series>> favouriteSeriesProvider;
extern const FutureProvider<QList<Movie>> watchlistMoviesProvider;
extern const FutureProvider<QList<Series>> watchlistSeriesProvider;

// The members of one media group (by group id), with the hidden-list and adult rules applied
// (state/groups/MediaGroupCells.cpp).
extern const Family<QString, FutureProvider<QList<Movie>>> moviesInGroupProvider;
extern const Family<QString, FutureProvider<QList<Series>>> seriesInGroupProvider;

// Received shares of kind "movie" / "series", and those the user sent (state/friends/FriendsState.cpp).
extern const FutureProvider<QList<SharedItem>> sharedMoviesProvider;
extern const FutureProvider<QList<SharedItem>> sharedSeriesProvider;
extern const FutureProvider<QList<SentShare>> sentMoviesProvider;
extern const FutureProvider<QList<SentShare>> sentSeriesProvider;
extern const StateProvider<int> unseenSharedMoviesProvider;
extern const StateProvider<int> unseenSharedSeriesProvider;
// The unseen received shares of a kind, newest first.
using NewSharesOfKind = std::function<QList<SharedItem>(const QString& kind)>;
extern const Provider<NewSharesOfKind> newSharesOfKindProvider;

// The tabs' search texts and their results come from the catalogue search.

// Pages and prompts of the neighbours; each completes when its page or prompt closes.
struct VodTabPages {
    // A continue-watching film, with the other device's position to offer (none for this device).
    std::function<QCoro::Task<>(Movie movie, std::optional<qint64> carriedSeconds)> openContinueMovie;
    // A continue-watching series, with the other device's episode and position.
    std::function<QCoro::Task<>(Series series, std::optional<QString> episodeId, std::optional<qint64> seconds)>
        openContinueSeries;
    // The received shares' manager page (false) or the sent shares' one (true).
    std::function<QCoro::Task<>(bool byMe)> openShareManager;
    std::function<QCoro::Task<>(SentShare share)> openSentShare;
    // Asks for a name and creates a media group of the kind ("movie", "series"); the new id, or
    // none when the user cancelled.
    std::function<QCoro::Task<std::optional<QString>>(QString kind)> promptCreateMediaGroup;
    std::function<QCoro::Task<>(QString kind)> openManageMediaGroups;
    // The dialog of the newly received shares of a kind ("movie", "series"), which marks them seen;
    // completes when it closes, and a failure to show it passes to the caller.
    std::function<QCoro::Task<>(QString kind)> showNewShares;
    // Reloads the share inbox and everything derived from it (the badge, the shared lists).
    std::function<void()> reloadShareInbox;
};

namespace detail {
// Coroutines of their own, so nothing they use lives in a lambda's captures.
inline QCoro::Task<> openMovieDetailOf(QPointer<Container> container, Movie movie) {
    if (!container) co_return;
    auto opening = container->read(openMovieDetailProvider)(std::move(movie));
    co_await std::move(opening);
}
inline QCoro::Task<> openSeriesDetailOf(QPointer<Container> container, Series series) {
    if (!container) co_return;
    auto opening = container->read(openSeriesDetailProvider)(std::move(series));
    co_await std::move(opening);
}
} // namespace detail

// The default opens a continue-watching title's plain detail page and nothing else.
[[nodiscard]] inline VodTabPages vodTabPagesDefault(Ref& ref) {
    VodTabPages pages;
    QPointer<Container> container(&ref.container());
    pages.openContinueMovie = [container](Movie movie, std::optional<qint64>) {
        return detail::openMovieDetailOf(container, std::move(movie));
    };
    pages.openContinueSeries = [container](Series series, std::optional<QString>, std::optional<qint64>) {
        return detail::openSeriesDetailOf(container, std::move(series));
    };
    pages.openShareManager = [](bool) -> QCoro::Task<> { co_return; };
    pages.openSentShare = [](SentShare) -> QCoro::Task<> { co_return; };
    pages.promptCreateMediaGroup = [](QString) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
    pages.openManageMediaGroups = [](QString) -> QCoro::Task<> { co_return; };
    pages.showNewShares = [](QString) -> QCoro::Task<> { co_return; };
    pages.reloadShareInbox = [] {};
    return pages;
}
extern const Provider<VodTabPages> vodTabPagesProvider;

} // namespace tarvo::state

/*
 * Builds the film and series lists of the VOD catalogue: categories, titles, title details and
 * more-like rails. One set of templates serves both kinds, and Vod<T> supplies the repository
 * methods, filters and providers that differ. A builder typically finds a repository from the
 * scope or from a named playlist, loads from it, removes what must not be shown and binds the
 * titles to their playlist. The visible categories are derived from the provider of all
 * categories, and the more-like rails may read the category providers, so the cells at the end
 * feed one another. A cancelled build is passed on wherever failures are caught.
 */
#include "state/vod/CatalogueLists.h"

#include "core/Artwork.h"
#include "core/DeviceFacts.h"
#include "core/utils/Log.h"
#include "data/repositories/M3uContentRepository.h"
#include "data/repositories/ProviderHealth.h"
#include "state/adult/AdultCells.h"
#include "state/app/ContentCells.h"
#include "state/categories/CategoryRails.h"
#include "state/hidden/HiddenContent.h"
#include "state/live/LiveCells.h"
#include "state/prefs/CatalogRefresh.h"
#include "state/scope/Scopes.h"

#include <QCoroFuture>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>

#include <stdexcept>
#include <typeinfo>

namespace tarvo::state {

namespace {

// What differs between the film and the series side.
template <typename T>
struct Vod;

// The repository methods and the id getter are member pointers, so the templates call them on
// whichever repository they are given. The hidden key and the providers sit behind functions and
// are therefore only reached when a builder runs, not during static initialisation.
template <>
struct Vod<Movie> {
    static constexpr auto kCategories = &ContentRepository::vodCategories;
    static constexpr auto kTitles = &ContentRepository::vodStreams;
    static constexpr auto kInfo = &ContentRepository::vodInfo;
    static constexpr auto kAdultFilter = &filterAdultMovies;
    static constexpr auto kId = &Movie::streamId;
    static constexpr CatOrderKind order = CatOrderKind::Movie;
    static const QString& hiddenKey() { return kHiddenVodCategories; }
    static const NotifierProvider<HiddenSetNotifier>& hidden() { return hiddenVodCategoriesProvider; }
    static const FutureProvider<QList<Category>>& all() { return allMovieCategoriesProvider; }
    static const auto& forCategory() { return moviesForCategoryProvider; }
};

template <>
struct Vod<Series> {
    static constexpr auto kCategories = &ContentRepository::seriesCategories;
    static constexpr auto kTitles = &ContentRepository::series;
    static constexpr auto kInfo = &ContentRepository::seriesInfo;
    static constexpr auto kAdultFilter = &filterAdultSeries;
    static constexpr auto kId = &Series::seriesId;
    static constexpr CatOrderKind order = CatOrderKind::Series;
    static const QString& hiddenKey() { return kHiddenSeriesCategories; }
    static const NotifierProvider<HiddenSetNotifier>& hidden() { return hiddenSeriesCategoriesProvider; }
    static const FutureProvider<QList<Category>>& all() { return allSeriesCategoriesProvider; }
    static const auto& forCategory() { return seriesForCategoryProvider; }
};

// The repository is taken by value here and in the two loaders below, so the coroutine frame keeps
// it alive until the load has ended, whatever the caller does with its own pointer.
template <typename T>
QCoro::Task<QList<Category>> categoriesOf(std::shared_ptr<ContentRepository> repo) {
    auto loading = ((*repo).*Vod<T>::kCategories)();
    co_return co_await loading;
}
template <typename T>
QCoro::Task<QList<T>> titlesOf(std::shared_ptr<ContentRepository> repo, ListOptions options) {
    auto loading = ((*repo).*Vod<T>::kTitles)(std::move(options));
    co_return co_await loading;
}
template <typename T>
QCoro::Task<T> infoOf(std::shared_ptr<ContentRepository> repo, QString id) {
    auto loading = ((*repo).*Vod<T>::kInfo)(std::move(id), FetchPriority::detail);
    co_return co_await loading;
}
template <typename T>
QString titleIdOf(const T& title) {
    return (title.*Vod<T>::kId)();
}

QSet<QString> vodIdSet(const QStringList& ids) { return QSet<QString>(ids.begin(), ids.end()); }

// Provider errors and cancellations go on; anything else is logged and answered by `fallback`.
template <typename R>
R providerErrorOr(std::exception_ptr error, std::u16string_view where, R fallback) {
    try {
        std::rethrow_exception(error);
    } catch (const BuildCancelled&) {
        // The bare throw passes on the original exception, so the receiver still sees its concrete
        // type.
        throw;
    } catch (const XtreamException&) {
        throw;
    } catch (...) {
        log::caught(where);
    }
    return fallback;
}

template <typename T>
QList<T> withoutHighRes(const QList<T>& items) {
    return hideHighResVod(items, [](const T& t) { return t.name(); });
}

// A blank playlist id leaves the titles as they came. The list is taken by value because each
// title is replaced by the copy withPlaylist returns, and the caller's list must not change.
template <typename T>
QList<T> stamped(QList<T> items, const QString& playlistId) {
    if (playlistId.trimmed().isEmpty()) return items;
    for (T& item : items) item = item.withPlaylist(playlistId);
    return items;
}

// The VOD playlist's repository; none in the all-playlists scope or without one, except in
// demo mode without a playlist, where the demo catalogue stands in for the scope.
QCoro::Task<std::shared_ptr<ContentRepository>> scopeRepo(std::shared_ptr<Ref> ref) {
    const auto id = ref->watch(vodPlaylistIdProvider);
    if (!id || id->trimmed().isEmpty()) {
        auto demo = catalogueWithoutPlaylist(ref);
        co_return co_await demo;
    }
    auto sourcing = repositoryOfPlaylist(ref, *id);
    co_return co_await sourcing;
}

// The scope's repository, else the active playlist's.
QCoro::Task<std::shared_ptr<ContentRepository>> categoriesRepo(std::shared_ptr<Ref> ref) {
    auto scoped = scopeRepo(ref);
    // The all-playlists scope has no repository of its own, so its category list comes from the
    // active playlist. An empty stamp means that there is no active playlist, and the result is
    // then null rather than an error.
    if (auto repo = co_await scoped) co_return repo;
    const QString active = ref->select(activePlaylistProvider, activePlaylistStamp);
    if (active.isEmpty()) co_return std::shared_ptr<ContentRepository>{};
    auto sourcing = repositoryOfPlaylist(ref, active);
    co_return co_await sourcing;
}

// A repository's categories as the catalogue shows them: adult-filtered and, on a low-memory
// device, without high-resolution ones. Failures are thrown.
template <typename T>
QCoro::Task<QList<Category>> shownCategories(std::shared_ptr<ContentRepository> repo, AdultVisibility visibility) {
    auto loading = categoriesOf<T>(repo);
    const QList<Category> categories = filterAdultCategories(co_await loading, visibility);
    co_return hideHighResVod(categories, [](const Category& c) { return c.categoryName(); });
}

// While adult content is hidden, the active playlist's adult category ids, waited for while they
// load: until they are known nobody can tell which titles are adult.
QCoro::Task<QSet<QString>> adultIdsWhenKnown(std::shared_ptr<Ref> ref, AdultVisibility visibility) {
    // Watched before the visibility is tested, so the dependency exists in both cases. The
    // reference is used up before the first wait and must not be read after one, as the provider
    // may have changed by then.
    const auto& now = ref->watch(adultCategoryIdsProvider);
    if (visibility == AdultVisibility::visible) co_return QSet<QString>{};
    if (!now.isLoading()) co_return adultIdsOrNone(now);
    auto waiting = awaitData(ref, adultCategoryIdsProvider);
    co_return co_await waiting;
}

template <typename T>
QCoro::Task<QList<Category>> buildAllCategories(std::shared_ptr<Ref> ref) {
    try {
        auto sourcing = categoriesRepo(ref);
        const std::shared_ptr<ContentRepository> repo = co_await sourcing;
        // Without a playlist to read from, the list is empty and not a failure.
        if (!repo) co_return QList<Category>{};
        const AdultVisibility visibility = ref->watch(adultVisibilityProvider);
        auto loading = shownCategories<T>(repo, visibility);
        const QList<Category> categories = co_await loading;
        const QStringList order = ref->watch(categoryOrderProvider).orderOf(Vod<T>::order);
        // applyCategoryOrder works on std::vector, hence the copies in and out of QList.
        const std::vector<Category> ordered = applyCategoryOrder(
            order, std::vector<Category>(categories.begin(), categories.end()));
        co_return QList<Category>(ordered.begin(), ordered.end());
    } catch (...) {
        co_return providerErrorOr(std::current_exception(), u"allVodCategories", QList<Category>{});
    }
}

// Hidden ids are watched here and not in buildAllCategories, so hiding or showing a category only
// filters the loaded list again and does not load the categories anew. Errors of the full list
// pass through to the caller.
template <typename T>
QCoro::Task<QList<Category>> buildVisibleCategories(std::shared_ptr<Ref> ref) {
    auto waiting = awaitData(ref, Vod<T>::all());
    QList<Category> categories = co_await waiting;
    const QSet<QString> hidden = vodIdSet(ref->watch(Vod<T>::hidden()).state());
    if (!hidden.isEmpty()) categories.removeIf([&](const Category& c) { return hidden.contains(c.categoryId()); });
    co_return categories;
}

// The bounded all-titles load of one repository, without the hidden categories.
template <typename T>
QCoro::Task<QList<T>> cappedAllOf(std::shared_ptr<ContentRepository> repo, AdultVisibility visibility,
                                  QSet<QString> hidden) {
    auto loading = shownCategories<T>(repo, visibility);
    QList<Category> categories = co_await loading;
    // Hidden categories leave before the capped load, so no titles are fetched for them and they
    // take up none of its limits.
    categories.removeIf([&](const Category& c) { return hidden.contains(c.categoryId()); });
    const CappedLimits limits = CappedLimits::forDevice(DeviceTier::isLowRam());
    // The two fetchers differ only in the lifetime option: this one sets the limits' freshTtlMs,
    // the other leaves the option at its default, and cappedAll receives both. Neither lambda is a
    // coroutine itself, so its captures need not outlive the call: the frame of titlesOf holds the
    // repository and the options.
    CategoryFetch<T> fresh = [repo, ttl = limits.freshTtlMs](Category c) {
        ListOptions options;
        options.categoryId = c.categoryId();
        options.ttlMs = ttl;
        return titlesOf<T>(repo, std::move(options));
    };
    CategoryFetch<T> plain = [repo](Category c) {
        ListOptions options;
        options.categoryId = c.categoryId();
        return titlesOf<T>(repo, std::move(options));
    };
    auto capping = cappedAll<T>(std::move(categories), limits, std::move(fresh), std::move(plain));
    co_return co_await capping;
}

// The adult category ids a playlist's titles are judged by while adult content is hidden ("" for
// the active playlist); none when that playlist's categories cannot be read.
QCoro::Task<PlaylistAdultIds> adultIdsOfPlaylist(std::shared_ptr<Ref> ref, QString playlistId,
                                                 AdultVisibility visibility) {
    // An empty set and no set mean different things to the callers: empty says that no category is
    // to be treated as adult, none says that it is unknown, and the callers then show nothing of
    // that playlist.
    if (visibility == AdultVisibility::visible) co_return QSet<QString>{};
    // The active playlist is judged by the shared adult ids, whether it is named or given as "".
    // Other playlists have a provider of their own, keyed by their id, and that one can answer
    // none.
    if (playlistId.isEmpty() || ref->select(activePlaylistProvider, activePlaylistStamp) == playlistId) {
        auto knowing = adultIdsWhenKnown(ref, visibility);
        co_return co_await knowing;
    }
    auto waiting = awaitData(ref, adultCategoryIdsForPlaylistProvider, playlistId);
    co_return co_await waiting;
}

// While adult content is hidden no list falls open, for any profile: a playlist's adult titles
// may well be most of it.
template <typename T>
QList<T> withoutAdult(const QList<T>& items, AdultVisibility visibility, const QSet<QString>& adultIds) {
    return Vod<T>::kAdultFilter(items, visibility, adultIds, false);
}

// Every playlist of the all-playlists scope, one after the other, each bound to its playlist and
// judged by its own adult categories (one whose categories cannot be read shows nothing while
// adult content is hidden). A playlist that fails contributes nothing; when every one failed,
// the first failure is thrown.
template <typename T>
QCoro::Task<QList<T>> mergedScope(std::shared_ptr<Ref> ref, QStringList playlistIds, AdultVisibility visibility) {
    // Hidden categories are looked up per playlist, because the same category id can stand for
    // different categories in two playlists.
    const HiddenByPlaylist hidden = ref->watch(hiddenByPlaylistProvider, Vod<T>::hiddenKey());
    QList<T> merged;
    std::exception_ptr firstError;
    bool anyAnswered = false;
    for (const QString& id : playlistIds) {
        try {
            auto knowing = adultIdsOfPlaylist(ref, id, visibility);
            const PlaylistAdultIds adultIds = co_await knowing;
            // A playlist skipped here, or below for want of a repository, counts neither as
            // answered nor as failed. If A throws and B is skipped, A's error is thrown at the
            // end; if A throws and B answers with 0 titles, the result is an empty list without an
            // error.
            if (!adultIds) continue;
            auto sourcing = repositoryOfPlaylist(ref, id);
            const std::shared_ptr<ContentRepository> repo = co_await sourcing;
            if (!repo) continue;
            auto loading = cappedAllOf<T>(repo, visibility, id.isEmpty() ? hidden.unscoped : hidden.forPlaylist(id));
            // Adult titles are removed before stamping, so only the titles that stay are copied.
            // Nothing removes duplicates: a title carried by two playlists appears twice, each
            // bound to its own playlist.
            merged += stamped(withoutAdult(co_await loading, visibility, *adultIds), id);
            anyAnswered = true;
        } catch (const BuildCancelled&) {
            // A cancellation concerns the whole build; handled like a failed playlist, it would
            // let the loop go on loading the rest for nobody.
            throw;
        } catch (...) {
            log::caught(u"vodScopeMerge");
            if (!firstError) firstError = std::current_exception();
        }
    }
    if (!anyAnswered && firstError) std::rethrow_exception(firstError);
    co_return merged;
}

// A category of this many titles is stamped and filtered on a worker: each step copies every
// title, about 0.2 s of the main thread at 100,000 films.
constexpr qsizetype kShapeOnWorkerFrom = 5'000;

// The titles as the catalogue shows them: bound to the playlist, without adult titles while
// those are hidden and, on a low-memory device, without high-resolution ones.
template <typename T>
QCoro::Task<QList<T>> shownTitles(QList<T> items, QString stamp, AdultVisibility visibility, QSet<QString> adultIds) {
    // Read once on the calling thread and captured, so the worker does not query the device
    // itself.
    const bool lowRam = DeviceTier::isLowRam();
    const auto shape = [lowRam](const QList<T>& list, const QString& playlistId, AdultVisibility v,
                                const QSet<QString>& ids) {
        return hideHighResVod(
            withoutAdult(stamped(list, playlistId), v, ids), [](const T& t) { return t.name(); }, lowRam);
    };
    // 4,999 titles are shaped right here, 5,000 go to the worker.
    if (items.size() < kShapeOnWorkerFrom) co_return shape(items, stamp, visibility, adultIds);
    // The closure takes the lists over by move and owns them, so the worker does not depend on
    // this coroutine's frame for its data.
    QFuture<QList<T>> shaping = QtConcurrent::run(
        [shape, items = std::move(items), stamp = std::move(stamp), visibility, adultIds = std::move(adultIds)] {
            return shape(items, stamp, visibility, adultIds);
        });
    co_return co_await shaping;
}

// Without a category id this builds the all-titles list: merged over every playlist in the
// all-playlists scope, otherwise the capped load of one repository. With an id it loads that
// category alone. An empty list stands for no repository, a hidden category or unknown adult
// categories; provider errors are thrown, so the cell can tell them from an empty catalogue.
template <typename T>
QCoro::Task<QList<T>> buildForCategory(std::shared_ptr<Ref> ref, std::optional<QString> categoryId) {
    (void)ref->watch(catalogueRefreshTickProvider);
    // These values are read before the first wait and outside the try block, so the list depends
    // on all of them whichever path it takes and however the load ends.
    const AdultVisibility visibility = ref->watch(adultVisibilityProvider);
    const QSet<QString> hidden = vodIdSet(ref->watch(Vod<T>::hidden()).state());
    const bool all = ref->watch(vodScopeIsAllProvider);
    const auto scopeId = ref->watch(vodPlaylistIdProvider);
    try {
        if (all && !categoryId) {
            const QStringList ids = ref->watch(vodScopeIdsProvider);
            // With no ids to merge, control falls through to the single-repository path, where
            // scopeRepo decides whether there is anything to show.
            if (!ids.isEmpty()) {
                auto merging = mergedScope<T>(ref, ids, visibility);
                // mergedScope has already removed adult titles and bound the rest to their
                // playlists, which leaves only the high-resolution titles to drop.
                co_return withoutHighRes(co_await merging);
            }
        }
        // The scope's own playlist judges its titles, also when it is not the active one.
        auto knowing = adultIdsOfPlaylist(ref, scopeId.value_or(QString()).trimmed(), visibility);
        const PlaylistAdultIds judged = co_await knowing;
        // Adult content is hidden and the adult categories are unknown, so nothing is shown, and
        // the titles are not even requested.
        if (!judged) co_return QList<T>{};
        const QSet<QString> adultIds = *judged;
        auto sourcing = scopeRepo(ref);
        const std::shared_ptr<ContentRepository> repo = co_await sourcing;
        if (!repo) co_return QList<T>{};
        // Without a scope id the stamp is empty, and stamped then leaves the titles unbound.
        const QString stamp = scopeId.value_or(QString());
        if (categoryId) {
            // Asking for a hidden category by its id does not get round the hiding, and the check
            // comes before the request.
            if (hidden.contains(*categoryId)) co_return QList<T>{};
            ListOptions options;
            options.categoryId = *categoryId;
            auto loading = titlesOf<T>(repo, std::move(options));
            QList<T> titles = co_await loading;
            auto shaping = shownTitles<T>(std::move(titles), stamp, visibility, adultIds);
            co_return co_await shaping;
        }
        auto capping = cappedAllOf<T>(repo, visibility, hidden);
        QList<T> titles = co_await capping;
        auto shaping = shownTitles<T>(std::move(titles), stamp, visibility, adultIds);
        co_return co_await shaping;
    } catch (...) {
        co_return providerErrorOr(std::current_exception(), u"vodForCategory", QList<T>{});
    }
}

// A playlist named in the key wins over the current scope, so details of a title from another
// playlist come from its owner. A blank id counts as none and falls back to the scope's
// repository.
template <typename T>
QCoro::Task<T> buildInfo(std::shared_ptr<Ref> ref, TitleKey key) {
    const QString playlistId = key.playlistId.value_or(QString()).trimmed();
    std::shared_ptr<ContentRepository> repo;
    if (!playlistId.isEmpty()) {
        auto sourcing = repositoryOfPlaylist(ref, playlistId);
        repo = co_await sourcing;
    } else {
        auto sourcing = scopeRepo(ref);
        repo = co_await sourcing;
    }
    // There is no empty title to answer with, so this is an error. Nothing here catches it, nor a
    // failed load, and both reach the caller.
    if (!repo) throw std::runtime_error("No playlist for this title");
    auto loading = infoOf<T>(repo, key.id);
    T title = co_await loading;
    co_return key.playlistId ? title.withPlaylist(*key.playlistId) : title;
}

// One category of a named playlist, for the more-like rails: nothing when the category is hidden
// there or, while adult content is hidden, when that playlist's adult categories are unknown or
// include it.
template <typename T>
QCoro::Task<QList<T>> ownerCategory(std::shared_ptr<Ref> ref, QString playlistId, QString categoryId) {
    try {
        // The cheap tests come first: a hidden category, or an adult one further down, ends the
        // build before a repository is sought or titles are loaded.
        if (ref->watch(hiddenByPlaylistProvider, Vod<T>::hiddenKey()).hides(playlistId, categoryId))
            co_return QList<T>{};
        const AdultVisibility visibility = ref->watch(adultVisibilityProvider);
        QSet<QString> adultIds;
        if (visibility == AdultVisibility::hidden) {
            auto knowing = awaitData(ref, adultVodCategoryIdsForPlaylistProvider, playlistId);
            const PlaylistAdultIds known = co_await knowing;
            if (!known || known->contains(categoryId)) co_return QList<T>{};
            adultIds = *known;
        }
        auto sourcing = repositoryOfPlaylist(ref, playlistId);
        const std::shared_ptr<ContentRepository> repo = co_await sourcing;
        if (!repo) co_return QList<T>{};
        ListOptions options;
        options.categoryId = categoryId;
        auto loading = titlesOf<T>(repo, std::move(options));
        // Titles are stamped first, then judged by the same adult ids the category was checked
        // against, since a title may be adult although the requested category is not.
        co_return withoutHighRes(
            Vod<T>::kAdultFilter(stamped(co_await loading, playlistId), visibility, adultIds, false));
    } catch (const BuildCancelled&) {
        throw;
    } catch (...) {
        // Unlike providerErrorOr, this also swallows provider errors: a playlist that is down
        // costs the rail its category titles, but the siblings already found remain.
        log::caught(u"moreLikeOwnerCategory");
        co_return QList<T>{};
    }
}

// Fills the rail in two steps: franchise siblings first, then titles of the same category until
// the limit is reached. With a limit of 12 and 3 siblings, up to 9 category titles follow. Without
// a category id, the siblings are all there is.
template <typename T>
QCoro::Task<QList<CatalogueTitle>> buildMoreLike(std::shared_ptr<Ref> ref, MoreLikeArgs args, bool cinemaGoesToScope) {
    QList<CatalogueTitle> result;
    // Seeded with the title's own id, so a title never shows up in its own rail. The set serves
    // both steps, so a sibling is not repeated as a category title.
    QSet<QString> seen{args.id};
    const int limit = args.limit;
    if (!args.name.trimmed().isEmpty()) {
        const FranchiseSiblings siblings = ref->watch(franchiseSiblingsProvider);
        auto asking = siblings(args.id, args.name, std::is_same_v<T, Series>);
        for (const CatalogueTitle& title : co_await asking) {
            const QString id = catalogueTitleId(title);
            if (seen.contains(id)) continue;
            seen.insert(id);
            result.append(title);
        }
    }
    if (result.size() < limit && args.categoryId) {
        const QString playlistId = args.playlistId.value_or(QString()).trimmed();
        QList<T> source;
        // A known playlist is read directly, which works whatever the current scope is. The
        // exception is the cinema selection for films: buildMoviesForCategory answers that id from
        // its own rail, so it has to go through the provider. Errors on that path are not
        // swallowed as ownerCategory does.
        if (!playlistId.isEmpty() && !(cinemaGoesToScope && *args.categoryId == kCinemaSelectionId)) {
            auto reading = ownerCategory<T>(ref, playlistId, *args.categoryId);
            source = co_await reading;
        } else {
            auto reading = awaitData(ref, Vod<T>::forCategory(), args.categoryId);
            source = co_await reading;
        }
        for (const T& title : source) {
            // The limit is tested before each append, so a category of thousands of titles is only
            // walked until the rail is full.
            if (result.size() >= limit) break;
            if (seen.contains(titleIdOf<T>(title))) continue;
            seen.insert(titleIdOf<T>(title));
            result.append(title);
        }
        co_return result;
    }
    // Reached when the siblings alone fill the rail, or when there is no category. With a limit of
    // 10 and 14 siblings the last 4 go, and the siblings' order is kept.
    if (result.size() > limit) result.remove(limit, result.size() - limit);
    co_return result;
}

std::optional<db::Playlist> scopedRow(Ref& ref, const QString& playlistId) {
    const auto* rows = ref.watch(playlistsProvider).value();
    // No value yet, for instance while the playlists load, gives none, just as an unknown id does.
    // The row is returned as a copy, so no caller holds a pointer into the provider's list.
    if (!rows) return std::nullopt;
    for (const db::Playlist& row : *rows)
        if (row.id == playlistId) return row;
    return std::nullopt;
}

} // namespace

QCoro::Task<QList<Category>> buildAllMovieCategories(std::shared_ptr<Ref> ref) {
    return buildAllCategories<Movie>(std::move(ref));
}
QCoro::Task<QList<Category>> buildMovieCategories(std::shared_ptr<Ref> ref) {
    return buildVisibleCategories<Movie>(std::move(ref));
}
QCoro::Task<QList<Category>> buildAllSeriesCategories(std::shared_ptr<Ref> ref) {
    return buildAllCategories<Series>(std::move(ref));
}
QCoro::Task<QList<Category>> buildSeriesCategories(std::shared_ptr<Ref> ref) {
    return buildVisibleCategories<Series>(std::move(ref));
}

QCoro::Task<QList<Movie>> buildMoviesForCategory(std::shared_ptr<Ref> ref, std::optional<QString> categoryId) {
    // An absent category id never equals the selection's id, so the all-titles list takes the
    // normal path. The cinema rail is returned as its provider delivers it; none of
    // buildForCategory's filters run on it here.
    if (categoryId == kCinemaSelectionId) {
        auto waiting = awaitData(ref, cinemaRailProvider);
        co_return co_await waiting;
    }
    auto building = buildForCategory<Movie>(std::move(ref), std::move(categoryId));
    co_return co_await building;
}
QCoro::Task<QList<Series>> buildSeriesForCategory(std::shared_ptr<Ref> ref, std::optional<QString> categoryId) {
    return buildForCategory<Series>(std::move(ref), std::move(categoryId));
}

QCoro::Task<Movie> buildMovieInfo(std::shared_ptr<Ref> ref, TitleKey key) {
    return buildInfo<Movie>(std::move(ref), std::move(key));
}
QCoro::Task<Series> buildSeriesInfo(std::shared_ptr<Ref> ref, TitleKey key) {
    return buildInfo<Series>(std::move(ref), std::move(key));
}

// The last argument sends the cinema selection to the scope's provider. Series pass false, because
// only the film builder treats that id specially.
QCoro::Task<QList<CatalogueTitle>> buildMoreLikeMovie(std::shared_ptr<Ref> ref, MoreLikeArgs args) {
    return buildMoreLike<Movie>(std::move(ref), std::move(args), true);
}
QCoro::Task<QList<CatalogueTitle>> buildMoreLikeSeries(std::shared_ptr<Ref> ref, MoreLikeArgs args) {
    return buildMoreLike<Series>(std::move(ref), std::move(args), false);
}

// Answers at once from what the providers hold now and does not wait: null means that no
// repository is available yet, or that the provider has no value. Because the providers are
// watched, the caller is evaluated again once one arrives.
std::shared_ptr<ContentRepository> currentPlaylistRepo(Ref& ref, const QString& playlistId) {
    if (ref.select(activePlaylistProvider, activePlaylistStamp) == playlistId) {
        const auto* repo = ref.watch(contentRepoForActivePlaylistProvider).value();
        return repo ? *repo : nullptr;
    }
    const auto* repo = ref.watch(contentRepoForPlaylistProvider, playlistId).value();
    return repo ? *repo : nullptr;
}

// Gives the row of the one playlist in scope while its provider is down. The all-playlists scope
// gives none, as there is no single playlist to name.
std::optional<db::Playlist> vodProviderIsDown(Ref& ref) {
    if (ref.watch(vodScopeIsAllProvider)) return std::nullopt;
    const auto id = ref.watch(vodPlaylistIdProvider);
    if (!id || !ProviderHealth::isDown(*id)) return std::nullopt;
    return scopedRow(ref, *id);
}

std::optional<db::Playlist> vodPlaylistWithoutVod(Ref& ref) {
    if (ref.watch(vodScopeIsAllProvider)) return std::nullopt;
    const auto id = ref.watch(vodPlaylistIdProvider);
    if (!id) return std::nullopt;
    const auto repo = currentPlaylistRepo(ref, *id);
    // The null test has to come first, since typeid here looks at the object itself. The
    // comparison is for the exact type, so a class derived from M3uContentRepository would not
    // match. While the repository is still loading the answer is none, so no playlist is reported
    // too early.
    if (!repo || typeid(*repo) != typeid(M3uContentRepository)) return std::nullopt;
    return scopedRow(ref, *id);
}

} // namespace tarvo::state

namespace tarvo::state {

const FutureProvider<QList<Category>> allMovieCategoriesProvider{"allMovieCategoriesProvider", buildAllMovieCategories};

const FutureProvider<QList<Category>> movieCategoriesProvider{"movieCategoriesProvider", buildMovieCategories};

const FutureProvider<QList<Category>> allSeriesCategoriesProvider{"allSeriesCategoriesProvider",
                                                                  buildAllSeriesCategories};

const FutureProvider<QList<Category>> seriesCategoriesProvider{"seriesCategoriesProvider", buildSeriesCategories};

// Each category id has its own cell, and no id is the key of the all-titles list. The inner
// function captures the key by value because it runs after the outer call, whose reference may no
// longer be valid; the families below do the same.
const Family<std::optional<QString>, FutureProvider<QList<Movie>>> moviesForCategoryProvider{
    "moviesForCategoryProvider", [](const std::optional<QString>& categoryId) {
        return [categoryId](std::shared_ptr<Ref> ref) { return buildMoviesForCategory(std::move(ref), categoryId); };
    }};

const Family<std::optional<QString>, FutureProvider<QList<Series>>> seriesForCategoryProvider{
    "seriesForCategoryProvider", [](const std::optional<QString>& categoryId) {
        return [categoryId](std::shared_ptr<Ref> ref) { return buildSeriesForCategory(std::move(ref), categoryId); };
    }};

// Keyed by the whole TitleKey, so the same title id under two playlists gives two separate detail
// cells.
const Family<TitleKey, FutureProvider<Movie>> movieInfoProvider{"movieInfoProvider", [](const TitleKey& key) {
                                                                    return [key](std::shared_ptr<Ref> ref) {
                                                                        return buildMovieInfo(std::move(ref), key);
                                                                    };
                                                                }};

const Family<TitleKey, FutureProvider<Series>> seriesInfoProvider{"seriesInfoProvider", [](const TitleKey& key) {
                                                                      return [key](std::shared_ptr<Ref> ref) {
                                                                          return buildSeriesInfo(std::move(ref), key);
                                                                      };
                                                                  }};

const Family<MoreLikeArgs, FutureProvider<QList<CatalogueTitle>>> moreLikeMovieProvider{
    "moreLikeMovieProvider", [](const MoreLikeArgs& args) {
        return [args](std::shared_ptr<Ref> ref) { return buildMoreLikeMovie(std::move(ref), args); };
    }};

const Family<MoreLikeArgs, FutureProvider<QList<CatalogueTitle>>> moreLikeSeriesProvider{
    "moreLikeSeriesProvider", [](const MoreLikeArgs& args) {
        return [args](std::shared_ptr<Ref> ref) { return buildMoreLikeSeries(std::move(ref), args); };
    }};

// This cell and the next are plain providers over synchronous functions: they hold a row or none,
// with no loading or error state of their own.
const Provider<std::optional<db::Playlist>> vodProviderIsDownProvider{"vodProviderIsDownProvider", vodProviderIsDown};

const Provider<std::optional<db::Playlist>> vodPlaylistWithoutVodProvider{"vodPlaylistWithoutVodProvider",
                                                                          vodPlaylistWithoutVod};

} // namespace tarvo::state

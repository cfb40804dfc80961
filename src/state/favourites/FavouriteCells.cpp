/*
 * Turns saved favourites into the lists that screens show, in stages built one on another. The
 * stored rows of a content type are read from the repository, then reduced to rows of known
 * playlists that pass the adult check, and the channel, film and series lists start from those. A
 * row with a title becomes an item from its own snapshot. A row without one is matched against the
 * active playlist's channels, or for films and series against the search index and then the active
 * playlist's repository. Hidden categories are judged under the row's own playlist, not the active
 * one.
 */
#include "state/favourites/FavouriteCells.h"

#include "core/Artwork.h"
#include "core/utils/Log.h"
#include "data/database/AppDatabase.h"
#include "data/repositories/ContentRepository.h"
#include "data/repositories/FavouritesRepository.h"
#include "data/repositories/SavedItemSnapshot.h"
#include "data/sources/XtreamTypes.h"
#include "state/adult/AdultCells.h"
#include "state/app/AppCells.h"
#include "state/app/ContentCells.h"
#include "state/app/RepositoryCells.h"
#include "state/app/RowRevisions.h"
#include "state/hidden/HiddenKeys.h"
#include "state/live/LiveCells.h"
#include "state/live/LiveListSeams.h"
#include "state/vod/VodTabSeams.h"

#include <type_traits>

using namespace Qt::StringLiterals;

namespace tarvo::state {

namespace {

// A list that has no value gives the same empty set as a list with no playlists, and
// buildFavouriteRows then shows no rows at all.
QSet<QString> knownPlaylistIdsOf(const AsyncValue<std::vector<db::Playlist>>& playlists) {
    QSet<QString> ids;
    if (const auto* list = playlists.value())
        for (const auto& p : *list) ids.insert(p.id);
    return ids;
}

// Each playlist's adult ids, looked up once per computation; a playlist whose ids are not known
// (still loading, or unreadable) counts as having none, so the flag and the title still apply.
class PlaylistAdultIdsCache {
public:
    explicit PlaylistAdultIdsCache(std::shared_ptr<Ref> ref) : m_ref(std::move(ref)) {}
    // The reference points into the hash, and a later insert may move its entries, so use or copy
    // the set before asking for another playlist.
    const QSet<QString>& of(const QString& playlistId) {
        auto it = m_ids.find(playlistId);
        if (it != m_ids.end()) return *it;
        return *m_ids.insert(playlistId, knownAdultIdsFor(*m_ref, playlistId));
    }

private:
    std::shared_ptr<Ref> m_ref;
    QHash<QString, QSet<QString>> m_ids;
};

// The query result is a one-time reading; the watch on the favourites table's revision is what
// ties this computation to later writes.
QCoro::Task<std::vector<db::Favourite>> buildStoredFavouriteRows(std::shared_ptr<Ref> ref, QString contentType) {
    auto favourites = ref->watch(favouritesRepositoryProvider);
    (void)watchRows(*ref, Rows::favourites);
    auto reading = favourites->ordered(contentType);
    co_return co_await std::move(reading);
}

QCoro::Task<std::vector<db::Favourite>> buildFavouriteRows(std::shared_ptr<Ref> ref, QString contentType) {
    const AdultVisibility visibility = ref->watch(adultVisibilityProvider);
    const QSet<QString> known = ref->select(playlistsProvider, knownPlaylistIdsOf);
    // Without known playlists every row would be filtered out anyway, so the stored rows are not
    // even asked for.
    if (known.isEmpty()) co_return std::vector<db::Favourite>{};
    auto reading = awaitData(ref, storedFavouriteRowsProvider, contentType);
    const std::vector<db::Favourite> rows = co_await std::move(reading);
    // The callback is stored in a std::function, which may copy it; the shared pointer makes such
    // copies use one cache. The lambda returns the set by value, so no reference into the cache
    // gets out.
    auto cache = std::make_shared<PlaylistAdultIdsCache>(ref);
    co_return shownFavouriteRows(rows, known, visibility, [cache](const QString& id) { return cache->of(id); });
}

QCoro::Task<QList<LiveChannel>> buildFavouriteChannelList(std::shared_ptr<Ref> ref) {
    const HiddenByPlaylist hiddenChannels = ref->watch(hiddenByPlaylistProvider, kHiddenChannels);
    const HiddenByPlaylist hiddenCategories = ref->watch(hiddenByPlaylistProvider, kHiddenLiveCategories);
    auto reading = awaitData(ref, favouriteRowsProvider, u"channel"_s);
    const std::vector<db::Favourite> rows = co_await std::move(reading);
    if (rows.empty()) co_return QList<LiveChannel>{};
    QHash<QString, LiveChannel> index;
    // The active playlist's channels are awaited only if some row has no title, so favourites that
    // all carry a snapshot do not depend on that catalogue loading.
    if (std::any_of(rows.begin(), rows.end(), isLegacyFavourite)) {
        try {
            auto channelsWaiting = awaitData(ref, liveChannelsProvider, QString());
            const QList<LiveChannel> channels = co_await std::move(channelsWaiting);
            index.reserve(channels.size());
            // Keyed by stream id alone: if the list repeats an id, the later channel replaces the
            // earlier one.
            for (const LiveChannel& ch : channels) index.insert(ch.streamId(), ch);
        } catch (const BuildCancelled&) {
            // Cancellation must pass through; the handler below would otherwise treat it as a
            // missing catalogue and let a cancelled build finish with a shortened list.
            throw;
        } catch (...) {
            // Without the active playlist's channels the legacy rows have nothing to stand for.
            index.clear();
        }
    }
    co_return favouriteChannelsOf(rows, index, hiddenCategories, hiddenChannels);
}

// What differs between resolving films and series.
template <typename T>
struct FavouriteTitleKind;

template <>
struct FavouriteTitleKind<Movie> {
    static constexpr int indexKind = 1;
    static const QString& hiddenList() { return kHiddenVodCategories; }
    static Movie ofRow(const db::Favourite& row) { return favouriteMovieOf(row); }
    static Movie ofSummary(const JsonDocument& doc) { return Movie::fromStream(json::JsonValue(doc.root())); }
    static QCoro::Task<Movie> lookUp(ContentRepository& repo, QString id) { return repo.vodInfo(std::move(id)); }
};

template <>
struct FavouriteTitleKind<Series> {
    static constexpr int indexKind = 2;
    static const QString& hiddenList() { return kHiddenSeriesCategories; }
    static Series ofRow(const db::Favourite& row) { return favouriteSeriesOf(row); }
    static Series ofSummary(const JsonDocument& doc) { return Series::fromJson(json::JsonValue(doc.root())); }
    static QCoro::Task<Series> lookUp(ContentRepository& repo, QString id) { return repo.seriesInfo(std::move(id)); }
};

// The search index's summary of one legacy row as a title; none when missing, not an object or
// on any failure.
template <typename T>
QCoro::Task<std::optional<T>> indexedFavourite(std::shared_ptr<db::AppDatabase> database, db::Favourite row) {
    if (!database) co_return std::nullopt;
    try {
        auto reading = database->searchIndexSummary(row.playlistId, FavouriteTitleKind<T>::indexKind, row.contentId);
        const std::optional<QString> summary = co_await std::move(reading);
        if (!summary) co_return std::nullopt;
        const JsonDocument doc = JsonDocument::parse(summary->toUtf8());
        if (!doc.isObject()) co_return std::nullopt;
        co_return FavouriteTitleKind<T>::ofSummary(doc);
    } catch (...) {
        // This also swallows a cancellation, so the caller has to test ref->cancelled() itself
        // after awaiting the result.
        co_return std::nullopt;
    }
}

// Snapshot rows become items directly; legacy rows go through the index, then the repository, one
// at a time, so the result keeps row order. A legacy row that neither source can resolve is left
// out without failing the list.
template <typename T>
QCoro::Task<QList<T>> resolveFavouriteTitles(std::shared_ptr<Ref> ref, std::vector<db::Favourite> rows) {
    if (rows.empty()) co_return QList<T>{};
    const HiddenByPlaylist hidden = ref->watch(hiddenByPlaylistProvider, FavouriteTitleKind<T>::hiddenList());
    const bool adultHidden = ref->watch(adultVisibilityProvider) != AdultVisibility::visible;
    const bool anyLegacy = std::any_of(rows.begin(), rows.end(), isLegacyFavourite);
    PlaylistAdultIdsCache adultIds(ref);
    std::shared_ptr<db::AppDatabase> database = anyLegacy ? ref->read(appDatabaseProvider) : nullptr;
    // Two levels of empty: no outer value means the repository has not been obtained yet, an inner
    // null means it was asked for and there is none. If the wait fails, the outer value stays
    // unset and the next legacy row that needs it asks again.
    std::optional<std::shared_ptr<ContentRepository>> activeRepo;

    QList<T> items;
    int lookups = 0;
    for (const db::Favourite& row : rows) {
        if (!isLegacyFavourite(row)) {
            items.push_back(FavouriteTitleKind<T>::ofRow(row));
            continue;
        }
        // The limit counts attempts, not successes, and passes over rows instead of ending the
        // loop. With 35 legacy rows the first 30 are tried and the last 5 skipped, while snapshot
        // rows after them are still added.
        if (lookups >= kLegacyFavouriteLookups) continue;
        ++lookups;
        auto indexing = indexedFavourite<T>(database, row);
        std::optional<T> found = co_await std::move(indexing);
        // Checked after the index lookup and again after the repository lookup, so a cancelled
        // build stops before it starts on further work.
        if (ref->cancelled()) throw BuildCancelled();
        if (!found) {
            try {
                if (!activeRepo) {
                    auto repoWaiting = awaitData(ref, contentRepoForActivePlaylistProvider);
                    activeRepo = co_await std::move(repoWaiting);
                }
                if (*activeRepo) {
                    auto asking = FavouriteTitleKind<T>::lookUp(**activeRepo, row.contentId);
                    found = co_await std::move(asking);
                }
            } catch (const BuildCancelled&) {
                throw;
            } catch (...) {
                found.reset();
            }
            if (ref->cancelled()) throw BuildCancelled();
        }
        if (!found) continue;
        // The title found may come from the active playlist, so it is put on the row's playlist
        // before the hidden and adult checks use that id.
        T item = found->withPlaylist(row.playlistId);
        // A legacy row had no title to judge when shownFavouriteRows saw it, so the name and
        // category just found are checked here. Snapshot rows skip this step and rely on the rows
        // having been filtered before they are passed in.
        if (adultHidden && isAdultRow(adultIds.of(row.playlistId), item.categoryId(), row.isAdult,
                                      std::optional<QString>(item.name())))
            continue;
        items.push_back(std::move(item));
    }

    QList<T> shown;
    shown.reserve(items.size());
    for (const T& item : items) {
        // A missing playlist or category is looked up as an empty string, so such an item is still
        // put to the hidden check and not dropped for the gap itself.
        if (hidden.hides(item.playlistId().value_or(QString()), item.categoryId().value_or(QString()))) continue;
        shown.push_back(item);
    }
    co_return hideHighResVod(shown, [](const T& item) { return item.name(); });
}

QCoro::Task<QList<Movie>> buildFavouriteMovies(std::shared_ptr<Ref> ref) {
    auto reading = awaitData(ref, favouriteRowsProvider, u"movie"_s);
    std::vector<db::Favourite> rows = co_await std::move(reading);
    // The same ref is handed on, so what the resolver watches belongs to this film computation,
    // and a change in hidden categories reaches it.
    auto resolving = resolveFavouriteMovies(std::move(ref), std::move(rows));
    co_return co_await std::move(resolving);
}

QCoro::Task<QList<Series>> buildFavouriteSeries(std::shared_ptr<Ref> ref) {
    auto reading = awaitData(ref, favouriteRowsProvider, u"series"_s);
    std::vector<db::Favourite> rows = co_await std::move(reading);
    auto resolving = resolveFavouriteSeries(std::move(ref), std::move(rows));
    co_return co_await std::move(resolving);
}

} // namespace

// Keeps the saved order and copies the rows that pass. The playlist test comes first, so adult ids
// are not requested for rows of unknown playlists, nor for any row while adult content is visible.
std::vector<db::Favourite> shownFavouriteRows(const std::vector<db::Favourite>& rows, const QSet<QString>& playlistIds,
                                              AdultVisibility visibility, const AdultIdsOf& adultIdsOf) {
    std::vector<db::Favourite> out;
    out.reserve(rows.size());
    const bool adultHidden = visibility != AdultVisibility::visible;
    for (const auto& row : rows) {
        if (!playlistIds.contains(row.playlistId)) continue;
        if (adultHidden) {
            const QSet<QString> none;
            // An empty callback is allowed: the row is then judged by its flag and title against
            // an empty set of adult categories.
            if (isAdultRow(adultIdsOf ? adultIdsOf(row.playlistId) : none, row.categoryId, row.isAdult, row.title))
                continue;
        }
        out.push_back(row);
    }
    return out;
}

LiveChannel favouriteChannelOf(const db::Favourite& row) { return snapshotChannel(row); }

Movie favouriteMovieOf(const db::Favourite& row) { return snapshotMovie(row); }

Series favouriteSeriesOf(const db::Favourite& row) { return snapshotSeries(row); }

// For example, with rows 10 (snapshot), 20 and 30 (both legacy) and an index holding just 20, the
// result is 10 then 20, provided neither is hidden. An empty index therefore drops the legacy rows
// and leaves the others untouched.
QList<LiveChannel> favouriteChannelsOf(const std::vector<db::Favourite>& rows,
                                       const QHash<QString, LiveChannel>& legacyIndex,
                                       const HiddenByPlaylist& hiddenCategories,
                                       const HiddenByPlaylist& hiddenChannels) {
    QList<LiveChannel> out;
    out.reserve(qsizetype(rows.size()));
    for (const auto& row : rows) {
        if (!isLegacyFavourite(row)) {
            if (liveHiddenOnOwnLine(hiddenCategories, row.categoryId.value_or(QString()), hiddenChannels,
                                    row.playlistId, row.contentId))
                continue;
            out.push_back(favouriteChannelOf(row));
            continue;
        }
        const auto it = legacyIndex.constFind(row.contentId);
        if (it == legacyIndex.constEnd()) continue;
        // The category comes from the indexed channel, not from the row, while the playlist is
        // still the row's own.
        if (liveHiddenOnOwnLine(hiddenCategories, it->categoryId().value_or(QString()), hiddenChannels, row.playlistId,
                                it->streamId()))
            continue;
        out.push_back(it->withPlaylist(row.playlistId));
    }
    return out;
}

// Not a coroutine itself: both arguments are moved into the template's coroutine, which owns them
// for as long as it runs.
QCoro::Task<QList<Movie>> resolveFavouriteMovies(std::shared_ptr<Ref> ref, std::vector<db::Favourite> rows) {
    return resolveFavouriteTitles<Movie>(std::move(ref), std::move(rows));
}

QCoro::Task<QList<Series>> resolveFavouriteSeries(std::shared_ptr<Ref> ref, std::vector<db::Favourite> rows) {
    return resolveFavouriteTitles<Series>(std::move(ref), std::move(rows));
}

const Family<QString, FutureProvider<std::vector<db::Favourite>>> storedFavouriteRowsProvider{
    "storedFavouriteRowsProvider", [](const QString& contentType) {
        // The content type is passed by value to a free coroutine, so the running task holds its
        // own copy and does not depend on this lambda staying alive.
        return
            [contentType](std::shared_ptr<Ref> ref) { return buildStoredFavouriteRows(std::move(ref), contentType); };
    }};

const Family<QString, FutureProvider<std::vector<db::Favourite>>> favouriteRowsProvider{
    "favouriteRowsProvider", [](const QString& contentType) {
        return [contentType](std::shared_ptr<Ref> ref) { return buildFavouriteRows(std::move(ref), contentType); };
    }};

const FutureProvider<QList<LiveChannel>> favouriteChannelListProvider{"favouriteChannelListProvider",
                                                                      buildFavouriteChannelList};

// The last list stays shown while a write makes it computed again, so the live column and the
// hub do not blink empty on every toggle.
const Provider<ChannelListValue> favouriteChannelsProvider{
    "favouriteChannelsProvider", [](Ref& ref) -> ChannelListValue {
        const auto& value = ref.watch(favouriteChannelListProvider);
        // Passing the old list on as plain data hides the loading state from watchers. A first
        // load has no earlier data and still shows as loading, and an error is passed on
        // unchanged.
        if (value.isLoading() && value.data) return ChannelListValue::ofData(*value.data);
        return value;
    }};

// No value means the rows are not available, which differs from an empty list, meaning there are
// no favourites to show. These rows come from before the hidden-category step and the legacy
// lookup, so they can include entries that the channel list leaves out.
const Provider<std::optional<QList<FavouriteChannelRow>>> favouriteChannelRowsProvider{
    "favouriteChannelRowsProvider", [](Ref& ref) -> std::optional<QList<FavouriteChannelRow>> {
        const auto& value = ref.watch(favouriteRowsProvider, u"channel"_s);
        const std::vector<db::Favourite>* rows = value.value();
        // While the rows are computed again, the previous ones are used if there are any, so
        // watchers do not fall back to the unknown state.
        if (!rows && value.isLoading() && value.data) rows = &*value.data;
        if (!rows) return std::nullopt;
        QList<FavouriteChannelRow> out;
        out.reserve(qsizetype(rows->size()));
        for (const auto& row : *rows)
            out.push_back({row.contentId, row.categoryId.value_or(QString()), row.playlistId});
        return out;
    }};

const FutureProvider<QList<Movie>> favouriteMoviesProvider{"favouriteMoviesProvider", buildFavouriteMovies};

const FutureProvider<QList<Series>> favouriteSeriesProvider{"favouriteSeriesProvider", buildFavouriteSeries};

} // namespace tarvo::state

/*
 * Wraps adult and hidden-content filtering around searches whose matching is done elsewhere, by
 * vodInScope for films and series and by indexHits or activeChannelsMatching for channels. Films
 * and series share two templates, one for a tab's typed text and one for title look-ups, with
 * CsKind supplying what differs. Each build first waits for the adult gate, then searches, then
 * filters. The visible channel search is a second layer that reads the catalogue channel search
 * through its provider and removes more rows. The provider definitions at the end bind these
 * builders to their cells.
 */
#include "state/search/CatalogueSearch.h"

#include "core/utils/Log.h"
#include "data/domain/LiveLists.h"
#include "state/adult/AdultCells.h"
#include "state/app/AppCells.h"
#include "state/app/ContentCells.h"
#include "state/hidden/HiddenKeys.h"
#include "state/scope/Scopes.h"

namespace tarvo::state {

namespace {

// What differs between the film and the series side.
template <typename T>
struct CsKind;

// The primary template is only declared, so using the shared searches with a type that has no
// specialisation fails to compile. A further kind needs all three members.
template <>
struct CsKind<Movie> {
    static const QString& hiddenKey() { return kHiddenVodCategories; }
    static const StateProvider<QString>& tabQuery() { return movieTabQueryProvider; }
    // The gate's strict flag is not passed on here; in this file only the channel search hands it
    // to its filter.
    static QList<Movie> adultFiltered(const QList<Movie>& items, const TabAdultGate& gate) {
        return filterAdultMovies(items, gate.mode, gate.ids);
    }
};

template <>
struct CsKind<Series> {
    static const QString& hiddenKey() { return kHiddenSeriesCategories; }
    static const StateProvider<QString>& tabQuery() { return seriesTabQueryProvider; }
    static QList<Series> adultFiltered(const QList<Series>& items, const TabAdultGate& gate) {
        return filterAdultSeries(items, gate.mode, gate.ids);
    }
};

// Passes false for the network scan, unlike csTabResults. Adult titles are filtered with the
// gate's mode and ids, then each title is checked against the hidden list under its own playlist
// and category, a missing id being asked about as an empty string.
template <typename T>
QCoro::Task<QList<T>> csTitleLookup(std::shared_ptr<Ref> ref, QString query) {
    auto gating = tabAdultGate(ref);
    const TabAdultGate gate = co_await std::move(gating);
    // An unreadable hidden list fails the look-up rather than showing what the user hid.
    const HiddenByPlaylist hidden = ref->watch(hiddenByPlaylistProvider, CsKind<T>::hiddenKey());
    // An empty text is not stopped here, as it is in csTabResults, but goes on to vodInScope.
    const QString text = query.trimmed().toLower();
    const QStringList scope = ref->watch(vodScopeIdsProvider);
    auto looking = vodInScope<T>(ref, text, scope, false);
    const QList<T> found = CsKind<T>::adultFiltered(co_await std::move(looking), gate);
    QList<T> out;
    for (const T& item : found)
        if (!hidden.hides(item.playlistId().value_or(QString()), item.categoryId().value_or(QString())))
            out.append(item);
    co_return out;
}

// Removes hidden categories first and adult titles last. The second step needs two sources of
// adult ids: the gate's for the active playlist and the separately awaited ones for the other
// playlists in scope.
template <typename T>
QCoro::Task<QList<T>> csTabResults(std::shared_ptr<Ref> ref) {
    const QString text = ref->watch(CsKind<T>::tabQuery()).trimmed().toLower();
    const QStringList scope = ref->watch(vodScopeIdsProvider);
    // Text and scope are already watched at this point and everything else comes later, so an
    // empty tab starts no search and waits for no adult ids.
    if (text.isEmpty()) co_return QList<T>{};
    const std::optional<QString> activeId = activePlaylistId(ref->watch(activePlaylistProvider));
    const bool hideAdult = ref->watch(adultVisibilityProvider) == AdultVisibility::hidden;
    QStringList lines;
    // Started before the first wait and collected after the search. While adult content is visible
    // the list stays empty and is never used, because the function returns before awaiting it.
    if (hideAdult) lines = watchOtherLinesAdultIds(*ref, scope, activeId, true);
    const HiddenByPlaylist hidden = hiddenListOrNone(*ref, CsKind<T>::hiddenKey());
    auto gating = tabAdultGate(ref);
    const TabAdultGate gate = co_await std::move(gating);
    auto searching = vodInScope<T>(ref, text, scope, true);
    const QList<T> shown = withoutHiddenOnLine(co_await std::move(searching), hidden, activeId);
    if (!hideAdult) co_return shown;
    auto awaiting = awaitOtherLinesAdultIds(ref, lines, true);
    const OtherLinesAdultIds otherLines = co_await std::move(awaiting);
    co_return dropAdultOnOwnLine(
        shown, gate.ids, activeId, [](const T& t) { return t.name(); }, [](const T& t) { return t.categoryId(); },
        [](const T& t) { return t.playlistId(); }, std::optional<OtherLinesAdultIds>(otherLines));
}

// Drops order and duplicates, which do not matter for the membership test made once or twice per
// channel.
QSet<QString> csSetOf(const QStringList& ids) { return QSet<QString>(ids.cbegin(), ids.cend()); }

} // namespace

QCoro::Task<TabAdultGate> tabAdultGate(std::shared_ptr<Ref> ref) {
    TabAdultGate gate;
    gate.mode = ref->watch(adultVisibilityProvider);
    gate.strict = ref->watch(adultStrictProvider);
    // Only the visible mode goes on without waiting; any other mode suspends until the ids are
    // there, so a search cannot filter with a set that is still loading.
    if (gate.mode == AdultVisibility::visible) {
        gate.ids = adultIdsOrNone(ref->watch(adultCategoryIdsProvider));
    } else {
        auto knowing = awaitData(ref, adultCategoryIdsProvider);
        gate.ids = co_await std::move(knowing);
    }
    co_return gate;
}

// The arguments are taken by value so that the coroutine owns them while suspended; references
// could dangle once the caller has gone on.
QCoro::Task<QList<Movie>> moviesInScope(std::shared_ptr<Ref> ref, QString text, QStringList playlistIds,
                                        bool allowNetworkScan) {
    auto searching = vodInScope<Movie>(std::move(ref), std::move(text), std::move(playlistIds), allowNetworkScan);
    co_return co_await std::move(searching);
}

QCoro::Task<QList<Series>> seriesInScope(std::shared_ptr<Ref> ref, QString text, QStringList playlistIds,
                                         bool allowNetworkScan) {
    auto searching = vodInScope<Series>(std::move(ref), std::move(text), std::move(playlistIds), allowNetworkScan);
    co_return co_await std::move(searching);
}

// Keeps the incoming order and drops a channel when either its stream or its category is hidden.
QList<LiveChannel> applyHiddenLiveOnOwnLine(const QList<LiveChannel>& channels,
                                            const QSet<QString>& activeHiddenChannels,
                                            const QSet<QString>& activeHiddenCategories,
                                            const std::optional<QString>& activePlaylistId,
                                            const HiddenByPlaylist& hiddenChannels,
                                            const HiddenByPlaylist& hiddenCategories) {
    QList<LiveChannel> kept;
    kept.reserve(channels.size());
    for (const LiveChannel& channel : channels) {
        const std::optional<QString>& playlistId = channel.playlistId();
        const QString streamId = channel.streamId();
        const std::optional<QString> categoryId = channel.categoryId();
        // With active playlist "a", a channel of "b" is checked against b's entries, while one of
        // "a", or with a missing or empty playlist id, uses the active sets. With no active
        // playlist, any non-empty id counts as another playlist.
        if (playlistId && !playlistId->isEmpty() && playlistId != activePlaylistId) {
            if (hiddenChannels.hides(*playlistId, streamId) ||
                hiddenCategories.hides(*playlistId, categoryId.value_or(QString())))
                continue;
        } else if (activeHiddenChannels.contains(streamId) ||
                   (categoryId && activeHiddenCategories.contains(*categoryId))) {
            continue;
        }
        kept.append(channel);
    }
    return kept;
}

QCoro::Task<QList<Movie>> buildCatalogMovieResults(std::shared_ptr<Ref> ref) {
    auto building = csTabResults<Movie>(std::move(ref));
    co_return co_await std::move(building);
}

QCoro::Task<QList<Series>> buildCatalogSeriesResults(std::shared_ptr<Ref> ref) {
    auto building = csTabResults<Series>(std::move(ref));
    co_return co_await std::move(building);
}

QCoro::Task<QList<Movie>> buildCatalogMovieSearch(std::shared_ptr<Ref> ref, QString query) {
    auto building = csTitleLookup<Movie>(std::move(ref), std::move(query));
    co_return co_await std::move(building);
}

QCoro::Task<QList<Series>> buildCatalogSeriesSearch(std::shared_ptr<Ref> ref, QString query) {
    auto building = csTitleLookup<Series>(std::move(ref), std::move(query));
    co_return co_await std::move(building);
}

QCoro::Task<QList<LiveChannel>> buildCatalogLiveSearch(std::shared_ptr<Ref> ref, QString query) {
    const QString text = query.trimmed().toLower();
    if (text.isEmpty()) co_return QList<LiveChannel>{};
    // Without an active playlist's repository the result is empty, even if an index could have
    // answered.
    auto sourcing = awaitData(ref, contentRepoForActivePlaylistProvider);
    const std::shared_ptr<ContentRepository> active = co_await std::move(sourcing);
    if (!active) co_return QList<LiveChannel>{};
    // Awaited outside the try block, so a failure here reaches the caller instead of becoming an
    // empty list.
    auto gating = tabAdultGate(ref);
    const TabAdultGate gate = co_await std::move(gating);
    try {
        auto looking = indexHits<LiveChannel>(ref, text);
        IndexHits<LiveChannel> found = co_await std::move(looking);
        QList<LiveChannel> channels;
        // Only absent hits lead to the active playlist's own list. Hits that are present but empty
        // count as an answer and are not searched again.
        if (found.hits) {
            channels = std::move(*found.hits);
        } else {
            auto reading = activeChannelsMatching(ref, active, text);
            channels = co_await std::move(reading);
        }
        co_return filterAdultChannels(channels, gate.mode, gate.ids, gate.strict);
    } catch (const BuildCancelled&) {
        throw;
    } catch (...) {
        log::caught(u"catalogLiveSearch");
    }
    co_return QList<LiveChannel>{};
}

QCoro::Task<QList<LiveChannel>> buildVisibleLiveSearch(std::shared_ptr<Ref> ref, QString query) {
    const std::optional<QString> activeId = activePlaylistId(ref->watch(activePlaylistProvider));
    const QSet<QString> activeChannels = csSetOf(ref->watch(hiddenChannelsProvider).state());
    const QSet<QString> activeCategories = csSetOf(ref->watch(hiddenLiveCategoriesProvider).state());
    const HiddenByPlaylist byChannels = hiddenListOrNone(*ref, kHiddenChannels);
    const HiddenByPlaylist byCategories = hiddenListOrNone(*ref, kHiddenLiveCategories);
    auto reading = awaitData(ref, catalogLiveSearchProvider, query);
    QList<LiveChannel> channels = co_await std::move(reading);
    // Divider rows are removed in this layer; buildCatalogLiveSearch does not filter them itself.
    channels.removeIf([](const LiveChannel& c) { return isChannelDividerName(c.name()); });
    co_return applyHiddenLiveOnOwnLine(channels, activeChannels, activeCategories, activeId, byChannels, byCategories);
}

} // namespace tarvo::state

namespace tarvo::state {

// Starts empty, so the film tab's results stay empty until a text is set.
const StateProvider<QString> movieTabQueryProvider{"movieTabQueryProvider", [](Ref&) { return QString(); }};

const StateProvider<QString> seriesTabQueryProvider{"seriesTabQueryProvider", [](Ref&) { return QString(); }};

const FutureProvider<QList<Movie>> catalogMovieResultsProvider{"catalogMovieResultsProvider", buildCatalogMovieResults};

const FutureProvider<QList<Series>> catalogSeriesResultsProvider{"catalogSeriesResultsProvider",
                                                                 buildCatalogSeriesResults};

const Family<QString, FutureProvider<QList<Movie>>> catalogMovieSearchProvider{
    "catalogMovieSearchProvider", [](const QString& query) {
        // The query is captured by copy because the returned builder outlives the reference it was
        // made from.
        return [query](std::shared_ptr<Ref> ref) { return buildCatalogMovieSearch(std::move(ref), query); };
    }};

const Family<QString, FutureProvider<QList<Series>>> catalogSeriesSearchProvider{
    "catalogSeriesSearchProvider", [](const QString& query) {
        return [query](std::shared_ptr<Ref> ref) { return buildCatalogSeriesSearch(std::move(ref), query); };
    }};

// The key is the query as given, since trimming and lower-casing happen inside the build: " News"
// and "news" are different keys that search for the same text.
const Family<QString, FutureProvider<QList<LiveChannel>>> catalogLiveSearchProvider{
    "catalogLiveSearchProvider", [](const QString& query) {
        return [query](std::shared_ptr<Ref> ref) { return buildCatalogLiveSearch(std::move(ref), query); };
    }};

} // namespace tarvo::state

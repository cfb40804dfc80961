/*
 * Collects the films and series the home page draws on, reading a catalogue category by category
 * within limits set by the device's memory. buildPool reads the active playlist, or takes a
 * smaller share from each of the other playlists when the active one has no catalogue here or is
 * an M3U list. readHomePool does the reading for both, and a shared set of seen ids keeps a title
 * from entering twice. Adult and high-resolution filters run on the categories before reading and
 * on the titles after it. The recently added belt is then cut from the film pool, while the newest
 * series are read separately.
 */
#include "state/home/HomePools.h"

#include "core/Artwork.h"
#include "core/DeviceFacts.h"
#include "core/utils/Log.h"
#include "data/domain/AdultContent.h"
#include "data/repositories/M3uContentRepository.h"
#include "state/adult/AdultCells.h"
#include "state/app/ContentCells.h"
#include "state/live/LiveCells.h"
#include "state/prefs/CatalogRefresh.h"

#include <algorithm>
#include <vector>

namespace tarvo::state {

namespace {

// Gives the templates below what differs between films and series: which repository calls to make,
// which id and date to use, and which limits and filters apply. A type without a specialisation
// does not compile.
template <typename T>
struct PoolKind;

template <>
struct PoolKind<Movie> {
    static constexpr auto kCategories = &ContentRepository::vodCategories;
    static constexpr auto kTitles = &ContentRepository::vodStreams;
    static const QString& hiddenKey() { return kHiddenVodCategories; }
    static QString idOf(const Movie& m) { return m.streamId(); }
    // A film without a date counts as the oldest, so it falls behind the dated ones when a
    // category is cut to its newest.
    static qint64 freshnessOf(const Movie& m) { return m.added().value_or(0); }
    static std::pair<int, int> share(const HomeLimits& l, int n) { return extraShareOfMovies(l, n); }
    static QList<Movie> shown(const QList<Movie>& items, const QSet<QString>& adultIds, bool fallOpen) {
        return homeMovies(items, adultIds, fallOpen);
    }
};

template <>
struct PoolKind<Series> {
    static constexpr auto kCategories = &ContentRepository::seriesCategories;
    static constexpr auto kTitles = &ContentRepository::series;
    static const QString& hiddenKey() { return kHiddenSeriesCategories; }
    static QString idOf(const Series& s) { return s.seriesId(); }
    static qint64 freshnessOf(const Series& s) { return s.lastModified().value_or(0); }
    static std::pair<int, int> share(const HomeLimits& l, int n) { return extraShareOfSeries(l, n); }
    static QList<Series> shown(const QList<Series>& items, const QSet<QString>& adultIds, bool fallOpen) {
        return homeSeries(items, adultIds, fallOpen);
    }
};

template <typename T>
QCoro::Task<QList<Category>> categoriesOf(std::shared_ptr<ContentRepository> repo) {
    // kCategories is a pointer to a member function, so it is called on the repository object; the
    // same code thus serves both kinds.
    auto loading = ((*repo).*PoolKind<T>::kCategories)();
    co_return co_await loading;
}

template <typename T>
QCoro::Task<QList<T>> titlesOf(std::shared_ptr<ContentRepository> repo, QString categoryId,
                               std::optional<qint64> ttlMs) {
    ListOptions options;
    options.categoryId = std::move(categoryId);
    options.ttlMs = ttlMs;
    auto loading = ((*repo).*PoolKind<T>::kTitles)(std::move(options));
    co_return co_await loading;
}

// One category's titles; none when it fails (a cancelled build still unwinds).
template <typename T>
QCoro::Task<std::optional<QList<T>>> tryTitles(std::shared_ptr<ContentRepository> repo, QString categoryId,
                                               std::optional<qint64> ttlMs) {
    // The caller can tell a failure from an empty category: a failure gives no list, an empty
    // category gives an empty one.
    try {
        auto loading = titlesOf<T>(std::move(repo), std::move(categoryId), ttlMs);
        std::optional<QList<T>> out = co_await loading;
        co_return out;
    } catch (const BuildCancelled&) {
        throw;
    } catch (...) {
        log::caught(u"homePoolCategory");
    }
    co_return std::nullopt;
}

template <typename T>
QList<T> stamped(QList<T> items, const QString& playlistId) {
    if (playlistId.trimmed().isEmpty()) return items;
    // A title that already names a playlist keeps it; only the unnamed ones are given this id.
    for (T& item : items)
        if (!item.playlistId() || item.playlistId()->isEmpty()) item = item.withPlaylist(playlistId);
    return items;
}

bool isM3u(const std::shared_ptr<ContentRepository>& repo) {
    // The cast of a null pointer gives null, so a missing repository is reported as not M3U and
    // callers test for it separately.
    return dynamic_cast<const M3uContentRepository*>(repo.get()) != nullptr;
}

QStringList otherPlaylistIds(Ref& ref, const QString& activeId) {
    QStringList out;
    // Until the playlists have loaded there are no rows and the result is empty. The cell is
    // watched, so their arrival can build the pool again.
    if (const auto* rows = ref.watch(playlistsProvider).value())
        for (const db::Playlist& p : *rows)
            if (p.id != activeId) out << p.id;
    return out;
}

template <typename T>
QCoro::Task<QList<T>> extrasFor(std::shared_ptr<Ref> ref, QString activeId) {
    const QStringList others = otherPlaylistIds(*ref, activeId);
    const HiddenByPlaylist hidden = ref->watch(hiddenByPlaylistProvider, PoolKind<T>::hiddenKey());
    PlaylistRepoOf repoOf = [ref](QString id) { return awaitData(ref, contentRepoForPlaylistProvider, id); };
    // The set lives in this coroutine and is lent out by pointer, which holds because the reading
    // is awaited before the coroutine ends.
    QSet<QString> seen;
    auto reading = extraPlaylistTitles<T>(others, std::move(repoOf), hidden, HomeLimits::current(), &seen);
    co_return co_await reading;
}

template <typename T>
QCoro::Task<QList<T>> buildPool(std::shared_ptr<Ref> ref, std::shared_ptr<ContentRepository> repo) {
    const QString activeId = ref->select(activePlaylistProvider, activePlaylistStamp);
    const HiddenByPlaylist hidden = ref->watch(hiddenByPlaylistProvider, PoolKind<T>::hiddenKey());
    (void)ref->watch(catalogueRefreshTickProvider);
    const QSet<QString> adultIds = adultIdsOrNone(ref->watch(adultCategoryIdsProvider));
    // A kid profile's home never falls open, as its catalogue does not.
    const bool fallOpen = !ref->watch(adultStrictProvider);
    const HomeLimits& limits = HomeLimits::current();
    // In both cases the active playlist adds nothing itself, and the pool consists of the other
    // playlists' titles.
    if (!repo || isM3u(repo)) {
        auto reading = extrasFor<T>(ref, activeId);
        co_return PoolKind<T>::shown(co_await reading, adultIds, fallOpen);
    }
    // The demo catalogue has no playlist, and home shows nothing of it.
    if (activeId.isEmpty()) co_return QList<T>{};
    // Only the wait matters here, the list itself is dropped. buildRecentSeries turns its own
    // failures into an empty list, so a failed belt does not stop the big pool.
    if constexpr (std::is_same_v<T, Series>) {
        // The newest-series belt first, so the big pool does not hold it up.
        auto belt = awaitData(ref, recentSeriesProvider);
        (void)co_await belt;
    }
    auto listing = categoriesOf<T>(repo);
    // Unwanted categories go before readHomePool counts them, so they use up none of the places
    // allowed for categories.
    const QList<Category> categories = homeCategories(co_await listing, hidden.forPlaylist(activeId));
    const PoolReading reading = std::is_same_v<T, Movie> ? PoolReading::forMovies(limits)
                                                         : PoolReading::forSeries(limits);
    QSet<QString> seen;
    auto loading = readHomePool<T>(repo, categories, reading, QString(), &seen);
    // The titles are filtered after the cap was applied, so the pool can end up smaller than the
    // cap.
    co_return PoolKind<T>::shown(stamped(co_await loading, activeId), adultIds, fallOpen);
}

// Awaiting the task inside the try is what brings its exception here. The view in where is kept
// without its text, so the text must outlive the task, as the literals passed below do.
template <typename T>
QCoro::Task<QList<T>> emptyOnFailure(QCoro::Task<QList<T>> task, std::u16string_view where) {
    try {
        QList<T> out = co_await std::move(task);
        co_return out;
    } catch (const BuildCancelled&) {
        throw;
    } catch (...) {
        log::caught(where);
    }
    co_return QList<T>{};
}

template <typename T>
void keepFirst(QList<T>& items, qsizetype count) {
    // The size test also keeps the number of removed items from being negative.
    if (items.size() > count) items.remove(count, items.size() - count);
}

// An id that is no number, or too large for 64 bits, counts as 0 and so sorts behind the positive
// ones.
qint64 numericId(const QString& id) {
    bool ok = false;
    const qint64 n = id.toLongLong(&ok);
    return ok ? n : 0;
}

} // namespace

HomeLimits HomeLimits::forDevice(bool lowRam) {
    HomeLimits limits;
    // Limits not named here keep the defaults of the struct on a small device too.
    if (lowRam) {
        limits.beltLimit = 12;
        limits.homeCategories = 10;
        limits.movieCap = 1'800;
        limits.seriesCategories = 10;
        limits.seriesCap = 2'000;
    }
    return limits;
}

const HomeLimits& HomeLimits::current() {
    // Worked out at the first call and kept for the run, so the reference can be held across
    // awaits.
    static const HomeLimits limits = forDevice(DeviceTier::isLowRam());
    return limits;
}

PoolReading PoolReading::forMovies(const HomeLimits& limits) {
    PoolReading reading;
    // Counted for each fresh category, not for the pool: readHomePool sorts each one by date and
    // keeps its 300 newest titles.
    reading.freshTake = 300;
    reading.freshTtlMs = limits.freshTtlMs;
    reading.restCategories = limits.homeCategories;
    reading.cap = limits.movieCap;
    return reading;
}

PoolReading PoolReading::forSeries(const HomeLimits& limits) {
    // Starts from the film values, so the fresh-category settings are shared and a change to them
    // there reaches series as well.
    PoolReading reading = forMovies(limits);
    reading.restCategories = limits.seriesCategories;
    reading.cap = limits.seriesCap;
    return reading;
}

QList<Category> homeCategories(const QList<Category>& categories, const QSet<QString>& hidden) {
    QList<Category> out = filterAdultCategories(categories, AdultVisibility::hidden);
    out.removeIf([&](const Category& c) { return looksHighRes(c.categoryName()) || hidden.contains(c.categoryId()); });
    return out;
}

QList<Movie> homeMovies(const QList<Movie>& movies, const QSet<QString>& adultIds, bool allowFallOpen) {
    return hideHighResVod(
        filterAdultMovies(movies, AdultVisibility::hidden, adultIds, allowFallOpen),
        [](const Movie& m) { return m.name(); }, true);
}

QList<Series> homeSeries(const QList<Series>& series, const QSet<QString>& adultIds, bool allowFallOpen) {
    return hideHighResVod(
        filterAdultSeries(series, AdultVisibility::hidden, adultIds, allowFallOpen),
        [](const Series& s) { return s.name(); }, true);
}

std::pair<int, int> extraShareOfMovies(const HomeLimits& limits, int playlists) {
    // Keeps the divisions below from dividing by zero when there are no playlists.
    const int n = std::max(1, playlists);
    // The share of one playlist: titles first, then categories. With a cap of 1800, 10 categories
    // and 2 playlists, it is 1800 / 4 / 2 = 225 titles and 10 / 2 / 2 = 2 categories. With 5
    // playlists, 90 titles are raised to the minimum of 120, so many playlists together can exceed
    // a quarter of the cap.
    return {std::clamp(limits.movieCap / 4 / n, 120, 900), std::clamp(limits.homeCategories / 2 / n, 2, 8)};
}

std::pair<int, int> extraShareOfSeries(const HomeLimits& limits, int playlists) {
    const int n = std::max(1, playlists);
    // With a cap of 2000, 10 categories and 4 playlists, the divisions give 62 titles and 0
    // categories, which the lower bounds raise to 80 and 2.
    return {std::clamp(limits.seriesCap / 8 / n, 80, 700), std::clamp(limits.seriesCategories / 4 / n, 2, 8)};
}

// Reads the fresh categories first and then the rest, one at a time, so under a cap the fresh ones
// win the places. seen must not be null and must stay alive until the task is done; ids already in
// it are skipped, and new ones are added for the next reader.
template <typename T>
QCoro::Task<QList<T>> readHomePool(std::shared_ptr<ContentRepository> repo, QList<Category> categories,
                                   PoolReading reading, QString keyPrefix, QSet<QString>* seen) {
    const std::vector<Category> all(categories.begin(), categories.end());
    auto [fresh, rest] = splitFreshCategories(all, [](const Category& c) { return c.categoryName(); });
    // A negative number means no limit on the fresh categories, whereas a negative number for the
    // rest counts as zero.
    if (reading.freshCategories >= 0 && static_cast<int>(fresh.size()) > reading.freshCategories)
        fresh.erase(fresh.begin() + reading.freshCategories, fresh.end());
    const int restKept = std::max(0, reading.restCategories);
    if (static_cast<int>(rest.size()) > restKept) rest.erase(rest.begin() + restKept, rest.end());

    QList<T> pool;
    const auto full = [&] { return pool.size() >= reading.cap; };
    // Appends the unseen titles; with the cap inside categories it stops the moment the pool is full.
    const auto take = [&](const QList<T>& titles) {
        for (const T& title : titles) {
            // With a cap of 1000 and 990 titles in the pool, a category of 50 adds 10. Without the
            // inner cap all 50 go in and the pool ends at 1040.
            if (reading.capInsideCategory && full()) return;
            const QString key = keyPrefix + PoolKind<T>::idOf(title);
            // A title listed in two categories enters once, from the category read first. The
            // prefix keeps equal ids of different playlists apart, as in "p1|57" and "p2|57".
            if (seen->contains(key)) continue;
            seen->insert(key);
            pool.append(title);
        }
    };
    for (const Category& category : fresh) {
        // Without the inner cap, the fresh categories are all read, however large the pool has
        // grown.
        if (reading.capInsideCategory && full()) break;
        auto loading = tryTitles<T>(repo, category.categoryId(), reading.freshTtlMs);
        std::optional<QList<T>> titles = co_await loading;
        // A failed category is passed over and the others are still read.
        if (!titles) continue;
        // Sorting has to come before the cut, or the titles kept would be the first listed and not
        // the newest. A negative value skips both steps and leaves the category whole, in the
        // order it came.
        if (reading.freshTake >= 0) {
            std::stable_sort(titles->begin(), titles->end(), [](const T& a, const T& b) {
                return PoolKind<T>::freshnessOf(a) > PoolKind<T>::freshnessOf(b);
            });
            keepFirst(*titles, reading.freshTake);
        }
        take(*titles);
    }
    for (const Category& category : rest) {
        // Unlike the fresh categories, the rest stop at a full pool in either mode, which saves
        // loading categories whose titles might not be needed.
        if (full()) break;
        auto loading = tryTitles<T>(repo, category.categoryId(), std::nullopt);
        const std::optional<QList<T>> titles = co_await loading;
        if (titles) take(*titles);
    }
    co_return pool;
}

template <typename T>
QCoro::Task<QList<T>> extraPlaylistTitles(QStringList otherPlaylistIds, PlaylistRepoOf repoOf, HiddenByPlaylist hidden,
                                          HomeLimits limits, QSet<QString>* seen) {
    QList<T> out;
    if (otherPlaylistIds.isEmpty()) co_return out;
    // The share is worked out once from the number of other playlists. What a failed or small
    // playlist leaves unused is not handed to the next one.
    const auto [cap, restCategories] = PoolKind<T>::share(limits, static_cast<int>(otherPlaylistIds.size()));
    for (const QString& id : otherPlaylistIds) {
        try {
            auto sourcing = repoOf(id);
            const std::shared_ptr<ContentRepository> repo = co_await sourcing;
            if (!repo) continue;
            auto listing = categoriesOf<T>(repo);
            const QList<Category> categories = homeCategories(co_await listing, hidden.forPlaylist(id));
            PoolReading reading;
            reading.freshCategories = 2;
            reading.restCategories = restCategories;
            reading.cap = cap;
            // The playlist id in the prefix lets one set serve all the playlists without one
            // hiding the titles of another.
            auto loading = readHomePool<T>(repo, categories, reading, id + u'|', seen);
            out += stamped(co_await loading, id);
        } catch (const BuildCancelled&) {
            // A cancelled build ends the whole loop, while any other failure loses only the
            // playlist at hand and keeps the titles gathered before it.
            throw;
        } catch (...) {
            log::caught(u"homeExtraPlaylist");
        }
    }
    co_return out;
}

void sortNewestAdded(QList<Movie>& movies) {
    std::stable_sort(movies.begin(), movies.end(), [](const Movie& a, const Movie& b) {
        const qint64 at = a.added().value_or(0);
        const qint64 bt = b.added().value_or(0);
        if (at != bt) return at > bt;
        // Films added at the same time are ordered by id as a number, highest first: "10" comes
        // before "9", which a comparison as text would turn round.
        return numericId(a.streamId()) > numericId(b.streamId());
    });
}

QCoro::Task<QList<Movie>> buildAllMovies(std::shared_ptr<Ref> ref) {
    // The ref is a parameter and not a capture, because a coroutine copies its parameters into its
    // own frame, while captures stay in the lambda object.
    const auto build = [](std::shared_ptr<Ref> r) -> QCoro::Task<QList<Movie>> {
        auto sourcing = awaitData(r, contentRepoForActivePlaylistProvider);
        std::shared_ptr<ContentRepository> repo = co_await sourcing;
        auto pooling = buildPool<Movie>(r, std::move(repo));
        co_return co_await pooling;
    };
    auto building = emptyOnFailure(build(ref), u"allMovies");
    co_return co_await building;
}

QCoro::Task<QList<Series>> buildAllSeries(std::shared_ptr<Ref> ref) {
    // Watched, not awaited: while the catalogue is being made the pool comes from the other
    // playlists, and it is built again when the catalogue arrives.
    const auto* now = ref->watch(contentRepoForActivePlaylistProvider).value();
    // The handle is copied out of the cell, so the catalogue stays alive through the awaits that
    // follow even if the cell gets another one. A null handle sends buildPool to the other
    // playlists.
    std::shared_ptr<ContentRepository> repo = now ? *now : nullptr;
    auto building = emptyOnFailure(buildPool<Series>(ref, std::move(repo)), u"allSeries");
    co_return co_await building;
}

QCoro::Task<QList<Series>> buildRecentSeries(std::shared_ptr<Ref> ref) {
    const auto build = [](std::shared_ptr<Ref> r) -> QCoro::Task<QList<Series>> {
        const QString activeId = r->select(activePlaylistProvider, activePlaylistStamp);
        const HiddenByPlaylist hidden = r->watch(hiddenByPlaylistProvider, kHiddenSeriesCategories);
        auto sourcing = awaitData(r, contentRepoForActivePlaylistProvider);
        const std::shared_ptr<ContentRepository> repo = co_await sourcing;
        if (!repo) co_return QList<Series>{};
        (void)r->watch(catalogueRefreshTickProvider);
        const QSet<QString> adultIds = adultIdsOrNone(r->watch(adultCategoryIdsProvider));
        const bool fallOpen = !r->watch(adultStrictProvider);
        const HomeLimits& limits = HomeLimits::current();
        auto listing = categoriesOf<Series>(repo);
        const QList<Category> categories = homeCategories(co_await listing, hidden.forPlaylist(activeId));
        PoolReading reading;
        reading.freshTake = 100;
        reading.freshTtlMs = limits.freshTtlMs;
        reading.restCategories = limits.homeCategories;
        // Three belts' worth leaves titles over once the filters below have removed some; with a
        // belt of 12 that is 36.
        reading.cap = 3 * limits.beltLimit;
        // Categories go in without being cut by the cap, so the date sort sees the newest titles
        // of each one read. The cap then only decides whether another of the remaining categories
        // is loaded.
        reading.capInsideCategory = false;
        QSet<QString> seen;
        auto loading = readHomePool<Series>(repo, categories, reading, QString(), &seen);
        // Filtered before the cut to the belt's length, so titles that are not shown take no
        // places on it.
        QList<Series> newest = homeSeries(co_await loading, adultIds, fallOpen);
        std::stable_sort(newest.begin(), newest.end(), [](const Series& a, const Series& b) {
            return a.lastModified().value_or(0) > b.lastModified().value_or(0);
        });
        keepFirst(newest, limits.beltLimit);
        co_return newest;
    };
    auto building = emptyOnFailure(build(ref), u"recentSeries");
    co_return co_await building;
}

QCoro::Task<QList<Movie>> buildRecentlyAdded(std::shared_ptr<Ref> ref) {
    const QString activeId = ref->select(activePlaylistProvider, activePlaylistStamp);
    auto pooling = awaitData(ref, allMoviesProvider);
    const QList<Movie> pool = co_await pooling;
    if (pool.isEmpty()) co_return QList<Movie>{};
    // A working copy, since the untouched pool is needed again if every film turns out to be
    // suppressed.
    QList<Movie> films = pool;
    const QSet<QString>& suppressed = ref->watch(suppressedStreamIdsProvider);
    if (!suppressed.isEmpty()) {
        // Suppressed entries carry the kind and the playlist as well as the stream: film 57 under
        // the active playlist p1 is looked up as "movie|p1|57".
        const QString prefix = QStringLiteral("movie|") + activeId + u'|';
        films.removeIf([&](const Movie& m) { return suppressed.contains(prefix + m.streamId()); });
        // Every film suppressed: the belt shows the newest of the whole pool rather than nothing.
        if (films.isEmpty()) films = pool;
    }
    // The pool is in category order, so it must be sorted before the cut for the belt to hold the
    // newest films.
    sortNewestAdded(films);
    keepFirst(films, HomeLimits::current().beltLimit);
    co_return films;
}

// The template bodies are in this source file, so other files can link only against the kinds
// instantiated here. A new kind needs its own lines as well as a PoolKind.
template QCoro::Task<QList<Movie>> readHomePool<Movie>(std::shared_ptr<ContentRepository>, QList<Category>, PoolReading,
                                                       QString, QSet<QString>*);
template QCoro::Task<QList<Series>> readHomePool<Series>(std::shared_ptr<ContentRepository>, QList<Category>,
                                                         PoolReading, QString, QSet<QString>*);
template QCoro::Task<QList<Movie>> extraPlaylistTitles<Movie>(QStringList, PlaylistRepoOf, HiddenByPlaylist, HomeLimits,
                                                              QSet<QString>*);
template QCoro::Task<QList<Series>> extraPlaylistTitles<Series>(QStringList, PlaylistRepoOf, HiddenByPlaylist,
                                                                HomeLimits, QSet<QString>*);

} // namespace tarvo::state

namespace tarvo::state {

const FutureProvider<QList<Movie>> allMoviesProvider{"allMoviesProvider", buildAllMovies};

const FutureProvider<QList<Series>> allSeriesProvider{"allSeriesProvider", buildAllSeries};

const FutureProvider<QList<Series>> recentSeriesProvider{"recentSeriesProvider", buildRecentSeries};

const FutureProvider<QList<Movie>> recentlyAddedProvider{"recentlyAddedProvider", buildRecentlyAdded};

} // namespace tarvo::state

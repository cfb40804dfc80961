/*
 * Turns a typed wish into a ranked list of films and series of the active playlist.
 * buildSmartSearchResults is the entry: it interprets the text, returns an empty list early when
 * there is nothing to search, arms the timer that ages the result and hands over to
 * moodComputeResults. That step picks categories, gathers their titles, filters, adds title search
 * hits, sorts, interleaves and puts owned suggestions in front. The suggestions are requested
 * before the category work and collected after it, so the two waits overlap. Cancellation passes
 * through as BuildCancelled, while other failures are logged and end in an empty result.
 */
#include "state/search/MoodResults.h"

#include "core/Artwork.h"
#include "core/utils/Clock.h"
#include "core/utils/Log.h"
#include "data/repositories/ContentRepository.h"
#include "state/adult/AdultCells.h"
#include "state/app/AppCells.h"
#include "state/app/ContentCells.h"
#include "state/hidden/HiddenKeys.h"

#include <QPointer>

#include <algorithm>
#include <exception>
#include <vector>

namespace tarvo::state {

namespace {

using namespace Qt::Literals::StringLiterals;

// Wraps one category request so that its failure costs that category alone: the error is logged
// and becomes nullopt, which moodGather skips. BuildCancelled is rethrown, because swallowing it
// would let an abandoned build go on. Both parameters are taken by value, so they live in the
// coroutine frame for as long as the request runs.
template <typename T>
QCoro::Task<std::optional<QList<T>>> moodTryFetch(MoodCategoryFetch<T> fetch, Category category) {
    try {
        QCoro::Task<QList<T>> fetching = fetch(std::move(category));
        std::optional<QList<T>> got = co_await std::move(fetching);
        co_return got;
    } catch (const BuildCancelled&) {
        throw;
    } catch (...) {
        log::caught(u"moodGather");
    }
    co_return std::nullopt;
}

bool moodHasArtwork(const CatalogueTitle& title) {
    if (const auto* movie = std::get_if<Movie>(&title)) return movie->poster() && !movie->poster()->isEmpty();
    const auto& cover = std::get<Series>(title).cover();
    return cover && !cover->isEmpty();
}

// Without a lower bound the titles pass unchanged. With one, a title whose year is missing or not
// a number is dropped, as moodYearOk rejects it.
template <typename T>
QList<T> moodInYears(const QList<T>& titles, const SmartQuery& query) {
    if (!query.yearFrom) return titles;
    QList<T> kept;
    for (const T& title : titles)
        if (moodYearOk(title.year(), *query.yearFrom, query.yearTo)) kept.append(title);
    return kept;
}

// The sort is stable, so titles with equal keys keep the order they arrived in: category order
// first, then the hits of the title search.
template <typename T, typename KeyOf>
void moodSortDescending(QList<T>& titles, KeyOf keyOf) {
    std::stable_sort(titles.begin(), titles.end(), [&](const T& a, const T& b) { return keyOf(a) > keyOf(b); });
}

// The films or series a search found whose id is not among `titles` yet, appended.
template <typename T, typename IdOf>
void moodAppendUnseen(QList<T>& titles, const QList<T>& found, IdOf idOf) {
    QSet<QString> ids;
    for (const T& title : titles) ids.insert(idOf(title));
    for (const T& title : found)
        if (!ids.contains(idOf(title))) {
            ids.insert(idOf(title));
            titles.append(title);
        }
}

// An empty category id is not looked up in the adult set; such a category can still be recognised
// by its name.
bool moodIsAdultCategory(const Category& category, const MoodAdultFilter& adult) {
    return (!category.categoryId().isEmpty() && adult.categoryIds.contains(category.categoryId())) ||
           isAdultCategoryName(category.categoryName());
}

// Watches the active playlist, so switching it computes the result again. Gives an empty string
// while the playlist is not known or none is active.
QString moodActivePlaylistId(Ref& ref) {
    const auto& active = ref.watch(activePlaylistProvider);
    const auto* playlist = active.value();
    return playlist && *playlist ? (*playlist)->id : QString();
}

// Waits for a future cell without depending on it while it loads (its arrival must not restart
// the scan that runs beside it), then depends on it, so a later change computes the result again.
QCoro::Task<QList<CatalogueTitle>> moodOwnedOf(std::shared_ptr<Ref> ref, QString raw) {
    // A change of the cell need not mean it has finished, so the state is read afresh after each
    // wake-up. Cancellation is tested first, since the build may have been dropped during the
    // wait.
    for (;;) {
        if (ref->cancelled()) throw BuildCancelled();
        const auto& state = ref->read(tmdbOwnedProvider, raw);
        if (!state.isLoading()) break;
        CellChangeAwaiter wait{ref, &ref->container().cell(tmdbOwnedProvider, raw)};
        co_await wait;
    }
    const auto& state = ref->watch(tmdbOwnedProvider, raw);
    // A lookup that ended without a value counts as no owned titles; the rest of the result still
    // stands.
    QList<CatalogueTitle> owned = state.value() ? *state.value() : QList<CatalogueTitle>{};
    co_return owned;
}

// Does the search proper once the repository and the adult settings are known. The cells it
// depends on from the start are watched before the first co_await. After the waits on the
// repository and the title search it tests for cancellation, so that a dropped build starts no
// further requests.
QCoro::Task<QList<CatalogueTitle>> moodComputeResults(std::shared_ptr<Ref> ref, SmartSearchKey key, SmartQuery query,
                                                      std::shared_ptr<ContentRepository> repo, MoodAdultFilter adult) {
    const QString playlistId = moodActivePlaylistId(*ref);
    const HiddenByPlaylist hiddenFilms = ref->watch(hiddenByPlaylistProvider, kHiddenVodCategories);
    const HiddenByPlaylist hiddenSeries = ref->watch(hiddenByPlaylistProvider, kHiddenSeriesCategories);
    const MoodTitleSearch search = ref->watch(moodTitleSearchProvider);

    // The suggestions are asked for at once, beside the category requests.
    (void)ref->read(tmdbOwnedProvider, key.raw);

    // A query of left-over words alone names no category, so nothing is listed or gathered for it
    // and its titles come from the title search and the suggestions.
    const bool wantsCategories = !query.genres.isEmpty() || query.adult || query.wantsNew || query.wantsTop;
    QList<Category> filmCategories;
    QList<Category> seriesCategories;
    if (wantsCategories && !query.seriesOnly) {
        QCoro::Task<QList<Category>> listing = repo->vodCategories();
        const QList<Category> all = co_await std::move(listing);
        filmCategories = moodPickCategories(all, query, hiddenFilms, playlistId, adult);
    }
    if (ref->cancelled()) throw BuildCancelled();
    if (wantsCategories && !query.moviesOnly) {
        QCoro::Task<QList<Category>> listing = repo->seriesCategories();
        const QList<Category> all = co_await std::move(listing);
        seriesCategories = moodPickCategories(all, query, hiddenSeries, playlistId, adult);
    }
    if (ref->cancelled()) throw BuildCancelled();

    // Both kinds are gathered at the same time.
    MoodCategoryFetch<Movie> fetchFilms = [repo](Category c) {
        ListOptions options;
        options.categoryId = c.categoryId();
        return repo->vodStreams(options);
    };
    MoodCategoryFetch<Series> fetchSeries = [repo](Category c) {
        ListOptions options;
        options.categoryId = c.categoryId();
        return repo->series(options);
    };
    // A QCoro task starts running when it is created, so both gathers are under way before the
    // first co_await; awaiting each call where it is made would run them one after the other.
    QCoro::Task<QList<Movie>> gatheringFilms = moodGather<Movie>(filmCategories, fetchFilms);
    QCoro::Task<QList<Series>> gatheringSeries = moodGather<Series>(seriesCategories, fetchSeries);
    QList<Movie> films = co_await std::move(gatheringFilms);
    QList<Series> series = co_await std::move(gatheringSeries);
    if (ref->cancelled()) throw BuildCancelled();

    films = filterAdultMovies(hideHighResVod(films, [](const Movie& m) { return m.name(); }), adult.visibility,
                              adult.categoryIds);
    series = filterAdultSeries(hideHighResVod(series, [](const Series& s) { return s.name(); }), adult.visibility,
                               adult.categoryIds);

    // Hits are added behind the gathered titles and skipped when their id is already there. This
    // comes before the year filter and the sort, so both apply to hits and gathered titles alike.
    if (const auto word = moodTitleWord(query)) {
        if (!query.seriesOnly) {
            auto searching = moodSearchMovies(search, *word);
            const QList<Movie> found = co_await std::move(searching);
            moodAppendUnseen(films, found, [](const Movie& m) { return m.streamId(); });
        }
        if (!query.moviesOnly) {
            auto searching = moodSearchSeries(search, *word);
            const QList<Series> found = co_await std::move(searching);
            moodAppendUnseen(series, found, [](const Series& s) { return s.seriesId(); });
        }
        if (ref->cancelled()) throw BuildCancelled();
    }

    films = moodInYears(films, query);
    series = moodInYears(series, query);

    // A wish for both new and top titles is sorted by rating; dates decide only for a new wish
    // alone. A missing date or rating counts as 0.
    if (!query.wantsTop && query.wantsNew) {
        moodSortDescending(films, [](const Movie& m) { return m.added().value_or(0); });
        moodSortDescending(series, [](const Series& s) { return s.lastModified().value_or(0); });
    } else {
        moodSortDescending(films, [](const Movie& m) { return m.rating().value_or(0); });
        moodSortDescending(series, [](const Series& s) { return s.rating().value_or(0); });
    }
    const QList<CatalogueTitle> interleaved = moodInterleave(films, series);

    auto owning = moodOwnedOf(ref, key.raw);
    const QList<CatalogueTitle> owned = co_await std::move(owning);

    QList<CatalogueTitle> list;
    QSet<QString> keys;
    // Suggestions are keyed by the text without the scope, so they may hold both kinds and have to
    // be narrowed here. Their keys are remembered so that the loop below does not list an owned
    // title a second time.
    for (const CatalogueTitle& title : owned) {
        if (query.moviesOnly && !std::holds_alternative<Movie>(title)) continue;
        if (query.seriesOnly && !std::holds_alternative<Series>(title)) continue;
        keys.insert(moodResultKey(title));
        list.append(title);
    }
    for (const CatalogueTitle& title : interleaved)
        if (!keys.contains(moodResultKey(title))) list.append(title);

    // The artwork split runs before the cut, so titles without artwork are the first to fall off.
    // With at most 20 owned titles and 40 interleaved ones the list reaches exactly 60.
    QList<CatalogueTitle> result = moodArtworkFirst(list);
    if (result.size() > kMoodResultLimit) result.remove(kMoodResultLimit, result.size() - kMoodResultLimit);
    co_return result;
}

} // namespace

// The terms are lower case because moodPickCategories looks for them inside lower-cased category
// names. One matching term is enough: "Family Films" fits kids through "family".
QStringList categoryMatchesFor(const QString& genre) {
    if (genre == u"sci-fi") return {u"sci-fi"_s, u"scifi"_s, u"sci fi"_s, u"science fiction"_s, u"science-fiction"_s};
    if (genre == u"kids") return {u"kids"_s, u"children"_s, u"family"_s, u"cartoon"_s, u"animation"_s};
    if (genre == u"documentary") return {u"documentary"_s, u"documentaries"_s, u"docu"_s};
    if (genre == u"romance") return {u"romance"_s, u"romantic"_s};
    return {genre};
}

// By length "kids" (4) is refused and "drama" (5) allowed; "sci-fi" has 6 characters and therefore
// needs its own exception.
bool genreSafeAsTitleSearch(const QString& genre) { return genre.size() >= 5 && genre != u"sci-fi"; }

QList<Category> moodScanCategories(const QList<Category>& categories, const HiddenByPlaylist& hidden,
                                   const QString& activePlaylistId) {
    QList<Category> kept;
    for (const Category& category : categories) {
        if (looksHighRes(category.categoryName())) continue;
        if (!category.categoryId().isEmpty() && hidden.hides(activePlaylistId, category.categoryId())) continue;
        kept.append(category);
    }
    return kept;
}

// Narrows the scan categories in the provider's order. An adult wish takes precedence over genres
// and goes by category id alone, so a category that is adult merely by name does not answer it.
// With neither genres nor an adult wish, whatever passes the adult test is picked.
QList<Category> moodPickCategories(const QList<Category>& categories, const SmartQuery& query,
                                   const HiddenByPlaylist& hidden, const QString& activePlaylistId,
                                   const MoodAdultFilter& adult) {
    QList<Category> picked;
    const bool byGenre = !query.genres.isEmpty() || query.adult;
    for (const Category& category : moodScanCategories(categories, hidden, activePlaylistId)) {
        // A new or top wish scans every category: the adult ones must stay out while adult
        // content is hidden, or their titles outnumber the rest and the adult filter falls open.
        if (adult.visibility == AdultVisibility::hidden && moodIsAdultCategory(category, adult)) continue;
        if (byGenre) {
            if (query.adult) {
                if (!adult.categoryIds.contains(category.categoryId())) continue;
            } else {
                const QString name = category.categoryName().toLower();
                const bool fits = std::any_of(query.genres.cbegin(), query.genres.cend(), [&](const QString& genre) {
                    const QStringList terms = categoryMatchesFor(genre);
                    return std::any_of(terms.cbegin(), terms.cend(),
                                       [&](const QString& t) { return name.contains(t); });
                });
                if (!fits) continue;
            }
        }
        picked.append(category);
    }
    return picked;
}

// Keeps the first 8 categories and fetches them as 0 to 3, then 4 to 7. The second group is not
// requested when the first already brought more than `cap` titles.
template <typename T>
QCoro::Task<QList<T>> moodGather(QList<Category> categories, MoodCategoryFetch<T> fetch, int cap) {
    if (categories.size() > kMoodCategoriesPerKind)
        categories.remove(kMoodCategoriesPerKind, categories.size() - kMoodCategoriesPerKind);
    QList<T> collected;
    for (qsizetype start = 0; start < categories.size(); start += kMoodCategoryGroup) {
        // Every request of the group starts before the first is awaited.
        std::vector<QCoro::Task<std::optional<QList<T>>>> running;
        const qsizetype end = std::min<qsizetype>(start + kMoodCategoryGroup, categories.size());
        for (qsizetype i = start; i < end; ++i) running.push_back(moodTryFetch<T>(fetch, categories.at(i)));
        // Awaiting in the order of creation keeps the titles in category order, even when a later
        // category answers first.
        for (auto& task : running) {
            std::optional<QList<T>> got = co_await std::move(task);
            if (got) collected += *got;
        }
        // Tested between groups and without trimming, so the list can end up longer than `cap`.
        // Exactly 500 titles with the default cap still let the next group run.
        if (collected.size() > cap) break;
    }
    co_return collected;
}

// The header only declares the template, so the two types in use are instantiated here; a call
// with another type would fail to link.
template QCoro::Task<QList<Movie>> moodGather<Movie>(QList<Category>, MoodCategoryFetch<Movie>, int);
template QCoro::Task<QList<Series>> moodGather<Series>(QList<Category>, MoodCategoryFetch<Series>, int);

// An open range from 1990 accepts 1990 to 9999. An absent year, or text such as "1990-1995" that
// does not parse as a whole number, is refused.
bool moodYearOk(const std::optional<QString>& year, int from, std::optional<int> to) {
    if (!year) return false;
    bool ok = false;
    const int value = year->trimmed().toInt(&ok);
    return ok && value >= from && value <= to.value_or(9'999);
}

// When one list runs out the other continues alone. The limit is tested again between film and
// series: films A, B, C and series X with limit 3 give A, X, B.
QList<CatalogueTitle> moodInterleave(const QList<Movie>& films, const QList<Series>& series, int limit) {
    QList<CatalogueTitle> out;
    for (qsizetype i = 0; out.size() < limit && (i < films.size() || i < series.size()); ++i) {
        if (i < films.size()) out.append(films.at(i));
        if (i < series.size() && out.size() < limit) out.append(series.at(i));
    }
    return out;
}

QList<CatalogueTitle> moodArtworkFirst(const QList<CatalogueTitle>& titles) {
    QList<CatalogueTitle> out;
    QList<CatalogueTitle> bare;
    for (const CatalogueTitle& title : titles) (moodHasArtwork(title) ? out : bare).append(title);
    out += bare;
    return out;
}

// Left-over text wins over genres. For the genres "kids" and "comedy" without text the word is
// "comedy", since "kids" is too short to search as a title.
std::optional<QString> moodTitleWord(const SmartQuery& query) {
    if (!query.text.isEmpty()) return query.text;
    for (const QString& genre : query.genres)
        if (genreSafeAsTitleSearch(genre)) return genre;
    return std::nullopt;
}

// Builds one cell of smartSearchResultsProvider. Watching the age cell is what makes the timer
// work: raising its number invalidates this build. An empty query returns before that watch, so it
// has neither a dependency nor a timer.
QCoro::Task<QList<CatalogueTitle>> buildSmartSearchResults(std::shared_ptr<Ref> ref, SmartSearchKey key) {
    const SmartQuery query = interpretSmartQuery(key.raw).scoped(key.scope);
    if (query.isEmpty()) co_return QList<CatalogueTitle>{};
    (void)ref->watch(smartSearchAgeProvider, key);

    std::shared_ptr<ContentRepository> repo;
    try {
        auto sourcing = awaitData(ref, contentRepoForActivePlaylistProvider);
        repo = co_await std::move(sourcing);
    } catch (const BuildCancelled&) {
        throw;
    } catch (...) {
        log::caught(u"smartSearchResults");
    }
    // No repository, whether none is available or getting it failed, means an empty list rather
    // than an error.
    if (!repo) co_return QList<CatalogueTitle>{};
    MoodAdultFilter adult;
    adult.visibility = ref->watch(adultVisibilityProvider);
    adult.categoryIds = adultIdsOrNone(ref->watch(adultCategoryIdsProvider));
    if (query.adult && adult.visibility != AdultVisibility::visible) co_return QList<CatalogueTitle>{};

    // Kept for the keep time, then computed again on the next read.
    QPointer<Container> container(&ref->container());
    // The 30 minutes run from here, before the search starts. The guarded pointer keeps the
    // callback from touching a container that has been destroyed.
    const Clock::TimerId timer = Clock::instance().callLater(kMoodResultKeepMs, container.data(), [container, key] {
        if (container) container->cell(smartSearchAgeProvider, key).update([](int n) { return n + 1; });
    });
    // Each build arms its own timer, so the old one must go with its build; otherwise it would age
    // a newer result too early.
    ref->onDispose([timer] { Clock::instance().cancel(timer); });

    try {
        auto computing = moodComputeResults(ref, key, query, repo, adult);
        QList<CatalogueTitle> result = co_await std::move(computing);
        co_return result;
    } catch (const BuildCancelled&) {
        throw;
    } catch (...) {
        log::caught(u"smartSearchResults");
    }
    co_return QList<CatalogueTitle>{};
}

} // namespace tarvo::state

namespace tarvo::state {

// The number itself carries no meaning; only its change matters to the result that watches it.
const Family<SmartSearchKey, StateProvider<int>> smartSearchAgeProvider{
    "smartSearchAgeProvider", [](const SmartSearchKey&) { return [](Ref&) { return 0; }; }};

// The key is copied into the returned function, because that function is used after the reference
// passed to the factory may have ended.
const Family<SmartSearchKey, FutureProvider<QList<CatalogueTitle>>> smartSearchResultsProvider{
    "smartSearchResultsProvider", [](const SmartSearchKey& key) {
        return [key](std::shared_ptr<Ref> ref) { return buildSmartSearchResults(std::move(ref), key); };
    }};

} // namespace tarvo::state

/*
 * Derives the home's belts from the catalogue, the watch history and the continue-watching list:
 * resume texts and fractions, series to jump back into, the newest titles and one belt per large
 * category. Plain functions do the choosing and sorting on values they are given; the build
 * coroutines await the source cells and hand them over, and the providers at the end tie each
 * builder to a cell. Resume data and category names are matched by strings of the form
 * "playlist|id", so both sides of a lookup must build them alike. Category belts also depend on
 * the category name cells, which decide what categories may appear.
 */
#include "features/home/HomeBeltData.h"

#include "core/Artwork.h"
#include "core/DeviceFacts.h"
#include "data/domain/CatalogSort.h"
#include "state/app/AppCells.h"
#include "state/app/ContentCells.h"
#include "state/app/RepositoryCells.h"
#include "state/app/RowRevisions.h"
#include "state/hidden/HiddenContent.h"
#include "state/hidden/HiddenKeys.h"
#include "state/home/HomePools.h"

#include <QSet>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tarvo::features::home {

namespace {

// Waits for a cell's data; its failure counts as `fallback`. A cancelled build still unwinds.
template <typename P, typename T>
QCoro::Task<T> dataOr(std::shared_ptr<state::Ref> ref, const P& provider, T fallback) {
    try {
        auto waiting = state::awaitData(ref, provider);
        co_return co_await std::move(waiting);
    } catch (const state::BuildCancelled&) {
        // This handler must stay ahead of the catch-all, which would otherwise turn a cancelled
        // build into a normal result holding the fallback.
        throw;
    } catch (...) {
        co_return fallback;
    }
}

// Groups come out in the order their first item appears, and items keep their order inside a
// group. The playlist is part of the key because two playlists may use the same category id for
// different things. Items lacking either id are left out.
template <typename T, typename IdOf>
QList<std::pair<QString, QList<T>>> groupByCategory(const QList<T>& items, IdOf playlistOf) {
    QList<std::pair<QString, QList<T>>> groups;
    QHash<QString, qsizetype> at;
    for (const T& item : items) {
        const QString category = item.categoryId().value_or(QString());
        const QString playlist = playlistOf(item);
        if (category.isEmpty() || playlist.isEmpty()) continue;
        const QString key = playlist + u'|' + category;
        auto it = at.find(key);
        if (it == at.end()) {
            // The hash stores a position in the list, not a pointer, since the list may reallocate
            // as it grows. The size is read before the push, so it is the index of the new group.
            it = at.insert(key, groups.size());
            groups.push_back({key, {}});
        }
        groups[*it].second.push_back(item);
    }
    return groups;
}

// The two belt types name their lists differently; these overloads let the shared sort below read
// either one.
qsizetype beltSize(const MovieCategoryBelt& b) { return b.movies.size(); }
qsizetype beltSize(const SeriesCategoryBelt& b) { return b.series.size(); }

// Turns groups into belts, largest first, and keeps at most the given number. The sort sees sizes
// after make has cut each belt to its limit: with a limit of 20, groups of 50 and 30 both count as
// 20 and stay in order of first appearance.
template <typename Belt, typename T, typename Make>
QList<Belt> categoryBelts(const QList<T>& items, const CategoryNames& names, int keep, Make make) {
    QList<Belt> belts;
    for (const auto& [key, group] :
         groupByCategory(items, [](const T& t) { return t.playlistId().value_or(QString()); })) {
        // A category needs at least four items to get a belt.
        if (group.size() <= 3) continue;
        const QString name = names.value(key);
        // A category that the name loader left out has no entry here, so this test is also what
        // keeps hidden categories off the home.
        if (name.isEmpty()) continue;
        // Splits "p1|12" back into playlist "p1" and category "12". The cut is at the first bar,
        // so a playlist id must not contain one, while a category id may.
        const qsizetype bar = key.indexOf(u'|');
        belts.push_back(make(key.mid(bar + 1), key.left(bar), group, name));
    }
    std::stable_sort(belts.begin(), belts.end(),
                     [](const Belt& a, const Belt& b) { return beltSize(a) > beltSize(b); });
    if (belts.size() > keep) belts.resize(keep);
    return belts;
}

// Asks the playlists one after another and collects names under the same "playlist|category" key
// that the grouping uses. Without a playlist value the result is empty, which means no category
// belts at all.
QCoro::Task<CategoryNames> categoryNames(std::shared_ptr<state::Ref> ref, bool series) {
    const auto hidden = ref->watch(state::hiddenByPlaylistProvider,
                                   series ? state::kHiddenSeriesCategories : state::kHiddenVodCategories);
    const auto* playlists = ref->watch(state::playlistsProvider).value();
    CategoryNames names;
    if (!playlists) co_return names;
    // The list is copied because the loop suspends, and the cell's own value may be replaced
    // before it resumes.
    const auto rows = *playlists;
    for (const db::Playlist& playlist : rows) {
        try {
            auto repoOf = state::awaitData(ref, state::contentRepoForPlaylistProvider, playlist.id);
            auto repo = co_await std::move(repoOf);
            // A playlist without a repository is passed over like one whose reading fails.
            if (!repo) continue;
            auto reading = series ? repo->seriesCategories() : repo->vodCategories();
            const QList<Category> categories = co_await std::move(reading);
            // Adult, high-resolution and hidden categories never title a belt.
            for (const Category& c : state::homeCategories(categories, hidden.forPlaylist(playlist.id)))
                names.insert(playlist.id + u'|' + c.categoryId(), c.categoryName());
        } catch (const state::BuildCancelled&) {
            // Rethrown so that a cancelled build stops here instead of moving on to the next
            // playlist.
            throw;
        } catch (...) {
            // This playlist gives no names; the others still do.
        }
    }
    co_return names;
}

} // namespace

// A missing playlist gives a key that starts with the bar, such as "|42". Cards looking up resume
// data need this same form.
QString resumeKey(const std::optional<QString>& playlistId, const QString& id) {
    return playlistId.value_or(QString()) + u'|' + id;
}
QString resumeKeyOf(const Movie& film) { return resumeKey(film.playlistId(), film.streamId()); }
QString resumeKeyOf(const Series& series) { return resumeKey(series.playlistId(), series.seriesId()); }

// Works in whole minutes: 5400 seconds with 1500 watched leaves 3900, which is 65 minutes and
// reads "1h 5m left". An unknown duration, less than a minute left or a position past the end
// gives no text.
std::optional<QString> timeLeftText(std::optional<qint64> durationSeconds, qint64 positionSeconds) {
    if (!durationSeconds || *durationSeconds < 1) return std::nullopt;
    const qint64 left = *durationSeconds - positionSeconds;
    if (left < 60) return std::nullopt;
    const qint64 minutes = left / 60;
    if (minutes < 60) return QString::number(minutes) + u"m left"_s;
    const qint64 hours = left / 3600;
    return QString::number(hours) + u"h "_s + QString::number(minutes - 60 * hours) + u"m left"_s;
}

QHash<QString, QString> timeLeftTexts(const std::vector<db::WatchHistoryData>& newestFirst) {
    QHash<QString, QString> texts;
    for (const auto& row : newestFirst) {
        const auto text = timeLeftText(row.durationSeconds, row.positionSeconds);
        if (!text) continue;
        // An episode's row is filed under its series, so the series card can find it; a row
        // without a series id uses its content id.
        const QString id = row.seriesId && !row.seriesId->isEmpty() ? *row.seriesId : row.contentId;
        const QString key = row.playlistId + u'|' + id;
        texts.insert(key, *text);
    }
    return texts;
}

// Items without a progress value get no entry, so a lookup can tell "not known" from zero. An item
// that holds a series is keyed by the series.
QHash<QString, double> resumeFractions(const QList<state::ContinueItem>& items) {
    QHash<QString, double> out;
    for (const auto& item : items) {
        if (!item.progress) continue;
        if (item.series) out.insert(resumeKeyOf(*item.series), *item.progress);
        else if (item.movie) out.insert(resumeKeyOf(*item.movie), *item.progress);
    }
    return out;
}

// Keeps the order of the continue-watching list and stops at four series. Remote items, films and
// series without usable art are passed over without using up a place.
QList<Series> jumpBackInSeries(const QList<state::ContinueItem>& items, const state::ArtworkDeadCheck& dead) {
    QList<Series> out;
    QSet<QString> seen;
    for (const auto& item : items) {
        if (out.size() >= 4) break;
        if (item.isRemote() || !item.series) continue;
        const Series& s = *item.series;
        // The cover is looked at only when the backdrop is missing or empty.
        const QString art = s.backdrop().value_or(QString()).isEmpty() ? s.cover().value_or(QString()) : *s.backdrop();
        // The check may be an empty function, and then no art counts as dead.
        if (art.isEmpty() || (dead && dead(art))) continue;
        const QString key = resumeKeyOf(s);
        if (seen.contains(key)) continue;
        seen.insert(key);
        out.push_back(s);
    }
    return out;
}

// Takes one film and one series in turn; when one list runs out, the other fills the rest. Films
// A, B, C and series X with a limit of 4 give A, X, B, C.
QList<HomeTitle> mixNewest(const QList<Movie>& films, const QList<Series>& series, int limit) {
    QList<HomeTitle> out;
    const qsizetype longest = std::max(films.size(), series.size());
    for (qsizetype i = 0; i < longest; ++i) {
        if (out.size() >= limit) break;
        if (i < films.size()) out.push_back({films[i], std::nullopt});
        // The limit is tested again because the film just added may have taken the last place;
        // without it the result could be one too long.
        if (i < series.size() && out.size() < limit) out.push_back({std::nullopt, series[i]});
    }
    return out;
}

QList<MovieCategoryBelt> movieCategoryBelts(const QList<Movie>& films, const CategoryNames& names, int beltLimit,
                                            int keep) {
    return categoryBelts<MovieCategoryBelt>(
        films, names, keep, [beltLimit](QString id, QString playlist, const QList<Movie>& group, QString name) {
            // Sorting comes before the cut, so a belt that is too long loses its oldest additions
            // rather than arbitrary films.
            QList<Movie> sorted = sortMovies(group, CatalogSort::recentlyAdded);
            if (sorted.size() > beltLimit) sorted = sorted.mid(0, beltLimit);
            return MovieCategoryBelt{std::move(id), std::move(sorted), std::move(playlist), std::move(name)};
        });
}

QList<SeriesCategoryBelt> seriesCategoryBelts(const QList<Series>& series, const CategoryNames& names, int beltLimit,
                                              int keep) {
    return categoryBelts<SeriesCategoryBelt>(
        series, names, keep, [beltLimit](QString id, QString playlist, const QList<Series>& group, QString name) {
            QList<Series> sorted = sortSeries(group, CatalogSort::recentlyAdded);
            if (sorted.size() > beltLimit) sorted = sorted.mid(0, beltLimit);
            // The playlist comes before the titles here, while the film belt has them the other
            // way round; keep to each struct's field order when editing.
            return SeriesCategoryBelt{std::move(id), std::move(playlist), std::move(sorted), std::move(name)};
        });
}

// While either list is loading the answer is no, so the free row does not appear before it is
// known to be needed. A load that ended without a value counts as an empty list.
bool needsFreeRails(const state::AsyncValue<QList<Movie>>& films, const state::AsyncValue<QList<Series>>& series) {
    if (films.isLoading() || series.isLoading()) return false;
    const bool noFilms = !films.value() || films.value()->isEmpty();
    const bool noSeries = !series.value() || series.value()->isEmpty();
    return noFilms && noSeries;
}

// ---- cells ------------------------------------------------------------------------------------

QCoro::Task<QHash<QString, QString>> buildResumeLeft(std::shared_ptr<state::Ref> ref) {
    (void)state::watchRows(*ref, state::Rows::history);
    // Only the completion of this wait matters: its value is thrown away, a failure does not stop
    // the build, and the history is read afterwards.
    auto settling = dataOr(ref, state::continueWatchingProvider, QList<state::ContinueItem>{});
    (void)co_await std::move(settling);
    try {
        auto history = ref->read(state::historyRepositoryProvider);
        // Without a repository, or when the reading fails, the cards simply get no time-left text.
        if (!history) co_return {};
        auto reading = history->continueWatchingVod();
        const auto rows = co_await std::move(reading);
        co_return timeLeftTexts(rows);
    } catch (const state::BuildCancelled&) {
        throw;
    } catch (...) {
        co_return {};
    }
}

QCoro::Task<QHash<QString, double>> buildResumeProgress(std::shared_ptr<state::Ref> ref) {
    // A failed continue-watching load arrives as an empty list, so the cell then holds no
    // fractions instead of an error.
    auto waiting = dataOr(ref, state::continueWatchingProvider, QList<state::ContinueItem>{});
    co_return resumeFractions(co_await std::move(waiting));
}

QCoro::Task<QList<Series>> buildJumpBackIn(std::shared_ptr<state::Ref> ref) {
    const auto dead = ref->watch(state::artworkDeadCheckProvider);
    auto waiting = dataOr(ref, state::continueWatchingProvider, QList<state::ContinueItem>{});
    co_return jumpBackInSeries(co_await std::move(waiting), dead);
}

// Unlike the resume cells, this one uses no fallback: if the films fail to load, the exception
// leaves the coroutine. The sort works in place on the local list.
QCoro::Task<QList<Movie>> buildRecentlyAddedFull(std::shared_ptr<state::Ref> ref) {
    auto waiting = state::awaitData(ref, state::allMoviesProvider);
    QList<Movie> films = co_await std::move(waiting);
    state::sortNewestAdded(films);
    co_return films;
}

// Films are awaited first, then series, and a failure of either fails the whole mix.
QCoro::Task<QList<HomeTitle>> buildRecentlyAddedMixed(std::shared_ptr<state::Ref> ref) {
    auto filmsWait = state::awaitData(ref, state::recentlyAddedProvider);
    const QList<Movie> films = co_await std::move(filmsWait);
    auto seriesWait = state::awaitData(ref, state::recentSeriesProvider);
    const QList<Series> series = co_await std::move(seriesWait);
    co_return mixNewest(films, series, state::HomeLimits::current().beltLimit);
}

QCoro::Task<CategoryNames> buildVodCategoryNames(std::shared_ptr<state::Ref> ref) {
    auto names = categoryNames(std::move(ref), false);
    co_return co_await std::move(names);
}

QCoro::Task<CategoryNames> buildSeriesCategoryNames(std::shared_ptr<state::Ref> ref) {
    auto names = categoryNames(std::move(ref), true);
    co_return co_await std::move(names);
}

QCoro::Task<QList<MovieCategoryBelt>> buildMovieCategoryBelts(std::shared_ptr<state::Ref> ref) {
    auto filmsWait = state::awaitData(ref, state::allMoviesProvider);
    const QList<Movie> films = co_await std::move(filmsWait);
    // Returning here avoids asking for category names when there is nothing to group.
    if (films.isEmpty()) co_return {};
    auto namesWait = state::awaitData(ref, vodCategoryNamesProvider);
    const CategoryNames names = co_await std::move(namesWait);
    // Low-memory devices keep 4 film belts, others 10.
    co_return movieCategoryBelts(films, names, state::HomeLimits::current().beltLimit, DeviceTier::isLowRam() ? 4 : 10);
}

QCoro::Task<QList<SeriesCategoryBelt>> buildSeriesCategoryBelts(std::shared_ptr<state::Ref> ref) {
    // Low-memory devices get no series belts, and leaving before the first wait means this cell
    // requests neither the series nor their category names.
    if (DeviceTier::isLowRam()) co_return {};
    auto seriesWait = state::awaitData(ref, state::allSeriesProvider);
    const QList<Series> series = co_await std::move(seriesWait);
    if (series.isEmpty()) co_return {};
    auto namesWait = state::awaitData(ref, seriesCategoryNamesProvider);
    const CategoryNames names = co_await std::move(namesWait);
    co_return seriesCategoryBelts(series, names, state::HomeLimits::current().beltLimit, 8);
}

// Gives the complete category, newest additions first, without the length limit of the home belts.
// Both ids must match, since a category id alone may occur in several playlists.
QCoro::Task<QList<Movie>> buildHomeCategoryMovies(std::shared_ptr<state::Ref> ref, HomeCategoryKey key) {
    auto waiting = state::awaitData(ref, state::allMoviesProvider);
    const QList<Movie> films = co_await std::move(waiting);
    QList<Movie> out;
    for (const Movie& m : films)
        if (m.categoryId().value_or(QString()) == key.categoryId &&
            m.playlistId().value_or(QString()) == key.playlistId)
            out.push_back(m);
    co_return sortMovies(out, CatalogSort::recentlyAdded);
}

// The series counterpart follows the same matching on both ids and likewise sets no limit.
QCoro::Task<QList<Series>> buildHomeCategorySeries(std::shared_ptr<state::Ref> ref, HomeCategoryKey key) {
    auto waiting = state::awaitData(ref, state::allSeriesProvider);
    const QList<Series> all = co_await std::move(waiting);
    QList<Series> out;
    for (const Series& s : all)
        if (s.categoryId().value_or(QString()) == key.categoryId &&
            s.playlistId().value_or(QString()) == key.playlistId)
            out.push_back(s);
    co_return sortSeries(out, CatalogSort::recentlyAdded);
}

// Both lists are watched, so the answer is worked out again when either changes. Nothing is
// awaited; loading is handled by the rule itself.
bool buildNeedsFreeRails(state::Ref& ref) {
    return needsFreeRails(ref.watch(state::allMoviesProvider), ref.watch(state::allSeriesProvider));
}

} // namespace tarvo::features::home

namespace tarvo::features::home {

// The future cells take coroutine builders, which receive the Ref as a shared pointer so that it
// stays alive while they are suspended.
const state::FutureProvider<QHash<QString, QString>> resumeLeftProvider{"resumeLeftProvider", buildResumeLeft};

const state::FutureProvider<QHash<QString, double>> resumeProgressProvider{"homeResumeProgressProvider",
                                                                           buildResumeProgress};

const state::FutureProvider<QList<Series>> jumpBackInSeriesProvider{"jumpBackInSeriesProvider", buildJumpBackIn};

const state::FutureProvider<QList<Movie>> recentlyAddedFullProvider{"recentlyAddedFullProvider",
                                                                    buildRecentlyAddedFull};

const state::FutureProvider<QList<HomeTitle>> recentlyAddedMixedProvider{"recentlyAddedMixedProvider",
                                                                         buildRecentlyAddedMixed};

const state::FutureProvider<CategoryNames> vodCategoryNamesProvider{"vodCategoryNamesProvider", buildVodCategoryNames};

const state::FutureProvider<CategoryNames> seriesCategoryNamesProvider{"seriesCategoryNamesProvider",
                                                                       buildSeriesCategoryNames};

const state::FutureProvider<QList<MovieCategoryBelt>> movieCategoryBeltsProvider{"movieCategoryBeltsProvider",
                                                                                 buildMovieCategoryBelts};

const state::FutureProvider<QList<SeriesCategoryBelt>> seriesCategoryBeltsProvider{"seriesCategoryBeltsProvider",
                                                                                   buildSeriesCategoryBelts};

const state::Family<HomeCategoryKey, state::FutureProvider<QList<Movie>>> homeCategoryMoviesProvider{
    "homeCategoryMoviesProvider", [](const HomeCategoryKey& key) {
        // The key is captured by value because the builder runs after this function has returned,
        // when the reference may no longer be valid.
        return [key](std::shared_ptr<state::Ref> ref) { return buildHomeCategoryMovies(std::move(ref), key); };
    }};

const state::Family<HomeCategoryKey, state::FutureProvider<QList<Series>>> homeCategorySeriesProvider{
    "homeCategorySeriesProvider", [](const HomeCategoryKey& key) {
        return [key](std::shared_ptr<state::Ref> ref) { return buildHomeCategorySeries(std::move(ref), key); };
    }};

// A plain provider, since the answer comes at once from what the two lists currently hold.
const state::Provider<bool> homeNeedsFreeRailsProvider{"homeNeedsFreeRailsProvider", buildNeedsFreeRails};

} // namespace tarvo::features::home

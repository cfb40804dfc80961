/*
 * Turns the web service's trending titles into entries that can be drawn from the user's own
 * titles. buildTop10 matches them by key against the home pools, passes a few leftovers to
 * findTrendingInCatalogue, and turns to the watch history when too little is found. A look-up
 * tries the database index first and the search cells second, reading those cells without watching
 * them. Failures of the service or a look-up are absorbed so that the next stage can run, while
 * buildTop10 rethrows BuildCancelled.
 */
#include "state/home/Top10Cells.h"

#include "core/utils/Log.h"
#include "data/domain/AdultContent.h"
#include "data/domain/TitleMatch.h"
#include "data/search/SearchSummary.h"
#include "data/sources/XtreamTypes.h"
#include "state/adult/AdultCells.h"
#include "state/app/AppCells.h"
#include "state/app/RepositoryCells.h"
#include "state/app/ServiceCells.h"
#include "state/hidden/HiddenKeys.h"
#include "state/home/HomePools.h"
#include "state/home/TrendingKeys.h"
#include "state/search/CatalogueSearch.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace tarvo::state {

using namespace Qt::StringLiterals;

// The prefix keeps the two id spaces apart: series 42 gives "S42" and film 42 gives "M42", so both
// can be listed. A title that is not a series is a film, hence the unchecked movie().
QString TrendingItem::uid() const {
    if (const Series* s = series()) return u"S"_s + s->seriesId();
    return u"M"_s + movie()->streamId();
}

bool TrendingItem::hasArtwork() const {
    const std::optional<QString>& art = series() ? series()->cover() : movie()->poster();
    return art && !art->trimmed().isEmpty();
}

namespace {

// Accepts 1900 to 2099 in round brackets only: "Dune (2021)" matches, while the bare number in
// "Blade Runner 2049" stays part of the name.
const QRegularExpression& t10BracketedYear() {
    static const QRegularExpression re(u"\\((19|20)\\d\\d\\)"_s);
    return re;
}

// A search cell's value once it settled, without making the caller depend on it: its arrival
// must not start the whole trending computation (and its service request) again.
template <typename T, typename K, typename P>
QCoro::Task<std::optional<T>> t10Settled(std::shared_ptr<Ref> ref, const Family<K, P>& family, K key) {
    // A change of the cell need not mean that it has settled, so each wake-up reads the state
    // again. Cancellation is tested on each pass, which lets an abandoned build stop here.
    for (;;) {
        if (ref->cancelled()) throw BuildCancelled();
        const auto& state = ref->read(family, key);
        if (state.hasData()) {
            std::optional<T> value = *state.data;
            co_return value;
        }
        // Data is tested before the error, so a state that carries both still yields its value.
        if (state.hasError()) co_return std::nullopt;
        CellChangeAwaiter wait{ref, &ref->container().cell(family, key)};
        co_await wait;
    }
}

QString t10NameOf(const CatalogueTitle& title) {
    return std::visit([](const auto& t) { return t.name(); }, title);
}
std::optional<QString> t10CategoryOf(const CatalogueTitle& title) {
    return std::visit([](const auto& t) { return t.categoryId(); }, title);
}
std::optional<QString> t10PlaylistOf(const CatalogueTitle& title) {
    return std::visit([](const auto& t) { return t.playlistId(); }, title);
}
TrendingItem t10ItemOf(const CatalogueTitle& title) {
    if (const auto* film = std::get_if<Movie>(&title)) return TrendingItem::ofMovie(*film);
    return TrendingItem::ofSeries(std::get<Series>(title));
}

// A title without a category can only be recognised by its name.
bool t10AdultCandidate(const CatalogueTitle& title, const QSet<QString>& adultIds) {
    if (isAdultItemTitle(t10NameOf(title))) return true;
    const std::optional<QString> category = t10CategoryOf(title);
    return category && !category->isEmpty() && adultIds.contains(*category);
}

// A summary that cannot be parsed gives nullopt, so one bad row costs the caller that row and not
// the whole look-up.
std::optional<CatalogueTitle> t10DecodeIndexRow(const QString& summary, int kind, const QString& playlistId) {
    try {
        const JsonDocument doc = JsonDocument::parse(summary.toUtf8());
        if (!doc.isObject()) return std::nullopt;
        const json::JsonValue map(doc.root());
        if (kind == search::kSeriesKind) return CatalogueTitle(Series::fromJson(map).withPlaylist(playlistId));
        return CatalogueTitle(Movie::fromStream(map).withPlaylist(playlistId));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Appends the entry when it can be drawn and is not listed yet.
void t10AppendDrawable(QList<TrendingItem>& items, QSet<QString>& uids, TrendingItem item) {
    // The artwork test comes before the uid is recorded, so an entry that cannot be drawn does not
    // block a later one with the same uid. Two trending titles that lead to one film keep the
    // first position.
    if (!item.hasArtwork()) return;
    const QString uid = item.uid();
    if (uids.contains(uid)) return;
    uids.insert(uid);
    items.append(std::move(item));
}

// The first title with a key wins, so pool order decides between two copies of a film. Titles that
// yield no key are left out and cannot be matched this way.
template <typename T>
QHash<QString, T> t10ByKey(const QList<T>& titles) {
    QHash<QString, T> keyed;
    for (const T& title : titles)
        if (const std::optional<QString> key = trendingCanonKey(title.name()); key && !keyed.contains(*key))
            keyed.insert(*key, title);
    return keyed;
}

// Keeps the order of the history rows, and lists a row only when its film is in the pool passed in
// and has a poster. A failed history read gives an empty list.
QCoro::Task<QList<TrendingItem>> t10MostWatched(std::shared_ptr<Ref> ref, std::optional<QString> playlistId,
                                                QList<Movie> films) {
    QList<TrendingItem> items;
    if (!playlistId) co_return items;
    std::vector<db::MostWatchedRow> rows;
    try {
        auto history = ref->read(historyRepositoryProvider);
        auto reading = history->mostWatched(*playlistId);
        rows = co_await std::move(reading);
    } catch (const BuildCancelled&) {
        throw;
    } catch (const std::exception&) {
        rows.clear();
    }
    for (const db::MostWatchedRow& row : rows) {
        const auto film = std::find_if(films.cbegin(), films.cend(),
                                       [&row](const Movie& m) { return m.streamId() == row.contentId; });
        if (film == films.cend()) continue;
        if (film->poster() && !film->poster()->trimmed().isEmpty()) items.append(TrendingItem::ofMovie(*film));
    }
    co_return items;
}

} // namespace

// A failed search returns the same empty list as one without hits, so the caller goes on to the
// next kind.
QCoro::Task<QList<CatalogueTitle>> catalogueTitleSearch(std::shared_ptr<Ref> ref, QString query, bool series) {
    QList<CatalogueTitle> found;
    if (series) {
        auto waiting = t10Settled<QList<Series>>(ref, catalogSeriesSearchProvider, query);
        const std::optional<QList<Series>> hits = co_await std::move(waiting);
        if (hits)
            for (const Series& s : *hits) found.append(s);
    } else {
        auto waiting = t10Settled<QList<Movie>>(ref, catalogMovieSearchProvider, query);
        const std::optional<QList<Movie>> hits = co_await std::move(waiting);
        if (hits)
            for (const Movie& m : *hits) found.append(m);
    }
    co_return found;
}

// If the plain title is "Dune (2021) Part", removing the year leaves two blanks in a row, which
// simplified() folds to give "Dune Part".
QString trendingLookupQuery(const QString& title) {
    QString query = plainSearchTitle(title);
    if (const auto m = t10BracketedYear().match(query); m.hasMatch())
        query.remove(m.capturedStart(), m.capturedLength());
    return query.simplified();
}

QCoro::Task<std::optional<TrendingItem>> findTrendingInCatalogue(std::shared_ptr<Ref> ref, QString title, QString key,
                                                                 HiddenByPlaylist hiddenFilms,
                                                                 HiddenByPlaylist hiddenSeries) {
    const QString query = trendingLookupQuery(title);
    if (query.size() < 3) co_return std::nullopt;
    const QRegularExpressionMatch bracketed = t10BracketedYear().match(title);
    // The year is taken from the title as given, because the query has already lost it. The
    // capture "(2021)" becomes "2021"; without brackets the year stays empty.
    const QString year = bracketed.hasMatch() ? bracketed.captured(0).mid(1, 4) : QString();
    const QSet<QString> adultIds = adultIdsOrNone(ref->read(adultCategoryIdsProvider));
    const std::optional<QString> activeId = activePlaylistId(ref->read(activePlaylistProvider));
    const std::shared_ptr<db::AppDatabase> database = ref->read(appDatabaseProvider);

    // Without an active playlist or a database the index is passed over and the search below does
    // all the work.
    if (activeId && database) {
        const QString lower = query.toLower();
        QList<QStringList> patterns;
        // "Dune (2021)" gives the parts {"dune", "2021"} and then {"dune"}, so a row that lacks
        // the year still gets its chance. A title without a bracketed year has the second pattern
        // only.
        if (!year.isEmpty()) patterns.append(QStringList{lower, year});
        patterns.append(QStringList{lower});
        for (const QStringList& parts : patterns) {
            // Films go before series within a pattern, but the pattern is the outer loop: a series
            // found with the year beats a film found by name alone.
            for (const int kind : {int(search::kFilmKind), int(search::kSeriesKind)}) {
                QStringList rows;
                try {
                    auto querying = database->searchIndexQueryInOrder(*activeId, kind, parts, kTop10IndexRows);
                    rows = co_await std::move(querying);
                } catch (const std::exception&) {
                    // Only this kind and pattern are given up; the remaining combinations are
                    // still queried.
                    continue;
                }
                if (ref->cancelled()) throw BuildCancelled();
                const QSet<QString>& hidden =
                    (kind == search::kSeriesKind ? hiddenSeries : hiddenFilms).forPlaylist(*activeId);
                for (const QString& row : rows) {
                    const std::optional<CatalogueTitle> candidate = t10DecodeIndexRow(row, kind, *activeId);
                    if (!candidate || t10AdultCandidate(*candidate, adultIds)) continue;
                    const std::optional<QString> category = t10CategoryOf(*candidate);
                    if (category && !category->isEmpty() && hidden.contains(*category)) continue;
                    // An index row is just a candidate until its name passes the key and year
                    // test. The first one accepted ends the look-up, so row order matters.
                    if (trendingTitleMatches(t10NameOf(*candidate), key, year)) co_return t10ItemOf(*candidate);
                }
            }
        }
    }

    const TrendingTitleSearch searchTitles = ref->read(trendingTitleSearchProvider);
    try {
        for (const bool series : {false, true}) {
            auto searching = searchTitles(ref, query, series);
            const QList<CatalogueTitle> hits = co_await std::move(searching);
            const HiddenByPlaylist& hidden = series ? hiddenSeries : hiddenFilms;
            for (const CatalogueTitle& candidate : hits) {
                if (t10AdultCandidate(candidate, adultIds)) continue;
                // Each hit is tested against the hidden categories of the playlist it names,
                // unlike the index rows, which all belong to the active one.
                if (hidden.hides(t10PlaylistOf(candidate).value_or(QString()),
                                 t10CategoryOf(candidate).value_or(QString())))
                    continue;
                if (trendingTitleMatches(t10NameOf(candidate), key, year)) co_return t10ItemOf(candidate);
            }
        }
    } catch (const BuildCancelled&) {
        throw;
    } catch (const std::exception&) {
        // The failure ends this title's look-up without a match, so buildTop10 can go on to its
        // next title.
        log::caught(u"trendingCatalogueLookup");
    }
    co_return std::nullopt;
}

QCoro::Task<QList<TrendingItem>> buildTop10(std::shared_ptr<Ref> ref) {
    // The playlist list first, so a run does not ask the service once without a panel host and
    // again when the list arrives.
    auto listing = awaitData(ref, playlistsProvider);
    (void)co_await std::move(listing);
    const auto& active = ref->watch(activePlaylistProvider);
    const db::Playlist* playlist = active.value() && *active.value() ? &**active.value() : nullptr;
    // The server and id are copied out here because the playlist pointer must not be used after
    // the next co_await, during which the active playlist may change.
    const QString server = playlist ? playlist->serverUrl.value_or(QString()).trimmed() : QString();
    const std::optional<QString> playlistId = playlist ? std::optional<QString>(playlist->id) : std::nullopt;
    const HiddenByPlaylist hiddenFilms = ref->watch(hiddenByPlaylistProvider, kHiddenVodCategories);
    const HiddenByPlaylist hiddenSeries = ref->watch(hiddenByPlaylistProvider, kHiddenSeriesCategories);

    auto filming = awaitData(ref, allMoviesProvider);
    const QList<Movie> films = co_await std::move(filming);
    auto serialising = awaitData(ref, allSeriesProvider);
    const QList<Series> series = co_await std::move(serialising);
    // With both pools empty the service is not asked at all.
    if (films.isEmpty() && series.isEmpty()) co_return QList<TrendingItem>{};
    const std::optional<QString> host = server.isEmpty() ? std::nullopt : std::optional<QString>(tvHost(server));

    try {
        const QHash<QString, Movie> filmByKey = t10ByKey(films);
        const QHash<QString, Series> seriesByKey = t10ByKey(series);
        // The request names the panel and nothing about the device.
        const std::shared_ptr<tarvonet::TarvonetApi> service = ref->read(tarvonetApiProvider);
        auto asking = service->topTitles(host);
        const QStringList titles = co_await std::move(asking);
        // The build may have been dropped while the request ran; stopping here avoids the look-ups
        // below.
        if (ref->cancelled()) throw BuildCancelled();

        QList<TrendingItem> items;
        QSet<QString> uids;
        QStringList unmatched;
        for (const QString& title : titles) {
            const std::optional<QString> key = trendingCanonKey(title);
            if (!key) continue;
            // A film wins over a series with the same key. A match without artwork is dropped for
            // good: it does not join the unmatched titles.
            if (const auto film = filmByKey.constFind(*key); film != filmByKey.cend())
                t10AppendDrawable(items, uids, TrendingItem::ofMovie(*film));
            else if (const auto show = seriesByKey.constFind(*key); show != seriesByKey.cend())
                t10AppendDrawable(items, uids, TrendingItem::ofSeries(*show));
            else unmatched.append(title);
        }
        // The limit counts titles tried, not titles found: of 20 unmatched ones the first 12 are
        // looked up, fewer if the list reaches 30 entries. What they yield is appended after all
        // direct matches, so the service's order holds only within each group.
        for (const QString& title : unmatched.mid(0, kTop10LookedUp)) {
            if (items.size() >= kTop10Cap) break;
            const std::optional<QString> key = trendingCanonKey(title);
            if (!key) continue;
            auto finding = findTrendingInCatalogue(ref, title, *key, hiddenFilms, hiddenSeries);
            if (std::optional<TrendingItem> found = co_await std::move(finding))
                t10AppendDrawable(items, uids, std::move(*found));
        }
        // With two entries both are discarded and the most-watched films replace them; with three
        // they are returned as they are. Direct matches alone can exceed the cap, so 35 entries
        // are cut to 30 here.
        if (items.size() >= kTop10Enough) co_return items.mid(0, kTop10Cap);
    } catch (const BuildCancelled&) {
        throw;
    } catch (const std::exception&) {
        log::caught(u"top10");
    }
    // Reached both after a failure and after too few matches, so a service that does not answer
    // can still leave a filled list.
    auto falling = t10MostWatched(ref, playlistId, films);
    co_return co_await std::move(falling);
}

} // namespace tarvo::state

namespace tarvo::state {

// findTrendingInCatalogue gets its search through this cell, so another search with the same
// signature can take its place without a change there.
const Provider<TrendingTitleSearch> trendingTitleSearchProvider{
    "trendingTitleSearchProvider", [](Ref&) -> TrendingTitleSearch { return catalogueTitleSearch; }};

const FutureProvider<QList<TrendingItem>> top10Provider{"top10Provider", buildTop10};

} // namespace tarvo::state

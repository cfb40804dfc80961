#pragma once

// Global search: the typed text becomes three lists of hits (channels, films, series) over the
// playlists of the search scope. Each kind is read from the local search index first; playlists
// whose index is not complete are scanned category by category within a time budget. Hidden
// items go, adult items are dropped (or marked while adult content is visible) with each
// playlist judged by its own adult category ids, and every kind is capped at 200 hits.
//
// The lookup engine here (index hits, category scan, per-line adult test) also serves the
// catalogue searches of the Movies, Series and Live lists.

#include "data/domain/AdultContent.h"
#include "data/models/LiveChannel.h"
#include "data/models/Movie.h"
#include "data/models/Series.h"
#include "data/sources/ProviderGuard.h"
#include "state/cells/Cell.h"
#include "state/hidden/HiddenContent.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <variant>

namespace tarvo {
class ContentRepository;
}

namespace tarvo::state {

enum class SearchKind { live, movie, series };
using SearchKinds = std::set<SearchKind>;

inline constexpr int kSearchHitCap = 200;
inline constexpr int kScanBatch = 10;
inline constexpr qint64 kScanBudgetMs = 8'000;
inline constexpr qint64 kOtherLineAdultWaitMs = 8'000;

struct SearchResult {
    SearchKind kind{SearchKind::live};
    QString id;
    QString title;
    std::optional<QString> image;
    std::optional<QString> year;
    // One decimal ("7.5", "8.0"), only for a rating above 0.
    std::optional<QString> rating;
    bool adult{false};
    std::variant<LiveChannel, Movie, Series> source;
};

struct SearchResults {
    QList<SearchResult> live;
    QList<SearchResult> movies;
    QList<SearchResult> series;
    SearchKinds failed;
    SearchKinds capped;

    [[nodiscard]] qsizetype total() const { return live.size() + movies.size() + series.size(); }
    [[nodiscard]] bool isEmpty() const { return total() == 0; }
    [[nodiscard]] bool incomplete() const { return !failed.empty(); }
    [[nodiscard]] SearchResults markFailed(const SearchKinds& kinds) const;
    [[nodiscard]] SearchResults markCapped(const SearchKinds& kinds) const;
    [[nodiscard]] const QList<SearchResult>& of(SearchKind kind) const;
};

// How a count reads on a chip or a section header: "—" for a failed kind, the count followed by
// "+" when the kind is capped and has hits.
[[nodiscard]] QString searchCountLabel(qsizetype count, bool capped, bool failed);

// Another playlist's adult category ids by playlist id; none when they could not be read.
using OtherLinesAdultIds = QHash<QString, std::optional<QSet<QString>>>;

// Whether a category is adult on the item's own playlist (its line): another line's own set
// decides, and a line whose set is missing counts every categorised item as adult; the active
// playlist (and an item without a playlist) goes by `ownAdultIds`.
[[nodiscard]] bool isAdultCategoryOnLine(const std::optional<QString>& categoryId,
                                         const std::optional<QString>& playlistId, const QSet<QString>& ownAdultIds,
                                         const std::optional<QString>& activePlaylistId,
                                         const std::optional<OtherLinesAdultIds>& otherLines);

// The items without those titled adult or filed in a category adult on their line, in order.
template <typename T, typename NameOf, typename CategoryOf, typename PlaylistOf>
[[nodiscard]] QList<T> dropAdultOnOwnLine(const QList<T>& items, const QSet<QString>& ownAdultIds,
                                          const std::optional<QString>& activePlaylistId, NameOf&& nameOf,
                                          CategoryOf&& categoryOf, PlaylistOf&& playlistOf,
                                          const std::optional<OtherLinesAdultIds>& otherLines);

struct SearchAllInput {
    QString query;
    QList<LiveChannel> channels;
    QList<Movie> films;
    QList<Series> series;
    bool hideAdult{true};
    std::optional<QString> activePlaylistId;
    QSet<QString> ownAdultIds;
    std::optional<OtherLinesAdultIds> otherLines;
};

// Matching, the adult test and the caps over lists already read; no failed kinds.
[[nodiscard]] SearchResults searchAll(const SearchAllInput& input);

// Whether a lower-cased name matches the lower-cased query: containment, or a title filed under
// a brand tag the query names.
class SearchMatcher {
public:
    explicit SearchMatcher(const QString& query);
    [[nodiscard]] bool matches(const QString& name) const;
    [[nodiscard]] const QString& query() const { return m_query; }

private:
    QString m_query;
    std::function<bool(const QString&)> m_alias;
};

// What a category scan covered.
struct ScanReport {
    int covered{0};
    int total{0};
    bool truncated{false};
};

// Fetches one category's items; none when the category gave nothing to take. A failure counts
// as an empty category.
template <typename T>
using ScanFetch = std::function<QCoro::Task<std::optional<QList<T>>>(QString categoryId, RequestContext context)>;

// Walks the categories in batches of ten fetched together, within `budgetMs` of the clock,
// keeping items whose names match until 200 are found. Every fetch runs under `cancel`, which
// is cancelled when the scan ends. A scan cut short logs one "SEARCHSCAN truncated" line.
template <typename T>
[[nodiscard]] QCoro::Task<QList<T>> scanCategories(QStringList categoryIds, ScanFetch<T> fetch, QString query,
                                                   std::shared_ptr<RequestCancel> cancel,
                                                   qint64 budgetMs = kScanBudgetMs,
                                                   std::shared_ptr<ScanReport> report = {});

// ---- cells ----

// The search screen's text, always trimmed.
extern const StateProvider<QString> searchQueryProvider;

// The category scan's budget (tests shorten it).
extern const Provider<qint64> searchScanBudgetProvider;

QCoro::Task<QList<LiveChannel>> buildSearchLive(std::shared_ptr<Ref> ref);
QCoro::Task<QList<Movie>> buildSearchMovies(std::shared_ptr<Ref> ref);
QCoro::Task<QList<Series>> buildSearchSeries(std::shared_ptr<Ref> ref);
QCoro::Task<SearchResults> buildSearchResults(std::shared_ptr<Ref> ref);

// The candidates of each kind for the current text, before the hidden and adult filters.
extern const FutureProvider<QList<LiveChannel>> searchLiveProvider;
extern const FutureProvider<QList<Movie>> searchMoviesProvider;
extern const FutureProvider<QList<Series>> searchSeriesProvider;

// The hits of the current text; an error only when nothing was found and a kind failed.
extern const FutureProvider<SearchResults> searchResultsProvider;

// ---- the lookup engine, shared with the catalogue searches ----

template <typename T>
struct IndexHits {
    // None when no playlist of the scope had a complete index (or the lookup failed).
    std::optional<QList<T>> hits;
    // The playlists of the scope without a complete index (their builds were started).
    QStringList incomplete;
};

// The index rows of `kind` whose names match, per playlist of the scope (the search scope when
// none is given), each item bound to its playlist.
template <typename T>
[[nodiscard]] QCoro::Task<IndexHits<T>> indexHits(std::shared_ptr<Ref> ref, QString query,
                                                  std::optional<QStringList> scopeIds = std::nullopt);

// The films or series of the playlists whose names match: index hits first, then (when allowed)
// category scans of the playlists without a complete index. Errors of one playlist skip it.
template <typename T>
[[nodiscard]] QCoro::Task<QList<T>> vodInScope(std::shared_ptr<Ref> ref, QString text, QStringList playlistIds,
                                               bool allowNetworkScan = true);

// The active playlist's channels whose lower-cased names contain the text (no brand aliases, no
// divider rows), the first 200 of its full list; on a low-memory device a category scan instead.
[[nodiscard]] QCoro::Task<QList<LiveChannel>> activeChannelsMatching(std::shared_ptr<Ref> ref,
                                                                     std::shared_ptr<ContentRepository> active,
                                                                     QString text);

// One kind's hidden ids of every playlist; empty when they cannot be read.
[[nodiscard]] HiddenByPlaylist hiddenListOrNone(Ref& ref, const QString& key);
// The line of an item: its own playlist id, else the active playlist's.
[[nodiscard]] QString lineOf(const std::optional<QString>& playlistId, const std::optional<QString>& activeId);
// The films or series whose category is hidden on their line left out, in order.
template <typename T>
[[nodiscard]] QList<T> withoutHiddenOnLine(const QList<T>& items, const HiddenByPlaylist& hidden,
                                           const std::optional<QString>& activeId);

// Starts watching the adult category ids of every other scope playlist (the VOD ones with
// `vodOnly`); a late set rebuilds the calling cell. Call while the cell builds.
[[nodiscard]] QStringList watchOtherLinesAdultIds(Ref& ref, const QStringList& scopeIds,
                                                  const std::optional<QString>& activePlaylistId, bool vodOnly = false);
// Each watched line's set, waited for at most 8 s (all lines together); none for a line that
// failed or did not answer in time.
[[nodiscard]] QCoro::Task<OtherLinesAdultIds> awaitOtherLinesAdultIds(std::shared_ptr<Ref> ref, QStringList lines,
                                                                      bool vodOnly = false);

// ---- templates ----

template <typename T, typename NameOf, typename CategoryOf, typename PlaylistOf>
QList<T> dropAdultOnOwnLine(const QList<T>& items, const QSet<QString>& ownAdultIds,
                            const std::optional<QString>& activePlaylistId, NameOf&& nameOf, CategoryOf&& categoryOf,
                            PlaylistOf&& playlistOf, const std::optional<OtherLinesAdultIds>& otherLines) {
    QList<T> kept;
    kept.reserve(items.size());
    for (const T& item : items) {
        if (isAdultItemTitle(nameOf(item))) continue;
        if (isAdultCategoryOnLine(categoryOf(item), playlistOf(item), ownAdultIds, activePlaylistId, otherLines))
            continue;
        kept.append(item);
    }
    return kept;
}

} // namespace tarvo::state

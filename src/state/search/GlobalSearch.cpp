/*
 * Finds live channels, films and series for the typed query and publishes them as one
 * SearchResults. Three corpus cells gather raw matches, first from the database index through
 * indexHits, then where needed by walking provider categories through scanCategories.
 * buildSearchResults awaits the three in turn, removes hidden items, collects the adult category
 * ids of the lines in scope and lets searchAll do the final matching and capping. Items without a
 * playlist id count as belonging to the active playlist, so hits taken from another line must be
 * stamped with its id before they reach the filters.
 */
#include "state/search/GlobalSearch.h"

#include "core/Artwork.h"
#include "core/DeviceFacts.h"
#include "core/utils/Clock.h"
#include "core/utils/Log.h"
#include "data/database/AppDatabase.h"
#include "data/domain/LiveLists.h"
#include "data/domain/TitleMatch.h"
#include "data/repositories/ContentRepository.h"
#include "data/search/SearchIndexReadiness.h"
#include "data/search/SearchSummary.h"
#include "data/sources/Completion.h"
#include "data/sources/XtreamTypes.h"
#include "state/adult/AdultCells.h"
#include "state/app/AppCells.h"
#include "state/app/ContentCells.h"
#include "state/hidden/HiddenContent.h"
#include "state/hidden/HiddenKeys.h"
#include "state/live/LiveCells.h"
#include "state/scope/Scopes.h"
#include "state/search/SearchIndexCells.h"

#include <QPointer>

#include <algorithm>
#include <vector>

namespace tarvo::state {

namespace {

// These overloads give the shared templates one way to reach a title, so scanCategories can match
// any of the three kinds without a branch.
QString gsNameOf(const LiveChannel& channel) { return channel.name(); }
QString gsNameOf(const Movie& film) { return film.name(); }
QString gsNameOf(const Series& series) { return series.name(); }

// A missing, zero, negative or NaN rating yields no text, because the test asks whether the value
// is greater than zero and negates that. Otherwise one decimal is kept: 7.86 becomes "7.9".
std::optional<QString> gsRatingText(const std::optional<double>& rating) {
    if (!rating || !(*rating > 0)) return std::nullopt;
    return QString::number(*rating, 'f', 1);
}

// What differs between the three kinds in a lookup.
template <typename T>
struct GsKind;

// The static functions are coroutines that take the repository pointer by value, so the coroutine
// frame holds a share of it and the repository outlives the wait. A new kind needs all four
// members, since indexHits and the scan code use them by name.
template <>
struct GsKind<LiveChannel> {
    static constexpr int kIndexKind = search::kLiveKind;
    static LiveChannel fromSummary(json::JsonValue v) { return LiveChannel::fromJson(v); }
    static QCoro::Task<QList<Category>> categories(std::shared_ptr<ContentRepository> repo) {
        auto loading = repo->liveCategories();
        co_return co_await std::move(loading);
    }
    static QCoro::Task<QList<LiveChannel>> items(std::shared_ptr<ContentRepository> repo, ListOptions options) {
        auto loading = repo->liveStreams(std::move(options));
        co_return co_await std::move(loading);
    }
};

template <>
struct GsKind<Movie> {
    static constexpr int kIndexKind = search::kFilmKind;
    static Movie fromSummary(json::JsonValue v) { return Movie::fromStream(v); }
    static QCoro::Task<QList<Category>> categories(std::shared_ptr<ContentRepository> repo) {
        auto loading = repo->vodCategories();
        co_return co_await std::move(loading);
    }
    static QCoro::Task<QList<Movie>> items(std::shared_ptr<ContentRepository> repo, ListOptions options) {
        auto loading = repo->vodStreams(std::move(options));
        co_return co_await std::move(loading);
    }
};

template <>
struct GsKind<Series> {
    static constexpr int kIndexKind = search::kSeriesKind;
    static Series fromSummary(json::JsonValue v) { return Series::fromJson(v); }
    static QCoro::Task<QList<Category>> categories(std::shared_ptr<ContentRepository> repo) {
        auto loading = repo->seriesCategories();
        co_return co_await std::move(loading);
    }
    static QCoro::Task<QList<Series>> items(std::shared_ptr<ContentRepository> repo, ListOptions options) {
        auto loading = repo->series(std::move(options));
        co_return co_await std::move(loading);
    }
};

// Fetches one category and returns it as an engaged optional. A failed load is not turned into
// nullopt here: the exception travels to gsFillSlot, which decides what it means for the scan.
template <typename T>
QCoro::Task<std::optional<QList<T>>> gsFetchCategory(std::shared_ptr<ContentRepository> repo, QString categoryId,
                                                     RequestContext context) {
    ListOptions options;
    options.categoryId = categoryId;
    // Asked anew for each category, so a provider that stops answering halfway through a scan has
    // its later categories read from the saved copy.
    options.savedOnly = repo->providerNotAnswering();
    options.cancelled = context.cancelled;
    auto loading = GsKind<T>::items(repo, std::move(options));
    std::optional<QList<T>> out = co_await std::move(loading);
    co_return out;
}

// One category of the repository, read from its saved copy only while the provider does not answer.
template <typename T>
ScanFetch<T> gsCategoryFetch(std::shared_ptr<ContentRepository> repo) {
    return [repo](QString categoryId, RequestContext context) {
        return gsFetchCategory<T>(repo, std::move(categoryId), std::move(context));
    };
}

// Overwrites the playlist id on each item. Without it lineOf would assign hits from another line
// to the active one, and the hidden and adult checks would use the wrong lists.
template <typename T>
QList<T> gsStamped(QList<T> items, const QString& playlistId) {
    for (T& item : items) item = item.withPlaylist(playlistId);
    return items;
}

// Keeps the order of the categories, which decides the order of the scan and so which hits get in
// before the cap.
QStringList gsIdsOf(const QList<Category>& categories) {
    QStringList ids;
    ids.reserve(categories.size());
    for (const Category& c : categories) ids.append(c.categoryId());
    return ids;
}

// A cancel handle that the calling cell's disposal cancels.
std::shared_ptr<RequestCancel> gsCancelWithBuild(Ref& ref) {
    auto cancel = std::make_shared<RequestCancel>();
    // The lambda holds its own share of the handle, so it stays valid even if the scan has ended
    // by the time the cell is disposed.
    ref.onDispose([cancel] { cancel->cancel(); });
    return cancel;
}

// State shared by the fetches of one batch, the timer and the waiting scan. A slot that is still
// nullopt has delivered nothing, while an empty list is an answer. pending starts at the full
// batch size, so fetches that finish at once cannot bring it to zero before the last one has
// started.
template <typename T>
struct GsBatch {
    explicit GsBatch(int n) : lists(static_cast<size_t>(n)), pending(n) {}
    std::vector<std::optional<QList<T>>> lists;
    int pending;
    Completion<bool> finished;
};

// Runs detached from the scan: the task object is dropped, and the shared batch keeps the slots
// alive if the answer arrives after the scan has returned.
template <typename T>
QCoro::Task<> gsFillSlot(std::shared_ptr<GsBatch<T>> batch, size_t slot,
                         QCoro::Task<std::optional<QList<T>>> fetching) {
    try {
        std::optional<QList<T>> items = co_await std::move(fetching);
        if (items) batch->lists[slot] = std::move(*items);
    } catch (...) {
        // A failed category becomes an empty list, so it counts as covered and one bad category
        // does not end the whole scan.
        batch->lists[slot] = QList<T>{};
    }
    // This has to come after the slot is written and on the failure path too, otherwise the scan
    // would read an unfilled slot or wait until its timer runs out.
    if (--batch->pending == 0) batch->finished.resolve(true);
}

QString gsCountText(qsizetype n) { return QString::number(n); }

template <typename T>
struct GsCorpus {
    QList<T> items;
    std::exception_ptr error;
};

// Turns a failed corpus into a value, so buildSearchResults can go on with the other kinds.
// BuildCancelled still passes through, because a cancelled build must stop and not look like a
// failed kind. The provider is held by reference across the wait, so it must outlive the call; the
// callers pass namespace-level constants.
template <typename T, typename P>
QCoro::Task<GsCorpus<T>> gsCorpusOf(std::shared_ptr<Ref> ref, const P& provider) {
    GsCorpus<T> out;
    try {
        auto waiting = awaitData(ref, provider);
        out.items = co_await std::move(waiting);
    } catch (const BuildCancelled&) {
        throw;
    } catch (...) {
        out.error = std::current_exception();
    }
    co_return out;
}

} // namespace

// ---- values ----

HiddenByPlaylist hiddenListOrNone(Ref& ref, const QString& key) {
    // A list that cannot be read counts as empty, so the search still works but hides nothing from
    // that list. Cancellation is passed on and not logged as an error.
    try {
        return ref.watch(hiddenByPlaylistProvider, key);
    } catch (const BuildCancelled&) {
        throw;
    } catch (...) {
        log::caught(u"searchHiddenList");
        return {};
    }
}

// An empty playlist id is treated like a missing one. With active "a", an item without an id
// belongs to "a" and an item marked "b" to "b"; with neither id the result is an empty string.
QString lineOf(const std::optional<QString>& playlistId, const std::optional<QString>& activeId) {
    if (playlistId && !playlistId->isEmpty()) return *playlistId;
    return activeId.value_or(QString());
}

// An item without a category id cannot be hidden by category. The lookup goes by line first, so
// equal category ids on two playlists do not hide each other's items.
bool gsHiddenIn(const HiddenByPlaylist& hidden, const QString& line, const std::optional<QString>& id) {
    return id && !id->isEmpty() && hidden.forPlaylist(line).contains(*id);
}

// Keeps the order of the items. The template body lives in this source file, so other source files
// can link only against the instantiations listed below it; a further item type needs its own line
// there.
template <typename T>
QList<T> withoutHiddenOnLine(const QList<T>& items, const HiddenByPlaylist& hidden,
                             const std::optional<QString>& activeId) {
    QList<T> kept;
    kept.reserve(items.size());
    for (const T& item : items)
        if (!gsHiddenIn(hidden, lineOf(item.playlistId(), activeId), item.categoryId())) kept.append(item);
    return kept;
}

template QList<Movie> withoutHiddenOnLine<Movie>(const QList<Movie>&, const HiddenByPlaylist&,
                                                 const std::optional<QString>&);
template QList<Series> withoutHiddenOnLine<Series>(const QList<Series>&, const HiddenByPlaylist&,
                                                   const std::optional<QString>&);

// Replaces the set of failed kinds, while markCapped adds to the capped ones. That difference
// matters because searchAll has already entered the kinds it cut short, and those must survive.
SearchResults SearchResults::markFailed(const SearchKinds& kinds) const {
    if (kinds.empty()) return *this;
    SearchResults copy = *this;
    copy.failed = kinds;
    return copy;
}

SearchResults SearchResults::markCapped(const SearchKinds& kinds) const {
    if (kinds.empty()) return *this;
    SearchResults copy = *this;
    copy.capped.insert(kinds.begin(), kinds.end());
    return copy;
}

// Series is reached through the break, which leaves a return after the switch for the compiler's
// sake and for values outside the enum.
const QList<SearchResult>& SearchResults::of(SearchKind kind) const {
    switch (kind) {
    case SearchKind::live: return live;
    case SearchKind::movie: return movies;
    case SearchKind::series: break;
    }
    return series;
}

// Failure wins over any count and shows a dash. Otherwise a capped 40 reads "40+", and a capped 0
// stays "0" because a plus sign after nothing found would say little.
QString searchCountLabel(qsizetype count, bool capped, bool failed) {
    if (failed) return QStringLiteral("\u2014");
    return capped && count > 0 ? gsCountText(count) + QLatin1Char('+') : gsCountText(count);
}

// Decides by the line the item belongs to, as category ids mean something only within one
// playlist. With active "a" and otherLines given, an item from "b" is checked against the ids of
// "b"; if "b" is absent or its ids are unknown, the item counts as adult. Without otherLines,
// ownAdultIds is used whatever the line. No category id means not adult by category.
bool isAdultCategoryOnLine(const std::optional<QString>& categoryId, const std::optional<QString>& playlistId,
                           const QSet<QString>& ownAdultIds, const std::optional<QString>& activePlaylistId,
                           const std::optional<OtherLinesAdultIds>& otherLines) {
    if (!categoryId || categoryId->isEmpty()) return false;
    const QString line = lineOf(playlistId, activePlaylistId);
    if (otherLines && line != activePlaylistId.value_or(QString())) {
        const auto it = otherLines->constFind(line);
        // A line whose ids are not known cannot tell its adult categories apart.
        if (it == otherLines->constEnd() || !it.value()) return true;
        return it.value()->contains(*categoryId);
    }
    return ownAdultIds.contains(*categoryId);
}

// The alias matcher is built from the finished m_query. Members are initialised in the order of
// their declaration, so m_query has to stay declared ahead of m_alias.
SearchMatcher::SearchMatcher(const QString& query)
    : m_query(query.trimmed().toLower()), m_alias(brandAliasMatcher(m_query)) {}

// An empty query is contained in any name and would match everything, so callers must turn empty
// queries away first, as searchAll, vodInScope and buildSearchLive do.
bool SearchMatcher::matches(const QString& name) const {
    const QString lower = name.toLower();
    return lower.contains(m_query) || m_alias(lower);
}

// Works on lists already in memory and waits for nothing. The corpora are matched again here,
// which puts index rows, scanned items and full channel lists through the same test.
SearchResults searchAll(const SearchAllInput& input) {
    const SearchMatcher matcher(input.query);
    SearchResults out;
    if (matcher.query().isEmpty()) return out;
    const auto adultCategory = [&](const std::optional<QString>& categoryId, const std::optional<QString>& playlistId) {
        return isAdultCategoryOnLine(categoryId, playlistId, input.ownAdultIds, input.activePlaylistId,
                                     input.otherLines);
    };
    for (const LiveChannel& channel : input.channels) {
        const QString name = channel.name();
        if (!matcher.matches(name) || isChannelDividerName(name)) continue;
        // A channel has three ways to be adult: its own flag, its title or its category. Films and
        // series below are judged by title and category alone.
        const bool adult = channel.isAdult() || isAdultItemTitle(name) ||
                           adultCategory(channel.categoryId(), channel.playlistId());
        if (adult && input.hideAdult) continue;
        out.live.append(
            {SearchKind::live, channel.streamId(), name, channel.icon(), std::nullopt, std::nullopt, adult, channel});
        // Tested after the adult and divider checks, so dropped items use up no places. Reaching
        // the cap marks the kind as capped even if no further match would have followed.
        if (out.live.size() >= kSearchHitCap) {
            out.capped.insert(SearchKind::live);
            break;
        }
    }
    // Shared pass for films and series, which differ in the id and the image they use. The break
    // leaves only this pass, so a capped film list does not keep series from being searched.
    const auto vodPass = [&](const auto& items, SearchKind kind, QList<SearchResult>& into, auto idOf, auto imageOf) {
        for (const auto& item : items) {
            const QString& name = item.name();
            if (!matcher.matches(name)) continue;
            const bool adult = isAdultItemTitle(name) || adultCategory(item.categoryId(), item.playlistId());
            if (adult && input.hideAdult) continue;
            into.append({kind, idOf(item), name, imageOf(item), item.year(), gsRatingText(item.rating()), adult, item});
            if (into.size() >= kSearchHitCap) {
                out.capped.insert(kind);
                break;
            }
        }
    };
    vodPass(
        input.films, SearchKind::movie, out.movies, [](const Movie& m) { return m.streamId(); },
        [](const Movie& m) { return m.poster(); });
    vodPass(
        input.series, SearchKind::series, out.series, [](const Series& s) { return s.seriesId(); },
        [](const Series& s) { return s.cover(); });
    return out;
}

// ---- category scan ----

template <typename T>
QCoro::Task<QList<T>> scanCategories(QStringList categoryIds, ScanFetch<T> fetch, QString query,
                                     std::shared_ptr<RequestCancel> cancel, qint64 budgetMs,
                                     std::shared_ptr<ScanReport> report) {
    // Both handles may be null; fresh ones are made so the rest can use them without checks.
    if (!cancel) cancel = std::make_shared<RequestCancel>();
    if (!report) report = std::make_shared<ScanReport>();
    // Cancels on each way out, including exceptions and a complete scan, so fetches still running
    // learn that nobody waits. The handle is spent afterwards: a further scan needs a new one.
    struct CancelOnExit {
        std::shared_ptr<RequestCancel> handle;
        ~CancelOnExit() { handle->cancel(); }
    } cancelOnExit{cancel};

    const SearchMatcher matcher(query);
    const qsizetype n = categoryIds.size();
    report->total = static_cast<int>(n);
    const qint64 started = Clock::instance().monotonicMs();
    // One deadline covers the whole scan, not each batch. The clock is monotonic, so a change of
    // the system time cannot stretch or shorten the budget.
    const qint64 deadline = started + budgetMs;
    QList<T> hits;
    // Adds the matching items of one list; true once the cap is reached.
    const auto take = [&](const QList<T>& items) {
        for (const T& item : items) {
            if (!matcher.matches(gsNameOf(item))) continue;
            hits.append(item);
            if (hits.size() >= kSearchHitCap) return true;
        }
        return false;
    };
    // Marks a scan stopped by time. A scan that stops at the hit cap does not come through here
    // and leaves truncated as it was.
    const auto cut = [&](int covered) {
        report->covered = covered;
        report->truncated = true;
    };
    const RequestContext context = RequestCancel::guard(cancel);
    // Batches run one after another with at most kScanBatch fetches started in each. An empty
    // category list skips the loop and reports 0 covered.
    for (qsizetype i = 0; i < n; i += kScanBatch) {
        const qint64 now = Clock::instance().monotonicMs();
        if (now > deadline) {
            log::line(u"SEARCHSCAN", QStringLiteral("truncated (between batches): covered %1/%2 cats in %3ms, %4 hits")
                                         .arg(i)
                                         .arg(n)
                                         .arg(now - started)
                                         .arg(hits.size()));
            cut(static_cast<int>(i));
            co_return hits;
        }
        const qint64 remaining = deadline - now;
        // After the test above this is true only when now equals the deadline: 0 ms are left, so
        // no further batch is started.
        if (remaining <= 0) {
            log::line(
                u"SEARCHSCAN",
                QStringLiteral("truncated (budget spent): covered %1/%2 cats, %3 hits").arg(i).arg(n).arg(hits.size()));
            cut(static_cast<int>(i));
            co_return hits;
        }
        const QStringList batchIds = categoryIds.mid(i, kScanBatch);
        auto batch = std::make_shared<GsBatch<T>>(static_cast<int>(batchIds.size()));
        // Each fetch starts without being awaited, which lets them overlap. Their results meet in
        // the batch, at the slot matching the category's position.
        for (qsizetype j = 0; j < batchIds.size(); ++j)
            (void)gsFillSlot<T>(batch, static_cast<size_t>(j), fetch(batchIds[j], context));
        // Ends the wait with false once the remaining time is used up, even if a provider does not
        // answer at all. It holds its own share of the batch and is cancelled as soon as the wait
        // is over.
        const Clock::TimerId timer = Clock::instance().callLater(remaining, nullptr,
                                                                 [batch] { batch->finished.resolve(false); });
        auto waiting = batch->finished.wait();
        const bool allDone = co_await std::move(waiting);
        Clock::instance().cancel(timer);
        int set = 0;
        bool full = false;
        // Slots are read in category order, not in order of arrival, so slow answers do not
        // reshuffle the hits. Counting goes on after the cap is reached, so the covered figure
        // stays right if the batch was cut off.
        for (const auto& slot : batch->lists) {
            if (!slot) continue;
            ++set;
            if (!full) full = take(*slot);
        }
        // Hits that arrived before the timeout are kept. With i = 20 and 3 filled slots, covered
        // is 23; it is a count, and the filled slots need not be the first three of the batch.
        if (!allDone) {
            const qsizetype covered = i + set;
            log::line(u"SEARCHSCAN",
                      QStringLiteral("truncated (budget spent mid-batch): kept %1/%2 of the last batch, covered %3/%4 "
                                     "cats, %5 hits")
                          .arg(set)
                          .arg(batchIds.size())
                          .arg(covered)
                          .arg(n)
                          .arg(hits.size()));
            cut(static_cast<int>(covered));
            co_return hits;
        }
        report->covered = static_cast<int>(i + batchIds.size());
        // The cap ends the scan early without marking it truncated, so covered may be below total
        // here.
        if (full) co_return hits;
    }
    report->covered = static_cast<int>(n);
    co_return hits;
}

template QCoro::Task<QList<LiveChannel>> scanCategories<LiveChannel>(QStringList, ScanFetch<LiveChannel>, QString,
                                                                     std::shared_ptr<RequestCancel>, qint64,
                                                                     std::shared_ptr<ScanReport>);
template QCoro::Task<QList<Movie>> scanCategories<Movie>(QStringList, ScanFetch<Movie>, QString,
                                                         std::shared_ptr<RequestCancel>, qint64,
                                                         std::shared_ptr<ScanReport>);
template QCoro::Task<QList<Series>> scanCategories<Series>(QStringList, ScanFetch<Series>, QString,
                                                           std::shared_ptr<RequestCancel>, qint64,
                                                           std::shared_ptr<ScanReport>);

// ---- index lookup ----

template <typename T>
QCoro::Task<IndexHits<T>> indexHits(std::shared_ptr<Ref> ref, QString query, std::optional<QStringList> scopeIds) {
    // Absent hits mean the index gave no answer: no scope, database or text, no complete index, or
    // an error. Present but empty hits mean it was asked and found nothing. Callers rely on this
    // difference to choose between scanning and accepting the result.
    IndexHits<T> out;
    const QStringList scope = scopeIds ? *scopeIds : ref->watch(searchScopeIdsProvider);
    const std::shared_ptr<db::AppDatabase> database = ref->read(appDatabaseProvider);
    const QString text = query.trimmed().toLower();
    if (scope.isEmpty() || !database || text.isEmpty()) co_return out;
    // The container may be destroyed while the coroutine waits on the database, so it is held
    // weakly and tested before use.
    QPointer<Container> container(&ref->container());
    QStringList patterns = searchAliasPatterns(text);
    // For films and series on a low-memory device, alias patterns that look high-resolution are
    // removed before the query; live lookups keep all of theirs.
    if (GsKind<T>::kIndexKind != search::kLiveKind && DeviceTier::isLowRam())
        patterns.removeIf([](const QString& p) { return looksHighRes(p); });
    try {
        bool anyComplete = false;
        QList<T> hits;
        for (const QString& id : scope) {
            auto checking = search::searchIndexCompleteEver(*database, id);
            const bool complete = co_await std::move(checking);
            // A playlist without a complete index is listed for the caller and skipped, so one
            // unfinished index does not block the answers of the others.
            if (!complete) {
                if (container) ensureSearchIndexFor(*container, id);
                out.incomplete.append(id);
                continue;
            }
            anyComplete = true;
            auto querying = database->searchIndexQuery(id, GsKind<T>::kIndexKind, text, patterns);
            const QStringList rows = co_await std::move(querying);
            for (const QString& row : rows) {
                try {
                    const JsonDocument doc = JsonDocument::parse(row.toUtf8());
                    if (!doc.isObject()) continue;
                    T item = GsKind<T>::fromSummary(json::JsonValue(doc.root()));
                    // A row without a playlist id gets the id whose index it came from; otherwise
                    // it would later be taken for an item of the active playlist.
                    if (!item.playlistId() || item.playlistId()->isEmpty()) item = item.withPlaylist(id);
                    hits.append(std::move(item));
                } catch (...) {
                    // A row that does not decode is left out.
                }
            }
        }
        // Without this condition a scope with no complete index would return an empty list, which
        // callers would take for a real "nothing found" and skip the scan.
        if (anyComplete) out.hits = std::move(hits);
    } catch (const BuildCancelled&) {
        throw;
    } catch (...) {
        log::caught(u"searchIndexHits");
        // Absent hits make vodInScope scan the entire scope. The incomplete list cannot be relied
        // on at this point, as the error may have struck before all ids were checked.
        out.hits.reset();
    }
    co_return out;
}

template QCoro::Task<IndexHits<LiveChannel>> indexHits<LiveChannel>(std::shared_ptr<Ref>, QString,
                                                                    std::optional<QStringList>);
template QCoro::Task<IndexHits<Movie>> indexHits<Movie>(std::shared_ptr<Ref>, QString, std::optional<QStringList>);
template QCoro::Task<IndexHits<Series>> indexHits<Series>(std::shared_ptr<Ref>, QString, std::optional<QStringList>);

// Demo mode without a playlist: the demo catalogue has no index and no playlist id, and scanning
// it asks nobody (its lists are built in), so it is scanned whatever the caller allows.
template <typename T>
QCoro::Task<QList<T>> withoutPlaylistMatches(std::shared_ptr<Ref> ref, QString query) {
    auto sourcing = catalogueWithoutPlaylist(ref);
    const std::shared_ptr<ContentRepository> repo = co_await std::move(sourcing);
    // No repository gives an empty result, not an error.
    if (!repo) co_return QList<T>{};
    auto listing = GsKind<T>::categories(repo);
    const QList<Category> categories = co_await std::move(listing);
    auto scanning = scanCategories<T>(gsIdsOf(categories), gsCategoryFetch<T>(repo), query, gsCancelWithBuild(*ref),
                                      ref->watch(searchScanBudgetProvider));
    co_return co_await std::move(scanning);
}

// Index hits come first, followed by scanned ones in playlist order. Each scan is capped by
// itself, so the combined list can grow past kSearchHitCap; searchAll cuts it later.
template <typename T>
QCoro::Task<QList<T>> vodInScope(std::shared_ptr<Ref> ref, QString text, QStringList playlistIds,
                                 bool allowNetworkScan) {
    const QString query = text.trimmed().toLower();
    if (query.isEmpty()) co_return QList<T>{};
    if (playlistIds.isEmpty()) {
        auto matching = withoutPlaylistMatches<T>(ref, query);
        co_return co_await std::move(matching);
    }
    auto looking = indexHits<T>(ref, query, playlistIds);
    IndexHits<T> found = co_await std::move(looking);
    QList<T> out = found.hits.value_or(QList<T>{});
    if (allowNetworkScan) {
        // If the index answered, only the playlists it could not cover are scanned. For scope {a,
        // b} with a complete index for a alone, that is b; with no complete index it is both.
        const QStringList toScan = found.hits ? found.incomplete : playlistIds;
        // Each playlist's scan gets the full budget, so the longest total time grows with the
        // number of playlists scanned.
        const qint64 budget = ref->watch(searchScanBudgetProvider);
        for (const QString& id : toScan) {
            // Caught per playlist, so one that fails costs its own hits and not those already
            // gathered. Cancellation still ends the loop.
            try {
                auto sourcing = awaitData(ref, contentRepoForPlaylistProvider, id);
                const std::shared_ptr<ContentRepository> repo = co_await std::move(sourcing);
                if (!repo) continue;
                auto listing = GsKind<T>::categories(repo);
                // Filtering the categories first means a dropped one is not fetched. Titles go
                // through the same filter at the end, which also covers the index hits.
                const QList<Category> categories = hideHighResVod(co_await std::move(listing),
                                                                  [](const Category& c) { return c.categoryName(); });
                auto scanning = scanCategories<T>(gsIdsOf(categories), gsCategoryFetch<T>(repo), query,
                                                  gsCancelWithBuild(*ref), budget);
                out.append(gsStamped(co_await std::move(scanning), id));
            } catch (const BuildCancelled&) {
                throw;
            } catch (...) {
                log::caught(u"searchPlaylistScan");
            }
        }
    }
    co_return hideHighResVod(out, [](const T& item) { return item.name(); });
}

template QCoro::Task<QList<Movie>> vodInScope<Movie>(std::shared_ptr<Ref>, QString, QStringList, bool);
template QCoro::Task<QList<Series>> vodInScope<Series>(std::shared_ptr<Ref>, QString, QStringList, bool);

// ---- other lines' adult ids ----

QStringList watchOtherLinesAdultIds(Ref& ref, const QStringList& scopeIds,
                                    const std::optional<QString>& activePlaylistId, bool vodOnly) {
    QStringList lines;
    for (const QString& id : scopeIds) {
        // Skips empty ids, the active playlist and repeats: scope {a, b, b} with active a gives
        // {b}. The result is meant for awaitOtherLinesAdultIds, which must be given the same
        // vodOnly or it would read the other family.
        if (id.isEmpty() || id == activePlaylistId.value_or(QString()) || lines.contains(id)) continue;
        // Watching makes a set that arrives after the wait rebuild the caller with it.
        (void)ref.watch(vodOnly ? adultVodCategoryIdsForPlaylistProvider : adultCategoryIdsForPlaylistProvider, id);
        lines.append(id);
    }
    return lines;
}

// Polls until no line is loading or the wait limit has passed, so a slow line delays the search by
// a bounded time. An empty list of lines counts as settled and returns without a pause.
QCoro::Task<OtherLinesAdultIds> awaitOtherLinesAdultIds(std::shared_ptr<Ref> ref, QStringList lines, bool vodOnly) {
    const auto& family = vodOnly ? adultVodCategoryIdsForPlaylistProvider : adultCategoryIdsForPlaylistProvider;
    const qint64 deadline = Clock::instance().monotonicMs() + kOtherLineAdultWaitMs;
    for (;;) {
        const bool settled = std::none_of(lines.cbegin(), lines.cend(),
                                          [&](const QString& id) { return ref->read(family, id).isLoading(); });
        const qint64 now = Clock::instance().monotonicMs();
        if (settled || now >= deadline) break;
        // The pause is at most 100 ms and shortened near the end: with 30 ms left it sleeps 30, so
        // the limit is not overrun by a full step.
        auto pause = sleepFor(std::min<qint64>(100, deadline - now));
        co_await pause;
    }
    OtherLinesAdultIds out;
    for (const QString& id : lines) {
        const auto& value = ref->read(family, id);
        // A line that still has no value is entered as unknown, not left empty of adult ids.
        // isAdultCategoryOnLine then treats its categories as adult, which errs on the side of
        // hiding.
        out.insert(id, value.value() ? *value.value() : PlaylistAdultIds{});
    }
    co_return out;
}

QCoro::Task<QList<LiveChannel>> activeChannelsMatching(std::shared_ptr<Ref> ref,
                                                       std::shared_ptr<ContentRepository> active, QString text) {
    const QString query = text.trimmed().toLower();
    if (DeviceTier::isLowRam()) {
        // The full list is too big for such a device: walk the categories instead.
        auto listing = GsKind<LiveChannel>::categories(active);
        const QList<Category> categories = co_await std::move(listing);
        auto scanning = scanCategories<LiveChannel>(gsIdsOf(categories), gsCategoryFetch<LiveChannel>(active), query,
                                                    gsCancelWithBuild(*ref), ref->watch(searchScanBudgetProvider));
        co_return co_await std::move(scanning);
    }
    auto reading = awaitData(ref, allChannelsForCategoryProvider, QString());
    const QList<LiveChannel> all = co_await std::move(reading);
    QList<LiveChannel> out;
    for (const LiveChannel& channel : all) {
        const QString name = channel.name();
        // Dividers are dropped before they count towards the cap, so they do not take places from
        // real channels.
        if (!name.toLower().contains(query) || isChannelDividerName(name)) continue;
        out.append(channel);
        if (out.size() >= kSearchHitCap) break;
    }
    co_return out;
}

// ---- cells ----

QCoro::Task<QList<LiveChannel>> buildSearchLive(std::shared_ptr<Ref> ref) {
    const QString query = ref->watch(searchQueryProvider).trimmed().toLower();
    if (query.isEmpty()) co_return QList<LiveChannel>{};
    auto sourcing = awaitData(ref, contentRepoForActivePlaylistProvider);
    const std::shared_ptr<ContentRepository> active = co_await std::move(sourcing);
    if (!active) co_return QList<LiveChannel>{};
    const QStringList scope = ref->watch(searchScopeIdsProvider);
    auto looking = indexHits<LiveChannel>(ref, query);
    IndexHits<LiveChannel> found = co_await std::move(looking);
    // One complete index is enough to settle the live answer: playlists in found.incomplete are
    // not scanned here, unlike in vodInScope.
    if (found.hits) co_return *found.hits;

    const qint64 budget = ref->watch(searchScanBudgetProvider);
    const std::optional<QString> activeId = activePlaylistId(ref->watch(activePlaylistProvider));
    // No scope at all: the active source is the demo catalogue.
    if ((activeId && scope == QStringList{*activeId}) || scope.isEmpty()) {
        auto reading = activeChannelsMatching(ref, active, query);
        co_return co_await std::move(reading);
    }
    QList<LiveChannel> out;
    // A load that throws ends this build; gsCorpusOf then stores the error and live is reported as
    // failed.
    for (const QString& id : scope) {
        auto repoOf = awaitData(ref, contentRepoForPlaylistProvider, id);
        const std::shared_ptr<ContentRepository> repo = co_await std::move(repoOf);
        if (!repo) continue;
        auto listing = GsKind<LiveChannel>::categories(repo);
        const QList<Category> categories = co_await std::move(listing);
        auto scanning = scanCategories<LiveChannel>(gsIdsOf(categories), gsCategoryFetch<LiveChannel>(repo), query,
                                                    gsCancelWithBuild(*ref), budget);
        out.append(gsStamped(co_await std::move(scanning), id));
        // Checked after a whole playlist is appended, so the list may exceed the cap, but no
        // further playlist is scanned once it is reached.
        if (out.size() >= kSearchHitCap) break;
    }
    co_return out;
}

// The query is passed on as typed, since vodInScope trims and lowercases it. Both cells are
// watched before the first wait, so a change to either one rebuilds the list.
QCoro::Task<QList<Movie>> buildSearchMovies(std::shared_ptr<Ref> ref) {
    const QString query = ref->watch(searchQueryProvider);
    const QStringList scope = ref->watch(searchScopeIdsProvider);
    auto searching = vodInScope<Movie>(ref, query, scope);
    co_return co_await std::move(searching);
}

QCoro::Task<QList<Series>> buildSearchSeries(std::shared_ptr<Ref> ref) {
    const QString query = ref->watch(searchQueryProvider);
    const QStringList scope = ref->watch(searchScopeIdsProvider);
    auto searching = vodInScope<Series>(ref, query, scope);
    co_return co_await std::move(searching);
}

QCoro::Task<SearchResults> buildSearchResults(std::shared_ptr<Ref> ref) {
    const QString query = ref->watch(searchQueryProvider).trimmed();
    if (query.isEmpty()) co_return SearchResults{};
    // Any state other than visible counts as hiding, so a state that is not settled yet does not
    // let adult items through.
    const bool hideAdult = ref->watch(adultVisibilityProvider) != AdultVisibility::visible;
    const std::optional<QString> activeId = activePlaylistId(ref->watch(activePlaylistProvider));
    QStringList lines;
    // Done ahead of the corpora so the other lines' adult ids can load while the searches run; the
    // wait further down then covers only what is left.
    if (hideAdult) lines = watchOtherLinesAdultIds(*ref, ref->watch(searchScopeIdsProvider), activeId);
    const HiddenByPlaylist hiddenVod = hiddenListOrNone(*ref, kHiddenVodCategories);
    const HiddenByPlaylist hiddenSeries = hiddenListOrNone(*ref, kHiddenSeriesCategories);
    const HiddenByPlaylist hiddenLive = hiddenListOrNone(*ref, kHiddenLiveCategories);
    const HiddenByPlaylist hiddenChannels = hiddenListOrNone(*ref, kHiddenChannels);

    // One corpus after the other: each may scan providers.
    auto readingLive = gsCorpusOf<LiveChannel>(ref, searchLiveProvider);
    const auto live = co_await std::move(readingLive);
    auto readingFilms = gsCorpusOf<Movie>(ref, searchMoviesProvider);
    const auto films = co_await std::move(readingFilms);
    auto readingSeries = gsCorpusOf<Series>(ref, searchSeriesProvider);
    const auto series = co_await std::move(readingSeries);

    QSet<QString> ownAdultIds;
    if (hideAdult) {
        auto knowing = awaitData(ref, adultCategoryIdsProvider);
        // While hiding, the active playlist's adult ids are awaited, and a failure there ends the
        // build instead of giving unfiltered results. When adult items are shown, the ids only set
        // the adult mark, so whatever is known now will do.
        ownAdultIds = co_await std::move(knowing);
    } else {
        ownAdultIds = adultIdsOrNone(ref->watch(adultCategoryIdsProvider));
    }
    SearchKinds failed;
    // Follows the fixed order live, movie, series, so the error that may be thrown below does not
    // depend on timing.
    std::exception_ptr firstError;
    for (const auto& [kind, error] :
         {std::pair{SearchKind::live, live.error}, std::pair{SearchKind::movie, films.error},
          std::pair{SearchKind::series, series.error}}) {
        if (!error) continue;
        failed.insert(kind);
        if (!firstError) firstError = error;
    }
    std::optional<OtherLinesAdultIds> otherLines;
    if (hideAdult) {
        auto awaiting = awaitOtherLinesAdultIds(ref, lines);
        otherLines = co_await std::move(awaiting);
    }

    SearchAllInput input;
    input.query = query;
    input.hideAdult = hideAdult;
    input.activePlaylistId = activeId;
    input.ownAdultIds = ownAdultIds;
    input.otherLines = otherLines;
    for (const LiveChannel& channel : live.items) {
        const QString line = lineOf(channel.playlistId(), activeId);
        const QString streamId = channel.streamId();
        // A channel can be hidden by itself or through its category, and both are looked up on its
        // own line. An empty stream id skips the first check.
        if (!streamId.isEmpty() && hiddenChannels.forPlaylist(line).contains(streamId)) continue;
        if (gsHiddenIn(hiddenLive, line, channel.categoryId())) continue;
        input.channels.append(channel);
    }
    input.films = withoutHiddenOnLine(films.items, hiddenVod, activeId);
    input.series = withoutHiddenOnLine(series.items, hiddenSeries, activeId);

    // Measured before hidden items are removed. A corpus cut at the cap that then loses 12 hidden
    // items still has unseen matches, and without this mark its count would lack the plus sign.
    SearchKinds capped;
    if (live.items.size() >= kSearchHitCap) capped.insert(SearchKind::live);
    if (films.items.size() >= kSearchHitCap) capped.insert(SearchKind::movie);
    if (series.items.size() >= kSearchHitCap) capped.insert(SearchKind::series);
    SearchResults results = searchAll(input).markFailed(failed).markCapped(capped);
    // The error is thrown only when there is nothing to show. If live failed but films were found,
    // the films are returned and live carries its failed mark.
    if (results.isEmpty() && firstError) std::rethrow_exception(firstError);
    co_return results;
}

} // namespace tarvo::state

namespace tarvo::state {

// Starts empty, and with an empty query the builders return before they touch the index or a
// provider.
const StateProvider<QString> searchQueryProvider{"searchQueryProvider", [](Ref&) { return QString(); }};

// Each scan started here takes its time limit from this cell, so overriding it changes them all at
// once.
const Provider<qint64> searchScanBudgetProvider{"searchScanBudgetProvider", [](Ref&) { return kScanBudgetMs; }};

const FutureProvider<QList<LiveChannel>> searchLiveProvider{"searchLiveProvider", buildSearchLive};

const FutureProvider<QList<Movie>> searchMoviesProvider{"searchMoviesProvider", buildSearchMovies};

const FutureProvider<QList<Series>> searchSeriesProvider{"searchSeriesProvider", buildSearchSeries};

// Depends on the three corpus cells above, so a new result from one of them rebuilds the combined
// results.
const FutureProvider<SearchResults> searchResultsProvider{"searchResultsProvider", buildSearchResults};

} // namespace tarvo::state

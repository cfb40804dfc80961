/*
 * Loads a bounded share of a film or series catalogue through fetch functions that the caller
 * hands in. cappedAll splits the categories, walks the fresh ones one by one, then gives the rest
 * to cappedByCategory, which fetches them in parallel batches. Both send their requests through
 * tryFetch, so a failing category costs only its own titles, and a failure is thrown only when
 * nothing answered. cappedAll joins the two parts by title id, so the order of its appends decides
 * which copy of a title stays.
 */
#include "state/vod/CatalogueLoad.h"

#include "core/utils/Log.h"
#include "state/cells/Cell.h"
#include "state/prefs/CatalogRefresh.h"

#include <QSet>

#include <algorithm>
#include <exception>
#include <optional>
#include <vector>

namespace tarvo::state {

namespace {

QString idOf(const Movie& m) { return m.streamId(); }
QString idOf(const Series& s) { return s.seriesId(); }
// A film without a date counts as 0 and so sorts behind the dated ones.
qint64 freshnessOf(const Movie& m) { return m.added().value_or(0); }
qint64 freshnessOf(const Series& s) { return s.lastModified().value_or(0); }

template <typename T>
struct Fetched {
    // Set when the fetch answered, even with an empty list; otherwise error holds the exception.
    std::optional<QList<T>> list;
    std::exception_ptr error;
};

// One fetch whose failure is kept instead of thrown; a cancelled build still unwinds.
template <typename T>
QCoro::Task<Fetched<T>> tryFetch(CategoryFetch<T> fetch, Category category) {
    Fetched<T> out;
    try {
        auto fetching = fetch(category);
        out.list = co_await fetching;
    } catch (const BuildCancelled&) {
        // A cancelled build is not a provider failure: kept as an error, it would let the load go
        // on for nothing.
        throw;
    } catch (...) {
        log::caught(u"cappedLoad");
        out.error = std::current_exception();
    }
    co_return out;
}

// The limit counts the items walked, not those added: with limit 300 and 20 known ids among the
// first 300, 280 are appended. A negative limit takes the whole list.
template <typename T>
void appendUnseen(QList<T>& into, QSet<QString>& seen, const QList<T>& items, qsizetype limit = -1) {
    qsizetype walked = 0;
    for (const T& item : items) {
        if (limit >= 0 && walked++ >= limit) break;
        const QString id = idOf(item);
        if (seen.contains(id)) continue;
        seen.insert(id);
        into.append(item);
    }
}

} // namespace

CappedLimits CappedLimits::forDevice(bool lowRam) {
    CappedLimits limits;
    if (lowRam) {
        limits.otherCategories = 8;
        limits.batch = 2;
        limits.maxTitles = 2'000;
        limits.maxFresh = 4;
    }
    return limits;
}

template <typename T>
QCoro::Task<QList<T>> cappedByCategory(QList<Category> categories, int maxCategories, int maxTitles, int batch,
                                       CategoryFetch<T> fetch) {
    if (categories.size() > maxCategories)
        categories.remove(std::max(0, maxCategories), categories.size() - std::max(0, maxCategories));
    // A batch of 0 would never move start forward, and the loop would not end.
    batch = std::max(1, batch);
    QList<T> collected;
    std::exception_ptr firstError;
    bool anyAnswered = false;
    // The title count is tested between batches only: at 9,900 of 10,000 titles one more full
    // batch is fetched, and the surplus is cut at the end.
    for (qsizetype start = 0; start < categories.size() && collected.size() < maxTitles; start += batch) {
        // Tasks start at once, so the whole batch is in flight before the first is awaited.
        std::vector<QCoro::Task<Fetched<T>>> running;
        const qsizetype end = std::min<qsizetype>(start + batch, categories.size());
        for (qsizetype i = start; i < end; ++i) running.push_back(tryFetch<T>(fetch, categories.at(i)));
        for (auto& task : running) {
            // Awaited in start order, so the titles keep the category order whichever request ends
            // first.
            Fetched<T> got = co_await std::move(task);
            if (got.list) {
                anyAnswered = true;
                collected += *got.list;
            } else if (!firstError) {
                firstError = got.error;
            }
        }
    }
    if (!anyAnswered && firstError) std::rethrow_exception(firstError);
    if (collected.size() > maxTitles) collected.remove(maxTitles, collected.size() - maxTitles);
    co_return collected;
}

template <typename T>
QCoro::Task<QList<T>> cappedAll(QList<Category> categories, CappedLimits limits, CategoryFetch<T> freshFetch,
                                CategoryFetch<T> fetch) {
    const std::vector<Category> all(categories.begin(), categories.end());
    const auto [fresh, rest] = splitFreshCategories(
        all, [](const Category& c) { return c.categoryName(); }, limits.maxFresh);
    QList<T> result;
    QSet<QString> seen;
    std::exception_ptr firstError;
    bool anyAnswered = false;
    for (const Category& category : fresh) {
        auto fetching = tryFetch<T>(freshFetch, category);
        Fetched<T> got = co_await fetching;
        if (!got.list) {
            if (!firstError) firstError = got.error;
            continue;
        }
        anyAnswered = true;
        QList<T> newest = std::move(*got.list);
        // Stable, so titles with equal dates keep the order they were fetched in.
        std::stable_sort(newest.begin(), newest.end(),
                         [](const T& a, const T& b) { return freshnessOf(a) > freshnessOf(b); });
        appendUnseen(result, seen, newest, limits.freshTake);
    }
    QList<T> others;
    try {
        auto capping = cappedByCategory<T>(QList<Category>(rest.begin(), rest.end()), limits.otherCategories,
                                           limits.maxTitles, limits.batch, fetch);
        others = co_await capping;
        // cappedByCategory also returns normally for an empty rest. That is not an answer and must
        // not hide a failure of the fresh categories.
        if (!rest.empty()) anyAnswered = true;
    } catch (const BuildCancelled&) {
        throw;
    } catch (...) {
        if (!firstError) firstError = std::current_exception();
    }
    if (!anyAnswered && firstError) std::rethrow_exception(firstError);
    // The fresh copies are already in and win. maxTitles bounds only these ordinary titles, so the
    // defaults allow up to 8 × 300 fresh ones on top of the 10,000.
    appendUnseen(result, seen, others);
    co_return result;
}

template QCoro::Task<QList<Movie>> cappedByCategory<Movie>(QList<Category>, int, int, int, CategoryFetch<Movie>);
template QCoro::Task<QList<Series>> cappedByCategory<Series>(QList<Category>, int, int, int, CategoryFetch<Series>);
template QCoro::Task<QList<Movie>> cappedAll<Movie>(QList<Category>, CappedLimits, CategoryFetch<Movie>,
                                                    CategoryFetch<Movie>);
template QCoro::Task<QList<Series>> cappedAll<Series>(QList<Category>, CappedLimits, CategoryFetch<Series>,
                                                      CategoryFetch<Series>);

} // namespace tarvo::state

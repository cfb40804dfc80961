#pragma once

// The bounded "all titles" load of one catalogue: the fresh categories (new, recently added,
// sports) first, a few hundred titles each, then the first ordinary categories fetched a batch at
// a time until enough titles were collected. It never reads a whole provider catalogue.

#include "data/models/Category.h"
#include "data/models/Movie.h"
#include "data/models/Series.h"

#include <QList>

#include <QCoroTask>

#include <functional>

namespace tarvo::state {

struct CappedLimits {
    int freshTake{300};           // titles taken from each fresh category, newest first
    qint64 freshTtlMs{1'200'000}; // list lifetime of a fresh category's request
    int otherCategories{30};      // ordinary categories loaded at most
    int batch{8};                 // ordinary categories fetched at once
    int maxTitles{10'000};        // the ordinary categories stop once they gave this many
    int maxFresh{8};              // fresh categories at most

    [[nodiscard]] static CappedLimits forDevice(bool lowRam);
};

// Loads the titles of one category; a failure is thrown.
template <typename T>
using CategoryFetch = std::function<QCoro::Task<QList<T>>(Category)>;

// The first `maxCategories` categories, fetched `batch` at a time (each batch all at once, the
// next one once every fetch of the batch ended), appended in category order, until every one was
// fetched or at least `maxTitles` titles were collected; cut to `maxTitles`. A failing fetch
// counts as an empty list, but when every fetch failed the first failure is thrown: a provider
// that refuses the whole catalogue is an error, not an empty catalogue.
template <typename T>
QCoro::Task<QList<T>> cappedByCategory(QList<Category> categories, int maxCategories, int maxTitles, int batch,
                                       CategoryFetch<T> fetch);

// The bounded load over `categories` (already filtered and without hidden ones): fresh ones
// first, one after the other, sorted newest first and cut to `freshTake`; then cappedByCategory
// over the rest. A title in several categories is kept once, at its first place. `freshFetch`
// loads a fresh category (with the short list lifetime), `fetch` an ordinary one.
template <typename T>
QCoro::Task<QList<T>> cappedAll(QList<Category> categories, CappedLimits limits, CategoryFetch<T> freshFetch,
                                CategoryFetch<T> fetch);

extern template QCoro::Task<QList<Movie>> cappedByCategory<Movie>(QList<Category>, int, int, int, CategoryFetch<Movie>);
extern template QCoro::Task<QList<Series>> cappedByCategory<Series>(QList<Category>, int, int, int,
                                                                    CategoryFetch<Series>);
extern template QCoro::Task<QList<Movie>> cappedAll<Movie>(QList<Category>, CappedLimits, CategoryFetch<Movie>,
                                                           CategoryFetch<Movie>);
extern template QCoro::Task<QList<Series>> cappedAll<Series>(QList<Category>, CappedLimits, CategoryFetch<Series>,
                                                             CategoryFetch<Series>);

} // namespace tarvo::state

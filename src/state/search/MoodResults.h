#pragma once

// The titles of the active playlist that answer a mood wish: films and series of the categories
// that fit its genres (every category for a bare "new" or "best" wish), the catalogue title
// search for its left-over words, and the owned titles the TMDB suggestions were matched to.
// Adult, hidden and, on low-memory devices, high-resolution content stays out; the year range
// applies; the list is sorted, films and series interleaved, owned suggestions first, titles
// with artwork first, at most 60. Each result is computed again 30 minutes after it was made.

#include "data/domain/AdultContent.h"
#include "data/models/Category.h"
#include "state/cells/Cell.h"
#include "state/hidden/HiddenContent.h"
#include "state/search/MoodTmdb.h"
#include "state/search/SmartQuery.h"
#include "state/vod/CatalogueSeams.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <tuple>

namespace tarvo::state {

inline constexpr qint64 kMoodResultKeepMs = 1'800'000;
inline constexpr int kMoodCategoriesPerKind = 8;
inline constexpr int kMoodCategoryGroup = 4;
inline constexpr int kMoodGatherCap = 500;
inline constexpr int kMoodInterleaved = 40;
inline constexpr int kMoodResultLimit = 60;

struct SmartSearchKey {
    QString raw;
    SmartScope scope{SmartScope::any};
    bool operator==(const SmartSearchKey&) const = default;
    bool operator<(const SmartSearchKey& o) const { return std::tie(raw, scope) < std::tie(o.raw, o.scope); }
};

// The texts that mark a category name as one of the genre's; a genre without its own row is
// looked for by its key.
[[nodiscard]] QStringList categoryMatchesFor(const QString& genre);
// Whether the genre's own name may be searched as a title (5 characters or more, not "sci-fi").
[[nodiscard]] bool genreSafeAsTitleSearch(const QString& genre);

// The categories a mood scan may use, in the provider's order: none with a high-resolution marker
// in its name, none the active playlist hides.
[[nodiscard]] QList<Category> moodScanCategories(const QList<Category>& categories, const HiddenByPlaylist& hidden,
                                                 const QString& activePlaylistId);

// What the category scan filters adult content with.
struct MoodAdultFilter {
    AdultVisibility visibility{AdultVisibility::hidden};
    QSet<QString> categoryIds;
};

// The scan's categories for a query: with genres or an adult wish the categories that fit (an
// adult wish: only adult categories); for only a new or top wish every scan category. While adult
// content is hidden no adult category (by id or by name) is scanned.
[[nodiscard]] QList<Category> moodPickCategories(const QList<Category>& categories, const SmartQuery& query,
                                                 const HiddenByPlaylist& hidden, const QString& activePlaylistId,
                                                 const MoodAdultFilter& adult);

// The titles of the first 8 categories, 4 requests at a time, in category order, stopping after
// the group that passes `cap` titles; a failing request contributes nothing.
template <typename T>
using MoodCategoryFetch = std::function<QCoro::Task<QList<T>>(Category)>;
template <typename T>
QCoro::Task<QList<T>> moodGather(QList<Category> categories, MoodCategoryFetch<T> fetch, int cap = kMoodGatherCap);

// Whether a year text, trimmed, is a whole number within the range (to 9,999 when open).
[[nodiscard]] bool moodYearOk(const std::optional<QString>& year, int from, std::optional<int> to);

// Films i and series i in turn, at most `limit` titles.
[[nodiscard]] QList<CatalogueTitle> moodInterleave(const QList<Movie>& films, const QList<Series>& series,
                                                   int limit = kMoodInterleaved);
// Titles with a poster (films) or cover (series) first, each group in its order.
[[nodiscard]] QList<CatalogueTitle> moodArtworkFirst(const QList<CatalogueTitle>& titles);

// The query's title word: its text, else its first genre safe to search as a title, else none.
[[nodiscard]] std::optional<QString> moodTitleWord(const SmartQuery& query);

QCoro::Task<QList<CatalogueTitle>> buildSmartSearchResults(std::shared_ptr<Ref> ref, SmartSearchKey key);

// Bumped when a result's keep time ends, so its next read computes it again.
extern const Family<SmartSearchKey, StateProvider<int>> smartSearchAgeProvider;

// Keyed by the typed text and the view's scope: the titles in display order; empty for an empty
// query, without a repository, for an adult wish while adult content is hidden, and on failure.
extern const Family<SmartSearchKey, FutureProvider<QList<CatalogueTitle>>> smartSearchResultsProvider;

} // namespace tarvo::state

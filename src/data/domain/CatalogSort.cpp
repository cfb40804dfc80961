/*
 * Orders films and series for the catalogue grids and works out the grid's column count and tile
 * width. Sorting builds one Key per item, sorts a list of indexes by those keys, and leaves the
 * items themselves in place. The order functions return these indexes, while the sort functions
 * use them to build a new list. Values that are missing or not numeric become 0 instead of
 * failing.
 */
#include "data/domain/CatalogSort.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace tarvo {

namespace {

constexpr double kGridGutter = 32.0;
constexpr double kColumnStep = 216.0;
constexpr int kMinColumns = 2;
constexpr int kMaxColumns = 12;
constexpr double kTileHeightMargin = 40.0;
// The tile's width-to-height ratio, the one the grids give each cell.
constexpr double kTileAspect = 0.554;
constexpr double kMinTileWidth = 120.0;
constexpr double kMaxTileWidth = 200.0;

// Text that is not a number, or does not fit 64 bits, gives 0, so such ids tie with each other.
qint64 idInt(const QString& id) {
    bool ok = false;
    const qint64 v = id.toLongLong(&ok);
    return ok ? v : 0;
}

// One precomputed key per title, so a sort of thousands of titles lower-cases each name once.
struct Key {
    // Only the fields that the chosen sort compares are filled; the rest keep their defaults.
    qint64 primary{0};
    qint64 tie{0};
    double rating{0.0};
    QString title;
};

template <typename T>
Key commonKey(const T& item, CatalogSort sort);

// `recency` gives a title's added or last-modified time and its id, read by `recentlyAdded`.
template <typename T, typename Recency>
std::vector<qsizetype> catalogOrderBy(const QList<T>& items, CatalogSort sort, bool reverse, Recency recency) {
    const auto n = static_cast<std::size_t>(items.size());
    std::vector<Key> keys;
    keys.reserve(n);
    for (const T& item : items) {
        Key k = commonKey(item, sort);
        if (sort == CatalogSort::recentlyAdded) {
            const auto [time, id] = recency(item);
            // A title without a time gets 0 and so sorts after those with a positive time. The id
            // comes as a pointer into the item, which avoids copying the string.
            k.primary = time.value_or(0);
            k.tie = idInt(*id);
        }
        keys.push_back(std::move(k));
    }
    // order[k] is the input index of the item shown at place k.
    std::vector<qsizetype> order(n);
    std::iota(order.begin(), order.end(), qsizetype{0});
    auto before = [&](qsizetype a, qsizetype b) {
        const Key& x = keys[std::size_t(a)];
        const Key& y = keys[std::size_t(b)];
        // Times, years and ratings run from high to low, titles from low to high. The comparisons
        // must stay strict, as std::stable_sort requires.
        switch (sort) {
        case CatalogSort::recentlyAdded:
            if (x.primary != y.primary) return x.primary > y.primary;
            return x.tie > y.tie;
        case CatalogSort::titleAZ:
            // Code unit by code unit: no locale rules.
            return QStringView(x.title).compare(QStringView(y.title), Qt::CaseSensitive) < 0;
        case CatalogSort::year: return x.primary > y.primary;
        case CatalogSort::rating: return x.rating > y.rating;
        }
        return false;
    };
    std::stable_sort(order.begin(), order.end(), before);
    // Reversing the finished order also reverses ties. Ratings 5, 7, 7 give the indexes 1, 2, 0
    // and, reversed, 0, 2, 1.
    if (reverse) std::reverse(order.begin(), order.end());
    return order;
}

template <typename T>
QList<T> catalogInOrder(const QList<T>& items, const std::vector<qsizetype>& order) {
    QList<T> out;
    out.reserve(items.size());
    for (const qsizetype i : order) out.append(items.at(i));
    return out;
}

const auto catalogMovieRecency = [](const Movie& m) { return std::pair(m.added(), &m.streamId()); };
const auto catalogSeriesRecency = [](const Series& s) { return std::pair(s.lastModified(), &s.seriesId()); };

template <typename T>
Key commonKey(const T& item, CatalogSort sort) {
    Key k;
    switch (sort) {
    case CatalogSort::titleAZ: k.title = item.name().toLower(); break;
    case CatalogSort::year: k.primary = catalogYearInt(item.year()); break;
    case CatalogSort::rating: k.rating = item.rating().value_or(0.0); break;
    case CatalogSort::recentlyAdded: break;
    }
    return k;
}

} // namespace

const char* catalogSortLabelKey(CatalogSort sort) {
    switch (sort) {
    case CatalogSort::recentlyAdded: return "sort_recently_added";
    case CatalogSort::titleAZ: return "sort_title_az";
    case CatalogSort::year: return "sort_year";
    case CatalogSort::rating: return "sort_rating";
    }
    return "sort_recently_added";
}

qint64 catalogYearInt(const std::optional<QString>& year) {
    if (!year) return 0;
    bool ok = false;
    // Only the first four characters count: "2019-05-01" gives 2019, while "N/A" and an empty
    // string give 0.
    const qint64 v = QStringView(*year).left(4).toLongLong(&ok);
    return ok ? v : 0;
}

QList<Movie> sortMovies(const QList<Movie>& items, CatalogSort sort, bool reverse) {
    return catalogInOrder(items, catalogOrderBy(items, sort, reverse, catalogMovieRecency));
}

QList<Series> sortSeries(const QList<Series>& items, CatalogSort sort, bool reverse) {
    return catalogInOrder(items, catalogOrderBy(items, sort, reverse, catalogSeriesRecency));
}

std::vector<qsizetype> movieSortOrder(const QList<Movie>& items, CatalogSort sort, bool reverse) {
    return catalogOrderBy(items, sort, reverse, catalogMovieRecency);
}

std::vector<qsizetype> seriesSortOrder(const QList<Series>& items, CatalogSort sort, bool reverse) {
    return catalogOrderBy(items, sort, reverse, catalogSeriesRecency);
}

int catalogColumnsForWidth(double width) {
    // NaN would pass through std::clamp unchanged, and converting it to int is undefined.
    if (std::isnan(width)) return kMinColumns;
    // A width of 1280 gives 1248 / 216 = 5.78, rounded up to 6 columns. Clamping happens before
    // the conversion, so a huge or infinite width becomes 12 instead of overflowing int.
    const double columns = std::ceil((width - kGridGutter) / kColumnStep);
    return static_cast<int>(std::clamp(columns, double{kMinColumns}, double{kMaxColumns}));
}

double catalogTileWidth(double height) {
    if (!std::isfinite(height) || height <= 0) return kMaxTileWidth;
    // A height of 340 gives 300 * 0.554 = 166.2. A height of 100 would give about 33 and is raised
    // to 120; from about 401 upwards the width stays at 200.
    return std::clamp((height - kTileHeightMargin) * kTileAspect, kMinTileWidth, kMaxTileWidth);
}

} // namespace tarvo

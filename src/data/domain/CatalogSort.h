#pragma once

// The catalogue's sort orders and the sizing rules of its poster grid. Pure functions shared by
// every poster grid of films and series.

#include "data/models/Movie.h"
#include "data/models/Series.h"

#include <QList>
#include <QStringView>

#include <optional>
#include <vector>

namespace tarvo {

// Stored and compared as the value; the label keys are looked up where a sort is shown.
enum class CatalogSort { recentlyAdded = 0, titleAZ = 1, year = 2, rating = 3 };

// "sort_recently_added", "sort_title_az", "sort_year", "sort_rating".
[[nodiscard]] const char* catalogSortLabelKey(CatalogSort sort);

// A new list in the given order; `reverse` reverses the finished order as a whole (tie-breaks
// included). Only `recentlyAdded` breaks ties (larger numeric id first); the other orders keep the
// input order among equal keys.
[[nodiscard]] QList<Movie> sortMovies(const QList<Movie>& items, CatalogSort sort, bool reverse = false);
[[nodiscard]] QList<Series> sortSeries(const QList<Series>& items, CatalogSort sort, bool reverse = false);
// The same orders as positions into `items` (sortMovies gives items.at(order[0]), items.at(order[1])...),
// for a caller that keeps the list it was given and copies no title.
[[nodiscard]] std::vector<qsizetype> movieSortOrder(const QList<Movie>& items, CatalogSort sort, bool reverse = false);
[[nodiscard]] std::vector<qsizetype> seriesSortOrder(const QList<Series>& items, CatalogSort sort,
                                                     bool reverse = false);

// A year text as the sorts read it: missing gives 0, the first 4 characters read as a decimal
// integer, 0 when they do not read as one ("2019-05-01" gives 2019, "19" gives 19).
[[nodiscard]] qint64 catalogYearInt(const std::optional<QString>& year);

// The tile columns the grid reckons with for an available width: ceil((width - 32) / 216) in 2..12.
[[nodiscard]] int catalogColumnsForWidth(double width);

// The largest tile width for an available height: (height - 40) * 0.554 in 120..200; 200 for an
// unbounded, non-numeric or non-positive height.
[[nodiscard]] double catalogTileWidth(double height);

} // namespace tarvo

#pragma once

// The categories section of the Movies and Series tabs over its cells: the groups and categories
// the grid offers, the statistics (or, over all playlists, the summed totals), and the list the
// grid shows: the search results while a search runs, else the open group's titles, else the
// category's.

#include "data/domain/CatalogSort.h"
#include "features/films/CatalogueGridState.h"
#include "features/films/VodTabGridFeed.h"
#include "state/cells/Cell.h"

#include <QString>

#include <functional>
#include <optional>

namespace tarvo::ui {

// True while a cell loads and holds no value yet (a reload keeps what it had).
template <typename V>
[[nodiscard]] bool vodLoadingWithoutValue(const V& v) {
    return v.isLoading() && !v.value();
}

// What the tab has chosen for the section.
struct VodCategoriesChoice {
    bool series{false};
    std::optional<QString> category; // a category id or a group selection; none for all titles
    CatalogSort sort{CatalogSort::recentlyAdded};
    bool reverse{false};
    int resetCounter{0};
};

// Reads the section's cells into the grid and its feed, handing each cell read to `follow` (the
// tab reads again when one changes). Returns the category to keep: none in place of a chosen group
// that was deleted.
std::optional<QString> feedVodCategories(state::Container& c, const std::function<void(state::CellBase&)>& follow,
                                         const VodCategoriesChoice& choice, CatalogueGridState& grid,
                                         VodTabGridFeed& feed);

} // namespace tarvo::ui

/*
 * Turns the tab's choice and the current cell values into one consistent picture for the grid and
 * its feed. It first settles the category, since a deleted group changes which list is wanted,
 * then fills the filter choices, marks and statistics, and last picks the titles by search, group
 * or category. Nothing is kept between calls: the caller runs it again when a followed cell
 * changes and takes over the returned category.
 */
#include "features/films/VodTabCategories.h"

#include "data/repositories/CatalogueStats.h"
#include "state/app/ContentCells.h"
#include "state/app/SignalCells.h"
#include "state/groups/MediaGroupCells.h"
#include "state/scope/Scopes.h"
#include "state/vod/CatalogueStatsCells.h"
#include "state/vod/VodTabSeams.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tarvo::ui {

std::optional<QString> feedVodCategories(state::Container& c, const std::function<void(state::CellBase&)>& follow,
                                         const VodCategoriesChoice& choice, CatalogueGridState& grid,
                                         VodTabGridFeed& feed) {
    std::optional<QString> category = choice.category;
    const QString kind = choice.series ? u"series"_s : u"movie"_s;
    // The group list: a deleted group that was the selected category falls back to all titles.
    auto& groupsCell = c.cell(state::mediaGroupsProvider, kind);
    // Cells are followed as they are reached, and those for statistics and titles depend on scope,
    // query and category, so the followed set can differ from one call to the next.
    follow(groupsCell);
    const auto& groups = groupsCell.get();
    QList<NamedChoice> groupChoices;
    if (const auto* list = groups.value()) {
        for (const auto& g : *list) groupChoices.push_back({state::groupSelId(g.id), g.name});
        // The selection is dropped only on a settled list, because one still loading may not show
        // the groups as they now are. With groups A and B loaded, a selection of group C is reset
        // to all titles; a plain category id is not checked here.
        if (category && state::isGroupSel(*category) && !groups.isLoading()) {
            const bool present = std::any_of(list->begin(), list->end(), [&](const db::MediaGroup& g) {
                return state::groupSelId(g.id) == *category;
            });
            if (!present) category.reset();
        }
    }
    grid.setGroups(groupChoices);

    auto& categoriesCell = c.cell(choice.series ? state::seriesCategoriesProvider : state::movieCategoriesProvider);
    follow(categoriesCell);
    const auto& categories = categoriesCell.get();
    QList<NamedChoice> categoryChoices;
    if (const auto* list = categories.value())
        for (const auto& cat : *list) categoryChoices.push_back({cat.categoryId(), cat.categoryName()});
    grid.setCategories(categoryChoices);
    grid.setCategoriesLoading(categories.isLoading());

    auto& queryCell = c.cell(choice.series ? state::seriesTabQueryProvider : state::movieTabQueryProvider);
    follow(queryCell);
    // A query of spaces alone trims to nothing and so counts as no search.
    const QString query = queryCell.get().trimmed();

    auto& playlists = c.cell(state::playlistsProvider);
    follow(playlists);
    const auto* playlistRows = playlists.get().value();
    // Marks are forced on from the second playlist; a list without a value yet counts as not more
    // than one.
    grid.setAlwaysShowPlaylistMarks(playlistRows && playlistRows->size() > 1);
    auto& scopeId = c.cell(state::vodPlaylistIdProvider);
    follow(scopeId);
    const QString scopePlaylist = scopeId.get().value_or(QString());
    auto& scopeAll = c.cell(state::vodScopeIsAllProvider);
    follow(scopeAll);
    const bool all = scopeAll.get();

    // Statistics: per playlist outside the all-playlists scope, the summed total inside it.
    if (!all) {
        auto& statsCell = c.cell(choice.series ? state::seriesCatalogueStatsProvider
                                               : state::movieCatalogueStatsProvider);
        follow(statsCell);
        const auto& stats = statsCell.get();
        // Figures held during a reload are withheld until it ends. Each branch also clears what
        // the other one sets, so a change of scope leaves no old numbers behind.
        grid.setStats(!stats.isLoading() && stats.value() ? std::optional(*stats.value()) : std::nullopt);
        grid.setScopeTotals(std::nullopt, std::nullopt);
    } else {
        auto& scopeCell = c.cell(choice.series ? state::allPlaylistsSeriesScopeProvider
                                               : state::allPlaylistsMovieScopeProvider);
        follow(scopeCell);
        grid.setStats(std::nullopt);
        const auto* record = scopeCell.get().value();
        const std::optional<ScopeRecord> scope = record ? std::optional(*record) : std::nullopt;
        grid.setScopeTotals(scope ? scope->total : std::nullopt, scopePercent(scope));
    }

    bool loading = false;
    // Besides returning the list, or an empty one without a value, this sets the outer `loading`.
    // Search results count as loading whenever their cell does; group and category lists only
    // while they have no value. A reload that still holds 40 titles is thus loading for a search
    // but not for a category.
    const auto pick = [&](auto& cell, bool loadingAsCell) {
        follow(cell);
        const auto& v = cell.get();
        loading = loadingAsCell ? v.isLoading() : vodLoadingWithoutValue(v);
        using List = std::decay_t<decltype(*v.value())>;
        return v.value() ? *v.value() : List{};
    };
    // The search results while a search runs, else the open group's titles, else the category's.
    VodTabGridFeed::Source wanted;
    wanted.sort = choice.sort;
    wanted.reverse = choice.reverse;
    wanted.stamp = scopePlaylist;
    // One rule serves films and series through its auto parameters. The prefix keeps selections of
    // different kinds apart: a search for 12 gives "search:12", category 12 gives "category:12". A
    // search wins over the category without clearing it, so the category applies again once the
    // query is empty.
    const auto choose = [&](const auto& results, const auto& inGroup, const auto& forCategory, auto& list) {
        if (!query.isEmpty()) {
            list = pick(c.cell(results), true);
            wanted.selection = u"search:"_s + query;
        } else if (category && state::isGroupSel(*category)) {
            list = pick(c.cell(inGroup, state::groupIdOf(*category)), false);
            wanted.selection = u"group:"_s + *category;
        } else {
            list = pick(c.cell(forCategory, category), false);
            wanted.selection = category ? u"category:"_s + *category : u"all"_s;
        }
    };
    if (choice.series)
        choose(state::catalogSeriesResultsProvider, state::seriesInGroupProvider, state::seriesForCategoryProvider,
               wanted.series);
    else
        choose(state::catalogMovieResultsProvider, state::moviesInGroupProvider, state::moviesForCategoryProvider,
               wanted.movies);
    // Only valid after choose(), whose pick() sets it.
    wanted.loading = loading;
    // The settled category goes to the grid, not choice.category, which may still name a deleted
    // group.
    grid.setSelectedCategoryId(category);
    grid.setSort(choice.sort);
    grid.setReverse(choice.reverse);
    grid.setSearchResetToken(choice.resetCounter);
    feed.update(std::move(wanted));
    // The choice is const, so the fallback to all titles reaches the tab only through this value.
    return category;
}

} // namespace tarvo::ui

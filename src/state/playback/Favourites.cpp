/*
 * Answers whether an item is a favourite through one cell per key, and flips that state in the
 * repository. The toggle stores the change first and then invalidates the cell of the same key, so
 * the next answer is asked afresh.
 */
#include "state/playback/Favourites.h"

#include "data/repositories/FavouritesRepository.h"
#include "state/app/RepositoryCells.h"
#include "state/app/RowRevisions.h"
#include "state/playback/ContentActions.h"

#include <QPointer>

#include <utility>

namespace tarvo::state {

const Family<FavouriteRef, FutureProvider<bool>> isFavouriteProvider{
    "isFavouriteProvider", [](const FavouriteRef& key) {
        return [key](std::shared_ptr<Ref> ref) -> QCoro::Task<bool> {
            auto favourites = ref->watch(favouritesRepositoryProvider);
            (void)watchRows(*ref, Rows::favourites);
            auto asking = favourites->isFavourite(key.contentId, key.contentType, key.playlistId.value_or(QString()));
            const bool favourite = co_await std::move(asking);
            co_return favourite;
        };
    }};

QCoro::Task<bool> toggleFavourite(Container& container, FavouriteToggle item) {
    // The container may go while the toggle is awaited; the pointer is null then, the invalidation
    // is skipped and the result still returned.
    const QPointer<Container> guard(&container);
    // Either source is enough to mark the row adult. The category is looked up before the wait,
    // while the container is still there.
    const bool adult = item.isAdult || isAdultCategory(container, item.categoryId);
    auto favourites = container.read(favouritesRepositoryProvider);
    // Copied from the item, not moved, because its key fields are needed again after the wait.
    FavouriteItem row{.contentType = item.contentType,
                      .contentId = item.contentId,
                      .playlistId = item.playlistId.value_or(QString()),
                      .isAdult = adult,
                      .title = item.title,
                      .imageUrl = item.imageUrl,
                      .year = item.year,
                      .containerExt = item.containerExt,
                      .categoryId = item.categoryId};
    auto toggling = favourites->toggle(std::move(row));
    const bool now = co_await std::move(toggling);
    if (guard)
        guard->cell(isFavouriteProvider, FavouriteRef{item.contentType, item.contentId, item.playlistId}).invalidate();
    co_return now;
}

} // namespace tarvo::state

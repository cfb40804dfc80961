/*
 * Supplies a default set of page functions that can be called without a null test: the page tasks
 * finish at once with nothing shown, and openRecordings answers false.
 */
#include "state/favourites/FavouritesPagesSeam.h"

namespace tarvo::state {

const Provider<FavouritesPages> favouritesPagesProvider{
    "favouritesPagesProvider", [](Ref&) {
        FavouritesPages none;
        none.manage = []() -> QCoro::Task<> { co_return; };
        none.manageList = [](QString, std::optional<QString>, std::optional<QString>) -> QCoro::Task<> { co_return; };
        none.reorder = [](QString, QString, std::optional<QString>) -> QCoro::Task<> { co_return; };
        none.openRecordings = [] { return false; };
        return none;
    }};

} // namespace tarvo::state

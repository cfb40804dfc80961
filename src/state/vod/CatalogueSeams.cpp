/*
 * Supplies the default builders of two cells: an empty cinema rail, and a related-titles lookup
 * bound to the reading container.
 */
#include "state/vod/CatalogueSeams.h"

namespace tarvo::state {

const FutureProvider<QList<Movie>> cinemaRailProvider{
    "cinemaRailProvider", [](std::shared_ptr<Ref>) -> QCoro::Task<QList<Movie>> { co_return QList<Movie>{}; }};

const Provider<FranchiseSiblings> franchiseSiblingsProvider{
    "franchiseSiblingsProvider", [](Ref& ref) { return franchiseSiblingsOf(ref.container()); }};

} // namespace tarvo::state

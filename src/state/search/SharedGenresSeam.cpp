/*
 * Resolves to a null pointer by default, so readers must check the holder before use.
 */
#include "state/search/SharedGenresSeam.h"

namespace tarvo::state {

const FutureProvider<std::shared_ptr<GenreTexts>> sharedGenresProvider{
    "sharedGenresProvider",
    [](std::shared_ptr<Ref>) -> QCoro::Task<std::shared_ptr<GenreTexts>> { co_return std::shared_ptr<GenreTexts>{}; }};

} // namespace tarvo::state

/*
 * Gives the detail-page providers their defaults: a shared do-nothing object for other versions,
 * and callables whose coroutines finish at once, so a caller can await them without testing for an
 * empty function.
 */
#include "state/vod/DetailSeams.h"

namespace tarvo::state {

const Provider<OtherVersionsSeam*> openOtherVersionsProvider{"openOtherVersionsProvider",
                                                             [](Ref&) { return noOtherVersions(); }};

const Provider<OpenAddToGroup> openAddToGroupProvider{
    "openAddToGroupProvider", [](Ref&) { return OpenAddToGroup([](GroupItemRef) -> QCoro::Task<> { co_return; }); }};

const Provider<OpenTrailer> trailerOpenerProvider{
    "trailerOpenerProvider", [](Ref&) { return OpenTrailer([](QString) -> QCoro::Task<> { co_return; }); }};

} // namespace tarvo::state

/*
 * Supplies a default page opener whose coroutine completes at once when awaited.
 */
#include "state/vod/MyCatalogueSeam.h"

namespace tarvo::state {

const Provider<OpenMyCatalogue> openMyCatalogueProvider{
    "openMyCatalogueProvider", [](Ref&) -> OpenMyCatalogue { return []() -> QCoro::Task<> { co_return; }; }};

} // namespace tarvo::state

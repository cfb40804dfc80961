/*
 * Supplies the default hub pages: opening a group completes at once with false, and both guide
 * functions do nothing.
 */
#include "state/favourites/HubSeams.h"

namespace tarvo::state {

namespace {
QCoro::Task<bool> noGroupPage(db::MediaGroup) { co_return false; }
} // namespace

const Provider<HubPages> hubPagesProvider{"hubPagesProvider", [](Ref&) {
                                              return HubPages{noGroupPage, [] {}, [](QList<LiveChannel>) {}};
                                          }};

} // namespace tarvo::state

/*
 * Gives the page cells and the manual sync cell defaults that finish at once without doing
 * anything, so callers can await them before the real functions are installed.
 */
#include "state/account/LinkPages.h"

namespace tarvo::state {

namespace {

QCoro::Task<> opensNothing() { co_return; }

QCoro::Task<ManualSyncOutcome> notReached() { co_return ManualSyncOutcome{}; }

} // namespace

const Provider<OpenLinkPage> openLinkDeviceProvider{"openLinkDeviceProvider",
                                                    [](Ref&) { return OpenLinkPage(opensNothing); }};
const Provider<OpenLinkPage> openLinkedDevicesProvider{"openLinkedDevicesProvider",
                                                       [](Ref&) { return OpenLinkPage(opensNothing); }};
const Provider<OpenLinkPage> openFriendsPageProvider{"openFriendsPageProvider",
                                                     [](Ref&) { return OpenLinkPage(opensNothing); }};

const Provider<ManualSync> manualSyncProvider{"manualSyncProvider", [](Ref&) {
                                                  // With busy always false, a caller may start the
                                                  // pass, and it gets zero counts with completed
                                                  // false.
                                                  return ManualSync{[] { return false; }, notReached};
                                              }};

} // namespace tarvo::state

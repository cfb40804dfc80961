/*
 * Starts the share inbox's reload counter at 0 and gives the popup and the opening of a share
 * defaults whose tasks finish at once, so a caller that awaits them simply carries on.
 */
#include "state/shares/ShareCells.h"

namespace tarvo::state {

// unseenSharedChannelsProvider and newSharedChannelsProvider: state/friends/FriendsState.cpp.

const StateProvider<int> shareInboxReloadProvider{"shareInboxReloadProvider", [](Ref&) { return 0; }};

const Provider<NewSharesPopup> newSharesPopupProvider{
    "newSharesPopupProvider", [](Ref&) -> NewSharesPopup { return [](QString) -> QCoro::Task<> { co_return; }; }};

// This default neither reports the share as opened nor looks for it.
const Provider<OpenSharedItem> openSharedItemProvider{"openSharedItemProvider", [](Ref&) -> OpenSharedItem {
                                                          return
                                                              [](QObject*, SharedItem) -> QCoro::Task<> { co_return; };
                                                      }};

} // namespace tarvo::state

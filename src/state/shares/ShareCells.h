#pragma once

// What the live tab reads of channel sharing, which is not built yet: the count of unseen shared
// channels, the shares that arrived since the last look, and the popup that lists them.

#include "data/models/LiveChannel.h"
#include "state/cells/Cell.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <functional>

namespace tarvo::state {

inline const StateProvider<int> unseenSharedChannelsProvider{"unseenSharedChannelsProvider", [](Ref&) { return 0; }};

inline const Provider<QList<LiveChannel>> newSharedChannelsProvider{"newSharedChannelsProvider",
                                                                    [](Ref&) { return QList<LiveChannel>{}; }};

// Bumped when the share inbox should reload.
inline const StateProvider<int> shareInboxReloadProvider{"shareInboxReloadProvider", [](Ref&) { return 0; }};

// Shows the new-shares popup for a kind ("channel") and completes when it closes; a failure to
// show it passes to the caller. The default shows nothing.
using NewSharesPopup = std::function<QCoro::Task<>(QString kind)>;
inline const Provider<NewSharesPopup> newSharesPopupProvider{
    "newSharesPopupProvider", [](Ref&) -> NewSharesPopup { return [](QString) -> QCoro::Task<> { co_return; }; }};

} // namespace tarvo::state

#pragma once

// What the live tab reads of channel sharing: the count of unseen shared channels and the shares
// that arrived since the last look (state/friends/FriendsState.cpp), the popup that lists them,
// and the opening of one received share.

#include "data/models/LiveChannel.h"
#include "state/cells/Cell.h"
#include "state/shares/SharedItems.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace tarvo::state {

extern const StateProvider<int> unseenSharedChannelsProvider;

// The unseen received channel shares, newest first.
extern const Provider<QList<SharedItem>> newSharedChannelsProvider;

// Bumped when the share inbox should reload.
extern const StateProvider<int> shareInboxReloadProvider;

// Shows the new-shares popup for a kind ("channel") and completes when it closes; a failure to
// show it passes to the caller. The default shows nothing.
using NewSharesPopup = std::function<QCoro::Task<>(QString kind)>;
extern const Provider<NewSharesPopup> newSharesPopupProvider;

// A shared channel that the receiver's catalogue did not contain carries this id prefix.
inline const QString kUnresolvedSharePrefix = QStringLiteral("unresolved:");
[[nodiscard]] inline bool isUnresolvedShareId(const QString& id) { return id.startsWith(kUnresolvedSharePrefix); }

// Reports the share as opened, finds it in the user's playlists and opens it (with its own
// messages when nothing matches); completes when that is done. The default opens nothing.
using OpenSharedItem = std::function<QCoro::Task<>(QObject* context, SharedItem item)>;
extern const Provider<OpenSharedItem> openSharedItemProvider;

} // namespace tarvo::state

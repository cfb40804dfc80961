#pragma once

// The channels recently watched on this device, newest first, without hidden and (while adult
// content is hidden) adult ones.

#include "data/domain/RecentChannels.h"
#include "state/app/RepositoryCells.h"
#include "state/live/LiveCells.h"

namespace tarvo::state {

void buildLocalRecentChannelRows(Ref& ref, StreamSink<QList<RecentChannelRow>> sink);

// Successive lists as the history changes; one empty list without a catalogue source.
extern const StreamProvider<QList<RecentChannelRow>> localRecentChannelRowsProvider;

[[nodiscard]] AsyncValue<QList<LiveChannel>> channelsOfRows(const AsyncValue<QList<RecentChannelRow>>& rows);

extern const Provider<AsyncValue<QList<LiveChannel>>> ownRecentlyWatchedChannelsProvider;

// This device's and (once the account service brings them) the user's other devices' channels.
extern const Provider<AsyncValue<QList<LiveChannel>>> recentlyWatchedChannelsProvider;

} // namespace tarvo::state

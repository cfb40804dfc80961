#pragma once

// This device's recently watched channels from its history rows. A channel is its playlist and
// its stream id together: the same stream id in two playlists is two channels.

#include "data/database/Tables.h"
#include "data/domain/AdultContent.h"

#include <QHash>
#include <QList>
#include <QSet>

#include <functional>
#include <vector>

namespace tarvo {

inline constexpr int kRecentChannelsMax = 30;

struct RecentChannelRow {
    qint64 at{}; // watch time, ms since the epoch
    LiveChannel channel;
};

struct RecentChannelRules {
    QSet<QString> knownPlaylists; // empty: every playlist counts as known
    // (playlist id, stream id, category id): hidden for that playlist.
    std::function<bool(const QString&, const QString&, const QString&)> hidden;
    AdultVisibility visibility{AdultVisibility::hidden};
    QSet<QString> adultCategoryIds;
};

// `rows` newest first; `channels` the active playlist's channels by stream id. At most 30 rows;
// channels no longer in the list are rebuilt from the row's own snapshot when it has a title.
[[nodiscard]] QList<RecentChannelRow> recentChannelRows(const std::vector<db::WatchHistoryData>& rows,
                                                        const QHash<QString, LiveChannel>& channels,
                                                        const RecentChannelRules& rules);

} // namespace tarvo

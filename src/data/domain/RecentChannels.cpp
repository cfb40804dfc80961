/*
 * Walks the history rows once, in the order given, and turns each channel row that passes the
 * rules into an entry, taking the live channel where one matches and the row's snapshot otherwise.
 * The first row of a playlist and stream pair wins, so the rows must come newest first for the
 * entry to carry the latest watch time.
 */
#include "data/domain/RecentChannels.h"

namespace tarvo {

namespace {

// The snapshot has no playlist id of its own; the caller supplies it from the row.
LiveChannel channelFromRow(const db::WatchHistoryData& row) {
    LiveChannel::Data d;
    d.streamId = row.contentId;
    d.name = row.title.value_or(QString());
    d.icon = row.imageUrl;
    d.categoryId = row.categoryId;
    d.isAdult = row.isAdult;
    return LiveChannel(d);
}

} // namespace

QList<RecentChannelRow> recentChannelRows(const std::vector<db::WatchHistoryData>& rows,
                                          const QHash<QString, LiveChannel>& channels,
                                          const RecentChannelRules& rules) {
    QList<RecentChannelRow> out;
    QSet<QString> seen;
    for (const db::WatchHistoryData& row : rows) {
        if (row.contentType != u"channel") continue;
        if (!rules.knownPlaylists.isEmpty() && !rules.knownPlaylists.contains(row.playlistId)) continue;
        // Seen before any later test: a row skipped below still hides older rows of its channel.
        const QString key = row.playlistId + u'|' + row.contentId;
        if (seen.contains(key)) continue;
        seen.insert(key);

        const LiveChannel* found = nullptr;
        if (const auto it = channels.constFind(row.contentId); it != channels.constEnd()) {
            const QString own = it->playlistId().value_or(QString());
            // The map is keyed by stream id alone, so a channel of another playlist with the same
            // id must not match; an empty playlist id on either side is accepted.
            if (row.playlistId.isEmpty() || own.isEmpty() || own == row.playlistId) found = &*it;
        }
        if (!found && row.title.value_or(QString()).isEmpty()) continue;
        const LiveChannel channel = (found ? *found : channelFromRow(row)).withPlaylist(row.playlistId);

        const QString category = channel.categoryId().value_or(row.categoryId.value_or(QString()));
        if (rules.hidden && rules.hidden(row.playlistId, channel.streamId(), category)) continue;
        if (rules.visibility == AdultVisibility::hidden) {
            const auto own = channel.categoryId();
            if (channel.isAdult() || isAdultItemTitle(channel.name()) || (own && rules.adultCategoryIds.contains(*own)))
                continue;
        }
        out.append(RecentChannelRow{row.watchedAt, channel});
        // Counted after the append, so skipped rows do not use up the limit.
        if (out.size() == kRecentChannelsMax) break;
    }
    return out;
}

} // namespace tarvo

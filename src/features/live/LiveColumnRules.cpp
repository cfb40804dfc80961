/*
 * Answers the live channel column's questions from plain values: what to prime, what is contended,
 * where focus lands, what to count, hide or clear. The functions are independent of each other and
 * keep no state of their own; nextPrimeRange() alone changes an argument, the window its caller
 * holds between calls. An empty optional stands for "nothing to do" or "not known yet", which
 * callers must tell apart from 0.
 */
#include "features/live/LiveColumnRules.h"

#include "state/live/LiveCells.h"

#include <algorithm>

namespace tarvo::ui {

std::optional<std::pair<int, int>> nextPrimeRange(PrimedWindow& window, const std::optional<QString>& selection,
                                                  int focusedIndex, int length) {
    // With both ends at -1 no row can be inside, as the focused index is taken as at least 0, so
    // the new selection gets a fresh window.
    if (window.selection != selection) {
        window.selection = selection;
        window.start = -1;
        window.end = -1;
    }
    const int i = std::max(0, focusedIndex);
    if (i >= window.start && i <= window.end) return std::nullopt;
    // Focus on row 400 of 1000 gives 250 to 550; a later move to 500 stays inside and returns
    // none. Near the top, row 20 gives 0 to 170.
    window.start = std::clamp(i - kPrimeHalfWindow, 0, std::max(0, length));
    window.end = std::clamp(i + kPrimeHalfWindow, 0, std::max(0, length));
    if (window.end <= window.start) return std::nullopt;
    return std::pair{window.start, window.end};
}

// With a limit of 1, one recording on the same line makes the line's other channels contended, but
// not the channel being recorded.
bool contendedWith(const LiveChannel& channel, const QList<state::ActiveRecording>& running, int connectionLimit) {
    const QString playlistId = channel.playlistId().value_or(QString()).trimmed();
    if (playlistId.isEmpty()) return false;
    int onLine = 0;
    bool recordsThis = false;
    const QString streamId = channel.streamId();
    const QString name = channel.name();
    for (const auto& rec : running) {
        // One recording without a playlist id settles the answer, whatever was counted before it.
        if (rec.playlistId.isEmpty()) return false;
        if (rec.playlistId.trimmed() != playlistId) continue;
        ++onLine;
        if (rec.matches(streamId, name, playlistId)) recordsThis = true;
    }
    // The first test keeps a limit of 0 or less from marking channels while nothing records on the
    // line.
    return onLine > 0 && onLine >= connectionLimit && !recordsThis;
}

// Identity comes before index, so focus follows a channel whose row has moved. The fallback index
// is raised to 0 but not bounded by rows.size().
int restoreTarget(const QList<LiveChannel>& rows, const std::optional<QString>& identity, int focusedIndex) {
    if (identity) {
        for (qsizetype i = 0; i < rows.size(); ++i)
            if (rows.at(i).identity() == *identity) return int(i);
    }
    return std::max(0, focusedIndex);
}

std::optional<QString> liveHideOwnLine(const std::optional<QString>& channelPlaylistId,
                                       const QString& activePlaylistId) {
    if (!channelPlaylistId || channelPlaylistId->isEmpty() || *channelPlaylistId == activePlaylistId)
        return std::nullopt;
    return channelPlaylistId;
}

std::optional<int> allChannelsCount(const std::optional<state::LiveCatalogueStats>& stats,
                                    const QStringList& hiddenCategoryIds) {
    if (!stats) return std::nullopt;
    int total = stats->total;
    // A total of 100 with hidden categories of 30 and 20 gives 50. A category missing from the
    // statistics subtracts 0; each id should be listed once, as every occurrence is subtracted.
    for (const QString& id : hiddenCategoryIds) total -= stats->perCategory.value(id, 0);
    return std::max(0, total);
}

std::optional<int> favouritesCount(const std::optional<QList<state::FavouriteChannelRow>>& rows,
                                   const state::HiddenByPlaylist& hiddenChannels,
                                   const state::HiddenByPlaylist& hiddenCategories) {
    if (!rows) return std::nullopt;
    return int(std::count_if(rows->begin(), rows->end(), [&](const state::FavouriteChannelRow& row) {
        return !state::liveHiddenOnOwnLine(hiddenCategories, row.categoryId, hiddenChannels, row.playlistId,
                                           row.contentId);
    }));
}

QList<LiveChannel> liveRecentsToClear(const QList<LiveChannel>& recents, const QList<state::HistoryRecord>& rows) {
    QSet<QString> seen;
    QList<LiveChannel> out;
    // The shown recents go first so that their full channel data is kept when a history row has
    // the same key, such as "p1|42".
    for (const LiveChannel& ch : recents) {
        const QString key = ch.playlistId().value_or(QString()) + u'|' + ch.streamId();
        if (seen.contains(key)) continue;
        seen.insert(key);
        out.append(ch);
    }
    for (const state::HistoryRecord& row : rows) {
        if (row.contentType != u"channel") continue;
        const QString key = row.playlistId + u'|' + row.contentId;
        if (seen.contains(key)) continue;
        seen.insert(key);
        // Only the two ids are filled in, the same pair that forms the key.
        LiveChannel::Data data;
        data.streamId = row.contentId;
        data.playlistId = row.playlistId;
        out.append(LiveChannel(data));
    }
    return out;
}

} // namespace tarvo::ui

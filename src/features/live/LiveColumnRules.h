#pragma once

// The decisions of the live tab's channel column, category rail, sheets and recents management
// that need no screen: which rows to prime the guide for, which rows a recording contends, where
// a focus restore lands, the rail's counts, where a hidden channel is written, and which channels
// clearing the recents removes.

#include "data/models/LiveChannel.h"
#include "state/hidden/HiddenContent.h"
#include "state/live/LiveListSeams.h"
#include "state/recordings/Recorder.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>
#include <utility>

namespace tarvo::ui {

// Rows of the channel column are this tall, so a row's top is its index times this.
inline constexpr int kChannelRowHeight = 48;
// The guide is primed for this many rows on each side of the focused row.
inline constexpr int kPrimeHalfWindow = 150;

// The rows the guide was last primed for, and the selection they belong to.
struct PrimedWindow {
    std::optional<QString> selection;
    int start{-1};
    int end{-1};
};

// Called at each build with data: a new selection resets the window; when the focused row (at
// least 0) is outside it, the window moves around that row, clamped to the list, and the rows
// [start, end) to prime are returned. None when nothing is to be primed.
std::optional<std::pair<int, int>> nextPrimeRange(PrimedWindow& window, const std::optional<QString>& selection,
                                                  int focusedIndex, int length);

// Recordings of this device on a channel's provider line use up the line's connections and none
// of them records this channel. A recording of an unknown line makes no row contended.
[[nodiscard]] bool contendedWith(const LiveChannel& channel, const QList<state::ActiveRecording>& running,
                                 int connectionLimit);

// The row a focus restore lands on: the row with the identity when there is one, else the last
// focused row, else row 0.
[[nodiscard]] int restoreTarget(const QList<LiveChannel>& rows, const std::optional<QString>& identity,
                                int focusedIndex);

// The playlist on whose own list a channel is hidden: its playlist when that is another than the
// active one, else none (the active playlist's list).
[[nodiscard]] std::optional<QString> liveHideOwnLine(const std::optional<QString>& channelPlaylistId,
                                                     const QString& activePlaylistId);

// The rail's count of all channels: the total minus the channels of hidden categories, never
// below 0; none without statistics.
[[nodiscard]] std::optional<int> allChannelsCount(const std::optional<state::LiveCatalogueStats>& stats,
                                                  const QStringList& hiddenCategoryIds);
// The rail's count of favourites: the rows not hidden on their own playlist; none while not loaded.
[[nodiscard]] std::optional<int> favouritesCount(const std::optional<QList<state::FavouriteChannelRow>>& rows,
                                                 const state::HiddenByPlaylist& hiddenChannels,
                                                 const state::HiddenByPlaylist& hiddenCategories);

// The channels that clearing the recents removes: the shown recents, then every other channel of
// the history rows, each (playlist id, stream id) once.
[[nodiscard]] QList<LiveChannel> liveRecentsToClear(const QList<LiveChannel>& recents,
                                                    const QList<state::HistoryRecord>& rows);

} // namespace tarvo::ui

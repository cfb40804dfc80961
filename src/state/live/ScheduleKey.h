#pragma once

// The key of a channel's guide cells. Stream ids are only unique inside one playlist (an Xtream
// panel numbers its channels from 1), so a guide is kept per playlist and stream.

#include "data/models/LiveChannel.h"
#include "data/playback/Playable.h"

#include <QString>

#include <tuple>

namespace tarvo::state {

struct ScheduleKey {
    QString playlistId; // "" for a channel of the active playlist
    QString streamId;
    bool operator==(const ScheduleKey&) const = default;
    bool operator<(const ScheduleKey& o) const {
        return std::tie(playlistId, streamId) < std::tie(o.playlistId, o.streamId);
    }
};

[[nodiscard]] inline ScheduleKey scheduleKeyOf(const LiveChannel& channel) {
    return {channel.playlistId().value_or(QString()).trimmed(), channel.streamId()};
}

// A live request's channel: its content id is the stream id.
[[nodiscard]] inline ScheduleKey scheduleKeyOf(const playback::Playable& request) {
    return {request.playlistId().value_or(QString()).trimmed(), request.contentId().value_or(QString())};
}

} // namespace tarvo::state

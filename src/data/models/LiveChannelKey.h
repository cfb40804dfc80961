#pragma once

// Who a live channel is, for loops over big lists: the parts of its identity() as views, so that
// telling channels apart or finding the one with a given identity builds no string.

#include "data/models/LiveChannel.h"

#include <QHashFunctions>
#include <QStringView>

namespace tarvo {

// Channels with equal keys have equal identities. The views live as long as the channel's texts
// (any copy of the channel keeps them).
struct LiveChannelKey {
    QStringView playlistId;
    QByteArrayView streamId;

    bool operator==(const LiveChannelKey& other) const {
        return streamId == other.streamId && playlistId == other.playlistId;
    }
    friend size_t qHash(const LiveChannelKey& key, size_t seed = 0) noexcept {
        return qHashMulti(seed, key.playlistId, key.streamId);
    }
};

[[nodiscard]] inline LiveChannelKey liveChannelKey(const LiveChannel& channel) {
    const auto& playlist = channel.playlistId();
    return LiveChannelKey{playlist ? QStringView(*playlist) : QStringView(), channel.streamIdUtf8()};
}

// Whether channel.identity() is `id`, without building it.
[[nodiscard]] inline bool hasLiveIdentity(const LiveChannel& channel, const QString& id) {
    const auto& playlistId = channel.playlistId();
    const QStringView playlist = playlistId ? QStringView(*playlistId) : QStringView();
    if (id.size() <= playlist.size() || id.at(playlist.size()) != u'|' || !QStringView(id).startsWith(playlist))
        return false;
    const QStringView rest = QStringView(id).sliced(playlist.size() + 1);
    const QByteArrayView own = channel.streamIdUtf8();
    // Stream ids are ASCII in practice, where one byte is one character; anything else is
    // compared as text.
    bool ascii = true;
    for (qsizetype i = 0; i < own.size() && ascii; ++i) ascii = uchar(own[i]) < 0x80;
    if (ascii) {
        if (rest.size() != own.size()) return false;
        for (qsizetype i = 0; i < own.size(); ++i)
            if (rest[i] != QChar(uchar(own[i]))) return false;
        return true;
    }
    return rest == QString::fromUtf8(own.data(), own.size());
}

} // namespace tarvo

/*
 * Hashes a playlist's provider host into a base colour, then shifts it by the playlist's rank
 * among the sorted ids that share the host. The result depends on the whole list, so adding or
 * removing a playlist of the same host can change the colour of another.
 */
#include "data/domain/PlaylistColour.h"

#include <QStringList>
#include <QUrl>

#include <algorithm>

namespace tarvo {

quint32 fnv31(const QString& text) {
    quint32 h = 0x811C9DC5u;
    for (const QChar c : text) h = ((h ^ c.unicode()) * 16777619u) & 0x7FFFFFFFu;
    return h;
}

QString playlistProviderHost(const db::Playlist& playlist) {
    const QString server = playlist.serverUrl.value_or(QString()).trimmed();
    const QString address = (server.isEmpty() ? playlist.m3uUrl.value_or(QString()) : server).trimmed();
    if (address.isEmpty()) return {};
    const QUrl url(address.contains(u"://") ? address : QStringLiteral("http://") + address);
    const QString host = url.host().toLower();
    return host.isEmpty() ? address.toLower() : host;
}

int derivedPlaylistColour(const QString& playlistId, const std::vector<db::Playlist>& playlists) {
    const auto it = std::find_if(playlists.begin(), playlists.end(),
                                 [&](const db::Playlist& p) { return p.id == playlistId; });
    if (it == playlists.end()) return 0;
    const QString host = playlistProviderHost(*it);
    // With no address there is no group to rank in, so the id itself is hashed.
    if (host.isEmpty()) return static_cast<int>(fnv31(playlistId) % kPlaylistColourCount);
    QStringList sameHost;
    for (const auto& p : playlists) {
        if (playlistProviderHost(p) == host) sameHost << p.id;
    }
    std::sort(sameHost.begin(), sameHost.end()); // code-unit order
    const int rank = std::max(0, static_cast<int>(sameHost.indexOf(playlistId)));
    // Five and twelve share no factor, so twelve ranks give twelve different colours before one
    // repeats: base 10 gives 10, 3, 8 for ranks 0, 1, 2.
    return static_cast<int>((fnv31(host) % kPlaylistColourCount + 5u * static_cast<quint32>(rank)) %
                            kPlaylistColourCount);
}

} // namespace tarvo

#pragma once

// Which of the twelve playlist colours a playlist gets when the user chose none: it follows the
// provider's host, and playlists of one host are spread five colours apart in the order of their
// ids, so a user with several lines of one provider can still tell them apart.

#include "data/database/Tables.h"

#include <QString>

#include <vector>

namespace tarvo {

inline constexpr int kPlaylistColourCount = 12;
inline constexpr int kPlaylistIconCount = 127;

// A masked FNV-1a over UTF-16 code units that keeps 31 bits after every step (so it differs
// from the plain 32-bit FNV-1a). Stored colours depend on it: never change it.
[[nodiscard]] quint32 fnv31(const QString& text);

// The lower-cased host of the playlist's server address (else its M3U address), "" without one;
// an address that has no host is taken whole, trimmed and lower-cased.
[[nodiscard]] QString playlistProviderHost(const db::Playlist& playlist);

// The derived colour index (0 to 11) of a playlist; 0 for an id not in the list.
[[nodiscard]] int derivedPlaylistColour(const QString& playlistId, const std::vector<db::Playlist>& playlists);

} // namespace tarvo

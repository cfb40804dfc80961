#pragma once

// How playlists are told apart: one of twelve colours and an optional number icon per playlist.
// The user's choices are preferences ("playlist_colour_<id>", "playlist_icon_<id>"); without a
// choice the colour comes from the provider's host, so playlists of one provider differ.

#include "data/database/Tables.h"

#include <QColor>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace tarvo {
class Preferences;
}

namespace tarvo::ui {

inline constexpr int kPlaylistColourCount = 12;

// The colour of an index; indexes outside 0..11 wrap around.
[[nodiscard]] QColor playlistColour(int index);
// Icon names in stored-index order (127 of them; the first nine are the numbers 1 to 9).
[[nodiscard]] const QStringList& playlistIcons();

// A masked FNV-1a over UTF-16 code units that keeps 31 bits after every step.
[[nodiscard]] quint32 fnv31(const QString& text);
// The lower-cased host of the playlist's server (else M3U) address, or "".
[[nodiscard]] QString playlistProviderHost(const db::Playlist& playlist);

[[nodiscard]] QString playlistColourKey(const QString& playlistId);
[[nodiscard]] QString playlistIconKey(const QString& playlistId);

// The user's colour for the playlist when stored, else the derived one; 0 for an unknown id.
[[nodiscard]] int playlistColourIndex(const QString& playlistId, const std::vector<db::Playlist>& playlists,
                                      const Preferences& prefs);
// The chosen icon's name, or none.
[[nodiscard]] std::optional<QString> playlistIconName(const QString& playlistId, const Preferences& prefs);

} // namespace tarvo::ui

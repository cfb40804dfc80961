#pragma once

// Where a playlist's colour and number-icon choices live in the preferences store, and what
// deleting a playlist clears there besides its row and its login.

#include "core/Preferences.h"
#include "data/repositories/PlaylistRepository.h"

#include <QString>

namespace tarvo::state {

// "playlist_colour_" + id and "playlist_icon_" + id.
[[nodiscard]] QString playlistColourPrefKey(const QString& playlistId);
[[nodiscard]] QString playlistIconPrefKey(const QString& playlistId);

// Removes a deleted playlist's colour and icon choices; a blank id removes nothing. A store that
// cannot write is ignored: the playlist is gone either way.
void forgetPlaylistColour(Preferences& prefs, const QString& playlistId);

// The preference steps of deleting a playlist: its hidden sets, then its colour and icon.
[[nodiscard]] PlaylistCleanup playlistCleanupOver(Preferences* prefs);

} // namespace tarvo::state

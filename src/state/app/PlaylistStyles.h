#pragma once

// A playlist's style: one of twelve colours (derived from the provider's host unless the user
// chose one) and an optional icon. The choices are preferences, "playlist_colour_<id>" and
// "playlist_icon_<id>" (the trimmed id), synchronised across the user's devices and removed
// when the playlist is deleted.

#include "core/Preferences.h"
#include "data/domain/PlaylistColour.h"
#include "data/repositories/PlaylistRepository.h"
#include "state/app/AppCells.h"
#include "state/cells/Cell.h"
#include "state/prefs/PrefHolders.h"

#include <QHash>
#include <QString>

#include <functional>
#include <optional>

namespace tarvo::state {

// "playlist_colour_" + id and "playlist_icon_" + id.
[[nodiscard]] QString playlistColourPrefKey(const QString& playlistId);
[[nodiscard]] QString playlistIconPrefKey(const QString& playlistId);

// Process-wide hooks, unset by default. The sync watcher sets the first to publish the styles
// (debounced); the app root sets the second to refresh every mark after a style from another
// device was stored.
inline std::function<void()> onPlaylistStyleChanged;
inline std::function<void()> onRemotePlaylistStyleApplied;

// Playlist id -> stored colour (icon) index, for every key holding a whole number of 0 or more;
// a value of any other type under such a key, or no store, gives an empty map.
[[nodiscard]] QHash<QString, int> allPlaylistColours(const Preferences* prefs);
[[nodiscard]] QHash<QString, int> allPlaylistIcons(const Preferences* prefs);

// Store (or, with none, remove) the user's choice, then call onPlaylistStyleChanged. A blank id
// does nothing at all; a negative icon removes it. Store failures are ignored.
void setPlaylistColour(Preferences* prefs, const QString& playlistId, std::optional<int> colour);
void setPlaylistIcon(Preferences* prefs, const QString& playlistId, std::optional<int> icon);
// Stores a style received from another device (negative or none removes), then calls
// onRemotePlaylistStyleApplied only, so the style is not published straight back.
void applyRemotePlaylistStyle(Preferences* prefs, const QString& playlistId, std::optional<int> colour,
                              std::optional<int> icon);
// Removes both choices of a deleted playlist.
void forgetPlaylistColour(Preferences* prefs, const QString& playlistId);

// The preference steps of deleting a playlist: its hidden sets, then its colour and icon.
[[nodiscard]] PlaylistCleanup playlistCleanupOver(Preferences* prefs);

// The stored choices under one prefix; the cell is invalidated whenever such a key changes.
[[nodiscard]] QHash<QString, int> readStyleOverrides(Ref& ref, const QString& prefix,
                                                     const Provider<QHash<QString, int>>& self);

// The stored choices, read once and cached. They are read again after an invalidation (the edit
// dialog after saving, the app root after a remote style) and whenever a style key of the store
// changes, so a mark never shows a stale choice.
extern const Provider<QHash<QString, int>> playlistColourOverridesProvider;
extern const Provider<QHash<QString, int>> playlistIconOverridesProvider;

[[nodiscard]] int playlistColourIndexOf(Ref& ref, const QString& playlistId);

// The playlist's colour index, 0 to 11: the user's choice (modulo 12), else derived from the
// host; 0 for a playlist not in the list.
extern const Family<QString, Provider<int>> playlistColourIndexProvider;

// The index of the playlist's icon (0 to 126), or none: a playlist has no icon by default.
extern const Family<QString, Provider<std::optional<int>>> playlistIconProvider;

} // namespace tarvo::state

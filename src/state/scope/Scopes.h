#pragma once

// Which playlists a film or series view and a search cover. A scope is none (follow the active
// playlist), kAllPlaylists (every playlist) or one playlist id. Only a chosen playlist id of the
// VOD scope survives a restart; "all" is never stored, so after a restart the views follow the
// active playlist again.

#include "core/Preferences.h"
#include "state/app/AppCells.h"
#include "state/cells/Cell.h"

#include <QStringList>

#include <optional>

namespace tarvo::state {

using Scope = std::optional<QString>;

inline const QString kAllPlaylists = QStringLiteral("__all__");
inline const QString kVodScopeKey = QStringLiteral("vod_scope_playlist");

// Start-up read of the saved VOD scope: a stored playlist id, else none.
[[nodiscard]] Scope loadVodScope(Preferences& prefs);
// Stores a playlist id; none or kAllPlaylists removes the preference.
void saveVodScope(Preferences& prefs, const Scope& scope);
// Starts the container's VOD scope with the saved one, when one was saved (before first read).
void startVodScope(Container& container, const Scope& saved);

// The active playlist's id first (when there is one), then every other id in list order.
[[nodiscard]] QStringList allPlaylistIdsActiveFirst(const AsyncValue<std::vector<db::Playlist>>& playlists,
                                                    const std::optional<QString>& activeId);

extern const StateProvider<Scope> vodScopeProvider;
extern const StateProvider<Scope> searchScopeProvider;

extern const Provider<bool> vodScopeIsAllProvider;

extern const Provider<std::optional<QString>> vodPlaylistIdProvider;

extern const Provider<QStringList> vodScopeIdsProvider;

extern const Provider<QStringList> searchScopeIdsProvider;

} // namespace tarvo::state

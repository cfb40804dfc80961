/*
 * Builds the preference keys of a playlist's colour and icon, removes both choices, and packs the
 * preference steps of a deletion into callbacks.
 */
#include "state/app/PlaylistStyleKeys.h"

#include "state/hidden/HiddenKeys.h"

namespace tarvo::state {

QString playlistColourPrefKey(const QString& playlistId) { return QStringLiteral("playlist_colour_") + playlistId; }
QString playlistIconPrefKey(const QString& playlistId) { return QStringLiteral("playlist_icon_") + playlistId; }

void forgetPlaylistColour(Preferences& prefs, const QString& playlistId) {
    const QString id = playlistId.trimmed();
    if (id.isEmpty()) return;
    prefs.remove(playlistColourPrefKey(id));
    prefs.remove(playlistIconPrefKey(id));
}

PlaylistCleanup playlistCleanupOver(Preferences* prefs) {
    PlaylistCleanup cleanup;
    if (!prefs) return cleanup;
    // The callbacks keep the raw pointer, so the store must outlive the cleanup object; without a
    // store they stay unset.
    cleanup.clearHiddenSets = [prefs](const QString& id) { clearHiddenSetsForPlaylist(*prefs, id); };
    cleanup.forgetColour = [prefs](const QString& id) { forgetPlaylistColour(*prefs, id); };
    return cleanup;
}

} // namespace tarvo::state

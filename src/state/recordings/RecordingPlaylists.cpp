/*
 * Keeps one preference per recorder row that links it to its playlist; writing and reading share
 * noteKey, so row 42 uses "rec_playlist_42" both ways.
 */
#include "state/recordings/RecordingPlaylists.h"

#include "core/Preferences.h"

namespace tarvo::state {

namespace {

QString noteKey(qint64 id) { return QStringLiteral("rec_playlist_") + QString::number(id); }

} // namespace

QCoro::Task<> rememberRecordingPlaylist(qint64 id, std::optional<QString> playlistId) {
    const QString trimmed = playlistId.value_or(QString()).trimmed();
    // Returning before the write also means a blank id cannot wipe a note stored earlier.
    if (id <= 0 || trimmed.isEmpty()) co_return;
    try {
        Preferences::instance().setValue(noteKey(id), trimmed);
    } catch (...) {
        // A lost note only costs the playlist of an adopted recording.
    }
    co_return;
}

QCoro::Task<std::optional<QString>> recordingPlaylistOf(qint64 id) {
    if (id <= 0) co_return std::nullopt;
    try {
        const QString stored = Preferences::instance().stringValue(noteKey(id));
        // An empty note falls through to the same "none" as a failed read.
        if (!stored.isEmpty()) co_return stored;
    } catch (...) {
    }
    co_return std::nullopt;
}

} // namespace tarvo::state

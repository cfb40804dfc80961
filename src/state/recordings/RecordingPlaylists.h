#pragma once

// Which playlist each record-now came from. The recorder's running rows carry no playlist id, so
// the app keeps its own note per recorder id under the preference "rec_playlist_<id>": read when
// a running recording is adopted after the screens were rebuilt, and by the recording watchdog.
// Notes are written once per record-now and never removed.

#include <QCoroTask>
#include <QString>

#include <optional>

namespace tarvo::state {

// Stores the trimmed playlist id for an id above 0; a missing or blank id stores nothing.
// Failures are ignored.
QCoro::Task<> rememberRecordingPlaylist(qint64 id, std::optional<QString> playlistId);

// The stored playlist id, none for an id of 0 or below, a missing or empty note, or any failure.
QCoro::Task<std::optional<QString>> recordingPlaylistOf(qint64 id);

} // namespace tarvo::state

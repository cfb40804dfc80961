#pragma once

// What this device's record-now recordings leave of a provider line, read at once from the cells:
// the recordings on a playlist's line, whether the line is full for a channel, and how a
// recording's title is hidden while adult content is.

#include "state/cells/Cell.h"
#include "state/recordings/Recorder.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace tarvo::state {

// The file-name stem of a title: only ASCII letters, digits, "_", white space, "-" and "." stay,
// each run of white space becomes one blank, the ends are trimmed; "Recording" when nothing is left.
[[nodiscard]] QString recordingNamePrefix(const QString& title);

// The strict adult-title test, or the title's file-name stem (before its start stamp) is one of
// the stamped stems, or the title is a booking's of a stamped channel ("<stem> — programme").
[[nodiscard]] bool isAdultRecordingTitle(const QString& title, const QSet<QString>& prefixes);

// The stems of recording titles stamped adult, as stored under "adult_recording_prefixes"
// (a string list) when first read; the recorder sets the cell when it stamps another.
[[nodiscard]] QSet<QString> storedAdultRecordingPrefixes(Ref& ref);
extern const StateProvider<QSet<QString>> adultRecordingPrefixesProvider;

// The recordings on a playlist's line: those of that playlist, and those of no known playlist
// (they count on every line); all of them when the playlist id is empty.
[[nodiscard]] QList<ActiveRecording> recordingsOnLine(const QList<ActiveRecording>& running,
                                                      const std::optional<QString>& playlistId);

// The line is full for a channel: the recordings on it reach `limit` and none of them serves
// this channel through its relay (then the channel plays from that recording).
[[nodiscard]] bool lineFullFor(const QList<ActiveRecording>& onLine, int limit, const QString& streamId,
                               const QString& name);

[[nodiscard]] QList<ActiveRecording> recordingsOnLineSync(Container& container,
                                                          const std::optional<QString>& playlistId);
[[nodiscard]] bool lineBusySync(Container& container, const QString& streamId, const QString& name,
                                const std::optional<QString>& playlistId);

// The first non-empty title of the recordings on the line, or "" (also while adult content is
// hidden and that title, or its file-name stem, reads as adult).
[[nodiscard]] QString lineRecordingTitle(const QList<ActiveRecording>& onLine, bool adultVisible,
                                         const QSet<QString>& adultPrefixes);

} // namespace tarvo::state

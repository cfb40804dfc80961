#pragma once

// The words and figures the recording screens share: where recordings go and how long they
// fit there, the labels of a recording file (its start from its name, its size, the days until
// the retention sweep takes it), which files make up one recording, and the PC wording of the
// storage texts. Plain functions of their inputs, so every screen and service words them alike.

#include "state/cells/Cell.h"

#include <QDateTime>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

namespace tarvo::state {

inline constexpr qint64 kRecordingKeptFreeBytes = 629'145'600; // a fixed drive keeps 600 MiB free
inline constexpr qint64 kRecordingBytesPerSecond = 1'125'000;  // a 9 Mbit/s stream
inline constexpr qint64 kRecordingRetentionMs = 864'000'000;   // ten days

// The bytes a recording may fill: all of a removable drive, a fixed one less 600 MiB, never
// below 0 or above `freeBytes`.
[[nodiscard]] qint64 usableForRecording(qint64 freeBytes, bool removable);

// Where recordings go now.
struct ScheduleTarget {
    qint64 freeBytes{0};
    bool removable{false};
    [[nodiscard]] qint64 usableBytes() const { return usableForRecording(freeBytes, removable); }
    // How long a 9 Mbit/s stream fits in the usable bytes, to the nearest second.
    [[nodiscard]] qint64 approxCapacitySeconds() const {
        return (usableBytes() + kRecordingBytesPerSecond / 2) / kRecordingBytesPerSecond;
    }
};

// "45m", "2h", "1h 5m" from the whole minutes of a length in seconds.
[[nodiscard]] QString durationLabel(qint64 seconds);
// "DD-MM-YY · HH:MM" of a local time.
[[nodiscard]] QString recordingStamp(const QDateTime& at);
// "500 MB" under a GiB, else "1.5 GB".
[[nodiscard]] QString recordingSizeLabel(qint64 bytes);

// The start a file's title carries ("News_2025-03-04_2130" or "…_2130_part2"), in local time;
// none when the title has no valid stamp.
[[nodiscard]] std::optional<QDateTime> recordingStartFromTitle(const QString& title);
// The title of a recording's first file: a part file's title without its "_partN".
[[nodiscard]] QString recordingFirstTitle(const QString& title);
// The file-name stem before the start stamp ("News" of "News_2025-03-04_2130_part2"); the whole
// title when it carries no stamp.
[[nodiscard]] QString recordingTitleStem(const QString& title);

// Days until the retention sweep may delete a recording that started at `startedMs`: 0 once ten
// days have passed, else the whole days left plus one.
[[nodiscard]] int daysUntilAutoDelete(qint64 startedMs, qint64 nowMs);

// The PC wording of the eight storage keys ("…_pc"); any other key unchanged.
[[nodiscard]] QString recordingStorageKey(const QString& key);
using Translate = std::function<QString(const QString& key)>;
[[nodiscard]] Translate pcRecordingWording(Translate translate);

} // namespace tarvo::state

#pragma once

// The rules of the schedule sheet, as plain functions of their inputs: where the start begins,
// which lengths the drive still holds, when the length must shrink, and which bookings clash.

#include "state/recordings/Recorder.h"

#include <QDateTime>
#include <QList>

#include <optional>
#include <vector>

namespace tarvo::features::recordings {

inline constexpr qint64 kStepSeconds = 300; // the start, the end and a clamped length move by 5 minutes
inline constexpr qint64 kDefaultLengthSeconds = 1800;

// The next five-minute mark strictly after `now` (10:00:30 and 10:03 give 10:05, 10:05:10 10:10).
[[nodiscard]] QDateTime firstScheduleStart(const QDateTime& now);
// True when the start falls on a later calendar day than now.
[[nodiscard]] bool startsTomorrow(const QDateTime& start, const QDateTime& now);
// The length chips (seconds), without those longer than the capacity when it is known.
[[nodiscard]] std::vector<qint64> lengthChoices(std::optional<qint64> capacitySeconds);
// The length the sheet moves to when the capacity is below it: the capacity cut down to whole
// five minutes, when that is at least five minutes and not the length already; else none.
[[nodiscard]] std::optional<qint64> clampedLength(std::optional<qint64> capacitySeconds, qint64 lengthSeconds);
// The end stepper's buttons.
[[nodiscard]] bool canShortenEnd(qint64 lengthSeconds);
[[nodiscard]] bool canLengthenEnd(std::optional<qint64> capacitySeconds, qint64 lengthSeconds);
// The first booked row whose span overlaps [start, start + length); -1 when none does.
[[nodiscard]] int firstClash(const QList<state::ScheduledRecording>& rows, const QDateTime& start,
                             qint64 lengthSeconds);
// "45 min" under two hours, else "3h": the capacity as the storage notes word it.
[[nodiscard]] QString capacityText(qint64 capacitySeconds);
// "HH:MM".
[[nodiscard]] QString clockText(const QDateTime& at);

} // namespace tarvo::features::recordings

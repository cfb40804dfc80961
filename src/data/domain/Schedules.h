#pragma once

// A channel's programmes as the guide views show them: the full schedule without what ended long
// ago and without exact duplicates, the archived past for catch-up, and the now-and-next pair.
// Pure functions; "now" is passed in (ms since the epoch).

#include "data/models/EpgProgramme.h"

#include <QList>

#include <optional>

namespace tarvo {

// Programmes that ended longer ago than this leave the full schedule.
inline constexpr qint64 kSchedulePastMs = 3'600'000;
// A full schedule that does not reach this far ahead is topped up from the pooled guide.
inline constexpr qint64 kScheduleHorizonMs = 259'200'000;
inline constexpr int kTopUpHours = 192;

// One programme per start instant and trimmed, lower-cased title, in order of first appearance;
// an archived copy takes the place of a kept copy without the archive.
[[nodiscard]] QList<EpgProgramme> collapseExactDuplicateProgrammes(const QList<EpgProgramme>& programmes);

// Without programmes that ended more than an hour before `nowMs`, sorted by start, collapsed.
[[nodiscard]] QList<EpgProgramme> fullScheduleFrom(QList<EpgProgramme> programmes, qint64 nowMs);
// True when the schedule's last programme ends at or after now + 72 h.
[[nodiscard]] bool scheduleReachesHorizon(const QList<EpgProgramme>& sortedSchedule, qint64 nowMs);

// Ended, archived programmes with a well-formed start text, newest first.
[[nodiscard]] QList<EpgProgramme> catchupProgrammesFrom(QList<EpgProgramme> programmes, qint64 nowMs);

// The now-and-next pair of one channel at one instant.
struct ChannelEpg {
    std::optional<EpgProgramme> now;
    std::optional<EpgProgramme> next;

    // `now`: the last programme in list order on air at `nowMs`; `next`: the first one met that
    // starts later (list order, not necessarily the earliest).
    [[nodiscard]] static ChannelEpg fromProgrammes(const QList<EpgProgramme>& programmes, qint64 nowMs);
    // Whole seconds elapsed over whole seconds of length, 0 to 1; none without `now` or for a
    // programme shorter than one second.
    [[nodiscard]] std::optional<double> progress(qint64 nowMs) const;
    // Whole seconds until `now` ends, never below 0; none without `now`.
    [[nodiscard]] std::optional<qint64> secondsLeft(qint64 nowMs) const;
};

} // namespace tarvo

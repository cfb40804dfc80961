#pragma once

// A channel's programmes as the guide views show them: the full schedule without what ended long
// ago and without exact duplicates, the archived past for catch-up, and the now-and-next pair.
// Pure functions; "now" is passed in (ms since the epoch).

#include "data/models/EpgProgramme.h"

#include <QHash>
#include <QList>
#include <QString>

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

// Which channels the pooled guide was asked to top up in this run. A channel is asked once; a
// top-up that filled nothing may be asked again after a back-off (10, 20, 40 min), at most four
// times in all, so a failure is not final but the maker's service is not asked on every opening.
class TopUpLedger {
public:
    static constexpr qint64 kFirstRetryMs = 600'000;
    static constexpr int kMaxAsks = 4;

    // True when the channel may be asked now; it then counts as asked.
    [[nodiscard]] bool claim(const QString& streamId, qint64 nowMs);
    // The ask filled nothing (or failed): a later claim may ask again after the back-off.
    void failed(const QString& streamId, qint64 nowMs);

private:
    struct Entry {
        int asks{0};
        std::optional<qint64> retryAtMs; // none while asking or after a success
    };
    QHash<QString, Entry> m_entries;
};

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

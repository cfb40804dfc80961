/*
 * Filters, sorts and deduplicates programme lists, picks the current and next programme, and
 * limits how often a channel's top-up is requested. Times are compared in milliseconds, and
 * progress and time left are then cut to whole seconds. The ledger is the one part that keeps
 * state between calls: a claim blocks further claims until a failure is reported and its wait has
 * passed.
 */
#include "data/domain/Schedules.h"

#include <QHash>

#include <algorithm>

namespace tarvo {

namespace {

constexpr qint64 kMsPerSecond = 1000;

QString duplicateKey(const EpgProgramme& p) {
    return QString::number(p.start().toMSecsSinceEpoch()) + u'|' + p.title().trimmed().toLower();
}

void sortByStart(QList<EpgProgramme>& programmes, bool newestFirst) {
    // A stable sort keeps the incoming order of equal starts, which decides the copy that is met
    // first when duplicates are collapsed.
    std::stable_sort(programmes.begin(), programmes.end(), [newestFirst](const EpgProgramme& a, const EpgProgramme& b) {
        return newestFirst ? a.start() > b.start() : a.start() < b.start();
    });
}

} // namespace

QList<EpgProgramme> collapseExactDuplicateProgrammes(const QList<EpgProgramme>& programmes) {
    QList<EpgProgramme> out;
    out.reserve(programmes.size());
    QHash<QString, qsizetype> seen;
    for (const EpgProgramme& p : programmes) {
        const QString key = duplicateKey(p);
        const auto it = seen.constFind(key);
        if (it == seen.constEnd()) {
            // The stored index stays valid because the output only grows and a better copy
            // replaces the old one in place.
            seen.insert(key, out.size());
            out.append(p);
        } else if (p.hasArchive() && !out.at(*it).hasArchive()) {
            out[*it] = p;
        }
    }
    return out;
}

QList<EpgProgramme> fullScheduleFrom(QList<EpgProgramme> programmes, qint64 nowMs) {
    const qint64 cutOff = nowMs - kSchedulePastMs;
    // A programme that ended exactly at the cut-off is dropped too.
    programmes.removeIf([cutOff](const EpgProgramme& p) { return p.end().toMSecsSinceEpoch() <= cutOff; });
    sortByStart(programmes, false);
    // Collapsing keeps the sorted order, since a replacement has the same start as the copy it
    // replaces.
    return collapseExactDuplicateProgrammes(programmes);
}

bool scheduleReachesHorizon(const QList<EpgProgramme>& sortedSchedule, qint64 nowMs) {
    // Only the last entry is looked at, so the list must already be sorted by start.
    return !sortedSchedule.isEmpty() && sortedSchedule.last().end().toMSecsSinceEpoch() >= nowMs + kScheduleHorizonMs;
}

QList<EpgProgramme> catchupProgrammesFrom(QList<EpgProgramme> programmes, qint64 nowMs) {
    programmes.removeIf([nowMs](const EpgProgramme& p) {
        return !p.hasArchive() || !p.archiveStartParam() || p.end().toMSecsSinceEpoch() > nowMs;
    });
    sortByStart(programmes, true);
    return programmes;
}

bool TopUpLedger::claim(const QString& streamId, qint64 nowMs) {
    Entry& entry = m_entries[streamId];
    // No retry time after an ask means it is still running or succeeded, and both refuse another
    // claim.
    if (entry.asks > 0 && (!entry.retryAtMs || nowMs < *entry.retryAtMs)) return false;
    ++entry.asks;
    entry.retryAtMs.reset();
    return true;
}

void TopUpLedger::failed(const QString& streamId, qint64 nowMs) {
    Entry& entry = m_entries[streamId];
    // A failure without a claim sets nothing, and after the fourth ask no retry time is set, so
    // the channel stays refused.
    if (entry.asks == 0 || entry.asks >= kMaxAsks) return;
    // The wait doubles with each ask: after the third, 600,000 shifted left by 2 is 2,400,000 ms.
    entry.retryAtMs = nowMs + (kFirstRetryMs << (entry.asks - 1));
}

ChannelEpg ChannelEpg::fromProgrammes(const QList<EpgProgramme>& programmes, qint64 nowMs) {
    ChannelEpg pair;
    for (const EpgProgramme& p : programmes) {
        const qint64 start = p.start().toMSecsSinceEpoch();
        // The end is exclusive, so when one programme ends as another starts, only the new one is
        // on air.
        if (start <= nowMs && nowMs < p.end().toMSecsSinceEpoch()) pair.now = p;
        else if (start > nowMs && !pair.next) pair.next = p;
    }
    return pair;
}

std::optional<double> ChannelEpg::progress(qint64 nowMs) const {
    if (!now) return std::nullopt;
    const qint64 length = (now->end().toMSecsSinceEpoch() - now->start().toMSecsSinceEpoch()) / kMsPerSecond;
    if (length <= 0) return std::nullopt;
    const qint64 elapsed = (nowMs - now->start().toMSecsSinceEpoch()) / kMsPerSecond;
    // The pair may be older than `nowMs`, so the share is clamped: 450 s into 1,800 s gives 0.25,
    // and past the end stays at 1.
    return std::clamp(double(elapsed) / double(length), 0.0, 1.0);
}

std::optional<qint64> ChannelEpg::secondsLeft(qint64 nowMs) const {
    if (!now) return std::nullopt;
    return std::max<qint64>(0, (now->end().toMSecsSinceEpoch() - nowMs) / kMsPerSecond);
}

} // namespace tarvo

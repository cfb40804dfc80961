/*
 * Compares each interval between two position reports with wall time and turns what does not fit
 * into stops, held pictures, backward jumps and skips. pos() reports jumps at once but parks a
 * stall in m_openGaps, where later reports show how much was made up; confirmPending() moves it to
 * m_confirmedGaps, and settle() decides it from the audio samples around it. Opens, seeks and
 * pauses restart the measuring, and no interval is judged until trySettle() accepts that playback
 * is under way. Call settle() before takeFindings() to get its decisions.
 */
#include "player/diag/PbPosTracker.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace tarvo::player {

qint64 PbPosTracker::frameRounded() const { return std::llround(m_frameMs); }

qint64 PbPosTracker::stopFloor() const { return std::max<qint64>(std::llround(2 * m_frameMs), stopFloorMinMs); }

void PbPosTracker::setFps(std::optional<double> fps) {
    if (!fps || !std::isfinite(*fps) || *fps < 10 || *fps > 125) return;
    m_frameMs = 1000.0 / *fps;
}

void PbPosTracker::audio(qint64 t, std::optional<double> pts, bool cont, bool ok) {
    m_audioSamples.push_back({cont, ok, pts, t});
    while (m_audioSamples.size() > static_cast<size_t>(audioSampleCap)) m_audioSamples.pop_front();
}

// A gap stays open for 400 ms after its end so that catch-up can show: 500 ms with 450 made up
// leaves netMs at 50. With final set, no further report is awaited.
void PbPosTracker::confirmPending(qint64 now, bool final) {
    auto it = m_openGaps.begin();
    while (it != m_openGaps.end()) {
        if (final || now - it->endMs >= confirmDelayMs) {
            it->netMs = it->gapMs - std::max<qint64>(0, it->catchUpMs);
            m_confirmedGaps.push_back(*it);
            it = m_openGaps.erase(it);
        } else {
            ++it;
        }
    }
}

void PbPosTracker::addGap(qint64 startMs, qint64 endMs, qint64 posMs, qint64 gapMs) {
    m_openGaps.push_back({startMs, endMs, posMs, gapMs, 0, 0});
}

void PbPosTracker::pos(qint64 now, qint64 posMs) {
    ++m_counts.posEvents;
    // Open gaps follow the position: how far it ran ahead of wall time since each gap ended.
    for (PbGap& gap : m_openGaps) {
        // For a gap that ended at 1000 ms with position 5000, a report of 5400 at 1100 ms means
        // 400 ms of media in 100 ms of time, a catch-up of 300.
        const qint64 age = now - gap.endMs;
        gap.catchUpMs = std::max(gap.catchUpMs, (posMs - gap.posMs) - age);
    }
    // Runs after the catch-up update, so the report that ends the 400 ms wait still counts for the
    // gap.
    confirmPending(now, false);

    const std::optional<qint64> prevWall = m_lastWallMs;
    const std::optional<qint64> prevPos = m_lastPosMs;
    m_lastPosMs = posMs;
    if (!m_running) return;
    m_lastWallMs = now;
    if (!prevWall || !prevPos) return;

    const qint64 dw = now - *prevWall;
    const qint64 dp = posMs - *prevPos;
    m_counts.maxPosGapMs = std::max(m_counts.maxPosGapMs, dw);
    if (m_settling) {
        trySettle(now, posMs, *prevPos, dw, dp);
        return;
    }

    const bool back = dp < -backToleranceMs;
    const bool skip = dp - dw > skipToleranceMs;
    if (back || skip) {
        if (m_seekMarkMs && now - *m_seekMarkMs < seekWindowMs) {
            // Still the landing of the seek: what was measured since it is not playback.
            const qint64 mark = *m_seekMarkMs;
            std::erase_if(m_openGaps, [mark](const PbGap& g) { return g.startMs >= mark; });
            m_settling = true;
            m_settleKind = PbSettle::plain;
            // Armed at once because the jump has already been seen; the next plain forward step
            // ends the settling.
            m_settleArmed = true;
            m_settleStartMs = now;
            return;
        }
        if (skip) {
            m_findings.push_back({PbFind::skip, now, now, dp - dw, false});
            return;
        }
        // The size includes the frame that was due: dp = -200 at 40 ms a frame gives 240. The wait
        // before the jump may be a stall of its own, so it is checked as well.
        m_findings.push_back({PbFind::back, now, now, frameRounded() - dp, false});
        const qint64 stall = dw - frameRounded();
        if (stall >= stopFloor()) addGap(*prevWall, now, posMs, stall);
        return;
    }

    const qint64 stall = dw - std::max<qint64>(0, dp);
    if (stall <= frameRounded()) {
        // The position kept pace but reports were far apart: the picture may have stood.
        if (dw >= minSpanMs) m_findings.push_back({PbFind::vhold, *prevWall, now, dw, false});
        return;
    }
    if (stall >= stopFloor() || dw >= minSpanMs) addGap(*prevWall, now, posMs, stall);
}

void PbPosTracker::trySettle(qint64 now, qint64 posMs, qint64 prevPos, qint64 dw, qint64 dp) {
    // A seek without a target is recognised by its jump. That same interval does not end the
    // settling if it went back or moved 2000 ms or more.
    if (m_settleKind == PbSettle::plain && !m_settleArmed && (dp < -backToleranceMs || dp - dw > skipToleranceMs))
        m_settleArmed = true;
    if (dp <= 0 || dp >= 2000) return;
    // A target of 60000 accepts 59000 to 64000, and both ends of the interval must lie there, so
    // the step from the old place to the new one does not count. After 10 s a forward step under
    // 2000 ms is enough, so a landing elsewhere cannot keep the tracker silent.
    if (now - m_settleStartMs < settleTimeoutMs) {
        if (m_settleKind == PbSettle::target && m_settleTargetMs) {
            const qint64 lo = *m_settleTargetMs - 1000;
            const qint64 hi = *m_settleTargetMs + 4000;
            const bool near = posMs >= lo && posMs <= hi && prevPos >= lo && prevPos <= hi;
            if (!near) return;
        } else if (!m_settleArmed) {
            return;
        }
    }
    m_settling = false;
}

void PbPosTracker::opened() {
    if (m_settling && m_settleKind == PbSettle::open) m_settleArmed = true;
}

void PbPosTracker::setRunning(bool running, qint64 now) {
    if (running == m_running) return;
    m_running = running;
    if (running) {
        // The next interval is measured from the resume, not across the pause.
        if (m_lastPosMs) m_lastWallMs = now;
        return;
    }
    // Catch-up cannot be followed across a pause, so open gaps are confirmed as they stand.
    // Dropping the samples leaves them without audio evidence, and decideAlone() takes them.
    confirmPending(now, true);
    m_audioSamples.clear();
    m_lastWallMs.reset();
}

void PbPosTracker::reset(qint64 now) {
    // Confirmed gaps survive the reset and wait for the next settle(). The old position is
    // forgotten, so the first report afterwards serves as a baseline and yields no interval.
    confirmPending(now, true);
    m_audioSamples.clear();
    m_settling = true;
    m_settleStartMs = now;
    m_settleArmed = false;
    m_lastWallMs.reset();
    m_lastPosMs.reset();
}

void PbPosTracker::resetForOpen(qint64 now) {
    reset(now);
    m_settleKind = PbSettle::open;
    m_settleTargetMs.reset();
    m_seekMarkMs.reset();
}

void PbPosTracker::resetForSeek(qint64 now, std::optional<qint64> targetMs) {
    reset(now);
    m_settleKind = targetMs ? PbSettle::target : PbSettle::plain;
    m_settleTargetMs = targetMs;
    m_seekMarkMs = now;
}

void PbPosTracker::held(const PbGap& gap) {
    const qint64 span = gap.endMs - gap.startMs;
    if (span >= minSpanMs) m_findings.push_back({PbFind::vhold, gap.startMs, gap.endMs, span, false});
}

void PbPosTracker::stop(const PbGap& gap, bool noAudio) {
    // The stall is placed at the end of its interval: 1000 to 1600 with 560 ms standing becomes a
    // stop from 1040 to 1600.
    const PbPosFinding f{PbFind::stop, gap.endMs - gap.gapMs, gap.endMs, gap.gapMs, noAudio};
    m_findings.push_back(f);
    m_recentStops.push_back(f);
    while (m_recentStops.size() > static_cast<size_t>(recentStopCap)) m_recentStops.pop_front();
}

// A gap of 500 ms with 250 made up is held; with 200 made up it is a stop, as 500 is below twice
// the remaining 300.
void PbPosTracker::decideAlone(const PbGap& gap) {
    // Without audio, a gap the position mostly made up for afterwards was a held picture.
    if (gap.gapMs < stopFloor() || gap.gapMs >= 2 * gap.netMs) {
        held(gap);
    } else {
        stop(gap, true);
    }
}

void PbPosTracker::settle(qint64 now, bool final) {
    // At the end no further report closes the running interval, so it becomes a gap here. Clearing
    // the wall time keeps a second final call from adding it again.
    if (final && m_running && !m_settling && m_lastWallMs && m_lastPosMs) {
        const qint64 sinceLast = now - *m_lastWallMs;
        const qint64 stall = sinceLast - frameRounded();
        if (stall >= stopFloor() || sinceLast >= minSpanMs)
            addGap(*m_lastWallMs, now, *m_lastPosMs, std::max<qint64>(0, stall));
        m_lastWallMs.reset();
    }
    confirmPending(now, final);
    if (m_confirmedGaps.empty()) return;

    std::stable_sort(m_confirmedGaps.begin(), m_confirmedGaps.end(),
                     [](const PbGap& a, const PbGap& b) { return a.startMs < b.startMs; });
    std::vector<bool> decided(m_confirmedGaps.size(), false);
    const auto samples = static_cast<qsizetype>(m_audioSamples.size());

    for (size_t gi = 0; gi < m_confirmedGaps.size(); ++gi) {
        if (decided[gi]) continue;
        const PbGap& gap = m_confirmedGaps[gi];
        qsizetype before = -1;
        qsizetype after = -1;
        for (qsizetype i = 0; i < samples; ++i) {
            if (m_audioSamples[i].t <= gap.startMs) before = i;
            if (after < 0 && m_audioSamples[i].t >= gap.endMs) after = i;
        }
        if (after < 0) {
            if (final || now - gap.endMs >= audioWaitMs) {
                decideAlone(gap);
                decided[gi] = true;
            }
            continue;
        }
        // Audio counts as evidence when both ends of the window have a timestamp and no sample up
        // to its end reports a break. The first sample's cont flag is left out, as it describes
        // the time before the window.
        bool evidence = before >= 0 && before < after && m_audioSamples[before].ok && m_audioSamples[before].pts &&
                        m_audioSamples[after].pts;
        for (qsizetype i = before + 1; evidence && i <= after; ++i)
            if (!m_audioSamples[i].ok || !m_audioSamples[i].cont) evidence = false;
        if (!evidence) {
            decideAlone(gap);
            decided[gi] = true;
            continue;
        }

        // Wall time in the window in which audio did not advance, less what earlier stops took.
        const PbAudioSample& b = m_audioSamples[before];
        const PbAudioSample& a = m_audioSamples[after];
        // Samples at 1000 and 3000 ms with timestamps 10.0 and 11.4 leave a budget of 600 ms.
        qint64 budget = (a.t - b.t) - std::llround((*a.pts - *b.pts) * 1000.0);
        for (const PbPosFinding& s : m_recentStops) {
            const qint64 inside = std::min(s.endMs, a.t) - std::max(s.startMs, b.t);
            if (inside > 0) budget -= inside;
        }
        std::vector<size_t> candidates;
        for (size_t ci = 0; ci < m_confirmedGaps.size(); ++ci) {
            const PbGap& c = m_confirmedGaps[ci];
            if (!decided[ci] && c.startMs >= b.t && c.endMs <= a.t) candidates.push_back(ci);
        }
        // The gaps that were made up least take the budget first.
        std::stable_sort(candidates.begin(), candidates.end(), [this](size_t x, size_t y) {
            const PbGap& gx = m_confirmedGaps[x];
            const PbGap& gy = m_confirmedGaps[y];
            if (gx.netMs != gy.netMs) return gx.netMs > gy.netMs;
            return gx.gapMs > gy.gapMs;
        });
        for (size_t ci : candidates) {
            const PbGap& c = m_confirmedGaps[ci];
            // With a budget of 600, a gap of 560 is a stop and leaves 40, so one of 300 is then
            // held. A budget of half the gap is enough, so the remainder can go below zero.
            if (c.gapMs < stopFloor() || 2 * budget < c.gapMs) {
                held(c);
            } else {
                stop(c, false);
                budget -= c.gapMs;
            }
            decided[ci] = true;
        }
    }

    std::vector<PbGap> waiting;
    for (size_t i = 0; i < m_confirmedGaps.size(); ++i)
        if (!decided[i]) waiting.push_back(m_confirmedGaps[i]);
    m_confirmedGaps = std::move(waiting);
}

PbPosCounts PbPosTracker::takeUpdates() { return std::exchange(m_counts, PbPosCounts{}); }

std::vector<PbPosFinding> PbPosTracker::takeFindings() { return std::exchange(m_findings, {}); }

bool PbPosTracker::hasOpenWork() const {
    return !m_openGaps.empty() || !m_confirmedGaps.empty() || !m_findings.empty();
}

} // namespace tarvo::player

#pragma once

#include <QtGlobal>

#include <deque>
#include <optional>
#include <vector>

namespace tarvo::player {

// What the tracker found: the picture froze (stop), stood while the position caught up later
// (vhold), jumped back, or skipped ahead.
enum class PbFind { stop, vhold, back, skip };

struct PbPosFinding {
    PbFind kind{PbFind::stop};
    qint64 startMs{0};
    qint64 endMs{0};
    // Length of a stop or held picture; size of a jump or skip.
    qint64 findMs{0};
    // A stop decided without audio evidence.
    bool noAudio{false};
    friend bool operator==(const PbPosFinding&, const PbPosFinding&) = default;
};

// Counts of one period. The tracker raises the first two; the fault counts are filled when the
// findings are put on the period's seconds.
struct PbPosCounts {
    int posEvents{0};
    qint64 maxPosGapMs{0};
    int stops{0};
    qint64 stopMs{0};
    qint64 maxStopMs{0};
    int stopsNoAudio{0};
    int holds{0};
    qint64 holdMs{0};
    qint64 maxHoldMs{0};
    int backs{0};
    qint64 maxBackMs{0};
    int skips{0};
};

enum class PbSettle { plain, open, target };

// A wall-time gap between two position reports in which the position did not keep pace.
struct PbGap {
    qint64 startMs{0};
    qint64 endMs{0};
    // Position at endMs.
    qint64 posMs{0};
    // How long the position stood.
    qint64 gapMs{0};
    // The most the position later ran ahead of wall time, measured from endMs.
    qint64 catchUpMs{0};
    // gapMs less the positive catch-up, set when the gap is confirmed.
    qint64 netMs{0};
};

struct PbAudioSample {
    // No marked event and no play/pause change since the previous sample.
    bool cont{false};
    // Playback was plainly running (not paused, seeking or opening).
    bool ok{false};
    // libmpv's audio timestamp in seconds.
    std::optional<double> pts;
    qint64 t{0};
};

// Compares the engine's position reports with wall time and with libmpv's audio timestamps and
// turns what it sees into findings. All times are ms since the trace start; positions are ms of
// media time. Values in, values out: the caller gives every time.
class PbPosTracker {
public:
    static constexpr qint64 stopFloorMinMs = 80;
    static constexpr qint64 minSpanMs = 150;
    static constexpr qint64 confirmDelayMs = 400;
    static constexpr qint64 backToleranceMs = 50;
    static constexpr qint64 skipToleranceMs = 1000;
    static constexpr qint64 audioWaitMs = 3000;
    static constexpr qint64 settleTimeoutMs = 10000;
    static constexpr qint64 seekWindowMs = 2500;
    static constexpr qint64 audioSampleCap = 32;
    static constexpr qint64 recentStopCap = 64;

    // One position report.
    void pos(qint64 now, qint64 posMs);
    // One audio sample (one per libmpv batch).
    void audio(qint64 t, std::optional<double> pts, bool cont, bool ok);
    // A frame rate from 10 to 125 sets the frame time; anything else changes nothing.
    void setFps(std::optional<double> fps);
    void setRunning(bool running, qint64 now);
    // The open finished (the engine reports playing).
    void opened();
    void resetForOpen(qint64 now);
    void resetForSeek(qint64 now, std::optional<qint64> targetMs);
    // Decides what the confirmed gaps were; `final` at the last close of a trace.
    void settle(qint64 now, bool final);

    // The period's counts; starts new ones.
    [[nodiscard]] PbPosCounts takeUpdates();
    [[nodiscard]] std::vector<PbPosFinding> takeFindings();
    [[nodiscard]] bool hasOpenWork() const;

    // The larger of two frames and 80 ms: a shorter stall is never a stop.
    [[nodiscard]] qint64 stopFloor() const;
    [[nodiscard]] double frameMs() const { return m_frameMs; }
    [[nodiscard]] bool running() const { return m_running; }
    [[nodiscard]] bool settling() const { return m_settling; }
    [[nodiscard]] std::optional<qint64> lastWallMs() const { return m_lastWallMs; }

private:
    [[nodiscard]] qint64 frameRounded() const;
    void reset(qint64 now);
    void confirmPending(qint64 now, bool final);
    void trySettle(qint64 now, qint64 posMs, qint64 prevPos, qint64 dw, qint64 dp);
    void addGap(qint64 startMs, qint64 endMs, qint64 posMs, qint64 gapMs);
    void decideAlone(const PbGap& gap);
    void held(const PbGap& gap);
    void stop(const PbGap& gap, bool noAudio);

    double m_frameMs{40.0};
    bool m_running{true};
    std::optional<qint64> m_lastWallMs;
    std::optional<qint64> m_lastPosMs;
    bool m_settling{true};
    PbSettle m_settleKind{PbSettle::plain};
    bool m_settleArmed{true};
    std::optional<qint64> m_settleTargetMs;
    qint64 m_settleStartMs{0};
    std::optional<qint64> m_seekMarkMs;
    std::vector<PbGap> m_openGaps;
    std::vector<PbGap> m_confirmedGaps;
    std::deque<PbAudioSample> m_audioSamples;
    std::vector<PbPosFinding> m_findings;
    std::deque<PbPosFinding> m_recentStops;
    PbPosCounts m_counts;
};

} // namespace tarvo::player

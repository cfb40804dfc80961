#pragma once

#include "player/diag/PbPosTracker.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace tarvo::player {

// libmpv log type -> count, written sorted by type.
using PbTypeCounts = std::map<QString, int>;

// Text -> count, kept in the order the texts first occurred.
class PbOrderedCounts {
public:
    void add(const QString& key, int by = 1);
    [[nodiscard]] int value(const QString& key) const;
    [[nodiscard]] bool isEmpty() const { return m_items.empty(); }
    [[nodiscard]] const std::vector<std::pair<QString, int>>& items() const { return m_items; }

private:
    std::vector<std::pair<QString, int>> m_items;
};

// One sample of libmpv properties: name -> text, or none when libmpv gave no value.
struct PbBatch {
    qint64 atMs{0};
    QHash<QString, std::optional<QString>> values;
    double readMs{0};
    bool fromHelper{false};
    [[nodiscard]] std::optional<QString> operator[](const QString& name) const { return values.value(name); }
};

// Readers of property texts: none for none or empty text and for text that does not parse.
[[nodiscard]] std::optional<double> pbD(const std::optional<QString>& text);
// An integer, else a decimal number rounded.
[[nodiscard]] std::optional<qint64> pbI(const std::optional<QString>& text);
// "yes" / "no".
[[nodiscard]] std::optional<bool> pbYn(const std::optional<QString>& text);

// libmpv's "demuxer-cache-state" (JSON, or whatever the patterns still find in a cut text).
struct PbCacheState {
    std::optional<bool> eof;
    std::optional<qint64> fwBytes;
    std::optional<bool> idle;
    std::optional<qint64> rawInputRate; // bytes per second
    std::optional<bool> underrun;
};
[[nodiscard]] PbCacheState pbParseCacheState(const std::optional<QString>& text);

// Local wall time "HH:mm:ss" (with ".zzz" when `withMs`) from tarvo::Clock.
[[nodiscard]] QString pbClock(bool withMs = true);

// One closed period (normally one second) of a trace.
struct PbSecond {
    qint64 tSec{0};
    QString clock;
    qint64 fromMs{0};
    qint64 toMs{0};
    int index{0};
    bool afterFirstFrame{false};
    PbPosCounts counts;
    std::optional<double> pos;
    qint64 openMs{0};
    int pauses{0};
    int unaskedPauses{0};
    qint64 pausedMs{0};
    int bufferingCount{0};
    qint64 bufferingMs{0};
    QString marks;
    std::optional<double> videoRate;
    std::optional<double> audioRate;
    std::optional<qint64> audioDeficitMs;
    std::optional<double> cacheSecs;
    std::optional<double> cacheMinSecs;
    std::optional<double> inMbps;
    std::optional<double> bitrateMbps;
    std::optional<bool> full;
    std::optional<bool> underrun;
    std::optional<bool> pausedForCache;
    std::optional<bool> coreIdle;
    std::optional<bool> pause;
    std::optional<bool> seeking;
    std::optional<bool> eof;
    std::optional<qint64> drops;
    std::optional<qint64> dropTotal;
    std::optional<qint64> decoderDrops;
    std::optional<double> avsync;
    int lagMax{0};
    int lagSum{0};
    std::optional<double> readMs;
    bool readByHelper{false};
    int frames{0};
    int slowFrames{0};
    int jankFrames{0};
    PbTypeCounts mpvTypes;
    int mpvLines{0};
    int otherStreams{0};

    // "PBDIAG <label> s t=... => <verdict>".
    [[nodiscard]] QString line(const QString& label) const;
    // How bad the second was, for the worst-seconds list.
    [[nodiscard]] qint64 score() const;
    // Audio stood for 100 ms or more while it ran clearly slower than wall time.
    [[nodiscard]] bool audioLoss() const;
};

// Verdict head ("STOP", "OK", ...) followed by its suffixes ("+STARVE", ...).
[[nodiscard]] QString pbVerdict(const PbSecond& s);

// Sums over seconds: one per minute, one for the whole trace, merged groups in the report.
struct PbAgg {
    int minute{0};
    int secs{0};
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
    int pauses{0};
    int unaskedPauses{0};
    qint64 pausedMs{0};
    int bufferingCount{0};
    qint64 bufferingMs{0};
    int lagMax{0};
    qint64 lagSum{0};
    qint64 drops{0};
    int jankFrames{0};
    qint64 audioDeficitMs{0};
    int audioLossSeconds{0};
    std::optional<double> cacheMin;
    double inSum{0};
    double bitrateSum{0};
    int inCount{0};
    int bitrateCount{0};
    PbTypeCounts mpvTypes;

    void add(const PbSecond& s);
    void merge(const PbAgg& other);
    [[nodiscard]] QString body() const;
};

// A scored second kept for the report.
struct PbScoredLine {
    QString line;
    qint64 score{0};
    qint64 toMs{0};
};

// The per-period counters of a trace: raised by the recorder's callbacks, copied into the second
// and reset at every period close.
struct PbPeriod {
    QString marks;
    int pauses{0};
    int unaskedPauses{0};
    qint64 pausedMs{0};
    int bufferingCount{0};
    qint64 bufferingMs{0};
    std::optional<double> cacheMin;
    int lagMax{0};
    int lagSum{0};
    int lagEvents{0};
    int frames{0};
    int slowFrames{0};
    int jankFrames{0};
    int mpvLines{0};
    PbTypeCounts mpvTypes;
};

// The part of one diagnostics trace that becomes per-second lines, aggregates, the total line and
// the report's lines. The recorder owns one per playback, feeds the tracker, keeps `period` and
// the play/pause and bookkeeping fields below up to date, and closes periods; everything here
// runs on the main thread and reads time only through its arguments (and pbClock for the text).
struct PbTrace {
    // Lines go here (the diagnostics writer).
    std::function<void(const QString&)> sink;
    // Open libmpv streams in the process (this one included).
    std::function<int()> openStreams;

    QString label;
    PbPosTracker tracker;
    PbPeriod period;

    // Kept by the recorder.
    bool paused{false};
    qint64 pausedSinceMs{0};
    bool buffering{false};
    qint64 bufferingSinceMs{0};
    bool opening{false};
    bool firstFrameSeen{false};
    std::optional<qint64> lastPosMs;
    std::optional<double> fileBitrate;
    std::optional<double> readaheadSecs;
    std::optional<qint64> maxBytes;
    std::optional<qint64> voDelayed;
    std::optional<qint64> mistimed;
    PbOrderedCounts markCounts;
    double readMsSum{0};
    double readMsMax{0};
    int readCount{0};
    QString readSource{QStringLiteral("main")};
    qint64 stoppedTotalMs{0};
    int eventCount{0};
    int eventsDropped{0};
    QStringList headEvents;
    QStringList tailEvents;
    std::optional<QString> headerLine;
    std::optional<QString> optionsLine;
    std::optional<QString> firstInfoLine;
    std::optional<QString> lastInfoLine;

    // Kept here.
    qint64 periodStartMs{0};
    int secondIndex{0};
    std::optional<PbBatch> lastBatch;
    std::vector<PbSecond> pending;
    PbAgg total;
    std::vector<PbAgg> minutes;
    PbOrderedCounts verdictCounts;
    std::vector<PbScoredLine> worstSeconds;
    QStringList firstSeconds;
    std::optional<qint64> firstDrops;
    std::optional<qint64> lastDrops;
    std::optional<qint64> firstDecoderDrops;
    std::optional<qint64> lastDecoderDrops;

    static constexpr int maxPending = 2;
    static constexpr int maxWorst = 20;
    static constexpr int maxFirst = 15;
    static constexpr int maxMinuteLines = 90;

    // Closes the open period at `endMs` (ms since the trace start), with a libmpv batch or none.
    void closePeriod(qint64 endMs, const PbBatch* batch, bool last = false);
    // Closes what is left at a stop or end.
    void finishLines(qint64 now);
    [[nodiscard]] QString totalLine(qint64 playedMs) const;
    [[nodiscard]] QStringList reportLines(const QString& totalLine) const;

    // Puts findings on the pending seconds (the first one whose end is at or after the finding's).
    void attribute(const std::vector<PbPosFinding>& findings);

private:
    void fromBatch(PbSecond& s, const PbBatch& batch);
    void spread(qint64 startMs, qint64 endMs, qint64 PbPosCounts::*field);
    void printLine(const PbSecond& s);
    void write(const QString& line) const;
};

} // namespace tarvo::player

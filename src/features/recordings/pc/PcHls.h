#pragma once

// Recording an HLS stream: one run picks a variant of the master playlist, then reloads the
// media playlist at a steady pace (half the target duration, within the limits' 1 to 6 s) and
// hands every new segment's bytes, once and in order, to the capture. The part files get the
// plain concatenation of the segments, which is a playable transport stream only for transport-
// stream segments: a playlist with encrypted segments or fragmented MP4 is refused before any of
// its segments is fetched. Addresses of variants and segments are followed over http and https
// only (a "file:" or "data:" segment is skipped as failed, a variant of another scheme is not a
// candidate).

#include "features/recordings/pc/PcHttp.h"
#include "features/recordings/pc/PcRecorderLimits.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tarvo::recordings {

// How one HLS run ended.
enum class PcHlsEnd {
    stopped,     // the capture stopped, the window ended, or there was no room to go on
    ended,       // the playlist declared its end and its segments were gone through
    unsupported, // segments the recorder refuses; the detail says why
    error,       // a playlist load or the variant choice failed; the detail gives the reason
};
// "PcHlsEnd." and the value's name.
[[nodiscard]] QString pcHlsEndText(PcHlsEnd end);

struct PcHlsOutcome {
    qint64 bytes{0}; // handed to the capture by this run
    PcHlsEnd end{PcHlsEnd::stopped};
    std::optional<QString> detail; // the refusal, or the failure's short reason
    qint64 lastSequence{-1};       // the last segment handled (written, or skipped after a failure)
    friend bool operator==(const PcHlsOutcome&, const PcHlsOutcome&) = default;
};

struct PcHlsSegment {
    QUrl uri; // absolute
    qint64 sequence{0};
    std::optional<PcByteRange> range;
    friend bool operator==(const PcHlsSegment&, const PcHlsSegment&) = default;
};

struct PcHlsPlaylist {
    std::vector<PcHlsSegment> segments;
    double targetDuration{6};           // seconds; 6 when the playlist gives none it can read
    bool ended{false};                  // "#EXT-X-ENDLIST"
    std::optional<QString> unsupported; // the first refusal met
};

// A media playlist, its segment addresses resolved against `base` (its address after redirects).
[[nodiscard]] PcHlsPlaylist pcParseHlsPlaylist(const QString& text, const QUrl& base);

struct PcHlsVariant {
    QUrl uri;
    qint64 bandwidth{0};
};
// The variant to record from a master playlist: the highest bandwidth at or under the cap, else
// the lowest of all (the first listed wins a tie). None when the text is no master playlist or
// no variant has a readable bandwidth and a web address.
[[nodiscard]] std::optional<PcHlsVariant> pcChooseHlsVariant(const QString& text, const QUrl& base, qint64 capBps);

// The pause between two loads: half the target duration, rounded, within the limits.
[[nodiscard]] qint64 pcHlsReloadPauseMs(double targetDurationSeconds, const PcRecorderLimits& limits);

// What one run is given by its capture.
struct PcHlsRun {
    std::shared_ptr<PcHttpClient> client; // closed by the capture to end a request in flight
    qint64 endAtMs{0};                    // the window's end, epoch ms
    // Asked after every segment written (the run's byte count in); false ends the run stopped.
    std::function<QCoro::Task<bool>(qint64)> roomToContinue;
    qint64 lastSequence{-1}; // the last segment an earlier run handled, -1 for none
    std::function<bool()> isStopped;
    // The capture's sleep, which its stop wakes.
    std::function<QCoro::Task<>(qint64)> sleep;
    QString url;
    // Each chunk of segment bytes in order; the run awaits it before reading on. A failure
    // fails that segment.
    std::function<QCoro::Task<>(QByteArray)> onData;
    PcRecorderLimits limits;
};

// One HLS run; never throws.
QCoro::Task<PcHlsOutcome> pcRecordHls(PcHlsRun run);

} // namespace tarvo::recordings

#pragma once

// The recorder's limits in one value, so a test can shrink the part size and the waits to a few
// bytes and milliseconds while the rules stay the same.

#include <QtGlobal>

namespace tarvo::recordings {

struct PcRecorderLimits {
    qint64 partSize{3'984'588'800};         // a part closes at the first chunk boundary at or past this
    qint64 connectTimeoutMs{20'000};        // connection and request open
    qint64 idleTimeoutMs{30'000};           // response, and the longest gap between two chunks
    qint64 errorPauseMs{3'000};             // after a failed or cleanly ended connection
    int sameSizeAnswers{3};                 // equal non-zero answers in a row: not broadcasting
    int zeroByteTries{10};                  // empty answers in a row: unavailable
    qint64 zeroByteBackoffStepMs{5'000};    // pause after the n-th empty answer is n times this
    qint64 zeroByteBackoffCapMs{60'000};    // and never longer than this
    qint64 spaceRecheckMs{10'000};          // least time between two free-space tests while recording
    qint64 stopThresholdBytes{629'145'600}; // 600 MiB: a recording stops below this
    qint64 startMarginBytes{314'572'800};   // 300 MiB more than the stop threshold to start
    qint64 flushIntervalMs{2'000};          // least time between two flushes of the open part
    qint64 recordNowLengthMs{21'600'000};   // a record-now that names no length: 6 h
    qint64 lateStartMs{300'000};            // a window opened less than this ago still starts
    qint64 handoffMs{60'000};               // a row may wait for a capture on its line ending this late
    qint64 sweepPeriodMs{15'000};
    qint64 binRetryMs{5'000}; // retries deleting leftover part files
    qint64 binDeadlineMs{120'000};
    qint64 hlsRequestTimeoutMs{15'000};
    qint64 hlsIdleTimeoutMs{25'000};
    qint64 hlsVariantCapBps{4'000'000};
    qint64 hlsReloadMinMs{1'000};
    qint64 hlsReloadMaxMs{6'000};

    // The free space a recording needs to start: 900 MiB.
    [[nodiscard]] constexpr qint64 startThresholdBytes() const { return stopThresholdBytes + startMarginBytes; }
};

} // namespace tarvo::recordings

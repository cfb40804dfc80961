#pragma once

// Records one schedule row: from its start until its window closes (or it is stopped) the
// capture connects to the row's stream again and again and appends what arrives to the row's
// part files. An address naming an HLS playlist is followed segment by segment (PcHls.h), one
// HLS run at a time; any other is read as one long HTTP body, normally a transport stream.
// Between connections it pauses, counts empty and identical answers to recognise a source that
// is not broadcasting, and tests the free space at most every space-recheck interval.
//
// Everything runs on the main thread's event loop: requests and their time-outs (on the Clock)
// there, file work on the recorder's disk thread, each chunk's write awaited before the next
// chunk is read.

#include "features/recordings/pc/PcDiskSpace.h"
#include "features/recordings/pc/PcRecorderLimits.h"
#include "features/recordings/pc/PcRecordingRow.h"

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <memory>
#include <optional>

namespace tarvo::recordings {

// How a capture ended.
enum class PcCaptureEnd {
    noStorage,       // no recordings folder, or under the start threshold free when it began
    missed,          // the window had closed before it began
    nothingRecorded, // stopped before it began, or ended without a byte and another reason
    saved,           // ended (window end or stop) with bytes written and no other reason
    unsupported,     // the HLS stream cannot be recorded
    notBroadcasting, // the same non-zero size several connections in a row
    unavailable,     // nothing delivered many connections in a row
    failed,          // an unexpected failure ended the connection loop, or the run
    storageFull,     // the free space fell under the stop threshold while recording
};
// The value's name, as the recorder logs it ("saved").
[[nodiscard]] QString pcCaptureEndName(PcCaptureEnd end);

class PcCapture {
public:
    // `headers`: the channel's own request headers (user agent, referrer) as the player gets
    // them; the user agent among them wins over the recordings' setting.
    PcCapture(PcDiskSpaceFn space, QString folder, PcRecordingRow row, PcRecorderLimits limits = {},
              QMap<QString, QString> headers = {});
    // Stops the capture; a run in flight goes on to its end on its own.
    ~PcCapture();
    PcCapture(const PcCapture&) = delete;
    PcCapture& operator=(const PcCapture&) = delete;

    // The first call starts the capture; every call answers how that one run ended.
    QCoro::Task<PcCaptureEnd> run();
    // Ends the capture as soon as possible: pauses end at once, a connection in flight is
    // dropped. Idempotent.
    void stop();

    [[nodiscard]] QString partPath(int index) const;
    // Whether `path` (case aside) is one of this capture's parts so far.
    [[nodiscard]] bool owns(const QString& path) const;

    [[nodiscard]] const PcRecordingRow& row() const;
    [[nodiscard]] bool stopped() const;
    // Bytes written over all connections.
    [[nodiscard]] qint64 writtenBytes() const;
    // Part files it failed to delete, for the recorder to retry.
    [[nodiscard]] QStringList leftoverPaths() const;
    // True while it waits out one of its pauses: no request and no file step is under way then
    // (a test moves its fake clock on at such moments only).
    [[nodiscard]] bool pausing() const;
    // The user agent its requests carry.
    [[nodiscard]] QString userAgent() const;

    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace tarvo::recordings

#pragma once

// The recording engine of the desktop build. It runs inside the app process: while the app is
// open it keeps the schedule across restarts, starts each row when its window opens, decides
// between rows that would use the same provider line at once, runs one `PcCapture` per
// recording, tidies up after each capture and keeps the PC awake while anything records.
//
// A row is armed (a start timer on the Clock), due, running, queued behind a capture on its line
// that ends within the handoff limit, refused for an overlap, or missed; a 15 s sweep starts rows
// whose timer came late (after the PC slept) and prunes rows whose window has passed.
//
// The app reaches it through the operations below; they exchange plain JSON maps so callers need
// no recorder types, and none of them throws. Everything runs on the main thread.

#include "features/recordings/pc/PcCapture.h"
#include "features/recordings/pc/PcDiskSpace.h"
#include "features/recordings/pc/PcRecorderLimits.h"
#include "features/recordings/pc/PcRecordingRow.h"
#include "features/recordings/pc/PcScheduleStore.h"

#include "core/AsyncWait.h"
#include "core/utils/Clock.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tarvo::recordings {

class PcKeepAwake;

// Why `schedule` turned a row down, for a caller that tells the user.
enum class PcScheduleRefusal {
    none,
    invalid,  // no address, or no start or length
    ended,    // the window had already closed: nothing would be recorded under its name
    overlap,  // its window is open and another capture holds its line beyond the handoff limit
    noFolder, // there is nowhere to record to
    noSpace,  // less than the start threshold is free
    failed,
};

class PcRecorder : public QObject {
    Q_OBJECT
    Q_PROPERTY(int runningCount READ runningCount NOTIFY runningCountChanged)
public:
    // What the recorder runs on; the program's defaults come from `defaultSeams`, tests pass
    // their own store, folder, disk reading and keep-awake.
    struct Seams {
        PcRecorderLimits limits;
        PcDiskSpaceFn space;
        PcScheduleBackend schedule;
        std::function<std::optional<QString>()> defaultFolder;
        std::shared_ptr<PcKeepAwake> keepAwake;
    };
    [[nodiscard]] static Seams defaultSeams();

    explicit PcRecorder(Seams seams = defaultSeams(), QObject* parent = nullptr);
    ~PcRecorder() override;

    // The process's recorder, made on first use with the defaults.
    [[nodiscard]] static PcRecorder& instance();

    // Builds a row's address again from its playlist and stream id when its stored row carries
    // none (provider addresses hold the login and are never stored).
    // A row that needs its address before a builder is set (the schedule restored at start-up
    // before the app's cells exist) waits for the first one.
    void setAddressBuilder(PcStreamAddressBuilder builder) {
        m_addresses = std::move(builder);
        if (m_addresses) m_addressesSet.set();
    }
    // Replaces the keep-awake lock while nothing records (a window test keeps the machine's own).
    void setKeepAwake(std::shared_ptr<PcKeepAwake> keepAwake) { m_keepAwake = std::move(keepAwake); }

    // The first call restores and arms the schedule and starts the sweep; later calls answer the
    // same restore until `dispose`.
    QCoro::Task<> init();
    // Stops every timer and capture (waiting for them at most 5 s); the rows of captures cut
    // short stay stored for the next start-up's late-start rule.
    QCoro::Task<> dispose();

    // The recordings folder, remembered once known.
    [[nodiscard]] std::optional<QString> folder();
    [[nodiscard]] int runningCount() const { return m_runningCount; }
    [[nodiscard]] const PcRecorderLimits& limits() const { return m_limits; }

    // ---- operations (PcRecorderOps.cpp) ----
    // A row map, or none; `refusal` (when given) says why it was none.
    QCoro::Task<std::optional<QJsonObject>> schedule(QJsonObject map, PcScheduleRefusal* refusal = nullptr);
    // A row map with "path", or none; a record-now never waits in the handoff queue.
    QCoro::Task<std::optional<QJsonObject>> recordNow(QJsonObject map, PcScheduleRefusal* refusal = nullptr);
    QCoro::Task<bool> cancel(qint64 id);
    QCoro::Task<bool> stopNow(qint64 id);
    QCoro::Task<QJsonArray> list();
    // Rows in their window whose capture runs, with "path" (queued and refused rows hold no line).
    QCoro::Task<QJsonArray> runningRecordNows();
    QCoro::Task<std::optional<QJsonObject>> runningRecordNow();
    QCoro::Task<std::optional<QJsonObject>> target();
    QCoro::Task<QJsonArray> recordingVolumes();
    // Deletes a recording file directly in the recordings folder that no capture writes.
    QCoro::Task<bool> deleteFile(QString path);
    QCoro::Task<QJsonObject> recordingPoster() { co_return QJsonObject{}; }
    QCoro::Task<bool> canBeExact() { co_return true; }

    // For tests and the recorder's own views.
    [[nodiscard]] bool isRunning(qint64 id) const { return m_captures.contains(id); }
    [[nodiscard]] bool isQueued(qint64 id) const { return m_queued.contains(id); }
    [[nodiscard]] bool isRefused(qint64 id) const { return m_refused.contains(id); }
    [[nodiscard]] bool isArmed(qint64 id) const { return m_startTimers.contains(id); }
    [[nodiscard]] PcCapture* captureOf(qint64 id) const;
    [[nodiscard]] const PcScheduleStore& store() const { return m_store; }

Q_SIGNALS:
    void runningCountChanged();

private:
    enum class StartOutcome { none, running, queued, refused, missed, armed };

    struct BinJob;

    QCoro::Task<> runInit();
    void armSweep();
    void armBin(const std::shared_ptr<BinJob>& job);
    QCoro::Task<> rearm();
    void arm(const PcRecordingRow& row);
    StartOutcome tryStart(const PcRecordingRow& row);
    [[nodiscard]] PcCapture* blockerFor(const PcRecordingRow& row);
    bool begin(const PcRecordingRow& row);
    QCoro::Task<> beginWithAddress(PcRecordingRow row);
    QCoro::Task<> watchCapture(qint64 id, std::shared_ptr<PcCapture> capture);
    QCoro::Task<> finish(std::shared_ptr<PcCapture> capture, PcCaptureEnd end);
    QCoro::Task<> runSweep();
    QCoro::Task<> prune(qint64 nowMs);
    void forgetQueued(qint64 id);
    void cancelStartTimer(qint64 id);
    QCoro::Task<bool> endRow(qint64 id, QString what);
    [[nodiscard]] std::optional<QString> usableFolder();
    [[nodiscard]] std::optional<PcDiskSpace> space(const QString& path);
    [[nodiscard]] bool ownedByCapture(const QString& path) const;
    void binLater(QStringList paths);
    void runningChanged();
    [[nodiscard]] static qint64 now() { return Clock::instance().nowMs(); }
    [[nodiscard]] qint64 freeId(qint64 id) const;
    [[nodiscard]] PcRecordingRow recordNowRow(const QJsonObject& map, const QString& title);

    PcRecorderLimits m_limits;
    PcDiskSpaceFn m_space;
    PcScheduleStore m_store;
    std::shared_ptr<PcKeepAwake> m_keepAwake;
    std::function<std::optional<QString>()> m_defaultFolder;
    PcStreamAddressBuilder m_addresses;
    OneShot m_addressesSet;

    // In the order they began (a vector of ids beside the map keeps that order).
    QMap<qint64, std::shared_ptr<PcCapture>> m_captures;
    std::vector<qint64> m_captureOrder;
    QMap<qint64, Clock::TimerId> m_startTimers;
    QSet<qint64> m_queued;
    QSet<qint64> m_refused;
    QSet<qint64> m_resolving; // rows whose address is being built before they begin
    QSet<Clock::TimerId> m_binTimers;
    Clock::TimerId m_sweepTimer{0};
    bool m_initStarted{false};
    OneShot m_initDone;
    bool m_disposed{false};
    bool m_keptAwake{false};
    std::optional<QString> m_folder;
    qint64 m_lastRecordNowId{0};
    int m_runningCount{0};
    // Bounds every timer and continuation of this recorder: none outlives it.
    std::unique_ptr<QObject> m_context{std::make_unique<QObject>()};
};

} // namespace tarvo::recordings

#pragma once

// The state container's recorder on the PC: the player, the guides and the live tab book and
// start recordings through `state::Recorder`, and this answers them with the process's
// `PcRecorder`. A record-now that starts is listed in `activeRecordingsProvider` with its line
// lease, its playlist note and the loopback address of the timeshift relay that serves its
// growing file; stopping it undoes all three.

#include "features/recordings/pc/PcRecorder.h"
#include "features/recordings/pc/TimeshiftRelay.h"
#include "state/recordings/Recorder.h"

#include <QHash>
#include <QPointer>

#include <memory>

namespace tarvo::state {
class Container;
class LineLease;
} // namespace tarvo::state

namespace tarvo::app {

class PcRecorderSeam final : public state::Recorder {
public:
    struct Limits {
        int growthProbes{40};
        qint64 growthProbeMs{200};
        qint64 growthBytes{37'600}; // 200 transport-stream packets
    };
    PcRecorderSeam(state::Container& container, recordings::PcRecorder& recorder, Limits limits);
    PcRecorderSeam(state::Container& container, recordings::PcRecorder& recorder)
        : PcRecorderSeam(container, recorder, Limits{}) {}
    ~PcRecorderSeam() override;

    QCoro::Task<bool> startRecordNowRaw(QString channelId, QString playlistId, QString title, QString url,
                                        bool isAdult) override;
    QCoro::Task<> stopRecordNow(state::ActiveRecording recording) override;
    QCoro::Task<state::RecordingProgress> recordingProgress(QString filePath) override;
    QCoro::Task<bool> recordingStorageLow() override;
    QCoro::Task<std::optional<int>> recordingSpaceLeftMinutes() override;
    QCoro::Task<bool> schedule(state::ScheduleRequest request) override;
    QCoro::Task<> cancel(QString rowId) override;
    QCoro::Task<QList<state::ScheduledRecording>> scheduled() override;
    QCoro::Task<> markRecordingAdult(QString title, bool isAdult) override;
    [[nodiscard]] QString lastFailureKey() const override { return m_lastFailure; }
    QCoro::Task<std::optional<state::ScheduleTarget>> target() override;

    // Lists the recorder's rows in their window that this container does not list yet and whose
    // files still grow (a newest change under 30 s old): after the screens were rebuilt, or the
    // program started again and the recorder continued its capture. An adopted recording takes
    // no line lease.
    QCoro::Task<> restoreActiveRecording();
    // Drops a recording from the list, its lease and its relay route, leaving the capture alone.
    void forgetRecording(qint64 id);
    // The recorder's rows whose capture runs, each with its "id" and "path".
    QCoro::Task<QJsonArray> runningRows();
    // Stops a row in the recorder (the watchdog's and the stop orders' way).
    QCoro::Task<> stopInRecorder(qint64 id);

    [[nodiscard]] recordings::TimeshiftRelay& relay() { return *m_relay; }

private:
    QCoro::Task<bool> fileStartedGrowing(QString path);
    void refreshLists();
    bool m_adopting{false};
    std::shared_ptr<char> m_life{std::make_shared<char>(0)};
    QString m_lastFailure{QStringLiteral("recording_failed")};

    QPointer<state::Container> m_container;
    recordings::PcRecorder& m_recorder;
    Limits m_limits;
    std::unique_ptr<recordings::TimeshiftRelay> m_relay{std::make_unique<recordings::TimeshiftRelay>()};
    QHash<qint64, std::shared_ptr<state::LineLease>> m_leases;
    std::unique_ptr<QObject> m_context{std::make_unique<QObject>()};
};

// The bytes of a recording's part files ("x.ts", then "x_part2.ts" … up to "_part64") and the
// newest change among them.
[[nodiscard]] state::RecordingProgress pcRecordingProgress(const QString& firstPart);
// The same, measured on the recorder's disk thread.
QCoro::Task<state::RecordingProgress> pcRecordingProgressOffMain(QString firstPart);

} // namespace tarvo::app

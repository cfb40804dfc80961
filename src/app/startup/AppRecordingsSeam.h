#pragma once

// The scaffold's view of recordings (the recording bar, the recording-soon notice, the reminder
// popup's record button) over this container's recorder seam: the schedule, the record-nows
// listed here, adopting what the recorder still runs, and starting and stopping recordings.
// Opening the player on a recording and the live preview's hand-over go through the live tab's cells.

#include "app/scaffold/overlays/ScaffoldHooks.h"

#include <QObject>
#include <QPointer>

#include <memory>

#include <vector>

namespace tarvo::state {
class Container;
}

namespace tarvo::app {

class PcRecorderSeam;

class AppRecordingsSeam final : public RecordingsSeam {
public:
    AppRecordingsSeam(state::Container& container, PcRecorderSeam& recorder);

    QCoro::Task<std::vector<ScheduledRecordingRow>> schedule() override;
    [[nodiscard]] std::vector<ScheduledRecordingRow> loadedSchedule() const override;
    [[nodiscard]] std::vector<ActiveRecordingRow> activeRecordings() const override;
    [[nodiscard]] std::optional<ActiveRecordingRow> currentRecording() const override;
    QCoro::Task<void> adoptRunning() override;
    QCoro::Task<void> stopRecordNow(qint64 id) override;
    QCoro::Task<void> stopScheduled(qint64 id) override;
    QCoro::Task<bool> startRecordNow(LiveChannel channel) override;
    // The active account allows one stream at a time: its connection limit is 1 or unknown, and
    // its line is not a public one.
    [[nodiscard]] bool singleStreamLine() const override;
    [[nodiscard]] QString lastFailureKey() const override;
    void subscribe(QObject* context, std::function<void()> onChange) override;
    // The player on a running recording's relay (its live address, when known, stays the way back).
    QCoro::Task<void> playRelay(ActiveRecordingRow recording) override;
    void watchRecordingOf(const ActiveRecordingRow& recording, const LiveChannel& channel) override;
    // The player's stream (its line use) on a line the recordings now fill: the player closes.
    QCoro::Task<bool> closePlayerIfLineFull() override;
    // The live tab lands on the channel and previews it (through its preview request cell).
    void previewOnLive(const QString& streamId) override;
    // The live tab's preview lets the line go before a recording starts, and takes it back when
    // the recording did not start.
    void shareChannel(const LiveChannel& channel) override;
    void releaseLivePreview() override;
    void restoreLivePreview() override;
    // The first visible channel of the active playlist whose stream id is the address's.
    QCoro::Task<std::optional<LiveChannel>> channelForStream(QString streamUrl) override;

private:
    QPointer<state::Container> m_container;
    PcRecorderSeam& m_recorder;
    std::vector<ScheduledRecordingRow> m_schedule;
    std::unique_ptr<QObject> m_context{std::make_unique<QObject>()};
};

} // namespace tarvo::app

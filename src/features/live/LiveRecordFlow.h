#pragma once

// The preview pane's record action: on a channel being recorded it asks, stops the recording and
// previews the channel again; on any other channel it checks the line, asks (warning when the
// disk is short), refuses when the disk is too full, lets the preview's connection go and starts
// a record-now. Free space is checked before anything is stopped, so a running recording is
// never given up for one that cannot start. One action runs at a time.

#include "features/live/LiveChannelTap.h"
#include "state/recordings/Recorder.h"

#include <QObject>
#include <QString>

#include <QCoroTask>

namespace tarvo::ui {

class LiveRecordFlow : public QObject {
    Q_OBJECT
public:
    // The wait between stopping the preview and the recorder opening its own connection.
    static constexpr int kRecorderOpenDelayMs = 600;
    // Less than this much recording time left adds a warning to the question.
    static constexpr int kShortSpaceMinutes = 30;

    LiveRecordFlow(state::Container* container, LiveTabHost& host, LiveChannelTap& tap, QObject* parent = nullptr);

    // The record action; a press while one runs is ignored.
    QCoro::Task<> onRecord(LiveChannel channel);
    [[nodiscard]] bool busy() const { return m_busy; }
    // The running record-nows changed: when one ended, a preview that watched its relay, was
    // refused the line, or was stopped for it comes back on the channel's own address.
    void recordingsChanged(const QList<state::ActiveRecording>& previous, const QList<state::ActiveRecording>& next);

private:
    QCoro::Task<> recordOrStop(LiveChannel channel);
    QCoro::Task<std::optional<QString>> spaceWarning();

    state::Container* m_container;
    LiveTabHost& m_host;
    LiveChannelTap& m_tap;
    bool m_busy{false};
};

} // namespace tarvo::ui

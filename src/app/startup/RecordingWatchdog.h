#pragma once

// Looks after the listed record-nows every 5 s while any is listed. It obeys a stop order the
// service placed for this device's recordings (another device wants the line back), and ends a
// record-now whose files have not grown for 45 s, so the list, the line lease and the relay
// route of a capture that died or ended in the recorder do not linger. Idle while nothing is
// listed: no timer runs.

#include "state/recordings/Recorder.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <optional>

namespace tarvo::state {
class Container;
}

namespace tarvo::app {

class PcRecorderSeam;

// The recordings a stop order covers: all of them when it names no line, else those on a named
// line and those whose line is not known.
[[nodiscard]] QList<state::ActiveRecording> recordingsOrderedToStop(
    const QList<state::ActiveRecording>& active, const QStringList& lines,
    const QHash<qint64, std::optional<QString>>& lineKeys);

class RecordingWatchdog final : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kTickMs = 5'000;
    static constexpr qint64 kStillMs = 45'000;

    // A playlist's line key, none when the playlist or its login is missing.
    using LineKeyOf = std::function<QCoro::Task<std::optional<QString>>(QString playlistId)>;

    RecordingWatchdog(state::Container& container, PcRecorderSeam& seam, LineKeyOf lineKeyOf,
                      QObject* parent = nullptr);
    ~RecordingWatchdog() override;

    [[nodiscard]] bool armed() const { return m_timer != 0; }
    // Ticks that ran to their end (tests wait on it).
    [[nodiscard]] int ticksDone() const { return m_ticksDone; }
    // One tick now (tests; the timer calls the same).
    QCoro::Task<> tick();

private:
    void arm();
    void disarm();
    void schedule();
    QCoro::Task<bool> obeyStopOrder(const QList<state::ActiveRecording>& active);
    QCoro::Task<> tickSteps();

    QPointer<state::Container> m_container;
    PcRecorderSeam& m_seam;
    LineKeyOf m_lineKeyOf;
    QHash<qint64, qint64> m_lastSizes;
    QHash<qint64, qint64> m_grewAtMs;
    quint64 m_timer{0};
    int m_ticksDone{0};
};

} // namespace tarvo::app

#pragma once

// The finished recordings on the PC: the ".ts" files of the recorder's folder as the screens list
// them, the user's keep marks, the ten-day retention sweep and the adult stamp of titles. Every
// call into the recorder goes through `pcRecorderCall`, so no recorder failure reaches a screen.
//
// A recording is judged as a whole: its first file and its "_partN" files share one start (the
// stamp in their names) and one keep mark, so a long or kept recording never loses a part on its
// own.

#include "features/recordings/pc/PcRecorder.h"
#include "state/recordings/FinishedRecordings.h"

#include "core/utils/Log.h"

#include <QCoroTask>
#include <QPointer>
#include <QSet>

#include <exception>
#include <functional>
#include <memory>

namespace tarvo::state {
class Container;
}

namespace tarvo::app {

namespace detail {
[[nodiscard]] QString failureTypeName(std::exception_ptr error);
}

// Awaits `action`; any failure prints "PcRecorder call failed: <type>" and answers `fallback`.
template <typename T>
QCoro::Task<T> pcRecorderCall(std::function<QCoro::Task<T>()> action, T fallback) {
    std::exception_ptr failure;
    try {
        QCoro::Task<T> calling = action();
        T answer = co_await std::move(calling);
        co_return answer;
    } catch (...) {
        failure = std::current_exception();
    }
    log::line(u"PcRecorder", QStringLiteral("call failed: ") + detail::failureTypeName(failure));
    co_return fallback;
}

class PcRecordingService {
public:
    explicit PcRecordingService(recordings::PcRecorder& recorder) : m_recorder(recorder) {}

    // Every recording file in the recordings folder, newest change first.
    QCoro::Task<QList<state::Recording>> list();
    // Deletes one file through the recorder (which refuses anything outside its folder).
    QCoro::Task<bool> remove(QString path);
    // Keeps a recording (all its files) out of the sweep, or lets it go.
    QCoro::Task<> setKept(QString path, bool kept);
    // The stored keep marks.
    [[nodiscard]] static QSet<QString> storedKeptPaths();
    // The paths of every listed file of a kept recording.
    [[nodiscard]] static QSet<QString> keptPathsAmong(const QList<state::Recording>& recordings,
                                                      const QSet<QString>& stored);
    // Deletes the recordings not kept that started ten days or more before now; the first sweep
    // on this PC keeps everything then present instead. Answers how many files went.
    QCoro::Task<int> sweepExpired(qint64 nowMs);
    // Stamps a title adult: its file-name stem joins the stored stems (and `container`'s cell).
    static void markAdult(state::Container* container, const QString& title);

    // The key that ties a recording's files together: its folder and its first file's title.
    [[nodiscard]] static QString recordingKey(const state::Recording& recording);

private:
    recordings::PcRecorder& m_recorder;
};

// Fills the recordings list, the keep marks and the keep/delete actions of `container` from the
// service, the list filtered for the adult stamp while adult content is hidden.
void installRecordingServices(state::Container& container, std::shared_ptr<PcRecordingService> service);

// Runs the retention sweep once and refreshes what it changed.
QCoro::Task<> runRetentionSweep(QPointer<state::Container> container, std::shared_ptr<PcRecordingService> service);

} // namespace tarvo::app

/*
 * Defines the cells through which screens reach the recorder. The schedule and target cells each
 * fetch the installed recorder and await its answer, while the running list and the revision start
 * empty and at zero for others to set.
 */
#include "state/recordings/Recorder.h"

namespace tarvo::state {

// Falls back to a shared static recorder rather than null, so the code below calls through the
// pointer without a check.
const Provider<Recorder*> recorderProvider{"recorderProvider", [](Ref&) { return noRecorderInstalled(); }};

const StateProvider<QList<ActiveRecording>> activeRecordingsProvider{"activeRecordingsProvider",
                                                                     [](Ref&) { return QList<ActiveRecording>{}; }};

const FutureProvider<QList<ScheduledRecording>> scheduledRecordingsProvider{
    "scheduledRecordingsProvider", [](std::shared_ptr<Ref> ref) -> QCoro::Task<QList<ScheduledRecording>> {
        auto* recorder = ref->watch(recorderProvider);
        auto listing = recorder->scheduled();
        co_return co_await std::move(listing);
    }};

const StateProvider<int> recordingsRevisionProvider{"recordingsRevisionProvider", [](Ref&) { return 0; }};

const FutureProvider<std::optional<ScheduleTarget>> scheduleTargetProvider{
    "scheduleTargetProvider", [](std::shared_ptr<Ref> ref) -> QCoro::Task<std::optional<ScheduleTarget>> {
        Recorder* recorder = ref->watch(recorderProvider);
        auto asking = recorder->target();
        const std::optional<ScheduleTarget> target = co_await std::move(asking);
        co_return target;
    }};

// Read it right after a refusal, since a later failure may replace the key.
QString recordingFailureKey(Container& container) { return container.read(recorderProvider)->lastFailureKey(); }

} // namespace tarvo::state

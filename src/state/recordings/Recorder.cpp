#include "state/recordings/Recorder.h"

namespace tarvo::state {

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

} // namespace tarvo::state

/*
 * Supplies fixed defaults: recording is offered, and the restore callback ignores its flag and
 * completes at once.
 */
#include "state/recordings/RecordingCells.h"

namespace tarvo::state {

const Provider<bool> canRecordProvider{"canRecordProvider", [](Ref&) { return true; }};

const Provider<RestoreActiveRecording> restoreActiveRecordingProvider{
    "restoreActiveRecordingProvider",
    [](Ref&) -> RestoreActiveRecording { return [](bool) -> QCoro::Task<> { co_return; }; }};

} // namespace tarvo::state

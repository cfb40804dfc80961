#pragma once

// What the live tab asks of the recorder, which is not built yet: whether recording is offered
// (always on the desktop) and the re-adoption of recordings still running from before.

#include "state/cells/Cell.h"

#include <QCoroTask>

#include <functional>

namespace tarvo::state {

extern const Provider<bool> canRecordProvider;

// Re-adopts recordings that still run; `allowCancelStale` lets it cancel those left without a
// process. The default has nothing to re-adopt.
using RestoreActiveRecording = std::function<QCoro::Task<>(bool allowCancelStale)>;
extern const Provider<RestoreActiveRecording> restoreActiveRecordingProvider;

} // namespace tarvo::state

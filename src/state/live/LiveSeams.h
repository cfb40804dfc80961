#pragma once

// Screens of the live subsystem that the live tab opens.

#include "data/models/LiveChannel.h"
#include "state/cells/Cell.h"

#include <QCoroTask>

#include <functional>

namespace tarvo::state {

// Pushes the live guide screen (no initial category, channel or play callback) and completes
// when it closes. The default opens nothing.
using OpenLiveGuide = std::function<QCoro::Task<>()>;
extern const Provider<OpenLiveGuide> openLiveGuideProvider;

} // namespace tarvo::state

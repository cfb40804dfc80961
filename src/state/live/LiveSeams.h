#pragma once

// Screens of the live subsystem that the live tab opens.

#include "data/models/LiveChannel.h"
#include "state/cells/Cell.h"

#include <QCoroTask>
#include <QString>

#include <functional>

namespace tarvo::state {

// Pushes the live guide screen (no initial category, channel or play callback) and completes
// when it closes. The default opens nothing.
using OpenLiveGuide = std::function<QCoro::Task<>()>;
extern const Provider<OpenLiveGuide> openLiveGuideProvider;

// Opens a live channel's context sheet over the page on top, for screens outside the live tab,
// and completes once it has closed, with the notice a row of it left (empty for none). The
// default opens nothing.
using OpenChannelMenu = std::function<QCoro::Task<QString>(LiveChannel channel)>;
extern const Provider<OpenChannelMenu> openChannelMenuProvider;

} // namespace tarvo::state

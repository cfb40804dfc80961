#pragma once

// The pages of one live channel that the live tab's panes and sheets open: the channel's own
// guide (seven days of its programmes) and its catch-up archive. The guide feature installs the
// real pages; until then the defaults open nothing.

#include "data/models/LiveChannel.h"
#include "state/cells/Cell.h"

#include <QCoroTask>

#include <functional>

namespace tarvo::state {

// Pushes the page for the channel and completes when it closes.
using OpenChannelPage = std::function<QCoro::Task<>(LiveChannel channel)>;

inline OpenChannelPage noChannelPage() {
    return [](LiveChannel) -> QCoro::Task<> { co_return; };
}

// The channel guide: the preview pane's guide action and the channel sheet open it.
extern const Provider<OpenChannelPage> openChannelGuideProvider;
// The catch-up page: a channel chosen while the live tab shows its catch-up selection.
extern const Provider<OpenChannelPage> openCatchupProvider;

} // namespace tarvo::state

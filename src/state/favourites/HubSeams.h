#pragma once

// Pages the favourites hub opens that other parts of the program build: a named group's own page
// and the guide of its live cards. Until those are installed the defaults answer false and the
// hub says the page comes later.

#include "data/database/Tables.h"
#include "data/models/LiveChannel.h"
#include "state/cells/Cell.h"

#include <QList>

#include <QCoroTask>

#include <functional>

namespace tarvo::state {

struct HubPages {
    // Opens the group's page and completes when it has left; false when there is none yet.
    std::function<QCoro::Task<bool>(db::MediaGroup group)> openGroup;
    // The programme guide of the hub's live cards: a new visit of the hub, and the channels whose
    // guide is wanted. Nothing until the hub's guide is installed.
    std::function<void()> beginVisit;
    std::function<void(QList<LiveChannel> channels)> wantGuide;
};
extern const Provider<HubPages> hubPagesProvider;

} // namespace tarvo::state

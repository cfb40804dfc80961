#pragma once

// The recording pages other screens open: the recordings page (the favourites manager, the hub's
// "all recordings", the live tab's picker) and the schedule sheet of a live channel (the live
// channel sheet's "schedule_recording"). The recordings feature provides them and the app installs
// them; the defaults open nothing.

#include "data/models/LiveChannel.h"
#include "state/cells/Cell.h"

#include <QCoroTask>

#include <functional>

namespace tarvo::state {

// Completes when the page has left.
using OpenRecordingsPage = std::function<QCoro::Task<>()>;
extern const Provider<OpenRecordingsPage> openRecordingsPageProvider;

// Completes when the sheet has closed (after a booking, or dismissed).
using OpenScheduleSheet = std::function<QCoro::Task<>(LiveChannel channel)>;
extern const Provider<OpenScheduleSheet> openScheduleSheetProvider;

} // namespace tarvo::state

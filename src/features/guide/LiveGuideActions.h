#pragma once

// What the live guide's chips do in the app: the reminder toggle over the stored reminders of
// the active playlist, and the record chip over the recorder (stop a running record-now, record
// now, book a later programme, cancel its booking), each answering with the hint bar's message.

#include "features/guide/LiveGuideState.h"
#include "state/recordings/Recorder.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace tarvo::state {
class Container;
}

namespace tarvo::features::guide {

// True when the programme is now reminded (state::toggleReminder): a reminded one loses every
// stored form of its id; otherwise it is set under the active playlist (the legacy id while none
// is active). A failure passes to the caller.
QCoro::Task<bool> toggleLiveGuideReminder(state::Container& container, playback::Playable request,
                                          EpgProgramme programme);

// The record chip on `programme` of the channel behind `request`; the text to show.
QCoro::Task<QString> runLiveGuideRecordChip(state::Container& container, playback::Playable request,
                                            LiveChannel channel, EpgProgramme programme, bool onNow);

// The booking of the programme among the latest bookings, if any.
[[nodiscard]] std::optional<state::ScheduledRecording> liveGuideBooking(state::Container& container,
                                                                        const playback::Playable& request,
                                                                        const EpgProgramme& programme);
// The running record-now of the request's channel, if any.
[[nodiscard]] std::optional<state::ActiveRecording> liveGuideRecording(state::Container& container,
                                                                       const playback::Playable& request);

// Gives the host the chips' actions and facts over the container.
void connectLiveGuideActions(LiveGuideState::Host& host, state::Container& container);

} // namespace tarvo::features::guide

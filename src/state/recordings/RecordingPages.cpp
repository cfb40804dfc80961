/*
 * Supplies placeholder openers that complete at once, so a screen awaiting one carries on as if
 * the page had already closed.
 */
#include "state/recordings/RecordingPages.h"

namespace tarvo::state {

namespace {
QCoro::Task<> noRecordingsPage() { co_return; }
// Takes the channel only to fit the OpenScheduleSheet signature.
QCoro::Task<> noScheduleSheet(LiveChannel channel) {
    (void)channel;
    co_return;
}
} // namespace

const Provider<OpenRecordingsPage> openRecordingsPageProvider{
    "openRecordingsPageProvider", [](Ref&) { return OpenRecordingsPage(noRecordingsPage); }};

const Provider<OpenScheduleSheet> openScheduleSheetProvider{"openScheduleSheetProvider",
                                                            [](Ref&) { return OpenScheduleSheet(noScheduleSheet); }};

} // namespace tarvo::state

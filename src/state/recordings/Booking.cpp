/*
 * Turns an order from a screen into a recorder request, adding the user's padding and a new id,
 * and words the note shown afterwards.
 */
#include "state/recordings/Booking.h"

#include "core/i18n/LocaleController.h"
#include "core/utils/Clock.h"
#include "state/prefs/PrefHolders.h"
#include "state/recordings/BookingIds.h"
#include "state/recordings/Recorder.h"
#include "state/recordings/RecordingServiceCells.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace tarvo::state {

QCoro::Task<bool> bookRecording(Container& container, RecordingOrder order) {
    QPointer<Container> cells(&container);
    Recorder* recorder = container.read(recorderProvider);
    // Marking comes first, so the adult mark is settled before the recorder holds the booking.
    auto marking = recorder->markRecordingAdult(order.title, order.adult);
    co_await std::move(marking);
    // The container may have gone during the wait, and the padding and id are read from it next.
    if (!cells) co_return false;
    const auto padding = cells->read(recordPaddingProvider).state();
    ScheduleRequest request;
    // The bare programme length, with padding passed separately: 20:00 to 21:30 gives 5400
    // whatever the padding.
    request.durationSeconds = order.start.secsTo(order.end);
    request.start = order.start;
    request.title = order.title;
    request.url = order.url;
    request.playlistId = order.playlistId;
    request.padBeforeMinutes = padding.before;
    request.padAfterMinutes = padding.after;
    request.channelId = order.channelId;
    request.id = cells->read(bookingIdsProvider)->next(Clock::instance().nowMs());
    auto scheduling = recorder->schedule(std::move(request));
    const bool booked = co_await std::move(scheduling);
    co_return booked;
}

QString bookedNote(const QString& programmeTitle, const QDateTime& start) {
    auto& strings = i18n::LocaleController::instance();
    return strings.tr(u"recording_scheduled"_s) + u": "_s + programmeTitle + u" \u00b7 "_s +
           formatClockTime(start.time()) + u" \u2014 "_s + strings.tr(standbyNoteKey(loadStandbyCapability().verdict));
}

} // namespace tarvo::state

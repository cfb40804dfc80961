/*
 * Connects the live guide's chips to the app's reminders, bookings and recorder.
 * connectLiveGuideActions fills the host with functions that read or act on one container. The
 * record chip looks up an existing booking and a running recording first, picks one action from
 * them and answers with a translated text. A coroutine that needs the container again after an
 * await holds it in a QPointer, since it may have gone meanwhile.
 */
#include "features/guide/LiveGuideActions.h"

#include "core/i18n/AppStrings.h"
#include "core/i18n/LocaleController.h"
#include "core/utils/Clock.h"
#include "core/utils/Log.h"
#include "data/domain/Reminders.h"
#include "features/guide/EpgGridRules.h"
#include "state/app/AppCells.h"
#include "state/guide/ReminderActions.h"
#include "state/prefs/PrefHolders.h"
#include "state/recordings/Booking.h"
#include "state/recordings/RecordingCells.h"

#include <QPointer>

#include <algorithm>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace tarvo::features::guide {

namespace {

QString actionTr(const QString& key) { return i18n::LocaleController::instance().tr(key); }

// Books a later programme from its start (or now, once started) to its end.
QCoro::Task<QString> scheduleLiveGuideProgramme(state::Container& container, playback::Playable request,
                                                EpgProgramme programme) {
    // A programme that began ten minutes ago is booked from now, a later one from its own start.
    const QDateTime start = std::max(programme.start(), Clock::instance().nowUtc()).toLocalTime();
    const QDateTime end = programme.end().toLocalTime();
    // This also catches a programme that is over: with an end of 20:00 and a clock at 20:05, the
    // start has been moved to 20:05.
    if (end <= start) co_return actionTr(u"programme_already_finished"_s);
    QPointer<state::Container> cells(&container);
    const QString name = bookingTitle(request.title(), programme.title());
    // Stays false when the booking throws, so an exception and a plain refusal end in the same
    // failure branch.
    bool booked = false;
    try {
        auto booking = state::bookRecording(container, {.title = name,
                                                        .url = request.url(),
                                                        .playlistId = request.playlistId().value_or(QString()),
                                                        .channelId = {},
                                                        .adult = request.isAdult(),
                                                        .start = start,
                                                        .end = end});
        booked = co_await std::move(booking);
    } catch (...) {
        log::caught(u"live guide schedule");
    }
    if (!booked) co_return cells ? actionTr(state::recordingFailureKey(*cells)) : actionTr(u"recording_failed"_s);
    // The bookings are to be read again, or the guide would go on showing the list without the new
    // one.
    if (cells) cells->invalidate(state::scheduledRecordingsProvider);
    // Nothing has yet learnt whether this PC records while asleep: the note asks to keep it on.
    co_return state::bookedNote(programme.title(), start);
}

} // namespace

QCoro::Task<bool> toggleLiveGuideReminder(state::Container& container, playback::Playable request,
                                          EpgProgramme programme) {
    auto toggling = state::toggleReminder(&container, {request.contentId().value_or(QString()),
                                                       state::activeReminderScope(container), programme.start(),
                                                       programme.title()});
    const std::optional<bool> set = co_await std::move(toggling);
    // An empty answer becomes an exception, so a returned false means only that the reminder is
    // now off.
    if (!set) throw std::runtime_error("the reminder could not be switched");
    co_return *set;
}

std::optional<state::ScheduledRecording> liveGuideBooking(state::Container& container,
                                                          const playback::Playable& request,
                                                          const EpgProgramme& programme) {
    const auto* bookings = container.read(state::scheduledRecordingsProvider).value();
    // Without a loaded list the programme counts as not booked.
    if (!bookings) return std::nullopt;
    const int before = container.read(state::recordPaddingProvider).state().before;
    const QString playlistId = request.playlistId().value_or(QString());
    // Bookings made by this chip carry no channel id, so the match goes by title, start and
    // playlist, with the padding before the start passed along. The first match wins.
    for (const state::ScheduledRecording& b : *bookings)
        if (isBookingFor({b.title, b.start, b.playlistId}, programme.start().toLocalTime(), request.title(), playlistId,
                         before))
            return b;
    return std::nullopt;
}

std::optional<state::ActiveRecording> liveGuideRecording(state::Container& container,
                                                         const playback::Playable& request) {
    // A request may have no content id, so its title and playlist are passed as well.
    return state::readRecordingForChannel(container.read(state::activeRecordingsProvider),
                                          request.contentId().value_or(QString()), request.title(),
                                          request.playlistId());
}

// The order of the checks decides what happens. A programme on now whose channel is being recorded
// stops that recording, even if it is booked too. Otherwise a booking is cancelled, a programme
// not on now is booked, and what remains starts recording at once. So a programme that is on now
// and booked, but not yet recording, has its booking cancelled and starts nothing.
QCoro::Task<QString> runLiveGuideRecordChip(state::Container& container, playback::Playable request,
                                            LiveChannel channel, EpgProgramme programme, bool onNow) {
    // Both are copies taken before the first await, so a list that changes during the wait does
    // not alter the choice.
    const auto booking = liveGuideBooking(container, request, programme);
    const auto running = liveGuideRecording(container, request);
    QPointer<state::Container> cells(&container);
    auto* recorder = container.read(state::recorderProvider);
    // A running recording matters only for the programme on now; a later one on the same channel
    // can still be booked meanwhile.
    if (onNow && running) {
        auto stopping = recorder->stopRecordNow(*running);
        co_await std::move(stopping);
        co_return i18n::fillPlaceholder(actionTr(u"stopped_recording_title"_s), u"%s", running->title);
    }
    if (booking) {
        try {
            auto cancelling = recorder->cancel(booking->id);
            co_await std::move(cancelling);
        } catch (...) {
            log::caught(u"live guide cancel booking");
            co_return actionTr(u"could_not_cancel_recording"_s);
        }
        if (cells) cells->invalidate(state::scheduledRecordingsProvider);
        co_return actionTr(u"recording_cancelled"_s);
    }
    if (!onNow) {
        auto scheduling = scheduleLiveGuideProgramme(container, std::move(request), std::move(programme));
        co_return co_await std::move(scheduling);
    }
    // As with a booking, an exception is logged and counts as not started; the text then comes
    // from the recorder's last failure.
    bool started = false;
    try {
        auto starting = recorder->startRecordNowRaw(channel.streamId(), request.playlistId().value_or(QString()),
                                                    channel.name(), request.url(), request.isAdult());
        started = co_await std::move(starting);
    } catch (...) {
        log::caught(u"live guide record now");
    }
    co_return started ? i18n::fillPlaceholder(actionTr(u"recording_channel_started"_s), u"{name}", channel.name())
                      : actionTr(recorder->lastFailureKey());
}

void connectLiveGuideActions(LiveGuideState::Host& host, state::Container& container) {
    // The functions below keep this bare pointer, so the container must outlive the host.
    state::Container* c = &container;
    host.canRecord = [c] { return c->read(state::canRecordProvider); };
    host.toggleReminder = [c](playback::Playable request, EpgProgramme programme) {
        return toggleLiveGuideReminder(*c, std::move(request), std::move(programme));
    };
    host.record = [c](playback::Playable request, LiveChannel channel, EpgProgramme programme, bool onNow) {
        return runLiveGuideRecordChip(*c, std::move(request), std::move(channel), std::move(programme), onNow);
    };
    host.booked = [c](const playback::Playable& request, const EpgProgramme& programme) {
        return liveGuideBooking(*c, request, programme).has_value();
    };
    host.recordingNow = [c](const playback::Playable& request) { return liveGuideRecording(*c, request).has_value(); };
}

} // namespace tarvo::features::guide

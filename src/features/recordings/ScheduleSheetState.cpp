/*
 * Keeps a start, a length and a few flags, and works out the sheet's texts and button states from
 * them and from the target and bookings cells. User actions and cell changes end in rebuild(),
 * which refills the chips and emits changed() so that the view reads the properties again.
 * submit() raises the busy flag and runs book() detached; book() hands the booking to the
 * recorder, stores the outcome and emits closeRequested(). The busy flag is not lowered again, so
 * one object makes one booking attempt.
 */
#include "features/recordings/ScheduleSheetState.h"

#include "features/recordings/ScheduleRules.h"

#include "core/i18n/LocaleController.h"
#include "core/utils/Clock.h"
#include "core/utils/Detached.h"
#include "core/utils/Log.h"
#include "state/recordings/BookingIds.h"
#include "state/recordings/RecordingLabels.h"

using namespace Qt::StringLiterals;

namespace tarvo::features::recordings {

namespace {
QString schedTr(const QString& key) { return i18n::trKey(key); }
} // namespace

ScheduleSheetState::ScheduleSheetState(state::Container* container, ScheduleChannel channel, QObject* parent)
    : QObject(parent), m_container(container), m_channel(std::move(channel)), m_length(kDefaultLengthSeconds) {
    m_start = firstScheduleStart(now());
    // The signals are connected before the first reads, so a cell that changes because it was read
    // already reaches rebuild(). Without a container the sheet still shows its start and length,
    // but noTarget() holds and nothing can be submitted.
    if (m_container) {
        // The drive's room, the bookings and their changes decide the chips and the notes.
        for (state::CellBase* cell :
             {static_cast<state::CellBase*>(&m_container->cell(state::scheduleTargetProvider)),
              static_cast<state::CellBase*>(&m_container->cell(state::scheduledRecordingsProvider))})
            connect(cell, &state::CellBase::changed, this, &ScheduleSheetState::rebuild);
        (void)m_container->read(state::scheduleTargetProvider);
        (void)m_container->read(state::scheduledRecordingsProvider);
    }
    // Called directly so the chips are filled even if neither cell has signalled a change.
    rebuild();
}

// Goes through Clock, as the booking id in book() does, so that the past and tomorrow tests run on
// the same time source.
QDateTime ScheduleSheetState::now() const { return QDateTime::fromMSecsSinceEpoch(Clock::instance().nowMs()); }

// An empty result means the capacity is unknown: no container, no value in the cell, or a value
// without a target.
std::optional<qint64> ScheduleSheetState::capacitySeconds() const {
    if (!m_container) return std::nullopt;
    const auto& target = m_container->read(state::scheduleTargetProvider);
    if (const auto* value = target.value(); value && *value) return (*value)->approxCapacitySeconds();
    return std::nullopt;
}

// Also true while the cell has no value, which blocks submitting until a target is there.
bool ScheduleSheetState::noTarget() const {
    if (!m_container) return true;
    const auto* value = m_container->read(state::scheduleTargetProvider).value();
    return !value || !*value;
}

// An unknown capacity is not "no room"; that case belongs to noTarget(). Only a known capacity
// below one step counts.
bool ScheduleSheetState::noRoom() const {
    const auto capacity = capacitySeconds();
    return capacity && *capacity < kStepSeconds;
}

QString ScheduleSheetState::startText() const { return clockText(m_start); }
bool ScheduleSheetState::tomorrow() const { return startsTomorrow(m_start, now()); }
// Evaluated on each read. submit() asks again through canSubmit(), so a start that passed while
// the sheet stood open is refused.
bool ScheduleSheetState::inPast() const { return m_start < now(); }
QString ScheduleSheetState::endText() const { return clockText(m_start.addSecs(m_length)); }
QString ScheduleSheetState::lengthText() const { return state::durationLabel(m_length); }
bool ScheduleSheetState::canShorten() const { return canShortenEnd(m_length); }
bool ScheduleSheetState::canLengthen() const { return canLengthenEnd(capacitySeconds(), m_length); }

QString ScheduleSheetState::storageText() const {
    if (noRoom()) return schedTr(state::recordingStorageKey(u"recording_space_none"_s));
    if (noTarget()) return schedTr(state::recordingStorageKey(u"recording_no_space"_s));
    // noTarget() was false, so the container, the cell's value and the target inside it all exist
    // for this double dereference. Keep the two early returns ahead of it.
    const auto target = **m_container->read(state::scheduleTargetProvider).value();
    return schedTr(target.removable ? u"usb_drive"_s : u"internal_storage"_s) + u" \u00b7 ~"_s +
           capacityText(target.approxCapacitySeconds()) + u' ' + schedTr(u"free_suffix"_s);
}

bool ScheduleSheetState::storageWarns() const {
    if (noRoom() || noTarget()) return true;
    const auto target = **m_container->read(state::scheduleTargetProvider).value();
    // Only an internal target is measured against the chosen length: with 1500 s of room and a
    // length of 1800 s it warns, while a removable one does not.
    return !target.removable && target.approxCapacitySeconds() < m_length;
}

QString ScheduleSheetState::storageIcon() const {
    if (noRoom() || noTarget()) return u"sd_card_alert"_s;
    const auto target = **m_container->read(state::scheduleTargetProvider).value();
    return target.removable ? u"usb"_s : u"storage"_s;
}

QString ScheduleSheetState::clashText() const {
    if (!m_container) return {};
    const auto* rows = m_container->read(state::scheduledRecordingsProvider).value();
    if (!rows) return {};
    // A negative index means no clash; otherwise it points into these same rows. The clash is only
    // a note, since submitLooksEnabled() does not ask for it.
    const int clash = firstClash(*rows, m_start, m_length);
    if (clash < 0) return {};
    return schedTr(u"overlap_warning"_s) + u" \u201c"_s + (*rows)[clash].title + u"\u201d"_s;
}

bool ScheduleSheetState::canSubmit() const { return !m_busy && submitLooksEnabled(); }
bool ScheduleSheetState::submitLooksEnabled() const { return !inPast() && !noTarget() && !noRoom(); }

void ScheduleSheetState::rebuild() {
    const auto capacity = capacitySeconds();
    // The length shrinks to what the drive holds after this frame, as a user would see it happen.
    if (const auto cut = clampedLength(capacity, m_length); cut && !m_clampPending) {
        // Lets the current change go out with the old length and shortens it on a later pass of
        // the event loop. The flag keeps several rebuilds before that pass down to one queued
        // call.
        m_clampPending = true;
        QPointer<ScheduleSheetState> self(this);
        QMetaObject::invokeMethod(
            this,
            [self] {
                if (!self) return;
                // Cleared before the nested rebuild(), so that a later drop in capacity can queue
                // a new cut.
                self->m_clampPending = false;
                // Computed afresh, because the capacity or the length may have changed since the
                // call was queued.
                if (const auto again = clampedLength(self->capacitySeconds(), self->m_length)) {
                    self->m_length = *again;
                    self->rebuild();
                }
            },
            Qt::QueuedConnection);
    }
    // A chip is selected only when its seconds equal the length and no custom end is in use, so a
    // length between two chips selects none.
    std::vector<LengthChipRow> rows;
    for (qint64 seconds : lengthChoices(capacity))
        rows.push_back({seconds, state::durationLabel(seconds), !m_customLength && seconds == m_length});
    // The rows are replaced before changed() goes out, so whoever reacts to the signal finds the
    // new chips.
    m_chips.setRows(std::move(rows));
    Q_EMIT changed();
}

void ScheduleSheetState::moveStart(int steps) {
    // Negative steps move the start earlier. No limit is applied here; a start that lands in the
    // past shows through inPast() and blocks submitting.
    m_start = m_start.addSecs(qint64(steps) * kStepSeconds);
    rebuild();
}

void ScheduleSheetState::toggleDay() {
    m_start = m_start.addDays(tomorrow() ? -1 : 1);
    rebuild();
}

void ScheduleSheetState::chooseLength(int seconds) {
    if (seconds <= 0) return;
    m_customLength = false;
    m_length = seconds;
    rebuild();
}

// Keeps the current length as the starting point for moveEnd() and only takes the selection off
// the chips.
void ScheduleSheetState::chooseCustom() {
    m_customLength = true;
    rebuild();
}

void ScheduleSheetState::moveEnd(int steps) {
    // Only the sign of steps matters: 3 lengthens by one step, just as 1 does. At a limit nothing
    // changes and no signal goes out.
    if (steps < 0 && canShorten()) m_length -= kStepSeconds;
    else if (steps > 0 && canLengthen()) m_length += kStepSeconds;
    else return;
    rebuild();
}

void ScheduleSheetState::submit() {
    if (!canSubmit()) return;
    // Raised before rebuild() and book(), so a second press meets canSubmit() as false and the
    // view already shows the busy state.
    m_busy = true;
    rebuild();
    runDetached(book(), u"schedule sheet"_s);
}

QCoro::Task<> ScheduleSheetState::book() {
    // The sheet and the container can both be destroyed while the coroutine is suspended, so they
    // are held as guarded pointers and tested after the awaits. The channel is copied, which keeps
    // it readable throughout.
    QPointer<ScheduleSheetState> self(this);
    QPointer<state::Container> container = m_container;
    const ScheduleChannel channel = m_channel;
    bool booked = false;
    try {
        // submit() got past noTarget(), so the container is there on entry.
        state::Recorder* recorder = container->read(state::recorderProvider);
        auto marking = recorder->markRecordingAdult(channel.title, channel.isAdult);
        co_await std::move(marking);
        // The sheet's start and length are read next, so it must still exist after the wait.
        if (!self || !container) co_return;
        state::ScheduleRequest request;
        request.start = m_start;
        request.durationSeconds = m_length;
        request.title = channel.title;
        request.url = channel.url;
        request.playlistId = channel.playlistId;
        request.channelId = channel.channelId;
        request.id = container->read(state::bookingIdsProvider)->next(Clock::instance().nowMs());
        auto scheduling = recorder->schedule(std::move(request));
        booked = co_await std::move(scheduling);
    } catch (...) {
        // The failure only leaves booked false; the sheet still closes, with the failure text as
        // its outcome.
        log::caught(u"schedule sheet booking");
    }
    if (!self || !container) co_return;
    container->invalidate(state::scheduledRecordingsProvider);
    // Set before closeRequested(), so that a handler of the signal can already read the outcome.
    m_outcome = booked ? schedTr(u"scheduled"_s) + u" \u00b7 "_s + channel.title : schedTr(u"recording_failed"_s);
    Q_EMIT closeRequested();
}

} // namespace tarvo::features::recordings

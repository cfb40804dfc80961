/*
 * Drives the guide of one channel: a cursor over day tabs, programmes and their chips, and the
 * actions behind them. Free functions work out what a key does to the cursor, apply() stores the
 * result and tells the view, and act() picks watching, reminding or recording. cursorChanged()
 * doubles as the general refresh signal: cell changes, ticks and a new language send it too, and
 * syncRows() then rebuilds the rows. The actions are coroutines that may outlive the page, so they
 * check a guarded pointer before touching it again.
 */
#include "ChannelGuideState.h"

#include "core/i18n/AppStrings.h"
#include "core/i18n/DateWords.h"
#include "core/i18n/LocaleController.h"
#include "core/utils/Clock.h"
#include "core/utils/Log.h"
#include "data/domain/GuideDay.h"
#include "data/domain/Reminders.h"
#include "features/guide/EpgGridRules.h"
#include "features/guide/EpgGridState.h"
#include "state/app/AppCells.h"
#include "state/app/UiContext.h"
#include "state/guide/ReminderActions.h"
#include "state/guide/ReminderCells.h"
#include "state/live/ScheduleCells.h"
#include "state/playback/ContentActions.h"
#include "state/prefs/PrefHolders.h"
#include "state/recordings/Booking.h"
#include "state/recordings/RecordingCells.h"

#include <QPointer>

#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace tarvo::features::guide {

namespace {

QDateTime guideNow() { return QDateTime::fromMSecsSinceEpoch(Clock::instance().nowMs()); }

bool isSelect(int key) {
    return key == Qt::Key_Select || key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space;
}

} // namespace

// Moves to a day within 0 to kGuideDays - 1. At either end the clamped day equals the current one,
// and the cursor comes back untouched with its programme kept. A real change resets the programme
// and chip, since those positions belonged to the old day's list; the pane stays.
ChannelGuideKeyOutcome channelGuideDay(ChannelGuideCursor cursor, int day) {
    ChannelGuideKeyOutcome out{.cursor = cursor};
    const int d = std::clamp(day, 0, kGuideDays - 1);
    if (d == cursor.day) return out;
    out.cursor.day = d;
    out.cursor.programme = 0;
    out.cursor.chip = 0;
    out.dayChanged = true;
    return out;
}

// Works on a copy of the cursor and has no side effects. The caller must pass the number of
// programmes of the cursor's own day, and carries out the flags in the outcome through apply().
ChannelGuideKeyOutcome channelGuideKey(ChannelGuideCursor cursor, int key, int programmes, bool canRecord) {
    ChannelGuideKeyOutcome out{.cursor = cursor};
    const bool days = cursor.pane == ChannelGuidePane::days;
    auto& c = out.cursor;
    switch (key) {
    // These keys change the day from either pane, up meaning a later day. Left and Right do so
    // only on the day tabs.
    case Qt::Key_PageUp:
    case Qt::Key_ChannelUp: return channelGuideDay(cursor, cursor.day + 1);
    case Qt::Key_PageDown:
    case Qt::Key_ChannelDown: return channelGuideDay(cursor, cursor.day - 1);
    case Qt::Key_Escape:
    case Qt::Key_Back: out.close = true; return out;
    case Qt::Key_Left:
        if (days) return channelGuideDay(cursor, cursor.day - 1);
        c.chip = 0;
        return out;
    case Qt::Key_Right:
        if (days) return channelGuideDay(cursor, cursor.day + 1);
        // The second chip exists only when recording is possible, so the cursor must not reach it
        // otherwise.
        if (canRecord) c.chip = 1;
        return out;
    case Qt::Key_Down:
        if (days) {
            c.pane = ChannelGuidePane::programmes;
        } else if (c.programme < programmes - 1) {
            // With an empty list the test above is 0 < -1, so the cursor stays put. The chip is
            // kept, so moving down from a record chip lands on the next row's second chip.
            ++c.programme;
            out.revealProgramme = true;
        }
        return out;
    case Qt::Key_Up:
        if (days) return out;
        if (c.programme > 0) {
            --c.programme;
            out.revealProgramme = true;
        } else {
            // Up on the first programme leaves the list for the day tabs; programme and chip are
            // kept for the way back.
            c.pane = ChannelGuidePane::days;
        }
        return out;
    default: break;
    }
    if (isSelect(key)) {
        // On the tabs, select enters the list just as Down does. In the list it asks for the
        // action, but not when there is no programme to act on.
        if (days) c.pane = ChannelGuidePane::programmes;
        else out.act = programmes > 0;
    }
    return out;
}

// Scroll offset that leaves `lead` pixels before the item, never below 0. With a stride of 100 and
// a lead of 150, index 1 gives -50 and so 0, while index 3 gives 150.
qreal channelGuideReveal(int index, int stride, int lead) { return std::max<qreal>(0, qreal(index) * stride - lead); }

// The position carries the meaning: act() treats chip 1 as the record chip, so that one must stay
// second. The first chip depends on the time and the reminder, with being on air taking
// precedence.
QStringList channelGuideChips(const ChannelGuideFacts& facts) {
    QStringList chips{facts.onAir      ? u"watch"_s
                      : facts.reminded ? u"cancel_reminder"_s
                                       : u"channel_guide_chip_remind"_s};
    if (!facts.canRecord) return chips;
    // A running recording belongs to the channel, so it offers Stop on the programme on air only.
    // This order of stop, cancel, record must match the branches in record(), or a chip would do
    // something other than it says.
    if (facts.onAir && facts.recordingNow) chips.append(u"channel_guide_chip_stop"_s);
    else if (facts.booked) chips.append(u"cancel"_s);
    else chips.append(u"record_short"_s);
    return chips;
}

ChannelGuideState::ChannelGuideState(QObject* parent)
    : ChannelGuideState(ui::appContainer(), LiveChannel({}, {}), parent) {}

ChannelGuideState::ChannelGuideState(state::Container* container, LiveChannel channel, QObject* parent)
    : QObject(parent), m_container(*container), m_channel(std::move(channel)), m_rows(new ChannelGuideRows(this)) {
    // First among the listeners: the rows are up to date when a view reads the cursor.
    connect(this, &ChannelGuideState::cursorChanged, this, &ChannelGuideState::syncRows);
    connect(&m_container.cell(state::channelFullScheduleProvider, state::scheduleKeyOf(m_channel)),
            &state::CellBase::changed, this, &ChannelGuideState::cursorChanged, Qt::QueuedConnection);
    // The three cells differ in type, and the braced list needs one common pointer type, hence the
    // casts. Each of them can change the chips of a row.
    for (state::CellBase* cell : {static_cast<state::CellBase*>(&m_container.cell(state::reminderSlotsProvider)),
                                  static_cast<state::CellBase*>(&m_container.cell(state::scheduledRecordingsProvider)),
                                  static_cast<state::CellBase*>(&m_container.cell(state::activeRecordingsProvider))})
        connect(cell, &state::CellBase::changed, this, &ChannelGuideState::cursorChanged, Qt::QueuedConnection);
    // The day tabs' dates and the header's are made here: a change of language makes them again.
    connect(&i18n::LocaleController::instance(), &i18n::LocaleController::localeChanged, this,
            &ChannelGuideState::cursorChanged);
    // Fills the rows and tabs for the first time, as no signal has been sent yet.
    syncRows();
}

ChannelGuideState::~ChannelGuideState() {
    // Both timer callbacks use this object, so they are called off before it goes.
    Clock::instance().cancel(m_statusTimer);
    Clock::instance().cancel(m_tickTimer);
}

// Time alone changes what is on air, past or in progress, and no cell reports that. Each callback
// arms the next one, and cancelling first keeps a second call from starting a parallel chain. The
// constructor does not start it.
void ChannelGuideState::startTicking() {
    Clock::instance().cancel(m_tickTimer);
    m_tickTimer = Clock::instance().callLater(kTickMs, this, [this] {
        Q_EMIT cursorChanged();
        startTicking();
    });
}

void ChannelGuideState::syncRows() {
    m_rows->setRows(buildRows());
    QVariantList tabs = dayTabs();
    // This runs on each tick and cursor move, while the tabs change far less often; the comparison
    // spares the view a needless rebuild.
    if (tabs != m_dayTabs) {
        m_dayTabs = std::move(tabs);
        Q_EMIT dayTabsChanged();
    }
}

std::vector<ChannelGuideRow> ChannelGuideState::buildRows() const {
    const QList<EpgProgramme> list = programmes();
    const QDateTime now = guideNow();
    // Asked once for the whole list, since the answer depends on the channel and not on the
    // programme.
    const bool recording = recordingNow().has_value();
    const auto clock = [](const QDateTime& t) { return state::formatClockTime(t.toLocalTime().time()); };
    std::vector<ChannelGuideRow> out;
    out.reserve(size_t(list.size()));
    for (qsizetype i = 0; i < list.size(); ++i) {
        const EpgProgramme& p = list.at(i);
        const bool onAir = isNow(p);
        const bool past = isPast(p);
        const bool booked = scheduledFor(p).has_value();
        const bool reminded = !onAir && !past && hasReminder(p);
        const qint64 length = p.start().secsTo(p.end());
        // -1 means that the row has no progress. From 20:00 to 21:00, at 20:15, it is 900 / 3600 =
        // 0.25. A length under one second counts as 0 seconds, and the middle case avoids dividing
        // by it.
        const qreal progress = !onAir       ? -1
                               : length < 1 ? 0
                                            : std::clamp(qreal(p.start().secsTo(now)) / qreal(length), 0.0, 1.0);
        QStringList chips;
        // A past programme gets no chips, in line with act(), which does nothing for it.
        if (!past)
            chips = channelGuideChips({.onAir = onAir,
                                       .reminded = reminded,
                                       .canRecord = m_canRecord,
                                       .recordingNow = recording,
                                       .booked = booked});
        // The row's booked mark is off while the programme is on air, but its chips were built
        // from the unreduced flag, so a booking can still be cancelled there.
        out.push_back({.startMs = p.start().toMSecsSinceEpoch(),
                       .time = clock(p.start()),
                       .title = p.title(),
                       .description = p.description().value_or(QString()).trimmed(),
                       .times = clock(p.start()) + u" \u2013 "_s + clock(p.end()),
                       .onAir = onAir,
                       .past = past,
                       .booked = booked && !onAir,
                       .reminded = reminded,
                       .progress = double(progress),
                       .chips = chips});
    }
    return out;
}

QVariantList ChannelGuideState::dayTabs() const {
    const QDateTime now = guideNow().toLocalTime();
    QVariantList out;
    for (int i = 0; i < kGuideDays; ++i) {
        const QDate date = now.addSecs(qint64(i) * 86'400).date();
        static const std::array<QString, 7> kWeekdays{u"mon"_s, u"tue"_s, u"wed"_s, u"thu"_s,
                                                      u"fri"_s, u"sat"_s, u"sun"_s};
        // dayOfWeek() runs from 1 for Monday to 7 for Sunday, so one is taken off for the index.
        // "first" holds an untranslated key, "second" a finished text.
        out.append(QVariantMap{{u"first"_s, i == 0 ? u"today"_s : kWeekdays.at(size_t(date.dayOfWeek() - 1))},
                               {u"second"_s, i18n::dayMonthText(date, i18n::NameForm::short_)}});
    }
    return out;
}

QVariantMap ChannelGuideState::header() const {
    const QDateTime now = guideNow().toLocalTime();
    QVariantMap out{{u"clock"_s, state::formatClockTime(now.time())},
                    {u"date"_s, i18n::weekdayDayMonthText(now.date(), i18n::NameForm::long_, i18n::NameForm::short_)},
                    {u"recording"_s, recordingNow().has_value()},
                    {u"title"_s, QString()},
                    {u"description"_s, QString()}};
    const QList<EpgProgramme> list = programmes();
    // The list can be empty or shorter than when the cursor was set; title and description then
    // stay empty strings.
    if (m_cursor.programme >= 0 && m_cursor.programme < list.size()) {
        const EpgProgramme& p = list.at(m_cursor.programme);
        out.insert(u"title"_s, p.title());
        out.insert(u"description"_s, p.description().value_or(QString()));
    }
    return out;
}

// A reload does not count as loading while the chosen day still has programmes to show.
bool ChannelGuideState::loading() const {
    return m_container.read(state::channelFullScheduleProvider, state::scheduleKeyOf(m_channel)).isLoading() &&
           programmes().isEmpty();
}

void ChannelGuideState::setCanRecord(bool can) {
    if (can == m_canRecord) return;
    m_canRecord = can;
    // The second chip disappears along with recording, so a cursor on it has to go back to the
    // first.
    if (!can) m_cursor.chip = 0;
    Q_EMIT cursorChanged();
}

// Cut afresh from the full schedule on each call, by the cursor's day and the present time. Two
// calls can therefore differ in length, which is why callers check their index each time. Without
// a schedule the list is empty.
QList<EpgProgramme> ChannelGuideState::programmes() const {
    const auto& value = m_container.read(state::channelFullScheduleProvider, state::scheduleKeyOf(m_channel));
    const auto* all = value.value();
    return all ? guideDayWindow(*all, m_cursor.day, guideNow()) : QList<EpgProgramme>{};
}

// The start is included and the end is not. At 21:00 exactly, a programme from 20:00 to 21:00 is
// past and one starting at 21:00 is on, so isNow() and isPast() are never both true for the same
// moment.
bool ChannelGuideState::isNow(const EpgProgramme& programme) const {
    const QDateTime now = guideNow();
    return programme.start() <= now && programme.end() > now;
}

bool ChannelGuideState::isPast(const EpgProgramme& programme) const { return programme.end() <= guideNow(); }

// The match uses the stream id and the start, not the title. Until the reminders are loaded the
// answer is no.
bool ChannelGuideState::hasReminder(const EpgProgramme& programme) const {
    const auto* keys = m_container.read(state::reminderSlotsProvider).value();
    return keys && keys->contains(reminderSlotKey(m_channel.streamId(), programme.start()));
}

std::optional<state::ActiveRecording> ChannelGuideState::recordingNow() const {
    return state::readRecordingForChannel(m_container.read(state::activeRecordingsProvider), m_channel.streamId(),
                                          m_channel.name());
}

// Gives the first booking that matches, or none while the bookings are not loaded. The match takes
// in the present padding setting along with the start, channel name and playlist.
std::optional<state::ScheduledRecording> ChannelGuideState::scheduledFor(const EpgProgramme& programme) const {
    const auto* bookings = m_container.read(state::scheduledRecordingsProvider).value();
    if (!bookings) return std::nullopt;
    const int before = m_container.read(state::recordPaddingProvider).state().before;
    const QString playlistId = m_channel.playlistId().value_or(QString());
    for (const state::ScheduledRecording& b : *bookings)
        if (isBookingFor({b.title, b.start, b.playlistId}, programme.start().toLocalTime(), m_channel.name(),
                         playlistId, before))
            return b;
    return std::nullopt;
}

// Derives the chips of one row from the same facts as buildRows(). The reminder flag needs no
// filter here: on air it is ignored by channelGuideChips(), and past programmes have already been
// turned away.
QStringList ChannelGuideState::chipsOf(int index) const {
    const QList<EpgProgramme> list = programmes();
    if (index < 0 || index >= list.size() || isPast(list.at(index))) return {};
    const EpgProgramme& p = list.at(index);
    return channelGuideChips({.onAir = isNow(p),
                              .reminded = hasReminder(p),
                              .canRecord = m_canRecord,
                              .recordingNow = recordingNow().has_value(),
                              .booked = scheduledFor(p).has_value()});
}

bool ChannelGuideState::pressKey(int key) {
    apply(channelGuideKey(m_cursor, key, int(programmes().size()), m_canRecord));
    // True even for keys that change nothing.
    return true;
}

void ChannelGuideState::tapDay(int day) {
    m_cursor.pane = ChannelGuidePane::days;
    apply(channelGuideDay(m_cursor, day));
    // apply() compares against m_cursor, which already has the new pane, so a tap on the current
    // day would go unannounced without this.
    Q_EMIT cursorChanged();
}

// Moves the cursor without acting; the action comes with tapChip() or the select key.
void ChannelGuideState::tapProgramme(int index) {
    if (index < 0 || index >= programmes().size()) return;
    m_cursor.pane = ChannelGuidePane::programmes;
    m_cursor.programme = index;
    m_cursor.chip = 0;
    Q_EMIT cursorChanged();
}

void ChannelGuideState::tapChip(int chip) {
    // The chip belongs to the programme under the cursor, so a tap on another row's chip needs
    // tapProgramme() first.
    if (m_cursor.programme < 0 || m_cursor.programme >= programmes().size()) return;
    m_cursor.pane = ChannelGuidePane::programmes;
    m_cursor.chip = chip;
    Q_EMIT cursorChanged();
    act();
}

// The order matters: the cursor is stored and announced first, so the rows and tabs are rebuilt
// before the view is told to scroll. The action and the close request come last.
void ChannelGuideState::apply(const ChannelGuideKeyOutcome& outcome) {
    const bool moved = outcome.cursor != m_cursor;
    m_cursor = outcome.cursor;
    if (moved) Q_EMIT cursorChanged();
    if (outcome.dayChanged) {
        Q_EMIT listToTop();
        Q_EMIT revealDay(channelGuideReveal(m_cursor.day, kTabStride, kTabLead));
    }
    if (outcome.revealProgramme) Q_EMIT revealProgramme(channelGuideReveal(m_cursor.programme, kRowStride, kRowLead));
    if (outcome.act) act();
    if (outcome.close) Q_EMIT closeRequested();
}

void ChannelGuideState::act() {
    const QList<EpgProgramme> list = programmes();
    if (list.isEmpty()) return;
    // The list may have shrunk since the cursor was set: a cursor at 9 with 6 programmes left acts
    // on index 5.
    m_cursor.programme = std::clamp(m_cursor.programme, 0, int(list.size()) - 1);
    const EpgProgramme p = list.at(m_cursor.programme);
    // Time may have run on since the chips were drawn, so the check is made again at the moment of
    // the press.
    if (isPast(p)) return;
    if (m_cursor.chip == 1) record(p);
    else if (isNow(p)) watch();
    else remind(p);
}

QCoro::Task<> ChannelGuideState::watch() {
    QPointer<ChannelGuideState> self(this);
    auto& container = m_container;
    auto building = state::buildLivePlayable(container, m_channel);
    const auto playable = co_await std::move(building);
    // When no play request can be built, nothing happens and no message is shown.
    if (!playable || !self) co_return;
    container.read(gridOpenPlayerProvider)(self, *playable);
}

QCoro::Task<> ChannelGuideState::remind(EpgProgramme programme) {
    QPointer<ChannelGuideState> self(this);
    QPointer<state::Container> container(&m_container);
    std::optional<playback::Playable> playable;
    try {
        auto building = state::buildLivePlayable(m_container, m_channel);
        playable = co_await std::move(building);
    } catch (...) {
        // After a failure the request stays empty, and the check below ends the action without a
        // message.
        log::caught(u"channel guide remind");
    }
    // The reminder is stored under the content id, so without one there is nothing to set.
    if (!playable || !playable->contentId() || playable->contentId()->isEmpty()) co_return;
    auto toggling = state::toggleReminder(container, {*playable->contentId(), state::activeReminderScope(m_container),
                                                      programme.start(), programme.title()});
    const std::optional<bool> set = co_await std::move(toggling);
    // The answer is true for a reminder set and false for one removed; no answer means no message.
    if (!set || !self) co_return;
    self->say(i18n::LocaleController::instance().tr(*set ? u"reminder_set"_s : u"reminder_removed"_s));
}

QCoro::Task<> ChannelGuideState::record(EpgProgramme programme) {
    if (!m_canRecord) co_return;
    QPointer<ChannelGuideState> self(this);
    auto& container = m_container;
    // Copied because it is used after a wait, when the page and its m_channel may be gone.
    const LiveChannel channel = m_channel;
    auto* recorder = container.read(state::recorderProvider);
    // These three facts are fixed before the first wait, so the branch follows the state at the
    // press even if a recording starts or ends meanwhile.
    const bool onAir = isNow(programme);
    const auto running = recordingNow();
    const auto booking = scheduledFor(programme);
    auto& strings = i18n::LocaleController::instance();
    QString status;
    try {
        if (onAir && running) {
            auto stopping = recorder->stopRecordNow(*running);
            co_await std::move(stopping);
            status = strings.tr(u"recording_stopped"_s);
        } else if (booking) {
            auto cancelling = recorder->cancel(booking->id);
            co_await std::move(cancelling);
            // The cached bookings still hold the cancelled one; reading them again turns the chip
            // back.
            container.invalidate(state::scheduledRecordingsProvider);
            status = strings.tr(u"recording_cancelled"_s);
        } else {
            auto building = state::buildLivePlayable(container, channel);
            const auto playable = co_await std::move(building);
            if (!playable) {
                status = strings.tr(u"recording_failed"_s);
            } else if (!onAir) {
                // schedule() runs on the page object, so a page closed during the wait means that
                // nothing is booked.
                if (!self) co_return;
                auto scheduling = self->schedule(programme, *playable);
                co_await std::move(scheduling);
                // schedule() has shown its own message; going on to say() below would replace it
                // with the empty status.
                co_return;
            } else {
                auto starting = recorder->startRecordNowRaw(channel.streamId(),
                                                            channel.playlistId().value_or(QString()), channel.name(),
                                                            playable->url(), playable->isAdult());
                const bool started = co_await std::move(starting);
                status = started ? i18n::fillPlaceholder(strings.tr(u"recording_channel_started"_s), u"{name}",
                                                         channel.name())
                                 : strings.tr(recorder->lastFailureKey());
            }
        }
    } catch (...) {
        log::caught(u"channel guide record");
        status = strings.tr(u"recording_failed"_s);
    }
    // A recording started or stopped stays so when the page has closed; only the message is
    // dropped.
    if (self) self->say(status);
}

QCoro::Task<> ChannelGuideState::schedule(EpgProgramme programme, playback::Playable playable) {
    QPointer<ChannelGuideState> self(this);
    auto& container = m_container;
    const LiveChannel channel = m_channel;
    auto& strings = i18n::LocaleController::instance();
    // The programme may have begun while the request was being built. One due at 20:00 and booked
    // at 20:01 is booked from 20:01.
    const QDateTime s = std::max(programme.start().toLocalTime(), guideNow().toLocalTime());
    const QDateTime e = programme.end().toLocalTime();
    // Reached when the end has come as well, which would leave a booking of no or negative length.
    if (e <= s) {
        say(strings.tr(u"programme_already_finished"_s));
        co_return;
    }
    const QString title = bookingTitle(playable.title(), programme.title());
    bool booked = false;
    try {
        auto booking = state::bookRecording(container, {.title = title,
                                                        .url = playable.url(),
                                                        .playlistId = channel.playlistId().value_or(QString()),
                                                        .channelId = channel.streamId(),
                                                        .adult = playable.isAdult(),
                                                        .start = s,
                                                        .end = e});
        booked = co_await std::move(booking);
    } catch (...) {
        // An exception leaves `booked` false, so it ends in the same message path as a refused
        // booking.
        log::caught(u"channel guide schedule");
    }
    if (!self) co_return;
    if (!booked) {
        self->say(strings.tr(state::recordingFailureKey(container)));
        co_return;
    }
    // The new booking is not in the cached list yet; loading it again lets the row show its mark
    // and the cancel chip.
    container.invalidate(state::scheduledRecordingsProvider);
    // Whether this PC records while in standby is not known here: the note asks to keep it on.
    self->say(state::bookedNote(programme.title(), s));
}

void ChannelGuideState::say(const QString& text) {
    // Without this, the timer of an earlier message would clear the new one before its kStatusMs
    // are over.
    Clock::instance().cancel(m_statusTimer);
    m_status = text;
    Q_EMIT statusChanged();
    m_statusTimer = Clock::instance().callLater(kStatusMs, this, [this] {
        m_status.clear();
        Q_EMIT statusChanged();
    });
}

} // namespace tarvo::features::guide

/*
 * Runs record-now, booking, reminders and the switch question for the player screen as coroutines
 * that act on the screen through the Host callbacks and on the recorder through the container. The
 * toggle looks up the running record-now to choose between stopping and starting, and the switch
 * question ends in that same toggle. The screen can close during any wait, so a QPointer is tested
 * before members are used again, and often `shown()` as well. The start time, the remembered live
 * address and the open question are the state these flows share.
 */
#include "features/player/PlayerRecordingState.h"

#include "features/player/FirstDone.h"

#include "core/i18n/LocaleController.h"
#include "core/utils/Clock.h"
#include "core/utils/Log.h"
#include "data/domain/Reminders.h"
#include "state/app/AppCells.h"
#include "state/guide/ReminderActions.h"
#include "state/prefs/PrefHolders.h"
#include "state/recordings/Booking.h"
#include "state/recordings/RecordingCells.h"

#include <QPointer>

#include <utility>

using namespace Qt::StringLiterals;

namespace tarvo::features::player {

namespace {

QString recTr(const QString& key) { return i18n::LocaleController::instance().tr(key); }

// Takes the time from the same Clock as the elapsed-time sums, so a stored start and a later
// reading can be compared.
QDateTime recNow() { return QDateTime::fromMSecsSinceEpoch(Clock::instance().nowMs()); }

QString recTwoDigits(qint64 n) { return QString::number(n).rightJustified(2, u'0'); }

} // namespace

// 3,725,000 ms is 3725 s: 1 hour, 62 % 60 = 2 minutes and 5 seconds, shown as "1:02:05". A
// negative time shows "00:00", and hours are not padded.
QString recordingBadgeClock(qint64 elapsedMs) {
    const qint64 seconds = std::max<qint64>(0, elapsedMs / 1000);
    const qint64 hours = seconds / 3600;
    const qint64 minutes = seconds / 60 % 60;
    const QString tail = recTwoDigits(minutes) + u':' + recTwoDigits(seconds % 60);
    return hours < 1 ? tail : QString::number(hours) + u':' + tail;
}

// Whole hours drop the minutes, so 120 gives only the hours part, while 59 stays in minutes.
// Negative input counts as 0.
QString recordingTimeLeftText(int minutes) {
    minutes = std::max(0, minutes);
    const QString min = u' ' + recTr(u"minutes_short"_s);
    if (minutes < 60) return QString::number(minutes) + min;
    const QString hours = QString::number(minutes / 60) + u' ' + recTr(u"hours_short"_s);
    return minutes % 60 == 0 ? hours : hours + u' ' + QString::number(minutes % 60) + min;
}

bool scheduledEntryMatches(const state::ScheduledRecording& entry, const EpgProgramme& programme, const QString& url,
                           const QString& playlistId, int padBeforeMinutes, int padAfterMinutes) {
    if (entry.url != url || entry.playlistId != playlistId || !entry.start.isValid()) return false;
    const qint64 start = entry.start.toMSecsSinceEpoch();
    // For a programme from 20:00 to 21:00 with 5 minutes before, this is 19:55. An entry starting
    // less than a minute either side matches; exactly 60,000 ms away does not.
    const qint64 expectedStart = programme.start().toMSecsSinceEpoch() - qint64(padBeforeMinutes) * 60'000;
    if (std::abs(start - expectedStart) < PlayerRecordingState::kScheduledMatchMs) return true;
    // Scheduled while the programme was on: from that moment to the programme's end.
    const qint64 end = start + entry.durationSeconds * 1000;
    const qint64 expectedEnd = programme.end().toMSecsSinceEpoch() + qint64(padAfterMinutes) * 60'000;
    // With 10 minutes after, the same programme is expected to end at 21:10. An entry made at
    // 20:20 for 3000 s ends then and matches, though its start is 25 minutes off. A start at or
    // after 21:00 is refused even if the end fits.
    return start > expectedStart && start < programme.end().toMSecsSinceEpoch() &&
           std::abs(end - expectedEnd) < PlayerRecordingState::kScheduledMatchMs;
}

// One open question, shared by the coroutine waiting on it and by finishAsk. An empty answer means
// it was closed or replaced without a yes or no.
struct PlayerRecordingState::Ask {
    std::shared_ptr<FirstDone> done = std::make_shared<FirstDone>();
    std::optional<bool> answer;
};

// `recordingLiveUrl` is the address stopSteps returns to. It matters when the player was opened on
// a relay, as only startSteps sets it otherwise.
PlayerRecordingState::PlayerRecordingState(state::Container& container, Host host,
                                           std::optional<QString> recordingLiveUrl, QObject* parent)
    : QObject(parent), m_container(container), m_host(std::move(host)),
      m_recordingLiveUrl(std::move(recordingLiveUrl)) {
    // The badge and the record button follow the running record-nows.
    connect(&m_container.cell(state::activeRecordingsProvider), &state::CellBase::changed, this, [this] {
        // The signal updates the bound badge property, and rebuild asks the screen to redraw what
        // it computes itself, such as the record button.
        Q_EMIT changed();
        rebuild();
    });
}

// A question still open when the screen goes is never answered: its waiter would resume into a
// screen being destroyed.
PlayerRecordingState::~PlayerRecordingState() = default;

state::Recorder* PlayerRecordingState::recorder() { return m_container.read(state::recorderProvider); }

void PlayerRecordingState::snack(const QString& text) {
    if (m_host.snack) m_host.snack(text);
}

void PlayerRecordingState::keepControls() {
    if (m_host.keepControls) m_host.keepControls();
}

void PlayerRecordingState::rebuild() {
    if (m_host.rebuild) m_host.rebuild();
}

void PlayerRecordingState::bumpRecordings() { m_container.bump(state::recordingsRevisionProvider); }

// ---- what the screen shows ------------------------------------------------------------------------

std::optional<state::ActiveRecording> PlayerRecordingState::runningFor(const playback::Playable& channel) {
    // A film or episode is never matched, even if its id or title equals that of a recorded
    // channel.
    if (channel.kind() != playback::PlayKind::Live) return std::nullopt;
    return state::readRecordingForChannel(m_container.read(state::activeRecordingsProvider),
                                          channel.contentId().value_or(QString()), channel.title(),
                                          channel.playlistId());
}

bool PlayerRecordingState::recordNowRuns() { return m_host.playable && runningFor(m_host.playable()).has_value(); }

bool PlayerRecordingState::recordOffered() {
    // Tested before the engine's abilities, so the button that stops a running record-now stays
    // even when a new recording could not be offered.
    if (recordNowRuns()) return true;
    return m_host.playable && m_host.playable().kind() == playback::PlayKind::Live && m_host.engineCanRecord &&
           m_host.engineCanRecord() && m_container.read(state::canRecordProvider);
}

bool PlayerRecordingState::recording() {
    // Two sources count: the recorder's record-now of this channel and a recording made by the
    // engine itself.
    return recordNowRuns() || (m_host.engineRecording && m_host.engineRecording());
}

qint64 PlayerRecordingState::recElapsedMs() const {
    // The clamp keeps the time from going negative if the clock is set back after the start.
    return m_recStartedAt ? std::max<qint64>(0, Clock::instance().nowMs() - m_recStartedAt->toMSecsSinceEpoch()) : 0;
}

bool PlayerRecordingState::badgeVisible() { return !(m_host.casting && m_host.casting()) && recording(); }

qint64 PlayerRecordingState::badgeElapsedMs() {
    if (m_host.playable) {
        const auto running = runningFor(m_host.playable());
        // The recorder's start also covers a record-now this screen did not begin; without a valid
        // one the time falls back to this screen's own start, or to zero.
        if (running && running->startedAt.isValid())
            return std::max<qint64>(0, Clock::instance().nowMs() - running->startedAt.toMSecsSinceEpoch());
    }
    return recElapsedMs();
}

QString PlayerRecordingState::badgeText() { return recTr(u"rec"_s) + u' ' + recordingBadgeClock(badgeElapsedMs()); }

// ---- record now -----------------------------------------------------------------------------------

QCoro::Task<> PlayerRecordingState::toggleRecording() {
    if (m_toggleBusy) co_return;
    // Set before the first wait, so a second press arriving during the steps is dropped. Both the
    // normal and the failing path reach the reset below.
    m_toggleBusy = true;
    keepControls();
    QPointer<PlayerRecordingState> self(this);
    auto steps = toggleSteps();
    try {
        co_await std::move(steps);
    } catch (...) {
        log::caught(u"player record toggle");
        // Errors the steps do not handle themselves end here, and the message is given only while
        // the screen still exists and is shown.
        if (self && shown()) snack(recTr(u"recording_failed"_s));
    }
    if (self) m_toggleBusy = false;
}

QCoro::Task<> PlayerRecordingState::toggleSteps() {
    // `playable`, `stopEngine`, `switchTo`, `exit` and `zapTo` are called in these flows without a
    // test, and an empty std::function throws, so the host must set them.
    const playback::Playable playable = m_host.playable();
    if (!playable.contentId()) {
        snack(recTr(u"recording_failed"_s));
        co_return;
    }
    // The recorder's list decides between stop and start, not m_recStartedAt, so a record-now that
    // was running before this screen opened can be stopped too.
    if (auto running = runningFor(playable)) {
        auto stopping = stopSteps(std::move(*running), playable);
        co_await std::move(stopping);
    } else {
        auto starting = startSteps(playable);
        co_await std::move(starting);
    }
}

// Both arguments are taken by value so that they live in the coroutine's frame through every wait.
QCoro::Task<> PlayerRecordingState::stopSteps(state::ActiveRecording running, playback::Playable playable) {
    QPointer<PlayerRecordingState> self(this);
    state::Recorder* rec = recorder();
    auto stopping = rec->stopRecordNow(running);
    co_await std::move(stopping);
    if (!self || !shown()) co_return;
    // Stays true when there is no file path or the progress cannot be read; only a successful
    // reading of zero bytes reports that nothing was saved.
    bool saved = true;
    if (!running.filePath.isEmpty()) {
        try {
            auto asking = rec->recordingProgress(running.filePath);
            const state::RecordingProgress progress = co_await std::move(asking);
            saved = progress.bytes > 0;
        } catch (...) {
            // The files could not be read: count it as saved rather than say it is lost.
            log::caught(u"player recording progress");
        }
        if (!self) co_return;
    }
    const QString message = saved ? recTr(u"recording_stopped"_s) : recTr(u"recording_nothing_saved"_s);
    m_recStartedAt.reset();
    bumpRecordings();
    // With no live address to return to, the message has to come before the exit, since the screen
    // may be gone afterwards.
    if (!m_recordingLiveUrl) {
        snack(message);
        auto leaving = m_host.exit();
        co_await std::move(leaving);
        co_return;
    }
    Q_EMIT changed();
    rebuild();
    // Playback moves from the relay back to the live address, and the message waits until that
    // switch is over.
    auto back = m_host.switchTo(playable.copyWith(*m_recordingLiveUrl));
    co_await std::move(back);
    if (self && shown()) snack(message);
}

// The storage checks come first, while the channel still plays, so running out of space costs no
// interruption. From stopEngine on, the stream is released and each outcome has to open something
// again.
QCoro::Task<> PlayerRecordingState::startSteps(playback::Playable playable) {
    QPointer<PlayerRecordingState> self(this);
    state::Recorder* rec = recorder();
    auto low = rec->recordingStorageLow();
    const bool storageLow = co_await std::move(low);
    if (!self) co_return;
    if (storageLow) {
        snack(recTr(u"recording_no_space"_s));
        co_return;
    }
    // Left empty when the query fails: the warning is then skipped and the recording still goes
    // ahead.
    std::optional<int> spaceLeft;
    try {
        auto space = rec->recordingSpaceLeftMinutes();
        spaceLeft = co_await std::move(space);
    } catch (...) {
        log::caught(u"player recording space");
    }
    if (!self) co_return;
    // Only a warning, after which the start continues. A negative value stands for a missing
    // volume; any other is put in place of %a, so 65 reads as 1 hour 5 minutes.
    if (spaceLeft) {
        snack(*spaceLeft < 0 ? recTr(u"recording_no_volume"_s)
                             : recTr(u"recording_space_short"_s).replace(u"%a"_s, recordingTimeLeftText(*spaceLeft)));
    }
    const QString address = playable.url();
    // Remembered before the player moves to the relay, because afterwards the playable's own
    // address is no longer the channel's.
    m_recordingLiveUrl = address;
    // Only the recorder reads the channel from the provider: the player lets go of it first.
    auto stopping = m_host.stopEngine();
    co_await std::move(stopping);
    if (!self) co_return;
    auto pause = sleepFor(kRecorderOpenDelayMs, this);
    co_await pause;
    // A screen closed or hidden during the pause ends here, before the recorder is asked to open
    // the channel.
    if (!self || !shown()) co_return;
    const QString contentId = playable.contentId().value_or(QString());
    auto starting = rec->startRecordNowRaw(contentId, playable.playlistId().value_or(QString()), playable.title(),
                                           address, playable.isAdult());
    const bool started = co_await std::move(starting);
    if (!self || !shown()) co_return;
    if (!started) {
        snack(recTr(rec->lastFailureKey()));
        // The engine was already stopped for the recorder, so a refused start has to reopen the
        // live address or the picture would stay off.
        auto live = m_host.switchTo(playable.copyWith(address));
        co_await std::move(live);
        co_return;
    }
    m_recStartedAt = recNow();
    bumpRecordings();
    // The relay address is known only once the recorder lists the recording, so it is looked up
    // after the start rather than taken from the earlier playable.
    if (const auto running = runningFor(playable); running && !running->relayUrl.isEmpty()) {
        auto relay = m_host.switchTo(playable.copyWith(running->relayUrl));
        co_await std::move(relay);
        if (!self) co_return;
    }
    if (!shown()) co_return;
    Q_EMIT changed();
    rebuild();
    snack(recTr(u"recording_started"_s) + u" \u00b7 "_s + playable.title());
}

// ---- switch and record ----------------------------------------------------------------------------

QCoro::Task<std::optional<bool>> PlayerRecordingState::ask(QString channelTitle) {
    auto asking = std::make_shared<Ask>();
    // Closes an older question as unanswered before the new one is stored; the other way round,
    // this call would close the new question at once.
    finishAsk(std::nullopt);
    m_ask = asking;
    m_askTitle = std::move(channelTitle);
    Q_EMIT askChanged();
    FirstDone::Awaiter answered{asking->done};
    co_await answered;
    // Read from the local Ask, because finishAsk has already emptied m_ask by the time the waiter
    // resumes.
    std::optional<bool> answer = asking->answer;
    co_return answer;
}

void PlayerRecordingState::finishAsk(std::optional<bool> answer) {
    // Without an open question nothing happens, so a second answer or a dismissal after an answer
    // has no effect.
    if (!m_ask) return;
    auto asking = std::exchange(m_ask, nullptr);
    asking->answer = answer;
    m_askTitle.clear();
    Q_EMIT askChanged();
    // Comes last, so whoever it wakes finds the answer stored, the title cleared and m_ask free
    // for another question.
    asking->done->finish();
}

void PlayerRecordingState::answerSwitch(bool yes) { finishAsk(yes); }

void PlayerRecordingState::dismissSwitch() { finishAsk(std::nullopt); }

QCoro::Task<> PlayerRecordingState::switchAndRecord(qsizetype index, playback::Playable channel) {
    QPointer<PlayerRecordingState> self(this);
    auto asking = ask(channel.title());
    // Without a modal wrapper the question is awaited directly and still works.
    auto modal = m_host.withModal ? m_host.withModal(std::move(asking)) : std::move(asking);
    const std::optional<bool> answer = co_await std::move(modal);
    // Comparing the optional with true turns away both a no and a question closed without an
    // answer.
    if (!self || answer != true || !shown()) co_return;
    if (m_host.closeGuide) m_host.closeGuide();
    auto zapping = m_host.zapTo(index);
    co_await std::move(zapping);
    if (!self || !shown()) co_return;
    // A refused zap (the playing channel is being recorded) leaves the player where it was, and a
    // channel already being recorded needs no start: either way the toggle would stop a running
    // recording instead of starting one.
    const playback::Playable playing = m_host.playable();
    // The id decides when the requested channel has one, even if the addresses differ; the address
    // is compared only for a channel without an id.
    const bool reached = channel.contentId() ? playing.contentId() == channel.contentId()
                                             : playing.url() == channel.url();
    if (!reached || runningFor(playing)) co_return;
    auto toggling = toggleRecording();
    co_await std::move(toggling);
}

// ---- the schedule ---------------------------------------------------------------------------------

QCoro::Task<> PlayerRecordingState::scheduleEpgRecording(EpgProgramme programme,
                                                         std::optional<playback::Playable> channel) {
    keepControls();
    const playback::Playable on = channel ? std::move(*channel) : m_host.playable();
    const QDateTime now = recNow();
    QDateTime start = programme.start().toLocalTime();
    // A programme from 20:00 to 21:00 asked for at 20:20 is booked from 20:20. Asked for at 21:00,
    // start equals end and the test below reports it as finished.
    if (start < now) start = now;
    const QDateTime end = programme.end().toLocalTime();
    if (end <= start) {
        snack(recTr(u"programme_already_finished"_s));
        co_return;
    }
    QPointer<PlayerRecordingState> self(this);
    const QString title = on.title() + u" \u2014 "_s + programme.title();
    // Stays false when the booking throws, so an error and a refusal share the same failure
    // message.
    bool accepted = false;
    try {
        // Passes the programme's own times without adding padding; scheduledEntryMatches is what
        // allows for lead-in and lead-out in the listed entries.
        auto booking = state::bookRecording(m_container, {.title = title,
                                                          .url = on.url(),
                                                          .playlistId = on.playlistId().value_or(QString()),
                                                          .channelId = {},
                                                          .adult = on.isAdult(),
                                                          .start = start,
                                                          .end = end});
        accepted = co_await std::move(booking);
    } catch (...) {
        log::caught(u"player schedule recording");
    }
    if (!self || !shown()) co_return;
    if (!accepted) {
        snack(recTr(state::recordingFailureKey(m_container)));
        co_return;
    }
    // The listing that scheduledFor searches no longer holds every entry, so it is invalidated for
    // the new booking to be found.
    m_container.invalidate(state::scheduledRecordingsProvider);
    snack(recTr(u"recording_scheduled"_s) + u": "_s + programme.title() + u" \u00b7 "_s +
          state::formatClockTime(start.time()) + u" \u2014 "_s +
          QString::fromLatin1(state::kDesktopRecordingNeedsAppTail));
}

std::optional<state::ScheduledRecording> PlayerRecordingState::scheduledFor(
    const EpgProgramme& programme, const std::optional<playback::Playable>& channel) {
    const auto* listed = m_container.read(state::scheduledRecordingsProvider).value();
    // Without a listing the answer is the same as for a programme that is not scheduled, so an
    // empty result does not prove there is no booking.
    if (!listed) return std::nullopt;
    const playback::Playable on = channel ? *channel : m_host.playable();
    const state::RecordPadding padding = m_container.read(state::recordPaddingProvider).state();
    for (const auto& entry : *listed) {
        if (scheduledEntryMatches(entry, programme, on.url(), on.playlistId().value_or(QString()), padding.before,
                                  padding.after))
            return entry;
    }
    return std::nullopt;
}

QCoro::Task<> PlayerRecordingState::cancelScheduled(state::ScheduledRecording entry) {
    QPointer<PlayerRecordingState> self(this);
    // Captures `this` and not the QPointer, so it may be called only after `self` has been tested,
    // as both uses below do.
    const auto say = [this](const QString& text) {
        if (m_guideSay) {
            m_guideSay(text);
        } else {
            snack(text);
        }
    };
    try {
        auto cancelling = recorder()->cancel(entry.id);
        co_await std::move(cancelling);
    } catch (...) {
        log::caught(u"player cancel scheduled recording");
        if (self) say(recTr(u"could_not_cancel_recording"_s));
        co_return;
    }
    if (!self) co_return;
    // Done even when the screen is hidden, so the cancelled entry is not offered again later; only
    // the message depends on `shown()`.
    m_container.invalidate(state::scheduledRecordingsProvider);
    if (shown()) say(recTr(u"recording_cancelled"_s));
}

// ---- reminders ------------------------------------------------------------------------------------

QCoro::Task<> PlayerRecordingState::setEpgReminder(EpgProgramme programme, std::optional<playback::Playable> channel) {
    keepControls();
    const playback::Playable on = channel ? std::move(*channel) : m_host.playable();
    // A reminder names its channel by content id, so a channel without one leaves here with no
    // message.
    if (!on.contentId()) co_return;
    QPointer<PlayerRecordingState> self(this);
    // The channel's own playlist scopes the id; the active one stands in for a channel without.
    std::optional<QString> playlistId = on.playlistId();
    if (!playlistId || playlistId->isEmpty()) playlistId = state::activeReminderScope(m_container);
    auto setting = state::setReminder(&m_container,
                                      {*on.contentId(), playlistId, programme.start(), programme.title()});
    const bool written = co_await std::move(setting);
    if (!written || !self) co_return;
    if (shown()) snack(recTr(u"reminder_set"_s));
}

// ---- local recordings -----------------------------------------------------------------------------

QCoro::Task<> PlayerRecordingState::probeRecordingDuration(QString address) {
    // Marked as local before the recorder is asked, so the flag holds even if no length comes
    // back. The old length is cleared so that it is not shown for the new address.
    m_localRecording = true;
    m_recordingDurationMs.reset();
    QPointer<PlayerRecordingState> self(this);
    try {
        auto asking = recorder()->pcRecordingPoster(address);
        const QVariantMap facts = co_await std::move(asking);
        if (!self) co_return;
        bool ok = false;
        const qint64 ms = facts.value(u"durationMs"_s).toLongLong(&ok);
        // A missing or unreadable value makes `ok` false, and zero or less is ignored too, so a
        // stored length is always positive.
        if (ok && ms > 0 && shown()) {
            m_recordingDurationMs = ms;
            Q_EMIT changed();
            rebuild();
        }
    } catch (...) {
        // A failed query only leaves the length empty; no message is shown.
        log::caught(u"player recording length");
    }
}

} // namespace tarvo::features::player

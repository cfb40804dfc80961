/*
 * Drives the buttons, programme info and schedule list of a live preview. Inputs arrive from the
 * attached screen through pullFromScreen or directly through setInputs, which renews the
 * per-channel watches, rebuilds the upcoming rows and then emits changed; a cell change or the
 * clock tick leads to the same signal. Questions to the user go out as signals with the pending
 * request kept in a member, and the answer method takes that request back out. Slow work runs in
 * coroutines that hold QPointers, because this object or the container can be destroyed while they
 * wait.
 */
#include "features/live/LivePreviewActions.h"

#include "core/utils/Clock.h"
#include "core/utils/Log.h"
#include "core/utils/TextUtils.h"
#include "data/domain/Reminders.h"
#include "data/domain/Schedules.h"
#include "features/live/LivePreviewPane.h"
#include "features/live/LiveScreenState.h"
#include "features/live/LiveSheets.h"
#include "features/live/LiveTexts.h"
#include "state/adult/AdultCells.h"
#include "state/app/AppCells.h"
#include "state/app/RepositoryCells.h"
#include "state/app/UiContext.h"
#include "state/groups/MediaGroupCells.h"
#include "state/guide/ChannelPageSeams.h"
#include "state/guide/ReminderCells.h"
#include "state/live/LiveListSeams.h"
#include "state/live/LiveSeams.h"
#include "state/live/LiveSignals.h"
#include "state/live/ScheduleCells.h"
#include "state/playback/ChannelSubtitleSeam.h"
#include "state/playback/Favourites.h"
#include "state/prefs/PrefHolders.h"
#include "state/recordings/Booking.h"
#include "state/recordings/BookingMatch.h"
#include "state/recordings/RecordingCells.h"
#include "state/recordings/RecordingLine.h"
#include "widgets/video/LivePreviewPlayer.h"

#include <QVariantMap>

#include <algorithm>

namespace tarvo::ui {

namespace {

QString paneTr(const char* key) { return livesel::tr(QString::fromLatin1(key)); }

QString programmeTime(const EpgProgramme& programme) {
    return state::formatClockTime(programme.start().toLocalTime().time());
}

} // namespace

// Falls back in steps: the previewed channel, the list entry with the previewed id, the first
// entry, then none. An empty id matches nothing, so a channel whose identity is empty is not
// picked by accident.
std::optional<LiveChannel> paneChannelOf(const std::optional<LiveChannel>& previewed, const QString& previewedId,
                                         const QList<LiveChannel>& list) {
    if (previewed) return previewed;
    const auto it = std::find_if(list.begin(), list.end(), [&](const LiveChannel& c) {
        return !previewedId.isEmpty() && c.identity() == previewedId;
    });
    if (it != list.end()) return *it;
    if (list.isEmpty()) return std::nullopt;
    return list.first();
}

// The rows also carry their start in milliseconds as a first field, which is not offered as a
// role.
std::vector<state::RowRole<PreviewScheduleRow>> PreviewScheduleRow::roles() {
    return {{"time", &PreviewScheduleRow::time}, {"title", &PreviewScheduleRow::title}};
}

LivePreviewActions::LivePreviewActions(QObject* parent) : LivePreviewActions(appContainer(), parent) {}

// The cells watched here do not depend on the channel, so they are connected once; rewatch handles
// those that do. The engine is kept as a function and looked up at each use, since the active
// preview engine can change during this object's life. Without a container nothing is watched and
// no builder is set.
LivePreviewActions::LivePreviewActions(state::Container* container, QObject* parent)
    : QObject(parent), m_container(container), m_engine([] { return activeLivePreviewEngine(); }) {
    if (!m_container) return;
    m_build = defaultLivePlayableBuilder(*m_container);
    auto& c = *m_container;
    for (state::CellBase* cell : std::initializer_list<state::CellBase*>{
             &c.cell(state::activeRecordingsProvider), &c.cell(state::canRecordProvider),
             &c.cell(state::livePreviewMutedProvider), &c.cell(state::scheduledRecordingsProvider),
             &c.cell(state::adultVisibilityProvider), &c.cell(state::adultRecordingPrefixesProvider)})
        connect(cell, &state::CellBase::changed, this, &LivePreviewActions::changed);
    // Loaded now, so a programme's dialog knows its booking when it opens.
    (void)c.read(state::scheduledRecordingsProvider);
}

LivePreviewActions::~LivePreviewActions() {
    if (m_tick) Clock::instance().cancel(m_tick);
}

void LivePreviewActions::setScreenState(LiveScreenState* screen) {
    if (m_screen == screen) return;
    // Left connected, the previous screen's signals would go on triggering pulls from the new one.
    for (const auto& c : m_screenWatch) disconnect(c);
    m_screenWatch.clear();
    m_screen = screen;
    if (screen) {
        m_screenWatch << connect(screen, &LiveScreenState::changed, this, &LivePreviewActions::pullFromScreen)
                      << connect(screen, &LiveScreenState::browsedChanged, this, &LivePreviewActions::pullFromScreen);
        m_build = screen->channelTap().builder();
    }
    pullFromScreen();
}

// Rebuilds the inputs from nothing at each pull, so without a screen, or with an empty shared
// list, the channel and its callbacks end up unset and no stale button target survives.
void LivePreviewActions::pullFromScreen() {
    Inputs inputs;
    if (m_screen) {
        if (!m_screen->emptySharedList())
            inputs.channel = paneChannelOf(m_screen->previewChannel(), m_screen->highlightedIdText(),
                                           m_screen->shownChannels());
        inputs.selectionId = m_screen->selectedIdText();
        inputs.previewed = inputs.channel && inputs.channel->identity() == m_screen->highlightedIdText();
        inputs.focused = m_screen->browsedChannel();
        // The callbacks are stored in m_inputs and may be called after the screen is gone, hence
        // the QPointer. The channel is copied into them, so a press acts on the channel of this
        // pull even if the screen has moved on.
        QPointer<LiveScreenState> screen(m_screen);
        if (inputs.channel) {
            inputs.openFullScreen = [screen, channel = *inputs.channel] {
                if (screen) screen->openFullScreenFor(channel);
            };
            inputs.record = [screen, channel = *inputs.channel] {
                if (screen) screen->recordChannel(channel);
            };
        }
    }
    setInputs(std::move(inputs));
}

// The signal comes last: its readers use the new channel together with m_upcoming and the cursor,
// which refreshSchedule has to bring up to date first.
void LivePreviewActions::setInputs(Inputs inputs) {
    m_inputs = std::move(inputs);
    rewatch();
    refreshSchedule();
    Q_EMIT changed();
}

void LivePreviewActions::setCompact(bool compact) {
    if (compact == m_compact) return;
    m_compact = compact;
    rewatch();
    refreshSchedule();
    Q_EMIT changed();
}

// Drops the connections for the former channel before making new ones; otherwise its updates would
// keep arriving and connections would pile up with each input change. The schedule is watched for
// infoChannel(), while the connection limit and the favourite state follow the input channel
// itself.
void LivePreviewActions::rewatch() {
    for (const auto& c : m_watches) disconnect(c);
    m_watches.clear();
    if (!alive() || !m_inputs.channel) return;
    auto& c = *m_container;
    const LiveChannel& channel = *m_inputs.channel;
    m_watches << connect(&c.cell(state::channelFullScheduleProvider, state::scheduleKeyOf(*infoChannel())),
                         &state::CellBase::changed, this, [this] {
                             refreshSchedule();
                             Q_EMIT changed();
                         });
    m_watches << connect(
        &c.cell(state::lineConnectionLimitProvider, channel.playlistId().value_or(QString()).trimmed()),
        &state::CellBase::changed, this, &LivePreviewActions::changed);
    if (favouriteEnabled())
        m_watches << connect(&c.cell(state::isFavouriteProvider, channelFavouriteRef(channel)),
                             &state::CellBase::changed, this, &LivePreviewActions::changed);
}

// ---- buttons ----

bool LivePreviewActions::favouriteEnabled() const {
    // A channel without a playlist id can be neither a favourite nor taken out of a group;
    // favourite(), leaveGroupShown() and toggleFavourite() all rely on this test, which also
    // proves that a channel is set.
    return m_inputs.channel && m_inputs.channel->playlistId() && !m_inputs.channel->playlistId()->isEmpty();
}

bool LivePreviewActions::favourite() const {
    if (!alive() || !favouriteEnabled()) return false;
    const auto* value = m_container->read(state::isFavouriteProvider, channelFavouriteRef(*m_inputs.channel)).value();
    return value && *value;
}

bool LivePreviewActions::leaveGroupShown() const {
    return favouriteEnabled() && state::isGroupSel(m_inputs.selectionId);
}

bool LivePreviewActions::recordingNow() const {
    if (!alive() || !m_inputs.channel) return false;
    const LiveChannel& ch = *m_inputs.channel;
    return state::readRecordingForChannel(m_container->read(state::activeRecordingsProvider), ch.streamId(), ch.name(),
                                          ch.playlistId())
        .has_value();
}

// A running recording keeps the button visible even when canRecordProvider says no.
bool LivePreviewActions::recordShown() const {
    return alive() && (recordingNow() || m_container->read(state::canRecordProvider));
}

// A recording of this very channel does not count as a busy line; recordingNow() is therefore
// ruled out first.
bool LivePreviewActions::lineBusy() const {
    if (!alive() || !m_inputs.channel || recordingNow()) return false;
    const LiveChannel& ch = *m_inputs.channel;
    return state::lineBusySync(*m_container, ch.streamId(), ch.name(), ch.playlistId());
}

// Puts the title of the recording on this channel's line into the translated text. For example,
// "Paused for %s" with the title "News" becomes "Paused for News". Only the first "%s" is
// replaced, and a translation without one is shown unchanged.
QString LivePreviewActions::pausedText() const {
    if (!pausedForRecording()) return QString();
    auto& c = *m_container;
    const QString title = state::lineRecordingTitle(state::recordingsOnLineSync(c, m_inputs.channel->playlistId()),
                                                    c.read(state::adultVisibilityProvider) == AdultVisibility::visible,
                                                    c.read(state::adultRecordingPrefixesProvider));
    QString text = paneTr("preview_paused_recording");
    const auto at = text.indexOf(QStringLiteral("%s"));
    if (at >= 0) text.replace(at, 2, title);
    return text;
}

bool LivePreviewActions::muted() const { return alive() && m_container->read(state::livePreviewMutedProvider); }

player::PlayerEngine* LivePreviewActions::engine() const { return m_engine ? m_engine() : nullptr; }

void LivePreviewActions::say(const QString& text, int ms) { Q_EMIT snackRequested(text, ms); }

void LivePreviewActions::openFullScreen() {
    if (m_inputs.channel && m_inputs.openFullScreen) m_inputs.openFullScreen();
}

void LivePreviewActions::record() {
    if (m_inputs.channel && m_inputs.record && recordShown()) m_inputs.record();
}

void LivePreviewActions::toggleFavourite() {
    if (alive() && favouriteEnabled()) runFavourite(*m_inputs.channel);
}

// The channel is taken by value because the task goes on after the caller has returned and
// m_inputs may have been replaced. The caller drops the task, so errors are caught and logged
// here. The button follows through the isFavourite watch, not through this method.
QCoro::Task<> LivePreviewActions::runFavourite(LiveChannel channel) {
    QPointer<state::Container> container(m_container);
    try {
        auto toggling = state::toggleFavourite(*container, channelFavouriteToggle(channel));
        co_await std::move(toggling);
    } catch (...) {
        log::caught(u"livePreviewFavourite");
    }
}

void LivePreviewActions::leaveGroup() {
    if (!alive() || !leaveGroupShown()) return;
    const QString groupId = state::groupIdOf(m_inputs.selectionId);
    QString groupName;
    if (const auto* groups = m_container->read(state::mediaGroupsProvider, QStringLiteral("channel")).value()) {
        // The name is only for the question's text; if the groups are not loaded or the id is not
        // among them, it stays empty and the question is still asked.
        const auto it = std::find_if(groups->begin(), groups->end(),
                                     [&](const db::MediaGroup& g) { return g.id == groupId; });
        if (it != groups->end()) groupName = it->name;
    }
    // Keeps the channel and group that the question is about, so the answer applies to them even
    // if the selection changes while the dialog is open.
    m_leave = PendingLeave{*m_inputs.channel, groupId};
    Q_EMIT leaveGroupRequested(paneTr("remove_from_group"),
                               m_inputs.channel->name() + QStringLiteral("\n\n") + groupName, paneTr("remove"));
}

void LivePreviewActions::answerLeaveGroup(bool remove) {
    // Emptied before acting, whatever the answer: a second answer finds nothing, and a refusal
    // leaves no request behind.
    auto leave = std::exchange(m_leave, std::nullopt);
    if (remove && leave && alive()) runLeave(std::move(*leave));
}

QCoro::Task<> LivePreviewActions::runLeave(PendingLeave leave) {
    QPointer<state::Container> container(m_container);
    try {
        auto repository = container->read(state::mediaGroupsRepositoryProvider);
        auto removing = repository->removeMember(leave.groupId, leave.channel.streamId(),
                                                 leave.channel.playlistId().value_or(QString()));
        co_await std::move(removing);
    } catch (...) {
        log::caught(u"livePreviewLeaveGroup");
    }
}

// Flips the stored choice first, then passes it to the running engine, if there is one, as volume
// 0 or 100. With no engine the choice is still stored.
void LivePreviewActions::toggleMute() {
    if (!alive()) return;
    const bool next = !m_container->read(state::livePreviewMutedProvider);
    m_container->set(state::livePreviewMutedProvider, next);
    if (auto* e = engine()) {
        // The engine and volume are parameters rather than captures, because a coroutine's
        // parameters are copied into its frame while the lambda object itself is gone once this
        // statement ends.
        [](QPointer<player::PlayerEngine> target, double volume) -> QCoro::Task<> {
            try {
                if (!target) co_return;
                auto setting = target->setVolume(volume);
                co_await std::move(setting);
            } catch (...) {
                // The button flips the stored choice either way; the next preview opens with it.
            }
        }(e, next ? 0.0 : 100.0);
    }
}

void LivePreviewActions::showSubtitles() {
    auto* e = engine();
    if (!e) return;
    const auto tracks = e->subtitleTracks();
    if (tracks.isEmpty()) {
        say(QStringLiteral("This channel is not sending subtitles"), kNoSubtitlesMs);
        return;
    }
    // Remembers the offered tracks and the channel they belong to. The index passed to
    // chooseSubtitle refers to this list, and the choice is stored under this channel even if the
    // pane has since moved to another.
    m_offeredTracks = tracks;
    m_subtitleKeyStream = m_inputs.channel ? m_inputs.channel->streamId() : QString();
    m_subtitleKeyPlaylist = m_inputs.channel ? m_inputs.channel->playlistId() : std::nullopt;
    QVariantList entries;
    for (const auto& track : tracks)
        entries << QVariantMap{{QStringLiteral("label"), track.label()}, {QStringLiteral("selected"), track.selected}};
    Q_EMIT subtitlesRequested(entries);
}

// Index -1 turns subtitles off; other values index the offered tracks, and anything outside that
// range is ignored. The stored choice is a language, not a track number: a track with the language
// "ENG" stores "eng", one without a usable language stores "__on__", and -1 stores "__off__".
void LivePreviewActions::chooseSubtitle(int index) {
    if (!alive() || index < -1 || index >= m_offeredTracks.size()) return;
    std::optional<player::SubtitleTrackInfo> track;
    QString choice = QStringLiteral("__off__");
    if (index >= 0) {
        track = m_offeredTracks.at(index);
        const auto language = player::cleanTrackField(track->language);
        choice = language ? language->toLower() : QStringLiteral("__on__");
    }
    // Without a stream id there is no key to store under, but the engine below is switched all the
    // same.
    if (!m_subtitleKeyStream.isEmpty())
        m_container->read(state::storeChannelSubtitleProvider)(m_subtitleKeyStream, m_subtitleKeyPlaylist, choice);
    if (auto* e = engine()) {
        [](QPointer<player::PlayerEngine> target, std::optional<player::SubtitleTrackInfo> t) -> QCoro::Task<> {
            try {
                if (!target) co_return;
                auto setting = target->setSubtitle(std::move(t));
                co_await std::move(setting);
            } catch (...) {
                // The stored choice stands; the engine keeps what it shows.
            }
        }(e, track);
    }
}

void LivePreviewActions::moreOptions() {
    if (infoChannel()) Q_EMIT moreOptionsRequested();
}

// Opens the guide for infoChannel(), the channel whose programmes are listed. It is passed by
// value so that a later input change cannot affect the call in progress.
void LivePreviewActions::openChannelGuide() {
    if (!alive() || !m_inputs.channel) return;
    [](QPointer<state::Container> container, LiveChannel channel) -> QCoro::Task<> {
        try {
            auto open = container->read(state::openChannelGuideProvider);
            auto opening = open(std::move(channel));
            co_await std::move(opening);
        } catch (...) {
            log::caught(u"livePreviewChannelGuide");
        }
    }(m_container, *infoChannel());
}

void LivePreviewActions::restoreChannelFocus() {
    if (alive()) m_container->bump(state::liveRestoreChannelFocusProvider);
}

// ---- programme info and schedule ----

QList<EpgProgramme> LivePreviewActions::programmes() const {
    if (!alive() || !m_inputs.channel) return {};
    const auto* list =
        m_container->read(state::channelFullScheduleProvider, state::scheduleKeyOf(*infoChannel())).value();
    return list ? *list : QList<EpgProgramme>{};
}

QString LivePreviewActions::nowText() const {
    const auto epg = ChannelEpg::fromProgrammes(programmes(), Clock::instance().nowMs());
    return epg.now ? paneTr("now_prefix") + QStringLiteral(": ") + epg.now->title() : QString();
}

QString LivePreviewActions::remainingText() const {
    const auto epg = ChannelEpg::fromProgrammes(programmes(), Clock::instance().nowMs());
    const auto left = epg.secondsLeft(Clock::instance().nowMs());
    return left ? DurationFormatter::remaining(left) : QString();
}

// One reading of the clock both picks the current programme and measures it, so the two cannot
// disagree at a boundary. The result is -1 when there is no progress to show.
double LivePreviewActions::progress() const {
    const qint64 now = Clock::instance().nowMs();
    return ChannelEpg::fromProgrammes(programmes(), now).progress(now).value_or(-1.0);
}

// nowText() carries a prefix, so it is empty only when no current programme is known.
bool LivePreviewActions::guideUnavailable() const {
    return m_inputs.channel && nowText().isEmpty() && m_upcoming.isEmpty();
}

// Rebuilds the rows from the programmes that start strictly after now; the running one is left
// out. Stopping at kMaxUpcoming gives the nearest programmes only if the schedule is ordered by
// start. It ends by arming the next tick, so each refresh also plans the one after it.
void LivePreviewActions::refreshSchedule() {
    const qint64 now = Clock::instance().nowMs();
    QList<EpgProgramme> upcoming;
    for (const EpgProgramme& p : programmes()) {
        if (p.start().toMSecsSinceEpoch() <= now) continue;
        upcoming << p;
        if (upcoming.size() == kMaxUpcoming) break;
    }
    const QString identity = m_inputs.channel ? infoChannel()->identity() : QString();
    const bool sameChannel = identity == m_scheduleIdentity;
    m_scheduleIdentity = identity;
    m_upcoming = std::move(upcoming);
    std::vector<PreviewScheduleRow> rows;
    rows.reserve(size_t(m_upcoming.size()));
    for (const EpgProgramme& p : m_upcoming)
        rows.push_back({QString::number(p.start().toMSecsSinceEpoch()), programmeTime(p), p.title()});
    m_rows.setRows(std::move(rows));
    if (sameChannel) {
        // On the same channel the cursor keeps its index and is pulled back if the list got
        // shorter: index 3 with two rows left becomes 1. Another channel starts at the top, and
        // scheduleReset tells the view so.
        m_cursor = std::clamp(m_cursor, 0, std::max(0, scheduleCount() - 1));
    } else {
        m_cursor = 0;
        Q_EMIT scheduleReset();
    }
    armTick(now);
}

// Plans one wake-up at the next programme start or end, or after kTickMs if that comes sooner. If
// kTickMs were 30000 and a programme ended in 12000 ms, the tick would come after 12000 ms. Edges
// at or before now are skipped, since they would give a zero or negative delay.
void LivePreviewActions::armTick(qint64 now) {
    auto& clock = Clock::instance();
    if (m_tick) clock.cancel(std::exchange(m_tick, 0));
    if (!alive() || !m_inputs.channel) return;
    qint64 due = now + kTickMs;
    for (const EpgProgramme& p : programmes()) {
        for (const qint64 edge : {p.start().toMSecsSinceEpoch(), p.end().toMSecsSinceEpoch()})
            if (edge > now) due = std::min(due, edge);
    }
    m_tick = clock.callLater(due - now, this, [this] {
        // This timer is spent, so its id is cleared before refreshSchedule arms a new one. The
        // signal is needed because now, remaining time and progress depend on the clock, and no
        // cell reports its passing.
        m_tick = 0;
        refreshSchedule();
        Q_EMIT changed();
    });
}

void LivePreviewActions::moveCursor(int to) {
    // The upper bound is kept at 0 or more, because std::clamp is undefined when it lies below the
    // lower one, as count - 1 would for an empty list.
    const int clamped = std::clamp(to, 0, std::max(0, scheduleCount() - 1));
    if (clamped == m_cursor) return;
    m_cursor = clamped;
    Q_EMIT changed();
}

// Up on the first row returns ToPill and leaves the move to the caller, whereas Down on the last
// row is handled without moving. A held Enter is consumed too, but its repeats do not open the
// dialog again.
int LivePreviewActions::scheduleKey(int key, bool repeat) {
    switch (key) {
    case Qt::Key_Down: moveCursor(m_cursor + 1); return Handled;
    case Qt::Key_Up:
        if (m_cursor == 0) return ToPill;
        moveCursor(m_cursor - 1);
        return Handled;
    case Qt::Key_Left: restoreChannelFocus(); return Handled;
    case Qt::Key_Select:
    case Qt::Key_Enter:
    case Qt::Key_Return:
        if (!repeat) openActions(m_cursor);
        return Handled;
    default: return NotHandled;
    }
}

void LivePreviewActions::clickRow(int row) {
    if (row < 0 || row >= scheduleCount()) return;
    moveCursor(row);
    openActions(row);
}

// Returns the scroll position that brings the cursor's row into view, or -1 if no scrolling is
// needed. With rows 40 high and 5 visible, cursor 6 at contentY 0 gives (6 - 4) * 40 = 80,
// provided maxContentY allows it; cursor 3 at contentY 200 gives its own top, 120.
double LivePreviewActions::revealOffset(double contentY, double maxContentY) const {
    const double top = double(m_cursor) * rowHeight();
    if (contentY > top) return top;
    const double lastVisible = std::clamp(double(m_cursor - (visibleRows() - 1)) * rowHeight(), 0.0,
                                          std::max(0.0, maxContentY));
    return lastVisible > contentY ? lastVisible : -1;
}

// Finds the booking by comparing title, start and playlist, with the lead padding read from the
// preferences at this moment. The first match wins, and bookings that have not loaded count as
// none.
std::optional<state::ScheduledRecording> LivePreviewActions::bookingFor(const LiveChannel& channel,
                                                                        const EpgProgramme& programme) const {
    if (!alive()) return std::nullopt;
    const auto* bookings = m_container->read(state::scheduledRecordingsProvider).value();
    if (!bookings) return std::nullopt;
    const int before = m_container->read(state::recordPaddingProvider).state().before;
    const QString playlistId = channel.playlistId().value_or(QString());
    for (const state::ScheduledRecording& b : *bookings)
        if (state::isBookingFor({b.title, b.start, b.playlistId}, programme.start().toLocalTime(), channel.name(),
                                playlistId, before))
            return b;
    return std::nullopt;
}

// Asks whether a reminder is set, then requests the dialog with button texts that fit the current
// state. An existing booking can be cancelled even when recording is not possible now; with
// neither, the last text is empty.
QCoro::Task<> LivePreviewActions::openActions(int row) {
    if (!alive() || !m_inputs.channel || row < 0 || row >= scheduleCount()) co_return;
    QPointer<LivePreviewActions> self(this);
    const LiveChannel channel = *infoChannel();
    // Copied before the wait, because a tick or new inputs may replace m_upcoming meanwhile and
    // the row would then mean another programme.
    const EpgProgramme programme = m_upcoming.at(row);
    auto asking = state::reminderIsSet(m_container, paneReminderTarget(channel, programme.start(), programme.title()));
    const bool reminded = co_await std::move(asking);
    if (!self || !self->alive()) co_return;
    const auto booking = self->bookingFor(channel, programme);
    const bool offered = booking || self->m_container->read(state::canRecordProvider);
    // Stored before the signal, so that a handler which answers at once already finds the request.
    self->m_dialog = PendingProgramme{channel, programme, booking};
    Q_EMIT self->programmeDialogRequested(programme.title(),
                                          channel.name() + QStringLiteral(" \u00b7 ") + programmeTime(programme),
                                          paneTr(reminded ? "cancel_reminder" : "remind_me"),
                                          offered ? paneTr(booking ? "cancel_recording" : "record_short") : QString());
}

void LivePreviewActions::answerProgramme(const QString& answer) {
    // Any answer uses up the request; one other than "remind" or "record" just drops it.
    auto pending = std::exchange(m_dialog, std::nullopt);
    if (!pending || !alive()) return;
    if (answer == u"remind") toggleReminder(pending->channel, pending->programme);
    else if (answer == u"record") toggleRecording(std::move(*pending));
}

QCoro::Task<> LivePreviewActions::toggleReminder(LiveChannel channel, EpgProgramme programme) {
    QPointer<LivePreviewActions> self(this);
    auto toggling = state::toggleReminder(m_container,
                                          paneReminderTarget(channel, programme.start(), programme.title()));
    const std::optional<bool> set = co_await std::move(toggling);
    // An empty result brings no message; otherwise the value tells whether the reminder is now set
    // or removed.
    if (set && self) self->say(paneTr(*set ? "reminder_set" : "reminder_removed"));
}

// Cancels the booking that was found when the dialog opened, or else books the programme. Both
// paths check the container before this object: the list of bookings must be refreshed even if the
// pane has closed, and only the message needs the pane.
QCoro::Task<> LivePreviewActions::toggleRecording(PendingProgramme pending) {
    QPointer<LivePreviewActions> self(this);
    QPointer<state::Container> container(m_container);
    auto* recorder = container->read(state::recorderProvider);
    if (pending.booking) {
        bool cancelled = false;
        try {
            auto cancelling = recorder->cancel(pending.booking->id);
            co_await std::move(cancelling);
            cancelled = true;
        } catch (...) {
            log::caught(u"livePreviewCancelBooking");
        }
        if (!container) co_return;
        // Done after a failed cancel too, so the list is read again instead of being assumed
        // unchanged.
        container->invalidate(state::scheduledRecordingsProvider);
        if (self) self->say(paneTr(cancelled ? "recording_cancelled" : "recording_failed"));
        co_return;
    }
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(Clock::instance().nowMs()).toLocalTime();
    // The dialog may stay open past the programme's start. For 20:00 to 21:00 answered at 20:15,
    // the booking runs from 20:15; answered at 21:00 or later, nothing is left to record and the
    // failure message is shown.
    const QDateTime start = std::max(pending.programme.start().toLocalTime(), now);
    const QDateTime end = pending.programme.end().toLocalTime();
    if (end <= start) {
        say(paneTr("recording_failed"));
        co_return;
    }
    auto building = buildOrNone(m_build, pending.channel, nullptr, QStringLiteral("livePreviewSchedule"));
    const auto playable = co_await std::move(building);
    if (!container) co_return;
    bool booked = false;
    if (playable) {
        try {
            const QString title = state::bookingTitle(playable->title(), pending.programme.title());
            auto booking = state::bookRecording(*container,
                                                {.title = title,
                                                 .url = playable->url(),
                                                 .playlistId = pending.channel.playlistId().value_or(QString()),
                                                 .channelId = pending.channel.streamId(),
                                                 .adult = playable->isAdult(),
                                                 .start = start,
                                                 .end = end});
            booked = co_await std::move(booking);
        } catch (...) {
            log::caught(u"livePreviewSchedule");
        }
    }
    if (!container) co_return;
    if (booked) container->invalidate(state::scheduledRecordingsProvider);
    if (!self) co_return;
    // With a playable, the failure text comes from the container's recording state; without one
    // booking was not tried, so the general text is used.
    self->say(
        booked ? paneTr("recording_scheduled") + QStringLiteral(": ") + pending.programme.title()
               : livesel::tr(playable ? state::recordingFailureKey(*container) : QStringLiteral("recording_failed")));
}

} // namespace tarvo::ui

/*
 * Drives a TV guide grid: it keeps an eight-hour window, a cursor made of a row and a time, and
 * the channels shown, and signals the view what to repaint, where to scroll and which sheet or
 * question to open. A channel list enters through followList() and applyList(), which rebuild the
 * rows and place the cursor; schedules are read row by row and report back through rowChanged().
 * The view has to pass its scroll areas to setTimeView() and setRowsView(), since no scroll is
 * requested while a viewport is 0. Keys and clicks lead to watch(), remind() or record(),
 * coroutines that can outlive the grid and so test a QPointer after a wait before touching it.
 */
#include "EpgGridState.h"

#include "core/i18n/LocaleController.h"
#include "core/utils/Clock.h"
#include "core/utils/Log.h"
#include "data/domain/Reminders.h"
#include "state/app/AppCells.h"
#include "state/app/UiContext.h"
#include "state/guide/ReminderActions.h"
#include "state/guide/ReminderCells.h"
#include "state/live/LiveCells.h"
#include "state/live/ScheduleCells.h"
#include "state/logos/ChannelLogoCache.h"
#include "state/playback/ContentActions.h"
#include "state/prefs/PrefHolders.h"
#include "state/recordings/Booking.h"
#include "state/recordings/Recorder.h"
#include "state/recordings/RecordingCells.h"

#include <QPointer>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tarvo::features::guide {

namespace {

constexpr qint64 kTickMs = 60'000;
constexpr qint64 kMessageMs = 4'000;
constexpr qint64 kSpaceWarningMs = 8'000;

QString gridText(const char* key) { return i18n::LocaleController::instance().tr(QString::fromLatin1(key)); }

QString clockText(const QDateTime& t) { return state::formatClockTime(t.toLocalTime().time()); }

// A programme's identity for the bookings on their way.
QString bookingKey(const LiveChannel& channel, const EpgProgramme& programme) {
    // The title is left out: two entries on one channel with the same start second count as the
    // same booking.
    return channel.identity() + u'|' + QString::number(programme.start().toSecsSinceEpoch());
}

} // namespace

// The fallback only logs the title, so without a play callback or an override of this provider a
// watch request opens nothing.
const state::Provider<GridOpenPlayer> gridOpenPlayerProvider{
    "gridOpenPlayerProvider", [](state::Ref&) -> GridOpenPlayer {
        return [](QObject*, playback::Playable playable) {
            log::line(u"GUIDE"_s, {{u"play"_s, u"no player"_s}, {u"title"_s, playable.title()}});
        };
    }};

std::vector<state::RowRole<GridChannelRow>> GridChannelRow::roles() {
    return {{"streamId", &GridChannelRow::streamId},
            {"name", &GridChannelRow::name},
            {"logo", &GridChannelRow::logo},
            {"plate", &GridChannelRow::plate}};
}

EpgGridState::EpgGridState(QObject* parent) : EpgGridState(ui::appContainer(), parent) {}

EpgGridState::EpgGridState(state::Container* container, QObject* parent)
    : QObject(parent), m_container(*container), m_primer([](state::Container& c, QList<LiveChannel> channels) {
          return state::primeGuide(c, std::move(channels));
      }) {
    // One reading of the clock serves both window and cursor, so the cursor starts inside the
    // window: at 14:47 the window is 14:30 to 22:30 and the cursor stands at 14:47.
    const QDateTime current = now();
    m_start = flooredSlot(current);
    m_end = m_start.addSecs(kWindowSeconds);
    m_cursorTime = current;
    connect(&m_container.cell(state::channelLogoRevisionProvider), &state::CellBase::changed, this,
            &EpgGridState::refreshLogos, Qt::QueuedConnection);
    scheduleTick();
    followList();
}

EpgGridState::~EpgGridState() {
    Clock::instance().cancel(m_tickTimer);
    Clock::instance().cancel(m_messageTimer);
}

// Local time matters here because flooredSlot() works on the hour and minute it is given; in a
// zone 45 minutes off UTC the half hours would otherwise fall in the wrong place.
QDateTime EpgGridState::now() const { return QDateTime::fromMSecsSinceEpoch(Clock::instance().nowMs()).toLocalTime(); }

// Each timer fires once and arms the next, so m_tickTimer holds the pending one for the destructor
// to cancel. Calling tick() directly does not disturb this chain.
void EpgGridState::scheduleTick() {
    m_tickTimer = Clock::instance().callLater(kTickMs, this, [this] {
        tick();
        scheduleTick();
    });
}

void EpgGridState::setCategoryId(const QString& id) {
    if (id == m_categoryId) return;
    m_categoryId = id;
    Q_EMIT categoryIdChanged();
    followList();
}

// The id is read by firstPlacement() alone; a change after the first list with channels was placed
// moves nothing.
void EpgGridState::setInitialChannelId(const QString& id) {
    if (id == m_initialChannelId) return;
    m_initialChannelId = id;
    Q_EMIT initialChannelIdChanged();
}

void EpgGridState::setChannelList(std::optional<state::AsyncValue<QList<LiveChannel>>> list) {
    m_given = std::move(list);
    followList();
}

// The old connection goes first, so a category left behind no longer triggers updates. A given
// list needs no connection, as it changes only through setChannelList(), and it keeps priority
// over the category even when the category id changes.
void EpgGridState::followList() {
    disconnect(m_listConnection);
    if (!m_given) {
        auto& cell = m_container.cell(state::liveChannelsProvider, m_categoryId);
        m_listConnection = connect(&cell, &state::CellBase::changed, this, &EpgGridState::applyList,
                                   Qt::QueuedConnection);
    }
    // Applied at once as well, because a list that is already loaded would not announce itself.
    // applyList() rereads the current source each time, so a queued call that arrives late still
    // sees the right list.
    applyList();
}

// Turns the source's current value into status, rows and cursor. An error clears the rows; a first
// load with no rows yet passes through as Loading. The cursor keeps its row number across a
// reload, not its channel.
void EpgGridState::applyList() {
    const state::AsyncValue<QList<LiveChannel>> value = m_given ? *m_given
                                                                : m_container.read(state::liveChannelsProvider,
                                                                                   m_categoryId);
    int status = Loading;
    QList<LiveChannel> list;
    if (value.hasError()) status = Failed;
    else if (const auto* channels = value.value()) {
        list = shownChannels(*channels);
        status = list.isEmpty() ? Empty : Showing;
    } else if (!m_shown.isEmpty()) {
        // Reloading: the rows stay while the new list comes.
        return;
    }
    m_status = status;
    m_shown = std::move(list);
    m_rowsOfStream.clear();
    // One channel may stand in several rows, so each identity maps to a list of them;
    // watchSchedule() uses it to find what to repaint.
    for (int i = 0; i < m_shown.size(); ++i) m_rowsOfStream[m_shown[i].identity()].append(i);
    refreshLogos();
    // A shorter list pulls the cursor back: row 40 in a list of 25 becomes row 24. This has to
    // precede listChanged(), whose listeners may read the cursor.
    m_cursorRow = m_shown.isEmpty() ? 0 : std::clamp(m_cursorRow, 0, int(m_shown.size()) - 1);
    Q_EMIT listChanged();
    if (!m_shown.isEmpty() && !m_placed) firstPlacement();
    // Forgetting the range forces a new request: the same row numbers may now hold other channels,
    // and primeLogosAround() would skip an equal range.
    m_logoRange = {-1, -1};
    primeLogosAround(m_cursorRow);
    refreshCursorProgrammes();
    Q_EMIT cursorChanged();
    Q_EMIT rowChanged(-1);
}

// Runs once, for the first list that has channels. An unknown initial id leaves the cursor on row
// 0, which needs no scroll and so sets no pending row.
void EpgGridState::firstPlacement() {
    m_placed = true;
    m_cursorRow = 0;
    if (!m_initialChannelId.isEmpty()) {
        const auto found = std::find_if(m_shown.cbegin(), m_shown.cend(),
                                        [&](const LiveChannel& c) { return c.streamId() == m_initialChannelId; });
        if (found != m_shown.cend()) m_cursorRow = int(found - m_shown.cbegin());
    }
    if (m_cursorRow > 0) m_pendingStartRow = m_cursorRow;
    QPointer<EpgGridState> self(this);
    // After the frame: the rows have their size then.
    Clock::instance().callLater(0, this, [self] {
        if (!self) return;
        // If the view has not reported a height yet, the row stays pending and setRowsView() does
        // the scroll later. Taking it out with exchange makes sure that only one of the two does.
        if (self->m_pendingStartRow && self->m_rowsViewport > 0) {
            const int row = *std::exchange(self->m_pendingStartRow, std::nullopt);
            Q_EMIT self->scrollRowsRequested(
                startRowOffset(row, self->m_rowsViewport, qreal(self->m_shown.size()) * kRowHeight), false);
        }
        if (!self->m_primed) {
            self->m_primed = true;
            self->primeOnce(primedChannels(self->m_shown));
        }
    });
}

// The channels are passed by value because the work runs on after the caller returns. When nothing
// was filled there is nothing new to draw, so the repaint is skipped.
QCoro::Task<> EpgGridState::primeOnce(QList<LiveChannel> channels) {
    QPointer<EpgGridState> self(this);
    auto priming = m_primer(m_container, std::move(channels));
    const int filled = co_await std::move(priming);
    if (!self || filled <= 0) co_return;
    Q_EMIT self->rowChanged(-1);
}

// Rebuilds the rows from m_shown, both for a new list and when the logo cache reports a change. A
// channel without a known logo keeps an empty string.
void EpgGridState::refreshLogos() {
    std::vector<GridChannelRow> rows;
    rows.reserve(m_shown.size());
    for (const LiveChannel& c : m_shown) {
        GridChannelRow row{c.streamId(), c.name(), {}, false};
        if (const auto logo = state::canonicalLogoFor(row.name)) {
            row.logo = logo->u;
            row.plate = logo->d;
        }
        rows.push_back(std::move(row));
    }
    m_rows.setRows(std::move(rows));
}

void EpgGridState::primeLogosAround(int row) {
    const auto range = logoRange(row, int(m_shown.size()));
    // Moving within a range that was already asked for costs nothing; an empty list gives an empty
    // range and also stops here.
    if (range == m_logoRange || range.first >= range.second) return;
    m_logoRange = range;
    QList<state::LogoChannel> asked;
    for (int i = range.first; i < range.second; ++i) asked.append({m_shown[i].epgChannelId(), m_shown[i].name()});
    state::primeChannelLogos(m_container, this, std::move(asked));
}

// Connects once per channel identity, however often its row is painted; a second connection would
// repaint the row twice for each change.
void EpgGridState::watchSchedule(const LiveChannel& channel) {
    const QString identity = channel.identity();
    if (m_watchedSchedules.contains(identity)) return;
    m_watchedSchedules.insert(identity);
    auto& cell = m_container.cell(state::channelFullScheduleProvider, state::scheduleKeyOf(channel));
    connect(
        &cell, &state::CellBase::changed, this,
        [this, identity] {
            // Rows are looked up when the change arrives, not when the connection was made, so the
            // identity still finds its place after a new list, and a channel that has left finds
            // no rows. The cursor's copy is refreshed before its signals, since guideUnavailable
            // is read from it.
            for (int row : m_rowsOfStream.value(identity)) {
                if (row == m_cursorRow) {
                    refreshCursorProgrammes();
                    Q_EMIT cursorChanged();
                }
                Q_EMIT rowChanged(row);
            }
        },
        Qt::QueuedConnection);
}

QList<EpgProgramme> EpgGridState::programmesOf(int row) {
    if (row < 0 || row >= m_shown.size()) return {};
    const LiveChannel& channel = m_shown[row];
    // Watching comes before reading, so a load that the read starts is sure to have a listener
    // when it finishes.
    watchSchedule(channel);
    const auto& value = m_container.read(state::channelFullScheduleProvider, state::scheduleKeyOf(channel));
    const auto* programmes = value.value();
    return programmes ? *programmes : QList<EpgProgramme>{};
}

void EpgGridState::refreshCursorProgrammes() { m_cursorProgrammes = programmesOf(m_cursorRow); }

RowPaint EpgGridState::rowPaint(int row) {
    RowPaint paint;
    const QList<EpgProgramme> programmes = programmesOf(row);
    const QDateTime current = now();
    const bool cursorRow = row == m_cursorRow;
    // Without a programme under the cursor this stays empty, equals no index below, and so no
    // block is focused; the cursor row then gets a marker instead.
    const auto under = cursorRow ? programmeAt(programmes, m_cursorTime) : std::nullopt;
    paint.noData = programmes.isEmpty();
    for (int i = 0; i < programmes.size(); ++i) {
        const auto span = blockSpan(programmes[i].start(), programmes[i].end(), m_start, m_end);
        if (!span) continue;
        paint.blocks.push_back(
            {span->left, span->width, programmes[i].title(), airingState(programmes[i], current), under == i});
    }
    if (cursorRow && !under) paint.cursorMarkerX = cursorMarkerX(m_start, m_cursorTime);
    paint.nowX = nowLineX(m_start, current);
    return paint;
}

// The end of the window gets no label: 14:30 to 22:30 gives 16 labels, the last one 22:00.
QStringList EpgGridState::rulerLabels() const {
    QStringList labels;
    for (QDateTime t = m_start; t < m_end; t = t.addSecs(kRulerStepMinutes * 60)) labels.append(clockText(t));
    return labels;
}

// False hands the key back to the view: Up and Down at the ends of the list, and Left once the
// cursor stands at the window's start. Right is used up even when the cursor can go no further.
bool EpgGridState::handleKey(int key) {
    switch (key) {
    case Qt::Key_Down: return moveRow(+1);
    case Qt::Key_Up: return moveRow(-1);
    case Qt::Key_Right: moveTime(+1); return true;
    case Qt::Key_Left:
        if (m_cursorTime == m_start) return false;
        moveTime(-1);
        return true;
    case Qt::Key_Select:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space: select(); return true;
    default: return false;
    }
}

void EpgGridState::moveTime(int direction) {
    const QDateTime target = moveTimeTarget(m_cursorProgrammes, m_cursorTime, direction, m_start, m_end);
    if (target == m_cursorTime) return;
    m_cursorTime = target;
    Q_EMIT cursorChanged();
    Q_EMIT rowChanged(m_cursorRow);
    scrollToCursor();
}

// Changes the row but keeps the cursor's time, so the cursor lands on whatever the new channel
// shows at that moment. Both rows are repainted, the old one to lose its focus and the new one to
// gain it.
bool EpgGridState::moveRow(int direction) {
    if (m_shown.isEmpty()) return false;
    const int last = int(m_shown.size()) - 1;
    const int c = std::clamp(m_cursorRow, 0, last);
    const int d = std::clamp(c + direction, 0, last);
    if (d == c) return false;
    m_cursorRow = d;
    refreshCursorProgrammes();
    primeLogosAround(d);
    Q_EMIT cursorChanged();
    Q_EMIT rowChanged(c);
    Q_EMIT rowChanged(d);
    scrollToRow(d);
    scrollToCursor();
    return true;
}

void EpgGridState::setTimeView(qreal offset, qreal viewport) {
    m_timeOffset = offset;
    m_timeViewport = viewport;
}

void EpgGridState::setRowsView(qreal offset, qreal viewport) {
    m_rowsOffset = offset;
    m_rowsViewport = viewport;
    // m_primed also tells that the deferred step of firstPlacement() has run; before that the rows
    // may have no size, so the pending row is left for that step.
    if (m_pendingStartRow && viewport > 0 && m_primed) {
        const int row = *std::exchange(m_pendingStartRow, std::nullopt);
        Q_EMIT scrollRowsRequested(startRowOffset(row, viewport, qreal(m_shown.size()) * kRowHeight), false);
    }
}

void EpgGridState::scrollToCursor() {
    if (m_timeViewport <= 0) return;
    if (const auto target = cursorScrollTarget(minutesX(m_start, m_cursorTime), m_timeOffset, m_timeViewport,
                                               kGridWidth)) {
        // The target is stored at once, so a quick second key press measures from where the view
        // is heading. For example, a cursor at 1,000 px in an 800 px viewport needs offset 340 to
        // keep 140 px on its right.
        m_timeOffset = *target;
        Q_EMIT scrollTimeRequested(*target);
    }
}

void EpgGridState::scrollToRow(int row) {
    if (m_rowsViewport <= 0) return;
    if (const auto target = rowScrollTarget(row, m_rowsOffset, m_rowsViewport, qreal(m_shown.size()) * kRowHeight)) {
        m_rowsOffset = *target;
        Q_EMIT scrollRowsRequested(*target, true);
    }
}

// Moves the window when a new half hour begins and otherwise only repaints, as the now line and
// the airing states change with the clock.
void EpgGridState::tick() {
    const QDateTime s = flooredSlot(now());
    if (s != m_start) {
        m_start = s;
        m_end = s.addSecs(kWindowSeconds);
        // A cursor left behind is pulled along: when the window goes from 14:30 to 15:00, a cursor
        // at 14:47 moves to 15:00. One further right keeps its time.
        if (m_cursorTime < m_start) m_cursorTime = m_start;
        Q_EMIT windowChanged();
        Q_EMIT cursorChanged();
        scrollToCursor();
    }
    Q_EMIT rowChanged(-1);
}

// Over a gap, or while the schedule loads, there is no programme to describe, so the channel plays
// directly without a sheet.
void EpgGridState::select() {
    if (m_shown.isEmpty()) return;
    const LiveChannel channel = m_shown[std::clamp(m_cursorRow, 0, int(m_shown.size()) - 1)];
    if (const auto p = programmeAt(m_cursorProgrammes, m_cursorTime)) openDetails(channel, m_cursorProgrammes[*p]);
    else watch(channel, std::nullopt);
}

void EpgGridState::clickAt(int row, qreal x) {
    if (row < 0 || row >= m_shown.size()) return;
    const QList<EpgProgramme> programmes = programmesOf(row);
    for (const EpgProgramme& p : programmes) {
        const auto span = blockSpan(p.start(), p.end(), m_start, m_end);
        // The right edge is excluded, so touching blocks never both match: left 120 and width 240
        // take x from 120 to just under 360. Where blocks overlap, the first in the list wins.
        if (span && x >= span->left && x < span->left + span->width) {
            openDetails(m_shown[row], p);
            return;
        }
    }
}

void EpgGridState::openDetails(const LiveChannel& channel, const EpgProgramme& programme) {
    const AiringState airing = airingState(programme, now());
    const SheetActions actions = sheetActions(airing, m_container.read(state::canRecordProvider));
    // The sheet's actions work on this copy, so a new list or a moved cursor cannot change what
    // they apply to. The buttons are decided now and are not updated by later ticks.
    m_sheet = std::make_pair(channel, programme);
    const QString description = programme.description().value_or(QString()).trimmed();
    Q_EMIT detailsRequested({{u"channelName"_s, channel.name()},
                             {u"title"_s, programme.title()},
                             {u"times"_s, clockText(programme.start()) + u" \u2013 "_s + clockText(programme.end())},
                             {u"onAir"_s, airing == AiringState::OnAir},
                             {u"description"_s, description},
                             {u"watch"_s, actions.watch},
                             {u"record"_s, actions.record},
                             {u"remind"_s, actions.remind}});
}

void EpgGridState::sheetAction(const QString& action) {
    if (!m_sheet) return;
    // Taken out before the close signal, because the view may answer it with sheetClosed(), which
    // clears m_sheet; a second press then finds nothing. An unknown action only closes the sheet.
    const auto [channel, programme] = *std::exchange(m_sheet, std::nullopt);
    Q_EMIT closeDetailsRequested();
    if (action == u"watch"_s) watch(channel, programme);
    else if (action == u"record"_s) record(channel, programme);
    else if (action == u"remind"_s) remind(channel, programme);
}

void EpgGridState::sheetClosed() {
    m_sheet.reset();
    Q_EMIT focusRequested();
}

void EpgGridState::answerConfirm(bool yes) {
    // The question is cleared before it is answered, so a second answer has no effect.
    if (m_confirm) std::exchange(m_confirm, std::nullopt)->resolve(yes);
}

void EpgGridState::showMessage(const QString& text, qint64 ms) {
    // Without this, the timer of an earlier message would clear the new one too soon: a 4 s
    // message at 0 s would cut off one shown at 3 s after a single second.
    Clock::instance().cancel(m_messageTimer);
    m_message = text;
    Q_EMIT messageChanged();
    m_messageTimer = Clock::instance().callLater(ms, this, [this] {
        m_message.clear();
        Q_EMIT messageChanged();
    });
}

QCoro::Task<> EpgGridState::watch(LiveChannel channel, std::optional<EpgProgramme> programme) {
    QPointer<EpgGridState> self(this);
    // Held as its own reference because the members cannot be reached through the grid once it is
    // gone.
    auto& container = m_container;
    std::optional<QString> nowPlaying;
    if (programme) nowPlaying = programme->title();
    auto building = state::buildLivePlayable(container, std::move(channel), nullptr, nowPlaying);
    const auto playable = co_await std::move(building);
    if (!playable || !self) co_return;
    if (self->m_onPlay) {
        self->m_onPlay(*playable);
        co_return;
    }
    container.read(gridOpenPlayerProvider)(self, *playable);
}

QCoro::Task<> EpgGridState::remind(LiveChannel channel, EpgProgramme programme) {
    QPointer<EpgGridState> self(this);
    auto setting = state::setReminder(&m_container, {channel.streamId(), state::activeReminderScope(m_container),
                                                     programme.start(), programme.title()});
    const bool written = co_await std::move(setting);
    if (!written) co_return;
    // The reminder is kept even if the grid has closed meanwhile; only the message is dropped.
    if (self) self->showMessage(gridText("reminder_set_for") + u' ' + programme.title(), kMessageMs);
}

// Asks first, then builds the playable, checks the times and the existing schedule, and books.
// Once the key is in m_booking the work goes on without the grid, and only the messages depend on
// it.
QCoro::Task<> EpgGridState::record(LiveChannel channel, EpgProgramme programme) {
    QPointer<EpgGridState> self(this);
    auto& container = m_container;
    Completion<bool> answer;
    if (m_confirm) m_confirm->resolve(false); // an earlier question that nobody answered
    // Stored before the signal goes out, so a view that answers immediately finds the question in
    // answerConfirm().
    m_confirm = answer;
    Q_EMIT confirmRecordRequested(channel.name(), programme.title());
    auto asking = answer.wait();
    const bool yes = co_await std::move(asking);
    if (!yes || !self) co_return;

    auto building = state::buildLivePlayable(container, channel);
    const auto playable = co_await std::move(building);
    if (!playable || !self) co_return;

    const QDateTime current = now();
    // A programme already running is booked from now on: 20:00 to 21:00 confirmed at 20:10 gives
    // 20:10 to 21:00. The clock is read after the waits, since the question may have stood open
    // for long.
    const QDateTime s = std::max(programme.start().toLocalTime(), current);
    const QDateTime e = programme.end().toLocalTime();
    if (e <= s) {
        // Over while the question was open: nothing would be recorded under its name.
        self->showMessage(gridText("programme_already_finished"), kMessageMs);
        co_return;
    }

    // Two presses for one programme make one booking: the second finds the first on its way or
    // already in the schedule.
    const QString key = bookingKey(channel, programme);
    // Nothing waits between this test and the insert, so two presses cannot both get through.
    if (self->m_booking.contains(key)) co_return;
    self->m_booking.insert(key);
    const QString title = bookingTitle(channel.name(), programme.title());
    const QString playlistId = channel.playlistId().value_or(QString());
    const auto padding = container.read(state::recordPaddingProvider).state();
    auto* recorder = container.read(state::recorderProvider);
    bool booked = false;
    try {
        auto listing = recorder->scheduled();
        const QList<state::ScheduledRecording> existing = co_await std::move(listing);
        const bool already = std::any_of(existing.cbegin(), existing.cend(), [&](const auto& b) {
            // The comparison uses the programme's own start rather than s, which moves with the
            // clock once the programme is running.
            return isBookingFor({b.title, b.start, b.playlistId}, programme.start().toLocalTime(), channel.name(),
                                playlistId, padding.before);
        });
        if (already) {
            // An existing booking counts as success and gives the same message as a new one.
            booked = true;
        } else {
            auto space = recorder->recordingSpaceLeftMinutes();
            const auto minutesLeft = co_await std::move(space);
            // The warning is advice only and the booking goes ahead. The need is the clipped
            // length: 20:10 to 21:00 asks for 3,000 s.
            if (const auto warning = recordingSpaceWarning(minutesLeft, s.secsTo(e)); warning && self)
                self->showMessage(*warning, kSpaceWarningMs);
            auto booking = state::bookRecording(container, {.title = title,
                                                            .url = playable->url(),
                                                            .playlistId = playlistId,
                                                            .channelId = channel.streamId(),
                                                            .adult = playable->isAdult(),
                                                            .start = s,
                                                            .end = e});
            booked = co_await std::move(booking);
            container.invalidate(state::scheduledRecordingsProvider);
        }
    } catch (...) {
        // Going on from here leaves booked false, so an exception ends in the failure message and
        // the key is still removed.
        log::caught(u"epg grid record");
    }
    if (!self) co_return;
    // Released on success and failure alike; a key left behind would block every later try for
    // this programme while the grid lives.
    self->m_booking.remove(key);
    if (booked)
        self->showMessage(gridText("recording_scheduled") + u": "_s + programme.title() + u" \u2014 "_s +
                              gridText("recording_scheduled_keep_on"),
                          kMessageMs);
    else self->showMessage(i18n::LocaleController::instance().tr(recorder->lastFailureKey()), kMessageMs);
}

} // namespace tarvo::features::guide

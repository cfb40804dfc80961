/*
 * Holds the in-player live guide: a cursor over sources, channels, days and programmes, fed by the
 * host's callbacks and the guide feed. A key press turns cursor and facts into an outcome, which
 * moves the cursor, announces `changed` and then runs one effect on the host or the sources.
 * `changed` is the hub: its first listener rebuilds the row models, and a later one announces the
 * single properties that differ. Source reads, channel lists and the full guide page are
 * coroutines, so they check after waiting that this object still exists and the player is still
 * shown.
 */
#include "features/player/PlayerGuideState.h"

#include "data/domain/GuideDay.h"
#include "widgets/guide/GuideOverlayModel.h"
#include "widgets/guide/GuideRows.h"

#include "core/i18n/AppStrings.h"
#include "core/i18n/LocaleController.h"
#include "core/utils/Detached.h"
#include "core/utils/Log.h"
#include "state/app/RepositoryCells.h"
#include "state/cells/Cell.h"
#include "state/guide/ReminderCells.h"
#include "state/hidden/HiddenContent.h"
#include "state/live/GuideFeeds.h"
#include "state/live/LiveCells.h"
#include "state/live/RecentChannelCells.h"
#include "state/live/ScheduleCells.h"
#include "state/playback/ContentActions.h"
#include "state/prefs/PrefHolders.h"

#include <QCoroSignal>
#include <QPointer>
#include <QTimeZone>

#include <algorithm>
#include <memory>
#include <utility>

using namespace Qt::StringLiterals;

namespace tarvo::features::player {

namespace {} // namespace

// An absent category and a hidden one both give nullopt, so the grid is never asked to open on a
// category the viewer has hidden.
std::optional<QString> guideGridCategory(const std::optional<QString>& categoryId,
                                         const QStringList& hiddenCategoryIds) {
    if (!categoryId || hiddenCategoryIds.contains(*categoryId)) return std::nullopt;
    return categoryId;
}

// ---- the app's sources ----------------------------------------------------------------------------

PlayerGuideState::Sources PlayerGuideState::containerSources(state::Container& container, QObject* context,
                                                             std::function<void()> arrived) {
    // The lambdas below keep this pointer by value, so the container has to outlive the returned
    // sources.
    state::Container* c = &container;
    // The connections go with `context`: a schedule may change after the screen has gone.
    Sources s;
    // Sources extends GuideFeed; this assignment fills only the inherited part, and the members it
    // adds are set below.
    static_cast<state::GuideFeed&>(s) = state::containerGuideFeed(container, context, std::move(arrived));
    s.hiddenCategories = [c] { return c->read(state::hiddenLiveCategoriesProvider).state(); };
    s.showGrid = [c](state::GuideGridRequest request) -> QCoro::Task<std::optional<playback::Playable>> {
        auto showing = c->read(state::guideGridSeamProvider)->show(std::move(request));
        co_return co_await std::move(showing);
    };
    return s;
}

// ---- the state --------------------------------------------------------------------------------------

PlayerGuideState::PlayerGuideState(Host host, Sources sources, QObject* parent)
    : QObject(parent), m_host(std::move(host)), m_feed(std::move(sources)), m_strip(new LiveEpgStrip(this)),
      m_programmeRows(new ui::GuideProgrammeRows(this)), m_sourceRows(new ui::GuideLabelRows(this)) {
    // The programme on now is read around the highlighted channel only, like the logos: each
    // read starts that channel's schedule.
    ui::GuideChannelRows::Readers readers;
    readers.schedule = [this](const playback::Playable& p, bool) {
        return m_feed.schedule ? m_feed.schedule(state::scheduleKeyOf(p)) : std::nullopt;
    };
    readers.recording = [this](const playback::Playable& p) {
        return m_host.recordingChannel && m_host.recordingChannel(p);
    };
    m_channelRows = new ui::GuideChannelRows(std::move(readers), {ui::kGuideLogoSpan, ui::kGuideLogoSpan - 1}, this);
    // First among the listeners: the lists are up to date when a view reads the cursor.
    connect(this, &PlayerGuideState::changed, this, &PlayerGuideState::syncRows);
    watchShown();
    // Qt calls slots in the order they were connected, so this runs after syncRows and a view
    // reacting to a property signal finds rows that match it.
    connect(this, &PlayerGuideState::changed, this, [this] { m_announcer.announce(); });
    // The fixed sources' labels were made in the language of their loading.
    connect(&i18n::LocaleController::instance(), &i18n::LocaleController::localeChanged, this, [this] {
        if (!m_sources) return;
        for (GuideSource& s : *m_sources) state::relabelGuideSource(s);
        Q_EMIT changed();
    });
    LiveEpgStrip::Actions actions;
    // The playing item is read when an action runs, not when it is built, so a recording made
    // after a zap goes to the channel then playing.
    const auto playing = [this] { return m_host.playable ? m_host.playable() : playback::Playable({}); };
    // An action is set only when the host can carry it out; otherwise it stays an empty function
    // in the strip's actions.
    if (m_host.scheduleRecording) {
        actions.record = [this, playing](const EpgProgramme& p) { m_host.scheduleRecording(playing(), p); };
    }
    if (m_host.remind) actions.remind = [this, playing](const EpgProgramme& p) { m_host.remind(playing(), p); };
    actions.share = m_host.share;
    actions.activity = m_host.keepControls;
    m_strip->setActions(std::move(actions));
    m_strip->setRecordingPossible(m_host.canRecord && m_host.canRecord());
}

void PlayerGuideState::watchShown() {
    // Read only while the overlay is open, as its view did (a schedule read may start its fetch);
    // a value that moved meanwhile is announced when it opens.
    const auto watch = [this](auto read, void (PlayerGuideState::*signal)()) {
        m_announcer.watch([this, read] { return m_open ? std::optional(read()) : std::nullopt; }, this, signal);
    };
    m_announcer.watch([this] { return m_open; }, this, &PlayerGuideState::openChanged);
    m_announcer.watch([this] { return m_screenOpen; }, this, &PlayerGuideState::screenOpenChanged);
    watch([this] { return paneIndex(); }, &PlayerGuideState::paneChanged);
    watch([this] { return channel(); }, &PlayerGuideState::channelChanged);
    watch([this] { return day(); }, &PlayerGuideState::dayChanged);
    watch([this] { return programme(); }, &PlayerGuideState::programmeChanged);
    watch([this] { return action(); }, &PlayerGuideState::actionChanged);
    watch([this] { return sourceIndex(); }, &PlayerGuideState::sourceIndexChanged);
    watch([this] { return sourcesLoaded(); }, &PlayerGuideState::sourcesLoadedChanged);
    watch([this] { return sourceLoading(); }, &PlayerGuideState::sourceLoadingChanged);
    watch([this] { return messageText(); }, &PlayerGuideState::messageChanged);
    watch([this] { return hasZap(); }, &PlayerGuideState::hasZapChanged);
    watch([this] { return zapLabel(); }, &PlayerGuideState::zapLabelChanged);
    watch([this] { return playingId(); }, &PlayerGuideState::playingIdChanged);
    watch([this] { return scheduleTitle(); }, &PlayerGuideState::scheduleTitleChanged);
    watch([this] { return scheduleState(); }, &PlayerGuideState::scheduleStateChanged);
    // The day tabs are made from `nowMs`: announced only when the clock's text moves on.
    watch([this] { return clockText(); }, &PlayerGuideState::clockChanged);
    m_announcer.announce();
}

// The strip is brought up to date first, then the channel rows are read again, and `changed` last
// brings the lists and single properties in line.
void PlayerGuideState::refresh() {
    refreshStrip();
    m_channelRows->refreshNow();
    Q_EMIT changed();
}

void PlayerGuideState::syncRows() {
    const auto list = zap();
    // With no zap list the rows are emptied, not left showing the previous channels.
    m_channelRows->setChannels(list ? list->items() : QList<playback::Playable>{});
    m_channelRows->setFocused(m_cursor.channel);
    askNearSchedules();
    m_channelRows->followTime(bool(m_host.recordingChannel));
    m_programmeRows->setRows(buildProgrammeRows());
    QStringList labels;
    if (m_sources) {
        for (const auto& s : *m_sources) labels << s.label;
    }
    m_sourceRows->setRows(ui::guideLabelRows(labels));
}

// Asks for the schedules of the channels around the cursor, and only for rows that have just come
// into the span. If the last span was 10 to 20 and the new one is 11 to 21, only row 20 is asked
// for. A closed guide asks for nothing.
void PlayerGuideState::askNearSchedules() {
    if (!m_feed.schedule || !m_open) return;
    const QList<playback::Playable>& items = m_channelRows->items();
    const ui::GuideSpan span = ui::guideLogoSpan(m_cursor.channel, int(items.size()));
    // The list is recognised by the address of its data, which is cheap but means a list with new
    // storage is asked for again even when its channels are equal.
    const bool sameList = m_askedList == items.constData();
    for (int i = span.from; i < span.to; ++i) {
        if (sameList && i >= m_asked.from && i < m_asked.to) continue;
        const playback::Playable& p = items.at(i);
        // The result is dropped on purpose: the read itself starts the channel's schedule.
        // Channels without a content id have none to ask for.
        if (p.contentId()) (void)m_feed.schedule(state::scheduleKeyOf(p));
    }
    m_askedList = items.constData();
    m_asked = span;
}

// Refills the programme strip for the playing channel. A missing stream id, a missing reader and a
// schedule not yet there all end as an empty list.
void PlayerGuideState::refreshStrip() {
    const playback::Playable playing = m_host.playable ? m_host.playable() : playback::Playable({});
    const state::ScheduleKey key = state::scheduleKeyOf(playing);
    std::optional<QList<EpgProgramme>> schedule;
    if (!key.streamId.isEmpty() && m_feed.schedule) schedule = m_feed.schedule(key);
    const QList<EpgProgramme> raw = schedule.value_or(QList<EpgProgramme>{});
    m_strip->setRecordingPossible(m_host.canRecord && m_host.canRecord());
    // Stream ids repeat across playlists: the channel is both.
    const QString channel = key.playlistId + u'|' + key.streamId;
    // The strip is left alone while the channel is the same and the schedule still shares its data
    // with the last one, which avoids comparing programmes one by one. An empty schedule does not
    // take this way out and sets the strip again.
    if (channel == m_stripChannel && raw.isSharedWith(m_stripSchedule) && !raw.isEmpty()) return;
    m_stripChannel = channel;
    m_stripSchedule = raw;
    // Programmes that ended more than an hour ago are left out: at 20:00 one that ended at 18:50
    // goes, while one that ended at 19:10 stays.
    const QDateTime since = Clock::instance().nowUtc().addSecs(-3600);
    QList<EpgProgramme> shown;
    for (const auto& p : raw) {
        if (p.end() > since) shown.append(p);
    }
    m_strip->setProgrammes(std::move(shown));
}

PlayerGuideState::~PlayerGuideState() { dispose(); }

// May run before the destructor calls it again: cancelled timers have id 0, so a second call finds
// nothing to cancel.
void PlayerGuideState::dispose() {
    m_disposed = true;
    cancel(m_sourceTimer);
    cancel(m_messageTimer);
}

// The id is zeroed before the clock is called, so the member never holds the id of a cancelled
// timer.
void PlayerGuideState::cancel(Clock::TimerId& timer) {
    if (timer != 0) Clock::instance().cancel(std::exchange(timer, 0));
}

std::optional<playback::LiveZapContext> PlayerGuideState::zap() const {
    return m_host.zap ? m_host.zap() : std::nullopt;
}

// Starts reading the sources without waiting for them, so the guide opens at once on the channel
// pane. The cursor goes to the playing list's own index, and the source is matched here if the
// sources are already loaded, or by loadGuideSources when they arrive.
void PlayerGuideState::openLiveGuide() {
    if (!shown()) return;
    auto loading = loadGuideSources();
    const auto list = zap();
    m_open = true;
    m_cursor.pane = GuidePane::channels;
    m_cursor.channel = list ? int(list->index()) : 0;
    syncGuideCatIndex();
    m_cursor.programme = m_cursor.action = m_cursor.day = 0;
    // Cancels the hide timer and hides the controls.
    if (m_host.setOpen) m_host.setOpen(true);
    Q_EMIT changed();
}

// The cursor's channel and source stay as they are, since the next opening sets the channel again.
// A source timer still running finds the guide closed and does nothing.
void PlayerGuideState::closeGuide() {
    if (!m_open) return;
    m_open = false;
    m_cursor.pane = GuidePane::channels;
    if (m_host.setOpen) m_host.setOpen(false);
    Q_EMIT changed();
}

QCoro::Task<> PlayerGuideState::loadGuideSources() {
    // Nothing to do when the sources are already there, when a read is under way or when the feed
    // has no category reader. Opening the guide twice quickly therefore reads once.
    if (m_sources || m_sourcesLoading || !m_feed.categories) co_return;
    QPointer<PlayerGuideState> self(this);
    m_sourcesLoading = true;
    std::optional<QList<Category>> categories;
    try {
        auto reading = m_feed.categories();
        categories = co_await std::move(reading);
    } catch (...) {
        log::caught(u"player guide categories");
    }
    // `self` is tested before any member is touched, because this object may have been destroyed
    // during the wait.
    if (!self) co_return;
    m_sourcesLoading = false;
    // A failed read leaves the sources absent; the next opening tries again.
    if (!categories || !shown()) co_return;
    m_sources = state::guideSourcesOf(*categories);
    syncGuideCatIndex();
    Q_EMIT changed();
}

// Finds the source whose label equals that of the playing list, taking the first if labels repeat.
// With no match the cursor keeps its source.
void PlayerGuideState::syncGuideCatIndex() {
    const auto list = zap();
    if (!m_sources || !list || !list->sourceLabel()) return;
    for (qsizetype i = 0; i < m_sources->size(); ++i) {
        if (m_sources->at(i).label == *list->sourceLabel()) {
            m_cursor.source = int(i);
            return;
        }
    }
}

// Replaces the zap list with the channels of another source, one switch at a time: a request made
// while another loads is dropped. Every suspension is followed by a check of `self` and `shown()`,
// as both can change meanwhile.
QCoro::Task<> PlayerGuideState::switchGuideSource(GuideSource source) {
    if (m_sourceLoading) co_return;
    QPointer<PlayerGuideState> self(this);
    m_sourceLoading = true;
    Q_EMIT changed();
    // Captures the guarded pointer, not `this`, so it can also be called after a failed read
    // during which this object went away.
    const auto finish = [self] {
        if (!self) return;
        self->m_sourceLoading = false;
        if (self->shown()) Q_EMIT self->changed();
    };
    QList<LiveChannel> channels;
    try {
        auto reading = state::channelsOfSource(m_feed, source);
        channels = co_await std::move(reading);
    } catch (...) {
        // The loading flag is cleared before the exception goes on to startSwitch's detached
        // runner; otherwise the check at the top would refuse later switches.
        finish();
        throw;
    }
    if (!self || !shown()) co_return;
    if (channels.isEmpty()) {
        guideSay(i18n::fillPlaceholder(i18n::trKey(u"guide_source_no_channels"_s), u"{name}", source.label));
        finish();
        co_return;
    }
    // The cut comes before the loop, because building a request is awaited for each channel and
    // the ones beyond the limit would only lengthen the wait.
    if (channels.size() > kMaxSourceChannels) channels.remove(kMaxSourceChannels, channels.size() - kMaxSourceChannels);
    QList<playback::Playable> requests;
    for (auto& channel : channels) {
        auto building = m_feed.playable(std::move(channel));
        auto request = co_await std::move(building);
        if (!self || !shown()) co_return;
        // Channels that yield no request are skipped and the rest keep their order, so an index in
        // the new list can be lower than in the source.
        if (request) requests.append(std::move(*request));
    }
    if (requests.isEmpty()) {
        guideSay(i18n::fillPlaceholder(i18n::trKey(u"guide_source_not_opened"_s), u"{name}", source.label));
    } else {
        // The new context starts at index 0, and the cursor is set to 0 below to match it; an old
        // position could lie beyond the end of a shorter list.
        if (m_host.replaceZap) m_host.replaceZap(playback::LiveZapContext(std::move(requests), 0, source.label));
        m_cursor.channel = 0;
        Q_EMIT changed();
        guideSay(source.label);
    }
    finish();
}

void PlayerGuideState::startSwitch(GuideSource source) {
    // A failed read has cleared the loading flag; nothing more is shown.
    runDetached(switchGuideSource(std::move(source)), QStringLiteral("player guide source"));
}

// Each move restarts the delay, so running past several sources loads only the one the cursor
// rests on.
void PlayerGuideState::guideCategoryMoved() {
    cancel(m_sourceTimer);
    m_sourceTimer = Clock::instance().callLater(kSourceDelayMs, this, [this] {
        m_sourceTimer = 0;
        // The state is checked again when the timer fires: the guide may have closed, or the
        // cursor may have left the category pane or moved out of range.
        if (!shown() || !m_open || m_cursor.pane != GuidePane::categories || !m_sources) return;
        if (m_cursor.source < 0 || m_cursor.source >= m_sources->size()) return;
        startSwitch(m_sources->at(m_cursor.source));
    });
}

// A new message takes the place of the old one and gets its full time, because the earlier timer
// is cancelled first.
void PlayerGuideState::guideSay(const QString& text) {
    cancel(m_messageTimer);
    m_message = text;
    Q_EMIT changed();
    m_messageTimer = Clock::instance().callLater(kMessageMs, this, [this] {
        m_messageTimer = 0;
        if (!shown()) return;
        m_message.reset();
        Q_EMIT changed();
    });
}

std::optional<playback::Playable> PlayerGuideState::highlightedChannel() const {
    const auto list = zap();
    if (!list || list->items().isEmpty()) return std::nullopt;
    // The cursor can be stale after the list shrinks, so it is clamped: position 12 in a list of 5
    // gives item 4. The empty list has been ruled out above, which the clamp needs for a valid
    // upper bound.
    return list->items().at(std::clamp<qsizetype>(m_cursor.channel, 0, list->items().size() - 1));
}

QList<EpgProgramme> PlayerGuideState::guideProgrammes() const {
    const auto channel = highlightedChannel();
    if (!channel || !channel->contentId() || !m_feed.schedule) return {};
    const auto schedule = m_feed.schedule(state::scheduleKeyOf(*channel));
    if (!schedule) return {};
    // A key press reads the day three times (its facts, its effect, the rows): cut it once.
    const qint64 nowMs = Clock::instance().nowMs();
    DayCut& cut = m_dayCut;
    // The cached cut holds only for the same clock reading, the same day and the same shared
    // schedule data. An empty schedule is cut anew each time.
    if (cut.nowMs != nowMs || cut.day != m_cursor.day || !cut.schedule.isSharedWith(*schedule) ||
        cut.schedule.isEmpty()) {
        cut = {.schedule = *schedule,
               .day = m_cursor.day,
               .nowMs = nowMs,
               .window = guideDayWindow(*schedule, m_cursor.day, QDateTime::fromMSecsSinceEpoch(nowMs, Qt::UTC))};
    }
    return cut.window;
}

// Opens the full guide page and waits for the viewer's choice. With little memory the engine is
// stopped first, so afterwards either the chosen channel is switched to or the old item is
// reopened. A page that fails is treated as closed without a choice.
QCoro::Task<> PlayerGuideState::openGuide() {
    if (!shown() || m_screenOpen) co_return;
    QPointer<PlayerGuideState> self(this);
    // Set before the first wait, so a second call returns at the top instead of opening another
    // page.
    m_screenOpen = true;
    if (m_host.setScreenOpen) m_host.setScreenOpen(true);
    if (m_host.keepControls) m_host.keepControls();
    const bool lowRam = m_host.lowRam && m_host.lowRam();
    if (lowRam && m_host.stopEngine) m_host.stopEngine();
    Q_EMIT changed();
    const auto closePage = [self] {
        if (!self) return;
        self->m_screenOpen = false;
        if (self->m_host.setScreenOpen) self->m_host.setScreenOpen(false);
        Q_EMIT self->changed();
    };
    if (!shown()) {
        closePage();
        co_return;
    }
    const playback::Playable playing = m_host.playable ? m_host.playable() : playback::Playable({});
    state::GuideGridRequest request{
        .categoryId = guideGridCategory(playing.categoryId(),
                                        m_feed.hiddenCategories ? m_feed.hiddenCategories() : QStringList{}),
        .startChannelId = playing.contentId().value_or(QString()),
        .autofocus = true,
    };
    std::optional<playback::Playable> chosen;
    try {
        auto showing = m_feed.showGrid(std::move(request));
        chosen = co_await std::move(showing);
    } catch (...) {
        log::caught(u"player guide page");
    }
    if (!self) co_return;
    // Runs before the `shown()` check, so the flag and the host's state are reset even when the
    // player is no longer shown.
    closePage();
    if (!shown()) co_return;
    if (m_host.showControls) m_host.showControls();
    if (chosen) {
        // Switching covers both memory cases. Without a choice only a stopped engine needs
        // reopening; otherwise playback was left alone.
        if (m_host.switchTo) m_host.switchTo(std::move(*chosen));
    } else if (lowRam && m_host.reopen) {
        m_host.reopen();
    }
}

// Gathers what guideKey needs to decide, read afresh for each key. The programme facts keep their
// defaults when the cursor is on no existing programme.
GuideFacts PlayerGuideState::facts() const {
    GuideFacts f;
    f.sources = m_sources ? int(m_sources->size()) : 0;
    const auto list = zap();
    f.channels = list ? int(list->items().size()) : 0;
    const auto channel = highlightedChannel();
    const auto playingId = m_host.playable ? m_host.playable().contentId() : std::nullopt;
    // The channel must have an id of its own; otherwise a channel without one would match a
    // playing item without one, as two empty optionals compare equal.
    f.channelPlaying = channel && channel->contentId() && channel->contentId() == playingId;
    const auto programmes = guideProgrammes();
    f.programmes = int(programmes.size());
    if (channel && m_cursor.programme >= 0 && m_cursor.programme < programmes.size()) {
        const EpgProgramme& p = programmes.at(m_cursor.programme);
        const QDateTime now = Clock::instance().nowUtc();
        f.programmeScheduled = m_host.scheduledFor && m_host.scheduledFor(*channel, p);
        // The start counts and the end does not: at 21:00 a programme from 20:00 to 21:00 is over
        // and the one starting at 21:00 is on, so two adjoining programmes are never both on now.
        f.programmeOnNow = p.start() <= now && now < p.end();
        f.programmeOnPlayingChannel = f.channelPlaying;
    }
    return f;
}

// Releases are ignored; the other phases act. The order matters: the cursor moves first, then
// channel and programme are read at its new place, then the guide closes if asked, and the effect
// runs last.
void PlayerGuideState::handleKey(const PlayerKey& key) {
    if (!m_open || key.phase == KeyPhase::up) return;
    const GuideKeyOutcome out = guideKey(key.key, m_cursor, facts());
    m_cursor = out.cursor;
    // The upper bound is held at 0 or more, so an empty source list gives 0 and not a clamp with
    // its bounds reversed.
    if (m_sources) m_cursor.source = std::clamp(m_cursor.source, 0, std::max(0, int(m_sources->size()) - 1));
    const auto channel = highlightedChannel();
    const auto programmes = guideProgrammes();
    const std::optional<EpgProgramme> programme = m_cursor.programme >= 0 && m_cursor.programme < programmes.size()
                                                      ? std::optional(programmes.at(m_cursor.programme))
                                                      : std::nullopt;
    // Copied before closeGuide and `changed`, whose listeners could move the cursor before the zap
    // below uses it.
    const int channelIndex = m_cursor.channel;
    if (out.close) closeGuide();
    Q_EMIT changed();
    if (out.announceDay) guideSay(guideDayName(*out.announceDay, Clock::instance().nowUtc().toLocalTime().date()));
    // The effect is skipped quietly unless the host offers it and both a channel and a programme
    // were found.
    const auto withProgramme = [&](const auto& action) {
        if (action && channel && programme) action(*channel, *programme);
    };
    switch (out.effect) {
    case GuideEffect::none: break;
    case GuideEffect::restartSourceTimer: guideCategoryMoved(); break;
    case GuideEffect::switchSourceNow:
        // The pending delayed switch is dropped, or it would fire later and ask for a source again
        // after this immediate one.
        cancel(m_sourceTimer);
        if (m_sources && m_cursor.source >= 0 && m_cursor.source < m_sources->size()) {
            startSwitch(m_sources->at(m_cursor.source));
        }
        break;
    case GuideEffect::zapToChannel:
        if (m_host.zapTo) m_host.zapTo(channelIndex);
        break;
    case GuideEffect::cancelRecording: withProgramme(m_host.cancelScheduled); break;
    case GuideEffect::recordPlayingChannel:
        if (m_host.toggleRecording) m_host.toggleRecording();
        break;
    case GuideEffect::switchAndRecord: withProgramme(m_host.switchAndRecord); break;
    case GuideEffect::scheduleRecording: withProgramme(m_host.scheduleRecording); break;
    case GuideEffect::remind: withProgramme(m_host.remind); break;
    }
}

// ---- what the overlay draws ---------------------------------------------------------------------

bool PlayerGuideState::hasZap() const {
    const auto list = zap();
    return list && !list->items().isEmpty();
}

QString PlayerGuideState::zapLabel() const {
    const auto list = zap();
    return list ? list->sourceLabel().value_or(QString()) : QString();
}

QString PlayerGuideState::playingId() const {
    return m_host.playable ? m_host.playable().contentId().value_or(QString()) : QString();
}

QString PlayerGuideState::scheduleTitle() const {
    const auto channel = highlightedChannel();
    return channel ? channel->title() : QString();
}

QString PlayerGuideState::scheduleState() const {
    const auto channel = highlightedChannel();
    // With no channel, no id or no reader there is nothing to wait for, so the state is "ready"
    // and the view does not show loading without end.
    if (!channel || !channel->contentId() || !m_feed.schedule) return u"ready"_s;
    // Loading means that the read gave no value yet; a schedule that arrived empty counts as
    // ready.
    return m_feed.schedule(state::scheduleKeyOf(*channel)) ? u"ready"_s : u"loading"_s;
}

std::vector<ui::GuideProgrammeRow> PlayerGuideState::buildProgrammeRows() const {
    const auto channel = highlightedChannel();
    if (!channel) return {};
    const QDateTime now = Clock::instance().nowUtc();
    // These facts are the same for the whole channel and are read once; only `booked` is filled in
    // again for each programme.
    ui::GuideProgrammeRowFacts facts{
        .channelId = channel->contentId().value_or(QString()),
        .reminderSlots = m_feed.reminderSlots && channel->contentId() ? m_feed.reminderSlots() : QSet<QString>{},
        .recordingNow = m_host.recordingChannel && m_host.recordingChannel(*channel),
        .recordingOffered = m_host.canRecord && m_host.canRecord(),
    };
    std::vector<ui::GuideProgrammeRow> rows;
    for (const EpgProgramme& p : guideProgrammes()) {
        facts.booked = m_host.scheduledFor && m_host.scheduledFor(*channel, p);
        rows.push_back(ui::guideProgrammeRow(p, now, facts));
        // The row is already in the vector, so its place is the size less one: the first row gets
        // 0.
        rows.back().place = int(rows.size()) - 1;
    }
    return rows;
}

QString PlayerGuideState::clockText() const {
    return state::formatClockTime(Clock::instance().nowUtc().toLocalTime().time());
}

// A double holds whole milliseconds since the epoch exactly, as they are far below 2^53, and it is
// the number type QML works with.
double PlayerGuideState::nowMs() const { return double(Clock::instance().nowMs()); }

} // namespace tarvo::features::player

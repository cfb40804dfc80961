/*
 * Runs the live TV tab: it keeps the mode, the selected category and the previewed channel, and
 * turns the container's cells into rows for the views. Cell changes and user actions lead into
 * rebuild(), which tries the automatic landings, refreshes the lists, brings the preview player in
 * line and emits changed(). The tap object decides which channel and address are previewed;
 * selectionChanged() copies its answer here before syncPreview() acts on it. Longer work runs in
 * coroutines and deferred callbacks, so the screen or its container may be gone, or the user may
 * have moved on, by the time they resume.
 */
#include "features/live/LiveScreenState.h"

#include "core/DeviceFacts.h"
#include "core/i18n/LocaleController.h"
#include "core/utils/Detached.h"
#include "core/utils/Log.h"
#include "features/live/LiveNarrowModel.h"
#include "features/live/LiveSelectionList.h"
#include "features/live/LiveTexts.h"
#include "player/DecoderBarrier.h"
#include "state/app/AppCells.h"
#include "state/app/ContentCells.h"
#include "state/app/RepositoryCells.h"
#include "state/app/UiContext.h"
#include "state/cells/NextChange.h"
#include "state/groups/GroupDialogSeam.h"
#include "state/groups/MediaGroupCells.h"
#include "state/guide/ChannelPageSeams.h"
#include "state/health/PlaylistHealth.h"
#include "state/live/LiveCells.h"
#include "state/live/LiveSeams.h"
#include "state/live/LiveSignals.h"
#include "state/live/RecentChannelCells.h"
#include "state/playback/ContentActions.h"
#include "state/playback/PlayerServices.h"
#include "state/prefs/PrefHolders.h"
#include "state/recordings/RecordingCells.h"
#include "state/recordings/RecordingLine.h"
#include "state/shares/ShareCells.h"
#include "state/shell/ShellCells.h"
#include "widgets/navigation/RootNavigator.h"

#include <QTextStream>
#include <QTimer>

#include <chrono>

#include <algorithm>

namespace tarvo::ui {

namespace {

// These ids share m_selectedId with real category ids and group ids, so one optional string says
// what the panes list. An empty optional means all channels.
const QString kRecent = QStringLiteral("__recent__");
const QString kFavourites = QStringLiteral("__favourites__");
const QString kCatchup = QStringLiteral("__catchup__");
const QString kReminders = QStringLiteral("__reminders__");
const QString kSharedWithMe = QStringLiteral("__shared_with_me__");
const QString kSharedByMe = QStringLiteral("__shared_by_me__");
// The two add ids are results of the playlist picker, not selections: pickerResult() turns them
// into page names and takes other non-empty text as a playlist id.
const QString kAddPlaylist = QStringLiteral("__add_playlist__");
const QString kAddEpg = QStringLiteral("__add_epg__");
// How many seconds a landing on a requested channel waits for the channel list.
constexpr int kRequestLoadWaits = 30;

using i18n::trKey;

// The debug lines of mode changes go to standard output as they are, like the player's.
void writeModeLine(const QString& what, LiveScreenState::Mode from, LiveScreenState::Mode to) {
    QTextStream out(stdout);
    out << "LIVEMODE " << what << ": " << LiveScreenState::modeName(from) << " -> " << LiveScreenState::modeName(to)
        << Qt::endl;
}

// Returns a reference into the cell's value, or to one static empty list when there is no
// container or no loaded value, so callers can loop without a null check.
const std::vector<db::Playlist>& playlistsOf(state::Container* c) {
    static const std::vector<db::Playlist> none;
    if (!c) return none;
    const auto* list = c->read(state::playlistsProvider).value();
    return list ? *list : none;
}

} // namespace

// A handler without a screen answers false, which leaves Back to the shell.
bool LiveBackHandler::operator()() const { return screen && screen->handleShellBack(); }

std::vector<state::RowRole<LiveListRow>> LiveListRow::roles() {
    return {{"rowId", &LiveListRow::id}, {"label", &LiveListRow::label}, {"current", &LiveListRow::current}};
}

// The "current" role is worked out from m_highlightedId at the time it is asked, not stored in the
// row. It captures this, so the roles must not be used after the screen is gone.
std::vector<state::SharedRowListModel<LiveChannel>::Role> LiveScreenState::channelRoles() {
    return {{"rowId", [](const LiveChannel& ch) { return QVariant(ch.identity()); }},
            {"label", [](const LiveChannel& ch) { return QVariant(ch.name()); }},
            {"current", [this](const LiveChannel& ch) {
                 return QVariant(m_highlightedId && hasLiveIdentity(ch, *m_highlightedId));
             }}};
}

std::vector<state::RowRole<LivePlaylistRow>> LivePlaylistRow::roles() {
    return {{"playlistId", &LivePlaylistRow::id},
            {"name", &LivePlaylistRow::name},
            {"type", &LivePlaylistRow::type},
            {"current", &LivePlaylistRow::current}};
}

// Delegates to the full constructor with the application's container and the real device facts.
// The navigator is attached last, when the screen is already built, and its depth at that moment
// becomes the base depth.
LiveScreenState::LiveScreenState(QObject* parent)
    : LiveScreenState(appContainer(), LiveDevice{DeviceTier::isTv(), DeviceTier::isLowRam()}, parent) {
    setNavigator(RootNavigator::root());
}

LiveScreenState::LiveScreenState(state::Container* container, LiveDevice device, QObject* parent)
    : QObject(parent), m_container(container), m_device(device), m_tap(container, *this, this),
      m_record(container, *this, m_tap, this) {
    if (!m_container) return;
    // The last seen values are taken before watchCells() connects anything, so the first change is
    // compared with the state at construction and an old pulse count is not mistaken for a new
    // pulse.
    m_lastRecordings = m_container->read(state::activeRecordingsProvider);
    m_lastActive = m_container->read(state::liveTabActiveProvider);
    m_lastStopPulse = m_container->read(state::stopLivePreviewPulseProvider);
    m_lastRestorePulse = m_container->read(state::restoreLivePreviewPulseProvider);
    watchCells();
    rebuild();
    startUp();
    // A channel request may have been placed before this screen existed. No change signal would
    // come for it, so it is looked up once here.
    onChannelRequest();
}

LiveScreenState::~LiveScreenState() {
    // A question still open is declined, so the action that waits on it ends.
    if (m_confirm) m_confirm->resolve(false);
    if (!m_container) return;
    try {
        // Only this screen's handler is removed; a newer screen's stays.
        const auto held = m_container->read(state::liveBackInterceptorProvider);
        // target() gives null unless the held callable is a LiveBackHandler, so an interceptor of
        // another type is left in place as well.
        const auto* handler = held.target<LiveBackHandler>();
        if (handler && handler->screen == this)
            m_container->set(state::liveBackInterceptorProvider, state::BackInterceptor{});
    } catch (...) {
        // An exception leaving a destructor would end the program, so it is logged and goes no
        // further.
        log::caught(u"liveScreenBackInterceptor");
    }
}

QString LiveScreenState::modeName(Mode mode) {
    switch (mode) {
    case AllChannels: return QStringLiteral("allChannels");
    case RecentlyWatched: return QStringLiteral("recentlyWatched");
    case Favourites: return QStringLiteral("favourites");
    case Recordings: return QStringLiteral("recordings");
    case Reminders: return QStringLiteral("reminders");
    case Guide: return QStringLiteral("guide");
    case SharedWithMe: return QStringLiteral("sharedWithMe");
    case SharedByMe: return QStringLiteral("sharedByMe");
    }
    // Reached only by a value outside the enum, which gives an empty name.
    return {};
}

bool LiveScreenState::alive() const { return !m_container.isNull(); }

// Runs fn on a later turn of the event loop. With this as the timer's context, the call is dropped
// if the screen is destroyed first; the container can still go in the meantime, which is why
// callbacks that read it check alive() themselves.
void LiveScreenState::afterFrame(std::function<void()> fn) { QTimer::singleShot(0, this, std::move(fn)); }

void LiveScreenState::watchCells() {
    auto& c = *m_container;
    const auto relist = [this] {
        refreshLists();
        rebuild();
    };
    for (state::CellBase* cell : std::initializer_list<state::CellBase*>{
             &c.cell(state::playlistsProvider), &c.cell(state::activePlaylistProvider),
             &c.cell(state::playlistHealthProvider), &c.cell(state::playlistUnusableProvider),
             &c.cell(state::contentRepoForActivePlaylistProvider), &c.cell(state::liveCategoriesProvider),
             &c.cell(state::ownRecentlyWatchedChannelsProvider), &c.cell(state::unseenSharedChannelsProvider),
             &c.cell(state::liveChannelsProvider, QString())}) {
        // Queued, so the relisting runs from the event loop and not inside the cell's own change
        // signal, where the cells it reads could still be in the middle of updating.
        connect(cell, &state::CellBase::changed, this, relist, Qt::QueuedConnection);
    }
    connect(&c.cell(state::mediaGroupsProvider, QStringLiteral("channel")), &state::CellBase::changed, this,
            &LiveScreenState::onGroupsChanged, Qt::QueuedConnection);
    // The connections for activity, pulses, recordings, mute and requests are direct: their
    // handlers run within the signal, in contrast to the queued list cells above.
    connect(&c.cell(state::liveTabActiveProvider), &state::CellBase::changed, this, &LiveScreenState::onActiveChanged);
    connect(&c.cell(state::stopLivePreviewPulseProvider), &state::CellBase::changed, this,
            &LiveScreenState::onStopPreviewPulse);
    connect(&c.cell(state::restoreLivePreviewPulseProvider), &state::CellBase::changed, this,
            &LiveScreenState::onRestorePreviewPulse);
    connect(&c.cell(state::activeRecordingsProvider), &state::CellBase::changed, this,
            &LiveScreenState::onRecordingsChanged);
    // The pane's mute button: the running preview, and any reopen of it, follow the flag.
    connect(&c.cell(state::livePreviewMutedProvider), &state::CellBase::changed, this, [this] {
        if (alive() && m_preview) m_preview->setMuted(m_container->read(state::livePreviewMutedProvider));
    });
    connect(&c.cell(state::livePreviewChannelRequestProvider), &state::CellBase::changed, this,
            &LiveScreenState::onChannelRequest);
    // The fixed entries' texts follow the language.
    connect(&i18n::LocaleController::instance(), &i18n::LocaleController::localeChanged, this, relist);
    // The groups cell runs only while read: read it once so its changes arrive.
    (void)c.read(state::mediaGroupsProvider, QStringLiteral("channel"));
}

// The common end of a state change. Landings are tried only while no message replaces the lists,
// and they come first because they may alter what is selected; the lists are refreshed before
// syncPreview(), which asks whether the shown shared list is empty.
void LiveScreenState::rebuild() {
    if (!alive()) return;
    if (message().isEmpty()) {
        checkRecentLanding();
        checkLowMemoryLanding();
    }
    refreshLists();
    syncPreview();
    Q_EMIT changed();
}

// Makes the player match the current state and can be called at any time. A player exists only
// while there is an address and a channel, the tab is active, the shared list is not a loaded
// empty one and the line allows it; otherwise it is dropped.
void LiveScreenState::syncPreview() {
    if (!alive()) return;
    bool show = m_previewUrl && m_previewChannel && m_container->read(state::liveTabActiveProvider) &&
                !emptySharedList();
    // A recording that fills the line pauses the preview (the pane says so) unless it records
    // this very channel, which then plays from the recording.
    if (show) {
        const LiveChannel& ch = *m_previewChannel;
        const auto running = m_container->read(state::activeRecordingsProvider);
        // The recording lookup comes first, so a channel that is itself being recorded is shown
        // even when the line is busy. Example: with one line recording channel A, previewing A
        // stays and previewing B is paused.
        show = state::readRecordingForChannel(running, ch.streamId(), ch.name(), ch.playlistId()) ||
               !state::lineBusySync(*m_container, ch.streamId(), ch.name(), ch.playlistId());
    }
    if (!show) {
        // Deleted after the views let go of it; its engine is released at once.
        if (m_preview) m_preview.release()->deleteLater();
        return;
    }
    if (!m_preview) {
        // Made only when first needed and kept across channel changes; a later selection reaches
        // the same player through setConfig().
        m_preview = std::make_unique<LivePreviewPlayer>(LivePreviewPlayer::desktopLiveEngine(m_container),
                                                        m_container->read(state::playerServicesProvider));
    }
    const LiveChannel& channel = *m_previewChannel;
    LivePreviewConfig config;
    config.streamUrl = *m_previewUrl;
    config.headers = channel.headers();
    config.uaFallback = channel.streamUrl().has_value();
    config.title = channel.name();
    config.playlistId = channel.playlistId();
    config.muted = m_container->read(state::livePreviewMutedProvider);
    // Once "Watch here" freed the line from a recording the channel goes full screen.
    config.afterTakeover = [self = QPointer<LiveScreenState>(this)] {
        if (self) self->openPreviewFullScreen();
    };
    // This runs on every rebuild that shows a preview, so the player is often handed the same
    // values again.
    m_preview->setConfig(std::move(config));
}

// Returns a key for the notice that replaces the lists, or an empty string when they can be shown.
// An unreachable playlist counts as expired only while no channels are loaded; with channels in
// the list they stay usable. The expired case is tested first and wins over a lacking repository.
QString LiveScreenState::message() const {
    if (!m_container) return {};
    auto& c = *m_container;
    const auto& all = c.read(state::liveChannelsProvider, QString());
    const bool noChannels = !all.value() || all.value()->isEmpty();
    if (c.read(state::playlistUnusableProvider) ||
        (c.read(state::playlistHealthProvider) == state::PlaylistHealth::Unreachable && noChannels))
        return QStringLiteral("expired");
    const auto& repo = c.read(state::contentRepoForActivePlaylistProvider);
    // A repository still loading is not reported as absent; only a finished load without one gives
    // the notice.
    if (!repo.isLoading() && (!repo.value() || !*repo.value())) return QStringLiteral("no_repository");
    return {};
}

// ---- landings ----

void LiveScreenState::checkRecentLanding() {
    // Waits for startUp() to restore the recordings, because the landing may open a preview and
    // syncPreview() has to know which lines are taken.
    if (m_recentLanded || m_userNavigated || !m_recordingsRestored) return;
    const auto& recents = m_container->read(state::ownRecentlyWatchedChannelsProvider);
    const auto* list = recents.value();
    if (!list) return; // asked again on the next rebuild
    // Set even when the list turns out empty, so there is one try for each activation; a channel
    // watched later does not pull the user away. onActiveChanged() clears it.
    m_recentLanded = true;
    if (list->isEmpty()) return;
    // Copied, because the list belongs to the cell and may be replaced before the deferred call
    // runs.
    const LiveChannel first = list->first();
    afterFrame([this, first] {
        if (!alive() || m_userNavigated) return;
        landOnRecent(first);
    });
}

QCoro::Task<> LiveScreenState::landOnRecent(LiveChannel first) {
    QPointer<LiveScreenState> self(this);
    m_mode = AllChannels;
    // The label set here is plain English, but railLabel() goes by the id for this selection and
    // gives the translated text.
    m_selectedId = kRecent;
    m_selectedLabel = QStringLiteral("Recently Watched");
    m_tap.highlight(first);
    if (m_device.tv)
        afterFrame([this] {
            if (alive()) m_container->bump(state::liveRestoreCategoryFocusProvider);
        });
    // Without the auto-preview preference the landing ends here: the channel is highlighted and
    // nothing is played.
    if (!m_container->read(state::liveAutoPreviewProvider).resolved()) co_return;
    if (m_device.lowMemory) {
        // On a low-memory device the preview waits until an earlier player has let go of its
        // decoder. The user can choose something else meanwhile, so the checks after the wait
        // compare the highlight with the channel this landing began with.
        auto release = player::awaitDecoderRelease();
        co_await std::move(release);
        if (!self || !alive() || m_userNavigated || m_highlightedId != first.identity()) co_return;
    }
    if (!self || !alive() || m_userNavigated || m_highlightedId != first.identity()) co_return;
    auto previewing = selectForPreview(first, true);
    co_await std::move(previewing);
}

// On a low-memory device the tab opens on one category instead of the full channel list. It takes
// the first whose name lacks "radio" in any letter case: from "Radio UK", "News", "Sport" it picks
// "News", and when all contain it, the first one.
void LiveScreenState::checkLowMemoryLanding() {
    if (!m_device.lowMemory || m_userNavigated || m_selectedId) return;
    const auto* categories = m_container->read(state::liveCategoriesProvider).value();
    if (!categories || categories->isEmpty()) return;
    const auto it = std::find_if(categories->begin(), categories->end(),
                                 [](const Category& cat) { return !cat.categoryName().toLower().contains(u"radio"); });
    const Category chosen = it != categories->end() ? *it : categories->first();
    afterFrame([this, chosen] {
        // Checked again because a recent landing queued in the same rebuild runs earlier and sets
        // m_selectedId; that landing then wins.
        if (!alive() || m_userNavigated || m_selectedId) return;
        m_selectedId = chosen.categoryId();
        m_selectedLabel = chosen.categoryName();
        rebuild();
    });
}

// ---- start-up, activation, routes ----

QCoro::Task<> LiveScreenState::startUp() {
    QPointer<LiveScreenState> self(this);
    // Everything here runs after the first frame.
    auto firstFrame = tarvo::sleepFor(0, this);
    // Lets the constructor return and the event loop run before any of the work below starts.
    co_await firstFrame;
    if (!self || !alive()) co_return;
    // The Back handler is set one turn later still, and replaces whatever interceptor was held.
    // The destructor removes it only if it is still this screen's.
    afterFrame([this] {
        if (!alive()) return;
        m_container->set(state::liveBackInterceptorProvider, state::BackInterceptor(LiveBackHandler{this}));
        if (m_device.tv) Q_EMIT focusChipRequested(AllChannels);
    });
    try {
        auto restore = m_container->read(state::restoreActiveRecordingProvider);
        auto restoring = restore(true);
        co_await std::move(restoring);
    } catch (...) {
        // No landing on recent channels for this screen's life; the rest works.
        log::caught(u"liveRestoreActiveRecording");
        co_return;
    }
    if (!self || !alive()) co_return;
    // Opens the gate in checkRecentLanding(); the rebuild that follows makes the first real
    // attempt.
    m_recordingsRestored = true;
    rebuild();
}

void LiveScreenState::onActiveChanged() {
    if (!alive()) return;
    const bool active = m_container->read(state::liveTabActiveProvider);
    const bool wasActive = m_lastActive;
    m_lastActive = active;
    // Only the step from inactive to active counts; other signals just update the remembered
    // value.
    if (!active || wasActive) return;
    if (m_returningFromRoute) {
        // Mode and selection stay; a preview selected while the route covered the tab starts now.
        m_returningFromRoute = false;
        syncPreview();
        Q_EMIT changed();
        return;
    }
    // A real return to the tab starts afresh in all channels and allows a new landing.
    // m_selectedId is not cleared, so a category chosen earlier is still listed until a landing
    // replaces it.
    m_mode = AllChannels;
    m_categoryLeftMode = false;
    m_recentLanded = false;
    m_userNavigated = false;
    rebuild();
    if (m_device.tv)
        afterFrame([this] {
            if (alive()) Q_EMIT focusChipRequested(AllChannels);
        });
}

void LiveScreenState::setNavigator(RootNavigator* navigator) {
    if (m_navigator == navigator) return;
    // Signals of the old navigator would otherwise be measured against the new one's base depth.
    if (m_navigator) disconnect(m_navigator, nullptr, this, nullptr);
    m_navigator = navigator;
    if (!navigator) return;
    m_baseDepth = navigator->depth();
    connect(navigator, &RootNavigator::depthChanged, this, &LiveScreenState::onDepthChanged);
}

void LiveScreenState::onDepthChanged() {
    if (!m_navigator) return;
    if (m_navigator->depth() > m_baseDepth) {
        m_returningFromRoute = true;
        return;
    }
    // Cleared a turn later, so that if the tab becomes active in the same turn as the route
    // closes, onActiveChanged() still sees the flag and keeps mode and selection.
    afterFrame([this] { m_returningFromRoute = false; });
}

// ---- groups and pulses ----

void LiveScreenState::onGroupsChanged() {
    if (!alive() || !m_selectedId || !state::isGroupSel(*m_selectedId)) return;
    const auto* groups = m_container->read(state::mediaGroupsProvider, QStringLiteral("channel")).value();
    // While the groups are loading their absence proves nothing, so the selection is kept until a
    // loaded list lacks the group.
    if (!groups) return;
    const QString id = state::groupIdOf(*m_selectedId);
    const auto it = std::find_if(groups->begin(), groups->end(), [&](const db::MediaGroup& g) { return g.id == id; });
    // A deleted group falls back to all channels, as its id would no longer list anything; a
    // renamed one keeps its selection and takes the new label.
    if (it == groups->end()) {
        m_selectedId.reset();
        m_selectedLabel = QStringLiteral("All");
        rebuild();
    } else if (it->name != m_selectedLabel) {
        m_selectedLabel = it->name;
        rebuild();
    }
}

void LiveScreenState::onStopPreviewPulse() {
    const int pulse = m_container->read(state::stopLivePreviewPulseProvider);
    // The cell holds a count, and only a value different from the last one handled is a new pulse.
    if (pulse == m_lastStopPulse) return;
    m_lastStopPulse = pulse;
    if (!m_previewUrl) return;
    m_tap.stopPreview();
}

void LiveScreenState::onRestorePreviewPulse() {
    const int pulse = m_container->read(state::restoreLivePreviewPulseProvider);
    if (pulse == m_lastRestorePulse) return;
    m_lastRestorePulse = pulse;
    // A channel that is still held but has no address marks a stopped preview. With an address the
    // preview is already wanted, so nothing is reopened.
    if (m_previewChannel && !m_previewUrl) selectForPreview(*m_previewChannel, false);
}

// ---- modes and selection ----

void LiveScreenState::selectMode(int requested) {
    // The number comes from the views as an int, so it is checked against both ends of the enum
    // before the cast.
    if (!alive() || requested < AllChannels || requested > SharedByMe) return;
    const auto mode = Mode(requested);
    writeModeLine(QStringLiteral("select"), m_mode, mode);
    if (mode == m_mode) {
        if (mode != AllChannels) return;
        // Choosing all channels while already there clears the category; choosing another current
        // mode again does nothing.
        if (m_selectedId) {
            m_userNavigated = true;
            m_selectedId.reset();
            m_selectedLabel = trKey(QStringLiteral("all"));
            rebuild();
        }
        if (m_device.tv) afterFrame([this] { Q_EMIT focusChipRequested(-1); });
        return;
    }
    // The guide opens as a route over the tab, so m_mode keeps its value and there is no mode to
    // go back from afterwards.
    if (mode == Guide) {
        m_userNavigated = true;
        openGuideChip();
        return;
    }
    m_userNavigated = true;
    m_previousMode = m_mode;
    m_mode = mode;
    m_categoryLeftMode = false;
    if (mode == AllChannels) {
        m_selectedId.reset();
        m_selectedLabel = trKey(QStringLiteral("all"));
    }
    rebuild();
    if (mode == SharedWithMe)
        afterFrame([this] {
            if (alive()) showNewShares();
        });
    if (mode == AllChannels && m_device.tv) afterFrame([this] { Q_EMIT focusChipRequested(-1); });
    // The wide bodies of these modes list their own pseudo-selection.
    if (m_wide) {
        QString id;
        QString label;
        if (mode == Reminders) id = kReminders, label = trKey(QStringLiteral("reminders"));
        else if (mode == SharedWithMe) id = kSharedWithMe, label = trKey(QStringLiteral("shared_with_me"));
        else if (mode == SharedByMe) id = kSharedByMe, label = trKey(QStringLiteral("shared_by_me"));
        if (!id.isEmpty())
            afterFrame([this, id, label] {
                // The selection is made a turn after the mode change. If it is already in place
                // the step ends, which also keeps m_beforeReminders from being overwritten with
                // the reminders entry itself.
                if (!alive() || m_selectedId == id) return;
                // Back from reminders puts back what the panes listed before.
                if (id == kReminders) m_beforeReminders = {m_selectedId, m_selectedLabel};
                m_selectedId = id;
                m_selectedLabel = label;
                rebuild();
            });
    }
}

void LiveScreenState::selectCategory(const QString& id, const QString& label) {
    if (!alive()) return;
    m_userNavigated = true;
    m_selectedId = id.isEmpty() ? std::nullopt : std::optional<QString>(id);
    m_selectedLabel = label;
    // Choosing a category leaves the current mode for all channels and remembers it for Back. A
    // second choice made there changes neither m_previousMode nor the flag, so Back still returns
    // to the mode first left. The reminders entry belongs to its own mode and does not switch.
    if (id != kReminders && m_mode != AllChannels) {
        m_previousMode = m_mode;
        m_mode = AllChannels;
        m_categoryLeftMode = true;
    }
    rebuild();
}

// Fixed entries are translated at each call and so follow a language change; categories and groups
// use the label stored with the selection.
QString LiveScreenState::railLabel() const {
    if (!m_selectedId) return trKey(QStringLiteral("all"));
    const QString& id = *m_selectedId;
    if (id == kFavourites) return trKey(QStringLiteral("favourites"));
    if (id == kRecent) return trKey(QStringLiteral("recently_watched"));
    if (id == kCatchup) return trKey(QStringLiteral("catch_up_tv"));
    if (id == kReminders) return trKey(QStringLiteral("reminders"));
    return m_selectedLabel;
}

// Returns true when Back was used up here. Only one step is remembered: after all channels,
// favourites, recordings, the first Back gives favourites, the second finds no previous mode and
// gives all channels, and the third returns false and goes to the shell.
bool LiveScreenState::handleShellBack() {
    // All channels keeps Back for the shell, except right after a category choice left another
    // mode: then Back returns to that mode.
    if (!alive() || (m_mode == AllChannels && !(m_categoryLeftMode && m_previousMode))) return false;
    m_categoryLeftMode = false;
    const Mode to = m_previousMode.value_or(AllChannels);
    writeModeLine(QStringLiteral("back"), m_mode, to);
    m_userNavigated = true;
    // Restores the earlier selection only if the reminders entry is still the one listed; a
    // selection made since then is kept.
    if (m_mode == Reminders && m_selectedId == kReminders && m_beforeReminders) {
        m_selectedId = m_beforeReminders->first;
        m_selectedLabel = m_beforeReminders->second;
    }
    m_beforeReminders.reset();
    m_mode = to;
    m_previousMode.reset();
    rebuild();
    return true;
}

bool LiveScreenState::chipKey(int position, bool up, bool repeat, bool previewActionAttached) {
    if (!m_device.tv || !alive()) return false;
    if (up) {
        // A held Up key moves focus once, yet its repeats are still consumed so they do not reach
        // anything else.
        if (!repeat) m_container->bump(state::requestNavFocusProvider);
        return true;
    }
    if (repeat) return false;
    // Down is claimed only from these four chips, and only when the preview has an action that can
    // take the focus.
    const bool toPreview = position == Reminders || position == Recordings || position == SharedWithMe ||
                           position == SharedByMe;
    return toPreview && previewActionAttached;
}

QCoro::Task<> LiveScreenState::openGuideChip() {
    QPointer<LiveScreenState> self(this);
    if (!alive()) co_return;
    // The preview is stopped before the guide covers the tab. The flag set next makes
    // onActiveChanged() keep the mode and selection when the tab becomes active again.
    if (m_previewUrl) m_tap.stopPreview();
    m_returningFromRoute = true;
    try {
        auto open = m_container->read(state::openLiveGuideProvider);
        auto opening = open();
        co_await std::move(opening);
    } catch (...) {
        log::caught(u"liveOpenGuide");
    }
}

QCoro::Task<> LiveScreenState::showNewShares() {
    QPointer<LiveScreenState> self(this);
    // The popup stays open across the wait, so the flag keeps a second call from opening another.
    // With nothing new to show, no popup opens.
    if (!alive() || m_newSharesOpen || m_container->read(state::newSharedChannelsProvider).isEmpty()) co_return;
    m_newSharesOpen = true;
    try {
        auto popup = m_container->read(state::newSharesPopupProvider);
        auto showing = popup(QStringLiteral("channel"));
        co_await std::move(showing);
    } catch (...) {
        // The flag is cleared before the exception goes on, since otherwise the popup could not be
        // opened again on this screen.
        if (self) m_newSharesOpen = false;
        throw;
    }
    if (!self) co_return;
    m_newSharesOpen = false;
    // Asks for the share inbox to be loaded again after the popup closes.
    if (alive()) m_container->bump(state::shareInboxReloadProvider);
}

// ---- preview (the least the stand-in panes need) ----

void LiveScreenState::previewChannelAt(int row) {
    if (!alive() || row < 0 || row >= m_shownChannels.size()) return;
    m_userNavigated = true;
    selectForPreview(m_shownChannels.at(row), false);
}

void LiveScreenState::tapChannel(const QList<LiveChannel>& list, int row) {
    if (!alive() || row < 0 || row >= list.size()) return;
    m_userNavigated = true;
    // The tap's own order holds: an unresolved share, then a channel of the catch-up selection
    // (its archive, never the preview), then the recording relay and the line.
    m_tap.onTapChannel(list.at(row), list, row);
}

QCoro::Task<> LiveScreenState::selectForPreview(LiveChannel channel, bool automatic) {
    auto selecting = m_tap.selectForPreview(std::move(channel), automatic);
    co_await std::move(selecting);
}

// The tap holds the actual choice and these three members are copies of it, so they are assigned
// nowhere else and are taken together before the rebuild reads them.
void LiveScreenState::selectionChanged() {
    m_highlightedId = m_tap.highlightedId();
    m_previewChannel = m_tap.previewChannel();
    m_previewUrl = m_tap.previewUrl();
    rebuild();
}

// The newest channel object is always stored, but the signal is sent only when its identity
// differs, so a refreshed copy of the same channel is silent.
void LiveScreenState::setBrowsedChannel(std::optional<LiveChannel> channel) {
    const QString before = m_browsedChannel ? m_browsedChannel->identity() : QString();
    const QString after = channel ? channel->identity() : QString();
    m_browsedChannel = std::move(channel);
    if (before != after) Q_EMIT browsedChanged();
}

void LiveScreenState::openPreviewFullScreen() {
    if (m_previewChannel) openFullScreenFor(*m_previewChannel);
}

void LiveScreenState::openFullScreenFor(const LiveChannel& channel) {
    if (!alive()) return;
    const QString id = channel.identity();
    for (int i = 0; i < m_shownChannels.size(); ++i)
        if (m_shownChannels.at(i).identity() == id) {
            m_tap.goFullscreen(m_shownChannels, i);
            return;
        }
    // A channel outside the shown list opens as a list of one; otherwise the shown list and the
    // index go along, so the player has its neighbours.
    m_tap.goFullscreen({channel}, 0);
}

void LiveScreenState::recordPreviewed() {
    if (m_previewChannel) recordChannel(*m_previewChannel);
}

void LiveScreenState::recordChannel(const LiveChannel& channel) {
    if (alive()) m_record.onRecord(channel);
}

QCoro::Task<bool> LiveScreenState::confirmAction(QString title, QString body, QString actionLabel) {
    QPointer<LiveScreenState> self(this);
    // A question still open when another is asked counts as declined.
    if (m_confirm) m_confirm->resolve(false);
    m_confirm.emplace();
    // The wait is taken before the signal goes out, because a slot may answer at once and
    // answerConfirm() empties m_confirm.
    auto waiting = m_confirm->wait();
    Q_EMIT confirmRequested(title, body, actionLabel);
    const bool yes = co_await std::move(waiting);
    // A yes counts only if the screen and its container are still there when the answer arrives.
    co_return yes&& self&& alive();
}

void LiveScreenState::answerConfirm(bool yes) {
    if (!m_confirm) return;
    // Moved out and cleared before resolving, since the resumed action may ask its next question
    // straight away and fill m_confirm again. A second answer to the same question finds nothing
    // and is ignored.
    auto pending = std::move(*m_confirm);
    m_confirm.reset();
    pending.resolve(yes);
}

void LiveScreenState::onChannelRequest() {
    const auto request = m_container->read(state::livePreviewChannelRequestProvider);
    if (!request) return;
    // Clearing it makes the request count once. If this set signals a change, the handler is
    // entered again, finds no request and returns.
    m_container->set(state::livePreviewChannelRequestProvider, std::optional<QString>{});
    afterFrame([this, streamId = *request] { landOnRequestedChannel(streamId); });
}

QCoro::Task<> LiveScreenState::landOnRequestedChannel(QString streamId) {
    QPointer<LiveScreenState> self(this);
    try {
        // The all-channels list, once loaded; a list that does not come gives up.
        auto& cell = m_container->cell(state::liveChannelsProvider, QString());
        // Each round waits for the cell's next change or the time limit, whichever comes first,
        // then looks again. Changes use up rounds too, so a list that keeps signalling while
        // loading can reach the limit of 30 early.
        for (int waits = 0; m_container->read(state::liveChannelsProvider, QString()).isLoading(); ++waits) {
            if (waits == kRequestLoadWaits) co_return;
            state::NextChange changed(cell, 1'000);
            co_await changed;
            if (!self || !alive()) co_return;
        }
        const auto* all = m_container->read(state::liveChannelsProvider, QString()).value();
        if (!all) co_return;
        const auto it = std::find_if(all->begin(), all->end(), [&](const auto& c) { return c.streamId() == streamId; });
        if (it == all->end()) co_return;
        // Copied out because the iterator points into the cell's list, which may be replaced by
        // the rebuild or during the wait below.
        const LiveChannel channel = *it;
        // Set before the rebuild, so neither the recent landing nor the low-memory one can
        // override the requested channel.
        m_userNavigated = true;
        m_selectedId = kRecent;
        m_selectedLabel = QStringLiteral("Recently Watched");
        rebuild();
        auto selecting = m_tap.selectForPreview(channel, false);
        co_await std::move(selecting);
    } catch (...) {
        log::caught(u"liveRequestedChannel");
    }
}

void LiveScreenState::onRecordingsChanged() {
    auto next = m_container->read(state::activeRecordingsProvider);
    // The stored list is swapped before anyone is told, so both receivers get the same before and
    // after pair and a nested change compares with the newest list. syncPreview() comes last and
    // judges the line after they have reacted.
    const auto previous = std::exchange(m_lastRecordings, next);
    m_record.recordingsChanged(previous, next);
    if (m_preview) m_preview->recordingsChanged(previous, next);
    syncPreview();
}

// ---- header ----

bool LiveScreenState::canRecord() const { return m_container && m_container->read(state::canRecordProvider); }

int LiveScreenState::unseenShared() const {
    return m_container ? m_container->read(state::unseenSharedChannelsProvider) : 0;
}

QString LiveScreenState::activePlaylistId() const {
    if (!m_container) return {};
    return state::activePlaylistId(m_container->read(state::activePlaylistProvider)).value_or(QString());
}

QString LiveScreenState::activePlaylistName() const {
    const QString id = activePlaylistId();
    if (id.isEmpty()) return {};
    for (const auto& p : playlistsOf(m_container))
        if (p.id == id) return p.name;
    return {};
}

int LiveScreenState::playlistCount() const { return int(playlistsOf(m_container).size()); }

QString LiveScreenState::playlistCountText() const {
    const int n = playlistCount();
    // One playlist has a text of its own without a number; other counts put the number first, so
    // none gives "0" and three gives "3" before the word.
    if (n == 1) return trKey(QStringLiteral("playlist_one"));
    return QString::number(n) + u' ' + trKey(QStringLiteral("playlists")).toLower();
}

QRectF LiveScreenState::pickerGeometry(QRectF anchor, QSizeF screen, qreal topInset) const {
    // An anchor with some width but no height is kept; only one without width is replaced, by a
    // quarter of the screen's width placed 68 below the inset.
    if (anchor.isEmpty() && anchor.width() <= 0) anchor = QRectF(0, topInset + 68, screen.width() / 4, 0);
    const qreal h = screen.height();
    // The picker fills the space under the anchor less a margin of 16, but is at least 120 high.
    // On a screen 1080 high, an anchor ending at 68 gives 996 and one ending at 1000 gives 120
    // instead of 64. The inner min keeps the lower bound from passing the upper one on a very
    // small screen, which std::clamp requires.
    const qreal height = std::clamp<qreal>(h - anchor.bottom() - 16, std::min<qreal>(120, h), h);
    return {anchor.left(), anchor.bottom(), anchor.width(), height};
}

// Returns the page the view should open, or an empty string when there is none; choosing a
// playlist is carried out here and also returns empty.
QString LiveScreenState::pickerResult(const QString& result) {
    if (!alive() || result.isEmpty()) return {};
    if (result == kAddPlaylist) return QStringLiteral("add_playlist");
    if (result == kAddEpg) return QStringLiteral("add_epg");
    activatePlaylist(result);
    return {};
}

void LiveScreenState::pageNotThere(const QString& page) {
    if (!alive()) return;
    if (page == u"add_epg") showSnack(trKey(QStringLiteral("epg_sources_later")));
}

void LiveScreenState::pickerPageClosed(const QString& result) {
    if (!alive() || result != kAddPlaylist) return;
    m_userNavigated = true;
    // The old category need not exist in a new playlist. The label can stay, since railLabel()
    // does not read it once the id is empty.
    m_selectedId.reset();
    rebuild();
}

QCoro::Task<> LiveScreenState::activatePlaylist(QString id) {
    QPointer<LiveScreenState> self(this);
    try {
        auto repo = m_container->read(state::playlistRepositoryProvider);
        auto setting = repo->setActive(id);
        co_await std::move(setting);
    } catch (...) {
        log::caught(u"liveSwitchPlaylist");
        // When the switch fails, the selection stays as it was, because the old playlist's lists
        // are still shown.
        co_return;
    }
    if (!self || !alive()) co_return;
    m_userNavigated = true;
    m_selectedId.reset();
    rebuild();
}

void LiveScreenState::chooseSharedSide(bool sent) {
    if (!alive()) return;
    m_sharedSentView = sent;
    // Both sides are shown under the one mode; m_sharedSentView tells paneSelection() which list
    // the narrow body has.
    m_mode = SharedWithMe;
    rebuild();
}

QString LiveScreenState::laterNotice(const QString& labelKey) const { return livesel::laterNotice(labelKey); }

void LiveScreenState::editGroups() {
    if (!m_container) return;
    runDetached(m_container->read(state::mediaGroupDialogsProvider).manage(QStringLiteral("channel")),
                QStringLiteral("liveEditGroups"));
}

void LiveScreenState::setWide(bool wide) {
    if (wide == m_wide) return;
    m_wide = wide;
    // The narrow shared body lists a shared list of its own: the pane's list follows the width.
    refreshLists();
    syncPreview();
    Q_EMIT changed();
}

// The selection whose channels the pane lists. In the narrow shared modes it follows the body
// shown there and not m_selectedId, which selectMode() sets for these modes only when wide.
std::optional<QString> LiveScreenState::paneSelection() const {
    if (m_wide || (m_mode != SharedWithMe && m_mode != SharedByMe)) return m_selectedId;
    return liveSharedBody(m_mode == SharedByMe, m_device.tv, m_sharedSentView).sentList ? kSharedByMe : kSharedWithMe;
}

// A shared list that is still loading does not count as empty, so a running preview is not dropped
// before the channels arrive.
bool LiveScreenState::emptySharedList() const {
    const std::optional<QString> list = paneSelection();
    return (list == kSharedWithMe || list == kSharedByMe) && m_shownLoaded && m_shownChannels.isEmpty();
}

// ---- stand-in lists ----

void LiveScreenState::onSelectionListChanged() {
    refreshLists();
    syncPreview();
    Q_EMIT changed();
}

// Fills the three models from the cells. It sends no changed() signal itself; callers do that once
// the preview is in line too.
void LiveScreenState::refreshLists() {
    if (!alive()) return;
    auto& c = *m_container;
    std::vector<LiveListRow> cats;
    cats.push_back({QString(), trKey(QStringLiteral("all")), !m_selectedId});
    cats.push_back({kRecent, trKey(QStringLiteral("recently_watched")), m_selectedId == kRecent});
    if (const auto* list = c.read(state::liveCategoriesProvider).value())
        for (const Category& cat : *list)
            cats.push_back({cat.categoryId(), cat.categoryName(), m_selectedId == cat.categoryId()});
    m_categories.setRows(std::move(cats));

    // The pane's list as the channel column beside it lists it, so the preview's full-screen list
    // and index are the column's for every selection (favourites, groups, shares and recents too,
    // and the narrow body's own shared list).
    QList<LiveChannel> shown;
    const SelectionChannels list = selectionChannels(c, paneSelection());
    // A null value means not loaded, which emptySharedList() must tell apart from a loaded list
    // without channels.
    m_shownLoaded = list.value.value() != nullptr;
    if (m_shownLoaded) shown = *list.value.value();
    // This runs on every refresh, so the unique flag keeps the connections from piling up. Qt can
    // recognise a repeated connection only for a member function, not for a lambda, so the slot
    // has a name.
    if (list.cell)
        connect(list.cell, &state::CellBase::changed, this, &LiveScreenState::onSelectionListChanged,
                Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
    m_channels.setItems(shown);
    // The highlight can move while the list stays the same, and setItems() is not given it, so the
    // role is refreshed separately.
    m_channels.refresh({"current"});
    // Kept in the same order as the model, because the views pass row numbers that
    // previewChannelAt() looks up here.
    m_shownChannels = std::move(shown);

    std::vector<LivePlaylistRow> playlists;
    const QString active = activePlaylistId();
    for (const auto& p : playlistsOf(m_container)) playlists.push_back({p.id, p.name, p.type, p.id == active});
    m_playlists.setRows(std::move(playlists));
}

} // namespace tarvo::ui

// The player screen's parts, made and joined to it: recovery, reporting, up-next, the control
// overlay, recording, audio and subtitles, the side actions and the guide inside the player.
#include "features/player/PlayerScreenState.h"

#include "core/DeviceFacts.h"
#include "core/utils/Detached.h"
#include "state/playback/ContentActions.h"
#include "state/playback/OpenPlayer.h"
#include "state/recordings/RecordingCells.h"

using namespace Qt::StringLiterals;

namespace tarvo::features::player {

// The recovery keeps no copy of the playback facts: each callback reads them from the screen at
// the moment of the question, so nothing has to be pushed to it after a switch or a reopen. It
// must exist before the first changed signal, because updatePreRoll asks it for the reconnect step
// without a null check.
void PlayerScreenState::makeRecovery() {
    // engineState dereferences m_engine unchecked, so it may be asked only while the engine is
    // there. dispose keeps to this by cancelling the recovery's timers before it moves the engine
    // out.
    m_recovery = std::make_unique<PlayerRecovery>(PlayerRecovery::Host{
        .active = [this] { return shown() && !m_exiting && !playbackHeld(); },
        .live = [this] { return isLive(); },
        .localSource = [this] { return isLocalSource(); },
        .playbackBegan = [this] { return m_playbackBegan; },
        .sawFirstFrame = [this] { return m_sawFirstFrame; },
        .lastPositionMs = [this] { return m_lastPositionMs; },
        .lastProgressAtMs = [this] { return m_lastProgressAtMs; },
        .engineState = [this]() -> const tarvo::player::PlaybackState& { return m_engine->state(); },
        .card = [this]() -> const std::optional<PlayerError>& { return m_error; },
        .showError = [this](const PlayerError& error) { showError(error); },
        .healthy =
            [this] {
                m_error.reset();
                // The healthy report lifts the blocked mark together with the card. dropCard below
                // takes away the card alone and leaves the mark as it was.
                m_deliveryBlocked = false;
                Q_EMIT changed();
            },
        .dropCard =
            [this] {
                m_error.reset();
                Q_EMIT changed();
            },
        .reopen =
            [this](bool keepBudget, std::optional<qint64> resumeFromMs) {
                // The screen may have begun to leave between the recovery's decision and this
                // call. The task is not awaited: a QCoro task starts at once and runs on after its
                // handle is dropped, so the recovery gets control back at the first wait.
                if (!shown() || m_exiting) return;
                auto reopen = openCurrent(keepBudget, resumeFromMs);
            },
        .changed = [this] { Q_EMIT changed(); },
    });
}

// The item is handed out by reference and the engine as a raw pointer, both looked up on each
// call, so reporting follows a switch to another item. The pointer is null once dispose has moved
// the engine out, and clearPresence is still called after that point.
void PlayerScreenState::makeReporting() {
    PlayerReporting::Host host{
        .playable = [this]() -> const Playable& { return m_playable; },
        .engine = [this] { return m_engine.get(); },
        .exiting = [this] { return m_exiting; },
        .localSource = [this] { return isLocalSource(); },
    };
    m_reporting = std::make_unique<PlayerReporting>(m_services, std::move(host));
}

// Built before the controls, so the two callbacks that reach for m_controls test it first and
// answer "not visible" or do nothing until wireControls has run. An empty queue is passed on as it
// is.
void PlayerScreenState::makeUpNext(std::optional<state::EpisodeQueue> queue) {
    UpNextState::Host host;
    host.shown = [this] { return shown() && !m_exiting; };
    host.switchTo = [this](Playable request) { return switchToPlayable(std::move(request)); };
    host.exit = [this] { exit(); };
    host.snack = [this](const QString& text) { m_container.read(state::playerPresenterProvider)->snack(text, 4000); };
    host.controlsVisible = [this] { return m_controls && m_controls->controlsVisible(); };
    host.showControls = [this] {
        if (m_controls) m_controls->showControls();
    };
    // The builder holds the container's address and not the screen, so the container has to
    // outlive the up-next part.
    state::Container* container = &m_container;
    auto builder = [container](Episode episode, Series series) {
        return state::buildEpisodePlayable(*container, std::move(episode), std::move(series));
    };
    m_upNext = std::make_unique<UpNextState>(std::move(host), std::move(builder), std::move(queue));
}

// ---- the control overlay ----------------------------------------------------------------------------

void PlayerScreenState::wireControls() {
    // The controls pull their facts instead of being told them. The bar is put together anew on
    // each call from parts that may not exist yet: recording, its seam and the guide are wired
    // later, hence the null tests, which make a missing part read as "off".
    m_controls = std::make_unique<PlayerControlsState>(PlayerControlsState::Facts{
        .shown = [this] { return shown() && !m_exiting; },
        .hasError = [this] { return hasError(); },
        .viewerPaused = [this] { return viewerPaused(); },
        .bar =
            [this] {
                BarFacts facts;
                facts.live = isLive();
                facts.playing = m_engine && m_engine->isPlaying();
                // Without a zap list both values are 0, so a count of 0 tells "no list" apart from
                // "first of several", where the index is 0 as well.
                facts.zapCount = m_zap ? int(m_zap->items().size()) : 0;
                facts.zapIndex = m_zap ? int(m_zap->index()) : 0;
                facts.lowRam = DeviceTier::isLowRam();
                facts.aspectKey = u"aspect_"_s + aspectName();
                facts.recordNowRuns = m_seams.recordingChannel && m_seams.recordingChannel(m_playable);
                facts.recordOffered = m_recording && m_recording->recordOffered();
                facts.recording = m_recording && m_recording->recording();
                return facts;
            },
    });
    // One changed signal refreshes the whole bar, so code that alters a fact used above has to
    // emit it, or the bar keeps showing the old value.
    connect(this, &PlayerScreenState::changed, m_controls.get(), &PlayerControlsState::refresh);
    // The seams below keep this raw pointer, so they are valid just as long as m_controls is and
    // must not be called after it has been replaced or destroyed.
    PlayerControlsState* c = m_controls.get();
    m_controls->setAction(actions::Exit, [this](const QVariant&) { exit(); });
    m_controls->setAction(actions::PlayPause, [this](const QVariant&) { togglePlayPause(); });
    // The overlay speaks in seconds and seekTo in milliseconds: 90 from the slider becomes 90000.
    // The product is formed in 64 bits, so long items do not overflow.
    m_controls->setAction(actions::Seek, [this](const QVariant& seconds) { seekTo(seconds.toLongLong() * 1000); });
    m_controls->setAction(actions::CycleAspect, [this](const QVariant&) { cycleAspect(); });
    m_controls->setAction(actions::ZapPrev, [this](const QVariant&) { zapPrev(); });
    m_controls->setAction(actions::ZapNext, [this](const QVariant&) { zapNext(); });

    // What the keys ask of the controls and do through them.
    m_seams.controlsVisible = [c] { return c->controlsVisible(); };
    m_seams.guideOpen = [c] { return c->guideOpen(); };
    m_seams.modalOpen = [c] { return c->modalOpen(); };
    m_seams.upNextVisible = [c] { return c->upNextVisible(); };
    m_seams.upNextFocus = [c] { return c->upNextFocus(); };
    m_seams.showControls = [c] { c->showControls(); };
    m_seams.showControlsOnLiveRow = [c] { c->showControlsOnLiveRow(); };
    m_seams.keepControls = [c] { c->keepControls(); };
    m_seams.scheduleHide = [c] { c->scheduleHide(); };
    // setUpNext takes visibility and focus together. The present visibility is passed back in, so
    // that moving the focus neither shows nor hides the card.
    m_seams.setUpNextFocus = [c](int focus) { c->setUpNext(c->upNextVisible(), focus); };
}

// Recording and reminders from the player.
void PlayerScreenState::wireRecording(std::optional<QString> recordingLiveUrl) {
    // Needs wireControls to have run, since this pointer is captured by several callbacks. The
    // callbacks that return a task hand it to the recording part, which can wait for the stop, the
    // switch or the exit before its next step.
    PlayerControlsState* c = m_controls.get();
    m_recording = std::make_unique<PlayerRecordingState>(
        m_container,
        PlayerRecordingState::Host{
            .shown = [this] { return shown() && !m_exiting; },
            .playable = [this] { return m_playable; },
            .casting = [this] { return m_seams.casting && m_seams.casting(); },
            .engineCanRecord = [this] { return m_engine && m_engine->canRecord(); },
            .engineRecording = [this] { return m_engine && m_engine->isRecording(); },
            .stopEngine = [this] { return m_engine->stop(); },
            .switchTo = [this](Playable request) { return switchToPlayable(std::move(request)); },
            .exit = [this] { return exitAsync(); },
            .zapTo = [this](qsizetype index) { return zapTo(index, false); },
            .closeGuide =
                [this, c] {
                    // The guide is made after this part. Until then just the controls' own open
                    // flag can be cleared; later closeGuide does the work, and the flag follows
                    // through the guide's setOpen callback.
                    if (m_guide) m_guide->closeGuide();
                    else c->setGuideOpen(false);
                },
            .keepControls = [c] { c->keepControls(); },
            .snack = [c](const QString& text) { c->snack(text); },
            .rebuild = [this] { Q_EMIT changed(); },
            .withModal = [c](QCoro::Task<std::optional<bool>> question) { return c->withModal(std::move(question)); },
        },
        std::move(recordingLiveUrl));
    // The screen's signal is passed on as the recording part's. Since rebuild emits the screen's
    // signal, a slot on the recording part's changed that calls rebuild unconditionally would go
    // round for ever.
    connect(this, &PlayerScreenState::changed, m_recording.get(), &PlayerRecordingState::changed);
    PlayerRecordingState* r = m_recording.get();
    // This fills the seam that the bar facts and the guide both ask. Before this line the seam is
    // empty, and those callers take that as "not recording".
    m_seams.recordingChannel = [r](const Playable& playing) { return r->runningFor(playing).has_value(); };
    m_controls->setAction(actions::ToggleRecording, [r](const QVariant&) { auto toggling = r->toggleRecording(); });
    // Just a recording on disk is probed, and the ending is compared in lower case, so a name
    // ending in ".TS" counts too. Network items are left out even if their address ends the same
    // way.
    if (!m_playable.isNetwork() && m_playable.url().toLower().endsWith(u".ts"_s))
        auto probing = r->probeRecordingDuration(m_playable.url());
}

// ---- audio and subtitles ----------------------------------------------------------------------------

void PlayerScreenState::makeTracks() {
    // The tracks part keeps the controls by reference, so wireControls has to come first. The show
    // key is built from the current item's three ids at each call, so it changes by itself when
    // the player switches to another item.
    m_tracks = std::make_unique<PlayerTracksState>(PlayerTracksState::Host{
                                                       .engine = [this] { return m_engine.get(); },
                                                       .live = [this] { return isLive(); },
                                                       .showKey =
                                                           [this] {
                                                               return SubtitlePrefs::showKey(m_playable.contentId(),
                                                                                             m_playable.playlistId(),
                                                                                             m_playable.seriesId());
                                                           },
                                                       .active = [this] { return shown() && !m_exiting; },
                                                   },
                                                   *m_controls, m_container.read(subtitlePrefsProvider));
    // Started before the first open, because openCurrent calls resetForItem on this part.
    auto starting = m_tracks->start(m_container.read(subtitlesSwitchProvider));
    m_controls->setAction(actions::Settings, [this](const QVariant&) { m_tracks->openSettings(); });
}

// Casting and the side actions.
void PlayerScreenState::wireSideActions() {
    m_sideActions = std::make_unique<PlayerSideActions>(*this);
    PlayerSideActions* side = m_sideActions.get();
    // The action is given as a pointer to member and started here, while runDetached takes over
    // its task with a name for it. The controls' callback can so return at once, though the action
    // may go on for long.
    const auto run = [](QCoro::Task<> (PlayerSideActions::*action)(), PlayerSideActions* on, const char16_t* what) {
        runDetached((on->*action)(), QString::fromUtf16(what));
    };
    m_controls->setAction(actions::ChannelPicker, [side, run](const QVariant&) {
        run(&PlayerSideActions::openChannelPicker, side, u"player channel list");
    });
    m_controls->setAction(actions::MultiView, [side, run](const QVariant&) {
        run(&PlayerSideActions::onMultiView, side, u"player multi-view");
    });
    m_controls->setAction(actions::Cast,
                          [side, run](const QVariant&) { run(&PlayerSideActions::onCast, side, u"player cast"); });
    // The seam is empty until this line, so its readers test it before calling. openCurrent and
    // back ask the side actions directly instead.
    m_seams.casting = [side] { return side->casting(); };
}

// ---- the guide inside the player ----------------------------------------------------------------------

void PlayerScreenState::wireGuide(bool openAtStart) {
    // Wired last, because it takes pointers to the recording part, the side actions and the
    // controls. The zap list and the item are returned by value, so the guide works on a snapshot
    // that a switch in the meantime cannot change under it.
    PlayerGuideState::Host host;
    host.shown = [this] { return shown() && !m_exiting; };
    host.zap = [this] { return m_zap; };
    host.playable = [this] { return m_playable; };
    host.replaceZap = [this](playback::LiveZapContext next) {
        // The zapper's target is reset together with the list, so that no target chosen in the old
        // list is applied to the new one. The signal comes after both, when they agree again.
        m_zap = std::move(next);
        m_zapper.resetTarget();
        Q_EMIT changed();
    };
    host.setOpen = [this](bool open) {
        m_controls->setGuideOpen(open);
        // The keys go to the screen's handler (and so to the guide), not to a hidden button.
        if (open) m_controls->hideControls();
    };
    host.zapTo = [this](int index) { auto zapping = zapTo(index, false); };
    host.setScreenOpen = [this](bool open) { m_controls->setGuideScreenOpen(open); };
    host.keepControls = [this] { keepControls(); };
    host.showControls = [this] { m_controls->showControls(); };
    host.lowRam = [] { return DeviceTier::isLowRam(); };
    host.stopEngine = [this] { auto stopping = m_engine->stop(); };
    host.reopen = [this] {
        // Cleared here as well as in openCurrent, because that returns early while the screen is
        // leaving, casting or held, before it reaches its own reset.
        m_sawFirstFrame = m_playbackBegan = false;
        auto reopening = openCurrent();
    };
    host.switchTo = [this](Playable request) { auto switching = switchToPlayable(std::move(request)); };
    host.recordingChannel = [this](const Playable& p) {
        return m_seams.recordingChannel && m_seams.recordingChannel(p);
    };
    // The guide's and the strip's record, remind and share run the recording and side-action parts.
    PlayerRecordingState* r = m_recording.get();
    host.canRecord = [this] { return m_container.read(state::canRecordProvider); };
    host.scheduledFor = [r](const Playable& channel, const EpgProgramme& p) {
        return r->scheduledFor(p, channel).has_value();
    };
    host.cancelScheduled = [r](const Playable& channel, const EpgProgramme& p) {
        // The entry is looked up again at the moment of the press. If the programme is no longer
        // scheduled, nothing is cancelled.
        if (const auto entry = r->scheduledFor(p, channel)) auto cancelling = r->cancelScheduled(*entry);
    };
    host.switchAndRecord = [this, r](const Playable& channel, const EpgProgramme&) {
        if (!m_zap) return;
        const auto& items = m_zap->items();
        // The recording part wants a place in the zap list, not a channel, so the list is searched
        // by content id: a channel found third gives index 2. The first match wins, and a channel
        // that is not in the list is left alone.
        for (qsizetype i = 0; i < items.size(); ++i) {
            if (items.at(i).contentId() == channel.contentId()) {
                auto switching = r->switchAndRecord(i, channel);
                return;
            }
        }
    };
    host.scheduleRecording = [r](const Playable& channel, const EpgProgramme& p) {
        auto scheduling = r->scheduleEpgRecording(p, channel);
    };
    host.remind = [r](const Playable& channel, const EpgProgramme& p) {
        auto reminding = r->setEpgReminder(p, channel);
    };
    host.toggleRecording = [r] { auto toggling = r->toggleRecording(); };
    // Whether sharing is offered is settled once, from the item the player starts with; for
    // anything but a live channel with an id the callback stays empty.
    if (isLive() && m_playable.contentId()) {
        PlayerSideActions* side = m_sideActions.get();
        host.share = [side] { side->shareCurrentChannel(); };
    }
    // The sources' callback can run while the guide is still being built and m_guide is not yet
    // set, so it tests the pointer before refreshing.
    m_guide = std::make_unique<PlayerGuideState>(std::move(host),
                                                 PlayerGuideState::containerSources(m_container, this, [this] {
                                                     if (m_guide) m_guide->refresh();
                                                 }));
    connect(m_controls.get(), &PlayerControlsState::guideMessage, m_guide.get(), &PlayerGuideState::guideSay);
    PlayerGuideState* g = m_guide.get();
    r->setGuideSay([g](const QString& text) { g->guideSay(text); });
    // Tests live and list again on each call, since a switch can change both after wiring. The
    // OpenLiveGuide action below is instead offered or not by the state at the start.
    m_seams.openLiveGuide = [this, g] {
        if (isLive() && m_zap) g->openLiveGuide();
    };
    m_seams.guideKey = [g](const PlayerKey& key) { g->handleKey(key); };
    if (isLive() && m_zap) m_controls->setAction(actions::OpenLiveGuide, [g](const QVariant&) { g->openLiveGuide(); });
    if (isLive()) {
        m_controls->setAction(actions::Guide, [g](const QVariant&) { auto opening = g->openGuide(); });
        // The live row's strip follows the playing channel (a zap or a switch changes it).
        connect(this, &PlayerScreenState::changed, g, &PlayerGuideState::refreshStrip);
        g->refreshStrip();
    }
    if (openAtStart && isLive() && m_zap) {
        // Put off to a later turn, so that the guide opens after the constructor has finished and
        // the first open has begun. It goes through the seam, which checks once more that there is
        // a live channel with a list.
        Clock::instance().callLater(0, g, [this] { m_seams.openLiveGuide(); });
    }
}

} // namespace tarvo::features::player

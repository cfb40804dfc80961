/*
 * Runs one full-screen playback from its first open to the exit. The constructor makes the engine,
 * then the parts around it, which reach back through callbacks, and ends by calling openCurrent;
 * that clears the state of the last item and leaves the retries to tryOpen. Engine reports come in
 * through onEngineTick, which tracks progress and the end, while errors go to the recovery, which
 * answers with a reopen or a card. The changed signal tells the parts to read the shared state
 * again. Coroutines can outlive the screen, so they check it again after a wait, and dispose must
 * cut timers and signals before it gives the engine away.
 */
#include "features/player/PlayerScreenState.h"

#include "features/player/FirstDone.h"

#include "widgets/artwork/FullscreenPlayer.h"

#include "core/DeviceFacts.h"
#include "core/WindowBridge.h"
#include "core/i18n/LocaleController.h"
#include "core/utils/Detached.h"
#include "core/utils/Log.h"
#include "core/utils/Loopback.h"
#include "data/sources/StreamProbe.h"
#include "features/common/Failure.h"
#include "features/player/PlayerTimeText.h"
#include "player/MediaKitEngine.h"
#include "state/app/AppCells.h"
#include "state/playback/ContentActions.h"
#include "state/prefs/PrefHolders.h"
#include "state/recordings/RecordingCells.h"
#include "state/vod/DetailSeams.h"
#include "state/vod/OtherVersionsCells.h"
#include "state/vod/ViewAllSeams.h"

#include <QGuiApplication>
#include <QPointer>
#include <QUrl>
#include <QVariantMap>

#include <array>
#include <memory>
#include <utility>

using namespace Qt::StringLiterals;

namespace tarvo::features::player {

namespace {

// The hardware-decoding setting; off when it cannot be read.
bool hardwareDecoding(state::Container& container) {
    try {
        return container.read(state::hardwareDecodingProvider).state();
    } catch (...) {
        // Swallowed on purpose: this is called from the constructor, where an exception would stop
        // the whole screen from being made over one setting.
        log::caught(u"player.hwdec");
    }
    return false;
}

} // namespace

// The order of the body is binding. The recovery comes before updatePreRoll is connected, the
// controls before the recording and the tracks, which keep a pointer or reference to them, and the
// recording and side actions before the guide. The first open comes after all of them, since it
// resets several parts without null checks.
PlayerScreenState::PlayerScreenState(state::Container& container, state::PlayerRoute route, EngineFactory engineFactory,
                                     QObject* parent)
    : QObject(parent), m_container(container), m_services(container.read(state::playerServicesProvider)),
      m_playable(std::move(route.playable)), m_zap(std::move(route.zap)), m_zapper(zapHooks()),
      m_catchupSeeker(
          this,
          [this](playback::CatchupSlice slice) {
              // A lambda without captures that takes what it needs as parameters: parameters are
              // copied into the coroutine's frame, while captures would die with the temporary
              // lambda at the end of this statement. The catch is inside because nobody awaits the
              // task.
              [](PlayerScreenState* screen, playback::CatchupSlice at) -> QCoro::Task<> {
                  try {
                      auto opening = screen->openCatchupSlice(std::move(at));
                      co_await opening;
                  } catch (...) {
                      log::caught(u"player catch-up slice");
                  }
              }(this, std::move(slice));
          },
          [this] { Q_EMIT changed(); }) {
    holdFullscreen();
    const bool network = m_playable.isNetwork();
    tarvo::player::MediaKitFlags flags;
    // Both kinds of buffering are for network sources. A live channel sets isLive, a network film
    // sets networkVod and deepBuffer, and a file on disk sets none of the three.
    flags.isLive = isLive() && network;
    flags.networkVod = flags.deepBuffer = !isLive() && network;
    flags.desktop = flags.fullPlayer = true;
    flags.hwdec = hardwareDecoding(container) ? u"auto-safe"_s : u"no"_s;
    // The page's video view attaches once the screen is shown.
    flags.viewComing = true;
    log::line(u"XENGINE"_s, {{u"isNetwork"_s, network ? u"true"_s : u"false"_s},
                             {u"isNetworkLive"_s, flags.isLive ? u"true"_s : u"false"_s},
                             {u"engine"_s, u"MediaKit (pc)"_s}});
    m_engine = engineFactory ? engineFactory(flags) : std::make_unique<tarvo::player::MediaKitEngine>(flags);
    makeRecovery();
    makeReporting();
    makeUpNext(std::move(route.episodes));
    // Connected ahead of the controls' refresh. Direct connections run in the order they were
    // made, so the pre-roll is already up to date when the controls read the screen.
    connect(this, &PlayerScreenState::changed, this, &PlayerScreenState::updatePreRoll);
    wireEngine();
    wireControls();
    wireRecording(std::move(route.recordingLiveUrl));
    makeTracks();
    wireSideActions();
    wireGuide(route.openGuide);
    // A card on screen names the line as it stands now: a health answer or a switch of the active
    // playlist that comes while it shows changes its texts in place.
    for (state::CellBase* line : std::initializer_list<state::CellBase*>{
             &container.cell(state::playlistHealthProvider), &container.cell(state::activePlaylistProvider)}) {
        connect(line, &state::CellBase::changed, this, [this] {
            if (m_error) Q_EMIT changed();
        });
    }
    // The card's texts are made here, in the language of the moment.
    connect(&i18n::LocaleController::instance(), &i18n::LocaleController::localeChanged, this, [this] {
        if (m_error) Q_EMIT changed();
    });
    // The controls take the up-next card's highlight while they show and give it back when they go.
    connect(m_controls.get(), &PlayerControlsState::changed, this,
            [this, shownBefore = std::make_shared<bool>(m_controls->controlsVisible())] {
                // The last seen visibility lives in a shared cell, so it lasts from one call to
                // the next. Just a flip moves the highlight; other changes of the controls end at
                // the comparison below.
                const bool now = m_controls->controlsVisible();
                if (now == *shownBefore || !m_upNext) return;
                *shownBefore = now;
                if (now) {
                    m_upNext->highlightToControls();
                } else {
                    m_upNext->highlightToCard();
                }
            });
    // The volume carries over from channel to channel and from one player to the next. An engine
    // starts at full volume, so the start needs no call: a call before the first open publishes a
    // state of the engine before its video output is attached. It comes once every part of the
    // screen exists, since the libmpv engine reports the new volume at once, and that report
    // reaches the parts' tick handlers.
    if (tarvo::player::PcVolume::session() != tarvo::player::PcVolume()) applyVolume();
    // The controls start hidden; the timer is armed once so a first show has a running hide.
    m_controls->scheduleHide();
    auto opening = openCurrent();
    // openCurrent has run up to its first wait by now, so the recovery was reset for this open
    // before its stall watch starts.
    if (!isLive()) m_recovery->startStallWatch();
    // This arms just the first check; checkLineTakenOver arms the next one itself.
    m_takeoverCheckTimer = Clock::instance().callLater(kTakeoverCheckMs, this,
                                                       [this] { auto check = checkLineTakenOver(); });
}

PlayerScreenState::~PlayerScreenState() { dispose(); }

// Runs on each changed signal and brings the pre-roll in line with the state: it makes one, hands
// it the current item, or takes it away. It is wanted for a network film or episode that has not
// begun, with no card and no reconnect under way. preRollChanged goes out when it appears or goes,
// not when its item changes.
void PlayerScreenState::updatePreRoll() {
    const bool wanted = !m_disposed && !m_closed && !m_error && !isLive() && !isLocalSource() &&
                        m_recovery->reconnectStep() == 0 && !m_playbackBegan;
    if (wanted && m_preRoll) {
        m_preRoll->setItem(m_playable);
    } else if (wanted) {
        // The libmpv engine reports no start percent and no picture width before the start.
        m_preRoll = new PreRollState(
            m_playable, [] { return 0; }, [] { return false; }, std::nullopt, this);
        log::line(u"PREROLL"_s,
                  {{u"shown"_s, m_playable.kind() == playback::PlayKind::Episode ? u"episode"_s : u"film"_s}});
        Q_EMIT preRollChanged();
    } else if (m_preRoll) {
        // The member is cleared before the signal, so listeners find no pre-roll when they look.
        // The object itself is deleted later, after they have had the chance to let go of it.
        PreRollState* gone = std::exchange(m_preRoll, nullptr);
        gone->stop();
        Q_EMIT preRollChanged();
        gone->deleteLater();
    }
}

void PlayerScreenState::wireEngine() {
    connect(m_engine.get(), &PlayerEngine::stateChanged, this, [this] { onEngineTick(); });
    connect(m_engine.get(), &PlayerEngine::errorItem, this,
            [this](const std::optional<PlayerError>& error) { onEngineError(error); });
}

qint64 PlayerScreenState::barLengthMs(qint64 engineMs) const {
    // The namespace is spelled out because the class has a member of the same name, which would
    // hide the free function.
    return features::player::effectiveDurationMs({.knownSeconds = m_playable.durationSeconds(),
                                                  .catchup = m_playable.catchup().has_value(),
                                                  .engineMs = engineMs});
}

// The position and the engine's length are arguments, so a row can be worked out for a place the
// engine has not reached.
QVariantMap PlayerScreenState::seekRow(qint64 positionMs, qint64 engineMs) const {
    const SeekRowText row = seekRowText(positionMs, barLengthMs(engineMs));
    return {{u"left"_s, row.left},
            {u"right"_s, row.right},
            {u"sliderTo"_s, row.sliderTo},
            {u"sliderValue"_s, row.sliderValue},
            {u"enabled"_s, row.enabled}};
}

StateOverlay PlayerScreenState::stateOverlay() const {
    // With no engine a default state is used. The conditional yields a temporary, which the const
    // reference keeps alive to the end of the function.
    const auto& state = m_engine ? m_engine->state() : tarvo::player::PlaybackState{};
    return features::player::stateOverlay({
        .casting = m_seams.casting && m_seams.casting(),
        .error = m_error.has_value(),
        .sawFirstFrame = m_sawFirstFrame,
        .catchup = m_playable.catchup().has_value(),
        .catchupSeeking = m_catchupSeeker.seeking(),
        .catchupBasePositive = m_catchupBaseMs > 0,
        .live = isLive(),
        .localFile = isLocalSource(),
        .reconnectStep = m_recovery->reconnectStep(),
        .reconnectWaiting = m_recovery->reopenWaiting(),
        .playbackBegan = m_playbackBegan,
        .waiting = state.waiting(),
    });
}

bool PlayerScreenState::seekable() const { return !isLive() && effectiveDurationMs() > 0; }

// Idle and Ended count as paused too, because nothing is moving on screen then. Before the first
// frame the answer is false, so an engine that is idle while it starts up does not pass for a
// viewer's pause.
bool PlayerScreenState::viewerPaused() const {
    if (isLive() || !m_sawFirstFrame || !m_engine) return false;
    const tarvo::player::PlaybackPhase phase = m_engine->state().phase();
    return phase == tarvo::player::PlaybackPhase::Paused || phase == tarvo::player::PlaybackPhase::Idle ||
           phase == tarvo::player::PlaybackPhase::Ended;
}

// One press does one step. backStep picks it from the open guide, casting, the controls and the
// card, and each case returns, so closing the guide does not also leave the player.
void PlayerScreenState::back() {
    if (!shown() || m_exiting) return;
    switch (backStep(m_controls->guideOpen(), m_sideActions->casting(), m_controls->controlsVisible(), hasError())) {
    case BackStep::CloseGuide: m_guide->closeGuide(); return;
    case BackStep::HideControls: m_controls->hideControls(); return;
    case BackStep::StopCasting: m_sideActions->stopCasting(); return;
    case BackStep::Exit: exit(); return;
    }
}

// ---- opening --------------------------------------------------------------------------------------

QCoro::Task<> PlayerScreenState::openCurrent(bool keepReconnectBudget, std::optional<qint64> resumeFromMs) {
    // The early returns come before any reset, so a refused open leaves the position and flags of
    // the running item untouched.
    if (m_exiting || !shown()) co_return;
    // While a receiver plays, a new item (a zap, the next episode) goes to the receiver.
    if (m_sideActions && m_sideActions->casting()) {
        m_sideActions->castCurrent();
        co_return;
    }
    // The engine stays stopped while casting or Multi-View has the screen.
    if (playbackHeld()) co_return;
    // With keepReconnectBudget the recovery is told to keep what it has used up so far, as for its
    // own reopens. The viewer's retry and a switch pass false.
    m_recovery->resetForOpen(keepReconnectBudget);
    m_reporting->onOpen();
    m_sawFirstFrame = m_playbackBegan = false;
    m_earlyEndSeen = false;
    m_upNext->resetForItem();
    m_tracks->resetForItem();
    m_firstFramePositionMs.reset();
    m_lastPositionMs = 0;
    m_lastProgressAtMs.reset();
    // A given resume position wins over the item's own start, and live starts at 0. On a retry at
    // 754000 ms that value goes in here, even if the item itself would start at 0; resliceAtOpen
    // then has the last word.
    const qint64 start = resliceAtOpen(resumeFromMs.value_or(isLive() ? 0 : m_playable.startAtMs()));
    m_openAttempt = 0;
    Q_EMIT changed();
    // Raising the generation makes an older tryOpen that is still waiting give up at its next
    // check, so two opens cannot both report their outcome.
    auto attempt = tryOpen(start, ++m_openGeneration);
    co_await attempt;
}

// Tries until the open succeeds, the policy gives no further wait, or the attempt is out of date.
// The generation is the one this call was started with, and it is compared with the member after
// both waits.
QCoro::Task<> PlayerScreenState::tryOpen(qint64 startMs, std::uint64_t generation) {
    // Tested first after each wait, since the other checks read members, which is not allowed once
    // the screen has been destroyed.
    QPointer<PlayerScreenState> self(this);
    QList<tarvo::player::SubtitleSource> subtitles;
    for (const auto& file : m_playable.subtitles()) subtitles.append({file.url, file.language});
    for (;;) {
        std::exception_ptr failure;
        try {
            auto opening = m_engine->open(m_playable.url(), m_playable.headers(), m_playable.uaFallback(), startMs,
                                          subtitles);
            co_await opening;
        } catch (...) {
            // The exception is kept and dealt with below, because C++ allows no co_await inside a
            // catch handler and the retry has to wait.
            failure = std::current_exception();
        }
        // A newer open took over, or the screen went away meanwhile.
        if (!self || !shown() || m_exiting || generation != m_openGeneration) co_return;
        if (!failure) {
            m_error.reset();
            m_openAttempt = 0;
            Q_EMIT changed();
            co_return;
        }
        // The first failure asks the policy for attempt 1, the second for attempt 2, and so on, as
        // m_openAttempt goes up just after a wait has been granted.
        const std::optional<qint64> retryWait = m_recovery->policy().openRetryWaitMs(m_openAttempt + 1);
        if (!retryWait) {
            const PlayerError error{QLatin1String(tarvo::player::errors::OpenFailed), describeFailure(failure)};
            showError(error);
            // showError leaves OpenFailed out of its own health record, so this failure is
            // recorded here.
            m_reporting->recordHealthFailure(error.code);
            co_return;
        }
        ++m_openAttempt;
        auto wait = sleepFor(*retryWait, this);
        co_await wait;
        if (!self || !shown() || m_exiting || generation != m_openGeneration) co_return;
    }
}

// ---- the engine's state -------------------------------------------------------------------------------

void PlayerScreenState::onEngineTick() {
    if (!shown() || !m_engine || playbackHeld()) return;
    // The furthest point reached in this item. Reopens keep it and switchToPlayable sets it back
    // to 0, so endedFarTooEarly can tell that a longer stream was playing before.
    m_maxPositionMs = std::max(m_maxPositionMs, m_engine->positionMs());
    // A connection that drops ends the file as if it had played out: an end well before the
    // file's own length is a failure (and no cue for the next episode).
    if (m_engine->ended() && !isLive() && !m_exiting && endedEarly()) {
        // The engine may go on reporting the end, so the flag lets the failure through once per
        // open; openCurrent clears it. The return below applies to later ticks too, or they would
        // count as a real end and close the player.
        if (!std::exchange(m_earlyEndSeen, true)) {
            const qint64 lengthMs = m_engine->durationMs();
            log::line(u"PLAYBACK"_s, {{u"endedEarly"_s, QString::number(m_lastPositionMs / 1000) + u"s"_s},
                                      {u"length"_s, QString::number(lengthMs / 1000) + u"s"_s}});
            onEngineError(
                PlayerError{QLatin1String(tarvo::player::errors::MediaKitError),
                            u"The stream ended at %1 s of %2 s"_s.arg(m_lastPositionMs / 1000).arg(lengthMs / 1000)});
        }
        return;
    }
    // A true answer means that the up-next part has taken this tick, so nothing below runs, above
    // all not the exit at the end.
    if (m_upNext->onTick({.isEpisode = m_playable.kind() == playback::PlayKind::Episode && !m_exiting,
                          .durationMs = m_engine->durationMs(),
                          .positionMs = m_engine->positionMs(),
                          .ended = m_engine->ended(),
                          .playbackBegan = m_playbackBegan,
                          .endedFarTooEarly = endedFarTooEarly()})) {
        return;
    }
    const tarvo::player::PlaybackPhase phase = m_engine->state().phase();
    const StateOverlay overlay = stateOverlay();
    // Ticks are frequent, so the signal is sent when the phase or the overlay differs from the
    // last tick. Until the first frame and while a card shows it is sent on each tick that gets
    // here.
    if (phase != m_lastPhase || overlay != m_lastOverlay || !m_sawFirstFrame || m_error) Q_EMIT changed();
    m_lastPhase = phase;
    m_lastOverlay = overlay;
    m_tracks->onEngineTick();

    // An ended live stream also takes this path, so it does not close the screen as a finished
    // film does.
    if (!m_engine->ended() || isLive() || m_exiting) {
        trackPlaybackHealth();
        m_reporting->onPlaying();
        return;
    }
    // Ended: a film the provider served as a short placeholder is remembered as such.
    if (m_playable.kind() == playback::PlayKind::Vod && !isLocalSource()) {
        // Called before exit, while the engine still knows the length of what it played.
        m_reporting->filmEnded(m_engine->durationMs(), endedFarTooEarly());
        if (endedFarTooEarly()) {
            state::PlayerPresenter* presenter = m_container.read(state::playerPresenterProvider);
            presenter->snack(i18n::trKey(u"film_not_from_provider"_s), 4000);
        }
    }
    exit();
}

// Playback is recognised in two stages. A first frame is taken as seen once the engine plays or
// has a position; playback has begun once the position moves on while playing. A start at 0 ms
// sets just the first flag, and a tick at 400 ms the second. A resume at 600000 ms can set both in
// one tick, as the last position was reset to 0.
void PlayerScreenState::trackPlaybackHealth() {
    const qint64 position = m_engine->positionMs();
    const bool playing = m_engine->isPlaying();
    const qint64 now = Clock::instance().nowMs();
    // The progress clock starts afresh when playing resumes, so that time spent paused is not
    // taken for a stall.
    if (playing && !m_lastPlaying) m_lastProgressAtMs = now;
    if (playing != m_lastPlaying) Q_EMIT changed();
    m_lastPlaying = playing;
    if (!m_sawFirstFrame && (position > 0 || playing)) {
        log::line(u"PREROLL"_s, {{u"sawFirstFrame"_s, QString::number(position) + u"ms"_s},
                                 {u"playing"_s, playing ? u"true"_s : u"false"_s}});
        m_sawFirstFrame = true;
        m_firstFramePositionMs = position;
        m_lastProgressAtMs = now;
    }
    if (playing && position > 0 && position > m_lastPositionMs && !m_playbackBegan) {
        // Whatever the recovery had pending is dropped first, or it could reopen a stream that has
        // just started to play.
        m_recovery->dropPending();
        log::line(u"PREROLL"_s, {{u"playbackBegan"_s, QString::number(position) + u"ms"_s}});
        m_playbackBegan = true;
        m_error.reset();
        Q_EMIT changed();
    }
    // A move in either direction counts as progress, so a seek backwards does not look like a
    // stall.
    if (position != m_lastPositionMs) {
        m_lastPositionMs = position;
        m_lastProgressAtMs = now;
        m_recovery->onPositionMoved();
    }
    // Both positions are cut to whole seconds before the comparison. With a first frame at 600900
    // ms (600 s) the success is recorded from 620000 ms (620 s) on, and once only.
    if (!m_reporting->healthSuccessRecorded() && m_firstFramePositionMs &&
        position / 1000 - *m_firstFramePositionMs / 1000 >= 20) {
        m_reporting->recordHealthSuccess();
    }
}

// ---- failures -------------------------------------------------------------------------------------

void PlayerScreenState::onEngineError(const std::optional<PlayerError>& error) {
    // While casting or Multi-View holds playback the engine is stopped on purpose, so its errors
    // are ignored. Otherwise the recovery decides, and a card appears only if it calls showError.
    if (!shown() || playbackHeld()) return;
    m_recovery->onEngineError(error);
}

void PlayerScreenState::showError(const PlayerError& error) {
    if (!shown()) return;
    if (trySkipDamage()) return;
    log::line(u"PLAYERCARD"_s, {{u"code"_s, error.code},
                                {u"pos"_s, QString::number(m_engine->positionMs() / 1000)},
                                {u"playbackBegan"_s, m_playbackBegan ? u"true"_s : u"false"_s},
                                {u"sawFirstFrame"_s, m_sawFirstFrame ? u"true"_s : u"false"_s},
                                {u"silentReopens"_s, QString::number(m_recovery->silentReopens())}});
    // A pending reopen would otherwise start behind the card and take it away again.
    m_recovery->dropPending();
    m_error = error;
    loadCardVersions();
    Q_EMIT changed();
    probeDeliveryForError(error);
    keepControls();
    // tryOpen records an open failure itself, so recording it here as well would count it twice.
    if (error.code != QLatin1String(tarvo::player::errors::OpenFailed)) m_reporting->recordHealthFailure(error.code);
}

// For a local source a playback error is first treated as a damaged spot: it reopens 3 s further
// on, up to five times, and returns true so that no card is shown. An error at position 0 is not
// skipped, since nothing has played yet.
bool PlayerScreenState::trySkipDamage() {
    const qint64 position = m_engine->positionMs();
    if (!isLocalSource() || m_damageSkips >= 5 || position <= 0) return false;
    const qint64 target = position + 3000;
    const qint64 length = m_engine->durationMs();
    // No skip into the last second. With a length of 60000 ms, an error at 57500 ms gives the
    // target 60500 ms, which is past 59000 ms, so the card is shown. An unknown length of 0 does
    // not prevent the skip.
    if (length >= 1 && target >= length - 1000) return false;
    ++m_damageSkips;
    log::line(u"RECORDING"_s, {{u"damagedAt"_s, QString::number(position / 1000) + u"s"_s},
                               {u"skipTo"_s, QString::number(target / 1000) + u"s"_s},
                               {u"attempt"_s, QString::number(m_damageSkips)}});
    m_recovery->dropPending();
    m_error.reset();
    Q_EMIT changed();
    auto reopen = openCurrent(false, target);
    return true;
}

// A file on disk does not use the provider's line. A live channel that comes through the app's own
// server still does, although isLocalSource counts it as local.
bool PlayerScreenState::dependsOnLine() const {
    if (isLocalSource()) return isLive() && isOwnServerUrl(m_playable.url());
    return true;
}

QCoro::Task<> PlayerScreenState::checkLineTakenOver() {
    QPointer<PlayerScreenState> self(this);
    // Armed again before anything can return or fail, so the checks go on after a skipped round or
    // an error. Only a busy line ends them, by the cancel below.
    m_takeoverCheckTimer = Clock::instance().callLater(kTakeoverCheckMs, this,
                                                       [this] { auto check = checkLineTakenOver(); });
    if (!shown() || m_exiting || playbackHeld() || !dependsOnLine() || isTakeover()) co_return;
    std::optional<state::LineBusy> busy;
    try {
        auto asking = m_services->lineBusy(m_playable.playlistId().value_or(QString()), !m_engine->isPlaying());
        busy = co_await asking;
    } catch (...) {
        log::caught(u"player line check");
    }
    if (!self || !shown() || m_exiting || !busy) co_return;
    cancel(m_takeoverCheckTimer);
    showTakeover(busy->watcher, busy->recording);
}

// An end before any progress does not count, and a short placeholder is left to endedFarTooEarly,
// so one end is not handled both as a dropped connection and as a false film.
bool PlayerScreenState::endedEarly() const {
    // libmpv's own length is what it read, so it cannot tell a cut from the end: its report that
    // the source broke off can.
    return m_engine->state().cutShort && m_lastPositionMs > 0 && !endedFarTooEarly();
}

// Recognises a short clip served in place of the real item. With 5400 s expected and 12000 ms
// delivered, 12 * 20 = 240 is below 5400, so it is true. An unknown expected length counts as 0
// and gives false, as does having once played past 15 s.
bool PlayerScreenState::endedFarTooEarly() const {
    const qint64 expected = m_playable.durationSeconds().value_or(0);
    const qint64 lengthMs = m_engine->durationMs();
    return expected >= 300 && lengthMs > 0 && lengthMs <= 15'000 && m_maxPositionMs <= 15'000 &&
           (lengthMs / 1000) * 20 < expected;
}

bool PlayerScreenState::isLocalSource() const { return !m_playable.isNetwork() || isOwnServerUrl(m_playable.url()); }

// A network film's first open is left out, since the pre-roll covers that wait; it counts as
// connecting only once a reconnect step is under way.
bool PlayerScreenState::connecting() const {
    if (m_error || !(isLive() || isLocalSource() || m_recovery->reconnectStep() > 0)) return false;
    // Waiting for the picture of this open, or for the next reconnect.
    return !m_playbackBegan || m_recovery->reopenWaiting();
}

// ---- actions --------------------------------------------------------------------------------------

void PlayerScreenState::retry() { auto retrying = retryOpen(); }

QCoro::Task<> PlayerScreenState::retryOpen() {
    if (!shown()) co_return;
    // Read before openCurrent sets the position back to 0. Live, or an item that never got
    // anywhere, passes no position and starts as it would the first time.
    const std::optional<qint64> resume = isLive() || m_lastPositionMs == 0 ? std::nullopt
                                                                           : std::optional(m_lastPositionMs);
    m_error.reset();
    Q_EMIT changed();
    auto opening = openCurrent(false, resume);
    co_await opening;
}

QCoro::Task<> PlayerScreenState::switchToPlayable(Playable request) {
    if (!shown()) co_return;
    m_playable = std::move(request);
    m_maxPositionMs = 0;
    // The zap context moves along if the new item is in its list, so previous and next go on from
    // there. An item that is not in the list leaves the context where it was.
    if (m_zap && m_playable.contentId()) {
        const auto& items = m_zap->items();
        for (qsizetype i = 0; i < items.size(); ++i) {
            if (items.at(i).contentId() == m_playable.contentId()) {
                // The loop has to end here: the assignment replaces the context that items was
                // taken from.
                m_zap = m_zap->at(i);
                break;
            }
        }
    }
    // Cleared before the signal, so listeners do not see the new item with the old one's picture
    // flags; openCurrent would clear them later, or not at all if it returns early.
    m_sawFirstFrame = m_playbackBegan = false;
    Q_EMIT changed();
    auto opening = openCurrent();
    co_await opening;
}

// The flag pairs each stop with one reopen, so repeated calls with the same value do nothing. The
// position is read before the stop, and network live keeps none, because it rejoins the channel as
// it is now.
void PlayerScreenState::setAppActive(bool active) {
    if (!shown() || m_exiting) return;
    if (!active && !m_pausedInBackground) {
        m_pausedInBackground = true;
        m_resumeFromMs = isLiveNetwork() ? std::nullopt : std::optional(m_engine->positionMs());
        m_reporting->saveOnLeave();
        auto stopping = m_engine->stop();
    } else if (active && m_pausedInBackground) {
        m_pausedInBackground = false;
        const auto resume = std::exchange(m_resumeFromMs, std::nullopt);
        // A takeover card stays up when the app comes back; reopening would claim the line again
        // without the viewer asking for it.
        if (isTakeover()) return;
        m_sawFirstFrame = m_playbackBegan = false;
        auto reopen = openCurrent(false, resume);
    }
}

void PlayerScreenState::exit() { auto leaving = exitAsync(); }

QCoro::Task<> PlayerScreenState::exitAsync() {
    if (m_exiting || !shown()) co_return;
    QPointer<PlayerScreenState> self(this);
    // Set before the first wait, so a second call returns at once and the callbacks that test it
    // turn the parts away while the leave is under way.
    m_exiting = true;
    m_recovery->cancelReopen();
    m_reporting->clearPresence();
    const qint64 positionMs = m_engine->positionMs();
    if (m_playable.tracksHistory() && positionMs >= 1000) {
        // The write is waited for at most 3 s; a slow store does not hold the viewer back.
        auto limit = std::make_shared<FirstDone>();
        auto writing = m_reporting->writeHistory(positionMs / 1000);
        // The finished write or the timer ends the wait, whichever comes first. Both hold the
        // shared limit, so a write that ends late still finds it alive.
        auto watching = finishWhenDone(std::move(writing), limit);
        const Clock::TimerId timer = Clock::instance().callLater(kExitWriteLimitMs, this, [limit] { limit->finish(); });
        FirstDone::Awaiter written{limit};
        co_await written;
        if (!self) co_return;
        Clock::instance().cancel(timer);
        m_reporting->maybeRecordHistory(true);
    } else if (isLive()) {
        m_reporting->pushHistory(true);
    }
    auto stopping = m_engine->stop();
    co_await stopping;
    // dispose may have run during the wait. It has then released the window and the line itself,
    // and the engine is gone.
    if (!self || m_disposed) co_return;
    releaseFullscreen();
    clearLineUse();
    m_closed = true;
    cancelTimers();
    Q_EMIT changed();
    // Sent last, with the state already closed and the timers gone, so a receiver sees a finished
    // screen. A live exit hands over the channel that was playing; other items hand over nothing.
    Q_EMIT finished(isLive() ? std::optional(m_playable) : std::nullopt);
}

// ---- window and tear-down -------------------------------------------------------------------------

void PlayerScreenState::holdFullscreen() {
    // The player's own window hold (nested players are counted by the holds) and its mark that a
    // full-screen player is showing.
    if (!m_windowHold.held()) m_windowHold = FullscreenHold::take();
    if (!m_keepAwake.held()) m_keepAwake = KeepAwakeHold::take();
    ui::FullscreenPlayer::instance().enter(this);
}

// A normal leave gets here twice, from exitAsync and again from dispose, so each of these releases
// has to bear being repeated.
void PlayerScreenState::releaseFullscreen() {
    m_windowHold.release();
    m_keepAwake.release();
    ui::FullscreenPlayer::instance().exit(this);
}

void PlayerScreenState::clearLineUse() {
    m_container.set(state::playerLineUseProvider, std::optional<state::LineUse>{});
}

void PlayerScreenState::cancel(Clock::TimerId& timer) {
    // An id of 0 means that no timer is set. The member is zeroed as the id is handed over, so a
    // second cancel does nothing.
    if (timer != 0) Clock::instance().cancel(std::exchange(timer, 0));
}

void PlayerScreenState::cancelTimers() {
    cancel(m_takeoverCheckTimer);
    m_recovery->cancelTimers();
    cancel(m_volumeBadgeTimer);
    m_catchupSeeker.cancel();
}

// Can be called by hand and again by the destructor; the flag makes the second call return at
// once. Timers go first, because their callbacks use the engine that is given away below.
void PlayerScreenState::dispose() {
    if (std::exchange(m_disposed, true)) return;
    cancelTimers();
    if (m_guide) m_guide->dispose();
    if (m_preRoll) m_preRoll->stop();
    releaseFullscreen();
    if (!m_engine) return;
    // Cut before the engine is shut down, so its last reports do not reach onEngineTick while the
    // screen is being taken apart.
    disconnect(m_engine.get(), nullptr, this, nullptr);
    const qint64 positionMs = m_engine->positionMs();
    // Started while m_engine is still set, since the reporting part gets the engine through this
    // screen. It is not awaited, as a destructor cannot wait.
    if (m_playable.tracksHistory() && positionMs > 0) auto writing = m_reporting->writeHistory(positionMs / 1000);
    // The engine lives until its own dispose has run; nothing calls it afterwards.
    [](std::unique_ptr<PlayerEngine> engine) -> QCoro::Task<> {
        // The engine is a parameter, so the coroutine's frame owns it and frees it when the
        // shutdown is over, even if the screen has gone by then.
        auto disposing = engine->dispose();
        co_await disposing;
    }(std::move(m_engine));
    m_reporting->clearPresence();
    clearLineUse();
}

} // namespace tarvo::features::player

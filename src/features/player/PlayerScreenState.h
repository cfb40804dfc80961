#pragma once

// The full-screen player's behaviour: it owns the engine, opens the request (retrying a failed
// open call after 300, 1,200 and 2,700 ms), watches the engine's state and errors, shows the error
// card and checks the line for another device. Getting a failing stream back is `PlayerRecovery`
// (the reconnect ladder, the held-back early failure, the silent and mid-play reopens, the stall
// watch); what it tells the rest of the system (history, presence, stream health) is
// `PlayerReporting`. QML lays out the video, the error card, the connecting overlay and the
// control overlay from its properties; the overlay's visibility and focus rules are `controls`.

#include "data/domain/TitleVersions.h"
#include "data/playback/Playable.h"
#include "features/player/CatchupSlicer.h"
#include "features/player/PlayerControlsState.h"
#include "features/player/PlayerGuideState.h"
#include "features/player/PlayerKeyRouter.h"
#include "features/player/PlayerRecordingState.h"
#include "features/player/PlayerRecovery.h"
#include "features/player/PlayerReporting.h"
#include "features/player/PlayerSideActions.h"
#include "features/player/ZapCoalescer.h"
#include "player/PlayerEngine.h"
#include "player/RecoveryPolicy.h"
#include "state/cells/Cell.h"
#include "state/health/PlaylistHealth.h"
#include "state/playback/OpenPlayer.h"
#include "state/playback/PlayerServices.h"

#include "features/player/PlayerTracksState.h"
#include "features/player/PreRollState.h"
#include "features/player/UpNextState.h"

#include "core/WindowBridge.h"
#include "core/utils/Clock.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace tarvo::player {
struct MediaKitFlags;
}

namespace tarvo::features::player {

using playback::Playable;
using tarvo::player::PlayerEngine;
using tarvo::player::PlayerError;

class PlayerScreenState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the player presenter")
    Q_PROPERTY(QObject* engine READ engineObject CONSTANT)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(bool hasError READ hasError NOTIFY changed)
    Q_PROPERTY(QString errorCode READ errorCode NOTIFY changed)
    Q_PROPERTY(QString cardTitle READ cardTitle NOTIFY changed)
    Q_PROPERTY(QString cardMessage READ cardMessage NOTIFY changed)
    // Each entry: {action: "retry" | "next" | "versions" | "exit" | "watchHere", label, icon, filled}.
    Q_PROPERTY(QVariantList cardButtons READ cardButtons NOTIFY changed)
    Q_PROPERTY(bool takeover READ isTakeover NOTIFY changed)
    Q_PROPERTY(bool connecting READ connecting NOTIFY changed)
    Q_PROPERTY(bool reconnecting READ reconnecting NOTIFY changed)
    // The volume badge: shown for 1,400 ms after each volume change, with the level (0 while muted).
    Q_PROPERTY(bool volumeBadgeVisible READ volumeBadgeVisible NOTIFY changed)
    Q_PROPERTY(int volumeBadgeLevel READ volumeBadgeLevel NOTIFY changed)
    // "fit", "fill" or "stretch"; `videoFit` is the same as the video view's fit.
    Q_PROPERTY(QString aspect READ aspectName NOTIFY changed)
    Q_PROPERTY(QString videoFit READ videoFit NOTIFY changed)
    // A catch-up position is pending or opening; the position (ms into the programme) while pending, else -1.
    Q_PROPERTY(bool catchupSeeking READ catchupSeeking NOTIFY changed)
    Q_PROPERTY(qint64 catchupSeekPositionMs READ catchupSeekPositionMs NOTIFY changed)
    Q_PROPERTY(tarvo::features::player::PlayerControlsState* controls READ controls CONSTANT)
    Q_PROPERTY(QString subtitle READ subtitle CONSTANT)
    Q_PROPERTY(bool live READ live CONSTANT)
    // The one state overlay over the video: "", "casting", "error", "catchupSkip",
    // "connecting", "preroll" or "spinner".
    Q_PROPERTY(QString stateOverlay READ stateOverlayName NOTIFY changed)
    Q_PROPERTY(tarvo::features::player::UpNextState* upNext READ upNext CONSTANT)
    // The pre-roll while a network film, episode or catch-up programme starts; null otherwise.
    Q_PROPERTY(tarvo::features::player::PreRollState* preRoll READ preRoll NOTIFY preRollChanged)
    // Recording and reminders from the player: record now, schedule, remind, the REC badge.
    Q_PROPERTY(tarvo::features::player::PlayerRecordingState* recording READ recording CONSTANT)
    // Audio and subtitles: the stored subtitle choice and the tracks sheet.
    Q_PROPERTY(tarvo::features::player::PlayerTracksState* tracks READ tracks CONSTANT)
    // Casting and the side actions: the channel list, Multi-View, casting, sharing.
    Q_PROPERTY(tarvo::features::player::PlayerSideActions* sideActions READ sideActions CONSTANT)
    // The guide inside the player.
    Q_PROPERTY(tarvo::features::player::PlayerGuideState* guide READ guide CONSTANT)

public:
    // The rungs of the live reconnect ladder; its waits and the other recovery rules are
    // `RecoveryPolicy::player()`.
    static constexpr int kLadderSpent = int(tarvo::player::rungs::kPlayerMs.size());
    static constexpr qint64 kTakeoverCheckMs = 12'000;
    static constexpr qint64 kExitWriteLimitMs = 3'000;

    static constexpr qint64 kVolumeBadgeMs = 1'400;
    static constexpr qint64 kCatchupOpenLimitMs = 20'000;
    static constexpr double kSwipeVelocity = 200;

    enum class AspectMode : std::uint8_t { fit, fill, stretch };

    // What the other parts of the screen (controls, up-next, guide, casting, recordings) tell the
    // keys and the transport, and do for them. Each part plugs in its own; an empty one stands for
    // "not there": nothing shown, nothing open, nothing done.
    struct Seams {
        std::function<bool()> controlsVisible;
        std::function<bool()> guideOpen;
        std::function<bool()> modalOpen;
        std::function<bool()> casting;
        std::function<bool()> upNextVisible;
        std::function<int()> upNextFocus; // 0 play now, 1 dismiss, -1 the controls hold the highlight
        std::function<void()> showControls;
        std::function<void()> showControlsOnLiveRow;
        std::function<void()> keepControls;
        std::function<void()> scheduleHide;
        std::function<void()> openLiveGuide;
        std::function<void()> upNextPlayNow;
        std::function<void()> upNextDismiss;
        std::function<void(int)> setUpNextFocus;
        std::function<void(const PlayerKey&)> guideKey;
        // Empty: the desktop window's own toggle.
        std::function<void()> toggleFullscreen;
        // A record-now recording of this channel is running.
        std::function<bool(const Playable&)> recordingChannel;
    };

    using EngineFactory = std::function<std::unique_ptr<PlayerEngine>(const tarvo::player::MediaKitFlags&)>;

    // Starts the player at once. `container` gives the services and the line use; `engineFactory`
    // (empty: the libmpv engine) makes the engine.
    PlayerScreenState(state::Container& container, state::PlayerRoute route, EngineFactory engineFactory = {},
                      QObject* parent = nullptr);
    ~PlayerScreenState() override;

    [[nodiscard]] PlayerEngine* engine() const { return m_engine.get(); }
    [[nodiscard]] QObject* engineObject() const { return m_engine.get(); }
    [[nodiscard]] const Playable& playable() const { return m_playable; }
    [[nodiscard]] QString title() const { return m_playable.title(); }
    [[nodiscard]] bool hasError() const { return m_error.has_value(); }
    [[nodiscard]] const std::optional<PlayerError>& error() const { return m_error; }
    [[nodiscard]] QString errorCode() const { return m_error ? m_error->code : QString(); }
    [[nodiscard]] QString cardTitle() const;
    [[nodiscard]] QString cardMessage() const;
    [[nodiscard]] QVariantList cardButtons() const;
    [[nodiscard]] bool isTakeover() const;
    // The delivery probe found the connection to the stream's server blocked.
    [[nodiscard]] bool deliveryBlocked() const { return m_deliveryBlocked; }
    // The other copies the card offers (films and episodes that cannot be decoded).
    [[nodiscard]] const QList<TitleVersion>& cardVersions() const { return m_cardVersions; }
    QCoro::Task<> openVersionsFromCard();
    [[nodiscard]] bool connecting() const;
    [[nodiscard]] bool reconnecting() const { return m_recovery->reconnectStep() > 0; }
    [[nodiscard]] int reconnectStep() const { return m_recovery->reconnectStep(); }
    [[nodiscard]] int openAttempt() const { return m_openAttempt; }
    [[nodiscard]] bool playbackBegan() const { return m_playbackBegan; }
    [[nodiscard]] bool pendingError() const { return m_recovery->pendingError(); }
    [[nodiscard]] bool exiting() const { return m_exiting; }
    [[nodiscard]] bool closed() const { return m_closed; }
    [[nodiscard]] Seams& seams() { return m_seams; }
    [[nodiscard]] const std::optional<playback::LiveZapContext>& zapContext() const { return m_zap; }
    [[nodiscard]] bool zapping() const { return m_zapper.zapping(); }
    [[nodiscard]] bool volumeBadgeVisible() const { return m_volumeBadgeVisible; }
    [[nodiscard]] int volumeBadgeLevel() const;
    [[nodiscard]] AspectMode aspect() const { return m_aspect; }
    [[nodiscard]] QString aspectName() const;
    [[nodiscard]] QString videoFit() const;
    [[nodiscard]] bool catchupSeeking() const { return m_catchupSeeker.seeking(); }
    [[nodiscard]] qint64 catchupSeekPositionMs() const { return m_catchupSeeker.pendingMs().value_or(-1); }
    [[nodiscard]] qint64 catchupBaseMs() const { return m_catchupBaseMs; }
    // The programme position for catch-up (the slice's offset plus the engine's), else the engine's.
    [[nodiscard]] qint64 viewerPositionMs() const;
    // The bar length for the engine's current duration.
    [[nodiscard]] qint64 effectiveDurationMs() const;
    [[nodiscard]] PlayerControlsState* controls() const { return m_controls.get(); }
    [[nodiscard]] QString subtitle() const { return m_playable.subtitle().value_or(QString()); }
    [[nodiscard]] bool live() const { return isLive(); }
    [[nodiscard]] StateOverlay stateOverlay() const;
    [[nodiscard]] QString stateOverlayName() const { return features::player::stateOverlayName(stateOverlay()); }
    // The length the bars show and seek against, for the engine's duration `engineMs`.
    [[nodiscard]] Q_INVOKABLE qint64 barLengthMs(qint64 engineMs) const;
    // The seek row's texts and slider: {left, right, sliderTo, sliderValue, enabled}.
    [[nodiscard]] Q_INVOKABLE QVariantMap seekRow(qint64 positionMs, qint64 engineMs) const;
    // Not live and a positive bar length.
    [[nodiscard]] bool seekable() const;
    // The viewer has paused a started item (a live item never counts as paused).
    [[nodiscard]] bool viewerPaused() const;
    [[nodiscard]] UpNextState* upNext() const { return m_upNext.get(); }
    [[nodiscard]] PreRollState* preRoll() const { return m_preRoll; }
    [[nodiscard]] PlayerRecordingState* recording() const { return m_recording.get(); }
    // Audio and subtitles.
    [[nodiscard]] PlayerTracksState* tracks() const { return m_tracks.get(); }
    [[nodiscard]] PlayerSideActions* sideActions() const { return m_sideActions.get(); }
    [[nodiscard]] PlayerGuideState* guide() const { return m_guide.get(); }

    // The card's actions and Back.
    // A card button by its action name (see `cardButtons`).
    Q_INVOKABLE void cardAction(const QString& action);
    Q_INVOKABLE void retry();
    Q_INVOKABLE void exit();
    Q_INVOKABLE void watchHere();
    // A back request that reached the player: closes the guide, else hides the controls (no
    // error card up), else leaves.
    Q_INVOKABLE void back();
    // The window went to the background (false) or came back (true).
    Q_INVOKABLE void setAppActive(bool active);

    QCoro::Task<> exitAsync();
    QCoro::Task<> retryOpen();
    // Plays another request in this screen (the next episode, a channel chosen in the guide).
    QCoro::Task<> switchToPlayable(Playable request);

    // The screen's key handler: true when handled, false to let the application's bindings act.
    // `surfaceFocus`: the video surface itself has primary focus; `playPauseFocus`: the play/pause
    // button has.
    Q_INVOKABLE bool handleKey(int key, int modifiers, bool autoRepeat, bool surfaceFocus, bool playPauseFocus);
    Q_INVOKABLE void zapNext();
    Q_INVOKABLE void zapPrev();
    // Opens channel `index` of the zap context; only the latest of zaps made while a channel
    // opens is opened. `keepUi`: keep the controls shown.
    QCoro::Task<> zapTo(qsizetype index, bool keepUi = true);
    // The end of a vertical drag over the video, at `velocity` px/s (negative: upwards).
    Q_INVOKABLE void onVerticalDrag(double velocity);
    Q_INVOKABLE void togglePlayPause();
    Q_INVOKABLE void skip(int seconds);
    Q_INVOKABLE void seekTo(qint64 positionMs);
    void seekCatchup(qint64 positionMs);
    QCoro::Task<> openCatchupSlice(playback::CatchupSlice slice);
    Q_INVOKABLE void cycleAspect();
    Q_INVOKABLE void onPip();
    // Makes `volume` the shared volume, hands it to the engine and shows the badge.
    void setVolume(tarvo::player::PcVolume volume);

Q_SIGNALS:
    void changed();
    void preRollChanged();
    // The screen is done; the result is the live request for a live player, else none.
    void finished(std::optional<tarvo::playback::Playable> result);

private:
    friend class ScreenKeyActions;
    friend class PlayerSideActions;
    // Tests put another channel list in place, as a switch of the guide's source does.
    friend struct PlayerScreenProbe;
    [[nodiscard]] ZapCoalescer::Hooks zapHooks();
    void makeUpNext(std::optional<state::EpisodeQueue> queue);
    // Shows the pre-roll from the start of a network film, episode or catch-up programme until its
    // playback has begun, and drops it when a card or the connecting notice takes its place.
    void updatePreRoll();
    void wireEngine();
    void applyVolume();
    void keepControls();
    void snack(const QString& text);
    // The open sequence's start for a catch-up item: the slice moves to it and the stream starts at 0.
    [[nodiscard]] qint64 resliceAtOpen(qint64 startMs);
    void wireControls();
    void wireRecording(std::optional<QString> recordingLiveUrl);
    // Audio and subtitles.
    void makeTracks();
    // The guide inside the player; `openAtStart`: the overlay opens once the screen is up.
    void wireGuide(bool openAtStart);
    QCoro::Task<> openCurrent(bool keepReconnectBudget = false, std::optional<qint64> resumeFromMs = std::nullopt);
    QCoro::Task<> tryOpen(qint64 startMs, std::uint64_t generation);
    void onEngineTick();
    void trackPlaybackHealth();
    void onEngineError(const std::optional<PlayerError>& error);
    void makeRecovery();
    void makeReporting();
    void showError(const PlayerError& error);
    // The request has no playlist or plays from the active one.
    [[nodiscard]] bool streamIsOnActiveLine() const;
    // The line's health as the card tells it: ok for a stream of another playlist.
    [[nodiscard]] state::PlaylistHealth cardHealth() const;
    [[nodiscard]] bool localRecording() const;
    // The card may blame the line or the connection (not for a picture the device cannot decode or
    // a damaged recording).
    [[nodiscard]] bool cardBlamesLine() const;
    [[nodiscard]] bool hasNextChannel() const;
    // Tells a blocked connection from a dead stream, without waiting.
    void probeDeliveryForError(const PlayerError& error);
    void loadCardVersions();
    bool trySkipDamage();
    QCoro::Task<> checkLineTakenOver();
    void showTakeover(const QString& watcher, const QString& recording);
    [[nodiscard]] bool endedFarTooEarly() const;
    // The file ended because its connection broke off, not because it played out.
    [[nodiscard]] bool endedEarly() const;
    [[nodiscard]] bool isLive() const { return m_playable.kind() == playback::PlayKind::Live; }
    [[nodiscard]] bool isLiveNetwork() const { return isLive() && m_playable.isNetwork(); }
    [[nodiscard]] bool isLocalSource() const;
    [[nodiscard]] bool dependsOnLine() const;
    void holdFullscreen();
    void releaseFullscreen();
    void cancel(Clock::TimerId& timer);
    void cancelTimers();
    void clearLineUse();
    void dispose();
    [[nodiscard]] bool shown() const { return !m_disposed && !m_closed; }

    state::Container& m_container;
    state::PlayerServices* m_services;
    Playable m_playable;
    std::optional<playback::LiveZapContext> m_zap;
    std::unique_ptr<PlayerEngine> m_engine;

    bool m_exiting{false};
    bool m_closed{false};
    bool m_disposed{false};
    std::optional<PlayerError> m_error;
    int m_openAttempt{0};
    std::uint64_t m_openGeneration{0};
    std::unique_ptr<PlayerRecovery> m_recovery;
    std::unique_ptr<PlayerReporting> m_reporting;
    qint64 m_lastPositionMs{0};
    std::optional<qint64> m_lastProgressAtMs;
    Clock::TimerId m_takeoverCheckTimer{0};
    bool m_takeoverChecksOff{false};
    bool m_lastPlaying{false};
    tarvo::player::PlaybackPhase m_lastPhase{tarvo::player::PlaybackPhase::Idle};
    StateOverlay m_lastOverlay{StateOverlay::None};
    bool m_sawFirstFrame{false};
    bool m_playbackBegan{false};
    std::optional<qint64> m_firstFramePositionMs;
    bool m_pausedInBackground{false};
    std::optional<qint64> m_resumeFromMs;
    std::optional<QString> m_takeoverRecording;
    std::optional<QString> m_takeoverDevice;
    int m_damageSkips{0};
    bool m_deliveryBlocked{false};
    bool m_earlyEndSeen{false};
    QList<TitleVersion> m_cardVersions;
    QMetaObject::Connection m_versionsWatch;
    qint64 m_maxPositionMs{0};
    FullscreenHold m_windowHold;
    // The screen saver stays off while the player is up.
    KeepAwakeHold m_keepAwake;

    Seams m_seams;
    ZapCoalescer m_zapper;
    CatchupSeeker m_catchupSeeker;
    qint64 m_catchupBaseMs{0};
    AspectMode m_aspect{AspectMode::fit};
    bool m_volumeBadgeVisible{false};
    Clock::TimerId m_volumeBadgeTimer{0};
    std::unique_ptr<PlayerControlsState> m_controls;
    std::unique_ptr<UpNextState> m_upNext;
    // Audio and subtitles (after the controls: an open sheet lets them go when it goes).
    std::unique_ptr<PlayerTracksState> m_tracks;
    PreRollState* m_preRoll{nullptr};
    std::unique_ptr<PlayerRecordingState> m_recording;
    // Casting and the side actions (last: it goes first, while the screen's parts are still there).
    std::unique_ptr<PlayerSideActions> m_sideActions;
    void wireSideActions();
    [[nodiscard]] bool playbackHeld() const { return m_sideActions && m_sideActions->holdsPlayback(); }
    // The guide inside the player.
    std::unique_ptr<PlayerGuideState> m_guide;
};

} // namespace tarvo::features::player

#pragma once

// The full-screen player's behaviour: it owns the engine, opens the request (retrying a failed
// open after 300, 1,200 and 2,700 ms), watches the engine's state and errors, holds an early
// failure back while a slow start may still come good, reconnects a failing live stream after
// 8, 20, 40, 60, 60, 60 and 60 s, reopens once silently, checks films for stalls and the line for
// another device, writes the watch history (at most once per 10 s of playback, and on exit) and
// publishes presence. QML lays out the video, the error card, the connecting overlay and the
// control overlay from its properties; the overlay's visibility and focus rules are `controls`.

#include "data/domain/TitleVersions.h"
#include "data/playback/Playable.h"
#include "features/player/CatchupSlicer.h"
#include "features/player/PlayerControlsState.h"
#include "features/player/PlayerGuideState.h"
#include "features/player/PlayerKeyRouter.h"
#include "features/player/PlayerRecordingState.h"
#include "features/player/PlayerSideActions.h"
#include "features/player/ZapCoalescer.h"
#include "player/PlayerEngine.h"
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

// Progress writes: one per 10 s of playback forward, any step back, and every forced write
// except one at exactly the second saved last.
class HistoryThrottle {
public:
    static constexpr qint64 kStepSeconds = 10;
    [[nodiscard]] bool shouldSave(qint64 positionSeconds, bool force);
    void reset() { m_lastSaved.reset(); }

private:
    std::optional<qint64> m_lastSaved;
};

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
    static constexpr int kMaxOpenRetries = 3;
    static constexpr qint64 kPendingErrorMs = 5'000;
    static constexpr int kPendingErrorMaxWaits = 12;
    static constexpr int kLadderSpent = 7;
    static constexpr qint64 kReconnectResetMs = 60'000;
    static constexpr qint64 kSilentReopenMs = 600;
    static constexpr qint64 kMidPlayReopenSpacingMs = 120'000;
    static constexpr qint64 kStallCheckMs = 3'000;
    static constexpr qint64 kStallMs = 20'000;
    static constexpr qint64 kStallWhileLoadingMs = 90'000;
    static constexpr qint64 kTakeoverCheckMs = 12'000;
    static constexpr qint64 kPresenceRestampMs = 30'000;
    static constexpr qint64 kExitWriteLimitMs = 3'000;
    // Seconds waited before each live reconnect.
    [[nodiscard]] static qint64 reconnectWaitMs(int step);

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
    [[nodiscard]] bool reconnecting() const { return m_reconnectStep > 0; }
    [[nodiscard]] int reconnectStep() const { return m_reconnectStep; }
    [[nodiscard]] int openAttempt() const { return m_openAttempt; }
    [[nodiscard]] bool playbackBegan() const { return m_playbackBegan; }
    [[nodiscard]] bool pendingError() const { return m_pendingError.has_value(); }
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
    void ladderStep();
    void maybeShowPendingError();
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
    void recordHealthFailure(const QString& code);
    void recordHealthSuccess();
    void checkForStall();
    QCoro::Task<> checkLineTakenOver();
    void showTakeover(const QString& watcher, const QString& recording);
    [[nodiscard]] bool endedFarTooEarly() const;
    // The file ended because its connection broke off, not because it played out.
    [[nodiscard]] bool endedEarly() const;
    [[nodiscard]] bool isLive() const { return m_playable.kind() == playback::PlayKind::Live; }
    [[nodiscard]] bool isLiveNetwork() const { return isLive() && m_playable.isNetwork(); }
    [[nodiscard]] bool isLocalSource() const;
    [[nodiscard]] bool dependsOnLine() const;
    [[nodiscard]] std::optional<QString> healthKey() const;
    void stampPresence();
    void maybeRecordHistory(bool force);
    QCoro::Task<bool> writeHistory(qint64 seconds);
    void reopenLater(qint64 delayMs, bool keepBudget, std::optional<qint64> resumeFromMs);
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
    std::optional<PlayerError> m_pendingError;
    Clock::TimerId m_pendingErrorTimer{0};
    int m_pendingErrorWaits{0};
    int m_reconnectStep{0};
    Clock::TimerId m_reconnectTimer{0};
    // The pending reopen is a step of the live reconnect ladder.
    bool m_ladderReopenPending{false};
    Clock::TimerId m_reconnectResetTimer{0};
    bool m_healthFailureRecorded{false};
    bool m_healthSuccessRecorded{false};
    Clock::TimerId m_stallCheckTimer{0};
    qint64 m_lastPositionMs{0};
    std::optional<qint64> m_lastProgressAtMs;
    Clock::TimerId m_takeoverCheckTimer{0};
    bool m_takeoverChecksOff{false};
    bool m_stallMayClear{false};
    bool m_lastPlaying{false};
    bool m_lastWaiting{false};
    StateOverlay m_lastOverlay{StateOverlay::None};
    bool m_sawFirstFrame{false};
    bool m_playbackBegan{false};
    std::optional<qint64> m_firstFramePositionMs;
    bool m_pausedInBackground{false};
    std::optional<qint64> m_resumeFromMs;
    HistoryThrottle m_historyThrottle;
    std::optional<qint64> m_presenceSinceMs;
    int m_silentReopens{0};
    std::optional<qint64> m_lastMidPlayReopenAtMs;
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

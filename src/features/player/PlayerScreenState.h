#pragma once

// The full-screen player's behaviour: it owns the engine, opens the request (retrying a failed
// open after 300, 1,200 and 2,700 ms), watches the engine's state and errors, holds an early
// failure back while a slow start may still come good, reconnects a failing live stream after
// 8, 20, 40, 60, 60, 60 and 60 s, reopens once silently, checks films for stalls and the line for
// another device, writes the watch history (at most once per 10 s of playback, and on exit) and
// publishes presence. QML lays out the video, the error card and the connecting overlay from its
// properties.

#include "data/playback/Playable.h"
#include "player/PlayerEngine.h"
#include "state/cells/Cell.h"
#include "state/playback/OpenPlayer.h"
#include "state/playback/PlayerServices.h"

#include "features/player/PreRollState.h"
#include "features/player/UpNextState.h"

#include "core/WindowBridge.h"
#include "core/utils/Clock.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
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
    // Each entry: {action: "retry" | "exit" | "watchHere", label, icon, filled}.
    Q_PROPERTY(QVariantList cardButtons READ cardButtons NOTIFY changed)
    Q_PROPERTY(bool takeover READ isTakeover NOTIFY changed)
    Q_PROPERTY(bool connecting READ connecting NOTIFY changed)
    Q_PROPERTY(bool reconnecting READ reconnecting NOTIFY changed)
    Q_PROPERTY(tarvo::features::player::UpNextState* upNext READ upNext CONSTANT)
    // The pre-roll while a network film, episode or catch-up programme starts; null otherwise.
    Q_PROPERTY(tarvo::features::player::PreRollState* preRoll READ preRoll NOTIFY preRollChanged)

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
    [[nodiscard]] bool connecting() const;
    [[nodiscard]] bool reconnecting() const { return m_reconnectStep > 0; }
    [[nodiscard]] int reconnectStep() const { return m_reconnectStep; }
    [[nodiscard]] int openAttempt() const { return m_openAttempt; }
    [[nodiscard]] bool playbackBegan() const { return m_playbackBegan; }
    [[nodiscard]] bool pendingError() const { return m_pendingError.has_value(); }
    [[nodiscard]] bool exiting() const { return m_exiting; }
    [[nodiscard]] bool closed() const { return m_closed; }
    [[nodiscard]] UpNextState* upNext() const { return m_upNext.get(); }
    [[nodiscard]] PreRollState* preRoll() const { return m_preRoll; }

    // The card's actions and Back.
    Q_INVOKABLE void retry();
    Q_INVOKABLE void exit();
    Q_INVOKABLE void watchHere();
    // The window went to the background (false) or came back (true).
    Q_INVOKABLE void setAppActive(bool active);

    QCoro::Task<> exitAsync();
    QCoro::Task<> retryOpen();
    // Plays another request in this screen (the next episode, a channel chosen in the guide).
    QCoro::Task<> switchToPlayable(Playable request);

Q_SIGNALS:
    void changed();
    void preRollChanged();
    // The screen is done; the result is the live request for a live player, else none.
    void finished(std::optional<tarvo::playback::Playable> result);

private:
    void makeUpNext(std::optional<state::EpisodeQueue> queue);
    // Shows the pre-roll from the start of a network film, episode or catch-up programme until its
    // playback has begun, and drops it when a card or the connecting notice takes its place.
    void updatePreRoll();
    void wireEngine();
    QCoro::Task<> openCurrent(bool keepReconnectBudget = false, std::optional<qint64> resumeFromMs = std::nullopt);
    QCoro::Task<> tryOpen(qint64 startMs, std::uint64_t generation);
    void onEngineTick();
    void trackPlaybackHealth();
    void onEngineError(const std::optional<PlayerError>& error);
    void ladderStep();
    void maybeShowPendingError();
    void showError(const PlayerError& error);
    bool trySkipDamage();
    void recordHealthFailure(const QString& code);
    void recordHealthSuccess();
    void checkForStall();
    QCoro::Task<> checkLineTakenOver();
    void showTakeover(const QString& watcher, const QString& recording);
    [[nodiscard]] bool endedFarTooEarly() const;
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
    qint64 m_maxPositionMs{0};
    FullscreenHold m_windowHold;
    std::unique_ptr<UpNextState> m_upNext;
    PreRollState* m_preRoll{nullptr};
};

} // namespace tarvo::features::player

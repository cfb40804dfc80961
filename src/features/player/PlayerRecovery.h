#pragma once

// How the full-screen player gets a failing stream back, under `RecoveryPolicy::player()`: it
// holds an early failure back while a slow start may still come good, climbs the live reconnect
// ladder, reopens once silently when no picture came, reopens a film that fails mid-play at its
// position, and watches films for a frozen picture. It decides; the screen opens, shows the card
// and tells it what the engine did.

#include "player/PlaybackState.h"
#include "player/PlayerTypes.h"
#include "player/RecoveryPolicy.h"

#include "core/utils/Clock.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace tarvo::features::player {

using tarvo::player::PlayerError;

// The error code of a film whose picture stood still.
[[nodiscard]] const QString& streamFrozeCode();

class PlayerRecovery : public QObject {
public:
    struct Host {
        // Shown, not leaving, and the engine not handed to casting or Multi-View.
        std::function<bool()> active;
        std::function<bool()> live;
        // A file of this machine or a stream it serves itself.
        std::function<bool()> localSource;
        // The picture of this open moved (playback began) / came at all.
        std::function<bool()> playbackBegan;
        std::function<bool()> sawFirstFrame;
        std::function<qint64()> lastPositionMs;
        // When the picture last moved (Clock::nowMs).
        std::function<std::optional<qint64>()> lastProgressAtMs;
        std::function<const tarvo::player::PlaybackState&()> engineState;
        // The error the card shows, none while it is down.
        std::function<const std::optional<PlayerError>&()> card;
        std::function<void(const PlayerError&)> showError;
        // The engine is healthy again: the card and what it blamed go.
        std::function<void()> healthy;
        // The froze card goes: the picture moves again.
        std::function<void()> dropCard;
        // Opens the request again (`keepBudget`: a step of recovery, not a new open).
        std::function<void(bool keepBudget, std::optional<qint64> resumeFromMs)> reopen;
        std::function<void()> changed;
    };

    PlayerRecovery(Host host, QObject* parent = nullptr);
    ~PlayerRecovery() override;

    [[nodiscard]] const tarvo::player::RecoveryPolicy& policy() const { return m_policy; }
    [[nodiscard]] int reconnectStep() const { return m_ladder.step(); }
    // A reopen waits (a rung of the ladder, the silent or the mid-play reopen).
    [[nodiscard]] bool reopenWaiting() const { return m_ladder.waiting(); }
    [[nodiscard]] bool pendingError() const { return m_pendingError.has_value(); }
    [[nodiscard]] int silentReopens() const { return m_silentReopens; }

    // The engine's error stream; an empty item means healthy again.
    void onEngineError(const std::optional<PlayerError>& error);
    // A new open of the request; `keepBudget`: a step of recovery, which keeps its count.
    void resetForOpen(bool keepBudget);
    // Playback began, or the card shows: a held-back failure is answered.
    void dropPending();
    // The picture moved: a froze card goes.
    void onPositionMoved();
    // The films' frozen-picture watch, from now until `cancelTimers`.
    void startStallWatch();
    // The viewer chose to watch here: the ladder starts from its foot.
    void resetLadder() { m_ladder.reset(); }
    // Another device holds the line: the next failure gives up.
    void giveUp();
    void cancelReopen() { m_ladder.cancelWait(); }
    void cancelTimers();

private:
    void ladderStep();
    void maybeShowPendingError();
    void reopenLater(qint64 delayMs, bool keepBudget, std::optional<qint64> resumeFromMs);
    void checkForStall();
    void arm(Clock::TimerId& timer, qint64 delayMs, void (PlayerRecovery::*step)());
    static void cancel(Clock::TimerId& timer);

    Host m_host;
    const tarvo::player::RecoveryPolicy& m_policy{tarvo::player::RecoveryPolicy::player()};
    // The live reconnect ladder; its pending reopen is also the silent and the mid-play reopen's.
    tarvo::player::RecoveryLadder m_ladder{this, m_policy};
    std::optional<PlayerError> m_pendingError;
    Clock::TimerId m_pendingErrorTimer{0};
    int m_pendingErrorWaits{0};
    int m_silentReopens{0};
    std::optional<qint64> m_lastMidPlayReopenAtMs;
    Clock::TimerId m_stallCheckTimer{0};
    bool m_stallMayClear{false};
};

} // namespace tarvo::features::player

#pragma once

// The small, always-live video surface of the live tab's preview pane and the home hero. It owns
// one engine at a time, opens it only once the provider line was answered free, repairs freezes,
// re-opens a preview that never showed a picture, claims the line once the user watches, and
// steps aside with a line card when another device or a recording holds the line.

#include "core/utils/Clock.h"
#include "player/PlayerEngine.h"
#include "player/RecoveryPolicy.h"
#include "state/playback/LineArbiter.h"
#include "state/playback/PlayerServices.h"
#include "state/recordings/Recorder.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tarvo::state {
class Container;
}

namespace tarvo::ui {

// True when the address parses and its host is exactly 127.0.0.1, localhost or ::1.
[[nodiscard]] bool isLoopbackStreamUrl(const QString& address);

// The live tab's line check answered free for this address just now.
void noteLineAnsweredFree(const QString& address);
// True once for a note of exactly this address made at most 5 s ago; a note for another address
// stays in place.
[[nodiscard]] bool takeLineAnsweredFree(const QString& address);

// True when `previous` holds a recording whose id `next` lacks; false without a previous list.
[[nodiscard]] bool pcARecordingEnded(const std::optional<QList<state::ActiveRecording>>& previous,
                                     const QList<state::ActiveRecording>& next);

// The engine of the preview that started last (the pane's mute and subtitle buttons act on it).
[[nodiscard]] player::PlayerEngine* activeLivePreviewEngine();

struct LivePreviewConfig {
    bool hero{false};
    QString streamUrl;
    player::PlayerEngine::Headers headers;
    bool uaFallback{false};
    QString title;
    std::optional<QString> playlistId;
    bool muted{false};
    // Run once "Watch here" freed the line from a recording (the live tab goes full screen).
    std::function<void()> afterTakeover;
};

class LivePreviewPlayer : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the page that shows the preview")
    Q_PROPERTY(bool ready READ ready NOTIFY changed)
    Q_PROPERTY(bool failed READ failed NOTIFY changed)
    Q_PROPERTY(bool retryOffered READ retryOffered NOTIFY changed)
    Q_PROPERTY(bool attached READ attached NOTIFY changed)
    Q_PROPERTY(QString blockerName READ blockerName NOTIFY changed)
    Q_PROPERTY(QString blockingRecording READ blockingRecording NOTIFY changed)
    Q_PROPERTY(QObject* engine READ engineObject NOTIFY changed)

public:
    // The reopens without a picture, the first-picture limit and the freeze repair are
    // `RecoveryPolicy::preview`; these are the line's rules.
    static constexpr qint64 kLineAnswerLimitMs = 3'000;
    static constexpr qint64 kLineTakenTabMs = 12'000;
    static constexpr qint64 kLineTakenHeroMs = 5'000;
    static constexpr qint64 kStallLineCheckMs = 4'000;
    static constexpr qint64 kLineCheckSpacingMs = 7'000;
    static constexpr qint64 kClaimCheckMs = 10'000;
    static constexpr qint64 kClaimIdleMs = 90'000;
    static constexpr qint64 kStampMs = 45'000;

    using EngineFactory = std::function<std::unique_ptr<player::PlayerEngine>()>;
    // The desktop engine of a live preview: libmpv for a view that is coming, hardware decoding as
    // the setting says when the engine is made.
    static EngineFactory desktopLiveEngine(state::Container* container);
    // Epoch ms of the user's last key or pointer event; none counts as just now.
    using LastInteraction = std::function<std::optional<qint64>()>;

    LivePreviewPlayer(EngineFactory makeEngine, state::PlayerServices* services, LastInteraction lastInteraction = {},
                      QObject* parent = nullptr);
    ~LivePreviewPlayer() override;

    // The first call starts the player; a later one restarts it only when the address differs.
    void setConfig(LivePreviewConfig config);
    void setMuted(bool muted);
    // The arbiter the hero takes its line lease from (none: the hero plays without a lease).
    void setLineArbiter(state::LineArbiter* arbiter) { m_arbiter = arbiter; }

    // "Watch here" on the line card: the card goes, the holder is asked to free the line and
    // the other devices to stop recording; once the line is clear the after-takeover action runs.
    Q_INVOKABLE void watchHere();
    // "Don't watch": the card keeps only the plain line-in-use notice.
    Q_INVOKABLE void dontWatch();

    // This device's recordings changed: in the live tab, a preview that got no picture opens again
    // 2 s after a recording ended (the line it held may be free now).
    void recordingsChanged(const std::optional<QList<state::ActiveRecording>>& previous,
                           const QList<state::ActiveRecording>& next);

    // Re-opens a preview whose freeze repair gave up (after the last hard reload).
    Q_INVOKABLE void retry();

    [[nodiscard]] bool ready() const { return m_ready; }
    [[nodiscard]] bool failed() const { return m_failed; }
    [[nodiscard]] bool retryOffered() const { return m_retryOffered; }
    [[nodiscard]] bool attached() const { return m_attached; }
    [[nodiscard]] bool claimed() const { return m_claimed; }
    [[nodiscard]] bool hasLease() const { return m_lease != nullptr; }
    [[nodiscard]] const QString& blockerName() const { return m_blockerName; }
    [[nodiscard]] const QString& blockingRecording() const { return m_blockingRecording; }
    [[nodiscard]] int hardReloads() const { return m_hardReloads; }
    [[nodiscard]] player::PlayerEngine* engine() const { return m_engine.get(); }
    [[nodiscard]] QObject* engineObject() const { return m_engine.get(); }
    [[nodiscard]] const LivePreviewConfig& config() const { return m_config; }

Q_SIGNALS:
    void changed();

private:
    struct Timer {
        Clock::TimerId id{0};
        [[nodiscard]] bool pending() const { return id != 0; }
    };

    void start();
    void armTimers();
    void arm(Timer& timer, qint64 ms, std::function<void()> fn);
    void cancel(Timer& timer);
    void armRepeating(Timer& timer, qint64 ms, void (LivePreviewPlayer::*step)());
    // The recovery rules for the configured address (this machine's own or a remote one).
    [[nodiscard]] const player::RecoveryPolicy& policy() const;

    QCoro::Task<> runStart(std::uint64_t generation);
    // Asks the line service; with a limit, a late answer counts as free.
    QCoro::Task<std::optional<state::LineBusy>> askLine(bool recovering, std::optional<qint64> limitMs);
    void refuse(const state::LineBusy& busy);
    void stepAside(const state::LineBusy& busy);

    void onTick();
    void onError(const std::optional<player::PlayerError>& error);
    void failWithoutPicture();
    void scheduleReopen();
    QCoro::Task<> reopen(QString address, QString reason);
    bool reopenIsStale(const QString& address) const;

    void freezeTick();
    QCoro::Task<> checkFreeze();
    void lineTakenTick();
    QCoro::Task<> checkLineTaken();

    void startClaiming();
    void claimTick();
    void stamp();
    void releaseLine();
    void releaseLease();
    QCoro::Task<> takeLineFromRecording();

    // Detaches the engine from the player and disposes it; completes once it is gone.
    QCoro::Task<> teardown();
    void clearBlock();
    [[nodiscard]] bool playIntent() const;

    EngineFactory m_makeEngine;
    state::PlayerServices* m_services;
    LastInteraction m_lastInteraction;
    state::LineArbiter* m_arbiter{nullptr};
    std::unique_ptr<state::LineLease> m_lease;
    LivePreviewConfig m_config;
    bool m_configured{false};

    std::unique_ptr<player::PlayerEngine> m_engine;
    // Raised for every new engine: an older start or check that finds another value ends silently.
    std::uint64_t m_generation{0};
    bool m_ready{false};
    bool m_failed{false};
    bool m_retryOffered{false};
    bool m_attached{false};
    bool m_claimed{false};
    QString m_blockerName;
    QString m_blockingRecording;

    // The reopens of a preview that got no picture.
    player::RecoveryLadder m_reopens{this, player::RecoveryPolicy::preview(false)};
    int m_checkCount{0};
    int m_hardReloads{0};
    int m_frameMark{0};
    std::optional<qint64> m_lastHardReloadMs;
    std::optional<qint64> m_lastFreezeLineCheckMs;
    bool m_freezeCheckRunning{false};

    Timer m_startTimer;
    Timer m_freezeTimer;
    Timer m_lineTakenTimer;
    Timer m_claimTimer;
    Timer m_stampTimer;
};

} // namespace tarvo::ui

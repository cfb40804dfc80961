#pragma once

// What the full-screen player tells the rest of the system through `PlayerServices`: the watch
// history (at most once per 10 s of playback, on exit and when the window goes to the background),
// the now-watching presence, the title's stream health, the trending report and the provider's
// placeholder films. It reads the screen's request and engine and decides nothing about playback.

#include "data/playback/Playable.h"
#include "player/PlayerEngine.h"
#include "state/playback/PlayerServices.h"

#include <QObject>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <optional>

namespace tarvo::features::player {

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

class PlayerReporting : public QObject {
public:
    static constexpr qint64 kPresenceRestampMs = 30'000;

    struct Host {
        std::function<const playback::Playable&()> playable;
        // None once the engine has gone.
        std::function<tarvo::player::PlayerEngine*()> engine;
        std::function<bool()> exiting;
        // A file of this machine or a stream it serves itself: no presence.
        std::function<bool()> localSource;
    };

    PlayerReporting(state::PlayerServices* services, Host host, QObject* parent = nullptr);

    // An open of the request begins: the trending report, the presence and, for a live channel,
    // its place in the history; the throttle and the health marks start again.
    void onOpen();
    // A tick of the engine while it plays on: the throttled history write and the presence's restamp.
    void onPlaying();
    // The title's stream health for the provider's list (films and episodes only, once per open).
    void recordHealthFailure(const QString& code);
    void recordHealthSuccess();
    [[nodiscard]] bool healthSuccessRecorded() const { return m_healthSuccessRecorded; }
    // Writes the position through the throttle (`force`: also while paused) and pushes the history.
    void maybeRecordHistory(bool force);
    QCoro::Task<bool> writeHistory(qint64 seconds);
    // The window went to the background or the screen leaves: the position, or a live channel's push.
    void saveOnLeave();
    void pushHistory(bool forced) { m_services->pushHistory(forced); }
    void clearPresence() { m_services->setNowWatching(std::nullopt); }
    // The film ended; `farTooEarly`: a placeholder much shorter than its listed length.
    void filmEnded(qint64 lengthMs, bool farTooEarly);
    // What is watched now, from now on (none for a title without a name or this machine's own file).
    void stampPresence();

private:
    [[nodiscard]] std::optional<QString> healthKey() const;

    state::PlayerServices* m_services;
    Host m_host;
    HistoryThrottle m_historyThrottle;
    std::optional<qint64> m_presenceSinceMs;
    bool m_healthFailureRecorded{false};
    bool m_healthSuccessRecorded{false};
};

} // namespace tarvo::features::player

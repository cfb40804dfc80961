#pragma once

// The main scaffold's background work: the 60 s friends poll, the 1,800 s catalogue poll and the
// 7,200 s update poll on the app clock, stopped while the application is out of the foreground
// and restarted (with a catch-up) when it comes back; and the update offers, each version once.

#include "core/SelfUpdate.h"
#include "core/utils/Clock.h"
#include "state/shell/ShellMemory.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace tarvo::state {
class Container;
}

namespace tarvo::app {

// One repeating timer on the app clock. Starting it again replaces the running one, so a poll
// never has two timers.
class PollTimer {
public:
    PollTimer(QObject* context, qint64 periodMs, std::function<void()> tick)
        : m_context(context), m_periodMs(periodMs), m_tick(std::move(tick)) {}
    ~PollTimer() { cancel(); }
    PollTimer(const PollTimer&) = delete;
    PollTimer& operator=(const PollTimer&) = delete;

    void start();
    void cancel();
    [[nodiscard]] bool running() const { return m_id != 0; }

private:
    void arm();

    QObject* m_context;
    qint64 m_periodMs;
    std::function<void()> m_tick;
    Clock::TimerId m_id{0};
};

// The application's state as the scaffold sees it.
enum class AppLifecycle { Resumed, Inactive, Hidden, Paused, Detached };

class ScaffoldPolls : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kFriendsPollMs = 60'000;
    static constexpr qint64 kCataloguePollMs = 1'800'000;
    static constexpr qint64 kUpdatePollMs = 7'200'000;
    // A newly seen version waits this long before its overlay rises.
    static constexpr qint64 kOfferDelayMs = 3'000;

    explicit ScaffoldPolls(state::Container* container, QObject* parent = nullptr);
    ~ScaffoldPolls() override;

    // Insertion: the three polls start and the update listener is set; removal stops them all.
    void start();
    void stop();
    void onLifecycle(AppLifecycle state);

    [[nodiscard]] bool suspended() const { return m_suspended; }
    [[nodiscard]] bool friendsPollRunning() const { return m_friendsPoll.running(); }
    [[nodiscard]] bool cataloguePollRunning() const { return m_cataloguePoll.running(); }
    [[nodiscard]] bool updatePollRunning() const { return m_updatePoll.running(); }

    // A result of the update check (the listener the overlays call).
    void onUpdateResult(const UpdateInfo& info);

    // The run's update checks: kept in the container, so a scaffold built again from scratch
    // keeps them and a new container starts afresh.
    [[nodiscard]] state::UpdateCheckMemo updateMemo() const;

private:
    void setUpdateMemo(state::UpdateCheckMemo memo);
    void friendsTick();
    void catalogueTick();
    void updateTick();
    void refetchFriendsAndShares();
    [[nodiscard]] bool updateCheckIsOld() const;

    state::Container* m_container;
    PollTimer m_friendsPoll;
    PollTimer m_cataloguePoll;
    PollTimer m_updatePoll;
    bool m_started{false};
    bool m_suspended{false};
    // Without a container the run's memory is this object's.
    state::UpdateCheckMemo m_detachedMemo;
};

} // namespace tarvo::app

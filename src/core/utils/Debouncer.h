#pragma once

#include "core/utils/Clock.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace tarvo {

// Runs an action only after input has paused for 300 ms: only the last action of a burst
// runs. Main thread only. Time comes from tarvo::Clock, so tests advance a fake clock.
class Debouncer {
public:
    static constexpr qint64 kDelayMs = 300;

    Debouncer();
    ~Debouncer();
    Debouncer(const Debouncer&) = delete;
    Debouncer& operator=(const Debouncer&) = delete;

    // Replaces any pending action and starts the wait again.
    void run(std::function<void()> action);
    // Drops the pending action.
    void cancel();
    // Drops the pending action and forgets the timer; run() may still be used afterwards.
    void dispose();
    [[nodiscard]] bool isPending() const { return m_timer.has_value(); }

private:
    // Bounds the pending timer's life: it dies with the debouncer, so a late timer never runs.
    std::unique_ptr<QObject> m_context;
    std::optional<Clock::TimerId> m_timer;
    // The clock the pending timer was set on, so it is cancelled on the same one.
    Clock* m_clock{nullptr};
};

} // namespace tarvo

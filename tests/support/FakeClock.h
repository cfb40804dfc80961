#pragma once

#include "core/utils/Clock.h"

#include <QPointer>

#include <map>
#include <mutex>

namespace tarvo::test {

// A clock that only moves when the test says so. Timers fire in due order, each with the
// clock set to its due time; Qt events are processed after each one so coroutines resumed by
// a timer can schedule their next step within the same advance().
class FakeClock final : public Clock {
public:
    explicit FakeClock(qint64 startEpochMs = 1'760'000'000'000);
    ~FakeClock() override;

    [[nodiscard]] qint64 nowMs() const override;
    [[nodiscard]] qint64 monotonicMs() const override;
    TimerId callLater(qint64 delayMs, QObject* context, std::function<void()> fn) override;
    void cancel(TimerId id) override;

    // Moves time forward by `ms`, firing every timer that falls due on the way.
    void advance(qint64 ms);
    // Fires timers until none is pending or `limitMs` of fake time has passed.
    void runUntilIdle(qint64 limitMs = 24LL * 3600 * 1000);
    void setNowMs(qint64 epochMs);
    [[nodiscard]] int pendingTimers() const;
    // Due time (ms from now) of the next timer, or -1 when none.
    [[nodiscard]] qint64 nextDueInMs() const;

private:
    struct Pending {
        QPointer<QObject> context;
        bool hadContext{false};
        std::function<void()> fn;
    };
    // (due monotonic ms, sequence) keeps equal due times in scheduling order.
    using Key = std::pair<qint64, TimerId>;

    bool fireNext(qint64 untilMonotonic);

    mutable std::mutex m_mutex;
    qint64 m_epochAtZero;
    qint64 m_monotonic{0};
    std::map<Key, Pending> m_timers;
};

// Installs a FakeClock as the process clock for the scope of a test.
class ScopedFakeClock {
public:
    explicit ScopedFakeClock(qint64 startEpochMs = 1'760'000'000'000) : m_clock(startEpochMs) {
        Clock::setInstance(&m_clock);
    }
    ~ScopedFakeClock() { Clock::setInstance(nullptr); }
    FakeClock* operator->() { return &m_clock; }
    FakeClock& operator*() { return m_clock; }

private:
    FakeClock m_clock;
};

} // namespace tarvo::test

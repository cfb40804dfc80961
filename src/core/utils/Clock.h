#pragma once

#include <QObject>
#include <QPointer>

#include <chrono>
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>

class QDateTime;

namespace tarvo {

// The one seam through which code under src/ reads time and waits.
// Production uses SystemClock; tests install a FakeClock and advance it instead of sleeping.
class Clock {
public:
    using TimerId = std::uint64_t;

    virtual ~Clock() = default;

    // Wall-clock time in epoch milliseconds.
    [[nodiscard]] virtual qint64 nowMs() const = 0;
    // Monotonic time in milliseconds from an arbitrary origin (never goes back).
    [[nodiscard]] virtual qint64 monotonicMs() const = 0;

    // Calls `fn` once after `delayMs` on the thread of `context`, unless `context` is gone
    // or the timer was cancelled first. A null `context` means the main thread.
    virtual TimerId callLater(qint64 delayMs, QObject* context, std::function<void()> fn) = 0;
    virtual void cancel(TimerId id) = 0;

    [[nodiscard]] qint64 nowSeconds() const { return nowMs() / 1000; }
    // nowMs() as a UTC date and time.
    [[nodiscard]] QDateTime nowUtc() const;

    // The process-wide clock. Never null: falls back to the system clock.
    static Clock& instance();
    // A timer id no clock of this process has handed out: a wait that outlives the clock that
    // armed it (a test's clock replaced meanwhile) can cancel its id on the current clock, which
    // then knows no such timer, rather than reach the gone clock or another timer.
    [[nodiscard]] static TimerId newTimerId();
    // Installs a clock for the process (tests). Passing nullptr restores the system clock.
    static void setInstance(Clock* clock);
};

// co_await tarvo::sleepFor(250) inside a QCoro task: resumes on the clock's schedule.
class SleepAwaiter {
public:
    SleepAwaiter(Clock& clock, qint64 delayMs, QObject* context)
        : m_clock(clock), m_delayMs(delayMs), m_context(context) {}

    // Even a zero wait goes through the event loop, so a loop of sleeps never recurses.
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h);
    void await_resume() const noexcept {}

private:
    Clock& m_clock;
    qint64 m_delayMs;
    QObject* m_context;
};

// `context` bounds the wait: when it is destroyed the coroutine is never resumed (and leaks its
// frame, like a dropped QTimer::singleShot would); pass the object that owns the task.
[[nodiscard]] SleepAwaiter sleepFor(qint64 delayMs, QObject* context = nullptr);

class SystemClock final : public Clock {
public:
    SystemClock();
    ~SystemClock() override;
    [[nodiscard]] qint64 nowMs() const override;
    [[nodiscard]] qint64 monotonicMs() const override;
    TimerId callLater(qint64 delayMs, QObject* context, std::function<void()> fn) override;
    void cancel(TimerId id) override;

private:
    struct Impl;
    std::shared_ptr<Impl> m_impl; // shared with its pending timers, which must not outlive it
};

} // namespace tarvo

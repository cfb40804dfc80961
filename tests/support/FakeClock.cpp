/*
 * Keeps a hand-driven time and a map of timers sorted by due time, then id. callLater() adds
 * entries; advance() and runUntilIdle() give fireNext() a limit, and it takes out one due timer at
 * a time, moves the time to it and runs it. The mutex guards the time and the map but is released
 * while callbacks and Qt events run, since these may call the clock again and the mutex is not
 * recursive.
 */
#include "support/FakeClock.h"

#include <QCoreApplication>

namespace tarvo::test {

FakeClock::FakeClock(qint64 startEpochMs) : m_epochAtZero(startEpochMs) {}
FakeClock::~FakeClock() = default;

qint64 FakeClock::nowMs() const {
    std::lock_guard lock(m_mutex);
    return m_epochAtZero + m_monotonic;
}

qint64 FakeClock::monotonicMs() const {
    std::lock_guard lock(m_mutex);
    return m_monotonic;
}

Clock::TimerId FakeClock::callLater(qint64 delayMs, QObject* context, std::function<void()> fn) {
    std::lock_guard lock(m_mutex);
    const TimerId id = newTimerId();
    // A negative delay counts as zero; even then the timer waits for the next advance() or
    // runUntilIdle().
    m_timers.emplace(Key{m_monotonic + std::max<qint64>(0, delayMs), id},
                     Pending{QPointer<QObject>(context), context != nullptr, std::move(fn)});
    return id;
}

void FakeClock::cancel(TimerId id) {
    std::lock_guard lock(m_mutex);
    for (auto it = m_timers.begin(); it != m_timers.end(); ++it) {
        if (it->first.second == id) {
            m_timers.erase(it);
            return;
        }
    }
}

bool FakeClock::fireNext(qint64 untilMonotonic) {
    Pending p;
    {
        std::lock_guard lock(m_mutex);
        auto it = m_timers.begin();
        if (it == m_timers.end() || it->first.first > untilMonotonic) return false;
        m_monotonic = std::max(m_monotonic, it->first.first);
        p = std::move(it->second);
        m_timers.erase(it);
    }
    // A timer whose context object has been destroyed is dropped without a call; one set without a
    // context still runs.
    if (!p.hadContext || p.context) p.fn();
    QCoreApplication::processEvents();
    return true;
}

void FakeClock::advance(qint64 ms) {
    // Let work already posted (a coroutine about to arm its timer) run first.
    QCoreApplication::processEvents();
    qint64 target;
    {
        std::lock_guard lock(m_mutex);
        // The target is fixed before anything fires. With advance(100), a timer due at 40 that
        // arms another for 40 later fires at 40 and 80, and the time ends at 100.
        target = m_monotonic + ms;
    }
    while (fireNext(target)) {
    }
    std::lock_guard lock(m_mutex);
    m_monotonic = target;
}

void FakeClock::runUntilIdle(qint64 limitMs) {
    QCoreApplication::processEvents();
    qint64 target;
    {
        std::lock_guard lock(m_mutex);
        target = m_monotonic + limitMs;
    }
    // Unlike advance(), this leaves the time at the last timer fired and does not jump to the
    // limit.
    while (fireNext(target)) {
    }
}

void FakeClock::setNowMs(qint64 epochMs) {
    std::lock_guard lock(m_mutex);
    // Only the wall clock shifts; monotonic time and due times stay. At monotonic 500,
    // setNowMs(2000) makes the base 1500.
    m_epochAtZero = epochMs - m_monotonic;
}

int FakeClock::pendingTimers() const {
    std::lock_guard lock(m_mutex);
    return int(m_timers.size());
}

qint64 FakeClock::nextDueInMs() const {
    std::lock_guard lock(m_mutex);
    if (m_timers.empty()) return -1;
    return m_timers.begin()->first.first - m_monotonic;
}

} // namespace tarvo::test

/*
 * Gives the process its current clock, coroutine sleeps on it and a system clock built on Qt
 * timers. A sleep picks the clock at the time of the call, then hands its coroutine handle to
 * callLater, whose callback resumes it. The system clock keeps pending timers by id in a
 * mutex-guarded table that callLater, the timeout handler, cancel and the destructor share.
 */
#include "core/utils/Clock.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QTimer>

#include <atomic>
#include <mutex>

namespace tarvo {

namespace {
std::atomic<Clock*> g_installed{nullptr};

// A hidden QObject that lives on the main thread and resumes sleeps without a context.
QObject* defaultContext() {
    static QObject* obj = [] {
        auto* o = new QObject();
        // The first sleep may start on another thread; moved here, the object has its calls run by
        // the application thread's event loop.
        if (auto* app = QCoreApplication::instance()) o->moveToThread(app->thread());
        return o;
    }();
    return obj;
}
} // namespace

QDateTime Clock::nowUtc() const { return QDateTime::fromMSecsSinceEpoch(nowMs(), Qt::UTC); }

Clock& Clock::instance() {
    if (Clock* c = g_installed.load()) return *c;
    static SystemClock system;
    return system;
}

void Clock::setInstance(Clock* clock) { g_installed.store(clock); }

Clock::TimerId Clock::newTimerId() {
    // Counting starts at 1, so 0 is free to mean "no timer", as NextSignal uses it.
    static std::atomic<TimerId> next{1};
    return next++;
}

void SleepAwaiter::await_suspend(std::coroutine_handle<> h) {
    QObject* ctx = m_context ? m_context : defaultContext();
    m_clock.callLater(m_delayMs, ctx, [h]() mutable { h.resume(); });
}

SleepAwaiter sleepFor(qint64 delayMs, QObject* context) { return SleepAwaiter(Clock::instance(), delayMs, context); }

struct SystemClock::Impl {
    QElapsedTimer monotonic;
    std::mutex mutex;
    QHash<TimerId, QPointer<QTimer>> timers;
};

SystemClock::SystemClock() : m_impl(std::make_shared<Impl>()) { m_impl->monotonic.start(); }

// A clock that goes (a test's own, wrapped in another) takes its pending calls with it: their timers
// would otherwise fire into a clock that no longer exists.
SystemClock::~SystemClock() {
    QHash<TimerId, QPointer<QTimer>> pending;
    {
        std::lock_guard lock(m_impl->mutex);
        pending.swap(m_impl->timers);
    }
    for (const QPointer<QTimer>& timer : pending)
        if (timer)
            QMetaObject::invokeMethod(timer, [timer] {
                // A QTimer may be stopped only on its own thread, so the call is sent there.
                timer->stop();
                timer->deleteLater();
            });
}

qint64 SystemClock::nowMs() const { return QDateTime::currentMSecsSinceEpoch(); }

qint64 SystemClock::monotonicMs() const { return m_impl->monotonic.elapsed(); }

Clock::TimerId SystemClock::callLater(qint64 delayMs, QObject* context, std::function<void()> fn) {
    // No context: the main thread, with nothing that can cancel it but `cancel`.
    if (!context) context = QCoreApplication::instance();
    const TimerId id = newTimerId();
    // Made without a parent, since Qt refuses to move an object that has one to another thread.
    auto* timer = new QTimer();
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    timer->moveToThread(context->thread());
    // The table entry stays behind as a null QPointer, which cancel and the destructor skip.
    QObject::connect(context, &QObject::destroyed, timer, &QObject::deleteLater);
    QObject::connect(timer, &QTimer::timeout, context,
                     [weak = std::weak_ptr<Impl>(m_impl), id, timer, fn = std::move(fn)]() {
                         timer->deleteLater();
                         const std::shared_ptr<Impl> impl = weak.lock();
                         if (!impl) return;
                         {
                             std::lock_guard lock(impl->mutex);
                             // The lock ends before fn() runs, so fn may call callLater or cancel
                             // on this clock without deadlock.
                             impl->timers.remove(id);
                         }
                         fn();
                     });
    {
        std::lock_guard lock(m_impl->mutex);
        // Entered before the timer starts: a zero delay on another thread could otherwise time out
        // first and leave a stale entry.
        m_impl->timers.insert(id, timer);
    }
    QMetaObject::invokeMethod(
        timer, [timer, delayMs] { timer->start(int(std::max<qint64>(0, delayMs))); }, Qt::AutoConnection);
    return id;
}

void SystemClock::cancel(TimerId id) {
    QPointer<QTimer> timer;
    {
        std::lock_guard lock(m_impl->mutex);
        timer = m_impl->timers.take(id);
    }
    if (timer)
        QMetaObject::invokeMethod(timer, [timer] {
            timer->stop();
            timer->deleteLater();
        });
}

} // namespace tarvo

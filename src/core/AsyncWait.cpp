/*
 * Builds waiting points for coroutines on top of Qt's event loop. Everything rests on a shared
 * one-shot event: setting it queues its waiters on the application object, so they go on in a
 * later turn of the loop. The slot gate hands such events out as turns, and the time-limited waits
 * set one when the work ends or a clock timer fires.
 */
#include "core/AsyncWait.h"

#include "core/utils/Clock.h"

#include <QCoreApplication>
#include <QNetworkReply>

namespace tarvo {

std::shared_ptr<OneShotState> OneShot::makeState() { return std::make_shared<OneShotState>(); }

void OneShot::set() {
    if (m_state->set) return;
    m_state->set = true;
    auto waiters = std::move(m_state->waiters);
    m_state->waiters.clear();
    for (auto h : waiters) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [h] { h.resume(); }, Qt::QueuedConnection);
    }
}

bool OneShot::Awaiter::await_ready() const noexcept { return m_state->set; }

void OneShot::Awaiter::await_suspend(std::coroutine_handle<> h) { m_state->waiters.push_back(h); }

// The tail starts out set, so the first task has nothing to wait for.
SerialQueue::SerialQueue() { m_tail.set(); }

SlotGate::SlotGate(int capacity) : m_state(std::make_shared<State>()) {
    // A capacity below 1 would leave every task waiting with no holder to release a slot, so 0
    // becomes 1.
    m_state->capacity = capacity < 1 ? 1 : capacity;
}

OneShot SlotGate::acquire(State& state) {
    OneShot turn;
    // With capacity 2, two callers get a turn that is already set; a third gets an unset one,
    // which release() sets later.
    if (state.holders < state.capacity) {
        ++state.holders;
        turn.set();
    } else {
        state.waiters.push_back(turn);
    }
    return turn;
}

void SlotGate::release(State& state) {
    if (state.waiters.empty()) {
        --state.holders;
        return;
    }
    // The slot goes straight to the first waiter: the count of holders stays.
    OneShot next = state.waiters.front();
    state.waiters.pop_front();
    next.set();
}

namespace {

struct RaceState {
    std::function<QCoro::Task<>()> work;
    OneShot settled;
    bool finished{false};
    std::exception_ptr error;
};

QCoro::Task<> runAndReport(std::shared_ptr<RaceState> state) {
    try {
        QCoro::Task<> task = state->work();
        co_await std::move(task);
    } catch (...) {
        state->error = std::current_exception();
    }
    // Once the limit has set the event, finished stays false, and finishWithin() drops a late
    // error.
    if (!state->settled.isSet()) state->finished = true;
    state->settled.set();
}

} // namespace

QCoro::Task<bool> finishWithin(std::function<QCoro::Task<>()> work, qint64 limitMs) {
    auto state = std::make_shared<RaceState>();
    state->work = std::move(work);
    auto running = runAndReport(state);
    const auto timer = Clock::instance().callLater(limitMs, QCoreApplication::instance(),
                                                   [state] { state->settled.set(); });
    co_await state->settled;
    Clock::instance().cancel(timer);
    if (state->finished && state->error) std::rethrow_exception(state->error);
    co_return state->finished;
}

QCoro::Task<bool> waitForReply(QNetworkReply* reply, qint64 limitMs, qint64 idleMs) {
    if (reply->isFinished()) co_return true;
    struct Watch {
        OneShot done;
        bool timedOut{false};
        Clock::TimerId timer{0};
    };
    auto watch = std::make_shared<Watch>();
    QPointer<QNetworkReply> guard(reply);
    std::function<void(qint64)> arm = [watch, guard](qint64 ms) {
        if (watch->timer) Clock::instance().cancel(watch->timer);
        watch->timer = Clock::instance().callLater(ms, QCoreApplication::instance(), [watch, guard] {
            watch->timer = 0;
            if (!guard || guard->isFinished()) return;
            watch->timedOut = true;
            // Aborting makes the reply emit finished, so a timeout ends the wait through the same
            // signal as a normal end.
            guard->abort();
        });
    };
    arm(limitMs);
    auto progress = QObject::connect(reply, &QNetworkReply::readyRead, reply, [arm, idleMs] {
        if (idleMs > 0) arm(idleMs);
    });
    auto finished = QObject::connect(reply, &QNetworkReply::finished, reply, [watch] { watch->done.set(); });
    co_await watch->done;
    QObject::disconnect(progress);
    QObject::disconnect(finished);
    if (watch->timer) Clock::instance().cancel(watch->timer);
    co_return !watch->timedOut;
}

} // namespace tarvo

#pragma once

#include <QCoroTask>
#include <QPointer>

#include <coroutine>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

class QNetworkReply;

namespace tarvo {

struct OneShotState {
    bool set{false};
    std::vector<std::coroutine_handle<>> waiters;
};

// A one-shot event that coroutines can co_await. Copies share the same event. Waiters are
// resumed from the event loop, never from inside set(), so whoever sets it is not re-entered.
class OneShot {
public:
    [[nodiscard]] bool isSet() const { return m_state->set; }
    void set();

    class Awaiter {
    public:
        explicit Awaiter(std::shared_ptr<OneShotState> state) : m_state(std::move(state)) {}
        bool await_ready() const noexcept;
        void await_suspend(std::coroutine_handle<> h);
        void await_resume() const noexcept {}

    private:
        std::shared_ptr<OneShotState> m_state;
    };
    [[nodiscard]] Awaiter operator co_await() const { return Awaiter(m_state); }

private:
    std::shared_ptr<OneShotState> m_state{makeState()};
    static std::shared_ptr<OneShotState> makeState();
};

// Runs tasks strictly one after another in the order they were handed over. A failing task
// gives its error to its own caller only; the next one still runs.
class SerialQueue {
public:
    SerialQueue();

    template <typename T>
    QCoro::Task<T> run(std::function<QCoro::Task<T>()> task) {
        OneShot previous = m_tail;
        OneShot mine;
        m_tail = mine;
        co_await previous;
        struct Release {
            OneShot event;
            ~Release() { event.set(); }
        } release{mine};
        // Named, not a temporary of the co_await expression: g++ 12 can destroy such temporaries twice.
        QCoro::Task<T> running = task();
        if constexpr (std::is_void_v<T>) {
            co_await std::move(running);
        } else {
            co_return co_await std::move(running);
        }
    }

    // True while a task runs or waits.
    [[nodiscard]] bool busy() const { return !m_tail.isSet(); }

private:
    OneShot m_tail;
};

// Lets at most `capacity` tasks run at once; the others wait in the order they came. Every task gives
// its slot back when it ends, failures included.
class SlotGate {
public:
    explicit SlotGate(int capacity);

    template <typename T>
    QCoro::Task<T> run(std::function<QCoro::Task<T>()> task) {
        const std::shared_ptr<State> state = m_state;
        OneShot turn = acquire(*state);
        co_await turn;
        struct GiveBack {
            std::shared_ptr<State> state;
            ~GiveBack() { SlotGate::release(*state); }
        } giveBack{state};
        // Named, not a temporary of the co_await expression: g++ 12 can destroy such temporaries twice.
        QCoro::Task<T> running = task();
        if constexpr (std::is_void_v<T>) {
            co_await std::move(running);
        } else {
            co_return co_await std::move(running);
        }
    }

    // Tasks holding a slot, and tasks waiting for one.
    [[nodiscard]] int holders() const { return m_state->holders; }
    [[nodiscard]] int waiting() const { return static_cast<int>(m_state->waiters.size()); }

    struct State {
        int capacity{1};
        int holders{0};
        std::deque<OneShot> waiters;
    };

private:
    static OneShot acquire(State& state);
    static void release(State& state);
    std::shared_ptr<State> m_state;
};

// Starts `work` and waits for it at most `limitMs` of clock time. Answers true when it ended in
// time (its error, if any, is passed on) and false when the limit passed first; the work is
// then left to finish on its own (`work` is kept alive for it) and whatever it ends with is
// dropped.
QCoro::Task<bool> finishWithin(std::function<QCoro::Task<>()> work, qint64 limitMs);

// Waits until `reply` finishes, aborting it when it takes too long (clock time). With
// `idleMs` 0, `limitMs` bounds the whole exchange; otherwise `limitMs` bounds the wait for the
// first piece of the answer and `idleMs` every pause between two pieces. Answers false when
// the reply was aborted for taking too long.
QCoro::Task<bool> waitForReply(QNetworkReply* reply, qint64 limitMs, qint64 idleMs = 0);

} // namespace tarvo

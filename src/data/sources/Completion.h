#pragma once

#include <QCoreApplication>
#include <QMetaObject>

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace tarvo {

namespace detail {

// Resumes a suspended coroutine from the event loop rather than from inside the code that
// completed it, so a serving pass or a pump never re-enters itself through a woken waiter.
inline void resumeLater(std::coroutine_handle<> handle) {
    QObject* target = QCoreApplication::instance();
    if (!target) {
        handle.resume();
        return;
    }
    QMetaObject::invokeMethod(
        target, [handle]() { handle.resume(); }, Qt::QueuedConnection);
}

} // namespace detail

// A one-shot result that several coroutines can wait for. Copies share one state. The first
// resolve or reject wins; later ones are ignored, which lets a failure path and a success path
// race without a check at every call site.
template <typename T>
class Completion {
    struct State {
        std::optional<T> value;
        std::exception_ptr error;
        bool done{false};
        std::vector<std::coroutine_handle<>> waiters;
    };

public:
    Completion() : m_state(std::make_shared<State>()) {}

    [[nodiscard]] bool isDone() const { return m_state->done; }

    bool resolve(T value) {
        if (m_state->done) return false;
        m_state->value.emplace(std::move(value));
        finish();
        return true;
    }

    bool reject(std::exception_ptr error) {
        if (m_state->done) return false;
        m_state->error = std::move(error);
        finish();
        return true;
    }

    class Awaiter {
    public:
        explicit Awaiter(std::shared_ptr<State> state) : m_state(std::move(state)) {}
        bool await_ready() const noexcept { return m_state->done; }
        void await_suspend(std::coroutine_handle<> h) { m_state->waiters.push_back(h); }
        T await_resume() {
            if (m_state->error) std::rethrow_exception(m_state->error);
            return *m_state->value;
        }

    private:
        std::shared_ptr<State> m_state;
    };

    [[nodiscard]] Awaiter wait() const { return Awaiter(m_state); }

private:
    void finish() {
        m_state->done = true;
        auto waiters = std::move(m_state->waiters);
        m_state->waiters.clear();
        for (auto h : waiters) detail::resumeLater(h);
    }

    std::shared_ptr<State> m_state;
};

// Completion without a value.
struct Done {};
using Signal = Completion<Done>;

} // namespace tarvo

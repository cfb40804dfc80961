#pragma once

// Resumes its one waiter at the first of several ends (a task done, a time limit), so a wait
// can be bounded without cancelling the task itself.

#include <QCoroTask>

#include <coroutine>
#include <exception>
#include <memory>
#include <utility>

namespace tarvo::features::player {

struct FirstDone {
    bool done{false};
    std::coroutine_handle<> waiter;
    // What the task threw, when it ended first by throwing.
    std::exception_ptr failure;

    void finish() {
        if (std::exchange(done, true)) return;
        if (auto h = std::exchange(waiter, nullptr)) h.resume();
    }
    struct Awaiter {
        std::shared_ptr<FirstDone> first;
        [[nodiscard]] bool await_ready() const noexcept { return first->done; }
        void await_suspend(std::coroutine_handle<> h) { first->waiter = h; }
        void await_resume() const noexcept {}
    };
};

template <typename T>
QCoro::Task<> finishWhenDone(QCoro::Task<T> task, std::shared_ptr<FirstDone> first) {
    try {
        co_await task;
    } catch (...) {
        if (!first->done) first->failure = std::current_exception();
    }
    first->finish();
}

} // namespace tarvo::features::player

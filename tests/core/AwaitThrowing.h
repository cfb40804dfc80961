#pragma once

#include "support/Async.h"

#include <QCoroTask>

#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>

namespace tarvo::test {

// Like await(), but a task that ends with an exception rethrows it here instead of leaving
// QCoro::waitFor's nested loop running for ever (QCoro 0.8 never quits it on an exception).
namespace detail {
template <typename T>
struct Outcome {
    bool done{false};
    std::exception_ptr error;
    std::optional<T> value;
};
template <>
struct Outcome<void> {
    bool done{false};
    std::exception_ptr error;
};

template <typename T>
QCoro::Task<> capture(QCoro::Task<T> task, std::shared_ptr<Outcome<T>> out) {
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
        } else {
            out->value.emplace(co_await std::move(task));
        }
    } catch (...) {
        out->error = std::current_exception();
    }
    out->done = true;
}
} // namespace detail

template <typename T>
T awaitThrowing(QCoro::Task<T>&& task, int timeoutMs = 30000) {
    auto out = std::make_shared<detail::Outcome<T>>();
    auto running = detail::capture<T>(std::move(task), out);
    if (!waitUntil([&] { return out->done; }, timeoutMs)) throw std::runtime_error("task did not finish in time");
    if (out->error) std::rethrow_exception(out->error);
    if constexpr (!std::is_void_v<T>) return std::move(*out->value);
}

} // namespace tarvo::test

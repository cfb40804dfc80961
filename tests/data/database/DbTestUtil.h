#pragma once

// Helpers for the database tests.

#include <QCoroTask>

#include <exception>
#include <string>

namespace tarvo::test {

namespace detail {
template <typename T>
QCoro::Task<> catchInto(QCoro::Task<T> task, std::string* error, bool* failed) {
    try {
        co_await std::move(task);
    } catch (const std::exception& e) {
        *failed = true;
        *error = e.what();
    } catch (...) {
        *failed = true;
        *error = "non-standard exception";
    }
}
} // namespace detail

// Waits for a task that is expected to fail and returns its what(); empty when it succeeded.
// (QCoro::waitFor never returns when the awaited task throws, so failures are caught inside.)
template <typename T>
std::string failureOf(QCoro::Task<T>&& task) {
    std::string error;
    bool failed = false;
    QCoro::waitFor(detail::catchInto(std::move(task), &error, &failed));
    return failed ? (error.empty() ? std::string("(empty message)") : error) : std::string();
}

} // namespace tarvo::test

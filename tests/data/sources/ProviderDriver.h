#pragma once

#include "data/sources/ProviderGuard.h"
#include "data/sources/XtreamApi.h"
#include "support/FakeClock.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <QCoroTask>

#include <gtest/gtest.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace tarvo::test {

// Where a started task ended: its value or its exception.
template <typename T>
struct Outcome {
    std::optional<T> value;
    std::exception_ptr error;
    bool done{false};
};

template <>
struct Outcome<void> {
    std::exception_ptr error;
    bool done{false};
};

template <typename T>
QCoro::Task<> captureInto(QCoro::Task<T> task, std::shared_ptr<Outcome<T>> out) {
    try {
        if constexpr (std::is_void_v<T>) co_await std::move(task);
        else out->value.emplace(co_await std::move(task));
    } catch (...) {
        out->error = std::current_exception();
    }
    out->done = true;
}

// Starts `task` now and records how it ends.
template <typename T>
std::shared_ptr<Outcome<T>> start(QCoro::Task<T>&& task) {
    auto out = std::make_shared<Outcome<T>>();
    captureInto<T>(std::move(task), out);
    return out;
}

// Runs the event loop until `done()`; whenever no provider request is on the wire, moves the
// fake clock on to its next timer, so waits of minutes pass at once while real loopback
// exchanges still take their real (short) time.
inline bool drive(FakeClock& clock, const std::function<bool()>& done, int realTimeoutMs = 30'000,
                  qint64 fakeLimitMs = 6LL * 3600 * 1000) {
    QDeadlineTimer deadline(realTimeoutMs);
    const qint64 fakeStart = clock.monotonicMs();
    while (!done()) {
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (done()) break;
        if (deadline.hasExpired() || clock.monotonicMs() - fakeStart > fakeLimitMs) return false;
        if (XtreamApi::requestsOnWire() == 0 && clock.pendingTimers() > 0) {
            clock.advance(std::max<qint64>(0, clock.nextDueInMs()));
        } else {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
            if (XtreamApi::requestsOnWire() > 0) QThread::usleep(200);
        }
    }
    return true;
}

// Drives until the outcome is in; fails the test when it never comes.
template <typename T>
void driveTo(FakeClock& clock, const std::shared_ptr<Outcome<T>>& out, int realTimeoutMs = 30'000) {
    ASSERT_TRUE(drive(
        clock, [&] { return out->done; }, realTimeoutMs))
        << "task did not finish";
}

// Runs the event loop for a moment of real time without moving the fake clock.
inline void settle(int ms = 20) {
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// The kind and message of what a task threw (fails the test when it did not throw one).
struct Thrown {
    std::optional<XtreamErrorKind> kind;
    QString message;
    std::optional<GuardBlock> pausedBlock;
    bool cancelled{false};
};

inline Thrown thrown(const std::exception_ptr& error) {
    Thrown t;
    if (!error) return t;
    try {
        std::rethrow_exception(error);
    } catch (const RequestCancelledException& e) {
        t.kind = e.kind();
        t.message = e.message();
        t.cancelled = true;
    } catch (const ProviderPausedException& e) {
        t.kind = e.kind();
        t.message = e.message();
        t.pausedBlock = e.block();
    } catch (const XtreamException& e) {
        t.kind = e.kind();
        t.message = e.message();
    } catch (const GuardBlocked& e) {
        t.message = e.toString();
        t.pausedBlock = e.block();
    } catch (const std::exception& e) {
        t.message = QString::fromUtf8(e.what());
    }
    return t;
}

} // namespace tarvo::test

#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <QCoroTask>

#include "support/QtPrinters.h"

#include <functional>

namespace tarvo::test {

// Runs the event loop until `done()` holds or `timeoutMs` of real time passed; returns done().
// The limit is generous: it only matters when the condition never comes, and a loaded machine
// (a window manager taking a window on, a first frame under software rendering) is slow.
inline bool waitUntil(const std::function<bool()>& done, int timeoutMs = 30'000) {
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (!done()) QThread::msleep(1);
    }
    return true;
}

// Awaits a task from a test body (runs a nested event loop until it finishes).
template <typename T>
T await(QCoro::Task<T>&& task) {
    return QCoro::waitFor(std::move(task));
}

inline void await(QCoro::Task<>&& task) { QCoro::waitFor(std::move(task)); }

} // namespace tarvo::test

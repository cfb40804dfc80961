#pragma once

// Objects that run a thread of their own and are closed through the event loop (the database and
// its worker): each counts itself while it lives, so that a program's last step can let their
// closing finish before the process's statics go, which those threads may still read.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <atomic>

namespace tarvo {

inline std::atomic<int>& liveThreadOwners() {
    static std::atomic<int> count{0};
    return count;
}

// Runs the event loop until no counted object lives, for at most `limitMs` of real time; whether
// none is left.
inline bool drainThreadOwners(int limitMs) {
    const QDeadlineTimer deadline(limitMs);
    while (liveThreadOwners().load() > 0 && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::msleep(1);
    }
    return liveThreadOwners().load() == 0;
}

} // namespace tarvo

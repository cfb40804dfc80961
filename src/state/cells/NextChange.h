#pragma once

// Waiting outside a build for a cell's next change, with a time limit when one is wanted.
//
// QCoro 0.8's qCoro(cell, &CellBase::changed) is no way to do this: it hears the signal through
// a queued call into the awaiting frame and disconnects only when that call runs, so a cell that
// changes twice in one turn, or changes just before the time limit wakes the waiter, calls into
// the frame again once it is gone. Here the connection's receiver belongs to the wait, so what
// the cell says after the wait ended reaches nobody.

#include "core/utils/Clock.h"
#include "state/cells/Cell.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <coroutine>
#include <memory>
#include <optional>

namespace tarvo::state {

// `co_await NextChange(cell)`, or `NextChange(cell, limitMs)`: true after the cell's next change,
// false once the limit passed on the Clock first or the cell went away. Resumes from the event
// loop, never inside the cell's signal.
class NextChange {
public:
    explicit NextChange(CellBase& cell, std::optional<qint64> limitMs = std::nullopt)
        : m_cell(&cell), m_limitMs(limitMs) {}

    bool await_ready() const noexcept { return !m_cell; }

    void await_suspend(std::coroutine_handle<> handle) {
        m_wait = std::make_shared<Wait>();
        m_wait->handle = handle;
        const std::weak_ptr<Wait> weak = m_wait;
        const auto settle = [weak](bool changed) {
            const std::shared_ptr<Wait> wait = weak.lock();
            if (!wait || wait->settled) return;
            wait->settled = true;
            wait->changed = changed;
            QObject::disconnect(wait->onChange);
            QObject::disconnect(wait->onGone);
            if (wait->timer != 0) Clock::instance().cancel(wait->timer);
            QObject* app = QCoreApplication::instance();
            if (!app) {
                wait->handle.resume();
                return;
            }
            // The frame holds the wait until it resumes, so the lock below finds it.
            QMetaObject::invokeMethod(
                app,
                [weak] {
                    if (const std::shared_ptr<Wait> w = weak.lock()) w->handle.resume();
                },
                Qt::QueuedConnection);
        };
        m_wait->onChange = QObject::connect(m_cell.data(), &CellBase::changed, &m_wait->receiver,
                                            [settle] { settle(true); });
        m_wait->onGone = QObject::connect(m_cell.data(), &QObject::destroyed, &m_wait->receiver,
                                          [settle] { settle(false); });
        if (m_limitMs)
            m_wait->timer = Clock::instance().callLater(*m_limitMs, &m_wait->receiver, [settle] { settle(false); });
    }

    bool await_resume() const noexcept { return m_wait && m_wait->changed; }

private:
    struct Wait {
        QObject receiver; // owns the connections and the timer; goes with the wait
        std::coroutine_handle<> handle;
        QMetaObject::Connection onChange;
        QMetaObject::Connection onGone;
        Clock::TimerId timer{0};
        bool settled{false};
        bool changed{false};
    };

    QPointer<CellBase> m_cell;
    std::optional<qint64> m_limitMs;
    std::shared_ptr<Wait> m_wait;
};

} // namespace tarvo::state

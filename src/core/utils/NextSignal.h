#pragma once

// Waiting in a coroutine for an object's next signal, with a time limit when one is wanted.
//
// QCoro 0.8's qCoro(object, &Class::signal) is no way to do this: it hears the signal through a
// queued call into the awaiting frame and disconnects only when that call runs, so an object
// that signals twice in one turn, or signals just before the time limit wakes the waiter, calls
// into the frame again once it is gone (a use after free that shows only when the memory was
// reused). Here the connection's receiver belongs to the wait, so whatever the object says after
// the wait ended reaches nobody, and a call already queued for it is dropped with the receiver.

#include "core/utils/Clock.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <coroutine>
#include <functional>
#include <memory>
#include <optional>
#include <tuple>
#include <type_traits>

namespace tarvo {

// `co_await nextSignal(object, &Class::signal)`, or with `limitMs`: the signal's arguments as a
// tuple after its next emission; nullopt once the limit passed on the Clock first or the object
// went away. Resumes from the event loop, never inside the object's signal.
template <typename... Args>
class NextSignal {
public:
    using Result = std::optional<std::tuple<Args...>>;

    template <typename Sender, typename Class, typename... SignalArgs>
    NextSignal(Sender* sender, void (Class::*signal)(SignalArgs...), std::optional<qint64> limitMs)
        : m_sender(sender), m_limitMs(limitMs) {
        m_connect = [sender, signal](Wait& wait, std::function<void(Result)> settle) {
            return QObject::connect(sender, signal, &wait.receiver,
                                    [settle](const SignalArgs&... args) { settle(std::tuple<Args...>(args...)); });
        };
    }

    bool await_ready() const noexcept { return !m_sender; }

    void await_suspend(std::coroutine_handle<> handle) {
        m_wait = std::make_shared<Wait>();
        m_wait->handle = handle;
        const std::weak_ptr<Wait> weak = m_wait;
        const std::function<void(Result)> settle = [weak](Result result) {
            const std::shared_ptr<Wait> wait = weak.lock();
            if (!wait || wait->settled) return;
            wait->settled = true;
            wait->result = std::move(result);
            QObject::disconnect(wait->onSignal);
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
        m_wait->onSignal = m_connect(*m_wait, settle);
        m_wait->onGone = QObject::connect(m_sender.data(), &QObject::destroyed, &m_wait->receiver,
                                          [settle] { settle(std::nullopt); });
        if (m_limitMs)
            m_wait->timer = Clock::instance().callLater(*m_limitMs, &m_wait->receiver,
                                                        [settle] { settle(std::nullopt); });
    }

    Result await_resume() noexcept { return m_wait ? std::move(m_wait->result) : Result(); }

private:
    struct Wait {
        QObject receiver; // owns the connections and the timer; goes with the wait
        std::coroutine_handle<> handle;
        QMetaObject::Connection onSignal;
        QMetaObject::Connection onGone;
        Clock::TimerId timer{0};
        bool settled{false};
        Result result;
    };

    QPointer<QObject> m_sender;
    std::optional<qint64> m_limitMs;
    std::function<QMetaObject::Connection(Wait&, std::function<void(Result)>)> m_connect;
    std::shared_ptr<Wait> m_wait;
};

template <typename Sender, typename Class, typename... SignalArgs>
[[nodiscard]] auto nextSignal(Sender* sender, void (Class::*signal)(SignalArgs...),
                              std::optional<qint64> limitMs = std::nullopt) {
    static_assert(std::is_base_of_v<Class, Sender>, "the signal belongs to another class");
    return NextSignal<std::remove_cvref_t<SignalArgs>...>(sender, signal, limitMs);
}

} // namespace tarvo

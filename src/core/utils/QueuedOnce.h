#pragma once

#include <QMetaObject>
#include <QObject>

#include <functional>
#include <utility>

namespace tarvo {

// One call of `run` at the end of this turn of the event loop, however often it is asked for in
// that turn: a screen that listens to several cells rebuilds once when they change together. Kept
// as a member of `context`, so a call still queued when the owner goes is dropped with it.
class QueuedOnce {
public:
    QueuedOnce(QObject* context, std::function<void()> run) : m_context(context), m_run(std::move(run)) {}
    QueuedOnce(const QueuedOnce&) = delete;
    QueuedOnce& operator=(const QueuedOnce&) = delete;

    void request() {
        if (m_queued) return;
        m_queued = true;
        QMetaObject::invokeMethod(
            m_context,
            [this] {
                m_queued = false;
                m_run();
            },
            Qt::QueuedConnection);
    }

private:
    QObject* m_context;
    std::function<void()> m_run;
    bool m_queued{false};
};

} // namespace tarvo

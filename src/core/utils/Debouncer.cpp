#include "core/utils/Debouncer.h"

namespace tarvo {

Debouncer::Debouncer() : m_context(std::make_unique<QObject>()) {}

Debouncer::~Debouncer() { cancel(); }

void Debouncer::run(std::function<void()> action) {
    cancel();
    m_clock = &Clock::instance();
    m_timer = m_clock->callLater(kDelayMs, m_context.get(), [this, action = std::move(action)] {
        m_timer.reset();
        action();
    });
}

void Debouncer::cancel() {
    // A clock swapped out since (a test's fake clock gone) no longer holds our timer.
    if (m_timer && m_clock && m_clock == &Clock::instance()) m_clock->cancel(*m_timer);
    m_timer.reset();
}

void Debouncer::dispose() {
    cancel();
    m_clock = nullptr;
}

} // namespace tarvo

/*
 * Creates and starts the heartbeat host once QML has completed the element; without an app
 * container it stays idle.
 */
#include "app/startup/HeartbeatHostState.h"

#include "state/app/UiContext.h"
#include "state/presence/HeartbeatHost.h"

namespace tarvo::app {

HeartbeatHostState::HeartbeatHostState(QObject* parent) : QObject(parent) {}

HeartbeatHostState::~HeartbeatHostState() = default;

void HeartbeatHostState::componentComplete() {
    state::Container* container = ui::appContainer();
    if (!container) return;
    m_host = std::make_unique<state::HeartbeatHost>(*container);
    m_host->start();
}

} // namespace tarvo::app

#include "RootGateModel.h"

#include "StartupTask.h"

#include "features/common/UiContext.h"
#include "state/app/AppCells.h"
#include "core/utils/Log.h"

#include <QMetaEnum>

namespace tarvo::app {

RootGateModel::RootGateModel(QObject* parent) : QObject(parent) {}

RootGateModel::~RootGateModel() {
    for (const auto& c : m_connections) QObject::disconnect(c);
}

QString RootGateModel::splashText() const { return kSplashSettingUp; }

void RootGateModel::componentComplete() {
    if (!m_container) attach(ui::appContainer());
}

void RootGateModel::attach(state::Container* container) {
    for (const auto& c : m_connections) QObject::disconnect(c);
    m_connections.clear();
    m_container = container;
    if (!m_container) return;
    watch(m_container->cell(startupProvider));
    watch(m_container->cell(state::playlistsProvider));
    watch(m_container->cell(state::profilesProvider));
    watch(m_container->cell(state::demoModeProvider));
    decide();
}

void RootGateModel::watch(state::CellBase& cell) {
    // Queued: a cell announces a change before its new value can be read, and a decision taken
    // inside a build would read a half-built graph.
    m_connections.push_back(
        QObject::connect(&cell, &state::CellBase::changed, this, &RootGateModel::decide, Qt::QueuedConnection));
}

void RootGateModel::retry() {
    if (!m_container) return;
    log::line(u"STARTUP", {{u"retry", QStringLiteral("1")}});
    m_container->invalidate(startupProvider);
    decide();
}

void RootGateModel::decide() {
    if (!m_container) return;
    if (m_deciding) {
        m_again = true;
        return;
    }
    m_deciding = true;
    View next = View::Splash;
    QString message;
    do {
        m_again = false;
        const auto& task = m_container->read(startupProvider);
        const auto& playlists = m_container->read(state::playlistsProvider);
        const auto& profiles = m_container->read(state::profilesProvider);
        if (task.isLoading() || playlists.isLoading() || profiles.isLoading()) {
            next = View::Splash;
        } else if (task.hasError()) {
            next = View::Error;
            message = startupErrorMessage(task.exception, task.error);
        } else {
            // A failed playlist list counts as no playlist.
            const auto* list = playlists.value();
            const bool none = !list || list->empty();
            if (none && !m_container->read(state::demoModeProvider)) next = View::Onboarding;
            else next = View::Scaffold;
        }
    } while (m_again);
    m_deciding = false;
    if (next == m_view && message == m_errorMessage) return;
    if (next != m_view)
        log::line(u"STARTUP",
                  {{u"gate", QString::fromLatin1(QMetaEnum::fromType<View>().valueToKey(int(next)))}});
    m_view = next;
    m_errorMessage = message;
    Q_EMIT viewChanged();
}

} // namespace tarvo::app

/*
 * Moves the first-run flow forward one way, from adding a playlist to personalising, and follows
 * the profile list in the state container. componentComplete() or an earlier attach() picks the
 * container, and readProfiles() then runs on each change.
 */
#include "OnboardingFlowModel.h"

#include "state/app/AppCells.h"
#include "state/app/UiContext.h"

#include <algorithm>

namespace tarvo::ui {

OnboardingFlowModel::OnboardingFlowModel(QObject* parent) : QObject(parent) {}

void OnboardingFlowModel::componentComplete() {
    if (!m_container) attach(appContainer());
}

void OnboardingFlowModel::attach(state::Container* container) {
    QObject::disconnect(m_watch);
    m_container = container;
    if (!m_container) return;
    m_watch = QObject::connect(&m_container->cell(state::profilesProvider), &state::CellBase::changed, this,
                               &OnboardingFlowModel::readProfiles, Qt::QueuedConnection);
    // changed() only announces later changes, so a list that is already loaded has to be read
    // here.
    readProfiles();
}

void OnboardingFlowModel::playlistAdded() {
    if (m_step == Step::Personalise) return;
    m_step = Step::Personalise;
    Q_EMIT stepChanged();
}

void OnboardingFlowModel::readProfiles() {
    if (!m_container) return;
    QString id;
    if (const auto* list = m_container->read(state::profilesProvider).value(); list && !list->empty()) {
        const auto it = std::find_if(list->begin(), list->end(),
                                     [](const db::Profile& p) { return p.id == QStringLiteral("default"); });
        id = it != list->end() ? it->id : list->front().id;
    }
    // List changes that leave the chosen id alone, such as a rename, raise no signal.
    if (id == m_profileId) return;
    m_profileId = id;
    Q_EMIT profileChanged();
}

} // namespace tarvo::ui

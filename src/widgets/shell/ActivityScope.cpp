/*
 * Publishes a page's label in a shared container cell when the page completes, and puts back the
 * value found there when the scope is destroyed. Several scopes can write the same cell, so
 * setLabel() and the destructor compare the cell with m_label to tell whether this scope still
 * holds it. publish() does the writing and waits for both componentComplete() and a non-empty
 * label, in either order. The container is a raw pointer that the destructor still reads, so it
 * has to outlive the scope.
 */
#include "ActivityScope.h"

#include "state/app/UiContext.h"
#include "state/cells/Cell.h"
#include "state/shell/ShellCells.h"

namespace tarvo::ui {

ActivityScope::ActivityScope(QObject* parent) : ActivityScope(appContainer(), parent) {}

ActivityScope::ActivityScope(state::Container* container, QObject* parent) : QObject(parent), m_container(container) {}

ActivityScope::~ActivityScope() {
    if (!m_container || !m_published) return;
    // Only our own label is taken back: a page opened over this one has published its own.
    if (m_container->read(state::currentActivityProvider) == std::optional<QString>(m_label))
        m_container->set(state::currentActivityProvider, m_previous);
}

// Ownership of the cell is tested against the old label, so the test has to come before m_label is
// overwritten. A scope that has published and since been covered by another one just remembers the
// new label and leaves the cell alone.
void ActivityScope::setLabel(const QString& label) {
    if (m_label == label) return;
    const bool ours = m_published && m_container &&
                      m_container->read(state::currentActivityProvider) == std::optional(m_label);
    m_label = label;
    Q_EMIT labelChanged();
    if (ours || !m_published) publish();
}

void ActivityScope::componentComplete() {
    m_complete = true;
    publish();
}

// The earlier activity is saved at the first publish only. If the cell held A and this scope
// publishes B and then C, m_previous stays A; saving it again at C would make the destructor bring
// back B, this scope's own old label.
void ActivityScope::publish() {
    if (!m_container || !m_complete || m_label.isEmpty()) return;
    if (!m_published) m_previous = m_container->read(state::currentActivityProvider);
    m_published = true;
    m_container->set(state::currentActivityProvider, std::optional<QString>(m_label));
}

} // namespace tarvo::ui

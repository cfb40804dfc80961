#include "state/cells/Cell.h"

namespace tarvo::state {

CellBase::CellBase(Container& container, QString name) : m_container(container), m_name(std::move(name)) {}

CellBase::~CellBase() { endBuild(); }

void CellBase::ensureBuilt() {
    if (m_building) throw std::logic_error("state cell cycle through " + m_name.toStdString());
    if (!m_dirty) return;
    m_building = true;
    m_ref = std::make_shared<Ref>(*this);
    const std::shared_ptr<Ref> ref = m_ref;
    m_dirty = false;
    try {
        rebuild(*ref);
    } catch (...) {
        m_building = false;
        endBuild();
        m_dirty = true;
        throw;
    }
    m_building = false;
    if (m_buildCount++ == 0) m_container.noteBuilt(this);
}

void CellBase::endBuild() {
    if (!m_ref) return;
    const std::shared_ptr<Ref> ref = std::move(m_ref);
    ref->cancel();
}

void CellBase::markDirty() {
    if (m_dirty) return;
    endBuild();
    m_dirty = true;
    Q_EMIT changed();
}

void CellBase::invalidate() { markDirty(); }

void CellBase::dispose() {
    endBuild();
    m_dirty = true;
}

void CellBase::notifyChanged() { Q_EMIT changed(); }

Ref::~Ref() {
    for (auto& c : m_connections) QObject::disconnect(c);
}

Container& Ref::container() const { return m_owner->container(); }

void Ref::depend(CellBase& cell) {
    if (m_cancelled) return;
    CellBase* owner = m_owner;
    m_connections.push_back(QObject::connect(&cell, &CellBase::changed, owner, [owner] { owner->markDirty(); }));
}

void Ref::dependOn(CellBase& cell, std::function<bool()> changedCheck) {
    if (m_cancelled) return;
    CellBase* owner = m_owner;
    m_connections.push_back(QObject::connect(&cell, &CellBase::changed, owner,
                                             [owner, check = std::move(changedCheck)] {
                                                 if (check()) owner->markDirty();
                                             }));
}

void Ref::cancel() {
    if (m_cancelled) return;
    m_cancelled = true;
    for (auto& c : m_connections) QObject::disconnect(c);
    m_connections.clear();
    // Newest first, like unwinding.
    auto callbacks = std::move(m_onDispose);
    for (auto it = callbacks.rbegin(); it != callbacks.rend(); ++it) (*it)();
}

Container::Container(QObject* parent) : QObject(parent) {}

Container::~Container() {
    for (auto it = m_order.rbegin(); it != m_order.rend(); ++it) (*it)->dispose();
    m_order.clear();
    m_cells.clear();
    m_families.clear();
}

} // namespace tarvo::state

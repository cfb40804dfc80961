/*
 * Rebuilds cells on demand and tracks which cells each build has read. A change only marks the
 * dependent cells dirty and signals onward; the work is done at the next ensureBuilt. Each build
 * has its own Ref, which holds its connections, waits and dispose callbacks, and cancelling that
 * Ref ends the build. The container records who read whom, so that at its end readers are disposed
 * before the cells they read.
 */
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
    // Cleared before the build runs, so a dependency that changes meanwhile can mark the cell
    // dirty again; clearing it afterwards would lose that change.
    m_dirty = false;
    try {
        rebuild(*ref);
    } catch (...) {
        m_building = false;
        // Drops what the failed build had connected; the cell stays dirty, so the next read tries
        // again.
        endBuild();
        m_dirty = true;
        throw;
    }
    m_building = false;
    if (m_buildCount++ == 0) m_container.noteBuilt(this);
}

void CellBase::endBuild() {
    if (!m_ref) return;
    // m_ref is emptied before cancel() runs the dispose callbacks, so a callback that leads back
    // here finds nothing left to end.
    const std::shared_ptr<Ref> ref = std::move(m_ref);
    ref->cancel();
}

// Signals once per build, however many dependencies change. The flag is set before the signal, so
// a listener that reads the cell at once gets a new build.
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

Container& Ref::container() const {
    throwIfCancelled();
    return m_owner->container();
}

void Ref::throwIfCancelled() const {
    if (m_cancelled) throw BuildCancelled();
}

void Ref::noteRead(CellBase& cell) {
    if (m_cancelled) return;
    m_owner->container().noteRead(&cell, m_owner);
}

void Ref::addWait(const std::shared_ptr<detail::PendingWait>& wait) {
    // Finished waits are swept out at each addition, so a long build does not pile them up.
    std::erase_if(m_waits, [](const std::weak_ptr<detail::PendingWait>& w) { return w.expired(); });
    m_waits.push_back(wait);
}

// Watching a cell twice makes two connections, but the first signal ends the build and drops both.
void Ref::depend(CellBase& cell) {
    if (m_cancelled) return;
    noteRead(cell);
    CellBase* owner = m_owner;
    m_connections.push_back(QObject::connect(&cell, &CellBase::changed, owner, [owner] { owner->markDirty(); }));
}

// Unlike depend, runs the check at each signal and leaves the owner's build in place when it
// returns false.
void Ref::dependOn(CellBase& cell, std::function<bool()> changedCheck) {
    if (m_cancelled) return;
    noteRead(cell);
    CellBase* owner = m_owner;
    m_connections.push_back(
        QObject::connect(&cell, &CellBase::changed, owner, [owner, check = std::move(changedCheck)] {
            if (check()) owner->markDirty();
        }));
}

void Ref::cancel() {
    if (m_cancelled) return;
    m_cancelled = true;
    for (auto& c : m_connections) QObject::disconnect(c);
    m_connections.clear();
    // Coroutines of this build waiting for a cell resume and find it cancelled.
    auto waits = std::move(m_waits);
    m_waits.clear();
    for (auto& weak : waits) {
        if (auto wait = weak.lock(); wait && !wait->done) {
            QObject::disconnect(wait->connection);
            // Resumed from the event loop, not here, so no coroutine runs in the middle of the
            // cancelling.
            m_owner->container().wakeLater(wait);
        }
    }
    // Newest first, like unwinding.
    auto callbacks = std::move(m_onDispose);
    for (auto it = callbacks.rbegin(); it != callbacks.rend(); ++it) (*it)();
}

Container::Container(QObject* parent) : QObject(parent) {}

Container::~Container() {
    std::set<CellBase*> disposed;
    for (auto it = m_order.rbegin(); it != m_order.rend(); ++it) disposeAfterReaders(*it, disposed);
    m_order.clear();
    // Every build is cancelled now; waiting ones unwind while the cells still exist. Unwinding
    // may leave new waits behind (they resume at once, being cancelled), so repeat until none.
    while (!m_waits.empty()) {
        // Wake-ups queued by cancel() are posted to this object and would vanish with it, so the
        // waits are resumed directly. The list is moved out first because resuming may add to it.
        auto waits = std::move(m_waits);
        m_waits.clear();
        for (auto& weak : waits) {
            if (auto wait = weak.lock()) wait->resume();
        }
    }
    m_cells.clear();
    m_families.clear();
}

// If B reads A and C reads B, disposing A runs C, then B, then A.
void Container::disposeAfterReaders(CellBase* cell, std::set<CellBase*>& disposed) {
    if (!disposed.insert(cell).second) return; // done, or on a cycle being disposed
    if (auto it = m_readers.find(cell); it != m_readers.end()) {
        // The latest reader first, like the cells themselves.
        const std::vector<CellBase*> readers = it->second;
        for (auto r = readers.rbegin(); r != readers.rend(); ++r) disposeAfterReaders(*r, disposed);
    }
    cell->dispose();
}

void Container::noteRead(CellBase* dependency, CellBase* reader) {
    if (dependency == reader || !m_edges.emplace(dependency, reader).second) return;
    m_readers[dependency].push_back(reader);
}

void Container::noteWait(const std::shared_ptr<detail::PendingWait>& wait) {
    std::erase_if(m_waits, [](const std::weak_ptr<detail::PendingWait>& w) {
        const auto held = w.lock();
        return !held || held->done;
    });
    m_waits.push_back(wait);
}

// The queued call shares ownership of the wait, which keeps it alive until the event loop gets to
// it.
void Container::wakeLater(const std::shared_ptr<detail::PendingWait>& wait) {
    QMetaObject::invokeMethod(
        this, [wait] { wait->resume(); }, Qt::QueuedConnection);
}

} // namespace tarvo::state

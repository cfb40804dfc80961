/*
 * Keeps the chosen ids twice, in a list for their order and in a set for quick lookup; each
 * operation updates both before changed() goes out, so a listener finds them in agreement.
 */
#include "BulkSelection.h"

namespace tarvo::features::settings {

void BulkSelection::assign(const QStringList& ids) {
    m_ids.clear();
    m_set.clear();
    m_ids.reserve(ids.size());
    for (const QString& id : ids) {
        // An id listed twice is chosen once, at its first place.
        if (m_set.contains(id)) continue;
        m_set.insert(id);
        m_ids.append(id);
    }
}

void BulkSelection::begin(const QStringList& ids) {
    assign(ids);
    m_active = true;
    Q_EMIT changed();
}

void BulkSelection::toggle(const QString& id) {
    // remove() tells whether the id was there, and one removeOne() is enough because assign() and
    // toggle() keep the list free of duplicates.
    if (m_set.remove(id)) m_ids.removeOne(id);
    else {
        m_set.insert(id);
        m_ids.append(id);
    }
    Q_EMIT changed();
}

void BulkSelection::selectAll(const QStringList& ids) {
    assign(ids);
    Q_EMIT changed();
}

void BulkSelection::selectNone() {
    m_ids.clear();
    m_set.clear();
    Q_EMIT changed();
}

void BulkSelection::cancel() {
    m_ids.clear();
    m_set.clear();
    m_active = false;
    Q_EMIT changed();
}

} // namespace tarvo::features::settings

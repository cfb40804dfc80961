/*
 * Keeps scroll offsets in one process-wide table that all stores share, so an offset outlives the
 * store that saved it and a later store with the same page and key finds it. Saving and restoring
 * both work out the page from the item at the time of the call, so item and key have to be set
 * first.
 */
#include "BeltOffsetStore.h"

#include "widgets/navigation/RootNavigator.h"

#include <QQuickWindow>

#include <limits>

namespace tarvo::ui {

namespace {
// Page → key → offset. Entries are removed when their page goes.
QHash<const QObject*, QHash<QString, qreal>>& offsets() {
    static QHash<const QObject*, QHash<QString, qreal>> table;
    return table;
}
} // namespace

BeltOffsetStore::BeltOffsetStore(QObject* parent) : QObject(parent) {}

void BeltOffsetStore::setItem(QQuickItem* item) {
    if (item == m_item) return;
    m_item = item;
    Q_EMIT changed();
}

void BeltOffsetStore::setKey(const QString& key) {
    if (key == m_key) return;
    m_key = key;
    Q_EMIT changed();
}

QObject* BeltOffsetStore::pageOf(const QQuickItem* item) {
    for (auto* p = item ? item->parentItem() : nullptr; p; p = p->parentItem()) {
        if (auto* route = qobject_cast<NavRoute*>(p)) return route;
    }
    if (item && item->window()) return item->window()->contentItem();
    return nullptr;
}

void BeltOffsetStore::save(qreal offset) {
    QObject* page = pageOf(m_item);
    if (!page || m_key.isEmpty()) return;
    auto& table = offsets();
    if (!table.contains(page)) {
        // Connected only while the page has no entry, so each page gets one cleanup. Without it, a
        // new object at the same address would inherit the old offsets.
        QObject::connect(page, &QObject::destroyed, [page] { offsets().remove(page); });
    }
    table[page].insert(m_key, offset);
}

qreal BeltOffsetStore::restore() const {
    const QObject* page = pageOf(m_item);
    const auto& table = offsets();
    const auto it = table.constFind(page);
    // NaN rather than 0, because 0 is a valid stored offset.
    if (!page || it == table.constEnd() || !it->contains(m_key)) return std::numeric_limits<qreal>::quiet_NaN();
    return it->value(m_key);
}

} // namespace tarvo::ui

/*
 * Index and geometry rules for a belt's row, plus a flag that clears itself. The free functions
 * keep no state; the guard's flag ends either when it is taken or when its timer fires, whichever
 * comes first.
 */
#include "widgets/belts/BeltRules.h"

#include <cmath>

namespace tarvo::ui {

bool beltEdgeStopConsumes(int index, int total, BeltKey key) {
    switch (key) {
    case BeltKey::Left: return index == 0;
    case BeltKey::Right: return index == total - 1;
    case BeltKey::Other: break;
    }
    return false;
}

int beltSlotCount(int itemCount, bool hasViewAll) {
    const int items = itemCount > 0 ? itemCount : 0;
    return hasViewAll ? items + 1 : items;
}

bool beltIsViewAllSlot(int index, int itemCount, bool hasViewAll) {
    // The extra slot follows the items: with 5 items it is index 5 of 6 slots, and with none it is
    // index 0.
    return hasViewAll && index == (itemCount > 0 ? itemCount : 0);
}

QString beltStorageKey(const std::optional<QString>& title) {
    if (!title) return QStringLiteral("belt-discover");
    return QStringLiteral("belt-") + *title;
}

int beltLeftmostIndex(const QList<QRectF>& globalRects) {
    int best = -1;
    for (int i = 0; i < globalRects.size(); ++i) {
        const QRectF& r = globalRects.at(i);
        // The negated comparisons also reject NaN edges, which a plain >= test would let through.
        if (!(r.left() < r.right()) || !(r.top() < r.bottom()) || !std::isfinite(r.left())) continue;
        if (best < 0 || r.left() < globalRects.at(best).left()) best = i;
    }
    if (best < 0 && !globalRects.isEmpty()) return 0;
    return best;
}

BeltReturnGuard::BeltReturnGuard(QObject* parent) : QObject(parent) {}

BeltReturnGuard::~BeltReturnGuard() {
    if (m_timer) Clock::instance().cancel(m_timer);
}

void BeltReturnGuard::markReturning() {
    m_returning = true;
    // A repeated mark restarts the full window; otherwise the earlier timer would clear the flag
    // too soon.
    if (m_timer) Clock::instance().cancel(m_timer);
    m_timer = Clock::instance().callLater(kWindowMs, this, [this] {
        m_timer = 0;
        m_returning = false;
    });
}

bool BeltReturnGuard::takeReturning() {
    const bool was = m_returning;
    m_returning = false;
    if (m_timer) {
        Clock::instance().cancel(m_timer);
        m_timer = 0;
    }
    return was;
}

} // namespace tarvo::ui

/*
 * Keeps a process-wide map from scope to the monotonic time it was last marked down; isDown drops
 * a mark that has outlived kDownForMs. Nothing locks the map, so calls belong on one thread.
 */
#include "data/repositories/ProviderHealth.h"

#include "core/utils/Clock.h"

namespace tarvo {

namespace {

QHash<QString, qint64>& downSince() {
    static QHash<QString, qint64> marks;
    return marks;
}

} // namespace

ChangeCounter& ProviderHealth::revision() {
    static ChangeCounter counter;
    return counter;
}

void ProviderHealth::markDown(const QString& scope) {
    if (scope.isEmpty()) return;
    // Read before the insert, so a repeated mark extends the period without a bump: marked at 0
    // and again at 100,000 ms, a scope stays down through 220,000 ms.
    const bool wasDown = isDown(scope);
    downSince().insert(scope, Clock::instance().monotonicMs());
    if (!wasDown) revision().bump();
}

void ProviderHealth::markUp(const QString& scope) {
    if (scope.isEmpty()) return;
    if (downSince().remove(scope) > 0) revision().bump();
}

bool ProviderHealth::isDown(const QString& scope) {
    auto& marks = downSince();
    const auto it = marks.constFind(scope);
    if (it == marks.constEnd()) return false;
    if (Clock::instance().monotonicMs() - it.value() <= kDownForMs) return true;
    marks.erase(it);
    return false;
}

void ProviderHealth::reset() { downSince().clear(); }

} // namespace tarvo

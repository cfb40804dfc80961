/*
 * Counts wrong PINs per profile in a map and writes each change through to the database.
 * Construction starts an asynchronous load that merges the stored rows into the map, and loaded()
 * lets callers wait for it. A lock is a point on the wall clock, so it runs out by comparison,
 * with no timer and no signal at its end.
 */
#include "state/adult/PinLockout.h"

#include "core/utils/Clock.h"
#include "core/utils/Detached.h"
#include "core/utils/Log.h"
#include "core/utils/NextSignal.h"
#include "state/app/AppCells.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace tarvo::state {

bool PinLockoutState::isLocked() const { return lockedUntilMs && Clock::instance().nowMs() < *lockedUntilMs; }

// With 900 ms left this gives 0 while isLocked() is still true, so isLocked() is the test for
// whether entry is open.
int PinLockoutState::secondsRemaining() const {
    if (!lockedUntilMs) return 0;
    const qint64 left = *lockedUntilMs - Clock::instance().nowMs();
    return left <= 0 ? 0 : static_cast<int>(left / 1000);
}

PinLockoutNotifier::PinLockoutNotifier(std::shared_ptr<db::AppDatabase> database) : m_database(std::move(database)) {
    if (!m_database) {
        m_loaded = true;
        return;
    }
    runDetached(load(), u"pin lockout load"_s);
}

QCoro::Task<> PinLockoutNotifier::load() {
    QPointer<PinLockoutNotifier> self(this);
    // This share keeps the database alive if the notifier is destroyed during the read.
    const auto database = m_database;
    std::vector<db::PinLockoutRow> rows;
    try {
        auto reading = database->pinLockouts();
        rows = co_await std::move(reading);
    } catch (...) {
        // Counting still works for this run; only what the last run left is not known.
        log::caught(u"pin lockout read");
    }
    if (!self) co_return;
    for (const auto& row : rows) {
        // Failures counted in this run before the read came in are added to the stored ones.
        PinLockoutState& s = m_state[row.profileId];
        s.failures += row.failures;
        // A lock set in this run wins over the stored one.
        if (!s.lockedUntilMs) s.lockedUntilMs = row.lockedUntilMs;
    }
    // Reached after a failed read too, so that callers waiting in loaded() are released.
    m_loaded = true;
    Q_EMIT loadedChanged();
    if (!rows.empty()) Q_EMIT stateChanged();
}

QCoro::Task<> PinLockoutNotifier::loaded() {
    if (m_loaded) co_return;
    auto waiting = nextSignal(this, &PinLockoutNotifier::loadedChanged);
    co_await std::move(waiting);
}

PinLockoutState PinLockoutNotifier::stateFor(const QString& profileId) const {
    const auto it = m_state.find(profileId);
    return it == m_state.end() ? PinLockoutState{} : it->second;
}

void PinLockoutNotifier::store(const QString& profileId, const PinLockoutState& s) {
    if (!m_database) return;
    // The worker runs writes in the order they are issued, so the last one stays.
    runDetached(m_database->writePinLockout({profileId, s.failures, s.lockedUntilMs}), u"pin lockout write"_s);
}

// The first two failures only count; a third at 1,000,000 ms locks until 1,030,000. Another
// failure during the lock moves its end to 30 s from then, and one after the lock has run out
// counts as the first again.
bool PinLockoutNotifier::recordFailure(const QString& profileId) {
    const qint64 now = Clock::instance().nowMs();
    PinLockoutState s = stateFor(profileId);
    if (s.lockedUntilMs && *s.lockedUntilMs <= now) s = {};
    ++s.failures;
    const bool locked = s.failures >= kMaxFailures;
    s.lockedUntilMs = locked ? std::optional<qint64>(now + kLockMs) : std::nullopt;
    auto next = m_state;
    next[profileId] = s;
    m_state = std::move(next);
    store(profileId, s);
    Q_EMIT stateChanged();
    return locked;
}

// Nothing is written for a profile without an entry in the map. Otherwise its stored row is
// overwritten with zero failures and no lock.
void PinLockoutNotifier::recordSuccess(const QString& profileId) {
    if (!m_state.count(profileId)) return;
    auto next = m_state;
    next.erase(profileId);
    m_state = std::move(next);
    store(profileId, {});
    Q_EMIT stateChanged();
}

const NotifierProvider<PinLockoutNotifier> pinLockoutProvider{
    "pinLockoutProvider", [](Ref& ref) { return std::make_unique<PinLockoutNotifier>(ref.read(appDatabaseProvider)); }};

} // namespace tarvo::state

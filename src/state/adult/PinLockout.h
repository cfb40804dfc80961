#pragma once

// Wrong PINs in a row per profile, and the lock after the third. The counts are kept in the
// database as well as in memory, so that closing and reopening the program does not give four
// digits a fresh set of attempts.

#include "data/database/AppDatabase.h"
#include "state/cells/Cell.h"

#include <QCoroTask>
#include <QString>

#include <map>
#include <memory>
#include <optional>

namespace tarvo::state {

struct PinLockoutState {
    int failures{0};
    std::optional<qint64> lockedUntilMs; // wall-clock epoch ms

    [[nodiscard]] bool isLocked() const;
    // Whole seconds until the lock ends (fraction dropped), 0 when unlocked.
    [[nodiscard]] int secondsRemaining() const;
    bool operator==(const PinLockoutState&) const = default;
};

class PinLockoutNotifier : public Notifier {
    Q_OBJECT
public:
    static constexpr int kMaxFailures = 3;
    static constexpr qint64 kLockMs = 30'000;

    // Without a database the counts live in memory only.
    explicit PinLockoutNotifier(std::shared_ptr<db::AppDatabase> database = {});

    [[nodiscard]] const std::map<QString, PinLockoutState>& state() const { return m_state; }
    [[nodiscard]] PinLockoutState stateFor(const QString& profileId) const;
    // Returns whether PIN entry is locked now.
    bool recordFailure(const QString& profileId);
    void recordSuccess(const QString& profileId);

    // Completes once the stored counts are in (at once without a database). A PIN is never
    // checked before: a lock from the last run would not be seen.
    QCoro::Task<> loaded();
    [[nodiscard]] bool isLoaded() const { return m_loaded; }

Q_SIGNALS:
    void loadedChanged();

private:
    QCoro::Task<> load();
    void store(const QString& profileId, const PinLockoutState& s);

    std::shared_ptr<db::AppDatabase> m_database;
    std::map<QString, PinLockoutState> m_state;
    bool m_loaded{false};
};

extern const NotifierProvider<PinLockoutNotifier> pinLockoutProvider;

} // namespace tarvo::state

#pragma once

// Decides when this device exchanges its synced state with the maker's service: every 45 s,
// and 6 s after the last of a burst of local changes (a sync mark, a playlist's colour or icon).
// While nothing changed here a tick costs one stamp request: the service's stamp moves whenever
// another device changed the household's state, and only then does a merge run. A failed refresh
// of the account's playlists is tried again on the following ticks while the stamp stays put.
//
// One watcher per state container (its cell below); the change listeners it installs are
// process-wide, so the watcher started last hears them.

#include "data/repositories/TarvonetRepository.h"
#include "state/cells/Cell.h"
#include "state/sync/CrossDeviceSync.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace tarvo::state {

// What one tick does.
enum class SyncTickPlan { wait, adopt, merge, refreshOnly };

// "SyncTickPlan.merge" and the like.
[[nodiscard]] QString syncTickPlanText(SyncTickPlan plan);

// The decision of one tick. `pending`: a local change or a failed push waits for the service
// (the stamp is then not read, and `stampNow` is none).
[[nodiscard]] SyncTickPlan chooseSyncTickPlan(bool pending, std::optional<qint64> stampNow,
                                              std::optional<qint64> lastStamp, bool refreshFailed);

class SyncWatcher : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kPeriodMs = 45'000;
    static constexpr qint64 kDebounceMs = 6'000;

    SyncWatcher(std::shared_ptr<CrossDeviceSync> sync, std::shared_ptr<tarvonet::TarvonetRepository> repository,
                QObject* parent = nullptr);
    ~SyncWatcher() override;

    // Installs the change listeners and (re)starts the periodic timer: never two of them.
    void startWatching();

    // One decision and its work; never throws.
    QCoro::Task<> tick();

    [[nodiscard]] bool watching() const { return m_periodic != 0; }
    [[nodiscard]] bool debouncing() const { return m_debounce != 0; }
    [[nodiscard]] std::optional<qint64> lastStamp() const { return m_lastStamp; }
    [[nodiscard]] bool refreshFailed() const { return m_refreshFailed; }

Q_SIGNALS:
    // A tick carried its plan out (a tick that found the sync busy sends nothing).
    void ticked(tarvo::state::SyncTickPlan plan);

private:
    void armPeriodic();
    // Restarts the 6 s wait; a playlist style change first raises the sync mark when it ends.
    void debounce(bool markFirst);
    void startTick();
    QCoro::Task<> refreshPlaylists();

    std::shared_ptr<CrossDeviceSync> m_sync;
    std::shared_ptr<tarvonet::TarvonetRepository> m_repository;
    quint64 m_periodic{0};
    quint64 m_debounce{0};
    std::optional<qint64> m_lastStamp;
    bool m_refreshFailed{false};
};

// The container's watcher over its sync and service gateway; started by the search-index
// maintainer's follow-up some time after start-up.
extern const Provider<std::shared_ptr<SyncWatcher>> syncWatcherProvider;

// What the app runs once, some time after start-up: the container's watcher starts, and the
// first automatic sync pass runs.
void startCrossDeviceSync(Container& container);

} // namespace tarvo::state

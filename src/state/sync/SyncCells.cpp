/*
 * Connects the sync objects to the interfaces other code calls, and builds them through providers.
 * Hiding passes through `AppHiddenSync` to `HiddenSync::stamp`, and showing again adds to the
 * tombstone queue. `CrossDeviceSync` gets its queue from the same provider as `AppHiddenSync`, so
 * what one queues the other can send. It reports back through callbacks that look up their target
 * cells when called.
 */
#include "state/sync/SyncCells.h"

#include "core/utils/Clock.h"
#include "state/app/AppCells.h"
#include "state/app/ServiceCells.h"
#include "state/categories/CategoryRails.h"
#include "state/prefs/PrefHolders.h"
#include "state/sync/CrossDeviceHistory.h"
#include "state/sync/CrossDeviceSync.h"
#include "state/sync/HiddenSync.h"

namespace tarvo::state {

// All ids of one call share a single hide time, as no times of their own are passed.
void AppHiddenSync::stamp(const QString& key, const QStringList& ids, const std::optional<QStringList>& keepOnly) {
    if (!m_prefs) return;
    std::optional<QSet<QString>> keep;
    // A missing list must stay missing: turned into an empty set, it would make
    // `HiddenSync::stamp` prune all the stamps.
    if (keepOnly) keep = QSet<QString>(keepOnly->begin(), keepOnly->end());
    HiddenSync::stamp(*m_prefs, key, ids, keep, {}, Clock::instance().nowMs());
}

void AppHiddenSync::queuePendingDeletion(const QString& contentId, const QString& contentType, const QString& kind,
                                         const QString& playlistId) {
    if (m_tombstones) m_tombstones->add(contentId, contentType, kind, playlistId);
}

// Hands the entries over in one batch, so the queue is written once rather than per entry.
// `addAll` leaves out entries without a content id or playlist id.
void AppHiddenSync::queueHiddenDeletions(const QList<HiddenEntryIdentity>& entries) {
    if (!m_tombstones) return;
    QList<PendingDeletions::Tombstone> tombstones;
    tombstones.reserve(entries.size());
    for (const HiddenEntryIdentity& e : entries)
        tombstones.append({e.contentId, e.contentType, QStringLiteral("hidden"), e.playlistId, std::nullopt});
    m_tombstones->addAll(tombstones);
}

QCoro::Task<std::optional<int>> ServiceHouseholdRemover::syncRemove(QString kind, QJsonArray items) {
    // The local copy lives in the coroutine frame and keeps the repository alive while the request
    // is suspended. No member is used after the await.
    const auto repository = m_repository;
    if (!repository) co_return std::nullopt;
    QCoro::Task<std::optional<qint64>> sending = repository->syncRemove(std::move(kind), std::move(items));
    const std::optional<qint64> removed = co_await std::move(sending);
    // No value means there was no repository or the call gave no count; 0 is a real answer, that
    // nothing was removed.
    if (!removed) co_return std::nullopt;
    co_return static_cast<int>(*removed);
}

// `PendingDeletions` takes a reference but holds it as a QPointer, so the queue does nothing once
// the preferences object is destroyed.
const Provider<std::shared_ptr<PendingDeletions>> syncTombstonesProvider{
    "syncTombstonesProvider",
    [](Ref& ref) { return std::make_shared<PendingDeletions>(*ref.read(preferencesProvider)); }};

const Provider<std::shared_ptr<AppHiddenSync>> appHiddenSyncProvider{
    "appHiddenSyncProvider", [](Ref& ref) {
        return std::make_shared<AppHiddenSync>(*ref.read(preferencesProvider), ref.read(syncTombstonesProvider));
    }};

const Provider<std::shared_ptr<ServiceHouseholdRemover>> serviceHouseholdRemoverProvider{
    "serviceHouseholdRemoverProvider",
    [](Ref& ref) { return std::make_shared<ServiceHouseholdRemover>(ref.read(tarvonetRepositoryProvider)); }};

const Provider<std::shared_ptr<CrossDeviceHistory>> crossDeviceHistoryUploadsProvider{
    "crossDeviceHistoryUploadsProvider", [](Ref& ref) {
        return std::make_shared<CrossDeviceHistory>(ref.read(appDatabaseProvider), ref.read(tarvonetRepositoryProvider),
                                                    ref.read(preferencesProvider));
    }};

// Built on the same provider's upload object as other readers of
// `crossDeviceHistoryUploadsProvider`, not on one of its own.
const NotifierProvider<CrossDeviceHistoryRows> crossDeviceHistoryRowsProvider{
    "crossDeviceHistoryRowsProvider", [](Ref& ref) {
        return std::make_unique<CrossDeviceHistoryRows>(ref.read(crossDeviceHistoryUploadsProvider),
                                                        ref.read(tarvonetRepositoryProvider));
    }};

const Provider<std::shared_ptr<CrossDeviceSync>> crossDeviceSyncProvider{
    "crossDeviceSyncProvider", [](Ref& ref) {
        // The callbacks below outlive this function, so they capture a guarded pointer instead of
        // `ref`. Once the container is destroyed the pointer is null and they do nothing.
        QPointer<Container> container(&ref.container());
        CrossDeviceSync::Services services;
        services.database = ref.read(appDatabaseProvider);
        services.repository = ref.read(tarvonetRepositoryProvider);
        services.prefs = ref.read(preferencesProvider);
        services.tombstones = ref.read(syncTombstonesProvider);
        // The cells are read inside the callbacks, not here, so building the sync does not itself
        // read them.
        services.hiddenChanged = [container] {
            if (container) container->read(hiddenRevisionProvider).bump();
        };
        services.categoriesChanged = [container] {
            if (container) container->invalidate(categoryOrderProvider);
        };
        services.historyRemoved = [container] {
            if (container) container->read(crossDeviceHistoryRowsProvider).refresh();
        };
        return std::make_shared<CrossDeviceSync>(std::move(services));
    }};

} // namespace tarvo::state

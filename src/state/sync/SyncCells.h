#pragma once

// The cross-device sync's objects behind the seams the rest of the program holds: hiding and
// showing leave stamps and tombstones, removals of favourites and members queue tombstones,
// history removals reach the household, and the other devices' history comes into the cell the
// home and live lists read.

#include "data/repositories/ServiceSeams.h"
#include "data/repositories/TarvonetRepository.h"
#include "state/cells/Cell.h"
#include "state/hidden/HiddenContent.h"
#include "state/sync/PendingDeletions.h"

#include <memory>

namespace tarvo::state {

// Hiding records when; showing an id again queues its tombstone.
class AppHiddenSync final : public HiddenSyncSink {
public:
    AppHiddenSync(Preferences& prefs, std::shared_ptr<PendingDeletions> tombstones)
        : m_prefs(&prefs), m_tombstones(std::move(tombstones)) {}
    void stamp(const QString& key, const QStringList& ids, const std::optional<QStringList>& keepOnly) override;
    void queuePendingDeletion(const QString& contentId, const QString& contentType, const QString& kind,
                              const QString& playlistId) override;
    void queueHiddenDeletions(const QList<HiddenEntryIdentity>& entries) override;

private:
    QPointer<Preferences> m_prefs;
    std::shared_ptr<PendingDeletions> m_tombstones;
};

// History removals sent through the service gateway.
class ServiceHouseholdRemover final : public HouseholdSyncRemover {
public:
    explicit ServiceHouseholdRemover(std::shared_ptr<tarvonet::TarvonetRepository> repository)
        : m_repository(std::move(repository)) {}
    QCoro::Task<std::optional<int>> syncRemove(QString kind, QJsonArray items) override;

private:
    std::shared_ptr<tarvonet::TarvonetRepository> m_repository;
};

extern const Provider<std::shared_ptr<AppHiddenSync>> appHiddenSyncProvider;
extern const Provider<std::shared_ptr<ServiceHouseholdRemover>> serviceHouseholdRemoverProvider;

} // namespace tarvo::state

#pragma once

// Programmes for every guide view: a channel's full schedule (topped up from the pooled guide
// when it runs out within 72 hours), its archived past for catch-up, and priming the pooled
// guide for a whole list of channels.

#include "data/domain/Schedules.h"
#include "state/live/LiveCells.h"

#include <memory>

namespace tarvo::state {

// What asking the maker's pooled guide takes: the service client and this device's link.
struct PooledGuideAccess {
    PooledGuideService* service{nullptr};
    QString deviceId;
    QString deviceKey;
};

// None until the account service is wired in: every top-up then fills nothing.
extern const Provider<PooledGuideAccess> pooledGuideAccessProvider;

// The channels topped up in this run (kept for the container's life).
extern const Provider<std::shared_ptr<TopUpLedger>> pooledTopUpLedgerProvider;

// The playlist a channel belongs to, from the loaded channel list; none when unknown.
[[nodiscard]] std::optional<QString> playlistOfChannel(Ref& ref, const QString& streamId);

QCoro::Task<QList<EpgProgramme>> buildChannelFullSchedule(std::shared_ptr<Ref> ref, QString streamId);
QCoro::Task<QList<EpgProgramme>> buildCatchupSchedule(std::shared_ptr<Ref> ref, QString streamId,
                                                      std::shared_ptr<std::optional<QList<EpgProgramme>>> last);

// Keyed by a stream id: sorted by start, without what ended over an hour ago; every failure is
// an empty list. A schedule that ends within 72 hours asks the pooled guide once for 192 hours
// and re-runs when that filled it.
extern const Family<QString, FutureProvider<QList<EpgProgramme>>> channelFullScheduleProvider;

// Keyed by a stream id: ended, archived programmes, newest first; reloaded on every catalogue
// refresh, keeping the last list when a reload fails.
extern const Family<QString, FutureProvider<QList<EpgProgramme>>> catchupScheduleProvider;

// Starts the active playlist's guide refresh and asks the pooled guide for these channels; the
// number of channels it filled, 0 on any failure.
QCoro::Task<int> primeGuide(Container& container, QList<LiveChannel> channels);

} // namespace tarvo::state

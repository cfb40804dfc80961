#pragma once

// Programmes for every guide view: a channel's full schedule (topped up from the pooled guide
// when it runs out within 72 hours), its archived past for catch-up, and priming the pooled
// guide for a whole list of channels.

#include "data/domain/Schedules.h"
#include "state/app/RepositoryCells.h"
#include "state/live/LiveCells.h"
#include "state/live/ScheduleKey.h"

#include <QPointer>

#include <memory>
#include <optional>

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

// Counts the guide ingests that stored programmes, so schedules read before one ended are read
// again after it (an ingest writes hundreds of batches: following each would re-read every
// schedule shown as often).
class IngestedGuideNotifier : public Notifier {
    Q_OBJECT
public:
    explicit IngestedGuideNotifier(EpgIngest* ingest);
    [[nodiscard]] int revision() const { return m_revision; }

private:
    int m_revision{0};
};

extern const NotifierProvider<IngestedGuideNotifier> ingestedGuideProvider;

// The playlist a channel belongs to, from the loaded channel list; none when unknown.
[[nodiscard]] std::optional<QString> playlistOfChannel(Ref& ref, const QString& streamId);

QCoro::Task<QList<EpgProgramme>> buildChannelFullSchedule(std::shared_ptr<Ref> ref, ScheduleKey key);
QCoro::Task<QList<EpgProgramme>> buildCatchupSchedule(std::shared_ptr<Ref> ref, ScheduleKey key,
                                                      std::shared_ptr<std::optional<QList<EpgProgramme>>> last);

// Keyed by playlist and stream, read from that playlist's catalogue: sorted by start, without
// what ended over an hour ago; every failure is an empty list. A schedule that ends within 72
// hours asks the pooled guide once for 192 hours and re-runs when that filled it; it re-runs too
// when a guide ingest stored programmes.
extern const Family<ScheduleKey, FutureProvider<QList<EpgProgramme>>> channelFullScheduleProvider;

// Keyed by playlist and stream: ended, archived programmes, newest first; reloaded on every
// catalogue refresh and guide ingest, keeping the last list when a reload fails.
extern const Family<ScheduleKey, FutureProvider<QList<EpgProgramme>>> catchupScheduleProvider;

// The catalogue a channel's guide is read from: its own playlist's, else the active one's.
extern const Family<ScheduleKey, FutureProvider<std::shared_ptr<ContentRepository>>> scheduleRepositoryProvider;

// A channel's schedule for a guide row the user is not on, cut and sorted as its full schedule
// is, but asked in the background, so whatever the user asks for goes first; dropped unsent once
// `unwanted` answers true. None when it was dropped or background work is held; an empty list on
// any other failure. No pooled top-up: that waits until the user is on the channel.
QCoro::Task<std::optional<QList<EpgProgramme>>> glanceSchedule(QPointer<Container> container, ScheduleKey key,
                                                               CancelCheck unwanted);

// Starts the active playlist's guide refresh and asks the pooled guide for these channels; the
// number of channels it filled, 0 on any failure.
QCoro::Task<int> primeGuide(Container& container, QList<LiveChannel> channels);

} // namespace tarvo::state

#include "state/live/ScheduleCells.h"

#include "core/utils/Clock.h"
#include "core/utils/Log.h"
#include "data/repositories/M3uContentRepository.h"

#include <QPointer>

namespace tarvo::state {

namespace {

QCoro::Task<std::shared_ptr<ContentRepository>> activeSource(std::shared_ptr<Ref> ref) {
    auto waiting = awaitData(ref, contentRepoForActivePlaylistProvider);
    co_return co_await waiting;
}

GuideChannel guideChannelOf(const LiveChannel& channel) {
    return GuideChannel{channel.epgChannelId(), channel.name(), channel.streamId()};
}

// Asks the pooled guide for one channel; re-runs its schedule when that filled it.
QCoro::Task<> deepTopUp(QPointer<Container> container, std::shared_ptr<BuildLife> life,
                        std::shared_ptr<ContentRepository> repo, QString streamId,
                        std::shared_ptr<TopUpLedger> ledger) {
    bool filled = false;
    try {
        const auto* channels = container ? container->read(liveChannelsProvider, QString()).value() : nullptr;
        const LiveChannel* found = nullptr;
        if (channels) {
            for (const LiveChannel& c : *channels) {
                if (c.streamId() == streamId) {
                    found = &c;
                    break;
                }
            }
        }
        if (found) {
            const PooledGuideAccess access = container->read(pooledGuideAccessProvider);
            auto asking = repo->primePooledEpg(access.service, access.deviceId, access.deviceKey,
                                               {guideChannelOf(*found)}, kTopUpHours);
            const int count = co_await asking;
            filled = count > 0;
        }
    } catch (...) {
        log::caught(u"deepTopUp");
    }
    if (!filled) {
        ledger->failed(streamId, Clock::instance().nowMs());
        co_return;
    }
    if (container && life->alive()) container->cell(channelFullScheduleProvider, streamId).invalidate();
}

// The guide refresh runs on by itself; its failure is dropped.
QCoro::Task<> refreshInBackground(std::shared_ptr<EpgIngest> ingest, QString playlistId) {
    try {
        auto refreshing = ingest->refresh(playlistId);
        co_await refreshing;
    } catch (...) {
        log::caught(u"primeGuide.refresh");
    }
}

QCoro::Task<QList<EpgProgramme>> loadCatchup(std::shared_ptr<ContentRepository> repo, QString streamId) {
    QList<EpgProgramme> programmes;
    if (dynamic_cast<M3uContentRepository*>(repo.get())) {
        auto loading = repo->fullEpg(streamId);
        programmes = co_await loading;
    } else {
        auto loading = repo->catchupEpg(streamId);
        programmes = co_await loading;
    }
    co_return catchupProgrammesFrom(std::move(programmes), Clock::instance().nowMs());
}

} // namespace

std::optional<QString> playlistOfChannel(Ref& ref, const QString& streamId) {
    if (const auto* channels = ref.read(liveChannelsProvider, QString()).value()) {
        for (const LiveChannel& c : *channels) {
            if (c.streamId() != streamId) continue;
            const QString id = c.playlistId().value_or(QString()).trimmed();
            if (!id.isEmpty()) return id;
        }
    }
    return std::nullopt;
}

QCoro::Task<QList<EpgProgramme>> buildChannelFullSchedule(std::shared_ptr<Ref> ref, QString streamId) {
    auto life = BuildLife::of(*ref);
    const auto ledger = ref->read(pooledTopUpLedgerProvider);
    const std::optional<QString> playlist = playlistOfChannel(*ref, streamId);
    auto sourcing = repositoryOfPlaylist(ref, playlist.value_or(QString()));
    const std::shared_ptr<ContentRepository> repo = co_await sourcing;
    if (!repo) co_return {};
    QList<EpgProgramme> schedule;
    try {
        auto fetching = repo->fullEpg(streamId);
        QList<EpgProgramme> fetched = co_await fetching;
        schedule = fullScheduleFrom(std::move(fetched), Clock::instance().nowMs());
    } catch (const BuildCancelled&) {
        throw;
    } catch (...) {
        log::caught(u"channelFullSchedule");
        co_return {};
    }
    const qint64 now = Clock::instance().nowMs();
    if (!scheduleReachesHorizon(schedule, now) && ledger->claim(streamId, now))
        deepTopUp(QPointer<Container>(&ref->container()), life, repo, streamId, ledger);
    co_return schedule;
}

QCoro::Task<QList<EpgProgramme>> buildCatchupSchedule(std::shared_ptr<Ref> ref, QString streamId,
                                                      std::shared_ptr<std::optional<QList<EpgProgramme>>> last) {
    (void)ref->watch(catalogueRefreshTickProvider);
    auto sourcing = activeSource(ref);
    const std::shared_ptr<ContentRepository> repo = co_await sourcing;
    if (!repo) co_return {};
    try {
        auto loading = loadCatchup(repo, streamId);
        QList<EpgProgramme> fresh = co_await loading;
        *last = std::move(fresh);
    } catch (const BuildCancelled&) {
        throw;
    } catch (...) {
        // A failed reload keeps what was shown; a first failure has nothing to keep.
        log::caught(u"catchupSchedule");
        if (!*last) throw;
    }
    // A copy: the task takes the returned list by moving it.
    QList<EpgProgramme> shown = **last;
    co_return shown;
}

QCoro::Task<int> primeGuide(Container& container, QList<LiveChannel> channels) {
    if (channels.isEmpty()) co_return 0;
    try {
        const auto active = activePlaylistId(container.read(activePlaylistProvider));
        if (active) {
            refreshInBackground(container.read(epgIngestProvider), *active);
        }
        const auto* source = container.read(contentRepoForActivePlaylistProvider).value();
        if (!source || !*source) co_return 0;
        const std::shared_ptr<ContentRepository> repo = *source;
        const PooledGuideAccess access = container.read(pooledGuideAccessProvider);
        QList<GuideChannel> asked;
        asked.reserve(channels.size());
        for (const LiveChannel& c : channels) asked.append(guideChannelOf(c));
        auto priming = repo->primePooledEpg(access.service, access.deviceId, access.deviceKey, asked);
        const int filled = co_await priming;
        log::line(u"POOLED_EPG", {{u"asked", QString::number(channels.size())}, {u"filled", QString::number(filled)}});
        co_return filled;
    } catch (...) {
        log::caught(u"primeGuide");
        co_return 0;
    }
}

} // namespace tarvo::state

namespace tarvo::state {

const Provider<PooledGuideAccess> pooledGuideAccessProvider{"pooledGuideAccessProvider",
                                                            [](Ref&) { return PooledGuideAccess{}; }};

const Provider<std::shared_ptr<TopUpLedger>> pooledTopUpLedgerProvider{
    "pooledTopUpLedgerProvider", [](Ref&) { return std::make_shared<TopUpLedger>(); }};

const Family<QString, FutureProvider<QList<EpgProgramme>>> channelFullScheduleProvider{
    "channelFullScheduleProvider", [](const QString& streamId) {
        return [streamId](std::shared_ptr<Ref> ref) { return buildChannelFullSchedule(std::move(ref), streamId); };
    }};

const Family<QString, FutureProvider<QList<EpgProgramme>>> catchupScheduleProvider{
    "catchupScheduleProvider", [](const QString& streamId) {
        auto last = std::make_shared<std::optional<QList<EpgProgramme>>>();
        return
            [streamId, last](std::shared_ptr<Ref> ref) { return buildCatchupSchedule(std::move(ref), streamId, last); };
    }};

} // namespace tarvo::state

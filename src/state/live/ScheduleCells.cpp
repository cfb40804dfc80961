/*
 * Turns a playlist and stream id into programme lists: it finds the catalogue that owns the
 * channel, reads its guide and cuts the result against the clock. A full schedule that ends too
 * soon is still returned at once, while a top-up started beside it asks the pooled guide and
 * invalidates the same cell if something was filled. Full and catch-up builds both watch the
 * ingest revision, so a finished guide ingest runs them again. One ledger, shared by all channels,
 * must be claimed before a top-up starts.
 */
#include "state/live/ScheduleCells.h"

#include "core/utils/Clock.h"
#include "core/utils/Log.h"
#include "data/repositories/M3uContentRepository.h"
#include "state/app/AppCells.h"
#include "state/cells/SettledValue.h"

#include <QPointer>

#include <algorithm>

namespace tarvo::state {

namespace {

// The catalogue a channel's guide is read from: its own playlist's. A channel of no playlist on
// this device (a request made before its playlist went) reads the active one, as its address does.
QCoro::Task<std::shared_ptr<ContentRepository>> scheduleSource(std::shared_ptr<Ref> ref, QString playlistId) {
    if (!playlistId.isEmpty()) {
        const auto* rows = ref->read(playlistsProvider).value();
        // An id missing from the loaded rows falls back to the active playlist: with A and B
        // loaded, C becomes "". An empty loaded list clears the id too, while rows not loaded yet
        // leave it as asked.
        if (rows && std::none_of(rows->begin(), rows->end(), [&](const db::Playlist& p) { return p.id == playlistId; }))
            playlistId.clear();
    }
    auto sourcing = repositoryOfPlaylist(ref, playlistId);
    co_return co_await sourcing;
}

GuideChannel guideChannelOf(const LiveChannel& channel) {
    return GuideChannel{channel.epgChannelId(), channel.name(), channel.streamId()};
}

// The ledger tells channels of different playlists apart.
QString ledgerKeyOf(const ScheduleKey& key) { return key.playlistId + u'|' + key.streamId; }

// Asks the pooled guide for one channel; re-runs its schedule when that filled it.
QCoro::Task<> deepTopUp(QPointer<Container> container, std::shared_ptr<BuildLife> life,
                        std::shared_ptr<ContentRepository> repo, ScheduleKey key, std::shared_ptr<TopUpLedger> ledger) {
    // Stays false when the container is gone, the channel is not found, the guide fills nothing or
    // something throws, so each of these is reported to the ledger as failed.
    bool filled = false;
    try {
        const auto* channels = container ? container->read(liveChannelsProvider, QString()).value() : nullptr;
        const LiveChannel* found = nullptr;
        if (channels) {
            for (const LiveChannel& c : *channels) {
                // Only this playlist's own channel: another playlist's stream of the same id
                // names another guide channel.
                const QString playlist = c.playlistId().value_or(QString()).trimmed();
                // The key {A, 7} passes over stream 7 of B; a key without a playlist takes the
                // first channel with that stream id.
                if (c.streamId() == key.streamId && (key.playlistId.isEmpty() || playlist == key.playlistId)) {
                    // Points into the list the container holds, so it is used up before the
                    // co_await below and not after it.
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
        ledger->failed(ledgerKeyOf(key), Clock::instance().nowMs());
        co_return;
    }
    // The container or the build may have ended during the wait. Invalidating runs
    // buildChannelFullSchedule again for this key, which then reads the filled guide.
    if (container && life->alive()) container->cell(channelFullScheduleProvider, key).invalidate();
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
    // M3U catalogues are read through their full guide, the others through their catch-up call;
    // the filter at the end cuts both down in the same way.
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

// Goes by list order: with stream 7 in playlists A and B, the one listed first wins. A match with
// a blank playlist id is passed over and the search goes on.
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

namespace {

// Callers drop the number and want only the dependency: their build runs again when the revision
// changes.
int watchIngestedGuide(Ref& ref) {
    return ref.select(ingestedGuideProvider, [](const IngestedGuideNotifier& n) { return n.revision(); });
}

} // namespace

IngestedGuideNotifier::IngestedGuideNotifier(EpgIngest* ingest) {
    if (!ingest) return;
    connect(ingest, &EpgIngest::programmesStored, this, [this] {
        // Raised before the signal, so a listener that reads revision() from it sees the new
        // number.
        ++m_revision;
        Q_EMIT stateChanged();
    });
}

QCoro::Task<QList<EpgProgramme>> buildChannelFullSchedule(std::shared_ptr<Ref> ref, ScheduleKey key) {
    (void)watchIngestedGuide(*ref);
    auto life = BuildLife::of(*ref);
    const auto ledger = ref->read(pooledTopUpLedgerProvider);
    // The key stays as asked: a top-up re-runs this very cell.
    const QString playlist = key.playlistId.isEmpty() ? playlistOfChannel(*ref, key.streamId).value_or(QString())
                                                      : key.playlistId;
    // The resolved playlist only picks the catalogue. For the key {"", 7} with stream 7 in
    // playlist A, A's guide is read, but the ledger entry is "|7" and the cell invalidated later
    // is {"", 7}.
    auto sourcing = scheduleSource(ref, playlist);
    const std::shared_ptr<ContentRepository> repo = co_await sourcing;
    if (!repo) co_return {};
    QList<EpgProgramme> schedule;
    try {
        auto fetching = repo->fullEpg(key.streamId);
        QList<EpgProgramme> fetched = co_await fetching;
        schedule = fullScheduleFrom(std::move(fetched), Clock::instance().nowMs());
    } catch (const BuildCancelled&) {
        // Without this rethrow the catch-all below would end a cancelled build with an empty list,
        // as if the channel had no programmes.
        throw;
    } catch (...) {
        log::caught(u"channelFullSchedule");
        co_return {};
    }
    const qint64 now = Clock::instance().nowMs();
    // The order matters: the ledger is claimed only for a schedule that falls short, so a channel
    // with enough guide uses up no claim. The top-up is not awaited, so the short list can be
    // shown meanwhile.
    if (!scheduleReachesHorizon(schedule, now) && ledger->claim(ledgerKeyOf(key), now))
        deepTopUp(QPointer<Container>(&ref->container()), life, repo, key, ledger);
    co_return schedule;
}

QCoro::Task<std::optional<QList<EpgProgramme>>> glanceSchedule(QPointer<Container> container, ScheduleKey key,
                                                               CancelCheck unwanted) {
    if (!container) co_return std::nullopt;
    auto sourcing = settledValue(*container, scheduleRepositoryProvider, key);
    const std::optional<std::shared_ptr<ContentRepository>> repo = co_await std::move(sourcing);
    if (!repo || !*repo) co_return QList<EpgProgramme>{};
    try {
        auto fetching = (*repo)->fullEpg(key.streamId, std::nullopt,
                                         {.priority = FetchPriority::background, .cancelled = std::move(unwanted)});
        QList<EpgProgramme> fetched = co_await std::move(fetching);
        co_return fullScheduleFrom(std::move(fetched), Clock::instance().nowMs());
    } catch (const RequestCancelledException&) {
        // None tells the caller that nothing was learnt, so a dropped request is not mistaken for
        // a channel without programmes.
        co_return std::nullopt;
    } catch (const ProviderPausedException&) {
        co_return std::nullopt;
    } catch (...) {
        log::caught(u"glanceSchedule");
        co_return QList<EpgProgramme>{};
    }
}

QCoro::Task<QList<EpgProgramme>> buildCatchupSchedule(std::shared_ptr<Ref> ref, ScheduleKey key,
                                                      std::shared_ptr<std::optional<QList<EpgProgramme>>> last) {
    (void)ref->watch(catalogueRefreshTickProvider);
    (void)watchIngestedGuide(*ref);
    auto sourcing = scheduleSource(ref, key.playlistId);
    const std::shared_ptr<ContentRepository> repo = co_await sourcing;
    if (!repo) co_return {};
    try {
        auto loading = loadCatchup(repo, key.streamId);
        // Awaited into a local first: if loading throws, *last still holds the previous list.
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
            // Not awaited: it runs beside the pooled request, and has started even when the check
            // below returns 0 for want of a catalogue.
            refreshInBackground(container.read(epgIngestProvider), *active);
        }
        const auto* source = container.read(contentRepoForActivePlaylistProvider).value();
        if (!source || !*source) co_return 0;
        // A copy of the pointer, because `source` points into the cell's value and the repository
        // has to last through the wait.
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

const NotifierProvider<IngestedGuideNotifier> ingestedGuideProvider{
    "ingestedGuideProvider",
    [](Ref& ref) { return std::make_unique<IngestedGuideNotifier>(ref.watch(epgIngestProvider).get()); }};

const Provider<PooledGuideAccess> pooledGuideAccessProvider{"pooledGuideAccessProvider",
                                                            [](Ref&) { return PooledGuideAccess{}; }};

// One ledger serves all keys and re-runs: a claim has to outlast the build that made it, or the
// re-run after a top-up could start another.
const Provider<std::shared_ptr<TopUpLedger>> pooledTopUpLedgerProvider{
    "pooledTopUpLedgerProvider", [](Ref&) { return std::make_shared<TopUpLedger>(); }};

const Family<ScheduleKey, FutureProvider<QList<EpgProgramme>>> channelFullScheduleProvider{
    "channelFullScheduleProvider", [](const ScheduleKey& key) {
        return [key](std::shared_ptr<Ref> ref) { return buildChannelFullSchedule(std::move(ref), key); };
    }};

const Family<ScheduleKey, FutureProvider<std::shared_ptr<ContentRepository>>> scheduleRepositoryProvider{
    "scheduleRepositoryProvider", [](const ScheduleKey& key) {
        // The captured key lives in the lambda object, not in the coroutine's frame, so it is read
        // before the first co_await; only locals are needed later.
        return [key](std::shared_ptr<Ref> ref) -> QCoro::Task<std::shared_ptr<ContentRepository>> {
            const QString playlist = key.playlistId.isEmpty()
                                         ? playlistOfChannel(*ref, key.streamId).value_or(QString())
                                         : key.playlistId;
            auto sourcing = scheduleSource(ref, playlist);
            co_return co_await std::move(sourcing);
        };
    }};

const Family<ScheduleKey, FutureProvider<QList<EpgProgramme>>> catchupScheduleProvider{
    "catchupScheduleProvider", [](const ScheduleKey& key) {
        // Made once per key, outside the builder, so that successive runs share it and a failed
        // reload can find the list of the run before.
        auto last = std::make_shared<std::optional<QList<EpgProgramme>>>();
        return [key, last](std::shared_ptr<Ref> ref) { return buildCatchupSchedule(std::move(ref), key, last); };
    }};

} // namespace tarvo::state

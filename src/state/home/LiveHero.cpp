/*
 * Holds the state behind the live hero and finds the programme guide for its channel. The guide
 * cell picks a repository, reads the channel's programmes from it and, when these give no useful
 * current title, primes the pooled guide and reads again. Lookup and read failures end in an empty
 * guide rather than an error, while a cancelled build is thrown on. The remaining cells are plain
 * values with a starting state.
 */
#include "state/home/LiveHero.h"

#include "core/utils/Clock.h"
#include "data/sources/XmltvParser.h"
#include "state/app/ContentCells.h"
#include "state/live/ScheduleCells.h"

namespace tarvo::state {

void nextLiveHeroChannel(Container& container, const QString& slot, int poolSize) {
    // With fewer than two channels there is no other one to move to.
    if (poolSize < 2) return;
    // The pick is a running count that is not wrapped to poolSize here: with 3 channels, a pick of
    // 2 becomes 3.
    container.cell(liveHeroPickProvider, slot).update([](int picked) { return picked + 1; });
}

bool liveHiddenOnOwnLineOrActive(const LiveChannel& channel, const QString& activePlaylistId,
                                 const HiddenByPlaylist& hiddenCategories, const HiddenByPlaylist& hiddenChannels) {
    const QString own = channel.playlistId().value_or(QString());
    // A channel that names no playlist is judged by the hidden lists of the active one.
    const QString playlist = own.isEmpty() ? activePlaylistId : own;
    const QString category = channel.categoryId().value_or(QString());
    // Either match hides the channel. Empty ids are left out of the lookup, so a channel without a
    // category can only be hidden by its stream id.
    return (!channel.streamId().isEmpty() && hiddenChannels.hides(playlist, channel.streamId())) ||
           (!category.isEmpty() && hiddenCategories.hides(playlist, category));
}

namespace {

QCoro::Task<std::shared_ptr<ContentRepository>> heroEpgRepository(std::shared_ptr<Ref> ref,
                                                                  std::optional<QString> playlistId) {
    std::shared_ptr<ContentRepository> repository;
    try {
        if (playlistId && !playlistId->isEmpty()) {
            auto finding = awaitData(ref, contentRepoForPlaylistProvider, *playlistId);
            repository = co_await std::move(finding);
        } else {
            auto finding = awaitData(ref, contentRepoForActivePlaylistProvider);
            repository = co_await std::move(finding);
        }
    } catch (const BuildCancelled&) {
        // Must come before the general handler, so that a cancelled build is not mistaken for a
        // missing repository.
        throw;
    } catch (const std::exception&) {
        repository.reset();
    }
    co_return repository;
}

// Tries the full guide first and the short one second. An empty full guide counts the same as a
// failed one; if the short read fails too, the result is an empty list.
QCoro::Task<QList<EpgProgramme>> heroEpgProgrammes(std::shared_ptr<ContentRepository> repository, QString streamId) {
    QList<EpgProgramme> programmes;
    bool full = false;
    try {
        auto reading = repository->fullEpg(streamId, kHeroEpgLifetimeMs);
        programmes = co_await std::move(reading);
        full = !programmes.isEmpty();
    } catch (const std::exception&) {
        programmes.clear();
    }
    if (full) co_return programmes;
    try {
        auto reading = repository->shortEpg(streamId);
        programmes = co_await std::move(reading);
    } catch (const std::exception&) {
        programmes.clear();
    }
    co_return programmes;
}

// A filler title counts as no programme at all, so a guide that has entries may still call for the
// pooled one.
bool heroEpgNeedsPooled(const ChannelEpg& epg) { return !epg.now || isEpgFillerTitle(epg.now->title()); }

} // namespace

QCoro::Task<ChannelEpg> buildHeroEpg(std::shared_ptr<Ref> ref, HeroEpgKey key) {
    auto finding = heroEpgRepository(ref, key.playlistId);
    const std::shared_ptr<ContentRepository> repository = co_await std::move(finding);
    if (!repository) co_return ChannelEpg{};
    auto reading = heroEpgProgrammes(repository, key.streamId);
    QList<EpgProgramme> programmes = co_await std::move(reading);
    // The build may have been cancelled during the awaits above, so this is checked before ref is
    // used again.
    if (ref->cancelled()) throw BuildCancelled();
    if (heroEpgNeedsPooled(ChannelEpg::fromProgrammes(programmes, Clock::instance().nowMs()))) {
        const PooledGuideAccess access = ref->read(pooledGuideAccessProvider);
        try {
            if (access.service) {
                auto priming = repository->primePooledEpg(access.service, access.deviceId, access.deviceKey,
                                                          {GuideChannel{key.epgId, key.name, key.streamId}});
                (void)co_await std::move(priming);
                // Priming returns no programmes used here; the second read through the same
                // repository is what picks up whatever it added.
                auto again = heroEpgProgrammes(repository, key.streamId);
                programmes = co_await std::move(again);
            }
        } catch (const std::exception&) {
            // The pooled guide is a bonus: the first read stands.
        }
        if (ref->cancelled()) throw BuildCancelled();
    }
    // The clock is read anew because the awaits take time: a programme ending at 20:00 may be
    // current at the first check and over by now.
    co_return ChannelEpg::fromProgrammes(programmes, Clock::instance().nowMs());
}

} // namespace tarvo::state

namespace tarvo::state {

// Each slot keeps its own count, starting at 0, so stepping one hero leaves the others where they
// are.
const Family<QString, StateProvider<int>> liveHeroPickProvider{"liveHeroPickProvider",
                                                               [](const QString&) { return [](Ref&) { return 0; }; }};

const StateProvider<bool> liveHeroSuspendedProvider{"liveHeroSuspendedProvider", [](Ref&) { return false; }};

const StateProvider<bool> homeHeroMutedProvider{"homeHeroMutedProvider", [](Ref&) { return true; }};

const StateProvider<bool> homeTabActiveProvider{"homeTabActiveProvider", [](Ref&) { return false; }};

const Family<HeroEpgKey, FutureProvider<ChannelEpg>> heroEpgProvider{"heroEpgProvider", [](const HeroEpgKey& key) {
                                                                         // The key is captured by value because the builder
                                                                         // runs after this reference may have gone.
                                                                         return [key](std::shared_ptr<Ref> ref) {
                                                                             return buildHeroEpg(std::move(ref), key);
                                                                         };
                                                                     }};

} // namespace tarvo::state

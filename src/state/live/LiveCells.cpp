/*
 * Builds the live category and channel lists that the providers at the end publish. For the active
 * playlist this takes two steps: one provider fetches the list and applies the adult filter, and a
 * second one waits for it and removes what the user hid, so a change in what is hidden can work on
 * the list already fetched. Pinned categories take a separate path, because they may belong to a
 * playlist that is not active: their hidden sets, adult ids, repository and saved order are all
 * looked up by the pin's playlist id.
 */
#include "state/live/LiveCells.h"

#include "core/AsyncWait.h"
#include "core/DeviceFacts.h"
#include "core/utils/Log.h"

#include <QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

namespace tarvo::state {

namespace {

QSet<QString> setOf(const QStringList& ids) { return QSet<QString>(ids.begin(), ids.end()); }

// One fetch of live channels; none when it failed. A cancelled build still unwinds.
QCoro::Task<std::optional<QList<LiveChannel>>> tryStreams(std::shared_ptr<ContentRepository> repo,
                                                          std::optional<QString> categoryId) {
    try {
        ListOptions options;
        options.categoryId = std::move(categoryId);
        auto fetching = repo->liveStreams(options);
        co_return co_await fetching;
    } catch (const BuildCancelled&) {
        // Must come before the catch-all: as an empty result, a cancellation would look like a
        // failed fetch, and the caller would go on to its next request.
        throw;
    } catch (...) {
        log::caught(u"liveStreams");
        co_return std::nullopt;
    }
}

// The result is a pointer that the builders test for null; they answer null with an empty list.
QCoro::Task<std::shared_ptr<ContentRepository>> activeRepository(std::shared_ptr<Ref> ref) {
    auto waiting = awaitData(ref, contentRepoForActivePlaylistProvider);
    co_return co_await waiting;
}

// The low-memory "all channels": the first visible categories in the provider's order, until
// enough channels were collected.
QCoro::Task<QList<LiveChannel>> lowRamAllChannels(std::shared_ptr<Ref> ref, std::shared_ptr<ContentRepository> repo,
                                                  AdultVisibility visibility) {
    const QSet<QString> hidden = setOf(ref->watch(hiddenLiveCategoriesProvider).state());
    auto loading = repo->liveCategories();
    // Not guarded like the channel fetches below: if the categories can't be loaded, the error
    // goes up to the caller.
    const QList<Category> categories = filterAdultCategories(co_await loading, visibility);
    QList<LiveChannel> collected;
    int taken = 0;
    for (const Category& category : categories) {
        if (hidden.contains(category.categoryId())) continue;
        // Hidden categories don't count, but failed ones do. If the limit were 3, `taken` would be
        // 0, 1 and 2 for the first three visible categories, and the fourth would see 3 and stop.
        if (taken++ == kLowRamAllCategories) break;
        auto fetching = tryStreams(repo, category.categoryId());
        if (const auto channels = co_await fetching) collected += *channels;
        // Tested after a whole category was added, so the list may pass the limit: with a limit of
        // 100, lists of 80 and 50 give 130 channels, and none are cut off.
        if (collected.size() >= kLowRamAllChannels) break;
    }
    co_return collected;
}

// The adult filter and the playlist stamp of one list, on a worker thread: over a big playlist
// they take tens of milliseconds, which the main thread must not stall for.
QCoro::Task<QList<LiveChannel>> shapeOffMain(QList<LiveChannel> channels, AdultVisibility visibility,
                                             QSet<QString> adultIds, bool strict, QString stamp) {
    // The lambda owns all it uses, since it runs on another thread and must not refer to the
    // coroutine's variables.
    QFuture<QList<LiveChannel>> shaping = QtConcurrent::run(
        [channels = std::move(channels), visibility, adultIds = std::move(adultIds), strict, stamp = std::move(stamp)] {
            return stampPlaylistId(filterAdultChannels(channels, visibility, adultIds, strict), stamp);
        });
    QList<LiveChannel> shaped = co_await shaping;
    co_return shaped;
}

} // namespace

// Reduces the active playlist to its trimmed id, or to an empty string when there is none. Used
// with `select`, it makes a build depend on the id and not on the playlist's other fields.
QString activePlaylistStamp(const AsyncValue<std::optional<db::Playlist>>& active) {
    const auto id = activePlaylistId(active);
    return id ? id->trimmed() : QString();
}

// An empty id means the active playlist. The comparison is with the trimmed stamp, so an id with
// spaces around it would not be recognised as the active one and would go through the per-playlist
// provider.
QCoro::Task<std::shared_ptr<ContentRepository>> repositoryOfPlaylist(std::shared_ptr<Ref> ref, QString playlistId) {
    if (playlistId.isEmpty() || ref->select(activePlaylistProvider, activePlaylistStamp) == playlistId) {
        auto sourcing = activeRepository(ref);
        co_return co_await sourcing;
    }
    auto sourcing = awaitData(ref, contentRepoForPlaylistProvider, playlistId);
    co_return co_await sourcing;
}

// Picks one of several ways to fetch, depending on the category and the device's memory. A
// low-memory device never loads the full list here: for "all" it collects a few categories, and
// for a category it asks only for that one. Hidden channels are still in the result;
// buildLiveChannels takes them out.
QCoro::Task<QList<LiveChannel>> buildAllChannelsForCategory(std::shared_ptr<Ref> ref, QString categoryId) {
    const AdultVisibility visibility = ref->watch(adultVisibilityProvider);
    const QSet<QString> adultIds = adultIdsOrNone(ref->watch(adultCategoryIdsProvider));
    const bool strict = ref->watch(adultStrictProvider);
    const QString stamp = ref->select(activePlaylistProvider, activePlaylistStamp);
    auto sourcing = activeRepository(ref);
    const std::shared_ptr<ContentRepository> repo = co_await sourcing;
    if (!repo) co_return {};
    // Captures by reference, which holds across the waits because the variables and the lambda
    // live in the same coroutine frame.
    const auto shown = [&](const QList<LiveChannel>& channels) {
        return filterAdultChannels(channels, visibility, adultIds, strict);
    };
    const bool lowRam = DeviceTier::isLowRam();

    if (categoryId.isEmpty() && lowRam) {
        auto collecting = lowRamAllChannels(ref, repo, visibility);
        // Filtered here as well, because lowRamAllChannels only drops adult categories and doesn't
        // look at the single channels.
        co_return stampPlaylistId(shown(co_await collecting), stamp);
    }
    if (!categoryId.isEmpty() && !lowRam) {
        auto own = tryStreams(repo, categoryId);
        // A failed fetch, an empty answer and a list that the adult filter emptied all lead on to
        // the full list.
        if (const auto channels = co_await own) {
            QList<LiveChannel> kept = shown(*channels);
            if (!kept.isEmpty()) co_return stampPlaylistId(std::move(kept), stamp);
        }
        // Some providers answer a category with nothing: take its channels from the full list.
        auto everything = tryStreams(repo, std::nullopt);
        if (const auto channels = co_await everything) {
            QList<LiveChannel> kept = shown(*channels);
            // A channel without a category id compares unequal to any category and is dropped too.
            kept.removeIf([&](const LiveChannel& c) { return c.categoryId() != categoryId; });
            if (!kept.isEmpty()) co_return stampPlaylistId(std::move(kept), stamp);
        }
    }
    // Reached for "all" on a normal device, for a category on a low-memory one, and for a category
    // that neither try above could fill. This fetch is not guarded, so when it fails the error
    // reaches whoever waits for the list instead of passing as an empty category.
    ListOptions options;
    if (!categoryId.isEmpty()) options.categoryId = categoryId;
    auto fetching = repo->liveStreams(options);
    QList<LiveChannel> fetched = co_await fetching;
    auto shaping = shapeOffMain(std::move(fetched), visibility, adultIds, strict, stamp);
    co_return co_await shaping;
}

// An empty category id means all channels, which are sorted by the categories' order; a single
// category is sorted by the user's saved channel order instead.
QCoro::Task<QList<LiveChannel>> buildLiveChannels(std::shared_ptr<Ref> ref, QString categoryId) {
    auto waiting = awaitData(ref, allChannelsForCategoryProvider, categoryId);
    const QList<LiveChannel> all = co_await waiting;
    const QSet<QString> hiddenChannels = setOf(ref->watch(hiddenChannelsProvider).state());
    // A category's own list is shown even when the category is hidden on the rail.
    const QSet<QString> hiddenCategories = categoryId.isEmpty()
                                               ? setOf(ref->watch(hiddenLiveCategoriesProvider).state())
                                               : QSet<QString>{};
    if (categoryId.isEmpty()) {
        // Re-sorted once the categories arrive; not waited for. The whole list is shaped on a worker.
        const auto* known = ref->watch(allLiveCategoriesProvider).value();
        // Copied, because `known` points into the cell, whose value may change while the worker
        // runs. None until the categories have a value, and the list then keeps the order it was
        // fetched in.
        std::optional<QList<Category>> categories = known ? std::optional(*known) : std::nullopt;
        QFuture<QList<LiveChannel>> shaping = QtConcurrent::run(
            [all, hiddenChannels, hiddenCategories, categories = std::move(categories)] {
                QList<LiveChannel> shown = visibleChannels(all, hiddenChannels, hiddenCategories);
                return categories ? orderByCategories(std::move(shown), *categories) : shown;
            });
        QList<LiveChannel> shaped = co_await shaping;
        co_return shaped;
    }
    QList<LiveChannel> shown = visibleChannels(all, hiddenChannels, hiddenCategories);
    const auto playlistId = ref->select(activePlaylistProvider, activePlaylistId);
    // The saved order is stored per playlist, so without an active one there is nothing to look
    // up.
    if (!playlistId) co_return shown;
    auto database = ref->watch(appDatabaseProvider);
    auto reading = database->channelOrderFor(*playlistId, categoryId);
    const QHash<QString, qint64> positions = co_await reading;
    co_return applyChannelOrder(std::move(shown), positions);
}

// Gives the categories in the user's order with hidden ones still among them. A failure is logged
// and becomes an empty list, so those who wait for this provider see no categories rather than an
// error.
QCoro::Task<QList<Category>> buildAllLiveCategories(std::shared_ptr<Ref> ref) {
    try {
        auto sourcing = activeRepository(ref);
        const std::shared_ptr<ContentRepository> repo = co_await sourcing;
        if (!repo) co_return {};
        const AdultVisibility visibility = ref->watch(adultVisibilityProvider);
        auto loading = repo->liveCategories();
        const QList<Category> categories = filterAdultCategories(co_await loading, visibility);
        const QStringList order = ref->watch(categoryOrderProvider).orderOf(CatOrderKind::Live);
        const std::vector<Category> ordered = applyCategoryOrder(
            order, std::vector<Category>(categories.begin(), categories.end()));
        co_return QList<Category>(ordered.begin(), ordered.end());
    } catch (const BuildCancelled&) {
        // Passed on, because an empty list here would make a cancelled build look like a finished
        // one.
        throw;
    } catch (...) {
        log::caught(u"allLiveCategories");
        co_return {};
    }
}

// Only removes entries, so the order set by buildAllLiveCategories stays.
QCoro::Task<QList<Category>> buildLiveCategories(std::shared_ptr<Ref> ref) {
    auto waiting = awaitData(ref, allLiveCategoriesProvider);
    QList<Category> categories = co_await waiting;
    const QSet<QString> hidden = setOf(ref->watch(hiddenLiveCategoriesProvider).state());
    if (!hidden.isEmpty()) categories.removeIf([&](const Category& c) { return hidden.contains(c.categoryId()); });
    co_return categories;
}

// Shows one category of the playlist named in the selection id, whether that playlist is active or
// not. Apart from errors of the awaited providers and the database, whatever stands in the way
// gives an empty list: an id without both parts, a hidden or adult category, no repository, a
// failed fetch.
QCoro::Task<QList<LiveChannel>> buildPinnedCategoryChannels(std::shared_ptr<Ref> ref, QString selectionId) {
    const QString playlistId = pinPlaylistOf(selectionId);
    const QString categoryId = pinCategoryOf(selectionId);
    if (playlistId.isEmpty() || categoryId.isEmpty()) co_return {};
    const AdultVisibility visibility = ref->watch(adultVisibilityProvider);
    const bool strict = ref->watch(adultStrictProvider);
    // Both hidden sets are watched before the early return below, so the list is built again when
    // the category is no longer hidden.
    const HiddenByPlaylist hiddenChannels = ref->watch(hiddenByPlaylistProvider, kHiddenChannels);
    const HiddenByPlaylist hiddenCategories = ref->watch(hiddenByPlaylistProvider, kHiddenLiveCategories);
    QString name;
    // Taken with `read`, so a change in the pins doesn't fetch the channels again. The name serves
    // only the adult check below and stays empty if the pin isn't found.
    for (const PinnedCategory& pin : ref->read(pinnedLiveCategoriesProvider).state()) {
        if (pin.playlistId == playlistId && pin.categoryId == categoryId) {
            name = pin.name;
            break;
        }
    }
    if (hiddenCategories.hides(playlistId, categoryId)) co_return {};

    QSet<QString> adultIds;
    if (visibility == AdultVisibility::hidden) {
        // Not known: nothing rather than something adult.
        auto knowing = adultIdsWithin(ref, playlistId, kPinAdultIdsLimitMs);
        const auto known = co_await knowing;
        // Three separate reasons to show nothing: the ids could not be learned, the category is
        // among them, or its name alone marks it as adult.
        if (!known || known->contains(categoryId) || isAdultCategoryName(name)) co_return {};
        adultIds = *known;
    }
    auto sourcing = repositoryOfPlaylist(ref, playlistId);
    const std::shared_ptr<ContentRepository> repo = co_await sourcing;
    if (!repo) co_return {};
    auto fetching = tryStreams(repo, categoryId);
    const auto fetched = co_await fetching;
    if (!fetched) co_return {};
    // Stamped with the pin's playlist, not the active one, so that each channel is tied to the
    // playlist it came from.
    QList<LiveChannel> channels = stampPlaylistId(filterAdultChannels(*fetched, visibility, adultIds, strict),
                                                  playlistId);
    // Tested channel by channel, because a channel may carry another category id than the one
    // asked for, and that one may be hidden. A missing id becomes empty, which liveHiddenOnOwnLine
    // passes over.
    channels.removeIf([&](const LiveChannel& c) {
        return liveHiddenOnOwnLine(hiddenCategories, c.categoryId().value_or(QString()), hiddenChannels, playlistId,
                                   c.streamId());
    });
    auto database = ref->watch(appDatabaseProvider);
    auto reading = database->channelOrderFor(playlistId, categoryId);
    const QHash<QString, qint64> positions = co_await reading;
    co_return applyChannelOrder(std::move(channels), positions);
}

// Keeps the pins in their given order and drops those whose playlist no longer exists, whose name
// marks them as adult while adult content is hidden, or whose category is hidden in its own
// playlist.
std::vector<PinnedCategory> pinnedRailRows(const std::vector<PinnedCategory>& pins,
                                           const std::vector<db::Playlist>& playlists, AdultVisibility visibility,
                                           const HiddenByPlaylist& hiddenCategories) {
    QSet<QString> known;
    for (const db::Playlist& p : playlists) known.insert(p.id);
    std::vector<PinnedCategory> rows;
    for (const PinnedCategory& pin : pins) {
        if (!known.contains(pin.playlistId)) continue;
        // Judged by name alone, which needs no waiting; the adult ids are checked when
        // buildPinnedCategoryChannels builds the row's channels.
        if (visibility == AdultVisibility::hidden && isAdultCategoryName(pin.name)) continue;
        if (!pin.categoryId.isEmpty() && hiddenCategories.forPlaylist(pin.playlistId).contains(pin.categoryId))
            continue;
        rows.push_back(pin);
    }
    return rows;
}

// Starts from the visible list of all channels, so hidden channels are already gone. On a
// low-memory device it can therefore only find catch-up channels among those lowRamAllChannels
// collected.
QCoro::Task<QList<LiveChannel>> buildCatchupChannels(std::shared_ptr<Ref> ref) {
    auto waiting = awaitData(ref, liveChannelsProvider, QString());
    co_return catchupChannels(co_await waiting);
}

// True when either the channel or its category is hidden in that playlist. An empty id is not
// looked up, so a channel without a stream id can be hidden only through its category, and one
// with neither id is shown.
bool liveHiddenOnOwnLine(const HiddenByPlaylist& hiddenCategories, const QString& categoryId,
                         const HiddenByPlaylist& hiddenChannels, const QString& playlistId, const QString& streamId) {
    if (!streamId.isEmpty() && hiddenChannels.hides(playlistId, streamId)) return true;
    return !categoryId.isEmpty() && hiddenCategories.hides(playlistId, categoryId);
}

} // namespace tarvo::state

namespace tarvo::state {

// A separate provider for each category id. The id is captured by value, because the build runs
// later, when the reference passed in here may no longer be valid.
const Family<QString, FutureProvider<QList<LiveChannel>>> allChannelsForCategoryProvider{
    "allChannelsForCategoryProvider", [](const QString& categoryId) {
        return
            [categoryId](std::shared_ptr<Ref> ref) { return buildAllChannelsForCategory(std::move(ref), categoryId); };
    }};

const Family<QString, FutureProvider<QList<LiveChannel>>> liveChannelsProvider{
    "liveChannelsProvider", [](const QString& categoryId) {
        return [categoryId](std::shared_ptr<Ref> ref) { return buildLiveChannels(std::move(ref), categoryId); };
    }};

const FutureProvider<QList<Category>> allLiveCategoriesProvider{"allLiveCategoriesProvider", buildAllLiveCategories};

const FutureProvider<QList<Category>> liveCategoriesProvider{"liveCategoriesProvider", buildLiveCategories};

const Family<QString, FutureProvider<QList<LiveChannel>>> pinnedCategoryChannelsProvider{
    "pinnedCategoryChannelsProvider", [](const QString& selectionId) {
        return [selectionId](std::shared_ptr<Ref> ref) {
            return buildPinnedCategoryChannels(std::move(ref), selectionId);
        };
    }};

const Provider<std::vector<PinnedCategory>> pinnedRailRowsProvider{
    "pinnedRailRowsProvider", [](Ref& ref) {
        const auto& pins = ref.watch(pinnedLiveCategoriesProvider).state();
        const auto* playlists = ref.watch(playlistsProvider).value();
        // While the playlists have no value yet there are no rows at all, since a pin can't be
        // told from one whose playlist was deleted.
        if (pins.empty() || !playlists) return std::vector<PinnedCategory>{};
        return pinnedRailRows(pins, *playlists, ref.watch(adultVisibilityProvider),
                              ref.watch(hiddenByPlaylistProvider, kHiddenLiveCategories));
    }};

const FutureProvider<QList<LiveChannel>> catchupChannelsProvider{"catchupChannelsProvider", buildCatchupChannels};

} // namespace tarvo::state

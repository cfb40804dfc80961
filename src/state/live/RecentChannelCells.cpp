/*
 * Turns the stored watch history into the live tab's recent channels and keeps them current. The
 * builder takes the hidden, adult, playlist and channel cells as they stand, packs them into rules
 * and a callback, and only then opens the history watch. The callback resolves the rows it is
 * given against the channel list and pushes the result into the sink. The cells at the end reduce
 * those rows to plain channels, carrying loading and error states along.
 */
#include "state/live/RecentChannelCells.h"

#include "core/utils/Log.h"

namespace tarvo::state {

namespace {

using HistoryWatch = db::AppDatabase::Watch<std::vector<db::WatchHistoryData>>;

// The channels of `channels` whose stream id a channel row of the history names, by stream id
// (the last of equal ids, as a whole index would keep it).
QHash<QString, LiveChannel> channelsOfHistory(const QList<LiveChannel>& channels,
                                              const std::vector<db::WatchHistoryData>& rows) {
    // Collecting the wanted ids first keeps the result no larger than the history, however long
    // the channel list is.
    QSet<QByteArray> wanted;
    for (const db::WatchHistoryData& row : rows)
        if (row.contentType == u"channel") wanted.insert(row.contentId.toUtf8());
    QHash<QString, LiveChannel> found;
    if (wanted.isEmpty()) return found;
    for (const LiveChannel& c : channels) {
        const QByteArrayView id = c.streamIdUtf8();
        // fromRawData wraps the id's bytes without copying them, so a channel that is not wanted
        // costs no allocation. The wrapper is used for this lookup only and is never stored.
        if (wanted.contains(QByteArray::fromRawData(id.data(), id.size()))) found.insert(c.streamId(), c);
    }
    return found;
}

// Parameters are taken by value because the coroutine can still be suspended after the builder
// that started it has returned.
QCoro::Task<> listenToHistory(std::shared_ptr<BuildLife> life, std::shared_ptr<HistoryRepository> history,
                              std::function<void(const std::vector<db::WatchHistoryData>&)> onRows,
                              StreamSink<QList<RecentChannelRow>> sink) {
    try {
        auto opening = history->watchRecent(onRows);
        HistoryWatch opened = co_await opening;
        // The build may have ended while the watch was opening; going on would attach a watch to a
        // finished build.
        if (!life->alive()) co_return;
        auto watch = std::make_shared<HistoryWatch>(std::move(opened));
        QObject::connect(watch->get(), &db::WatchQueryBase::failed, [sink](const QString& m) { sink.fail(m); });
        // The callback shares ownership of the watch, so it outlives this coroutine and is
        // released when the build ends.
        life->onEnd([watch] { watch->reset(); });
    } catch (...) {
        // The builder does not await this task, so an exception has to reach watchers through the
        // sink.
        log::caught(u"localRecentChannelRows");
        sink.fail(QStringLiteral("history unavailable"));
    }
}

} // namespace

void buildLocalRecentChannelRows(Ref& ref, StreamSink<QList<RecentChannelRow>> sink) {
    const HiddenByPlaylist hiddenChannels = ref.watch(hiddenByPlaylistProvider, kHiddenChannels);
    const HiddenByPlaylist hiddenCategories = ref.watch(hiddenByPlaylistProvider, kHiddenLiveCategories);
    const auto& source = ref.watch(contentRepoForActivePlaylistProvider);
    if (source.isLoading()) return; // rebuilt once it settles
    // Either there is no value at all or the value is a null repository. Both give an empty list,
    // so watchers get data and do not stay loading.
    if (!source.value() || !*source.value()) {
        sink.push({});
        return;
    }
    const auto& listed = ref.watch(liveChannelsProvider, QString());
    if (listed.isLoading()) return;
    // Shared with the cell, not copied: the channels of the history rows are looked up in it when
    // the rows come, so a list of hundreds of thousands of channels is never indexed whole.
    const QList<LiveChannel> channels = listed.value() ? *listed.value() : QList<LiveChannel>{};
    // The rules hold plain values, so the callback never needs ref after the builder returns; a
    // change in a watched cell takes effect through a new build.
    RecentChannelRules rules;
    rules.visibility = ref.watch(adultVisibilityProvider);
    rules.adultCategoryIds = adultIdsOrNone(ref.watch(adultCategoryIdsProvider));
    if (const auto* playlists = ref.watch(playlistsProvider).value())
        for (const db::Playlist& p : *playlists) rules.knownPlaylists.insert(p.id);
    // The argument order differs from liveHiddenOnOwnLine, which takes the category first and the
    // stream last. All three ids are strings, so a mix-up would still compile.
    rules.hidden = [hiddenChannels, hiddenCategories](const QString& playlistId, const QString& streamId,
                                                      const QString& categoryId) {
        return liveHiddenOnOwnLine(hiddenCategories, categoryId, hiddenChannels, playlistId, streamId);
    };
    auto onRows = [sink, channels, rules](const std::vector<db::WatchHistoryData>& rows) {
        sink.push(recentChannelRows(rows, channelsOfHistory(channels, rows), rules));
    };
    listenToHistory(BuildLife::of(ref), ref.watch(historyRepositoryProvider), std::move(onRows), sink);
}

// The error is checked first, so it wins even over rows still held; with neither error nor rows
// the result is loading.
AsyncValue<QList<LiveChannel>> channelsOfRows(const AsyncValue<QList<RecentChannelRow>>& rows) {
    if (rows.hasError()) return AsyncValue<QList<LiveChannel>>::ofError(rows.error, rows.exception);
    const auto* list = rows.value();
    if (!list) return AsyncValue<QList<LiveChannel>>::loading();
    QList<LiveChannel> channels;
    channels.reserve(list->size());
    for (const RecentChannelRow& row : *list) channels.append(row.channel);
    return AsyncValue<QList<LiveChannel>>::ofData(std::move(channels));
}

} // namespace tarvo::state

namespace tarvo::state {

const StreamProvider<QList<RecentChannelRow>> localRecentChannelRowsProvider{"localRecentChannelRowsProvider",
                                                                             buildLocalRecentChannelRows};

const Provider<AsyncValue<QList<LiveChannel>>> ownRecentlyWatchedChannelsProvider{
    "ownRecentlyWatchedChannelsProvider",
    [](Ref& ref) { return channelsOfRows(ref.watch(localRecentChannelRowsProvider)); }};

// Forwards the cell above unchanged, so by default both show the same channels.
const Provider<AsyncValue<QList<LiveChannel>>> recentlyWatchedChannelsProvider{
    "recentlyWatchedChannelsProvider", [](Ref& ref) { return ref.watch(ownRecentlyWatchedChannelsProvider); }};

} // namespace tarvo::state

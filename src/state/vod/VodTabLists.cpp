/*
 * Turns the home's continue-watching and recently-watched items into the entries the tabs show.
 * Both builders wait for their source list and pass it through the same conversion, so the two
 * lists differ only in where their items come from.
 */
#include "state/home/ContinueWatching.h"
#include "state/vod/VodTabSeams.h"

namespace tarvo::state {

namespace {
// Keeps the order and number of the items. Missing values become 0 or an empty text, so an item
// without progress shows as 0.0.
QList<VodContinueEntry> entriesOf(const QList<ContinueItem>& items) {
    QList<VodContinueEntry> entries;
    entries.reserve(items.size());
    for (const ContinueItem& item : items) {
        VodContinueEntry entry;
        entry.movie = item.movie;
        entry.series = item.series;
        entry.progress = item.progress.value_or(0.0);
        entry.positionSeconds = item.positionSeconds.value_or(0);
        entry.lastWatchedMs = item.watchedAt;
        entry.episodeLabel = item.episodeLabel.value_or(QString());
        entry.episodeId = item.episodeId.value_or(QString());
        // Stays optional, unlike the texts above, because none means this device's own progress.
        entry.fromDevice = item.fromDevice;
        entry.subtitle = item.subtitle();
        entries.append(std::move(entry));
    }
    return entries;
}
} // namespace

QCoro::Task<QList<VodContinueEntry>> buildVodContinueWatching(std::shared_ptr<Ref> ref) {
    auto loading = awaitData(ref, continueWatchingProvider);
    const QList<ContinueItem> items = co_await std::move(loading);
    co_return entriesOf(items);
}

QCoro::Task<QList<VodContinueEntry>> buildVodRecentlyWatched(std::shared_ptr<Ref> ref) {
    auto loading = awaitData(ref, recentlyWatchedVodProvider);
    const QList<ContinueItem> items = co_await std::move(loading);
    co_return entriesOf(items);
}

} // namespace tarvo::state

#include "state/live/LiveListSeams.h"

namespace tarvo::state {

QList<LiveChannel> channelsNamed(const QList<LiveChannel>& channels, const QString& query) {
    if (query.isEmpty()) return channels;
    QList<LiveChannel> out;
    for (const LiveChannel& ch : channels)
        if (ch.name().toLower().contains(query)) out.append(ch);
    return out;
}

QCoro::Task<QList<LiveChannel>> buildVisibleLiveSearch(std::shared_ptr<Ref> ref, QString query) {
    auto waiting = awaitData(ref, liveChannelsProvider, QString());
    const QList<LiveChannel> all = co_await std::move(waiting);
    QList<LiveChannel> found = channelsNamed(all, query);
    co_return found;
}

LiveCatalogueStats statsOf(const QList<LiveChannel>& channels) {
    LiveCatalogueStats stats;
    stats.total = int(channels.size());
    for (const LiveChannel& ch : channels)
        if (const auto cat = ch.categoryId()) ++stats.perCategory[*cat];
    return stats;
}

} // namespace tarvo::state

#include "state/live/LiveListSeams.h"

#include <algorithm>

namespace tarvo::state {

namespace {

bool isAscii(QByteArrayView bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

} // namespace

QList<LiveChannel> channelsNamed(const QList<LiveChannel>& channels, const QString& query) {
    if (query.isEmpty()) return channels;
    QList<LiveChannel> out;
    // Most names are ASCII: those are matched on their stored bytes without building a string.
    const QByteArray asciiQuery = query.toLatin1();
    const bool asciiQueryOk = QString::fromLatin1(asciiQuery) == query && isAscii(asciiQuery);
    for (const LiveChannel& ch : channels) {
        const QByteArrayView name = ch.nameUtf8();
        const bool hit = asciiQueryOk && isAscii(name)
                             ? QLatin1StringView(name).contains(QLatin1StringView(asciiQuery), Qt::CaseInsensitive)
                             : ch.name().toLower().contains(query);
        if (hit) out.append(ch);
    }
    return out;
}

LiveCatalogueStats statsOf(const QList<LiveChannel>& channels) {
    LiveCatalogueStats stats;
    stats.total = int(channels.size());
    for (const LiveChannel& ch : channels)
        if (const auto cat = ch.categoryId()) ++stats.perCategory[*cat];
    return stats;
}

} // namespace tarvo::state

namespace tarvo::state {

const Provider<ChannelListValue> favouriteChannelsProvider{"favouriteChannelsProvider",
                                                           [](Ref&) { return ChannelListValue::ofData({}); }};

const Family<QString, Provider<ChannelListValue>> channelsInGroupProvider{
    "channelsInGroupProvider", [](const QString&) { return [](Ref&) { return ChannelListValue::ofData({}); }; }};

const Provider<ChannelListValue> resolvedSharedChannelsProvider{"resolvedSharedChannelsProvider",
                                                                [](Ref&) { return ChannelListValue::ofData({}); }};

const Provider<ChannelListValue> resolvedSentChannelsProvider{"resolvedSentChannelsProvider",
                                                              [](Ref&) { return ChannelListValue::ofData({}); }};

const Family<QString, FutureProvider<QList<LiveChannel>>> visibleLiveSearchProvider{
    "visibleLiveSearchProvider", [](const QString& query) {
        return [query](std::shared_ptr<Ref> ref) { return buildVisibleLiveSearch(std::move(ref), query); };
    }};

const Provider<std::optional<QList<FavouriteChannelRow>>> favouriteChannelRowsProvider{
    "favouriteChannelRowsProvider", [](Ref&) { return std::optional<QList<FavouriteChannelRow>>{}; }};

const Family<QString, Provider<std::optional<int>>> groupMemberCountProvider{
    "groupMemberCountProvider", [](const QString&) { return [](Ref&) { return std::optional<int>{}; }; }};

const Provider<std::optional<LiveCatalogueStats>> liveChannelCountsProvider{
    "liveChannelCountsProvider", [](Ref& ref) -> std::optional<LiveCatalogueStats> {
        const auto* all = ref.watch(allChannelsForCategoryProvider, QString()).value();
        if (!all) return std::nullopt;
        return statsOf(*all);
    }};

const Family<QString, Provider<int>> lineConnectionLimitProvider{"lineConnectionLimitProvider",
                                                                 [](const QString&) { return [](Ref&) { return 1; }; }};

const Provider<QList<HistoryRecord>> crossDeviceHistoryProvider{"crossDeviceHistoryProvider",
                                                                [](Ref&) { return QList<HistoryRecord>{}; }};

const Provider<HouseholdSyncRemover*> householdSyncRemoverProvider{
    "householdSyncRemoverProvider", [](Ref&) -> HouseholdSyncRemover* { return nullptr; }};

const StateProvider<std::optional<QString>> restoreRowIdentityProvider{"restoreRowIdentityProvider",
                                                                       [](Ref&) { return std::optional<QString>{}; }};

} // namespace tarvo::state

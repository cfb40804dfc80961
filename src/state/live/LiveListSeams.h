#pragma once

// The lists and facts the live tab's channel column and category rail read from neighbouring
// subsystems that are not built yet (favourites and groups, shares, the catalogue statistics, the
// provider line's connection limit). Each has a default the tab can live with; the subsystem that
// builds the real one overrides it. The search of all channels is built by the search cells
// (state/search/CatalogueSearch.cpp).

#include "data/models/LiveChannel.h"
#include "data/repositories/ServiceSeams.h"
#include "state/cells/Cell.h"
#include "state/live/LiveCells.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace tarvo::state {

using ChannelListValue = AsyncValue<QList<LiveChannel>>;

// The user's favourite channels in their saved order.
inline const Provider<ChannelListValue> favouriteChannelsProvider{"favouriteChannelsProvider",
                                                                  [](Ref&) { return ChannelListValue::ofData({}); }};
// Keyed by a group id: the group's channels.
inline const Family<QString, Provider<ChannelListValue>> channelsInGroupProvider{
    "channelsInGroupProvider", [](const QString&) { return [](Ref&) { return ChannelListValue::ofData({}); }; }};
// Channels friends shared with the user, and those the user shared.
inline const Provider<ChannelListValue> resolvedSharedChannelsProvider{
    "resolvedSharedChannelsProvider", [](Ref&) { return ChannelListValue::ofData({}); }};
inline const Provider<ChannelListValue> resolvedSentChannelsProvider{"resolvedSentChannelsProvider",
                                                                     [](Ref&) { return ChannelListValue::ofData({}); }};

// The visible channels whose lower-case name contains the query (already trimmed and lower-case).
[[nodiscard]] QList<LiveChannel> channelsNamed(const QList<LiveChannel>& channels, const QString& query);
QCoro::Task<QList<LiveChannel>> buildVisibleLiveSearch(std::shared_ptr<Ref> ref, QString query);
inline const Family<QString, FutureProvider<QList<LiveChannel>>> visibleLiveSearchProvider{
    "visibleLiveSearchProvider", [](const QString& query) {
        return [query](std::shared_ptr<Ref> ref) { return buildVisibleLiveSearch(std::move(ref), query); };
    }};

// One favourite channel row as stored: what the rail needs to count it.
struct FavouriteChannelRow {
    QString contentId;
    QString categoryId;
    QString playlistId;
    bool operator==(const FavouriteChannelRow&) const = default;
};
// None while not loaded.
inline const Provider<std::optional<QList<FavouriteChannelRow>>> favouriteChannelRowsProvider{
    "favouriteChannelRowsProvider", [](Ref&) { return std::optional<QList<FavouriteChannelRow>>{}; }};
// Keyed by a group id: how many of its members the viewer can see; none when not known.
inline const Family<QString, Provider<std::optional<int>>> groupMemberCountProvider{
    "groupMemberCountProvider", [](const QString&) { return [](Ref&) { return std::optional<int>{}; }; }};

// Channel counts of the active playlist's catalogue.
struct LiveCatalogueStats {
    int total{0};
    QHash<QString, int> perCategory;
    bool operator==(const LiveCatalogueStats&) const = default;
};
[[nodiscard]] LiveCatalogueStats statsOf(const QList<LiveChannel>& channels);
// None while the catalogue is not loaded; by default counted over all its channels. (Named apart
// from the catalogue statistics' own `liveCatalogueStatsProvider`: one name for two cells of
// different types would break the program at link time.)
inline const Provider<std::optional<LiveCatalogueStats>> liveChannelCountsProvider{
    "liveChannelCountsProvider", [](Ref& ref) -> std::optional<LiveCatalogueStats> {
        const auto* all = ref.watch(allChannelsForCategoryProvider, QString()).value();
        if (!all) return std::nullopt;
        return statsOf(*all);
    }};

// Keyed by a playlist id: how many connections its provider line allows at once.
inline const Family<QString, Provider<int>> lineConnectionLimitProvider{
    "lineConnectionLimitProvider", [](const QString&) { return [](Ref&) { return 1; }; }};

// A watch-history row as the recents' clear-all reads it, from this device or another one. The
// fields after the first three are filled for other devices' rows (continue watching reads them).
struct HistoryRecord {
    QString contentId;
    QString contentType;
    QString playlistId;
    QString seriesId;
    QString title;
    std::optional<QString> imageUrl;
    std::optional<QString> year;
    std::optional<QString> categoryId;
    std::optional<QString> containerExt;
    std::optional<QString> episodeLabel;
    qint64 positionSecs{0}; // 0 when the service gives none
    std::optional<qint64> durationSecs;
    qint64 watchedAtSecs{0}; // epoch seconds, as the service stores them
    QString deviceName;      // empty when the service names none
    bool isAdult{false};
    bool operator==(const HistoryRecord&) const = default;
};
// The user's other devices' history rows; empty until the account service brings them.
inline const Provider<QList<HistoryRecord>> crossDeviceHistoryProvider{"crossDeviceHistoryProvider",
                                                                       [](Ref&) { return QList<HistoryRecord>{}; }};
// Where history removals are reported so that the other devices drop them; none until the
// account service is wired in.
inline const Provider<HouseholdSyncRemover*> householdSyncRemoverProvider{
    "householdSyncRemoverProvider", [](Ref&) -> HouseholdSyncRemover* { return nullptr; }};

// The identity of the row that the channel column's next focus restore lands on; the column
// reads and clears it.
inline const StateProvider<std::optional<QString>> restoreRowIdentityProvider{
    "restoreRowIdentityProvider", [](Ref&) { return std::optional<QString>{}; }};

} // namespace tarvo::state

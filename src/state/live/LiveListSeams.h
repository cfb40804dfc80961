#pragma once

// The lists and facts the live tab's channel column and category rail read from neighbouring
// subsystems: the favourites and groups (built by state/favourites and state/groups), and the
// shares, catalogue statistics and the provider line's connection limit, which have a default the
// tab can live with until the subsystem that builds the real one overrides it. The search of all
// channels is built by the search cells (state/search/CatalogueSearch.cpp).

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

// The user's favourite channels in their saved order (state/favourites/FavouriteCells.cpp).
extern const Provider<ChannelListValue> favouriteChannelsProvider;
// Keyed by a group id: the group's channels the viewer may see (state/groups/MediaGroupCells.cpp).
extern const Family<QString, Provider<ChannelListValue>> channelsInGroupProvider;
// Channels friends shared with the user, and those the user shared, as found among the active
// playlist's channels (state/friends/FriendsState.cpp).
extern const Provider<ChannelListValue> resolvedSharedChannelsProvider;
extern const Provider<ChannelListValue> resolvedSentChannelsProvider;

// The visible channels whose lower-case name contains the query (already trimmed and lower-case).
[[nodiscard]] QList<LiveChannel> channelsNamed(const QList<LiveChannel>& channels, const QString& query);
QCoro::Task<QList<LiveChannel>> buildVisibleLiveSearch(std::shared_ptr<Ref> ref, QString query);
extern const Family<QString, FutureProvider<QList<LiveChannel>>> visibleLiveSearchProvider;

// One favourite channel row as stored: what the rail needs to count it.
struct FavouriteChannelRow {
    QString contentId;
    QString categoryId;
    QString playlistId;
    bool operator==(const FavouriteChannelRow&) const = default;
};
// None while not loaded.
extern const Provider<std::optional<QList<FavouriteChannelRow>>> favouriteChannelRowsProvider;
// Keyed by a group id: the count a group tile shows (state/groups/MediaGroupCells.h,
// countedGroupMembers); none when not known.
extern const Family<QString, Provider<std::optional<int>>> groupMemberCountProvider;

// Channel counts of the active playlist's catalogue.
struct LiveCatalogueStats {
    int total{0};
    QHash<QString, int> perCategory;
    bool operator==(const LiveCatalogueStats&) const = default;
};
[[nodiscard]] LiveCatalogueStats statsOf(const QList<LiveChannel>& channels);
// The statistics of the all-channels list, counted on a worker: a big playlist has too many
// channels to count on the main thread.
QCoro::Task<LiveCatalogueStats> buildCountedLiveChannels(std::shared_ptr<Ref> ref);
extern const FutureProvider<LiveCatalogueStats> countedLiveChannelsProvider;
// None while the catalogue is not loaded; by default countedLiveChannelsProvider's figures. (Named apart
// from the catalogue statistics' own `liveCatalogueStatsProvider`: one name for two cells of
// different types would break the program at link time.)
extern const Provider<std::optional<LiveCatalogueStats>> liveChannelCountsProvider;

// Keyed by a playlist id: how many connections its provider line allows at once (the line ledger).
extern const Family<QString, Provider<int>> lineConnectionLimitProvider;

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
extern const Provider<QList<HistoryRecord>> crossDeviceHistoryProvider;
// Where history removals are reported so that the other devices drop them; none until the
// account service is wired in.
extern const Provider<HouseholdSyncRemover*> householdSyncRemoverProvider;

// The identity of the row that the channel column's next focus restore lands on; the column
// reads and clears it.
extern const StateProvider<std::optional<QString>> restoreRowIdentityProvider;

} // namespace tarvo::state

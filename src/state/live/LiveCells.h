#pragma once

// The live tab's lists over the active playlist's catalogue: its categories (adult-filtered, in
// the saved order, without hidden ones), the channels of one category or of all (adult-filtered,
// without dividers and hidden channels, in the saved order), pinned categories and the channels
// with a catch-up archive. The guide, home and search read these cells too.

#include "data/domain/LiveLists.h"
#include "state/adult/AdultCells.h"
#include "state/app/ContentCells.h"
#include "state/categories/CategoryRails.h"
#include "state/cells/Cell.h"
#include "state/hidden/HiddenContent.h"
#include "state/live/LiveSignals.h"

#include <QList>

#include <vector>

namespace tarvo::state {

// On low-memory devices "all channels" loads this many categories and stops past this many channels.
inline constexpr int kLowRamAllCategories = 6;
inline constexpr int kLowRamAllChannels = 2'000;
// How long a pin of another playlist waits for that playlist's adult category ids.
inline constexpr qint64 kPinAdultIdsLimitMs = 15'000;

// The active playlist's id, trimmed; "" without one. Channels of the active playlist carry it.
[[nodiscard]] QString activePlaylistStamp(const AsyncValue<std::optional<db::Playlist>>& active);

// The catalogue of a playlist: the active source for the active playlist (and for an empty id),
// else that playlist's own repository; none when it has none.
QCoro::Task<std::shared_ptr<ContentRepository>> repositoryOfPlaylist(std::shared_ptr<Ref> ref, QString playlistId);

QCoro::Task<QList<LiveChannel>> buildAllChannelsForCategory(std::shared_ptr<Ref> ref, QString categoryId);
QCoro::Task<QList<LiveChannel>> buildLiveChannels(std::shared_ptr<Ref> ref, QString categoryId);
QCoro::Task<QList<Category>> buildAllLiveCategories(std::shared_ptr<Ref> ref);
QCoro::Task<QList<Category>> buildLiveCategories(std::shared_ptr<Ref> ref);
QCoro::Task<QList<LiveChannel>> buildPinnedCategoryChannels(std::shared_ptr<Ref> ref, QString selectionId);
QCoro::Task<QList<LiveChannel>> buildCatchupChannels(std::shared_ptr<Ref> ref);

// Keyed by a category id, "" for all channels. The active playlist's channels, adult-filtered,
// stamped with its id; a category whose own fetch fails or comes back empty falls back to the
// full list filtered by that id.
inline const Family<QString, FutureProvider<QList<LiveChannel>>> allChannelsForCategoryProvider{
    "allChannelsForCategoryProvider", [](const QString& categoryId) {
        return
            [categoryId](std::shared_ptr<Ref> ref) { return buildAllChannelsForCategory(std::move(ref), categoryId); };
    }};

// Keyed like allChannelsForCategoryProvider: the channels to show, in display order.
inline const Family<QString, FutureProvider<QList<LiveChannel>>> liveChannelsProvider{
    "liveChannelsProvider", [](const QString& categoryId) {
        return [categoryId](std::shared_ptr<Ref> ref) { return buildLiveChannels(std::move(ref), categoryId); };
    }};

// Adult-filtered, in the saved order; never an error (a failure is an empty list).
inline const FutureProvider<QList<Category>> allLiveCategoriesProvider{"allLiveCategoriesProvider",
                                                                       buildAllLiveCategories};
// The same without hidden categories.
inline const FutureProvider<QList<Category>> liveCategoriesProvider{"liveCategoriesProvider", buildLiveCategories};

// Keyed by a pin selection id ("pin:" + playlist id + ":" + category id).
inline const Family<QString, FutureProvider<QList<LiveChannel>>> pinnedCategoryChannelsProvider{
    "pinnedCategoryChannelsProvider", [](const QString& selectionId) {
        return [selectionId](std::shared_ptr<Ref> ref) {
            return buildPinnedCategoryChannels(std::move(ref), selectionId);
        };
    }};

// The pins of playlists that exist, without hidden or (while adult content is hidden) adult ones.
[[nodiscard]] std::vector<PinnedCategory> pinnedRailRows(const std::vector<PinnedCategory>& pins,
                                                         const std::vector<db::Playlist>& playlists,
                                                         AdultVisibility visibility,
                                                         const HiddenByPlaylist& hiddenCategories);
inline const Provider<std::vector<PinnedCategory>> pinnedRailRowsProvider{
    "pinnedRailRowsProvider", [](Ref& ref) {
        const auto& pins = ref.watch(pinnedLiveCategoriesProvider).state();
        const auto* playlists = ref.watch(playlistsProvider).value();
        if (pins.empty() || !playlists) return std::vector<PinnedCategory>{};
        return pinnedRailRows(pins, *playlists, ref.watch(adultVisibilityProvider),
                              ref.watch(hiddenByPlaylistProvider, kHiddenLiveCategories));
    }};

// The visible channels of all categories that have a catch-up archive.
inline const FutureProvider<QList<LiveChannel>> catchupChannelsProvider{"catchupChannelsProvider",
                                                                        buildCatchupChannels};

// Hidden for that playlist by its own id, or by its category; an empty id is never hidden.
[[nodiscard]] bool liveHiddenOnOwnLine(const HiddenByPlaylist& hiddenCategories, const QString& categoryId,
                                       const HiddenByPlaylist& hiddenChannels, const QString& playlistId,
                                       const QString& streamId);

} // namespace tarvo::state

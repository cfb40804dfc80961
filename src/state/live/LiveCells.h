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
extern const Family<QString, FutureProvider<QList<LiveChannel>>> allChannelsForCategoryProvider;

// Keyed like allChannelsForCategoryProvider: the channels to show, in display order.
extern const Family<QString, FutureProvider<QList<LiveChannel>>> liveChannelsProvider;

// Adult-filtered, in the saved order; never an error (a failure is an empty list).
extern const FutureProvider<QList<Category>> allLiveCategoriesProvider;
// The same without hidden categories.
extern const FutureProvider<QList<Category>> liveCategoriesProvider;

// Keyed by a pin selection id ("pin:" + playlist id + ":" + category id).
extern const Family<QString, FutureProvider<QList<LiveChannel>>> pinnedCategoryChannelsProvider;

// The pins of playlists that exist, without hidden or (while adult content is hidden) adult ones.
[[nodiscard]] std::vector<PinnedCategory> pinnedRailRows(const std::vector<PinnedCategory>& pins,
                                                         const std::vector<db::Playlist>& playlists,
                                                         AdultVisibility visibility,
                                                         const HiddenByPlaylist& hiddenCategories);
extern const Provider<std::vector<PinnedCategory>> pinnedRailRowsProvider;

// The visible channels of all categories that have a catch-up archive.
extern const FutureProvider<QList<LiveChannel>> catchupChannelsProvider;

// Hidden for that playlist by its own id, or by its category; an empty id is never hidden.
[[nodiscard]] bool liveHiddenOnOwnLine(const HiddenByPlaylist& hiddenCategories, const QString& categoryId,
                                       const HiddenByPlaylist& hiddenChannels, const QString& playlistId,
                                       const QString& streamId);

} // namespace tarvo::state

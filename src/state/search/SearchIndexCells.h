#pragma once

// The search-index maintainer of a container, wired to its cells: it follows the playlist ids
// and the active playlist, the hidden lists, and reaches each playlist's catalogue through
// contentRepoForPlaylistProvider. The app keeps it built for the container's life.

#include "state/cells/Cell.h"
#include "state/search/SearchIndexMaintainer.h"

#include <functional>
#include <memory>

namespace tarvo::state {

// Free internal storage (bytes; negative when it cannot be measured, as on the desktop).
extern const Provider<std::function<QCoro::Task<qint64>()>> searchIndexFreeBytesProvider;

// What the maintainer starts some time after each start: the cross-device sync watcher (40 s;
// nothing until the account service installs it) and the favourites repair (180 s).
struct SearchFollowUps {
    std::function<void()> sync;
    std::function<void()> favouritesRepair;
    bool operator==(const SearchFollowUps&) const { return false; }
};
extern const Provider<SearchFollowUps> searchFollowUpsProvider;
// The follow-ups this program has of its own (the favourites repair); the app adds the sync.
[[nodiscard]] SearchFollowUps ownSearchFollowUps(Ref& ref);

[[nodiscard]] std::shared_ptr<SearchIndexMaintainer> makeSearchIndexMaintainer(Container& container);

extern const Provider<std::shared_ptr<SearchIndexMaintainer>> searchIndexMaintainerProvider;

// Starts an on-demand build of the playlist's index in the background and returns at once.
void ensureSearchIndexFor(Container& container, const QString& playlistId);

} // namespace tarvo::state

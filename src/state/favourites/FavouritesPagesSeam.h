#pragma once

// The pages that edit favourites and named groups: the favourites manage page (opened from the
// favourites hub), the list editor of one kind or one group, and the reorder page of the live
// tab's favourites bar. The favourites feature provides them; the app installs them over this
// seam, whose default shows nothing.

#include "state/cells/Cell.h"

#include <QString>

#include <QCoroTask>

#include <functional>
#include <optional>

namespace tarvo::state {

struct FavouritesPages {
    // Each completes when its page has left.
    std::function<QCoro::Task<>()> manage;
    // The favourites of a kind, or the members of a group (with its name for the title).
    std::function<QCoro::Task<>(QString kind, std::optional<QString> groupId, std::optional<QString> groupName)>
        manageList;
    // `title` is the label of the list the live tab shows.
    std::function<QCoro::Task<>(QString kind, QString title, std::optional<QString> groupId)> reorder;
    // The recordings page; false when there is none to open yet.
    std::function<bool()> openRecordings;
};

extern const Provider<FavouritesPages> favouritesPagesProvider;

} // namespace tarvo::state

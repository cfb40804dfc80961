#pragma once

// Saved-order reads and renumbering of favourites and group members, at connection level.
// The opening's one-time order adoption uses them, and so do the AppDatabase operations of the
// same names, so the order rules live in one place.

#include "data/database/Connection.h"
#include "data/database/Tables.h"

#include <vector>

namespace tarvo::db::order {

// A profile's favourites of one content type in list order: position, then added time.
[[nodiscard]] std::vector<Favourite> favouritesFor(Connection& c, const QString& profileId, const QString& contentType);
// A group's members in list order: position, then added time newest first.
[[nodiscard]] std::vector<MediaGroupMember> groupMembersFor(Connection& c, const QString& groupId);

// Renumbers the list 0, 1, 2 … in one transaction; with `restamp` the added times become
// (smallest added time of the list) + index, so ordering by added time agrees with the positions.
// Rows already holding their number (and time) are not written.
void writeFavouritePositions(Connection& c, const std::vector<Favourite>& ordered, bool restamp = false);
void writeGroupMemberPositions(Connection& c, const std::vector<MediaGroupMember>& ordered, bool restamp = false);

} // namespace tarvo::db::order

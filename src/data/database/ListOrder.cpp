/*
 * Reads two kinds of saved list in their stored order and renumbers them to follow an order the
 * caller supplies. The writers take each row's vector index as its new position, compare it with
 * what the row carries, and send just the differing rows through one prepared UPDATE inside a
 * transaction. That comparison relies on the positions and times in the passed rows, so these have
 * to be current reads, such as the results of the two select functions, rearranged.
 */
#include "data/database/ListOrder.h"

#include <algorithm>

namespace tarvo::db::order {

std::vector<Favourite> favouritesFor(Connection& c, const QString& profileId, const QString& contentType) {
    return c.select<FavouritesTable>(
        QStringLiteral("SELECT * FROM favourites WHERE profile_id = ? AND content_type = ? "
                       "ORDER BY position ASC, added_at ASC"),
        {profileId, contentType});
}

std::vector<MediaGroupMember> groupMembersFor(Connection& c, const QString& groupId) {
    return c.select<MediaGroupMembersTable>(
        QStringLiteral("SELECT * FROM media_group_members WHERE group_id = ? ORDER BY position ASC, added_at DESC"),
        {groupId});
}

template <typename Row>
static qint64 baseOf(const std::vector<Row>& rows) {
    // An empty list has no smallest time; returning early keeps the end iterator of min_element
    // from being dereferenced.
    if (rows.empty()) return 0;
    return std::min_element(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.addedAt < b.addedAt; })
        ->addedAt;
}

// Only rows whose values change are written, through one prepared statement per list.
void writeFavouritePositions(Connection& c, const std::vector<Favourite>& ordered, bool restamp) {
    c.transaction([&] {
        const qint64 base = baseOf(ordered);
        std::vector<std::vector<SqlValue>> rows;
        for (size_t i = 0; i < ordered.size(); ++i) {
            const Favourite& f = ordered[i];
            const auto idx = static_cast<qint64>(i);
            // With restamp, times 500, 300, 400 give base 300, so the rows end up with 300, 301,
            // 302 in list order. Without it a row's own time is written back unchanged.
            if (f.position == idx && (!restamp || f.addedAt == base + idx)) continue;
            rows.push_back(
                {idx, restamp ? base + idx : f.addedAt, f.profileId, f.contentType, f.contentId, f.playlistId});
        }
        if (rows.empty()) return;
        c.executeMany(QStringLiteral("UPDATE favourites SET position = ?, added_at = ? WHERE profile_id = ? AND "
                                     "content_type = ? AND content_id = ? AND playlist_id = ?"),
                      rows);
    });
}

void writeGroupMemberPositions(Connection& c, const std::vector<MediaGroupMember>& ordered, bool restamp) {
    c.transaction([&] {
        const qint64 base = baseOf(ordered);
        std::vector<std::vector<SqlValue>> rows;
        for (size_t i = 0; i < ordered.size(); ++i) {
            const MediaGroupMember& m = ordered[i];
            const auto idx = static_cast<qint64>(i);
            if (m.position == idx && (!restamp || m.addedAt == base + idx)) continue;
            // Values follow the placeholders: the two new ones first, then the three columns of
            // the WHERE.
            rows.push_back({idx, restamp ? base + idx : m.addedAt, m.groupId, m.contentId, m.playlistId});
        }
        if (rows.empty()) return;
        c.executeMany(QStringLiteral("UPDATE media_group_members SET position = ?, added_at = ? WHERE group_id = ? "
                                     "AND content_id = ? AND playlist_id = ?"),
                      rows);
    });
}

} // namespace tarvo::db::order

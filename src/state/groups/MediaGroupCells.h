#pragma once

// The current profile's media groups by content type ("channel", "movie", "series"), their
// members as the viewer may see them, and the selection ids that put a group among the categories
// of the live rail and the catalogue pickers.

#include "data/database/Tables.h"
#include "data/domain/AdultContent.h"
#include "data/models/LiveChannel.h"
#include "data/models/Movie.h"
#include "data/models/Series.h"
#include "state/cells/Cell.h"
#include "state/hidden/HiddenContent.h"

#include <QSet>
#include <QString>

#include <functional>
#include <vector>

namespace tarvo::state {

inline const QString kGroupSelectionPrefix = QStringLiteral("__group__");

[[nodiscard]] inline bool isGroupSel(const QString& selection) { return selection.startsWith(kGroupSelectionPrefix); }
[[nodiscard]] inline QString groupIdOf(const QString& selection) {
    return isGroupSel(selection) ? selection.mid(kGroupSelectionPrefix.size()) : QString();
}
[[nodiscard]] inline QString groupSelId(const QString& groupId) { return kGroupSelectionPrefix + groupId; }

void buildMediaGroups(Ref& ref, const QString& contentType, StreamSink<std::vector<db::MediaGroup>> sink);

// Successive lists of the profile's groups of one content type, in their saved order; made again
// when the current profile changes.
extern const Family<QString, StreamProvider<std::vector<db::MediaGroup>>> mediaGroupsProvider;

// Successive lists of one group's stored members, in their saved order.
extern const Family<QString, StreamProvider<std::vector<db::MediaGroupMember>>> groupMembersProvider;

// What the viewer hides of one group content type, for every playlist: categories, and for
// channels the channels themselves.
struct ViewerHidden {
    HiddenByPlaylist categories;
    HiddenByPlaylist items;
};
[[nodiscard]] ViewerHidden viewerHiddenFor(Ref& ref, const QString& contentType);

using MemberAdultIdsOf = std::function<QSet<QString>(const QString& playlistId)>;

// The members shown, in order: with a title, of a known playlist (any while none is known), not
// hidden on their own playlist and, while adult content is hidden, not adult by flag, title or a
// category their own playlist files as adult.
[[nodiscard]] std::vector<db::MediaGroupMember> visibleGroupMembers(const std::vector<db::MediaGroupMember>& members,
                                                                    bool adultHidden,
                                                                    const QSet<QString>& knownPlaylists,
                                                                    const ViewerHidden& hidden,
                                                                    const MemberAdultIdsOf& adultIdsOf);

// The kind of the current profile's group with that id ("channel", "movie", "series"), looked
// for in that order among the kinds whose groups have loaded; empty when none holds it.
[[nodiscard]] QString groupKindOf(Ref& ref, const QString& groupId);

// A group tile's count: the members of a known playlist (any while none is known) that the viewer
// hides neither as an item nor by category. Adult members count like any other: the count says
// what the group holds, not what this viewer is shown of it now.
[[nodiscard]] int countedGroupMembers(const std::vector<db::MediaGroupMember>& members,
                                      const QSet<QString>& knownPlaylists, const ViewerHidden& hidden);

[[nodiscard]] LiveChannel groupChannelOf(const db::MediaGroupMember& member);
[[nodiscard]] Movie groupMovieOf(const db::MediaGroupMember& member);
[[nodiscard]] Series groupSeriesOf(const db::MediaGroupMember& member);

// channelsInGroupProvider and groupMemberCountProvider are declared with the live lists
// (state/live/LiveListSeams.h), moviesInGroupProvider and seriesInGroupProvider with the
// catalogue tabs' (state/vod/VodTabSeams.h).

} // namespace tarvo::state

#pragma once

// The current profile's media groups by content type ("channel", "movie", "series"), and the
// selection ids that name a channel group in the live tab.

#include "data/database/Tables.h"
#include "state/cells/Cell.h"

#include <QString>

#include <vector>

namespace tarvo::state {

inline const QString kGroupSelectionPrefix = QStringLiteral("__group__");

[[nodiscard]] inline bool isGroupSel(const QString& selection) { return selection.startsWith(kGroupSelectionPrefix); }
[[nodiscard]] inline QString groupIdOf(const QString& selection) {
    return isGroupSel(selection) ? selection.mid(kGroupSelectionPrefix.size()) : QString();
}
[[nodiscard]] inline QString groupSelId(const QString& groupId) { return kGroupSelectionPrefix + groupId; }

void buildMediaGroups(Ref& ref, const QString& contentType, StreamSink<std::vector<db::MediaGroup>> sink);

// Successive lists of the profile's groups of one content type, in their saved order.
extern const Family<QString, StreamProvider<std::vector<db::MediaGroup>>> mediaGroupsProvider;

} // namespace tarvo::state

/*
 * Maps a live selection id to the provider that lists its channels, returning the cell to watch
 * together with the value read from it now. Fixed ids are compared first, then the pinned and
 * group forms, and any other id goes to the live channel provider unchanged.
 */
#include "features/live/LiveSelectionList.h"

#include "features/live/LiveTexts.h"
#include "state/categories/CategoryRails.h"
#include "state/groups/MediaGroupCells.h"
#include "state/live/LiveCells.h"
#include "state/live/RecentChannelCells.h"

namespace tarvo::ui {

SelectionChannels selectionChannels(state::Container& c, const std::optional<QString>& selection) {
    // A missing selection and an empty id are treated alike from here on.
    const QString sel = selection.value_or(QString());
    if (sel == livesel::kFavourites)
        return {&c.cell(state::favouriteChannelsProvider), c.read(state::favouriteChannelsProvider)};
    if (sel == livesel::kRecent)
        return {&c.cell(state::recentlyWatchedChannelsProvider), c.read(state::recentlyWatchedChannelsProvider)};
    if (sel == livesel::kCatchup)
        return {&c.cell(state::catchupChannelsProvider), c.read(state::catchupChannelsProvider)};
    // Reminders list no channels, so the cell is null and callers must check it before connecting.
    if (sel == livesel::kReminders) return {nullptr, state::ChannelListValue::ofData({})};
    if (sel == livesel::kSharedWithMe)
        return {&c.cell(state::resolvedSharedChannelsProvider), c.read(state::resolvedSharedChannelsProvider)};
    if (sel == livesel::kSharedByMe)
        return {&c.cell(state::resolvedSentChannelsProvider), c.read(state::resolvedSentChannelsProvider)};
    if (state::isPinnedSel(sel))
        return {&c.cell(state::pinnedCategoryChannelsProvider, sel),
                c.read(state::pinnedCategoryChannelsProvider, sel)};
    if (state::isGroupSel(sel)) {
        // This provider is keyed by the bare group id, while the pinned one above takes the whole
        // selection id.
        const QString group = state::groupIdOf(sel);
        return {&c.cell(state::channelsInGroupProvider, group), c.read(state::channelsInGroupProvider, group)};
    }
    return {&c.cell(state::liveChannelsProvider, sel), c.read(state::liveChannelsProvider, sel)};
}

} // namespace tarvo::ui

#pragma once

// The channel list of a live selection as the channel column lists it before its search: the
// cell that holds it (none for a selection without channels) and its value now. The preview
// pane reads the same list, so its full-screen list and index are the column's.

#include "state/live/LiveListSeams.h"

#include <QString>

#include <optional>

namespace tarvo::state {
class Container;
class CellBase;
} // namespace tarvo::state

namespace tarvo::ui {

struct SelectionChannels {
    state::CellBase* cell{nullptr};
    state::ChannelListValue value;
};

[[nodiscard]] SelectionChannels selectionChannels(state::Container& container, const std::optional<QString>& selection);

} // namespace tarvo::ui

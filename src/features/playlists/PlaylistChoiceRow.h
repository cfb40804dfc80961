#pragma once

#include "state/lists/RowListModel.h"

#include <QString>

namespace tarvo::ui {

// One playlist of a list to choose from (the selector's pop-up, the switch dialog).
struct PlaylistChoiceRow {
    QString id;
    QString name;
    bool current{false}; // the one chosen now: the selector's current value, the active playlist
    bool operator==(const PlaylistChoiceRow&) const = default;
    [[nodiscard]] const QString& key() const { return id; }
    // Roles: "playlistId", "name" (strings), "current" (bool).
    static std::vector<state::RowRole<PlaylistChoiceRow>> roles() {
        return {{"playlistId", &PlaylistChoiceRow::id},
                {"name", &PlaylistChoiceRow::name},
                {"current", &PlaylistChoiceRow::current}};
    }
};

} // namespace tarvo::ui

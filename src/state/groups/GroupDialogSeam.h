#pragma once

// The dialogs and pages through which every screen creates, renames and deletes a media group,
// adds an item to groups and manages the groups of one kind. The groups feature provides them;
// the app installs them over this seam, whose default does nothing.

#include "data/database/Tables.h"
#include "state/cells/Cell.h"
#include "state/vod/DetailSeams.h"

#include <QString>

#include <QCoroTask>

#include <functional>
#include <optional>

namespace tarvo::state {

struct MediaGroupDialogs {
    // Asks for a name and creates a group of the kind ("channel", "movie", "series"); the new id,
    // or none when the user gave no name.
    std::function<QCoro::Task<std::optional<QString>>(QString kind)> promptCreate;
    // True when a new name was stored.
    std::function<QCoro::Task<bool>(db::MediaGroup group)> rename;
    // Asks first; true when the group was deleted.
    std::function<QCoro::Task<bool>(db::MediaGroup group)> remove;
    // The add-to-group sheet of one item; completes when it closes.
    std::function<QCoro::Task<>(GroupItemRef item)> addToGroup;
    // The page of the groups of one kind; completes when it is left.
    std::function<QCoro::Task<>(QString kind)> manage;
};

extern const Provider<MediaGroupDialogs> mediaGroupDialogsProvider;

// Tells the other devices of the household to forget a group the user renamed or deleted, without
// waiting: through the service when it is wired in, else queued for the next sync pass, else only
// logged. Never throws; a failure is not reported.
void sendGroupRemoval(Container& container, const QString& contentType, const QString& name);

} // namespace tarvo::state

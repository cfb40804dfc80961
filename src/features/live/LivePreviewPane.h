#pragma once

// What the preview pane does for a programme of its schedule that outlives the view: the reminder
// toggle (state::toggleStoredReminder). A reminder is written under the channel's own playlist, so
// it counts wherever that playlist's channels are listed; one set earlier under the legacy id is
// found and removed too.

#include "data/database/AppDatabase.h"
#include "data/models/LiveChannel.h"
#include "state/guide/ReminderActions.h"

#include <QDateTime>
#include <QString>

#include <QCoroTask>

#include <memory>
#include <optional>

namespace tarvo::ui {

struct PaneReminderIds {
    QString scoped; // the channel's playlist (an empty text when it has none)
    QString legacy;
};

[[nodiscard]] PaneReminderIds paneReminderIds(const std::optional<QString>& playlistId, const QDateTime& start,
                                              const QString& streamId);

// The reminder of a programme of the channel: scoped to the channel's playlist (an empty text when
// it has none).
[[nodiscard]] state::ReminderTarget paneReminderTarget(const LiveChannel& channel, const QDateTime& start,
                                                       const QString& title);

// Removes `profileId`'s reminder for the programme in every form when it is set, else sets one
// under the scoped id. True when a reminder was set, false when one was removed.
QCoro::Task<bool> togglePaneReminder(std::shared_ptr<db::AppDatabase> database, LiveChannel channel, QDateTime start,
                                     QString title, QString profileId);

} // namespace tarvo::ui

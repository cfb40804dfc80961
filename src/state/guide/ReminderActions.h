#pragma once

// Setting and switching off a programme's reminder: the one road every screen takes (the live
// guide, the EPG grid, the channel guide, the preview pane's schedule, the player), with one
// answer to "is this reminder set?": reminderIdsFor over the profile's stored rows, so a reminder
// another profile set, or one the active playlist does not count, is never taken for this one.

#include "data/database/AppDatabase.h"
#include "state/cells/Cell.h"

#include <QDateTime>
#include <QPointer>
#include <QString>

#include <QCoroTask>

#include <memory>
#include <optional>

namespace tarvo::state {

struct ReminderTarget {
    QString channelId;                 // the channel's stream id
    std::optional<QString> playlistId; // the playlist the id is scoped to; none writes the legacy id
    QDateTime start;
    QString title;
};

// The active playlist, the scope of a reminder that belongs to no playlist of its own.
[[nodiscard]] std::optional<QString> activeReminderScope(Container& container);

// On the store itself, for `profile`; each throws when the store fails. Read after every write
// issued before it, so a reminder switched on a moment ago is found.
QCoro::Task<bool> storedReminderIsSet(std::shared_ptr<db::AppDatabase> database, QString profile,
                                      ReminderTarget target);
// Removes every stored form of the reminder when it is set, else stores it (insert, or update the
// row with its id). True when it is set afterwards.
QCoro::Task<bool> toggleStoredReminder(std::shared_ptr<db::AppDatabase> database, QString profile,
                                       ReminderTarget target);

// For the current profile ("default" without one); after a write the upcoming reminders are
// refreshed. False (the toggle: none) on a failure, or once the container is gone.
QCoro::Task<bool> reminderIsSet(QPointer<Container> container, ReminderTarget target);
QCoro::Task<bool> setReminder(QPointer<Container> container, ReminderTarget target); // true when written
QCoro::Task<std::optional<bool>> toggleReminder(QPointer<Container> container, ReminderTarget target);

} // namespace tarvo::state

/*
 * Asks for, stores and toggles programme reminders in the database. The calls meant for screens
 * share one private step, which finds the database and the current profile through the container,
 * does the work and then refreshes the upcoming reminders; the store-level calls take both
 * directly and let errors out. Asking and toggling decide by the same matching ids, so they agree
 * on whether a reminder is set. The coroutines own their arguments, and the container is held
 * weakly because it can go away during an await.
 */
#include "state/guide/ReminderActions.h"

#include "core/utils/Log.h"
#include "data/domain/Reminders.h"
#include "state/app/AppCells.h"
#include "state/guide/ReminderCells.h"

namespace tarvo::state {

namespace {

// The stored forms of the reminder; empty when it is not set.
QCoro::Task<QStringList> storedReminderIds(std::shared_ptr<db::AppDatabase> database, QString profile,
                                           ReminderTarget target) {
    // Asking from one second before the start makes sure a row at exactly the start is among the
    // results: for a start at 1000 the query runs from 999.
    auto reading = database->upcomingReminders(profile, reminderStartSeconds(target.start) - 1);
    const std::vector<db::Reminder> rows = co_await std::move(reading);
    QStringList ids = reminderIdsFor(rows, profile, target.channelId, target.start, target.playlistId);
    co_return ids;
}

// The row id is computed from playlist, start and channel, so setting the same reminder again
// addresses the same row instead of adding a second one.
QCoro::Task<> storeReminder(std::shared_ptr<db::AppDatabase> database, QString profile, ReminderTarget target) {
    auto adding = database->addReminder(
        db::RemindersCompanion::insert(reminderIdFor(target.playlistId, target.start, target.channelId), profile,
                                       target.channelId, reminderStartSeconds(target.start), target.title));
    (void)co_await std::move(adding);
}

// What one step works on. The shared pointer keeps the database alive across the awaits even if
// the container goes.
struct ReminderStore {
    std::shared_ptr<db::AppDatabase> database;
    QString profile;
};

// The store and the current profile; none once the container is gone. Throws when the store fails.
QCoro::Task<std::optional<ReminderStore>> reminderStoreOf(QPointer<Container> container) {
    if (!container) co_return std::nullopt;
    // The container is used only before the first await, since it may be gone after it.
    auto database = container->read(appDatabaseProvider);
    if (!database) co_return std::nullopt;
    auto reading = database->getSettings();
    const db::AppSetting settings = co_await std::move(reading);
    std::optional<ReminderStore> out = ReminderStore{std::move(database), reminderProfile(settings.currentProfileId)};
    co_return out;
}

} // namespace

std::optional<QString> activeReminderScope(Container& container) {
    return activePlaylistId(container.read(activePlaylistProvider));
}

QCoro::Task<bool> storedReminderIsSet(std::shared_ptr<db::AppDatabase> database, QString profile,
                                      ReminderTarget target) {
    auto reading = storedReminderIds(std::move(database), std::move(profile), std::move(target));
    const QStringList ids = co_await std::move(reading);
    co_return !ids.isEmpty();
}

QCoro::Task<bool> toggleStoredReminder(std::shared_ptr<db::AppDatabase> database, QString profile,
                                       ReminderTarget target) {
    // The arguments are copied here, not moved, because the storing branch below still needs them.
    auto reading = storedReminderIds(database, profile, target);
    const QStringList ids = co_await std::move(reading);
    if (ids.isEmpty()) {
        auto storing = storeReminder(std::move(database), std::move(profile), std::move(target));
        co_await std::move(storing);
        co_return true;
    }
    // Several rows can match, such as a legacy id beside one scoped to a playlist. Each has to go,
    // or the reminder would still be found as set.
    for (const QString& id : ids) {
        auto removing = database->removeReminder(id);
        (void)co_await std::move(removing);
    }
    co_return false;
}

namespace {

// ask only reads, set stores without looking first, and toggle looks and then stores or removes.
enum class ReminderStep { ask, set, toggle };

// The step on the current profile's reminders; whether the reminder is set afterwards, none on a
// failure or once the container is gone. A write refreshes the upcoming reminders.
QCoro::Task<std::optional<bool>> onReminderStore(QPointer<Container> container, ReminderTarget target,
                                                 ReminderStep step) {
    std::optional<bool> set;
    try {
        auto opening = reminderStoreOf(container);
        const std::optional<ReminderStore> at = co_await std::move(opening);
        if (!at) co_return std::nullopt;
        // Asking returns before the refresh at the end, as nothing was written.
        if (step == ReminderStep::ask) {
            auto asking = storedReminderIsSet(at->database, at->profile, std::move(target));
            set = co_await std::move(asking);
            co_return set;
        }
        if (step == ReminderStep::set) {
            auto storing = storeReminder(at->database, at->profile, std::move(target));
            co_await std::move(storing);
            set = true;
        } else {
            auto toggling = toggleStoredReminder(at->database, at->profile, std::move(target));
            set = co_await std::move(toggling);
        }
    } catch (...) {
        // A store failure ends here as none, which the public calls below turn into their own
        // failure value.
        log::caught(u"reminder");
        co_return std::nullopt;
    }
    // The container is checked again because it may have gone during the write; the result is
    // returned either way.
    if (container) container->invalidate(upcomingRemindersProvider);
    co_return set;
}

} // namespace

// A failure and an unset reminder both come out as false.
QCoro::Task<bool> reminderIsSet(QPointer<Container> container, ReminderTarget target) {
    auto asking = onReminderStore(std::move(container), std::move(target), ReminderStep::ask);
    const std::optional<bool> set = co_await std::move(asking);
    co_return set.value_or(false);
}

// The set step yields either true or none, so having a value means the reminder was written.
QCoro::Task<bool> setReminder(QPointer<Container> container, ReminderTarget target) {
    auto setting = onReminderStore(std::move(container), std::move(target), ReminderStep::set);
    const std::optional<bool> set = co_await std::move(setting);
    co_return set.has_value();
}

// Keeps none apart from false, so the caller can tell a failure from a reminder just switched off.
QCoro::Task<std::optional<bool>> toggleReminder(QPointer<Container> container, ReminderTarget target) {
    auto toggling = onReminderStore(std::move(container), std::move(target), ReminderStep::toggle);
    std::optional<bool> set = co_await std::move(toggling);
    co_return set;
}

} // namespace tarvo::state

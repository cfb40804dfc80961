#include "state/guide/ReminderActions.h"

#include "core/utils/Log.h"
#include "data/domain/Reminders.h"
#include "state/app/AppCells.h"
#include "state/guide/ReminderCells.h"

namespace tarvo::state {

namespace {

// The stored forms of the reminder; empty when it is not set.
QCoro::Task<QStringList> storedIds(std::shared_ptr<db::AppDatabase> database, QString profile, ReminderTarget target) {
    auto reading = database->upcomingReminders(profile, reminderStartSeconds(target.start) - 1);
    const std::vector<db::Reminder> rows = co_await std::move(reading);
    QStringList ids = reminderIdsFor(rows, profile, target.channelId, target.start, target.playlistId);
    co_return ids;
}

QCoro::Task<> store(std::shared_ptr<db::AppDatabase> database, QString profile, ReminderTarget target) {
    auto adding = database->addReminder(
        db::RemindersCompanion::insert(reminderIdFor(target.playlistId, target.start, target.channelId), profile,
                                       target.channelId, reminderStartSeconds(target.start), target.title));
    (void)co_await std::move(adding);
}

struct Store {
    std::shared_ptr<db::AppDatabase> database;
    QString profile;
};

// The store and the current profile; none once the container is gone. Throws when the store fails.
QCoro::Task<std::optional<Store>> storeOf(QPointer<Container> container) {
    if (!container) co_return std::nullopt;
    auto database = container->read(appDatabaseProvider);
    if (!database) co_return std::nullopt;
    auto reading = database->getSettings();
    const db::AppSetting settings = co_await std::move(reading);
    std::optional<Store> out = Store{std::move(database), reminderProfile(settings.currentProfileId)};
    co_return out;
}

} // namespace

std::optional<QString> activeReminderScope(Container& container) {
    return activePlaylistId(container.read(activePlaylistProvider));
}

QCoro::Task<bool> storedReminderIsSet(std::shared_ptr<db::AppDatabase> database, QString profile,
                                      ReminderTarget target) {
    auto reading = storedIds(std::move(database), std::move(profile), std::move(target));
    const QStringList ids = co_await std::move(reading);
    co_return !ids.isEmpty();
}

QCoro::Task<bool> toggleStoredReminder(std::shared_ptr<db::AppDatabase> database, QString profile,
                                       ReminderTarget target) {
    auto reading = storedIds(database, profile, target);
    const QStringList ids = co_await std::move(reading);
    if (ids.isEmpty()) {
        auto storing = store(std::move(database), std::move(profile), std::move(target));
        co_await std::move(storing);
        co_return true;
    }
    for (const QString& id : ids) {
        auto removing = database->removeReminder(id);
        (void)co_await std::move(removing);
    }
    co_return false;
}

QCoro::Task<bool> reminderIsSet(QPointer<Container> container, ReminderTarget target) {
    try {
        auto opening = storeOf(container);
        const std::optional<Store> at = co_await std::move(opening);
        if (!at) co_return false;
        auto asking = storedReminderIsSet(at->database, at->profile, std::move(target));
        const bool set = co_await std::move(asking);
        co_return set;
    } catch (...) {
        log::caught(u"reminder lookup");
        co_return false;
    }
}

QCoro::Task<bool> setReminder(QPointer<Container> container, ReminderTarget target) {
    try {
        auto opening = storeOf(container);
        const std::optional<Store> at = co_await std::move(opening);
        if (!at) co_return false;
        auto storing = store(at->database, at->profile, std::move(target));
        co_await std::move(storing);
    } catch (...) {
        log::caught(u"reminder set");
        co_return false;
    }
    if (container) container->invalidate(upcomingRemindersProvider);
    co_return true;
}

QCoro::Task<std::optional<bool>> toggleReminder(QPointer<Container> container, ReminderTarget target) {
    std::optional<bool> set;
    try {
        auto opening = storeOf(container);
        const std::optional<Store> at = co_await std::move(opening);
        if (!at) co_return std::nullopt;
        auto toggling = toggleStoredReminder(at->database, at->profile, std::move(target));
        set = co_await std::move(toggling);
    } catch (...) {
        log::caught(u"reminder toggle");
        co_return std::nullopt;
    }
    if (container) container->invalidate(upcomingRemindersProvider);
    co_return set;
}

} // namespace tarvo::state

#include "features/live/LivePreviewPane.h"

#include "data/domain/Reminders.h"

namespace tarvo::ui {

PaneReminderIds paneReminderIds(const std::optional<QString>& playlistId, const QDateTime& start,
                                const QString& streamId) {
    return {scopedReminderId(playlistId.value_or(QString()), start, streamId), legacyReminderId(streamId, start)};
}

QCoro::Task<bool> togglePaneReminder(std::shared_ptr<db::AppDatabase> database, LiveChannel channel, QDateTime start,
                                     QString title, QString profileId) {
    const PaneReminderIds ids = paneReminderIds(channel.playlistId(), start, channel.streamId());
    auto scopedLookup = database->hasReminder(ids.scoped);
    const bool scoped = co_await std::move(scopedLookup);
    auto legacyLookup = database->hasReminder(ids.legacy);
    const bool legacy = co_await std::move(legacyLookup);
    if (scoped || legacy) {
        auto removingScoped = database->removeReminder(ids.scoped);
        co_await std::move(removingScoped);
        auto removingLegacy = database->removeReminder(ids.legacy);
        co_await std::move(removingLegacy);
        co_return false;
    }
    auto adding = database->addReminder(
        db::RemindersCompanion::insert(ids.scoped, profileId, channel.streamId(), reminderStartSeconds(start), title));
    co_await std::move(adding);
    co_return true;
}

} // namespace tarvo::ui

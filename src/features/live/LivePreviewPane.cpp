/*
 * Derives a programme's reminder ids and target from the channel and hands the toggle to the
 * shared reminder store; ids and target both turn a missing playlist into an empty text, so they
 * agree for such channels.
 */
#include "features/live/LivePreviewPane.h"

#include "data/domain/Reminders.h"

namespace tarvo::ui {

PaneReminderIds paneReminderIds(const std::optional<QString>& playlistId, const QDateTime& start,
                                const QString& streamId) {
    // The two helpers take start and stream in opposite order, and the legacy id carries no
    // playlist.
    return {scopedReminderId(playlistId.value_or(QString()), start, streamId), legacyReminderId(streamId, start)};
}

state::ReminderTarget paneReminderTarget(const LiveChannel& channel, const QDateTime& start, const QString& title) {
    return {channel.streamId(), channel.playlistId().value_or(QString()), start, title};
}

QCoro::Task<bool> togglePaneReminder(std::shared_ptr<db::AppDatabase> database, LiveChannel channel, QDateTime start,
                                     QString title, QString profileId) {
    auto toggling = state::toggleStoredReminder(std::move(database), std::move(profileId),
                                                paneReminderTarget(channel, start, title));
    const bool set = co_await std::move(toggling);
    co_return set;
}

} // namespace tarvo::ui

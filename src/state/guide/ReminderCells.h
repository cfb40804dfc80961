#pragma once

// Reminders as the screens read them: the ones still to come (with their channel where the
// active playlist shows it), the ids of those whose start has passed, and the slot keys of every
// stored one. Plus the test that hides a reminder whose channel or live category is hidden.

#include "data/database/AppDatabase.h"
#include "data/models/LiveChannel.h"
#include "state/cells/Cell.h"
#include "state/hidden/HiddenContent.h"

#include <QSet>
#include <QStringList>

#include <optional>
#include <vector>

namespace tarvo::state {

struct UpcomingReminder {
    std::optional<LiveChannel> channel; // none when the active playlist does not show it
    db::Reminder reminder;
};

// True when the channel is hidden in the playlist, or its live category is: the category comes
// from `known`, else (only while the playlist hides a category) from the search index. Never
// throws: a failed lookup leaves the channel list's answer.
QCoro::Task<bool> reminderChannelHidden(std::shared_ptr<db::AppDatabase> database, QString playlistId,
                                        QString channelId, HiddenByPlaylist hiddenChannels,
                                        HiddenByPlaylist hiddenCategories, std::optional<LiveChannel> known = {});

// Every stored reminder of every profile, pushed again after each write.
extern const StreamProvider<std::vector<db::Reminder>> reminderRowsProvider;

QCoro::Task<std::vector<UpcomingReminder>> buildUpcomingReminders(std::shared_ptr<Ref> ref);
QCoro::Task<QStringList> buildDueReminderIds(std::shared_ptr<Ref> ref);
void buildReminderSlots(Ref& ref, StreamSink<QSet<QString>> sink);

// Soonest first; every writer invalidates it.
extern const FutureProvider<std::vector<UpcomingReminder>> upcomingRemindersProvider;
// The slot keys of the current profile's stored reminders that count for the active playlist.
extern const StreamProvider<QSet<QString>> reminderSlotsProvider;

// The notification badge's due reminder ids (`dueReminderIdsProvider`) are built by
// buildDueReminderIds: the app installs it over that cell. The ids follow the reminders table
// and rebuild when the next stored reminder comes due, so the count never lags behind time.

} // namespace tarvo::state

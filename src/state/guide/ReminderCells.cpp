/*
 * Works out which of the current profile's reminders are upcoming, which are due, and which
 * programme slots carry one. Rows pass two filters: the playlist they count for, then the viewer's
 * hidden channels and categories; the slots skip the second. The upcoming list and the due ids are
 * futures that take their playlists and hidden lists before the first await and check for
 * cancellation after database reads. The due ids also set a timer that rebuilds them when the next
 * reminder starts.
 */
#include "state/guide/ReminderCells.h"

#include "core/utils/Clock.h"
#include "data/domain/Reminders.h"
#include "data/sources/XtreamTypes.h"
#include "state/app/AppCells.h"
#include "state/app/RowRevisions.h"
#include "state/hidden/HiddenKeys.h"
#include "state/live/LiveCells.h"
#include "state/notifications/NotificationBadge.h"

#include <QHash>

#include <algorithm>

namespace tarvo::state {

namespace {

// The search index's kind of live channels.
constexpr qint64 kLiveKind = 0;

// A hidden list that fails counts as hiding nothing, so reminders still come through. Cancellation
// is passed on, because swallowing it would let an abandoned build run on.
HiddenByPlaylist hiddenOrNone(Ref& ref, const QString& kind) {
    try {
        return ref.watch(hiddenByPlaylistProvider, kind);
    } catch (const BuildCancelled&) {
        throw;
    } catch (...) {
        return {};
    }
}

// The profile the settings row names, or "default".
QCoro::Task<QString> currentReminderProfile(std::shared_ptr<db::AppDatabase> database) {
    auto reading = database->getSettings();
    const db::AppSetting settings = co_await reading;
    co_return reminderProfile(settings.currentProfileId);
}

// The live category the search index keeps for the channel; none on any failure.
QCoro::Task<std::optional<QString>> indexedCategory(std::shared_ptr<db::AppDatabase> database, QString playlistId,
                                                    QString channelId) {
    // A missing or empty summary, one that is not a JSON object, and any error all give none; the
    // caller then cannot hide the channel by category.
    try {
        auto reading = database->searchIndexSummary(playlistId, kLiveKind, channelId);
        const std::optional<QString> summary = co_await reading;
        if (!summary || summary->isEmpty()) co_return std::nullopt;
        const JsonDocument doc = JsonDocument::parse(summary->toUtf8());
        if (!doc.isObject()) co_return std::nullopt;
        co_return LiveChannel::fromJson(json::JsonValue(doc.root())).categoryId();
    } catch (...) {
        co_return std::nullopt;
    }
}

} // namespace

// Decides from the cheapest evidence first: the channel's own hidden entry, then the category of a
// known channel, then the one in the search index. A channel whose category stays unknown is not
// hidden.
QCoro::Task<bool> reminderChannelHidden(std::shared_ptr<db::AppDatabase> database, QString playlistId,
                                        QString channelId, HiddenByPlaylist hiddenChannels,
                                        HiddenByPlaylist hiddenCategories, std::optional<LiveChannel> known) {
    if (hiddenChannels.hides(playlistId, channelId)) co_return true;
    std::optional<QString> category = known ? known->categoryId() : std::nullopt;
    // The index is asked only when this playlist hides some category, since otherwise no answer
    // could change the result.
    if (!category && database && !hiddenCategories.forPlaylist(playlistId).isEmpty()) {
        auto lookup = indexedCategory(database, playlistId, channelId);
        category = co_await lookup;
    }
    co_return category&& hiddenCategories.hides(playlistId, *category);
}

namespace {
// The ids of the stored playlists (none while they load).
QSet<QString> knownPlaylistIds(Ref& ref) {
    QSet<QString> ids;
    if (const auto* rows = ref.watch(playlistsProvider).value())
        for (const db::Playlist& row : *rows) ids.insert(row.id);
    return ids;
}
} // namespace

// Reads the profile's rows from now on, drops those that count for no playlist, pairs the rest
// with channels where it can and leaves out the hidden ones. Row order is kept.
QCoro::Task<std::vector<UpcomingReminder>> buildUpcomingReminders(std::shared_ptr<Ref> ref) {
    auto database = ref->watch(appDatabaseProvider);
    (void)watchRows(*ref, Rows::reminders);
    const auto playlistId = ref->select(activePlaylistProvider, activePlaylistId);
    const QSet<QString> known = knownPlaylistIds(*ref);
    const HiddenByPlaylist hiddenChannels = hiddenOrNone(*ref, kHiddenChannels);
    const HiddenByPlaylist hiddenCategories = hiddenOrNone(*ref, kHiddenLiveCategories);
    auto profiling = currentReminderProfile(database);
    const QString profile = co_await profiling;
    const qint64 now = Clock::instance().nowSeconds();
    auto reading = database->upcomingReminders(profile, now);
    std::vector<db::Reminder> rows = co_await reading;
    if (ref->cancelled()) throw BuildCancelled();
    // Each row left after this has a playlist, which the dereference in the loop below relies on;
    // both calls get the same playlistId and known set.
    std::erase_if(rows, [&](const db::Reminder& row) { return !reminderPlaylistOf(row, playlistId, known); });
    // Without rows the channel list is not awaited, so an empty result does not wait for it or
    // depend on it.
    if (rows.empty()) co_return std::vector<UpcomingReminder>{};

    QHash<QString, LiveChannel> byStream;
    // The channels are an extra: if their list fails, the reminders are still returned, just
    // without a channel. Where two channels share a stream id, the later one stays in the map.
    try {
        auto listing = awaitData(ref, liveChannelsProvider, QString());
        const QList<LiveChannel> channels = co_await listing;
        for (const LiveChannel& channel : channels) byStream.insert(channel.streamId(), channel);
    } catch (const BuildCancelled&) {
        throw;
    } catch (...) {
        byStream.clear();
    }

    std::vector<UpcomingReminder> out;
    for (db::Reminder& row : rows) {
        const QString own = *reminderPlaylistOf(row, playlistId, known);
        std::optional<LiveChannel> channel;
        // The same stream id can mean another channel in another playlist, so only a row of the
        // active playlist takes one from the map. With A active, a row of B for id 42 gets no
        // channel, and its category has to come from the index.
        if (auto it = byStream.constFind(row.channelId); own == playlistId && it != byStream.constEnd()) channel = *it;
        auto test = reminderChannelHidden(database, own, row.channelId, hiddenChannels, hiddenCategories, channel);
        const bool hidden = co_await test;
        // The build may have been dropped during the await, so it stops here instead of testing
        // the remaining rows.
        if (ref->cancelled()) throw BuildCancelled();
        if (!hidden) out.push_back({std::move(channel), std::move(row)});
    }
    co_return out;
}

// Gives the ids of reminders already due and arranges its own next run. Two things bring it up
// again: a change in the reminder rows, and the timer set for the next start.
QCoro::Task<QStringList> buildDueReminderIds(std::shared_ptr<Ref> ref) {
    auto database = ref->watch(appDatabaseProvider);
    const auto playlistId = ref->select(activePlaylistProvider, activePlaylistId);
    const QSet<QString> known = knownPlaylistIds(*ref);
    const HiddenByPlaylist hiddenChannels = hiddenOrNone(*ref, kHiddenChannels);
    const HiddenByPlaylist hiddenCategories = hiddenOrNone(*ref, kHiddenLiveCategories);
    // Setting, cancelling or consuming a reminder changes the ids at once.
    (void)ref->watch(reminderRowsProvider);
    auto profiling = currentReminderProfile(database);
    const QString profile = co_await profiling;
    // One clock reading serves both queries, so due and upcoming are split at the same moment.
    const qint64 now = Clock::instance().nowSeconds();
    auto dueReading = database->dueReminders(profile, now);
    const std::vector<db::Reminder> due = co_await dueReading;
    auto upcomingReading = database->upcomingReminders(profile, now);
    const std::vector<db::Reminder> upcoming = co_await upcomingReading;
    if (ref->cancelled()) throw BuildCancelled();

    // The next reminder to come due makes the ids again at its start.
    const auto next = std::find_if(upcoming.begin(), upcoming.end(), [&](const db::Reminder& row) {
        // A row that counts for no playlist would not be listed when due, so it sets no timer. The
        // first match is taken as the next, which relies on the rows coming ordered by start.
        return reminderPlaylistOf(row, playlistId, known).has_value();
    });
    if (next != upcoming.end()) {
        Container* container = &ref->container();
        // Start times are in seconds and the timer in milliseconds: a start at 1000 with the clock
        // at 997500 ms gives 2500. If the start passed during the awaits the difference is
        // negative, and the max below makes the timer fire at once.
        const qint64 delayMs = next->startTime * 1000 - Clock::instance().nowMs();
        const auto timer = Clock::instance().callLater(std::max<qint64>(delayMs, 0), container,
                                                       [container] { container->invalidate(dueReminderIdsProvider); });
        // A rebuild sets a timer of its own, so this one is cancelled with its build; otherwise
        // old timers would pile up and invalidate the ids again.
        ref->onDispose([timer] { Clock::instance().cancel(timer); });
    }

    QStringList ids;
    for (const db::Reminder& row : due) {
        const auto own = reminderPlaylistOf(row, playlistId, known);
        if (!own) continue;
        // No channel is passed, so when the playlist hides categories, the category is looked up
        // in the search index.
        auto test = reminderChannelHidden(database, *own, row.channelId, hiddenChannels, hiddenCategories);
        const bool hidden = co_await test;
        if (ref->cancelled()) throw BuildCancelled();
        if (!hidden) ids << row.id;
    }
    co_return ids;
}

// Pushes the slot keys of the active playlist and current profile, worked out afresh from the
// stored rows on each build.
void buildReminderSlots(Ref& ref, StreamSink<QSet<QString>> sink) {
    const auto playlistId = ref.select(activePlaylistProvider, activePlaylistId);
    // Selects just the profile out of the settings. A settings row that is loading or absent is
    // treated like one that names no profile.
    const auto profile = ref.select(settingsProvider, [](const AsyncValue<std::optional<db::AppSetting>>& settings) {
        const auto* row = settings.value();
        return reminderProfile(row && *row ? (*row)->currentProfileId : std::nullopt);
    });
    // Slots are keyed for a playlist, so without an active one the answer is an empty set, and the
    // rows are not watched.
    if (!playlistId) {
        sink.push({});
        return;
    }
    const auto& rows = ref.watch(reminderRowsProvider);
    // While the rows are loading neither branch runs and nothing is pushed, so the stream waits
    // for its first value.
    if (const auto* value = rows.value()) {
        sink.push(reminderSlotKeys(*value, playlistId, profile));
    } else if (rows.hasError()) {
        sink.fail(rows.error);
    }
}

} // namespace tarvo::state

namespace tarvo::state {

// The watch is opened without a profile, which is why buildReminderSlots passes the profile along
// with the rows. The dispose callback holds the watch and so keeps it open until the provider is
// dropped or rebuilt.
const StreamProvider<std::vector<db::Reminder>> reminderRowsProvider{
    "reminderRowsProvider", [](Ref& ref, StreamSink<std::vector<db::Reminder>> sink) {
        auto database = ref.watch(appDatabaseProvider);
        auto watch = std::make_shared<db::AppDatabase::Watch<std::vector<db::Reminder>>>(
            database->watchReminders([sink](const std::vector<db::Reminder>& rows) { sink.push(rows); }));
        QObject::connect(watch->get(), &db::WatchQueryBase::failed, [sink](const QString& m) { sink.fail(m); });
        ref.onDispose([watch] { watch->reset(); });
    }};

const FutureProvider<std::vector<UpcomingReminder>> upcomingRemindersProvider{"upcomingRemindersProvider",
                                                                              buildUpcomingReminders};

const StreamProvider<QSet<QString>> reminderSlotsProvider{"reminderSlotsProvider", buildReminderSlots};

} // namespace tarvo::state

#pragma once

// What the guides over the live channels read from the app's cells: the live categories, the
// channels of a category (or all), the favourite channels, the latest recent-channel list, and
// readers of a channel's schedule and of the reminder slots that tell a watcher when they change.

#include "data/models/Category.h"
#include "data/models/EpgProgramme.h"
#include "data/models/LiveChannel.h"
#include "data/playback/Playable.h"
#include "state/live/ScheduleKey.h"

#include <QObject>
#include <QSet>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <optional>

namespace tarvo::state {

class Container;

// The cells' data once they have some; their error is thrown.
QCoro::Task<QList<Category>> readLiveCategories(Container& container);
// "" for every visible channel of the active playlist.
QCoro::Task<QList<LiveChannel>> readLiveChannels(Container& container, QString categoryId);
// The favourite channels in their saved order, among the visible channels.
QCoro::Task<QList<LiveChannel>> readFavouriteChannels(Container& container);
// None while the recent-channel list has no value yet.
[[nodiscard]] std::optional<QList<LiveChannel>> latestRecentChannels(Container& container);

// The latest schedule of a channel of a playlist (none while it has no value); `arrived` runs
// when a schedule read through it changes, while `owner` lives.
[[nodiscard]] std::function<std::optional<QList<EpgProgramme>>(ScheduleKey)> watchedScheduleReader(
    Container& container, QObject* owner, std::function<void()> arrived);
// The booked reminder slots (empty while they load), with `arrived` as above.
[[nodiscard]] std::function<QSet<QString>()> watchedReminderSlotsReader(Container& container, QObject* owner,
                                                                        std::function<void()> arrived);

// Where a guide's sources, channels, schedules and reminder slots come from; tests pass their own.
struct GuideFeed {
    std::function<QCoro::Task<QList<Category>>()> categories;
    std::function<QCoro::Task<QList<LiveChannel>>()> favourites;
    // The latest recent-channel list; none while there is none yet.
    std::function<std::optional<QList<LiveChannel>>()> recents;
    // "" for every visible channel of the active playlist.
    std::function<QCoro::Task<QList<LiveChannel>>(QString)> channels;
    std::function<QCoro::Task<std::optional<playback::Playable>>(LiveChannel)> playable;
    // The latest schedule of a channel of a playlist; none while it has no value. Asked like any
    // other request of the user: for the channel the user is on.
    std::function<std::optional<QList<EpgProgramme>>(ScheduleKey)> schedule;
    // The rows around it, near the view: `glance` with their keys asks their schedules in the
    // background, each once while it stays among the latest keys given (one still waiting when
    // it is no longer among them is dropped unsent); `glanced` is what came for a row, or its
    // full schedule once that was read; none until then.
    std::function<void(QList<ScheduleKey>)> glance;
    std::function<std::optional<QList<EpgProgramme>>(ScheduleKey)> glanced;
    // The booked reminder slots (reminderSlotKey); empty while they load.
    std::function<QSet<QString>()> reminderSlots;
};

// One entry of a guide's source column; equal by value.
struct GuideSource {
    QString label;
    std::optional<QString> categoryId; // none for the fixed sources
    bool favourites{false};
    bool recents{false};
    friend bool operator==(const GuideSource&, const GuideSource&) = default;
};

// "All Channels", "My Favourites", "Recently Watched" (in the interface language), then one per
// category in the given order.
[[nodiscard]] QList<GuideSource> guideSourcesOf(const QList<Category>& categories);
// A fixed source's label in the interface language as it is now (after a change of language); a
// category keeps its name.
void relabelGuideSource(GuideSource& source);
// The channels of a source through the feed: the favourites, the recent list (empty while there
// is none yet), or a category's ("" for all). The feed's errors are thrown.
QCoro::Task<QList<LiveChannel>> channelsOfSource(GuideFeed feed, GuideSource source);

// The app's cells behind a feed. `arrived` runs when a schedule or the slots read through it
// change; the connections go with `context` (a schedule may change after the screen has gone).
[[nodiscard]] GuideFeed containerGuideFeed(Container& container, QObject* context, std::function<void()> arrived);

} // namespace tarvo::state

/*
 * Builds the functions through which a guide gets its sources, channels, schedules and reminder
 * slots from the container's cells. Category and channel lists are mostly coroutines that wait
 * until a cell has data, while schedules, reminder slots and recent channels are read as they
 * stand at that moment. Schedules arrive in two ways, by a full read and by a background glance,
 * and both end in one book shared within a feed, so a row that was read in full is not glanced
 * again.
 */
#include "state/live/GuideFeeds.h"

#include "state/playback/ContentActions.h"

#include "state/app/RepositoryCells.h"
#include "state/cells/Cell.h"
#include "state/guide/ReminderCells.h"
#include "state/live/LiveCells.h"
#include "state/live/RecentChannelCells.h"
#include "state/live/ScheduleCells.h"

#include "core/i18n/LocaleController.h"
#include "core/utils/Clock.h"
#include "state/cells/NextChange.h"

#include <QHash>
#include <QPointer>

#include <map>
#include <memory>
#include <set>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace tarvo::state {

namespace {

// Data is looked at before the error, so a cell that holds both still gives its data. With
// neither, the loop waits for the next change and looks again from the start. The cell can be
// destroyed during that wait, which clears the QPointer, so the pointer is tested before `cell` is
// touched again.
template <typename CellT>
auto guideCellData(CellT& cell) -> QCoro::Task<std::decay_t<decltype(*cell.get().data)>> {
    QPointer<CellBase> alive(&cell);
    for (;;) {
        if (!alive) throw std::runtime_error("the cell went away");
        const auto& value = cell.get();
        if (value.hasData()) co_return *value.data;
        if (value.hasError()) throw std::runtime_error(value.error.toStdString());
        NextChange next(*alive);
        co_await next;
    }
}

} // namespace

QCoro::Task<QList<Category>> readLiveCategories(Container& container) {
    auto reading = guideCellData(container.cell(liveCategoriesProvider));
    co_return co_await std::move(reading);
}

QCoro::Task<QList<LiveChannel>> readLiveChannels(Container& container, QString categoryId) {
    auto reading = guideCellData(container.cell(liveChannelsProvider, categoryId));
    co_return co_await std::move(reading);
}

// The result follows the order of the saved rows, not that of the channel list. A row whose
// channel is not among the visible ones is left out, and an error of either read passes on to the
// caller.
QCoro::Task<QList<LiveChannel>> readFavouriteChannels(Container& container) {
    auto repository = container.read(favouritesRepositoryProvider);
    auto ordering = repository->ordered(u"channel"_s);
    const std::vector<db::Favourite> rows = co_await std::move(ordering);
    auto reading = guideCellData(container.cell(liveChannelsProvider, QString()));
    const QList<LiveChannel> all = co_await std::move(reading);
    // By playlist and stream: a favourite of another playlist whose stream id the active one
    // also uses is not this channel. A row stored without a playlist still matches by stream.
    QHash<QString, qsizetype> byIdentity;
    QHash<QString, qsizetype> byStream;
    for (qsizetype i = 0; i < all.size(); ++i) {
        byIdentity.insert(all.at(i).identity(), i);
        // The first channel with a stream id keeps it: with stream 42 at positions 3 and 9, a row
        // stored without a playlist finds position 3.
        if (!byStream.contains(all.at(i).streamId())) byStream.insert(all.at(i).streamId(), i);
    }
    QList<LiveChannel> favourites;
    for (const auto& row : rows) {
        const QString playlist = row.playlistId.trimmed();
        const QHash<QString, qsizetype>& index = playlist.isEmpty() ? byStream : byIdentity;
        // A row of playlist `p1` with content `42` looks up `p1|42`; a row whose playlist is empty
        // or only spaces looks up `42`.
        const auto it = index.constFind(playlist.isEmpty() ? row.contentId : playlist + u'|' + row.contentId);
        if (it != index.constEnd()) favourites.append(all.at(*it));
    }
    co_return favourites;
}

std::optional<QList<LiveChannel>> latestRecentChannels(Container& container) {
    const auto* value = container.read(recentlyWatchedChannelsProvider).value();
    return value ? std::optional(*value) : std::nullopt;
}

namespace {

// The full schedules a feed read (`watched`) and what its guide glanced: the latest keys near the
// view, the asks on their way, and the last schedule that came for each row either way.
struct ScheduleBook {
    // Keys whose cell is already connected to `arrived`, so that repeated reads don't connect it
    // twice.
    std::set<ScheduleKey> watched;
    // Replaced as a whole by each glance; a waiting request checks it to learn whether its row
    // still matters.
    std::set<ScheduleKey> wanted;
    // A key stays here from just before its request starts until the answer is back, which keeps a
    // second glance from asking again.
    std::set<ScheduleKey> asking;
    // Entries are replaced but not removed, so a row keeps its last schedule for as long as the
    // book lives.
    std::map<ScheduleKey, QList<EpgProgramme>> came;
};

// The returned function connects a key's cell on the first read and then gives whatever value the
// cell has, without waiting. It holds the container by a plain pointer, so the container must
// outlive it. Once `owner` is gone it still reads but makes no new connections.
std::function<std::optional<QList<EpgProgramme>>(ScheduleKey)> bookedScheduleReader(
    Container& container, QObject* owner, std::function<void()> arrived, std::shared_ptr<ScheduleBook> book) {
    Container* c = &container;
    QPointer<QObject> context(owner);
    return [c, book, context, arrived](ScheduleKey key) -> std::optional<QList<EpgProgramme>> {
        auto& cell = c->cell(channelFullScheduleProvider, key);
        // Connecting comes before the read below, so a change that the read itself sets off also
        // reaches `arrived`.
        if (!book->watched.contains(key) && arrived && context) {
            book->watched.insert(key);
            QObject::connect(&cell, &CellBase::changed, context.data(), arrived);
        }
        const auto* value = cell.get().value();
        if (!value) return std::nullopt;
        // Kept for the row once the user has moved on: reading the cell again then could fetch it
        // again as the user's request.
        book->came.insert_or_assign(key, *value);
        return *value;
    };
}

} // namespace

std::function<std::optional<QList<EpgProgramme>>(ScheduleKey)> watchedScheduleReader(Container& container,
                                                                                     QObject* owner,
                                                                                     std::function<void()> arrived) {
    // A book of its own: without a glance beside it, the book's use here is to keep each cell from
    // being connected twice.
    return bookedScheduleReader(container, owner, std::move(arrived), std::make_shared<ScheduleBook>());
}

std::function<QSet<QString>()> watchedReminderSlotsReader(Container& container, QObject* owner,
                                                          std::function<void()> arrived) {
    Container* c = &container;
    QPointer<QObject> context(owner);
    // Shared, because a std::function can be copied: all copies see the same flag, and the cell is
    // connected once.
    auto watched = std::make_shared<bool>(false);
    return [c, watched, context, arrived]() -> QSet<QString> {
        auto& cell = c->cell(reminderSlotsProvider);
        if (!*watched && arrived && context) {
            *watched = true;
            QObject::connect(&cell, &CellBase::changed, context.data(), arrived);
        }
        const auto* value = cell.get().value();
        return value ? *value : QSet<QString>{};
    };
}

GuideFeed containerGuideFeed(Container& container, QObject* context, std::function<void()> arrived) {
    Container* c = &container;
    GuideFeed s;
    s.categories = [c] { return readLiveCategories(*c); };
    s.channels = [c](QString categoryId) { return readLiveChannels(*c, std::move(categoryId)); };
    s.favourites = [c] { return readFavouriteChannels(*c); };
    s.recents = [c] { return latestRecentChannels(*c); };
    s.playable = [c](LiveChannel channel) -> QCoro::Task<std::optional<playback::Playable>> {
        // The captured pointer is read before the first wait, so the coroutine doesn't need the
        // function object after that.
        auto building = buildLivePlayable(*c, std::move(channel));
        co_return co_await std::move(building);
    };
    // One book for `schedule`, `glance` and `glanced`: this is how a full read stops a glance for
    // the same key and also answers `glanced`.
    auto book = std::make_shared<ScheduleBook>();
    s.schedule = bookedScheduleReader(container, context, arrived, book);
    QPointer<Container> cells(&container);
    QPointer<QObject> owner(context);
    s.glance = [cells, owner, book, arrived](QList<ScheduleKey> keys) {
        // Set before anything is asked, since waiting requests look at it. After keys A and B, a
        // glance with B and C makes a still waiting A unwanted, leaves B as it is and asks only
        // for C.
        book->wanted = std::set<ScheduleKey>(keys.cbegin(), keys.cend());
        if (!cells || !owner) return;
        for (const ScheduleKey& key : std::as_const(keys)) {
            if (book->watched.contains(key) || book->came.contains(key) || book->asking.contains(key)) continue;
            // Marked before the call below, because the coroutine starts at once and may finish
            // without waiting. Marked afterwards, the key would never be erased and the row never
            // asked again.
            book->asking.insert(key);
            auto unwanted = [book, owner, key] { return !owner || !book->wanted.contains(key); };
            // Everything is passed as a parameter instead of captured: parameters are kept in the
            // coroutine's frame, while captures would go with this temporary lambda at the end of
            // the statement.
            [](QPointer<QObject> owner, std::shared_ptr<ScheduleBook> book, ScheduleKey key,
               std::function<void()> arrived, QCoro::Task<std::optional<QList<EpgProgramme>>> asking) -> QCoro::Task<> {
                std::optional<QList<EpgProgramme>> came = co_await std::move(asking);
                book->asking.erase(key);
                // Dropped unsent: asked again when the row comes near once more.
                if (!came) co_return;
                book->came.insert_or_assign(key, std::move(*came));
                // On the next turn: the guide may be asking from inside its own change.
                if (owner && arrived) Clock::instance().callLater(0, owner.data(), arrived);
            }(owner, book, key, arrived, glanceSchedule(cells, key, std::move(unwanted)));
        }
    };
    // Looks only in the book and touches no cell, so asking for a row here can't start a request.
    s.glanced = [book](ScheduleKey key) -> std::optional<QList<EpgProgramme>> {
        const auto it = book->came.find(key);
        return it != book->came.end() ? std::optional(it->second) : std::nullopt;
    };
    s.reminderSlots = watchedReminderSlotsReader(container, context, std::move(arrived));
    return s;
}

void relabelGuideSource(GuideSource& source) {
    // Any category id that is set, even an empty one, marks a category, whose label must stay.
    if (source.categoryId) return;
    source.label = i18n::trKey(source.favourites ? u"my_favourites"_s
                               : source.recents  ? u"recently_watched"_s
                                                 : u"guide_all_channels"_s);
}

QList<GuideSource> guideSourcesOf(const QList<Category>& categories) {
    QList<GuideSource> sources{{}, {.favourites = true}, {.recents = true}};
    for (GuideSource& s : sources) relabelGuideSource(s);
    sources.reserve(categories.size() + 3);
    for (const auto& c : categories) sources.append({.label = c.categoryName(), .categoryId = c.categoryId()});
    return sources;
}

// Both arguments are taken by value, so they live in the coroutine's frame and stay valid while it
// waits, even if the caller's source changes.
QCoro::Task<QList<LiveChannel>> channelsOfSource(GuideFeed feed, GuideSource source) {
    if (source.favourites) {
        auto reading = feed.favourites();
        auto channels = co_await std::move(reading);
        co_return channels;
    }
    if (source.recents) co_return feed.recents().value_or(QList<LiveChannel>{});
    // The "all channels" source has no category id, which becomes the empty string that stands for
    // every channel.
    auto reading = feed.channels(source.categoryId.value_or(QString()));
    auto channels = co_await std::move(reading);
    co_return channels;
}

} // namespace tarvo::state

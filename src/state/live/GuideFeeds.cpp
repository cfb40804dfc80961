#include "state/live/GuideFeeds.h"

#include "state/playback/ContentActions.h"

#include "state/app/RepositoryCells.h"
#include "state/cells/Cell.h"
#include "state/guide/ReminderCells.h"
#include "state/live/LiveCells.h"
#include "state/live/RecentChannelCells.h"
#include "state/live/ScheduleCells.h"

#include <QCoroSignal>
#include <QHash>
#include <QPointer>

#include <memory>
#include <set>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace tarvo::state {

namespace {

template <typename CellT>
auto guideCellData(CellT& cell) -> QCoro::Task<std::decay_t<decltype(*cell.get().data)>> {
    QPointer<CellBase> alive(&cell);
    for (;;) {
        if (!alive) throw std::runtime_error("the cell went away");
        const auto& value = cell.get();
        if (value.hasData()) co_return *value.data;
        if (value.hasError()) throw std::runtime_error(value.error.toStdString());
        auto next = qCoro(alive.data(), &CellBase::changed);
        co_await std::move(next);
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
        if (!byStream.contains(all.at(i).streamId())) byStream.insert(all.at(i).streamId(), i);
    }
    QList<LiveChannel> favourites;
    for (const auto& row : rows) {
        const QString playlist = row.playlistId.trimmed();
        const QHash<QString, qsizetype>& index = playlist.isEmpty() ? byStream : byIdentity;
        const auto it = index.constFind(playlist.isEmpty() ? row.contentId : playlist + u'|' + row.contentId);
        if (it != index.constEnd()) favourites.append(all.at(*it));
    }
    co_return favourites;
}

std::optional<QList<LiveChannel>> latestRecentChannels(Container& container) {
    const auto* value = container.read(recentlyWatchedChannelsProvider).value();
    return value ? std::optional(*value) : std::nullopt;
}

std::function<std::optional<QList<EpgProgramme>>(ScheduleKey)> watchedScheduleReader(Container& container,
                                                                                     QObject* owner,
                                                                                     std::function<void()> arrived) {
    Container* c = &container;
    QPointer<QObject> context(owner);
    auto watched = std::make_shared<std::set<ScheduleKey>>();
    return [c, watched, context, arrived](ScheduleKey key) -> std::optional<QList<EpgProgramme>> {
        auto& cell = c->cell(channelFullScheduleProvider, key);
        if (!watched->contains(key) && arrived && context) {
            watched->insert(key);
            QObject::connect(&cell, &CellBase::changed, context.data(), arrived);
        }
        const auto* value = cell.get().value();
        return value ? std::optional(*value) : std::nullopt;
    };
}

std::function<QSet<QString>()> watchedReminderSlotsReader(Container& container, QObject* owner,
                                                          std::function<void()> arrived) {
    Container* c = &container;
    QPointer<QObject> context(owner);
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
        auto building = buildLivePlayable(*c, std::move(channel));
        co_return co_await std::move(building);
    };
    s.schedule = watchedScheduleReader(container, context, arrived);
    s.reminderSlots = watchedReminderSlotsReader(container, context, std::move(arrived));
    return s;
}

QList<GuideSource> guideSourcesOf(const QList<Category>& categories) {
    QList<GuideSource> sources{
        {.label = u"All Channels"_s},
        {.label = u"My Favourites"_s, .favourites = true},
        {.label = u"Recently Watched"_s, .recents = true},
    };
    sources.reserve(categories.size() + 3);
    for (const auto& c : categories) sources.append({.label = c.categoryName(), .categoryId = c.categoryId()});
    return sources;
}

QCoro::Task<QList<LiveChannel>> channelsOfSource(GuideFeed feed, GuideSource source) {
    if (source.favourites) {
        auto reading = feed.favourites();
        auto channels = co_await std::move(reading);
        co_return channels;
    }
    if (source.recents) co_return feed.recents().value_or(QList<LiveChannel>{});
    auto reading = feed.channels(source.categoryId.value_or(QString()));
    auto channels = co_await std::move(reading);
    co_return channels;
}

} // namespace tarvo::state

/*
 * Builds the hub's media groups and their members. Channels, films and series are turned into one
 * common item type, and members are filtered when adult content is not visible. The group list
 * then watches those filtered members to leave out groups known to be empty, so a group with
 * nothing but adult items disappears too. An empty optional stands for "not known yet" throughout,
 * as distinct from an empty list.
 */
#include "state/favourites/HubCells.h"

#include "data/domain/AdultContent.h"
#include "state/adult/AdultCells.h"
#include "state/groups/MediaGroupCells.h"
#include "state/live/LiveListSeams.h"
#include "state/vod/VodTabSeams.h"

using namespace Qt::StringLiterals;

namespace tarvo::state {

// The fields are filled by position, so a change to their order in HubGroupItem must be repeated
// in all three overloads. A channel brings its own adult flag, while films and series are judged
// by their name.
HubGroupItem hubGroupItemOf(const LiveChannel& channel) {
    return {channel.streamId(), channel.playlistId(), channel.name(),    channel.icon(),
            std::nullopt,       channel.categoryId(), channel.isAdult(), channel};
}

HubGroupItem hubGroupItemOf(const Movie& movie) {
    return {movie.streamId(),
            movie.playlistId(),
            movie.name(),
            movie.poster(),
            movie.year(),
            movie.categoryId(),
            isAdultItemTitle(movie.name()),
            movie};
}

HubGroupItem hubGroupItemOf(const Series& series) {
    return {series.seriesId(),
            series.playlistId(),
            series.name(),
            series.cover(),
            series.year(),
            series.categoryId(),
            isAdultItemTitle(series.name()),
            series};
}

QList<HubGroupItem> withoutAdultItems(const QList<HubGroupItem>& items, const QSet<QString>& adultIds) {
    QList<HubGroupItem> out;
    out.reserve(items.size());
    for (const auto& item : items) {
        // The title is tested again because a channel's flag may be unset although its name gives
        // it away.
        if (item.isAdult || isAdultItemTitle(item.title)) continue;
        if (item.categoryId && adultIds.contains(*item.categoryId)) continue;
        out.push_back(item);
    }
    return out;
}

// The result has no value until at least one kind has loaded; kinds without groups yet are passed
// over. A limit of 0 or less means no limit.
std::optional<std::vector<db::MediaGroup>> collectHubGroups(const std::vector<HubKindGroups>& kinds,
                                                            const KnownEmpty& knownEmpty, int limit) {
    std::optional<std::vector<db::MediaGroup>> out;
    for (const auto& kind : kinds) {
        if (!kind.groups) continue;
        if (!out) out.emplace();
        for (const auto& group : *kind.groups) {
            // Tested before knownEmpty, so no member list is asked for once the limit is reached.
            // With limit 2, channel groups a (empty), b, c and film group d give b and c, and d is
            // not examined.
            if (limit > 0 && int(out->size()) >= limit) return out;
            if (knownEmpty(group)) continue;
            out->push_back(group);
        }
    }
    return out;
}

namespace {

template <typename T>
std::optional<QList<HubGroupItem>> itemsOf(const AsyncValue<QList<T>>& value) {
    // A failed member list reads as empty, like a failed favourites list.
    if (value.hasError()) return QList<HubGroupItem>{};
    const auto* list = value.value();
    if (!list) return std::nullopt;
    QList<HubGroupItem> out;
    out.reserve(list->size());
    for (const auto& item : *list) out.push_back(hubGroupItemOf(item));
    return out;
}

std::optional<QList<HubGroupItem>> buildGroupItems(Ref& ref, const HubGroupKey& key) {
    std::optional<QList<HubGroupItem>> items;
    if (key.contentType == u"channel"_s) items = itemsOf(ref.watch(channelsInGroupProvider, key.id));
    else if (key.contentType == u"movie"_s) items = itemsOf(ref.watch(moviesInGroupProvider, key.id));
    else if (key.contentType == u"series"_s) items = itemsOf(ref.watch(seriesInGroupProvider, key.id));
    else return QList<HubGroupItem>{};
    if (!items) return std::nullopt;
    if (ref.watch(adultVisibilityProvider) == AdultVisibility::visible) return items;
    const auto& adultIds = ref.watch(adultCategoryIdsProvider);
    // If the adult categories cannot be read, the items are still filtered by flag and title.
    if (adultIds.hasError()) return withoutAdultItems(*items, {});
    const auto* ids = adultIds.value();
    // While the categories are loading the members are held back, so adult items do not appear
    // briefly before the filter is ready.
    if (!ids) return std::nullopt;
    return withoutAdultItems(*items, *ids);
}

std::optional<std::vector<db::MediaGroup>> buildHubGroups(Ref& ref, int limit) {
    std::vector<HubKindGroups> kinds;
    // This order is also the display order: channel groups come first and use up the limit before
    // films and series.
    for (const QString& kind : {u"channel"_s, u"movie"_s, u"series"_s}) {
        const auto& groups = ref.watch(mediaGroupsProvider, kind);
        HubKindGroups entry;
        if (const auto* list = groups.value()) entry.groups = *list;
        kinds.push_back(std::move(entry));
    }
    // Only the groups looked at are watched, so the rail's limit also bounds the member lists
    // followed.
    const KnownEmpty knownEmpty = [&ref](const db::MediaGroup& group) {
        const auto& items = ref.watch(hubGroupItemsProvider, HubGroupKey{group.contentType, group.id});
        // Members that are still loading do not count as empty, so their group stays listed until
        // its list proves empty.
        return items && items->isEmpty();
    };
    return collectHubGroups(kinds, knownEmpty, limit);
}

} // namespace

const Family<HubGroupKey, Provider<std::optional<QList<HubGroupItem>>>> hubGroupItemsProvider{
    "hubGroupItemsProvider",
    [](const HubGroupKey& key) { return [key](Ref& ref) { return buildGroupItems(ref, key); }; }};

const Family<int, Provider<std::optional<std::vector<db::MediaGroup>>>> hubGroupsProvider{
    "hubGroupsProvider", [](int limit) { return [limit](Ref& ref) { return buildHubGroups(ref, limit); }; }};

} // namespace tarvo::state

/*
 * Fetches another playlist's live channels and categories from its panel, narrows them by adult
 * and hidden content, and cuts them into the groups and rows of a channel list. The fetch runs in
 * a coroutine behind a provider keyed by playlist id; the other functions are plain functions that
 * build new lists and leave their input as it was. An empty category list carries meaning between
 * the steps: the fetch returns one when categories fail, and the adult filter then withholds the
 * channels.
 */
#include "MultiViewCatalogue.h"

#include "core/utils/Log.h"
#include "data/sources/XtreamApi.h"
#include "state/app/AppCells.h"
#include "state/app/ContentCells.h"

using namespace Qt::StringLiterals;

namespace tarvo::features::multiview {

// Both parameters are taken by value because the coroutine uses them after suspending, when a
// caller's references could be gone. A playlists cell without a value counts as an unknown
// playlist.
QCoro::Task<OtherCatalogue> buildOtherCatalogue(std::shared_ptr<state::Ref> ref, QString playlistId) {
    std::optional<db::Playlist> playlist;
    if (const auto* rows = ref->read(state::playlistsProvider).value()) {
        for (const db::Playlist& row : *rows)
            if (row.id == playlistId) playlist = row;
    }
    if (!playlist) co_return OtherCatalogue{};
    const auto access = ref->read(state::playlistAccessProvider);
    auto building = access->buildXtreamApi(*playlist);
    const std::unique_ptr<XtreamApi> api = co_await std::move(building);
    // The cell may be cancelled during a wait, so this is asked again after the stream fetch,
    // before the category request is spent on a result nobody wants.
    if (!api || ref->cancelled()) co_return OtherCatalogue{};
    OtherCatalogue out;
    try {
        auto listing = api->getLiveStreams();
        out.channels = co_await std::move(listing);
    } catch (...) {
        log::caught(u"multiview.catalogue.streams");
        co_return OtherCatalogue{};
    }
    if (ref->cancelled()) co_return OtherCatalogue{};
    // A failure here keeps the channels and leaves `categories` empty, unlike a failed stream
    // list, which gives up the whole result.
    try {
        auto listing = api->getLiveCategories();
        out.categories = co_await std::move(listing);
    } catch (...) {
        log::caught(u"multiview.catalogue.categories");
    }
    co_return out;
}

FilteredCatalogue adultSafeOtherCatalogue(const OtherCatalogue& catalogue, AdultVisibility visibility, bool strict) {
    if (visibility == AdultVisibility::visible) return {catalogue, false};
    // With 500 channels and no categories this gives nothing and asks for a new fetch; with
    // neither channels nor categories there is nothing to judge, so the empty result may stay
    // cached.
    if (catalogue.categories.isEmpty()) return {OtherCatalogue{}, !catalogue.channels.isEmpty()};
    QSet<QString> adultIds;
    for (const Category& c : catalogue.categories)
        if (isAdultCategoryName(c.categoryName())) adultIds.insert(c.categoryId());
    FilteredCatalogue out;
    for (LiveChannel& ch : filterAdultChannels(catalogue.channels, visibility, adultIds, strict)) {
        const auto category = ch.categoryId();
        // A channel in an adult category goes even if the filter above let it through. One without
        // a category rests on that filter alone.
        if (category && adultIds.contains(*category)) continue;
        out.catalogue.channels.append(std::move(ch));
    }
    out.catalogue.categories = filterAdultCategories(catalogue.categories, visibility);
    return out;
}

namespace {

// Either id is enough to hide the channel. A channel without a category is looked up under an
// empty category id.
bool hiddenChannel(const LiveChannel& channel, const QString& playlistId, const state::HiddenByPlaylist& channels,
                   const state::HiddenByPlaylist& categories) {
    return channels.hides(playlistId, channel.streamId()) ||
           categories.hides(playlistId, channel.categoryId().value_or(QString()));
}

} // namespace

// Channels and categories are judged separately, so a category can remain after its last channel
// is dropped; groupsFromCategories leaves such a category out.
OtherCatalogue hiddenSafeOtherCatalogue(const OtherCatalogue& catalogue, const QString& playlistId,
                                        const state::HiddenByPlaylist& hiddenChannels,
                                        const state::HiddenByPlaylist& hiddenCategories) {
    OtherCatalogue out;
    for (const LiveChannel& ch : catalogue.channels)
        if (!hiddenChannel(ch, playlistId, hiddenChannels, hiddenCategories)) out.channels.append(ch);
    for (const Category& c : catalogue.categories)
        if (!hiddenCategories.hides(playlistId, c.categoryId())) out.categories.append(c);
    return out;
}

QList<LiveChannel> dropHiddenOnOwnLine(const QList<LiveChannel>& channels, const QString& activePlaylistId,
                                       const state::HiddenByPlaylist& hiddenChannels,
                                       const state::HiddenByPlaylist& hiddenCategories) {
    QList<LiveChannel> out;
    for (const LiveChannel& ch : channels) {
        const QString owner = ch.playlistId().value_or(QString());
        // With "A" active, a channel marked "B" is judged by B's hidden sets, and one with a
        // missing or empty playlist id by A's.
        if (!hiddenChannel(ch, owner.isEmpty() ? activePlaylistId : owner, hiddenChannels, hiddenCategories))
            out.append(ch);
    }
    return out;
}

// Channels are sorted into categories in one pass, keeping their order, while the groups follow
// the order of the category list. With channels in categories 7, 7 and none, and categories 7 and
// 9, the result is "all_channels" with three and 7's group with two. Channels whose category is
// not listed appear just in the first group.
QList<ChannelGroup> groupsFromCategories(const OtherCatalogue& catalogue) {
    QList<ChannelGroup> groups{{u"all_channels"_s, u"list"_s, catalogue.channels}};
    QHash<QString, QList<LiveChannel>> byCategory;
    for (const LiveChannel& ch : catalogue.channels)
        if (const auto id = ch.categoryId(); id && !id->isEmpty()) byCategory[*id].append(ch);
    for (const Category& c : catalogue.categories) {
        const auto found = byCategory.constFind(c.categoryId());
        if (found != byCategory.constEnd() && !found->isEmpty())
            groups.append({c.categoryName(), u"folder_open"_s, *found});
    }
    return groups;
}

// The name is lower-cased but `search` is not, so a search passed as "News" would match nothing.
QList<LiveChannel> shownChannels(const QList<LiveChannel>& all, const ChannelGroup* group, const QString& search) {
    const QList<LiveChannel>& from = group ? group->channels : all;
    if (search.isEmpty()) return from;
    QList<LiveChannel> out;
    for (const LiveChannel& ch : from)
        if (ch.name().toLower().contains(search)) out.append(ch);
    return out;
}

} // namespace tarvo::features::multiview

namespace tarvo::features::multiview {

// Each playlist id gets its own cell. The inner function runs later than the outer one, so it
// holds a copy of the id.
const state::Family<QString, state::FutureProvider<OtherCatalogue>> otherPlaylistCatalogueProvider{
    "otherPlaylistCatalogueProvider", [](const QString& playlistId) {
        return
            [playlistId](std::shared_ptr<state::Ref> ref) { return buildOtherCatalogue(std::move(ref), playlistId); };
    }};

} // namespace tarvo::features::multiview

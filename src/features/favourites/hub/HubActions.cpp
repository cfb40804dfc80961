/*
 * Carries out what a hub card does when it is selected and what its options sheet offers. A
 * HubItem wraps one channel, film, series, recording or group, and its kind string steers the
 * icon, the sheet's rows and the ids handed to the repositories. primaryActionOf packs the select
 * action into a function that the sheet's own first row can run again through HubActionContext.
 * hubOptionRows lists the actions that fit an item, and runHubAct performs the chosen one and
 * reports whether the item left, changed or neither. The work runs in coroutines, so the screen
 * and container are held as QPointers and tested again after waits. Channel playback also passes
 * through the shared ZapClaim, which keeps a second start out while the first is being prepared.
 */
#include "features/favourites/hub/HubActions.h"

#include "core/i18n/LocaleController.h"
#include "core/utils/Clock.h"
#include "core/utils/Detached.h"
#include "data/domain/AdultContent.h"
#include "data/repositories/FavouritesRepository.h"
#include "data/repositories/MediaGroupsRepository.h"
#include "features/favourites/hub/HubKit.h"
#include "state/app/RepositoryCells.h"
#include "state/cells/SettledValue.h"
#include "state/favourites/FavouritesPagesSeam.h"
#include "state/favourites/HubSeams.h"
#include "state/groups/GroupDialogSeam.h"
#include "state/groups/MediaGroupCells.h"
#include "state/live/LiveSeams.h"
#include "state/playback/ContentActions.h"
#include "state/playback/OpenPlayer.h"
#include "state/vod/DetailSeams.h"
#include "state/vod/VodTabSeams.h"
#include "widgets/manage/ManageKit.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tarvo::features::favourites {

using playback::LiveZapContext;
using playback::Playable;
using playback::PlayKind;

// Both ends of the result are inclusive. With 100 channels and index 40 it is 15 to 65, 51
// positions; with 10 channels and index 3 it is cut to 0 to 9. An empty list gives none for every
// index, because no index is below a count of 0.
std::optional<std::pair<int, int>> zapWindow(int count, int index) {
    if (index < 0 || index >= count) return std::nullopt;
    return std::pair{std::max(index - kZapSide, 0), std::min(count, index + kZapSide + 1) - 1};
}

// Token 0 means that nobody holds the claim, and m_next starts at 1 so that no start is ever given
// 0. An expired claim is simply overwritten with a new token; the earlier holder is not stopped,
// it only loses its hold.
std::uint64_t ZapClaim::claim() {
    const qint64 now = Clock::instance().nowMs();
    // A claim taken at 5,000 ms refuses a start at 24,999 ms and gives way to one at 25,000 ms.
    if (m_token != 0 && now - m_claimedAtMs < kClaimMs) return 0;
    m_token = m_next++;
    m_claimedAtMs = now;
    return m_token;
}

// The token must match, so a start that ran past the time limit cannot free the claim of the one
// that replaced it. Token 0 is ignored.
void ZapClaim::release(std::uint64_t token) {
    if (token != 0 && m_token == token) m_token = 0;
}

const state::Provider<std::shared_ptr<ZapClaim>> zapClaimProvider{
    "zapClaimProvider", [](state::Ref&) { return std::make_shared<ZapClaim>(); }};

namespace {

// Ties the claim to the lifetime of the playback coroutine's frame. It shares ownership of the
// ZapClaim, so the release still has a valid object if the container goes away during a wait.
struct ClaimRelease {
    std::shared_ptr<ZapClaim> claim;
    std::uint64_t token;
    ~ClaimRelease() { claim->release(token); }
};

} // namespace

// Builds the play requests one after another, nearest 25 on either side, and opens the player on
// the chosen one with the rest as its zap list. Neighbours without a request are left out. The
// list is taken by value, so it stays unchanged while the coroutine waits.
QCoro::Task<> playFavouriteChannels(QPointer<QObject> context, QPointer<state::Container> container,
                                    QList<LiveChannel> channels, int index, std::function<void()> unplayable) {
    const auto window = zapWindow(int(channels.size()), index);
    if (!window || !container) co_return;
    const std::shared_ptr<ZapClaim> claim = container->read(zapClaimProvider);
    // The claim is taken only after the index and container checks and before the first wait, so a
    // bad index never occupies it and two quick presses cannot both get through.
    const std::uint64_t token = claim->claim();
    if (token == 0) co_return;
    // Every way out, a thrown one included, lets go of the claim.
    const ClaimRelease release{claim, token};
    // One cache serves the whole run: each build in the loop receives the same object instead of
    // starting with an empty one.
    auto logins = std::make_shared<state::LiveLoginCache>();
    QList<Playable> requests;
    QStringList keys;
    for (int i = window->first; i <= window->second; ++i) {
        // Each build can suspend, and the screen or container may be gone when it resumes, so both
        // are tested before the container is dereferenced again.
        if (!context || !container) co_return;
        const LiveChannel& channel = channels.at(i);
        auto building = state::buildLivePlayable(*container, channel, logins);
        const std::optional<Playable> playable = co_await std::move(building);
        // Skipping before both pushes keeps `requests` and `keys` the same length and in the same
        // order, which the lookup by key below relies on.
        if (!playable) continue;
        requests.push_back(*playable);
        keys.push_back(hubKey(channel.playlistId(), channel.streamId()));
    }
    if (!context || !container) co_return;
    // Skipped neighbours shift the positions, so the chosen channel is found again by its key.
    // With a window of 15 to 65 and index 40 it would sit at 25; if two channels before it had no
    // request, it sits at 23.
    const QString chosen = hubKey(channels.at(index).playlistId(), channels.at(index).streamId());
    const qsizetype at = keys.indexOf(chosen);
    // When the chosen channel itself has no request, nothing plays, even if its neighbours could:
    // the caller is told instead of another channel starting.
    if (at < 0) {
        if (unplayable) unplayable();
        co_return;
    }
    state::OpenPlayerOptions options;
    options.zap = LiveZapContext(requests, at, i18n::trKey(u"my_favourites"_s));
    // The claim is still held during this wait, so another start is refused until opening has
    // finished or the time limit has passed.
    auto opening = state::openPlayer(context, *container, requests.at(at), std::move(options));
    co_await std::move(opening);
}

// Opens without zap options and without taking the ZapClaim, which guards only the channel starts.
QCoro::Task<> playRecording(QPointer<QObject> context, QPointer<state::Container> container,
                            state::Recording recording) {
    if (!context || !container) co_return;
    // No content or playlist id: playing a recording writes no watch history.
    Playable playable({.url = recording.path, .title = recording.title, .kind = PlayKind::Vod});
    auto opening = state::openPlayer(context, *container, std::move(playable));
    co_await std::move(opening);
}

// These strings are more than labels: icon() and hubOptionRows compare against them, and the
// favourites and group calls pass them on as the content type. Changing one means changing every
// place that uses it. An item with nothing set gives an empty string, which hubOptionRows answers
// with no rows.
QString HubItem::kind() const {
    if (channel) return u"channel"_s;
    if (movie) return u"movie"_s;
    if (series) return u"series"_s;
    if (recording) return u"recording"_s;
    if (group) return u"group"_s;
    return {};
}

// Empty for recordings and groups. The favourites and group membership actions stop earlier for
// those, since playlistId() is none for the same two kinds.
QString HubItem::contentId() const {
    if (channel) return channel->streamId();
    if (movie) return movie->streamId();
    if (series) return series->seriesId();
    return {};
}

std::optional<QString> HubItem::playlistId() const {
    if (channel) return channel->playlistId();
    if (movie) return movie->playlistId();
    if (series) return series->playlistId();
    return std::nullopt;
}

std::optional<QString> HubItem::categoryId() const {
    if (channel) return channel->categoryId();
    if (movie) return movie->categoryId();
    if (series) return series->categoryId();
    return std::nullopt;
}

// A recording gives none here because its title lives in its own field; shownTitle() reads it from
// there.
std::optional<QString> HubItem::name() const {
    if (channel) return channel->name();
    if (movie) return movie->name();
    if (series) return series->name();
    if (group) return group->name;
    return std::nullopt;
}

std::optional<QString> HubItem::image() const {
    if (channel) return channel->icon();
    if (movie) return movie->poster();
    if (series) return series->cover();
    return std::nullopt;
}

// A catalogue item or group without a name still goes through favouriteTitle, which gets the kind
// along with the missing name.
QString HubItem::shownTitle() const {
    if (recording && !channel && !movie && !series) return recordingTitle(recording->title);
    return favouriteTitle(kind(), name());
}

QString HubItem::icon() const {
    const QString k = kind();
    if (k == u"channel"_s) return u"live_tv"_s;
    if (k == u"movie"_s) return u"movie"_s;
    if (k == u"series"_s) return u"tv"_s;
    if (k == u"recording"_s) return u"fiber_manual_record"_s;
    if (k == u"group"_s) return u"collections_bookmark"_s;
    return {};
}

// The order of the pushes is the order in the sheet. A favourite channel with a playlist id,
// opened outside a group, gets play, remove from favourites, add to group and more options. A kept
// recording gets play, unkeep, delete and recordings.
std::vector<HubOptionRow> hubOptionRows(const HubItem& item, std::optional<bool> favourite, bool kept, bool inGroup) {
    const QString kind = item.kind();
    if (kind.isEmpty()) return {};
    const bool catalogue = kind == u"channel"_s || kind == u"movie"_s || kind == u"series"_s;
    // Favourites and group members are addressed by playlist id as well as content id, so without
    // one the actions behind these rows would return without doing anything.
    const bool hasPlaylist = catalogue && !item.playlistId().value_or(QString()).isEmpty();
    std::vector<HubOptionRow> rows;
    if (kind == u"channel"_s || kind == u"recording"_s) rows.push_back({u"play_arrow"_s, u"play"_s, HubAct::primary});
    else rows.push_back({u"open_in_new"_s, u"open"_s, HubAct::primary});
    // The outer test asks whether the favourite state is known, the inner one what it is. While it
    // is unknown neither row appears, so the sheet never offers the wrong one of the two.
    if (hasPlaylist && favourite) {
        if (*favourite) rows.push_back({u"heart_broken"_s, u"remove_from_favourites"_s, HubAct::removeFav});
        else rows.push_back({u"favorite_border"_s, u"add_to_favourites"_s, HubAct::addFav});
    }
    if (hasPlaylist) rows.push_back({u"bookmark_add"_s, u"add_to_group"_s, HubAct::groups});
    if (catalogue && inGroup) rows.push_back({u"bookmark_remove"_s, u"remove_from_group"_s, HubAct::removeFromGroup});
    if (kind == u"channel"_s) rows.push_back({u"more_horiz"_s, u"more_options"_s, HubAct::moreChannel});
    if (kind == u"recording"_s) {
        if (kept) rows.push_back({u"lock_open"_s, u"unkeep_recording"_s, HubAct::unkeep});
        else rows.push_back({u"lock"_s, u"keep_recording"_s, HubAct::keep});
        rows.push_back({u"delete"_s, u"delete"_s, HubAct::deleteRecording, true});
        rows.push_back({u"video_library"_s, u"recordings"_s, HubAct::allRecordings});
    }
    if (kind == u"group"_s) {
        rows.push_back({u"edit_note"_s, u"edit_items"_s, HubAct::editItems});
        rows.push_back({u"drive_file_rename_outline"_s, u"rename"_s, HubAct::rename});
        rows.push_back({u"delete"_s, u"delete"_s, HubAct::deleteGroup, true});
    }
    return rows;
}

namespace {

QString tr(const QString& key) { return i18n::trKey(key); }

// The item is adult by its own flag (channels), by a category the active playlist files as adult,
// or by its name.
bool isAdultItem(state::Container& container, const HubItem& item) {
    if (item.channel && item.channel->isAdult()) return true;
    if (state::isAdultCategory(container, item.categoryId())) return true;
    return isAdultItemTitle(item.name().value_or(QString()));
}

std::optional<QString> yearOf(const HubItem& item) {
    if (item.movie) return item.movie->year();
    if (item.series) return item.series->year();
    return std::nullopt;
}

// True means the item is a favourite afterwards, also when it already was one. The container is
// used only before the first wait; from there on the coroutine works with the repository it has
// read.
QCoro::Task<bool> addToFavourites(state::Container& container, HubItem item) {
    const QString playlist = item.playlistId().value_or(QString());
    if (playlist.isEmpty()) co_return false;
    const bool adult = isAdultItem(container, item);
    auto repo = container.read(state::favouritesRepositoryProvider);
    auto asking = repo->isFavourite(item.contentId(), item.kind(), playlist);
    const bool already = co_await std::move(asking);
    // An existing favourite keeps its row as it is.
    if (!already) {
        // The values are matched by position, so their order must follow the fields of
        // FavouriteItem. A missing name is stored as an empty string, and only films bring a
        // container extension.
        FavouriteItem row{item.kind(),
                          item.contentId(),
                          playlist,
                          adult,
                          item.name().value_or(QString()),
                          item.image(),
                          yearOf(item),
                          item.movie ? item.movie->containerExtension() : std::nullopt,
                          item.categoryId()};
        auto adding = repo->add(std::move(row));
        co_await std::move(adding);
    }
    co_return true;
}

// False when there is no playlist id or the question is declined; nothing is removed in either
// case.
QCoro::Task<bool> removeFromFavourites(state::Container& container, HubItem item) {
    const QString playlist = item.playlistId().value_or(QString());
    if (playlist.isEmpty()) co_return false;
    auto asking = ui::askManageConfirm(tr(u"remove_from_favourites_q"_s), item.shownTitle(), tr(u"remove"_s), false);
    if (!co_await std::move(asking)) co_return false;
    auto repo = container.read(state::favouritesRepositoryProvider);
    auto removing = repo->remove(item.contentId(), item.kind(), playlist);
    co_await std::move(removing);
    co_return true;
}

QCoro::Task<bool> removeFromGroup(QPointer<QObject> context, QPointer<state::Container> container, HubItem item,
                                  QString groupId) {
    const QString playlist = item.playlistId().value_or(QString());
    if (playlist.isEmpty() || !container) co_return false;
    // The group's name only words the question: after 2 s, or on an error, it is asked without.
    auto reading = state::settledValue(container, state::SettleBound{2000}, state::mediaGroupsProvider, item.kind());
    const std::optional<std::vector<db::MediaGroup>> groups = co_await std::move(reading);
    if (!context || !container) co_return false;
    QString groupName;
    // A reading that timed out or failed counts as an empty list, so the name stays empty and the
    // question shows the item's title alone.
    for (const auto& group : groups.value_or(std::vector<db::MediaGroup>{}))
        if (group.id == groupId) groupName = group.name;
    QString message = item.shownTitle();
    if (!groupName.isEmpty()) message += u"\n\n"_s + groupName;
    auto asking = ui::askManageConfirm(tr(u"remove_from_group"_s), message, tr(u"remove"_s), false);
    // The question can stay open for long, so the container is tested again before the repository
    // is read from it.
    if (!co_await std::move(asking) || !container) co_return false;
    auto repo = container->read(state::mediaGroupsRepositoryProvider);
    auto removing = repo->removeMember(groupId, item.contentId(), playlist);
    co_await std::move(removing);
    co_return true;
}

// The live channel's own sheet over the screen; a row whose page is not there yet leaves a notice
// for the screen's snack bar.
QCoro::Task<> openChannelMenu(QPointer<QObject> context, state::OpenChannelMenu open, LiveChannel channel) {
    auto opening = open(std::move(channel));
    const QString notice = co_await std::move(opening);
    // The signal is looked up by its name at run time. A screen used as context needs a "snack"
    // that takes one QString, and renaming it there would still compile while the notice no longer
    // arrived.
    if (context && !notice.isEmpty()) QMetaObject::invokeMethod(context, "snack", Q_ARG(QString, notice));
}

// Gathers everything the add-to-group dialog needs into one value, so the dialog does not depend
// on the card or its row. Year is filled for films and series, the container extension for films
// only.
state::GroupItemRef groupItemRefOf(state::Container& container, const HubItem& item) {
    state::GroupItemRef ref;
    ref.contentType = item.kind();
    ref.contentId = item.contentId();
    ref.playlistId = item.playlistId();
    ref.name = item.name().value_or(QString());
    ref.poster = item.image();
    ref.year = yearOf(item);
    ref.containerExtension = item.movie ? item.movie->containerExtension() : std::nullopt;
    ref.categoryId = item.categoryId();
    ref.isAdult = isAdultItem(container, item);
    return ref;
}

} // namespace

// The outcome tells the opening screen how to treat the card: `removed` when the item has left the
// list it was shown in, `changed` when it stays but may look different, `none` when there is
// nothing to update. A declined question ends in `none`.
QCoro::Task<HubOptionOutcome> runHubAct(HubActionContext ctx, HubItem item, HubAct act) {
    if (!ctx.container) co_return HubOptionOutcome::none;
    state::Container& container = *ctx.container;
    switch (act) {
    case HubAct::primary: {
        // primaryActionOf returns an empty function for a group, and calling an empty
        // std::function throws, hence the test.
        if (ctx.onPrimary) {
            auto running = ctx.onPrimary();
            co_await std::move(running);
        }
        co_return HubOptionOutcome::none;
    }
    case HubAct::addFav: {
        auto adding = addToFavourites(container, item);
        co_return co_await std::move(adding) ? HubOptionOutcome::changed : HubOptionOutcome::none;
    }
    case HubAct::removeFav: {
        auto removing = removeFromFavourites(container, item);
        if (!co_await std::move(removing)) co_return HubOptionOutcome::none;
        // On a group's page the item remains a member of the group after losing its favourite
        // mark, so its card stays. In the favourites lists the same action takes the card away.
        co_return ctx.inGroupId ? HubOptionOutcome::changed : HubOptionOutcome::removed;
    }
    case HubAct::groups: {
        if (item.playlistId().value_or(QString()).isEmpty()) co_return HubOptionOutcome::none;
        auto opening = container.read(state::openAddToGroupProvider)(groupItemRefOf(container, item));
        // The dialog is not waited for, so `changed` is returned whether or not a group is picked
        // in it.
        runDetached(std::move(opening), u"hub add to group"_s);
        co_return HubOptionOutcome::changed;
    }
    case HubAct::removeFromGroup: {
        if (!ctx.inGroupId) co_return HubOptionOutcome::none;
        auto removing = removeFromGroup(ctx.context, ctx.container, item, *ctx.inGroupId);
        co_return co_await std::move(removing) ? HubOptionOutcome::removed : HubOptionOutcome::none;
    }
    case HubAct::moreChannel:
        // The channel's sheet runs on its own while this action ends at once. openChannelMenu
        // takes all its arguments by value, so it does not need this coroutine's frame to survive.
        if (item.channel)
            runDetached(openChannelMenu(ctx.context, container.read(state::openChannelMenuProvider), *item.channel),
                        u"hub channel menu"_s);
        co_return HubOptionOutcome::none;
    case HubAct::keep:
    // Both acts share this branch; the comparison with `keep` turns the chosen act into the true
    // or false that is written.
    case HubAct::unkeep: {
        if (!item.recording) co_return HubOptionOutcome::none;
        auto setting =
            container.read(state::recordingActionsProvider).setKept(item.recording->path, act == HubAct::keep);
        co_await std::move(setting);
        // Invalidated only after the write has finished, since a reading started earlier could
        // bring back the old mark. The container is reached through the QPointer again because it
        // may have gone during the wait.
        if (ctx.container) {
            ctx.container->invalidate(state::keptRecordingsProvider);
            ctx.container->invalidate(state::recordingsProvider);
        }
        co_return HubOptionOutcome::changed;
    }
    case HubAct::deleteRecording: {
        if (!item.recording) co_return HubOptionOutcome::none;
        auto asking = ui::askManageConfirm(tr(u"delete_recording"_s), recordingTitle(item.recording->title),
                                           tr(u"delete"_s), false);
        // Nothing is deleted without a yes, and the container must have outlived the question.
        if (!co_await std::move(asking) || !ctx.container) co_return HubOptionOutcome::none;
        auto removing = ctx.container->read(state::recordingActionsProvider).remove(item.recording->path);
        co_await std::move(removing);
        if (ctx.container) ctx.container->invalidate(state::recordingsProvider);
        co_return HubOptionOutcome::removed;
    }
    case HubAct::allRecordings:
        (void)container.read(state::favouritesPagesProvider).openRecordings();
        co_return HubOptionOutcome::none;
    case HubAct::editItems: {
        if (!item.group) co_return HubOptionOutcome::none;
        auto editing = container.read(state::favouritesPagesProvider)
                           .manageList(item.group->contentType, item.group->id, item.group->name);
        // Waits until the manage page's task ends and then reports `changed` without asking
        // whether anything was edited.
        co_await std::move(editing);
        co_return HubOptionOutcome::changed;
    }
    case HubAct::rename: {
        if (!item.group) co_return HubOptionOutcome::none;
        auto renaming = container.read(state::mediaGroupDialogsProvider).rename(*item.group);
        co_return co_await std::move(renaming) ? HubOptionOutcome::changed : HubOptionOutcome::none;
    }
    case HubAct::deleteGroup: {
        if (!item.group) co_return HubOptionOutcome::none;
        auto removing = container.read(state::mediaGroupDialogsProvider).remove(*item.group);
        co_return co_await std::move(removing) ? HubOptionOutcome::removed : HubOptionOutcome::none;
    }
    }
    // Every case above returns by itself; this line covers a value outside the listed enumerators.
    co_return HubOptionOutcome::none;
}

// The returned function owns copies of what it needs, so `item` may be gone by the time it is
// called. `channels` and `source` matter only for a channel, where `source` is the index into that
// list. A group yields an empty function, which callers must test before calling.
std::function<QCoro::Task<>()> primaryActionOf(QPointer<QObject> context, QPointer<state::Container> container,
                                               const HubItem& item, QList<LiveChannel> channels, int source) {
    if (item.channel) {
        // This lambda is not a coroutine itself: it hands copies of its captures to one that keeps
        // them in its own frame. Written as a coroutine, it would lose its captures if the
        // function object were destroyed during playback's waits.
        return [context, container, channels = std::move(channels), source] {
            return playFavouriteChannels(context, container, channels, source, [context] {
                if (context)
                    QMetaObject::invokeMethod(context, "snack", Q_ARG(QString, i18n::trKey(u"unable_to_play"_s)));
            });
        };
    }
    if (item.movie) {
        const Movie movie = *item.movie;
        return [container, movie] { return state::detail::openMovieDetailOf(container, movie); };
    }
    if (item.series) {
        const Series series = *item.series;
        return [container, series] { return state::detail::openSeriesDetailOf(container, series); };
    }
    if (item.recording) {
        const state::Recording recording = *item.recording;
        return [context, container, recording] { return playRecording(context, container, recording); };
    }
    return {};
}

} // namespace tarvo::features::favourites

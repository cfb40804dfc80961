/*
 * Streams stored media groups and their members out of the database into cells, and narrows a
 * group's members to what the viewer may see. The groups and members providers keep live database
 * watches, and the list and count providers build on the members stream, so a stored change
 * reaches them without being asked for. The hidden lists, the adult state and the playlists are
 * read through the Ref during a build, which makes them inputs of the result too. Channels come as
 * a synchronous list value, movies and series as futures that wait for members. The tile count
 * runs through a looser filter than the lists.
 */
#include "state/groups/MediaGroupCells.h"

#include "core/Artwork.h"
#include "core/utils/Log.h"
#include "data/repositories/MediaGroupsRepository.h"
#include "data/repositories/SavedItemSnapshot.h"
#include "state/adult/AdultCells.h"
#include "state/app/AppCells.h"
#include "state/app/RepositoryCells.h"
#include "state/hidden/HiddenKeys.h"
#include "state/live/LiveListSeams.h"
#include "state/vod/VodTabSeams.h"

using namespace Qt::StringLiterals;

namespace tarvo::state {

namespace {

using GroupsWatch = db::AppDatabase::Watch<std::vector<db::MediaGroup>>;
using MembersWatch = db::AppDatabase::Watch<std::vector<db::MediaGroupMember>>;

// Opening the groups watch has to be awaited, so this runs as a coroutine and ties the watch to
// its build through life. The arguments are taken by value because they must outlast the
// suspension; the caller's Ref is not used here for the same reason.
QCoro::Task<> listenToGroups(std::shared_ptr<BuildLife> life, std::shared_ptr<MediaGroupsRepository> groups,
                             QString contentType, std::optional<QString> profileId,
                             StreamSink<std::vector<db::MediaGroup>> sink) {
    try {
        auto opening = groups->watchGroups(contentType, std::move(profileId),
                                           [sink](const std::vector<db::MediaGroup>& rows) { sink.push(rows); });
        GroupsWatch opened = co_await opening;
        // The build may have ended while the watch was opening. Leaving here drops the local watch
        // with the coroutine instead of connecting it to the sink of a finished build.
        if (!life->alive()) co_return;
        // The end callback below captures this shared pointer, and that is what keeps the watch
        // open after the coroutine returns.
        auto watch = std::make_shared<GroupsWatch>(std::move(opened));
        QObject::connect(watch->get(), &db::WatchQueryBase::failed, [sink](const QString& m) { sink.fail(m); });
        life->onEnd([watch] { watch->reset(); });
    } catch (...) {
        // buildMediaGroups does not await this task, so an exception has to become the stream's
        // error here or no listener would learn of it.
        log::caught(u"mediaGroups");
        sink.fail(QStringLiteral("media groups unavailable"));
    }
}

// watchMembers hands its watch back directly, so no coroutine is needed and the Ref closes the
// watch on dispose. The repository is watched outside the try: a failure there leaves as an
// exception, not through the sink.
void buildGroupMembers(Ref& ref, const QString& groupId, StreamSink<std::vector<db::MediaGroupMember>> sink) {
    auto groups = ref.watch(mediaGroupsRepositoryProvider);
    try {
        auto watch = std::make_shared<MembersWatch>(
            groups->watchMembers(groupId, [sink](const std::vector<db::MediaGroupMember>& rows) { sink.push(rows); }));
        QObject::connect(watch->get(), &db::WatchQueryBase::failed, [sink](const QString& m) { sink.fail(m); });
        ref.onDispose([watch] { watch->reset(); });
    } catch (...) {
        log::caught(u"groupMembers");
        sink.fail(QStringLiteral("group members unavailable"));
    }
}

// An empty set means either that there are no playlists or that none have loaded. Both filters
// below read it as no restriction, so members do not vanish while the playlists are loading.
QSet<QString> groupPlaylistIdsOf(const AsyncValue<std::vector<db::Playlist>>& playlists) {
    QSet<QString> ids;
    if (const auto* list = playlists.value())
        for (const auto& p : *list) ids.insert(p.id);
    return ids;
}

// One group's members as the viewer may see them, judged with the current hidden lists, adult
// state and playlists; none while the members have not arrived.
const std::vector<db::MediaGroupMember>* storedMembers(Ref& ref, const QString& groupId) {
    const auto& value = ref.watch(groupMembersProvider, groupId);
    if (value.data) return &*value.data; // a reload keeps the last list shown
    return nullptr;
}

// Collects the viewer's state and hands it to visibleGroupMembers, which sees plain values and one
// callback. Watching the cells here makes the calling provider depend on them.
std::vector<db::MediaGroupMember> shownMembers(Ref& ref, const std::vector<db::MediaGroupMember>& members,
                                               const QString& contentType) {
    // Any state other than visible hides adult members, so a doubtful state errs towards hiding.
    const bool adultHidden = ref.watch(adultVisibilityProvider) != AdultVisibility::visible;
    const QSet<QString> known = ref.select(playlistsProvider, groupPlaylistIdsOf);
    const ViewerHidden hidden = viewerHiddenFor(ref, contentType);
    // Remembers each playlist's adult ids for this one pass, so fifty members of one playlist cost
    // one lookup. The callback runs only while adult content is hidden, and only during the call
    // below, so the locals it captures by reference outlive it.
    QHash<QString, QSet<QString>> adultIds;
    return visibleGroupMembers(members, adultHidden, known, hidden, [&ref, &adultIds](const QString& playlistId) {
        auto it = adultIds.find(playlistId);
        if (it == adultIds.end()) it = adultIds.insert(playlistId, knownAdultIdsFor(ref, playlistId));
        return *it;
    });
}

// Serves both the movie and the series futures. The shared Ref is held across the wait for the
// members, because shownMembers goes on watching cells through it afterwards.
template <typename T>
QCoro::Task<QList<T>> buildTitlesInGroup(std::shared_ptr<Ref> ref, QString groupId) {
    auto waiting = awaitData(ref, groupMembersProvider, groupId);
    const std::vector<db::MediaGroupMember> members = co_await std::move(waiting);
    const bool films = std::is_same_v<T, Movie>;
    QList<T> out;
    for (const auto& m : shownMembers(*ref, members, films ? u"movie"_s : u"series"_s)) {
        if constexpr (std::is_same_v<T, Movie>) out.push_back(groupMovieOf(m));
        else out.push_back(groupSeriesOf(m));
    }
    // Only movies take this last step, which is given each movie's name; series leave as the
    // member filter left them.
    if constexpr (std::is_same_v<T, Movie>) out = hideHighResVod(out, [](const Movie& m) { return m.name(); });
    co_return out;
}

} // namespace

void buildMediaGroups(Ref& ref, const QString& contentType, StreamSink<std::vector<db::MediaGroup>> sink) {
    // Made again when the current profile changes; the groups are read for the profile the
    // settings row names, the one the repository writes them for, so what a screen adds is what
    // it lists.
    (void)ref.select(currentProfileProvider, currentProfileIdOf);
    // The task is started but not awaited. It carries on after this build returns and reports only
    // through the sink.
    listenToGroups(BuildLife::of(ref), ref.watch(mediaGroupsRepositoryProvider), contentType, std::nullopt,
                   std::move(sink));
}

// Watches just the lists of the given type, so a change to the hidden movie categories does not
// touch a channel group. For an empty or unknown type both fields stay as default-constructed.
ViewerHidden viewerHiddenFor(Ref& ref, const QString& contentType) {
    ViewerHidden out;
    if (contentType == u"channel"_s) {
        out.categories = ref.watch(hiddenByPlaylistProvider, kHiddenLiveCategories);
        out.items = ref.watch(hiddenByPlaylistProvider, kHiddenChannels);
    } else if (contentType == u"movie"_s) {
        out.categories = ref.watch(hiddenByPlaylistProvider, kHiddenVodCategories);
    } else if (contentType == u"series"_s) {
        out.categories = ref.watch(hiddenByPlaylistProvider, kHiddenSeriesCategories);
    }
    return out;
}

// Drops a member at the first test it fails and keeps the stored order of the rest. With known
// playlists A and B a member of C is dropped, but with an empty known set it passes that test.
std::vector<db::MediaGroupMember> visibleGroupMembers(const std::vector<db::MediaGroupMember>& members,
                                                      bool adultHidden, const QSet<QString>& knownPlaylists,
                                                      const ViewerHidden& hidden, const MemberAdultIdsOf& adultIdsOf) {
    std::vector<db::MediaGroupMember> out;
    out.reserve(members.size());
    for (const auto& m : members) {
        if (!m.title || m.title->isEmpty()) continue;
        if (!knownPlaylists.isEmpty() && !knownPlaylists.contains(m.playlistId)) continue;
        if (adultHidden) {
            const QSet<QString> none;
            // adultIdsOf may be an empty function; the row is then judged with no adult ids, by
            // its other fields alone.
            if (isAdultRow(adultIdsOf ? adultIdsOf(m.playlistId) : none, m.categoryId, m.isAdult, m.title)) continue;
        }
        if (hidden.items.hides(m.playlistId, m.contentId)) continue;
        if (hidden.categories.hides(m.playlistId, m.categoryId.value_or(QString()))) continue;
        out.push_back(m);
    }
    return out;
}

// Watches the kinds one after another and stops at the first that holds the id: a channel group
// depends on the channel groups alone, a movie group on channels and movies. A kind skipped while
// loading is still watched, so the answer is worked out again when its groups arrive.
QString groupKindOf(Ref& ref, const QString& groupId) {
    for (const QString& kind : {u"channel"_s, u"movie"_s, u"series"_s}) {
        const auto* groups = ref.watch(mediaGroupsProvider, kind).value();
        if (!groups) continue; // loading or failed: skipped
        for (const auto& g : *groups)
            if (g.id == groupId) return kind;
    }
    return {};
}

// The playlist and hidden tests must stay the same as in visibleGroupMembers, while the title and
// adult tests are left out on purpose. Of 10 otherwise visible members with 2 adult and 1
// untitled, the tile says 10 and a viewer without adult content is shown 7.
int countedGroupMembers(const std::vector<db::MediaGroupMember>& members, const QSet<QString>& knownPlaylists,
                        const ViewerHidden& hidden) {
    int n = 0;
    for (const auto& m : members) {
        if (!knownPlaylists.isEmpty() && !knownPlaylists.contains(m.playlistId)) continue;
        if (hidden.items.hides(m.playlistId, m.contentId)) continue;
        if (hidden.categories.hides(m.playlistId, m.categoryId.value_or(QString()))) continue;
        ++n;
    }
    return n;
}

LiveChannel groupChannelOf(const db::MediaGroupMember& member) { return snapshotChannel(member); }

Movie groupMovieOf(const db::MediaGroupMember& member) { return snapshotMovie(member); }

Series groupSeriesOf(const db::MediaGroupMember& member) { return snapshotSeries(member); }

} // namespace tarvo::state

namespace tarvo::state {

const Family<QString, StreamProvider<std::vector<db::MediaGroup>>> mediaGroupsProvider{
    "mediaGroupsProvider", [](const QString& contentType) {
        return [contentType](Ref& ref, StreamSink<std::vector<db::MediaGroup>> sink) {
            buildMediaGroups(ref, contentType, std::move(sink));
        };
    }};

const Family<QString, StreamProvider<std::vector<db::MediaGroupMember>>> groupMembersProvider{
    "groupMembersProvider", [](const QString& groupId) {
        return [groupId](Ref& ref, StreamSink<std::vector<db::MediaGroupMember>> sink) {
            buildGroupMembers(ref, groupId, std::move(sink));
        };
    }};

const Family<QString, Provider<ChannelListValue>> channelsInGroupProvider{
    "channelsInGroupProvider", [](const QString& groupId) {
        return [groupId](Ref& ref) -> ChannelListValue {
            const auto& value = ref.watch(groupMembersProvider, groupId);
            const auto* members = storedMembers(ref, groupId);
            // Without members a failure is passed on, and the default value stands for still
            // loading. Once members are held the error is not looked at, so an old list wins over
            // a later failure.
            if (!members) return value.hasError() ? ChannelListValue::ofError(value.error) : ChannelListValue{};
            QList<LiveChannel> out;
            for (const auto& m : shownMembers(ref, *members, u"channel"_s)) out.push_back(groupChannelOf(m));
            return ChannelListValue::ofData(std::move(out));
        };
    }};

const Family<QString, Provider<std::optional<int>>> groupMemberCountProvider{
    "groupMemberCountProvider", [](const QString& groupId) {
        return [groupId](Ref& ref) -> std::optional<int> {
            const auto* members = storedMembers(ref, groupId);
            // None lets a tile tell members that have not arrived from an empty group, which
            // counts 0.
            if (!members) return std::nullopt;
            const QSet<QString> known = ref.select(playlistsProvider, groupPlaylistIdsOf);
            // The id does not tell the group's kind, so it is looked up first. While no loaded
            // kind holds the group, the kind is empty and no hidden list is watched; the count may
            // then drop once the groups load.
            return countedGroupMembers(*members, known, viewerHiddenFor(ref, groupKindOf(ref, groupId)));
        };
    }};

const Family<QString, FutureProvider<QList<Movie>>> moviesInGroupProvider{
    "moviesInGroupProvider", [](const QString& groupId) {
        return [groupId](std::shared_ptr<Ref> ref) { return buildTitlesInGroup<Movie>(std::move(ref), groupId); };
    }};

const Family<QString, FutureProvider<QList<Series>>> seriesInGroupProvider{
    "seriesInGroupProvider", [](const QString& groupId) {
        return [groupId](std::shared_ptr<Ref> ref) { return buildTitlesInGroup<Series>(std::move(ref), groupId); };
    }};

} // namespace tarvo::state

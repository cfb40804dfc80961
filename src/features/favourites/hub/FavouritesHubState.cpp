/*
 * Gathers favourites, recordings, groups and reminders into the hub's rails and the rows of the
 * selected tab. Changes in the followed cells queue `refresh`, which rereads everything, keeps the
 * full lists as members and builds the shorter rails from them. Card actions come back as a rail
 * name and a source index, which `itemAt` resolves against those full lists, so both must come
 * from the same refresh. Logo and guide requests take a separate path through
 * `onFavouriteChannels`, which does nothing until `begin` has run.
 */
#include "features/favourites/hub/FavouritesHubState.h"

#include "features/favourites/hub/HubOptionsSheet.h"

#include "core/DeviceFacts.h"
#include "core/i18n/LocaleController.h"
#include "core/utils/Detached.h"
#include "state/app/AppCells.h"
#include "state/app/UiContext.h"
#include "state/favourites/FavouritesPagesSeam.h"
#include "state/favourites/HubCells.h"
#include "state/favourites/HubSeams.h"
#include "state/guide/ReminderCells.h"
#include "state/live/LiveListSeams.h"
#include "state/logos/ChannelLogoCache.h"
#include "state/prefs/PrefHolders.h"
#include "state/recordings/RecordingCells.h"
#include "state/vod/ViewAllSeams.h"
#include "state/vod/VodTabSeams.h"

using namespace Qt::StringLiterals;

namespace tarvo::features::favourites {

std::vector<state::RowRole<HubTabRow>> HubTabRow::roles() {
    return {{"tab", &HubTabRow::tab}, {"name", &HubTabRow::name}, {"labelKey", &HubTabRow::labelKey}};
}

// `tab` carries the enum value, not the row's place. When recordings are left out, any tab after
// them moves up a row but keeps its number, so the selection still means the same tab.
std::vector<HubTabRow> hubTabRows(bool canRecord) {
    std::vector<HubTabRow> rows;
    for (int i = 0; i < kHubTabCount; ++i) {
        const auto tab = HubTab(i);
        if (tab == HubTab::recordings && !canRecord) continue;
        rows.push_back({i, hubTabName(tab), hubTabLabelKey(tab)});
    }
    return rows;
}

namespace {

const QString kGroupsRail = u"groups"_s;
const QString kLiveRail = u"live"_s;
const QString kMoviesRail = u"movies"_s;
const QString kSeriesRail = u"series"_s;
const QString kRecordingsRail = u"recordings"_s;

// Some: a list at hand (also the previous one while reloading) that is not empty. Pending: the
// first load, with no value and no error yet.
template <typename T>
bool someOf(const state::AsyncValue<T>& v) {
    return v.data && !v.data->isEmpty();
}
template <typename T>
bool pendingOf(const state::AsyncValue<T>& v) {
    return v.isLoading() && !v.data;
}
template <typename T>
T listOf(const state::AsyncValue<T>& v) {
    // A failed list reads as empty; a reload keeps the list it had.
    if (v.hasError()) return T{};
    return v.data ? *v.data : T{};
}

} // namespace

FavouritesHubState::FavouritesHubState(QObject* parent) : FavouritesHubState(ui::appContainer(), parent) {}

FavouritesHubState::FavouritesHubState(state::Container* container, QObject* parent)
    : HubPage(parent), m_container(container), m_tv(DeviceTier::isTv()) {
    // Covers the rails of the "all" view; tabs use the names given by `tabRail`.
    m_memory.setRailOrder({kGroupsRail, kLiveRail, kMoviesRail, kSeriesRail, kRecordingsRail});
    if (m_container) {
        // Together with the group cells followed later, these are what `refresh` reads. A new read
        // there needs a follow here as well.
        follow(m_container->cell(state::favouriteChannelsProvider));
        follow(m_container->cell(state::favouriteMoviesProvider));
        follow(m_container->cell(state::favouriteSeriesProvider));
        follow(m_container->cell(state::recordingsProvider));
        follow(m_container->cell(state::upcomingRemindersProvider));
        follow(m_container->cell(state::keptRecordingsProvider));
        follow(m_container->cell(state::hubGroupsProvider, kGroupsRailLimit));
        follow(m_container->cell(state::playlistsProvider));
        follow(m_container->cell(state::activePlaylistProvider));
        follow(m_container->cell(state::multiPlaylistActiveProvider));
        follow(m_container->cell(state::canRecordProvider));
        follow(m_container->cell(state::uiScaleProvider));
        // A second connection on the same cell: the first rebuilds the rows, this one asks for
        // logos and guide data.
        connect(&m_container->cell(state::favouriteChannelsProvider), &state::CellBase::changed, this,
                &FavouritesHubState::onFavouriteChannels);
    }
    refresh();
}

FavouritesHubState::~FavouritesHubState() { m_memory.dispose(); }

void FavouritesHubState::follow(state::CellBase& cell) {
    connect(&cell, &state::CellBase::changed, this, &FavouritesHubState::scheduleRefresh);
}

void FavouritesHubState::scheduleRefresh() { m_refreshLater.request(); }

// The "all" view has no rail of its own, so it and numbers out of range give an empty name.
QString FavouritesHubState::tabRail(int tab) {
    if (tab <= TabAll || tab >= kHubTabCount) return {};
    return hubTabRail(HubTab(tab));
}

void FavouritesHubState::setSelectedTab(int tab) {
    if (tab < TabAll || tab >= kHubTabCount || tab == m_selected) return;
    // Set before `refresh`, which picks the tab's rows by it. The signal comes last, so its
    // listeners already find the new tab's rows.
    m_selected = tab;
    // The groups tab follows every group's members; the "all" tab only its rail's.
    if (m_container && tab == TabGroups) follow(m_container->cell(state::hubGroupsProvider, 0));
    refresh();
    Q_EMIT selectedTabChanged();
}

void FavouritesHubState::refresh() {
    if (!m_container) return;
    state::Container& c = *m_container;

    const double scale = c.read(state::uiScaleProvider).state();
    const HubSizes sizes = HubSizes::of(scale);
    // Compared before the old sizes are overwritten; the signal waits until the rows are in place.
    const bool resized = sizes.liveWidth != m_sizes.liveWidth;
    m_sizes = sizes;

    PlaylistFacts playlists;
    playlists.several = c.read(state::multiPlaylistActiveProvider);
    // Until the playlists have loaded the names stay empty, and the cards are built without them.
    if (const auto* list = c.read(state::playlistsProvider).value())
        for (const auto& p : *list) playlists.names.insert(p.id, p.name);
    const auto& active = c.read(state::activePlaylistProvider);
    playlists.activeKnown = active.hasData();
    playlists.activeId = state::activePlaylistId(active);

    const auto& channels = c.read(state::favouriteChannelsProvider);
    const auto& movies = c.read(state::favouriteMoviesProvider);
    const auto& series = c.read(state::favouriteSeriesProvider);
    const auto& recordings = c.read(state::recordingsProvider);
    m_channels = listOf(channels);
    m_movies = listOf(movies);
    m_series = listOf(series);
    m_recordings = listOf(recordings);
    const QSet<QString> kept = c.read(state::keptRecordingsProvider).value()
                                   ? *c.read(state::keptRecordingsProvider).value()
                                   : QSet<QString>{};

    const auto& railGroups = c.read(state::hubGroupsProvider, kGroupsRailLimit);
    // An unloaded rail reads as no groups here; the loading flag below tests the optional itself
    // to tell the two apart.
    m_railGroups = railGroups.value_or(std::vector<db::MediaGroup>{});
    std::optional<std::vector<db::MediaGroup>> allGroups;
    if (m_selected == TabGroups) allGroups = c.read(state::hubGroupsProvider, 0);
    // Until the full list arrives, the groups tab shows the rail's groups, and `m_tabLoading`
    // stays true meanwhile.
    m_groups = allGroups.value_or(m_railGroups);

    // Each shown group's members feed its collage and count.
    const GroupItemsOf itemsOf = [this, &c](const db::MediaGroup& group) {
        const state::HubGroupKey key{group.contentType, group.id};
        // A group can be asked for by the rail and the tab in one refresh, and again in each later
        // one. The set keeps its members' cell to a single connection.
        if (!m_followedGroups.contains(group.id)) {
            m_followedGroups.insert(group.id);
            follow(c.cell(state::hubGroupItemsProvider, key));
        }
        return c.read(state::hubGroupItemsProvider, key);
    };

    m_tabs.setRows(hubTabRows(c.read(state::canRecordProvider)));

    // Each list reports its keys before its rows change, so a focused card that leaves still
    // holds the focus when the memory picks its successor.
    const auto show = [this](const QString& rail, state::RowListModel<HubCardRow>& model,
                             std::vector<HubCardRow> rows) {
        m_memory.sync(rail, keysOf(rows));
        model.setRows(std::move(rows));
    };
    const bool channelsSome = someOf(channels), moviesSome = someOf(movies), seriesSome = someOf(series);
    const bool recordingsSome = someOf(recordings);
    // The reminders section above the rails counts as content too.
    const auto& reminders = c.read(state::upcomingRemindersProvider);
    const bool remindersSome = reminders.data && !reminders.data->empty();
    m_hasContent = channelsSome || moviesSome || seriesSome || recordingsSome || remindersSome || !m_railGroups.empty();
    // Only an empty hub counts as loading. If the movies are in while the channels still load, the
    // movies are shown at once; if the channels came back empty and the movies are pending, the
    // hub waits. Recordings and reminders are not waited for.
    m_allLoading = !m_hasContent && (pendingOf(channels) || pendingOf(movies) || pendingOf(series) || !railGroups);
    if (m_hasContent) {
        show(kGroupsRail, m_groupsRail, groupCards(m_railGroups, itemsOf));
        // The rails are cut to a limit, but `m_channels` and the other members stay whole, so a
        // source index from a rail or from a tab resolves against the same list.
        show(kLiveRail, m_liveRail, channelCards(m_channels, kLiveRailLimit));
        show(kMoviesRail, m_moviesRail, movieCards(m_movies, playlists, kPosterRailLimit));
        show(kSeriesRail, m_seriesRail, seriesCards(m_series, playlists, kPosterRailLimit));
        show(kRecordingsRail, m_recordingsRail, recordingCards(m_recordings, kept, kRecordingsRailLimit));
    } else {
        for (auto* model : {&m_groupsRail, &m_liveRail, &m_moviesRail, &m_seriesRail, &m_recordingsRail})
            model->setRows({});
        // With no keys left, the memory drops these rails' cards as places for the focus.
        for (const QString& rail : {kGroupsRail, kLiveRail, kMoviesRail, kSeriesRail, kRecordingsRail})
            m_memory.sync(rail, {});
    }

    std::vector<HubCardRow> tabRows;
    switch (m_selected) {
    case TabLive:
        tabRows = channelCards(m_channels, 0);
        m_tabLoading = pendingOf(channels);
        break;
    case TabMovies:
        tabRows = movieCards(m_movies, playlists, 0);
        m_tabLoading = pendingOf(movies);
        break;
    case TabSeries:
        tabRows = seriesCards(m_series, playlists, 0);
        m_tabLoading = pendingOf(series);
        break;
    case TabRecordings:
        tabRows = recordingCards(m_recordings, kept, 0);
        m_tabLoading = pendingOf(recordings);
        break;
    case TabGroups:
        tabRows = groupCards(m_groups, itemsOf);
        m_tabLoading = !allGroups;
        break;
    default: m_tabLoading = false; break;
    }
    // One model serves all the tabs, so the rail name changes with the selection and keeps each
    // tab's focus apart from the others. The "all" view shows no tab rows and leaves the model
    // empty.
    if (m_selected != TabAll) show(tabRail(m_selected), m_tabItems, std::move(tabRows));
    else m_tabItems.setRows({});

    if (resized) Q_EMIT sizesChanged();
    Q_EMIT changed();
}

void FavouritesHubState::begin() {
    if (m_begun || !m_container) return;
    // Set before the call at the end, which returns early without it. That call catches up on
    // channels that had loaded before the page began.
    m_begun = true;
    if (const auto& pages = m_container->read(state::hubPagesProvider); pages.beginVisit) pages.beginVisit();
    // The recordings are marked stale, so each new hub page gets a newly read list.
    m_container->invalidate(state::recordingsProvider);
    onFavouriteChannels();
}

void FavouritesHubState::end() { m_memory.dispose(); }

void FavouritesHubState::onFavouriteChannels() {
    if (!m_begun || !m_container) return;
    const auto& value = m_container->read(state::favouriteChannelsProvider);
    // The data is tested rather than the state, so a list kept during a reload is still used.
    if (!value.data || value.data->isEmpty()) return;
    const QList<LiveChannel>& list = *value.data;
    // A name is asked for once while the page lives, however often the list changes.
    QList<state::LogoChannel> fresh;
    for (const LiveChannel& channel : list) {
        if (m_primedNames.contains(channel.name())) continue;
        m_primedNames.insert(channel.name());
        fresh.push_back({channel.epgChannelId(), channel.name()});
    }
    if (!fresh.isEmpty())
        runDetached(state::primeChannelLogos(*m_container, this, std::move(fresh)), u"hub channel logos"_s);
    // Asked on each change, even without new names, because a reordered list can put other
    // channels among the first ones. `mid` takes what there is when the list is shorter.
    if (const auto& pages = m_container->read(state::hubPagesProvider); pages.wantGuide)
        pages.wantGuide(list.mid(0, kGuideChannels));
}

// Finds the favourite, recording or group behind a card. A tab's rail is its "all" rail's name
// with "tab-" in front, so "tab-movies" becomes "movies" and both read `m_movies`.
std::optional<HubItem> FavouritesHubState::itemAt(const QString& rail, int source) const {
    if (source < 0) return std::nullopt;
    const bool tab = rail.startsWith(u"tab-"_s);
    const QString kind = tab ? rail.mid(4) : rail;
    HubItem item;
    if (kind == kLiveRail && source < m_channels.size()) item.channel = m_channels.at(source);
    else if (kind == kMoviesRail && source < m_movies.size()) item.movie = m_movies.at(source);
    else if (kind == kSeriesRail && source < m_series.size()) item.series = m_series.at(source);
    else if (kind == kRecordingsRail && source < m_recordings.size()) item.recording = m_recordings.at(source);
    else if (kind == kGroupsRail) {
        // Groups are the one kind with two lists: the rail's is limited, the tab's may be longer.
        // Index 0 could therefore name different groups, and the rail decides which list is meant.
        const auto& groups = tab ? m_groups : m_railGroups;
        if (source < int(groups.size())) item.group = groups.at(std::size_t(source));
    }
    // Nothing was filled in: the rail name is unknown or the index lies past the end of its list.
    if (item.kind().isEmpty()) return std::nullopt;
    return item;
}

// Recordings are keyed by path and groups by id, both without a playlist. The other items need the
// playlist too, since two playlists can use the same content id.
QString FavouritesHubState::keyAt(const QString& rail, int source) const {
    const std::optional<HubItem> item = itemAt(rail, source);
    if (!item) return {};
    if (item->recording) return hubKey(std::nullopt, item->recording->path);
    if (item->group) return hubKey(std::nullopt, item->group->id);
    return hubKey(item->playlistId(), item->contentId());
}

namespace {
QCoro::Task<> openGroupPage(QPointer<QObject> self, QPointer<state::Container> container, db::MediaGroup group) {
    if (!container) co_return;
    auto opening = container->read(state::hubPagesProvider).openGroup(group);
    const bool opened = co_await std::move(opening);
    // A false result means that no group page was opened, so the user gets a message instead. The
    // signal is invoked by name because `self` is held as a plain QObject, and it is tested again
    // because the hub may have gone during the wait.
    if (!opened && self)
        QMetaObject::invokeMethod(
            self, "snack",
            Q_ARG(QString, i18n::trKey(u"available_in_later_version"_s).replace(u"%s"_s, i18n::trKey(u"groups"_s))));
}
} // namespace

std::function<QCoro::Task<>()> FavouritesHubState::primaryOf(const HubItem& item, int source) const {
    QPointer<QObject> self(const_cast<FavouritesHubState*>(this));
    if (item.group) {
        QPointer<state::Container> container = m_container;
        // Copied into the action, so a refresh that replaces the group lists does not change what
        // is opened.
        const db::MediaGroup group = *item.group;
        return [self, container, group] { return openGroupPage(self, container, group); };
    }
    // The whole favourite list plays, so zapping reaches channels beyond the rail's twelve.
    return primaryActionOf(self, m_container, item, m_channels, source);
}

namespace {
// Remembers the card while the action runs, so the focus can come back to it.
QCoro::Task<> remembered(QPointer<HubFocusMemory> memory, QString rail, QString key,
                         std::function<QCoro::Task<>()> action) {
    // The rail and key are copies, as the lists may change while the action runs. Each way out
    // forgets the tap again, and a failure is passed on after that.
    if (memory) memory->rememberTap(rail, key);
    try {
        auto running = action();
        co_await std::move(running);
    } catch (...) {
        if (memory) memory->forgetTap(rail, key);
        throw;
    }
    if (memory) memory->forgetTap(rail, key);
}
} // namespace

void FavouritesHubState::open(const QString& rail, int source) {
    const std::optional<HubItem> item = itemAt(rail, source);
    if (!item) return;
    auto action = primaryOf(*item, source);
    if (!action) return;
    // The key is worked out now, while the source index still fits the lists; after a refresh the
    // same index could mean another card.
    runDetached(remembered(&m_memory, rail, keyAt(rail, source), std::move(action)), u"hub open"_s);
}

void FavouritesHubState::menu(const QString& rail, int source) {
    const std::optional<HubItem> item = itemAt(rail, source);
    if (!item || !m_container) return;
    // No group id is given, as the item was opened from the hub and not from within a group. An
    // empty primary action is passed on here, where `open` would stop.
    HubActionContext ctx{this, m_container, std::nullopt, primaryOf(*item, source)};
    const HubItem shown = *item;
    std::function<QCoro::Task<>()> sheet = [ctx, shown] { return showHubItemOptionsOnly(ctx, shown); };
    runDetached(remembered(&m_memory, rail, keyAt(rail, source), std::move(sheet)), u"hub options"_s);
}

namespace {
QCoro::Task<> manageAndReturn(QPointer<FavouritesHubState> self, QPointer<state::Container> container) {
    if (!container) co_return;
    auto managing = container->read(state::favouritesPagesProvider).manage();
    co_await std::move(managing);
    // Tells the page that the favourites manager has closed, provided the hub still exists by
    // then.
    if (self) Q_EMIT self->manageReturned();
}
} // namespace

void FavouritesHubState::openManage() { runDetached(manageAndReturn(this, m_container), u"hub manage"_s); }

} // namespace tarvo::features::favourites

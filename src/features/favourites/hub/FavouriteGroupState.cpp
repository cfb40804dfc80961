/*
 * Turns one stored group and its members into the rows of a single rail. Changes in the followed
 * cells queue a refresh, which rereads the group, its members and the playlist facts, reports the
 * row keys to the focus memory and then replaces the rows. A tap or menu request goes the other
 * way: the source index is looked up in `m_items`, and the resulting action runs detached while
 * the focus memory remembers its card. Those actions can outlast the page, so they hold it through
 * guarded pointers.
 */
#include "features/favourites/hub/FavouriteGroupState.h"

#include "features/favourites/hub/HubOptionsSheet.h"

#include "core/DeviceFacts.h"
#include "core/i18n/LocaleController.h"
#include "core/utils/Detached.h"
#include "state/app/AppCells.h"
#include "state/favourites/FavouritesPagesSeam.h"
#include "state/favourites/HubGuide.h"
#include "state/groups/MediaGroupCells.h"
#include "state/logos/ChannelLogoCache.h"
#include "state/prefs/PrefHolders.h"
#include "state/vod/VodTabSeams.h"

using namespace Qt::StringLiterals;

namespace tarvo::features::favourites {

FavouriteGroupState::FavouriteGroupState(state::Container* container, db::MediaGroup group, QObject* parent)
    : HubPage(parent), m_container(container), m_group(std::move(group)), m_tv(DeviceTier::isTv()) {
    m_memory.setRailOrder({kGroupRail});
    if (m_container) {
        // These are the cells `refresh` reads; a further read there needs a follow here, or its
        // changes would not reach the page.
        const auto follow = [this](state::CellBase& cell) {
            connect(&cell, &state::CellBase::changed, this, &FavouriteGroupState::scheduleRefresh);
        };
        follow(m_container->cell(state::mediaGroupsProvider, m_group.contentType));
        follow(m_container->cell(state::hubGroupItemsProvider, state::HubGroupKey{m_group.contentType, m_group.id}));
        follow(m_container->cell(state::playlistsProvider));
        follow(m_container->cell(state::activePlaylistProvider));
        follow(m_container->cell(state::multiPlaylistActiveProvider));
        follow(m_container->cell(state::uiScaleProvider));
    }
    // Runs at once rather than queued, so the sizes and any members already loaded are in place
    // when the constructor returns.
    refresh();
}

FavouriteGroupState::~FavouriteGroupState() { m_memory.dispose(); }

QString FavouriteGroupState::subtitle() const {
    if (!m_items) return {};
    return groupCountLabel(m_group.contentType, int(m_items->size()));
}

void FavouriteGroupState::scheduleRefresh() { m_refreshLater.request(); }

void FavouriteGroupState::refresh() {
    if (!m_container) return;
    state::Container& c = *m_container;
    m_sizes = HubSizes::of(c.read(state::uiScaleProvider).state());

    // The stored copy of the group (the last of the same id) is the one shown; once the groups
    // have loaded without it, the page leaves.
    if (const auto* groups = c.read(state::mediaGroupsProvider, m_group.contentType).value()) {
        const db::MediaGroup* found = nullptr;
        for (const auto& g : *groups)
            if (g.id == m_group.id) found = &g;
        // Copied, since `found` points into the cell's own list. While the groups are still
        // loading the outer test fails, so a slow load is not taken for a deletion.
        if (found) m_group = *found;
        else if (!m_left) {
            // Set before the signal, so a refresh caused by the signal's listeners cannot send it
            // a second time.
            m_left = true;
            Q_EMIT leave();
        }
    }

    // Empty until the members have loaded; `rows` then stays empty too, and the rail is shown and
    // synced without cards.
    m_items = c.read(state::hubGroupItemsProvider, state::HubGroupKey{m_group.contentType, m_group.id});
    std::vector<HubCardRow> rows;
    if (m_items) {
        PlaylistFacts playlists;
        playlists.several = c.read(state::multiPlaylistActiveProvider);
        if (const auto* list = c.read(state::playlistsProvider).value())
            for (const auto& p : *list) playlists.names.insert(p.id, p.name);
        const auto& active = c.read(state::activePlaylistProvider);
        playlists.activeKnown = active.hasData();
        playlists.activeId = state::activePlaylistId(active);

        QList<LiveChannel> channels;
        QList<Movie> movies;
        QList<Series> series;
        // Cards are built from these split lists, while `itemAt` reads a card's source as a place
        // in `m_items`. The two agree as long as each member has the group's own content type.
        for (const auto& item : *m_items) {
            if (const auto* ch = std::get_if<LiveChannel>(&item.source)) channels.push_back(*ch);
            else if (const auto* m = std::get_if<Movie>(&item.source)) movies.push_back(*m);
            else if (const auto* s = std::get_if<Series>(&item.source)) series.push_back(*s);
        }
        if (m_group.contentType == u"channel"_s) {
            rows = channelCards(channels, 0);
            primeLogos(channels);
        } else if (m_group.contentType == u"movie"_s) {
            rows = movieCards(movies, playlists, 0);
        } else if (m_group.contentType == u"series"_s) {
            rows = seriesCards(series, playlists, 0);
        }
    }
    // The memory hears the new keys before the rows change, so a focused card that is leaving
    // still holds the focus while its successor is chosen.
    m_memory.sync(kGroupRail, keysOf(rows));
    m_rows.setRows(std::move(rows));
    Q_EMIT changed();
}

// Asks for logos only for names not seen before. After a refresh with A and B, one with A, B and C
// asks for C alone. Of two channels with the same name, the first one's guide id is used.
void FavouriteGroupState::primeLogos(const QList<LiveChannel>& channels) {
    QList<state::LogoChannel> fresh;
    for (const LiveChannel& channel : channels) {
        const QString name = channel.name();
        if (m_primedNames.contains(name)) continue;
        // Marked when the request is made, not when it ends, so a refresh in the meantime does not
        // ask again.
        m_primedNames.insert(name);
        fresh.push_back({channel.epgChannelId(), name});
    }
    if (fresh.isEmpty() || !m_container) return;
    // After the current turn, and only while the page is still here.
    QPointer<FavouriteGroupState> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, fresh] {
            if (self && self->m_container)
                runDetached(state::primeChannelLogos(*self->m_container, self, fresh), u"group channel logos"_s);
        },
        Qt::QueuedConnection);
}

void FavouriteGroupState::begin() {
    // Without a container the flag stays false and no session is started.
    if (m_begun || !m_container) return;
    m_begun = true;
    m_container->read(state::hubEpgProvider).beginSession();
}

// The destructor makes the same call, for a page that is destroyed without `end`.
void FavouriteGroupState::end() { m_memory.dispose(); }

QList<LiveChannel> FavouriteGroupState::memberChannels() const {
    QList<LiveChannel> out;
    if (!m_items) return out;
    for (const auto& item : *m_items)
        if (const auto* ch = std::get_if<LiveChannel>(&item.source)) out.push_back(*ch);
    return out;
}

// Returns a copy of the member, so a running action keeps its item when a refresh replaces
// `m_items`. With three members, sources 0 to 2 are valid; -1 and 3 give nothing.
std::optional<HubItem> FavouriteGroupState::itemAt(int source) const {
    if (!m_items || source < 0 || source >= m_items->size()) return std::nullopt;
    const auto& member = m_items->at(source).source;
    HubItem item;
    if (const auto* ch = std::get_if<LiveChannel>(&member)) item.channel = *ch;
    else if (const auto* m = std::get_if<Movie>(&member)) item.movie = *m;
    else if (const auto* s = std::get_if<Series>(&member)) item.series = *s;
    return item;
}

std::function<QCoro::Task<>()> FavouriteGroupState::primaryOf(const HubItem& item, int source) const {
    // The group's channels are the zap list.
    return primaryActionOf(const_cast<FavouriteGroupState*>(this), m_container, item, memberChannels(), source);
}

namespace {
// Remembers the member while the action runs, so the focus can come back to it.
QCoro::Task<> groupRemembered(QPointer<HubFocusMemory> memory, QString key, std::function<QCoro::Task<>()> action) {
    // The parameters are taken by value because this coroutine runs detached and may outlive its
    // caller's locals. The memory is a member of the page, so the guarded pointer is tested again
    // after the action.
    if (memory) memory->rememberTap(kGroupRail, key);
    try {
        auto running = action();
        co_await std::move(running);
    } catch (...) {
        // The tap is forgotten on failure as well; otherwise the card would stay remembered with
        // no action running. The error then goes on to the caller.
        if (memory) memory->forgetTap(kGroupRail, key);
        throw;
    }
    if (memory) memory->forgetTap(kGroupRail, key);
}

QCoro::Task<> groupManageAndReturn(QPointer<FavouriteGroupState> self, QPointer<state::Container> container,
                                   db::MediaGroup group) {
    if (!container) co_return;
    auto managing = container->read(state::favouritesPagesProvider).manageList(group.contentType, group.id, group.name);
    co_await std::move(managing);
    // The page may have been deleted while the list editor was open.
    if (self) Q_EMIT self->manageReturned();
}
} // namespace

void FavouriteGroupState::open(const QString& rail, int source) {
    (void)rail;
    const std::optional<HubItem> item = itemAt(source);
    if (!item) return;
    auto action = primaryOf(*item, source);
    // Some items may have no primary action; nothing is remembered or started for them.
    if (!action) return;
    runDetached(groupRemembered(&m_memory, hubKey(item->playlistId(), item->contentId()), std::move(action)),
                u"group open"_s);
}

void FavouriteGroupState::menu(const QString& rail, int source) {
    (void)rail;
    const std::optional<HubItem> item = itemAt(source);
    if (!item || !m_container) return;
    // Unlike `open`, an empty primary action does not stop the menu here; it is passed on in the
    // context. The group id tells the sheet which group the item was shown in.
    HubActionContext ctx{this, m_container, m_group.id, primaryOf(*item, source)};
    const HubItem shown = *item;
    std::function<QCoro::Task<>()> sheet = [ctx, shown] { return showHubItemOptionsOnly(ctx, shown); };
    runDetached(groupRemembered(&m_memory, hubKey(item->playlistId(), item->contentId()), std::move(sheet)),
                u"group options"_s);
}

void FavouriteGroupState::openManage() {
    runDetached(groupManageAndReturn(this, m_container, m_group), u"group manage"_s);
}

} // namespace tarvo::features::favourites

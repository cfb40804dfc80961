/*
 * Holds the state behind the Movies and Series tabs and connects their cells, grid, tiles and
 * actions. start wires the grid once and does the first refresh; later a changed cell or a user's
 * choice leads to refresh, which drops the old connections, follows and reads the cells the
 * current section needs, and fills the chips and either the grid or the tiles. Tiles carry
 * positions in the lists stored by the same refresh, so both must be rebuilt together. Pop-ups and
 * bulk writes run as detached coroutines that check the tab still exists before touching it.
 */
#include "features/films/VodTabState.h"

#include "features/films/VodTabCategories.h"

#include "core/DeviceFacts.h"
#include "core/i18n/LocaleController.h"
#include "core/utils/Detached.h"
#include "state/app/AppCells.h"
#include "state/app/ContentCells.h"
#include "state/app/RepositoryCells.h"
#include "state/app/SignalCells.h"
#include "state/app/UiContext.h"
#include "state/groups/MediaGroupCells.h"
#include "state/health/PlaylistHealth.h"
#include "state/home/ContinueWatching.h"
#include "state/playback/Favourites.h"
#include "widgets/focus/FocusKit.h"

#include <QTimer>

using namespace Qt::StringLiterals;

namespace tarvo::ui {

namespace {

using i18n::trKey;

} // namespace

VodTabState::VodTabState(QObject* parent) : VodTabState(appContainer(), false, DeviceTier::isTv(), parent) {}

// container may be null: start then sets up the grid but follows no cells, and methods that need
// the container return early.
VodTabState::VodTabState(state::Container* container, bool series, bool tv, QObject* parent)
    : QObject(parent), m_container(container), m_series(series), m_tv(tv), m_selection(series), m_grid(container) {}

VodTabState::~VodTabState() {
    // Cut before the members are destroyed: QObject drops connections only in its own destructor,
    // after m_grid and the models are gone, and a cell that changes in between would call into
    // them.
    for (auto& c : m_follows) disconnect(c);
    for (auto& c : m_fixed) disconnect(c);
}

// Runs once QML has set the initial properties, so start sees the series flag the page gave.
void VodTabState::componentComplete() { start(); }

void VodTabState::setSeries(bool on) {
    // The kind is fixed once started, because start has chosen cells, titles and the grid's kind
    // by it.
    if (m_started || m_series == on) return;
    m_series = on;
    m_selection.setSeries(on);
    Q_EMIT kindChanged();
}

void VodTabState::setTvDevice(bool on) {
    if (m_tv == on) return;
    m_tv = on;
    m_grid.setTvDevice(on);
    Q_EMIT changed();
}

QString VodTabState::labelPrefix() const { return m_series ? u"series"_s : u"movies"_s; }

QString VodTabState::label(const QString& role) const { return labelPrefix() + role; }

// Recently watched has no chip of its own and counts as part of continue watching when focus goes
// back up to the row.
int VodTabState::chipSection() const { return m_section == RecentlyWatched ? ContinueWatching : m_section; }

int VodTabState::dropdownSection() const {
    for (const auto& [s, name] : vodChipSections())
        if (int(s) == m_section) return int(s);
    return Categories;
}

QString VodTabState::dropdownLabel() const {
    for (const auto& [s, name] : vodChipSections())
        if (int(s) == dropdownSection()) return name;
    return {};
}

QString VodTabState::dropdownIcon() const { return vodSectionIcon(VodSection(dropdownSection())); }

// Needs at least one tile to pick. Recently watched offers selection on the Movies tab only.
bool VodTabState::showSelectPill() const {
    if (m_tiles.rows().empty()) return false;
    if (m_section == ContinueWatching) return true;
    return m_section == RecentlyWatched && !m_series;
}

// No check for tiles here: once select mode is on, the bar stays even when the list runs empty, so
// the mode remains visible.
bool VodTabState::showSelectBar() const {
    if (!m_selection.active()) return false;
    return m_section == ContinueWatching || (m_section == RecentlyWatched && !m_series);
}

// ---- start and following the cells -----------------------------------------------------------

void VodTabState::start() {
    if (m_started) return;
    m_started = true;
    m_grid.setTvDevice(m_tv);
    m_grid.setIsSeries(m_series);
    m_grid.setEmptyIcon(m_series ? u"video_library"_s : u"movie"_s);
    // Called once now and again on each change of language; the grid is given translated text, not
    // keys, so it needs new titles then.
    const auto translate = [this] {
        m_grid.setTitle(trKey(m_series ? u"series"_s : u"movies"_s));
        m_grid.setEmptyTitle(trKey(m_series ? u"no_series_here"_s : u"no_movies_here"_s));
        // The chips' labels and the sections' empty texts are in the new language too.
        if (m_started) scheduleRefresh();
    };
    translate();
    connect(&i18n::LocaleController::instance(), &i18n::LocaleController::localeChanged, this, translate);
    m_grid.setShowCinemaEntry(!m_series);
    m_grid.setShowFilterRow(true);
    m_grid.setCanEditGroups(true);
    m_grid.setHasUpFromTop(true);
    connect(&m_grid, &CatalogueGridState::categoryChosen, this, [this](const QString& id) {
        m_category = id.isEmpty() ? std::nullopt : std::optional<QString>(id);
        scheduleRefresh();
    });
    connect(&m_grid, &CatalogueGridState::sortChosen, this, [this](int index) {
        const auto chosen = static_cast<CatalogSort>(index);
        // Choosing the current sort again flips its direction, while another sort starts
        // unreversed. Choosing a new sort twice therefore ends up reversed.
        if (chosen == m_sort) {
            m_reverse = !m_reverse;
        } else {
            m_sort = chosen;
            m_reverse = false;
        }
        scheduleRefresh();
    });
    connect(&m_grid, &CatalogueGridState::queryReported, this, [this](const QString& text) {
        // The text goes into a cell, separate for each tab, rather than into a member; onTabActive
        // clears the same cell.
        if (m_container)
            m_container->set(m_series ? state::seriesTabQueryProvider : state::movieTabQueryProvider, text);
        scheduleRefresh();
    });
    // The grid's list belongs to m_gridFeed, so the index is resolved there and not in m_movies or
    // m_seriesList, which refreshSection fills for the tiles.
    connect(&m_grid, &CatalogueGridState::opened, this, [this](int source) {
        if (!m_container) return;
        if (m_series) {
            if (auto series = m_gridFeed.seriesAt(source))
                runDetached(m_container->read(state::openSeriesDetailProvider)(std::move(*series)),
                            u"tab series detail"_s);
        } else if (auto film = m_gridFeed.filmAt(source)) {
            runDetached(m_container->read(state::openMovieDetailProvider)(std::move(*film)), u"tab film detail"_s);
        }
    });
    connect(&m_grid, &CatalogueGridState::upFromTopRequested, this, [this] { focusNode(label(u"CatSearch"_s)); });
    connect(&m_grid, &CatalogueGridState::editGroupsRequested, this, [this] {
        if (!m_container) return;
        auto opening =
            m_container->read(state::vodTabPagesProvider).openManageMediaGroups(m_series ? u"series"_s : u"movie"_s);
        runDetached(std::move(opening), u"manage media groups"_s);
    });
    if (!m_container) return;
    auto& c = *m_container;
    const auto& active = m_series ? state::seriesTabActiveProvider : state::moviesTabActiveProvider;
    m_lastActive = c.read(active);
    // These go into m_fixed, which refresh leaves alone; in m_follows they would be lost at the
    // first refresh.
    m_fixed.push_back(connect(&c.cell(active), &state::CellBase::changed, this, &VodTabState::onTabActive));
    m_fixed.push_back(connect(&c.cell(state::navDownToContentPulseProvider), &state::CellBase::changed, this, [this] {
        // The pulse is not tied to one tab, so only the active tab on a TV may take the focus.
        if (!m_tv || !m_container) return;
        if (!m_container->read(m_series ? state::seriesTabActiveProvider : state::moviesTabActiveProvider)) return;
        afterFrame([this] { focusChip(Categories); });
    }));
    refresh();
    if (m_tv) afterFrame([this] { focusChip(Categories); });
}

void VodTabState::onTabActive() {
    if (!m_container) return;
    const bool active = m_container->read(m_series ? state::seriesTabActiveProvider : state::moviesTabActiveProvider);
    // Acts only on a real switch, so a repeated signal does not reset the search a second time.
    if (active == m_lastActive) return;
    m_lastActive = active;
    if (!active) {
        // Leaving the tab clears the search in two places: the raised token goes to the grid, and
        // an empty text goes into the query cell. Clearing one alone would leave the two apart.
        ++m_resetCounter;
        m_grid.setSearchResetToken(m_resetCounter);
        m_container->set(m_series ? state::seriesTabQueryProvider : state::movieTabQueryProvider, QString());
        Q_EMIT changed();
    } else if (m_tv) {
        afterFrame([this] { focusChip(Categories); });
    }
}

// Lasts until the next refresh, which clears m_follows and follows anew what it reads.
void VodTabState::follow(state::CellBase& cell) {
    m_follows.push_back(connect(&cell, &state::CellBase::changed, this, &VodTabState::scheduleRefresh));
}

void VodTabState::followFixed(state::CellBase& cell) {
    m_fixed.push_back(connect(&cell, &state::CellBase::changed, this, &VodTabState::scheduleRefresh));
}

void VodTabState::scheduleRefresh() { m_refreshLater.request(); }

// Runs when control is back in the event loop; with this as context, the call is dropped if the
// tab is destroyed first.
void VodTabState::afterFrame(std::function<void()> fn) { QTimer::singleShot(0, this, std::move(fn)); }

void VodTabState::refresh() {
    if (!m_container) return;
    // Which cells matter depends on the section, so all are let go and those read below are
    // followed again. Keeping the old ones would add another connection to the same cell at each
    // refresh.
    for (auto& c : m_follows) disconnect(c);
    m_follows.clear();
    auto& c = *m_container;
    auto& repo = c.cell(state::contentRepoForActivePlaylistProvider);
    follow(repo);
    const auto& repoValue = repo.get();
    // A repository still loading is not yet a missing playlist, so the sections keep being filled
    // meanwhile.
    m_noPlaylist = !repoValue.value() && !repoValue.isLoading();
    auto& unusable = c.cell(state::playlistUnusableProvider);
    follow(unusable);
    m_unusable = unusable.get();
    auto& unseen = c.cell(m_series ? state::unseenSharedSeriesProvider : state::unseenSharedMoviesProvider);
    follow(unseen);
    m_unseen = unseen.get();
    // Done before the playlist check, so the chip row stays current without a playlist as well;
    // the tiles and grid are then left as they were.
    refreshChips();
    if (!m_noPlaylist) {
        if (m_section == Categories) refreshCategories();
        else refreshSection();
    }
    Q_EMIT changed();
}

void VodTabState::refreshChips() { m_chips.setRows(vodChipRows(VodSection(m_section), m_unseen)); }

// ---- the categories section -------------------------------------------------------------------

void VodTabState::refreshCategories() {
    // The category returned replaces the chosen one and is passed in again at the next refresh.
    // The callback puts the cells used there into m_follows, so a change in them asks for a new
    // refresh.
    m_category = feedVodCategories(
        *m_container, [this](state::CellBase& cell) { follow(cell); },
        {.series = m_series,
         .category = m_category,
         .sort = m_sort,
         .reverse = m_reverse,
         .resetCounter = m_resetCounter},
        m_grid, m_gridFeed);
}

// ---- the other sections -----------------------------------------------------------------------

void VodTabState::setTiles(std::vector<VodTabTile> tiles, bool loading, VodEmptyText empty) {
    // Sets the tiles and the state around them together and does not emit changed; refresh does so
    // once everything is in place.
    m_tiles.setRows(std::move(tiles));
    m_sectionLoading = loading;
    m_emptyTitle = std::move(empty.title);
    m_emptyMessage = std::move(empty.message);
}

void VodTabState::refreshSection() {
    auto& c = *m_container;
    const QString kind = m_series ? u"series"_s : u"movie"_s;
    // Tiles point into these lists by position, so the old contents go first. A section without a
    // value yet is left with empty lists, and openTile's bounds checks then refuse to open
    // anything.
    m_entries.clear();
    m_movies.clear();
    m_seriesList.clear();
    m_shares.clear();
    m_sent.clear();

    // Follows a list cell and keeps its list in `kept`; true while it loads without a value.
    const auto take = [&](auto& cell, auto& kept) {
        follow(cell);
        const auto& v = cell.get();
        if (const auto* list = v.value()) kept = *list;
        return vodLoadingWithoutValue(v);
    };
    const auto titleSection = [&](auto& filmCell, auto& seriesCell, bool withRating, VodEmptyText empty) {
        // Must come before setTiles, since take fills the list the tiles are built from; only the
        // cell of this tab's kind is followed.
        const bool loading = m_series ? take(seriesCell, m_seriesList) : take(filmCell, m_movies);
        setTiles(m_series ? vodTitleTiles(m_seriesList, withRating) : vodTitleTiles(m_movies, withRating), loading,
                 std::move(empty));
    };

    // Groups and the unusable-line panel: an open group wins over the panel.
    if (m_unusable && !(m_section == Favourites && m_openGroup)) {
        // The section's own cells are not followed here; refresh already follows the unusable
        // state and brings the section back when it ends.
        setTiles({}, false);
        m_groupChips.setRows({});
        return;
    }

    switch (m_section) {
    case ContinueWatching:
    case RecentlyWatched: {
        const bool recent = m_section == RecentlyWatched;
        auto& cell = c.cell(recent ? state::vodRecentlyWatchedProvider : state::vodContinueWatchingProvider);
        follow(cell);
        const auto& v = cell.get();
        auto& activePlaylist = c.cell(state::activePlaylistProvider);
        follow(activePlaylist);
        const auto* activeValue = activePlaylist.get().value();
        m_entries = vodEntriesOfKind(v.value() ? *v.value() : QList<state::VodContinueEntry>{}, m_series);
        // The picks are copied into the tiles, so each change of the selection has to be followed
        // by a refresh to show.
        const VodEntryTileInputs in{.series = m_series,
                                    .recent = recent,
                                    .activePlaylistId = activeValue && *activeValue ? (*activeValue)->id : QString(),
                                    .picks = m_selection.picks()};
        setTiles(vodEntryTiles(m_entries, in), vodLoadingWithoutValue(v),
                 vodEmptyText(VodSection(m_section), m_series));
        break;
    }
    case MyList:
        titleSection(c.cell(state::watchlistMoviesProvider), c.cell(state::watchlistSeriesProvider), true,
                     vodEmptyText(VodSection::myList, m_series));
        break;
    case Favourites: {
        // An open group replaces the favourites list, and the group's cell is followed only while
        // it is open.
        if (m_openGroup) {
            titleSection(c.cell(state::moviesInGroupProvider, *m_openGroup),
                         c.cell(state::seriesInGroupProvider, *m_openGroup), false,
                         vodEmptyText(VodSection::groups, m_series, m_openGroupName));
            break;
        }
        auto& groupsCell = c.cell(state::mediaGroupsProvider, kind);
        follow(groupsCell);
        const auto* groups = groupsCell.get().value();
        // While there is no value for the groups, the bar holds just the new-group chip.
        m_groupChips.setRows(vodGroupChips(groups ? *groups : std::vector<db::MediaGroup>{}, labelPrefix()));
        titleSection(c.cell(state::favouriteMoviesProvider), c.cell(state::favouriteSeriesProvider), true,
                     vodEmptyText(VodSection::favourites, m_series));
        break;
    }
    case SharedWithMe:
        // Both directions live in this one section; m_sharedByMe picks the cell and the stored
        // list, and openTile has to branch the same way.
        if (m_sharedByMe) {
            const bool loading = take(c.cell(m_series ? state::sentSeriesProvider : state::sentMoviesProvider), m_sent);
            setTiles(vodShareTiles(m_sent, m_series, u"shared_to"_s), loading,
                     vodEmptyText(VodSection::sharedByMe, m_series));
        } else {
            take(c.cell(m_series ? state::sharedSeriesProvider : state::sharedMoviesProvider), m_shares);
            // Received shares never show as loading.
            setTiles(vodShareTiles(m_shares, m_series, u"shared_by"_s), false,
                     vodEmptyText(VodSection::sharedWithMe, m_series));
        }
        break;
    default: setTiles({}, false); break;
    }
}

// ---- the frame ----------------------------------------------------------------------------------

void VodTabState::selectSection(int section) {
    if (section < 0 || section >= kSectionCount) return;
    m_section = Section(section);
    refresh();
    // Deferred, so the section has been switched before the notice opens.
    if (m_section == SharedWithMe) afterFrame([this] { showNewShares(); });
}

void VodTabState::chooseChip(int section) {
    selectSection(section);
    afterFrame([this, section] { focusChip(section); });
}

void VodTabState::showNewShares() { runDetached(runNewShares(), u"new shares notice"_s); }

QCoro::Task<> VodTabState::runNewShares() {
    // Each entry into the shared section asks for the notice, and so does a change of direction,
    // so a second one is refused while the first is open.
    if (!m_container || m_noticeShowing) co_return;
    const QString kind = m_series ? u"series"_s : u"movie"_s;
    const auto shares = m_container->read(state::newSharesOfKindProvider)(kind);
    if (shares.isEmpty()) co_return;
    m_noticeShowing = true;
    Q_EMIT changed();
    QPointer<VodTabState> self(this);
    // Copied into the coroutine, so the call does not depend on the tab's members while it waits.
    const auto popup = m_container->read(state::vodTabPagesProvider).showNewShares;
    // An exception must lower the flag too, or no later notice would open; it is then thrown on to
    // the detached runner.
    try {
        auto showing = popup(kind);
        co_await std::move(showing);
    } catch (...) {
        if (self) {
            m_noticeShowing = false;
            Q_EMIT changed();
        }
        throw;
    }
    // The tab may have been closed while the pop-up was open, so no member is touched before this
    // check.
    if (!self) co_return;
    m_noticeShowing = false;
    Q_EMIT changed();
    if (m_container) m_container->read(state::vodTabPagesProvider).reloadShareInbox();
}

void VodTabState::openTile(int index) {
    if (!m_container || index < 0 || index >= int(m_tiles.rows().size())) return;
    // index counts the rows of the tile model; source is the place in the list the section stored.
    const int source = m_tiles.rows()[size_t(index)].source;
    switch (m_section) {
    case ContinueWatching:
    case RecentlyWatched: {
        if (source >= m_entries.size()) return;
        const auto& entry = m_entries.at(source);
        if (m_selection.active()) {
            m_selection.toggle(entry);
            // refresh rebuilds m_entries, which entry refers into, so entry must not be used after
            // it.
            refresh();
            return;
        }
        openEntry(entry);
        return;
    }
    case SharedWithMe:
        if (m_sharedByMe) {
            if (source >= m_sent.size()) return;
            runDetached(m_container->read(state::vodTabPagesProvider).openSentShare(m_sent.at(source)),
                        u"open sent share"_s);
        } else {
            if (source >= m_shares.size()) return;
            auto* actions = m_container->read(state::shareActionsProvider);
            if (actions) runDetached(actions->open(m_shares.at(source)), u"open shared item"_s);
        }
        return;
    // My list, favourites and an open group land here. The size checks make this do nothing for
    // sections that stored no titles.
    default:
        if (m_series && source < m_seriesList.size()) {
            runDetached(m_container->read(state::openSeriesDetailProvider)(m_seriesList.at(source)),
                        u"tab series detail"_s);
        } else if (!m_series && source < m_movies.size()) {
            runDetached(m_container->read(state::openMovieDetailProvider)(m_movies.at(source)), u"tab film detail"_s);
        }
    }
}

void VodTabState::openEntry(const state::VodContinueEntry& entry) {
    const auto& pages = m_container->read(state::vodTabPagesProvider);
    if (m_series) {
        if (!entry.series) return;
        std::optional<QString> episode;
        std::optional<qint64> seconds;
        // Only an entry with fromDevice set passes its episode and position on; for the others the
        // page gets no value.
        if (entry.fromDevice) {
            episode = entry.episodeId;
            seconds = entry.positionSeconds;
        }
        runDetached(pages.openContinueSeries(*entry.series, episode, seconds), u"continue series"_s);
    } else {
        if (!entry.movie) return;
        const auto carried = entry.fromDevice ? std::optional<qint64>(entry.positionSeconds) : std::nullopt;
        runDetached(pages.openContinueMovie(*entry.movie, carried), u"continue film"_s);
    }
}

void VodTabState::toast(const QString& text) { Q_EMIT toastRequested(text); }

// ---- sections' controls -------------------------------------------------------------------------

void VodTabState::toggleRecent() { selectSection(m_section == RecentlyWatched ? ContinueWatching : RecentlyWatched); }

void VodTabState::openGroup(const QString& groupId, const QString& name) {
    m_openGroup = groupId;
    m_openGroupName = name;
    refresh();
}

void VodTabState::closeGroup() {
    m_openGroup.reset();
    m_openGroupName.clear();
    refresh();
}

void VodTabState::createGroup() { runDetached(runCreateGroup(), u"new media group"_s); }

QCoro::Task<> VodTabState::runCreateGroup() {
    if (!m_container) co_return;
    const QString kind = m_series ? u"series"_s : u"movie"_s;
    QPointer<VodTabState> self(this);
    auto prompting = m_container->read(state::vodTabPagesProvider).promptCreateMediaGroup(kind);
    const auto created = co_await std::move(prompting);
    // Stops when the tab is gone, nothing was created or the container is gone. self is tested
    // first because m_container is a member of the tab.
    if (!self || !created || !m_container) co_return;
    m_container->cell(state::mediaGroupsProvider, kind).invalidate();
}

void VodTabState::setSharedDirection(bool byMe) {
    // Set first, because selectSection refreshes at once and reads it.
    m_sharedByMe = byMe;
    selectSection(SharedWithMe);
}

void VodTabState::openShareManager() {
    if (!m_container) return;
    runDetached(m_container->read(state::vodTabPagesProvider).openShareManager(m_sharedByMe), u"manage shares"_s);
}

// ---- multi-select -------------------------------------------------------------------------------

void VodTabState::toggleSelectMode() {
    m_selection.toggleMode();
    refresh();
}

void VodTabState::exitSelect() {
    m_selection.exit();
    refresh();
}

void VodTabState::endBulk(bool failed, const QString& messageKey, int count) {
    // After a failure what was written stays, and the picks too, so the user can try again.
    m_selection.finish(failed);
    // Comes after finish, so the tiles are built from the picks and the mode it left behind.
    refresh();
    if (failed) {
        toast(trKey(u"something_went_wrong"_s));
        return;
    }
    // count holds the rows written, so it can be lower than the number picked: five picks added to
    // favourites, one of them without a playlist, report 4.
    toast(trKey(messageKey).replace(u"{n}"_s, QString::number(count)));
}

// The list the section shows now, read when the action is chosen (never a copy kept from an
// earlier build, which could name entries removed since).
QList<state::VodContinueEntry> VodTabState::currentEntries() {
    if (!m_container) return {};
    // Any section but recently watched reads continue watching, so this fits only the two sections
    // that have select mode.
    const auto& cell = m_section == RecentlyWatched ? state::vodRecentlyWatchedProvider
                                                    : state::vodContinueWatchingProvider;
    const auto& v = m_container->read(cell);
    return vodEntriesOfKind(v.value() ? *v.value() : QList<state::VodContinueEntry>{}, m_series);
}

void VodTabState::addAllToFavourites() {
    // Busy is raised inside runAddAll before its first wait, so a second press during the writes
    // stops here.
    if (m_selection.busy()) return;
    runDetached(runAddAll(m_series ? u"series"_s : u"movie"_s, u"select_added_fav_n"_s), u"add picks"_s);
}

void VodTabState::addAllToMyList() {
    if (m_selection.busy()) return;
    runDetached(runAddAll(m_series ? u"watchlist_series"_s : u"watchlist_movie"_s, u"select_added_list_n"_s),
                u"add picks"_s);
}

void VodTabState::removeAll() {
    if (m_selection.busy()) return;
    runDetached(runRemoveAll(), u"remove picks"_s);
}

QCoro::Task<> VodTabState::runAddAll(QString contentType, QString messageKey) {
    const auto chosen = m_selection.picked(currentEntries());
    // Checked before begin: returning after it would leave the selection busy, with no finish to
    // follow.
    if (chosen.isEmpty() || !m_container) co_return;
    // The rows are made before the first write: the tab may be gone when a write returns.
    std::vector<FavouriteItem> items;
    for (const auto& e : chosen)
        if (auto item = m_selection.favouriteOf(e, contentType)) items.push_back(std::move(*item));
    m_selection.begin();
    Q_EMIT changed();
    QPointer<VodTabState> self(this);
    auto adding = addVodFavourites(m_container, std::move(items), std::move(contentType));
    const VodBulkOutcome done = co_await std::move(adding);
    // endBulk touches members, so it runs only if the tab outlived the writes, which do not depend
    // on the tab themselves.
    if (self) endBulk(done.failed, messageKey, done.count);
}

QCoro::Task<> VodTabState::runRemoveAll() {
    const auto chosen = m_selection.picked(currentEntries());
    if (chosen.isEmpty() || !m_container) co_return;
    m_selection.begin();
    Q_EMIT changed();
    QPointer<VodTabState> self(this);
    std::vector<HistoryRemoval> rows;
    for (const auto& e : chosen)
        if (auto row = m_selection.removalOf(e)) rows.push_back(std::move(*row));
    const QString messageKey = m_series ? u"continue_removed_n"_s : u"select_removed_n"_s;
    auto removing = removeVodHistory(m_container, std::move(rows));
    const VodBulkOutcome done = co_await std::move(removing);
    if (self) endBulk(done.failed, messageKey, done.count);
}

// ---- focus --------------------------------------------------------------------------------------

void VodTabState::attachNode(const QString& label, QQuickItem* item, const QString& method) {
    m_focus.attach(label, item, method);
}

void VodTabState::detachNode(const QString& label, QQuickItem* item) { m_focus.detach(label, item); }

bool VodTabState::focusNode(const QString& label) { return m_focus.focus(label); }

bool VodTabState::focusFirstOf(const QStringList& labels) { return m_focus.focusFirstOf(labels); }

// On the Movies tab, section 2 gives the label moviesChip2.
bool VodTabState::focusChip(int section) { return focusNode(label(u"Chip"_s) + QString::number(section)); }

bool VodTabState::focusFirstPoster() { return focusNode(u"poster"_s); }

bool VodTabState::handleChipDown(int key) {
    if (key != Qt::Key_Down) return false;
    // The panel for an unusable playlist goes first, but only when its node is attached; otherwise
    // focus goes to the section's own targets.
    if (m_unusable && m_focus.attached(label(u"Expired"_s))) return focusNode(label(u"Expired"_s));
    return focusFirstOf(
        chipDownTargets(m_section, m_focus.focusAt(labelPrefix()), m_openGroup.has_value(), m_series, m_sharedByMe));
}

bool VodTabState::handleContentUp(QQuickItem* content, int key) {
    return FocusKit::handleChipContentUp(content, key, m_focus.item(label(u"Chip"_s) + QString::number(chipSection())));
}

bool VodTabState::leaveGridTop(const QString& leaveTopTo) {
    // The method returns true on both paths, even when neither node takes the focus, so the caller
    // sees the move as handled.
    if (!leaveTopTo.isEmpty() && focusNode(leaveTopTo)) return true;
    focusChip(chipSection());
    return true;
}

} // namespace tarvo::ui

#include "features/films/VodTabState.h"

#include "core/DeviceFacts.h"
#include "core/i18n/LocaleController.h"
#include "core/utils/Detached.h"
#include "data/repositories/FavouritesRepository.h"
#include "data/repositories/HistoryRemoval.h"
#include "state/app/AppCells.h"
#include "state/app/ContentCells.h"
#include "state/app/RepositoryCells.h"
#include "state/app/SignalCells.h"
#include "state/app/UiContext.h"
#include "state/groups/MediaGroupCells.h"
#include "state/health/PlaylistHealth.h"
#include "state/home/ContinueWatching.h"
#include "state/live/LiveListSeams.h"
#include "state/playback/Favourites.h"
#include "state/scope/Scopes.h"
#include "state/vod/CatalogueStatsCells.h"
#include "widgets/focus/FocusKit.h"
#include "widgets/focus/FocusTree.h"

#include <QCoroFuture>
#include <QLoggingCategory>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

using namespace Qt::StringLiterals;

namespace tarvo::ui {

Q_LOGGING_CATEGORY(lcVodTab, "tarvo.films.tab")

namespace {

using i18n::trKey;

QString sectionIcon(VodTabState::Section section) {
    switch (section) {
    case VodTabState::Categories: return u"grid_view"_s;
    case VodTabState::Discover: return u"auto_awesome"_s;
    case VodTabState::ContinueWatching: return u"play_circle"_s;
    case VodTabState::MyList: return u"bookmark_border"_s;
    case VodTabState::Favourites: return u"favorite"_s;
    case VodTabState::RecentlyWatched: return u"history"_s;
    case VodTabState::Groups: return u"star_border"_s;
    case VodTabState::SharedWithMe: return u"people"_s;
    case VodTabState::SharedByMe: return u"outbox"_s;
    }
    return {};
}

QString yearOf(const std::optional<QString>& year) { return year.value_or(QString()); }

QString ratingOf(const std::optional<double>& rating) { return rating ? QString::number(*rating, 'f', 1) : QString(); }

// The Movies tab keeps the entries without a series, the Series tab those with one.
QList<state::VodContinueEntry> ofKind(const QList<state::VodContinueEntry>& all, bool series) {
    QList<state::VodContinueEntry> out;
    for (const auto& e : all)
        if (e.series.has_value() == series && (series || e.movie)) out.push_back(e);
    return out;
}

// A title without a playlist belongs to the scope's.
template <typename T>
T withScopePlaylist(const T& title, const QString& scopePlaylist) {
    if (!title.playlistId() || title.playlistId()->isEmpty()) return title.withPlaylist(scopePlaylist);
    return title;
}

template <typename T>
const QList<T>* valueOf(const state::AsyncValue<QList<T>>& v) {
    return v.value();
}

// Loading: the cell is loading and has no value yet.
template <typename V>
bool loadingOf(const V& v) {
    return v.isLoading() && !v.value();
}

} // namespace

std::vector<state::RowRole<VodTabChipRow>> VodTabChipRow::roles() {
    return {{"section", &VodTabChipRow::section},
            {"label", &VodTabChipRow::label},
            {"icon", &VodTabChipRow::icon},
            {"current", &VodTabChipRow::current},
            {"count", &VodTabChipRow::count}};
}

std::vector<state::RowRole<VodTabTile>> VodTabTile::roles() {
    return {{"title", &VodTabTile::title},           {"poster", &VodTabTile::poster},
            {"subtitle", &VodTabTile::subtitle},     {"rating", &VodTabTile::rating},
            {"fallbackId", &VodTabTile::fallbackId}, {"playlistId", &VodTabTile::playlistId},
            {"shareTitle", &VodTabTile::shareTitle}, {"progress", &VodTabTile::progress},
            {"series", &VodTabTile::series},         {"picked", &VodTabTile::picked},
            {"source", &VodTabTile::source}};
}

std::vector<state::RowRole<VodGroupChip>> VodGroupChip::roles() {
    return {{"groupId", &VodGroupChip::groupId},
            {"name", &VodGroupChip::name},
            {"isNew", &VodGroupChip::isNew},
            {"label", &VodGroupChip::label}};
}

QList<QPair<VodTabState::Section, QString>> VodTabState::sectionList() {
    return {{Categories, u"Categories"_s}, {Discover, u"Discover"_s},     {ContinueWatching, u"Continue Watching"_s},
            {MyList, u"My List"_s},        {Favourites, u"Favourites"_s}, {SharedWithMe, u"Shared"_s}};
}

QStringList VodTabState::chipDownTargets(Section section, FocusAt at, bool groupOpen, bool series, bool sentShown) {
    const QString prefix = series ? u"series"_s : u"movies"_s;
    if (section == Categories) {
        switch (at) {
        case FocusAt::chip:
            if (series) return {u"catalogSortStop"_s, prefix + u"CatDropdown"_s, prefix + u"CatSearch"_s};
            return {u"catalogSortStop"_s};
        case FocusAt::sortControl:
            return {prefix + u"PlaylistPill"_s, prefix + u"CatDropdown"_s, prefix + u"CatSearch"_s};
        case FocusAt::playlistOrCategory: return {prefix + u"CatSearch"_s};
        case FocusAt::other: return {};
        }
    }
    if (at != FocusAt::chip) return {};
    switch (section) {
    case ContinueWatching:
    case RecentlyWatched: return {prefix + u"RecentBtn"_s};
    case Discover: return {prefix + u"DiscoverChip"_s};
    case SharedWithMe:
        return {prefix + (sentShown ? u"SharedByMeHalf"_s : u"SharedWithMeHalf"_s), prefix + u"ManageShares"_s};
    case Favourites:
        if (!groupOpen) return {prefix + u"GroupBar"_s, u"poster"_s};
        return {u"poster"_s};
    default: return {u"poster"_s};
    }
}

VodTabState::VodTabState(QObject* parent) : VodTabState(appContainer(), false, DeviceTier::isTv(), parent) {}

VodTabState::VodTabState(state::Container* container, bool series, bool tv, QObject* parent)
    : QObject(parent), m_container(container), m_series(series), m_tv(tv), m_grid(container) {}

VodTabState::~VodTabState() {
    for (auto& c : m_follows) disconnect(c);
    for (auto& c : m_fixed) disconnect(c);
}

void VodTabState::componentComplete() { start(); }

void VodTabState::setSeries(bool on) {
    if (m_started || m_series == on) return;
    m_series = on;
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

int VodTabState::chipSection() const { return m_section == RecentlyWatched ? ContinueWatching : m_section; }

int VodTabState::dropdownSection() const {
    for (const auto& [s, name] : sectionList())
        if (s == m_section) return s;
    return Categories;
}

QString VodTabState::dropdownLabel() const {
    for (const auto& [s, name] : sectionList())
        if (s == dropdownSection()) return name;
    return {};
}

QString VodTabState::dropdownIcon() const { return sectionIcon(Section(dropdownSection())); }

bool VodTabState::showSelectPill() const {
    if (m_tiles.rows().empty()) return false;
    if (m_section == ContinueWatching) return true;
    return m_section == RecentlyWatched && !m_series;
}

bool VodTabState::showSelectBar() const {
    if (!m_selectMode) return false;
    return m_section == ContinueWatching || (m_section == RecentlyWatched && !m_series);
}

// ---- start and following the cells -----------------------------------------------------------

void VodTabState::start() {
    if (m_started) return;
    m_started = true;
    m_grid.setTvDevice(m_tv);
    m_grid.setIsSeries(m_series);
    m_grid.setEmptyIcon(m_series ? u"video_library"_s : u"movie"_s);
    const auto translate = [this] {
        m_grid.setTitle(trKey(m_series ? u"series"_s : u"movies"_s));
        m_grid.setEmptyTitle(trKey(m_series ? u"no_series_here"_s : u"no_movies_here"_s));
        if (m_started && m_section != Categories) scheduleRefresh();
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
        if (chosen == m_sort) {
            m_reverse = !m_reverse;
        } else {
            m_sort = chosen;
            m_reverse = false;
        }
        scheduleRefresh();
    });
    connect(&m_grid, &CatalogueGridState::queryReported, this, [this](const QString& text) {
        if (m_container)
            m_container->set(m_series ? state::seriesTabQueryProvider : state::movieTabQueryProvider, text);
        scheduleRefresh();
    });
    connect(&m_grid, &CatalogueGridState::opened, this, [this](int source) {
        if (!m_container || source < 0 || !m_gridShown || !m_gridBuild || size_t(source) >= m_gridBuild->order.size())
            return;
        const qsizetype at = m_gridBuild->order[size_t(source)];
        const GridSource& shown = *m_gridShown;
        if (m_series && at < shown.series.size()) {
            auto opening = m_container->read(state::openSeriesDetailProvider)(
                withScopePlaylist(shown.series.at(at), shown.stamp));
            runDetached(std::move(opening), u"tab series detail"_s);
        } else if (!m_series && at < shown.movies.size()) {
            auto opening = m_container->read(state::openMovieDetailProvider)(
                withScopePlaylist(shown.movies.at(at), shown.stamp));
            runDetached(std::move(opening), u"tab film detail"_s);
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
    m_fixed.push_back(connect(&c.cell(active), &state::CellBase::changed, this, &VodTabState::onTabActive));
    m_fixed.push_back(connect(&c.cell(state::navDownToContentPulseProvider), &state::CellBase::changed, this, [this] {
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
    if (active == m_lastActive) return;
    m_lastActive = active;
    if (!active) {
        ++m_resetCounter;
        m_grid.setSearchResetToken(m_resetCounter);
        m_container->set(m_series ? state::seriesTabQueryProvider : state::movieTabQueryProvider, QString());
        Q_EMIT changed();
    } else if (m_tv) {
        afterFrame([this] { focusChip(Categories); });
    }
}

void VodTabState::follow(state::CellBase& cell) {
    m_follows.push_back(connect(&cell, &state::CellBase::changed, this, &VodTabState::scheduleRefresh));
}

void VodTabState::followFixed(state::CellBase& cell) {
    m_fixed.push_back(connect(&cell, &state::CellBase::changed, this, &VodTabState::scheduleRefresh));
}

void VodTabState::scheduleRefresh() {
    if (m_refreshQueued) return;
    m_refreshQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_refreshQueued = false;
        refresh();
    });
}

void VodTabState::afterFrame(std::function<void()> fn) { QTimer::singleShot(0, this, std::move(fn)); }

void VodTabState::refresh() {
    if (!m_container) return;
    for (auto& c : m_follows) disconnect(c);
    m_follows.clear();
    auto& c = *m_container;
    auto& repo = c.cell(state::contentRepoForActivePlaylistProvider);
    follow(repo);
    const auto& repoValue = repo.get();
    m_noPlaylist = !repoValue.value() && !repoValue.isLoading();
    auto& unusable = c.cell(state::playlistUnusableProvider);
    follow(unusable);
    m_unusable = unusable.get();
    auto& unseen = c.cell(m_series ? state::unseenSharedSeriesProvider : state::unseenSharedMoviesProvider);
    follow(unseen);
    m_unseen = unseen.get();
    refreshChips();
    if (!m_noPlaylist) {
        if (m_section == Categories) refreshCategories();
        else refreshSection();
    }
    Q_EMIT changed();
}

void VodTabState::refreshChips() {
    std::vector<VodTabChipRow> rows;
    for (const auto& [s, name] : sectionList())
        rows.push_back({int(s), name, sectionIcon(s), s == m_section, s == SharedWithMe ? m_unseen : 0});
    m_chips.setRows(std::move(rows));
}

// ---- the categories section -------------------------------------------------------------------

void VodTabState::refreshCategories() {
    auto& c = *m_container;
    const QString kind = m_series ? u"series"_s : u"movie"_s;
    // The group list: a deleted group that was the selected category falls back to all titles.
    auto& groupsCell = c.cell(state::mediaGroupsProvider, kind);
    follow(groupsCell);
    const auto& groups = groupsCell.get();
    QList<NamedChoice> groupChoices;
    if (const auto* list = groups.value()) {
        for (const auto& g : *list) groupChoices.push_back({state::groupSelId(g.id), g.name});
        if (m_category && state::isGroupSel(*m_category) && !groups.isLoading()) {
            const bool present = std::any_of(list->begin(), list->end(), [&](const db::MediaGroup& g) {
                return state::groupSelId(g.id) == *m_category;
            });
            if (!present) m_category.reset();
        }
    }
    m_grid.setGroups(groupChoices);

    auto& categoriesCell = c.cell(m_series ? state::seriesCategoriesProvider : state::movieCategoriesProvider);
    follow(categoriesCell);
    const auto& categories = categoriesCell.get();
    QList<NamedChoice> categoryChoices;
    if (const auto* list = categories.value())
        for (const auto& cat : *list) categoryChoices.push_back({cat.categoryId(), cat.categoryName()});
    m_grid.setCategories(categoryChoices);
    m_grid.setCategoriesLoading(categories.isLoading());

    auto& queryCell = c.cell(m_series ? state::seriesTabQueryProvider : state::movieTabQueryProvider);
    follow(queryCell);
    const QString query = queryCell.get().trimmed();

    auto& playlists = c.cell(state::playlistsProvider);
    follow(playlists);
    const auto* playlistRows = playlists.get().value();
    m_grid.setAlwaysShowPlaylistMarks(playlistRows && playlistRows->size() > 1);
    auto& scopeId = c.cell(state::vodPlaylistIdProvider);
    follow(scopeId);
    const QString scopePlaylist = scopeId.get().value_or(QString());
    auto& scopeAll = c.cell(state::vodScopeIsAllProvider);
    follow(scopeAll);
    const bool all = scopeAll.get();

    // Statistics: per playlist outside the all-playlists scope, the summed total inside it.
    if (!all) {
        auto& statsCell = c.cell(m_series ? state::seriesCatalogueStatsProvider : state::movieCatalogueStatsProvider);
        follow(statsCell);
        const auto& stats = statsCell.get();
        m_grid.setStats(!stats.isLoading() && stats.value() ? std::optional(*stats.value()) : std::nullopt);
        m_grid.setScopeTotals(std::nullopt, std::nullopt);
    } else {
        auto& scopeCell = c.cell(m_series ? state::allPlaylistsSeriesScopeProvider
                                          : state::allPlaylistsMovieScopeProvider);
        follow(scopeCell);
        m_grid.setStats(std::nullopt);
        const auto* record = scopeCell.get().value();
        const std::optional<ScopeRecord> scope = record ? std::optional(*record) : std::nullopt;
        m_grid.setScopeTotals(scope ? scope->total : std::nullopt, scopePercent(scope));
    }

    bool loading = false;
    const auto pick = [&](auto& cell, bool loadingAsCell) {
        follow(cell);
        const auto& v = cell.get();
        loading = loadingAsCell ? v.isLoading() : loadingOf(v);
        using List = std::decay_t<decltype(*v.value())>;
        return v.value() ? *v.value() : List{};
    };
    // The search results while a search runs, else the open group's titles, else the category's.
    GridSource wanted;
    wanted.sort = m_sort;
    wanted.reverse = m_reverse;
    wanted.stamp = scopePlaylist;
    const auto choose = [&](const auto& results, const auto& inGroup, const auto& forCategory, auto& list) {
        if (!query.isEmpty()) {
            list = pick(c.cell(results), true);
            wanted.selection = u"search:"_s + query;
        } else if (m_category && state::isGroupSel(*m_category)) {
            list = pick(c.cell(inGroup, state::groupIdOf(*m_category)), false);
            wanted.selection = u"group:"_s + *m_category;
        } else {
            list = pick(c.cell(forCategory, m_category), false);
            wanted.selection = m_category ? u"category:"_s + *m_category : u"all"_s;
        }
    };
    if (m_series)
        choose(state::catalogSeriesResultsProvider, state::seriesInGroupProvider, state::seriesForCategoryProvider,
               wanted.series);
    else
        choose(state::catalogMovieResultsProvider, state::moviesInGroupProvider, state::moviesForCategoryProvider,
               wanted.movies);
    wanted.loading = loading;
    m_grid.setSelectedCategoryId(m_category);
    m_grid.setSort(m_sort);
    m_grid.setReverse(m_reverse);
    m_grid.setSearchResetToken(m_resetCounter);
    updateGrid(std::move(wanted));
}

bool VodTabState::GridSource::sameList(const GridSource& other) const {
    return movies.isSharedWith(other.movies) && series.isSharedWith(other.series) && sort == other.sort &&
           reverse == other.reverse && stamp == other.stamp;
}

VodTabState::GridBuildPtr VodTabState::buildGrid(const GridSource& source) {
    auto build = std::make_shared<GridBuild>();
    std::vector<CatalogueGridTitle> titles;
    const bool stamps = !source.stamp.trimmed().isEmpty();
    const auto add = [&](const auto& list) {
        titles.reserve(build->order.size());
        for (const qsizetype i : build->order) {
            CatalogueGridTitle title = catalogueGridTitle(list.at(i));
            if (title.playlistId.isEmpty() && stamps) title.playlistId = source.stamp;
            titles.push_back(std::move(title));
        }
    };
    if (!source.series.isEmpty()) {
        build->order = seriesSortOrder(source.series, source.sort, source.reverse);
        add(source.series);
    } else {
        build->order = movieSortOrder(source.movies, source.sort, source.reverse);
        add(source.movies);
    }
    build->list = std::make_shared<const CatalogueGridList>(CatalogueGridState::prepare(std::move(titles)));
    return build;
}

// A list already shown, being prepared or shown a moment ago is not sorted again; a small one is
// sorted here, a large one on a worker while the grid keeps what it shows (as loading when it
// showed another category, search or group).
void VodTabState::updateGrid(GridSource wanted) {
    if (m_gridShown && m_gridShown->sameList(wanted)) {
        ++m_gridGeneration; // a build still running is not wanted any more
        m_gridPending.reset();
        m_gridShown->selection = wanted.selection;
        m_gridShown->loading = wanted.loading;
        m_grid.setLoading(wanted.loading);
        return;
    }
    const bool otherSelection = !m_gridShown || m_gridShown->selection != wanted.selection;
    if (m_gridPending && m_gridPending->sameList(wanted)) {
        m_gridPending->selection = wanted.selection;
        m_gridPending->loading = wanted.loading;
        m_grid.setLoading(wanted.loading || otherSelection);
        return;
    }
    ++m_gridGeneration;
    m_gridPending.reset();
    const auto recent = std::find_if(m_gridRecent.begin(), m_gridRecent.end(),
                                     [&](const auto& entry) { return entry.first.sameList(wanted); });
    if (recent != m_gridRecent.end()) {
        GridBuildPtr build = std::move(recent->second);
        m_gridRecent.erase(recent);
        m_grid.setLoading(wanted.loading);
        showGrid(std::move(wanted), std::move(build));
        return;
    }
    if (wanted.movies.size() + wanted.series.size() < kGridOnWorkerFrom) {
        ++m_gridBuilds;
        GridBuildPtr build = buildGrid(wanted);
        m_grid.setLoading(wanted.loading);
        showGrid(std::move(wanted), std::move(build));
        return;
    }
    m_grid.setLoading(wanted.loading || otherSelection);
    m_gridPending = wanted;
    runDetached(buildGridOnWorker(std::move(wanted), m_gridGeneration), u"tab grid list"_s);
}

void VodTabState::showGrid(GridSource source, GridBuildPtr build) {
    if (m_gridShown && m_gridBuild) {
        m_gridRecent.insert(m_gridRecent.begin(), {std::move(*m_gridShown), std::move(m_gridBuild)});
        qsizetype titles = 0;
        int kept = 0;
        for (const auto& [from, made] : m_gridRecent) {
            titles += qsizetype(made->order.size());
            if (kept == kGridRecentLists || titles > kGridRecentTitles) break;
            ++kept;
        }
        m_gridRecent.resize(size_t(kept));
    }
    m_gridShown = std::move(source);
    m_gridBuild = std::move(build);
    m_grid.setList(m_gridBuild->list);
}

QCoro::Task<> VodTabState::buildGridOnWorker(GridSource source, quint64 generation) {
    QPointer<VodTabState> self(this);
    QFuture<GridBuildPtr> building = QtConcurrent::run([source] { return buildGrid(source); });
    GridBuildPtr build = co_await building;
    if (!self || generation != m_gridGeneration || !m_gridPending) co_return;
    // The pending entry holds the latest selection and loading state of the same list.
    ++m_gridBuilds;
    GridSource shown = std::move(*m_gridPending);
    m_gridPending.reset();
    m_grid.setLoading(shown.loading);
    showGrid(std::move(shown), std::move(build));
}

// ---- the other sections -----------------------------------------------------------------------

void VodTabState::setTiles(std::vector<VodTabTile> tiles, bool loading, QString title, QString message) {
    m_tiles.setRows(std::move(tiles));
    m_sectionLoading = loading;
    m_emptyTitle = std::move(title);
    m_emptyMessage = std::move(message);
}

void VodTabState::refreshSection() {
    auto& c = *m_container;
    const QString kind = m_series ? u"series"_s : u"movie"_s;
    std::vector<VodTabTile> tiles;
    m_entries.clear();
    m_movies.clear();
    m_seriesList.clear();
    m_shares.clear();
    m_sent.clear();

    const auto titleTiles = [&](auto& cell, bool withRating) {
        follow(cell);
        const auto& v = cell.get();
        if (const auto* list = v.value()) {
            int i = 0;
            for (const auto& t : *list) {
                VodTabTile tile;
                tile.source = i++;
                if constexpr (std::is_same_v<std::decay_t<decltype(t)>, Series>) {
                    tile.rowKey = t.playlistId().value_or(QString()) + u'|' + t.seriesId();
                    tile.title = t.name();
                    tile.poster = t.cover().value_or(QString());
                    tile.fallbackId = t.seriesId();
                    tile.series = true;
                    m_seriesList.push_back(t);
                } else {
                    tile.rowKey = t.playlistId().value_or(QString()) + u'|' + t.streamId();
                    tile.title = t.name();
                    tile.poster = t.poster().value_or(QString());
                    tile.fallbackId = t.streamId();
                    m_movies.push_back(t);
                }
                tile.playlistId = t.playlistId().value_or(QString());
                tile.subtitle = yearOf(t.year());
                if (withRating) tile.rating = ratingOf(t.rating());
                tiles.push_back(std::move(tile));
            }
        }
        return loadingOf(v);
    };

    // Groups and the unusable-line panel: an open group wins over the panel.
    if (m_unusable && !(m_section == Favourites && m_openGroup)) {
        setTiles({}, false, {}, {});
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
        const QString activeId = activeValue && *activeValue ? (*activeValue)->id : QString();
        m_entries = ofKind(v.value() ? *v.value() : QList<state::VodContinueEntry>{}, m_series);
        int i = 0;
        for (const auto& e : m_entries) {
            VodTabTile tile;
            tile.source = i++;
            tile.rowKey = selKey(e) + u'#' + QString::number(tile.source);
            tile.title = e.series ? e.series->name() : e.movie ? e.movie->name() : QString();
            tile.poster = e.series && e.series->cover()  ? *e.series->cover()
                          : e.movie && e.movie->poster() ? *e.movie->poster()
                                                         : QString();
            tile.subtitle = e.subtitle;
            // The Movies tab's recently-watched tiles carry no bar; the Series tab's do.
            tile.progress = (recent && !m_series) ? -1 : e.progress;
            const auto ownPlaylist = e.series ? e.series->playlistId() : e.movie->playlistId();
            if (!e.fromDevice && ownPlaylist.value_or(QString()) == activeId)
                tile.fallbackId = e.series ? e.series->seriesId() : e.movie->streamId();
            tile.playlistId = ownPlaylist.value_or(QString());
            tile.series = m_series;
            tile.picked = m_picks.contains(selKey(e));
            tiles.push_back(std::move(tile));
        }
        if (recent)
            setTiles(std::move(tiles), loadingOf(v), u"Nothing watched yet"_s,
                     m_series ? u"Shows you watch show up here."_s : u"Movies you watch show up here."_s);
        else
            setTiles(std::move(tiles), loadingOf(v), u"Nothing to continue"_s,
                     m_series ? u"Shows you start watching appear here so you can jump back into the next episode."_s
                              : u"Movies you start watching show up here so you can pick up where you left off. "
                                u"Finished ones move to Recently Watched."_s);
        break;
    }
    case MyList: {
        const bool loading = m_series ? titleTiles(c.cell(state::watchlistSeriesProvider), true)
                                      : titleTiles(c.cell(state::watchlistMoviesProvider), true);
        setTiles(std::move(tiles), loading, u"Nothing in your list yet"_s,
                 m_series ? u"Add a show to My List to save it for later."_s
                          : u"Add a movie to My List to save it for later."_s);
        break;
    }
    case Favourites: {
        if (m_openGroup) {
            const bool loading = m_series ? titleTiles(c.cell(state::seriesInGroupProvider, *m_openGroup), false)
                                          : titleTiles(c.cell(state::moviesInGroupProvider, *m_openGroup), false);
            setTiles(std::move(tiles), loading, m_openGroupName,
                     (m_series ? u"Nothing in this group yet. Open a show and use "_s
                               : u"Nothing in this group yet. Open a film and use "_s) +
                         u"\"Add to group\" to put it here."_s);
            break;
        }
        auto& groupsCell = c.cell(state::mediaGroupsProvider, kind);
        follow(groupsCell);
        std::vector<VodGroupChip> chips;
        if (const auto* list = groupsCell.get().value())
            for (const auto& g : *list)
                chips.push_back({g.id, g.name, false, chips.empty() ? label(u"GroupBar"_s) : QString()});
        chips.push_back(
            {QString(), trKey(u"new_group"_s), true, chips.empty() ? label(u"GroupBar"_s) : label(u"GroupsNew"_s)});
        m_groupChips.setRows(std::move(chips));
        const bool loading = m_series ? titleTiles(c.cell(state::favouriteSeriesProvider), true)
                                      : titleTiles(c.cell(state::favouriteMoviesProvider), true);
        setTiles(std::move(tiles), loading, m_series ? u"No favourite shows yet"_s : u"No favourite movies yet"_s,
                 m_series ? u"Mark a show as a favourite and it appears here."_s
                          : u"Mark a movie as a favourite and it appears here."_s);
        break;
    }
    case SharedWithMe: {
        // A share's tile: its title and logo, the sender or recipient under it.
        const auto shareTiles = [&](auto& cell, auto& kept, const QString& lineKey, auto nameOf) {
            follow(cell);
            const auto& v = cell.get();
            if (const auto* list = v.value()) kept = *list;
            int i = 0;
            for (const auto& s : kept) {
                VodTabTile tile;
                tile.source = i;
                tile.rowKey = QString::number(s.id) + u'#' + QString::number(i++);
                tile.title = s.title;
                tile.poster = s.logo;
                tile.subtitle = trKey(lineKey).replace(u"%s"_s, nameOf(s));
                tile.fallbackId = s.referenceId;
                tile.shareTitle = s.title;
                tile.series = m_series;
                tiles.push_back(std::move(tile));
            }
            return loadingOf(v);
        };
        if (m_sharedByMe) {
            const bool loading = shareTiles(c.cell(m_series ? state::sentSeriesProvider : state::sentMoviesProvider),
                                            m_sent, u"shared_to"_s, [](const state::SentShare& s) { return s.toName; });
            setTiles(std::move(tiles), loading, trKey(u"nothing_sent_yet"_s), trKey(u"nothing_sent_hint"_s));
        } else {
            shareTiles(c.cell(m_series ? state::sharedSeriesProvider : state::sharedMoviesProvider), m_shares,
                       u"shared_by"_s, [](const state::SharedItem& s) { return s.fromName; });
            // Received shares never show as loading.
            setTiles(std::move(tiles), false, trKey(m_series ? u"no_shared_series"_s : u"no_shared_movies"_s),
                     trKey(u"nothing_shared_hint"_s));
        }
        break;
    }
    default: setTiles({}, false, {}, {}); break;
    }
}

// ---- the frame ----------------------------------------------------------------------------------

void VodTabState::selectSection(int section) {
    if (section < 0 || section >= kSectionCount) return;
    m_section = Section(section);
    refresh();
    if (m_section == SharedWithMe) afterFrame([this] { showNewShares(); });
}

void VodTabState::chooseChip(int section) {
    selectSection(section);
    afterFrame([this, section] { focusChip(section); });
}

void VodTabState::showNewShares() { runDetached(runNewShares(), u"new shares notice"_s); }

QCoro::Task<> VodTabState::runNewShares() {
    if (!m_container || m_noticeShowing) co_return;
    const QString kind = m_series ? u"series"_s : u"movie"_s;
    const auto shares = m_container->read(state::newSharesOfKindProvider)(kind);
    if (shares.isEmpty()) co_return;
    m_noticeShowing = true;
    Q_EMIT changed();
    QPointer<VodTabState> self(this);
    const auto popup = m_container->read(state::vodTabPagesProvider).showNewShares;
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
    if (!self) co_return;
    m_noticeShowing = false;
    Q_EMIT changed();
    if (m_container) m_container->read(state::vodTabPagesProvider).reloadShareInbox();
}

void VodTabState::openTile(int index) {
    if (!m_container || index < 0 || index >= int(m_tiles.rows().size())) return;
    const int source = m_tiles.rows()[size_t(index)].source;
    switch (m_section) {
    case ContinueWatching:
    case RecentlyWatched: {
        if (source >= m_entries.size()) return;
        const auto& entry = m_entries.at(source);
        if (m_selectMode) {
            const QString key = selKey(entry);
            if (!m_picks.remove(key)) m_picks.insert(key);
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
    if (!self || !created || !m_container) co_return;
    m_container->cell(state::mediaGroupsProvider, kind).invalidate();
}

void VodTabState::setSharedDirection(bool byMe) {
    m_sharedByMe = byMe;
    selectSection(SharedWithMe);
}

void VodTabState::openShareManager() {
    if (!m_container) return;
    runDetached(m_container->read(state::vodTabPagesProvider).openShareManager(m_sharedByMe), u"manage shares"_s);
}

// ---- multi-select -------------------------------------------------------------------------------

QString VodTabState::selKey(const state::VodContinueEntry& entry) const {
    if (m_series) {
        if (!entry.series) return u"|"_s;
        return entry.series->playlistId().value_or(QString()) + u'|' + entry.series->seriesId();
    }
    if (!entry.movie) return u"|"_s;
    return entry.movie->playlistId().value_or(QString()) + u'|' + entry.movie->streamId();
}

void VodTabState::toggleSelectMode() {
    m_selectMode = !m_selectMode;
    if (!m_selectMode) m_picks.clear();
    refresh();
}

void VodTabState::exitSelect() {
    m_selectMode = false;
    m_picks.clear();
    refresh();
}

void VodTabState::endBulk(bool failed, const QString& messageKey, int count) {
    m_busy = false;
    if (failed) {
        // What was written stays; the picks stay too, so the user can try again.
        refresh();
        toast(trKey(u"something_went_wrong"_s));
        return;
    }
    m_picks.clear();
    m_selectMode = false;
    refresh();
    toast(trKey(messageKey).replace(u"{n}"_s, QString::number(count)));
}

// The list the section shows now, read when the action is chosen (never a copy kept from an
// earlier build, which could name entries removed since).
QList<state::VodContinueEntry> VodTabState::currentEntries() {
    if (!m_container) return {};
    const auto& cell = m_section == RecentlyWatched ? state::vodRecentlyWatchedProvider
                                                    : state::vodContinueWatchingProvider;
    const auto& v = m_container->read(cell);
    return ofKind(v.value() ? *v.value() : QList<state::VodContinueEntry>{}, m_series);
}

QList<state::VodContinueEntry> VodTabState::picked(const QList<state::VodContinueEntry>& entries) const {
    QList<state::VodContinueEntry> out;
    for (const auto& e : entries)
        if (m_picks.contains(selKey(e))) out.push_back(e);
    return out;
}

void VodTabState::addAllToFavourites() {
    if (m_busy) return;
    runDetached(runAddAll(m_series ? u"series"_s : u"movie"_s, u"select_added_fav_n"_s), u"add picks"_s);
}

void VodTabState::addAllToMyList() {
    if (m_busy) return;
    runDetached(runAddAll(m_series ? u"watchlist_series"_s : u"watchlist_movie"_s, u"select_added_list_n"_s),
                u"add picks"_s);
}

void VodTabState::removeAll() {
    if (m_busy) return;
    runDetached(runRemoveAll(), u"remove picks"_s);
}

QCoro::Task<> VodTabState::runAddAll(QString contentType, QString messageKey) {
    const auto chosen = picked(currentEntries());
    if (chosen.isEmpty() || !m_container) co_return;
    m_busy = true;
    Q_EMIT changed();
    QPointer<VodTabState> self(this);
    QPointer<state::Container> container = m_container;
    const auto repository = container->read(state::favouritesRepositoryProvider);
    int added = 0;
    bool failed = false;
    std::vector<state::FavouriteRef> written;
    for (const auto& e : chosen) {
        FavouriteItem item;
        item.contentType = contentType;
        if (m_series) {
            if (!e.series || e.series->playlistId().value_or(QString()).isEmpty()) continue;
            item.contentId = e.series->seriesId();
            item.playlistId = *e.series->playlistId();
            item.title = e.series->name();
            item.imageUrl = e.series->cover();
            item.year = e.series->year();
            item.categoryId = e.series->categoryId();
        } else {
            if (!e.movie || e.movie->playlistId().value_or(QString()).isEmpty()) continue;
            item.contentId = e.movie->streamId();
            item.playlistId = *e.movie->playlistId();
            item.title = e.movie->name();
            item.imageUrl = e.movie->poster();
            item.year = e.movie->year();
            item.containerExt = e.movie->containerExtension();
            item.categoryId = e.movie->categoryId();
        }
        try {
            auto adding = repository->add(item);
            co_await std::move(adding);
        } catch (const std::exception& error) {
            qCWarning(lcVodTab).noquote() << "TABSELECT add failed after" << added << ":" << error.what();
            failed = true;
            break;
        }
        written.push_back({contentType, item.contentId, item.playlistId});
        ++added;
    }
    if (container)
        for (const auto& ref : written) container->cell(state::isFavouriteProvider, ref).invalidate();
    if (self) endBulk(failed, messageKey, added);
}

QCoro::Task<> VodTabState::runRemoveAll() {
    const auto chosen = picked(currentEntries());
    if (chosen.isEmpty() || !m_container) co_return;
    m_busy = true;
    Q_EMIT changed();
    QPointer<VodTabState> self(this);
    QPointer<state::Container> container = m_container;
    std::vector<HistoryRemoval> rows;
    for (const auto& e : chosen) {
        if (m_series) {
            if (!e.series) continue;
            rows.push_back(
                {u"series"_s, e.series->seriesId(), e.series->playlistId().value_or(QString()), e.series->seriesId()});
        } else {
            if (!e.movie) continue;
            rows.push_back({u"movie"_s, e.movie->streamId(), e.movie->playlistId().value_or(QString()), std::nullopt});
        }
    }
    int removed = 0;
    bool failed = false;
    try {
        auto database = container->read(state::appDatabaseProvider);
        if (!database) throw std::runtime_error("no database");
        auto removing = removeHistoryRows(*database, container->read(state::householdSyncRemoverProvider),
                                          std::move(rows));
        removed = co_await std::move(removing);
    } catch (const std::exception& error) {
        qCWarning(lcVodTab).noquote() << "TABSELECT remove failed:" << error.what();
        failed = true;
    }
    // Rows removed before a failure stay removed: the lists load again either way. The tab's own
    // lists are made from these two, so they follow.
    if (container) {
        container->invalidate(state::continueWatchingProvider);
        container->invalidate(state::recentlyWatchedVodProvider);
    }
    if (self) endBulk(failed, m_series ? u"continue_removed_n"_s : u"select_removed_n"_s, removed);
}

// ---- focus --------------------------------------------------------------------------------------

void VodTabState::attachNode(const QString& label, QQuickItem* item, const QString& method) {
    if (!item) return;
    m_nodes.insert(label, Node{item, method});
}

void VodTabState::detachNode(const QString& label, QQuickItem* item) {
    auto it = m_nodes.find(label);
    if (it != m_nodes.end() && it->item == item) m_nodes.erase(it);
}

bool VodTabState::attached(const QString& label) const {
    const auto it = m_nodes.constFind(label);
    if (it == m_nodes.constEnd() || !it->item) return false;
    const QQuickItem* item = it->item;
    return item->window() && item->isVisible() && item->isEnabled();
}

bool VodTabState::focusNode(const QString& label) {
    if (!attached(label)) return false;
    const Node node = m_nodes.value(label);
    if (!node.method.isEmpty()) {
        QVariant answer;
        if (!QMetaObject::invokeMethod(node.item, node.method.toLatin1().constData(), Q_RETURN_ARG(QVariant, answer)))
            return false;
        return answer.toBool();
    }
    return focus::moveFocus(node.item);
}

bool VodTabState::focusFirstOf(const QStringList& labels) {
    for (const QString& l : labels)
        if (focusNode(l)) return true;
    return false;
}

bool VodTabState::focusChip(int section) { return focusNode(label(u"Chip"_s) + QString::number(section)); }

bool VodTabState::focusFirstPoster() { return focusNode(u"poster"_s); }

VodTabState::FocusAt VodTabState::focusAt() const {
    const auto focused = [this](const QString& l) {
        const auto it = m_nodes.constFind(l);
        return it != m_nodes.constEnd() && it->item && it->item->hasActiveFocus();
    };
    for (int i = 0; i < kSectionCount; ++i)
        if (focused(label(u"Chip"_s) + QString::number(i))) return FocusAt::chip;
    if (focused(u"catalogSortStop"_s)) return FocusAt::sortControl;
    if (focused(label(u"PlaylistPill"_s)) || focused(label(u"CatDropdown"_s))) return FocusAt::playlistOrCategory;
    return FocusAt::other;
}

bool VodTabState::handleChipDown(int key) {
    if (key != Qt::Key_Down) return false;
    if (m_unusable && attached(label(u"Expired"_s))) return focusNode(label(u"Expired"_s));
    return focusFirstOf(chipDownTargets(m_section, focusAt(), m_openGroup.has_value(), m_series, m_sharedByMe));
}

bool VodTabState::handleContentUp(QQuickItem* content, int key) {
    const auto it = m_nodes.constFind(label(u"Chip"_s) + QString::number(chipSection()));
    QQuickItem* chip = it != m_nodes.constEnd() ? it->item.data() : nullptr;
    return FocusKit::handleChipContentUp(content, key, chip);
}

bool VodTabState::leaveGridTop(const QString& leaveTopTo) {
    if (!leaveTopTo.isEmpty() && focusNode(leaveTopTo)) return true;
    focusChip(chipSection());
    return true;
}

} // namespace tarvo::ui

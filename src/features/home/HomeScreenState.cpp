#include "features/home/HomeScreenState.h"

#include "features/home/ContinueManageState.h"
#include "features/home/TrendingViewAll.h"

#include "core/Artwork.h"
#include "core/DeviceFacts.h"
#include "core/YoutubeLinks.h"
#include "core/i18n/LocaleController.h"
#include "core/utils/Detached.h"
#include "core/utils/Log.h"
#include "data/domain/AdultContent.h"
#include "data/domain/TitleMatch.h"
#include "data/repositories/HistoryRemoval.h"
#include "state/adult/AdultCells.h"
#include "state/app/AppCells.h"
#include "state/app/ContentCells.h"
#include "state/app/UiContext.h"
#include "state/health/PlaylistHealth.h"
#include "state/hidden/HiddenContent.h"
#include "state/hidden/HiddenKeys.h"
#include "state/home/CinemaHeroes.h"
#include "state/home/CinemaRailCells.h"
#include "state/home/HomeHubRails.h"
#include "state/home/HomePools.h"
#include "state/home/ShortClipCells.h"
#include "state/live/LiveListSeams.h"
#include "state/notifications/NotificationBadge.h"
#include "state/playback/ContentActions.h"
#include "state/playback/OpenPlayer.h"
#include "state/prefs/PrefHolders.h"
#include "state/search/TitleLookup.h"
#include "state/shares/ShareCells.h"
#include "state/shares/SharedItems.h"
#include "state/vod/CatalogueLists.h"
#include "state/vod/PosterFallbackCells.h"
#include "state/vod/ViewAllSeams.h"
#include "state/vod/VodTabSeams.h"

#include <QQmlEngine>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace tarvo::features::home {

namespace {

QString homeTr(const QString& key) { return i18n::LocaleController::instance().tr(key); }

QString ratingOf(const std::optional<double>& rating) { return rating ? QString::number(*rating, 'f', 1) : QString(); }

HomeCardRow filmCard(const Movie& m, int source) {
    return {.rowKey = u"m|"_s + m.playlistId().value_or(QString()) + u'|' + m.streamId(),
            .source = source,
            .title = displayTitle(m.name()),
            .poster = m.poster().value_or(QString()),
            .subtitle = m.year().value_or(QString()),
            .rating = ratingOf(m.rating()),
            .fallbackId = m.streamId(),
            .playlistId = m.playlistId().value_or(QString())};
}

HomeCardRow seriesCard(const Series& s, int source) {
    return {.rowKey = u"s|"_s + s.playlistId().value_or(QString()) + u'|' + s.seriesId(),
            .source = source,
            .title = displayTitle(s.name()),
            .poster = s.cover().value_or(QString()),
            .subtitle = s.year().value_or(QString()),
            .rating = ratingOf(s.rating()),
            .fallbackId = s.seriesId(),
            .playlistId = s.playlistId().value_or(QString()),
            .isSeries = true};
}

HomeCardRow titleCard(const HomeTitle& t, int source) {
    return t.movie ? filmCard(*t.movie, source) : seriesCard(*t.series, source);
}

// A title the watch list leaves out.
bool watchlistDrops(const QString& name, const std::optional<QString>& categoryId,
                    const std::optional<QString>& playlistId, const QSet<QString>& adultIds,
                    const state::HiddenByPlaylist& hidden) {
    if (looksHighRes(foldSuperscript(name)) || isAdultItemTitle(name)) return true;
    const QString category = categoryId.value_or(QString());
    if (category.isEmpty()) return false;
    return adultIds.contains(category) || hidden.forPlaylist(playlistId.value_or(QString())).contains(category);
}

template <typename T>
T boundTo(const T& title, const std::optional<QString>& activeId) {
    return title.playlistId().value_or(QString()).isEmpty() && activeId ? title.withPlaylist(*activeId) : title;
}

} // namespace

HomeCardRow homeTitleCard(const HomeTitle& title, int source) { return titleCard(title, source); }

HomeTitle trendingTitle(const state::TrendingItem& item, const std::optional<QString>& activeId) {
    if (const Movie* film = item.movie()) return {boundTo(*film, activeId), std::nullopt};
    if (const Series* series = item.series()) return {std::nullopt, boundTo(*series, activeId)};
    return {};
}

namespace {

template <typename T>
QCoro::Task<> openViewAllOf(QPointer<state::Container> container, state::ViewAllRequest<T> request) {
    if (!container) co_return;
    if constexpr (std::is_same_v<T, Movie>) {
        auto opening = container->read(state::openViewAllMoviesProvider)(std::move(request));
        co_await std::move(opening);
    } else {
        auto opening = container->read(state::openViewAllSeriesProvider)(std::move(request));
        co_await std::move(opening);
    }
}

QCoro::Task<> openHubCategoryOf(QPointer<state::Container> container, state::HubCat category) {
    if (!container) co_return;
    auto opening = container->read(state::openHubCategoryProvider)(std::move(category));
    co_await std::move(opening);
}

} // namespace

HomeSizes HomeSizes::at(double s) {
    return {.cardWidth = 180 * s,
            .rowHeight = 270 * s + 50,
            .tileWidth = 210 * s,
            .tileHeight = 190 * s,
            .top10Height = 260 * s};
}

std::vector<state::RowRole<HomePageRow>> HomePageRow::roles() {
    return {{"beltId", &HomePageRow::beltId},         {"kind", &HomePageRow::kind},
            {"title", &HomePageRow::title},           {"viewAll", &HomePageRow::viewAll},
            {"itemHeight", &HomePageRow::itemHeight}, {"cardWidth", &HomePageRow::cardWidth},
            {"editTile", &HomePageRow::editTile},     {"note", &HomePageRow::note}};
}

std::vector<state::RowRole<HomeCardRow>> HomeCardRow::roles() {
    return {{"title", &HomeCardRow::title},
            {"poster", &HomeCardRow::poster},
            {"subtitle", &HomeCardRow::subtitle},
            {"rating", &HomeCardRow::rating},
            {"caption", &HomeCardRow::caption},
            {"fallbackId", &HomeCardRow::fallbackId},
            {"playlistId", &HomeCardRow::playlistId},
            {"progress", [](const HomeCardRow& r) { return r.progress ? QVariant(*r.progress) : QVariant(); }},
            {"isSeries", &HomeCardRow::isSeries},
            {"source", &HomeCardRow::source},
            {"rank", &HomeCardRow::rank},
            {"live", &HomeCardRow::live}};
}

QList<state::HomeBelt> shownBelts(const HomeBeltInputs& in) {
    QList<state::HomeBelt> out;
    if (in.noRepository) return out;
    for (state::HomeBelt belt : in.order) {
        if (belt == state::HomeBelt::live || belt == state::HomeBelt::recordings) continue;
        if (in.hidden.contains(state::homeBeltKey(belt))) continue;
        if (in.unusable && belt != state::HomeBelt::shorts) continue;
        out.push_back(belt);
    }
    return out;
}

HomeScreenState::HomeScreenState(QObject* parent) : HomeScreenState(ui::appContainer(), parent) {}

HomeScreenState::HomeScreenState(state::Container* container, QObject* parent)
    : QObject(parent), m_container(container), m_hero(std::make_unique<HomeHero>(container, this)) {
    QQmlEngine::setObjectOwnership(m_hero.get(), QQmlEngine::CppOwnership);
    connect(m_hero.get(), &HomeHero::snack, this, &HomeScreenState::snack);
    connect(&i18n::LocaleController::instance(), &i18n::LocaleController::localeChanged, this,
            &HomeScreenState::scheduleRefresh);
    connect(MyDeviceName::listenable(), &MyDeviceName::valueChanged, this, &HomeScreenState::scheduleRefresh);
    refresh();
}

HomeScreenState::~HomeScreenState() = default;

void HomeScreenState::follow(state::CellBase& cell) {
    for (const auto& c : m_followed)
        if (c == &cell) return;
    m_followed.emplace_back(&cell);
    connect(&cell, &state::CellBase::changed, this, &HomeScreenState::scheduleRefresh);
}

void HomeScreenState::scheduleRefresh() {
    if (m_refreshPending) return;
    m_refreshPending = true;
    QTimer::singleShot(0, this, [this] {
        m_refreshPending = false;
        refresh();
    });
}

QAbstractListModel* HomeScreenState::cards(const QString& beltId) {
    auto& slot = m_cards[beltId];
    if (!slot) {
        slot = std::make_unique<state::RowListModel<HomeCardRow>>();
        QQmlEngine::setObjectOwnership(slot.get(), QQmlEngine::CppOwnership);
    }
    return slot.get();
}

void HomeScreenState::setCards(const QString& beltId, std::vector<HomeCardRow> rows) {
    static_cast<state::RowListModel<HomeCardRow>*>(cards(beltId))->setRows(std::move(rows));
}

std::optional<HomeTitle> HomeScreenState::titleAt(const QString& beltId, int source) const {
    auto it = m_titles.find(beltId);
    if (it == m_titles.end() || source < 0 || source >= it->second.size()) return std::nullopt;
    return it->second.at(source);
}

void HomeScreenState::posterBelt(const QString& beltId, const QString& title, const QList<HomeTitle>& titles,
                                 bool viewAll, std::vector<HomePageRow>& rows) {
    if (titles.isEmpty()) return;
    std::vector<HomeCardRow> cardRows;
    for (int i = 0; i < titles.size(); ++i) cardRows.push_back(titleCard(titles[i], i));
    m_titles[beltId] = titles;
    setCards(beltId, std::move(cardRows));
    rows.push_back({.beltId = beltId,
                    .kind = u"posters"_s,
                    .title = title,
                    .viewAll = viewAll,
                    .itemHeight = m_sizes.rowHeight,
                    .cardWidth = m_sizes.cardWidth});
}

void HomeScreenState::refresh() {
    if (!m_container) return;
    auto& c = *m_container;
    auto& repoCell = c.cell(state::contentRepoForActivePlaylistProvider);
    auto& scaleCell = c.cell(state::uiScaleProvider);
    auto& railsCell = c.cell(homeNeedsFreeRailsProvider);
    auto& orderCell = c.cell(state::homeBeltOrderProvider);
    auto& hiddenCell = c.cell(state::hiddenHomeBeltsProvider);
    auto& unusableCell = c.cell(state::playlistUnusableProvider);
    for (state::CellBase* cell : std::initializer_list<state::CellBase*>{&repoCell, &scaleCell, &railsCell, &orderCell,
                                                                         &hiddenCell, &unusableCell})
        follow(*cell);

    const auto& repo = repoCell.get();
    HomeBeltInputs in;
    in.noRepository = !repo.isLoading() && (!repo.value() || !*repo.value());
    in.freeRails = railsCell.get();
    in.unusable = unusableCell.get();
    in.order = orderCell.get().state();
    in.hidden = hiddenCell.get().state();
    m_sizes = HomeSizes::at(scaleCell.get().state());
    const bool changedFlags = m_noRepository != in.noRepository || m_freeRails != in.freeRails;
    m_noRepository = in.noRepository;
    m_freeRails = in.freeRails && !in.noRepository;

    std::vector<HomePageRow> rows;
    if (m_freeRails) {
        rows.push_back({.beltId = u"discover"_s, .kind = u"discover"_s, .itemHeight = 96, .cardWidth = 0});
        hubRails(rows);
    }
    for (state::HomeBelt belt : shownBelts(in)) appendBelt(belt, rows);
    m_rows.setRows(std::move(rows));
    (void)changedFlags;
    Q_EMIT changed();
}

void HomeScreenState::hubRails(std::vector<HomePageRow>& rows) {
    auto& c = *m_container;
    auto& categoriesCell = c.cell(state::hubCategoriesProvider);
    follow(categoriesCell);
    const auto* categories = categoriesCell.get().value();
    for (const auto& rail : state::homeHubRails()) {
        auto& cell = c.cell(state::homeHubRailProvider, rail.slug);
        follow(cell);
        const auto* items = cell.get().value();
        if (!items || items->isEmpty()) continue;
        const QString beltId = u"hub:"_s + rail.slug;
        m_hubItems[beltId] = *items;
        std::vector<HomeCardRow> cardRows;
        for (int i = 0; i < items->size(); ++i) {
            const auto& item = items->at(i);
            cardRows.push_back({.rowKey = item.id,
                                .source = i,
                                .title = item.title,
                                .poster = item.thumbnail,
                                .subtitle = item.durationLabel(),
                                .live = item.live});
        }
        setCards(beltId, std::move(cardRows));
        const auto category = state::hubRailCategory(rail.slug, categories ? *categories : QList<state::HubCat>{});
        if (category)
            m_viewAll[beltId] = [container = QPointer<state::Container>(m_container), cat = *category]() {
                return openHubCategoryOf(container, cat);
            };
        rows.push_back({.beltId = beltId,
                        .kind = u"hubRail"_s,
                        .title = rail.title,
                        .viewAll = category.has_value(),
                        .itemHeight = kHubRailHeight,
                        .cardWidth = kHubCardWidth});
    }
}

void HomeScreenState::openHubItem(const QString& beltId, int source) {
    const auto it = m_hubItems.find(beltId);
    if (it == m_hubItems.end() || source < 0 || source >= it->second.size()) return;
    const auto& items = it->second;
    auto clipOf = [](const state::HubItem& item) { return state::ArchiveClip{.id = item.id, .title = item.title}; };
    QList<state::ArchiveClip> queue;
    for (int i = 0; i < items.size(); ++i)
        if (i != source) queue.push_back(clipOf(items[i]));
    auto opening = m_container->read(state::openArchivePlayerProvider)(clipOf(items[source]), std::move(queue));
    runDetached(openThenRestore(std::move(opening), beltId, source), u"home hub clip"_s);
}

// ---- the belts -----------------------------------------------------------------------------------

// One row per belt the page can show: its id on the page, the translation key of its title (none:
// the belt names itself), and the member that reads its cells and adds its rows. Belts without a
// row (live, recordings) take no room.
const std::vector<HomeScreenState::BeltSpec>& HomeScreenState::beltTable() {
    using H = HomeScreenState;
    static const std::vector<BeltSpec> table{
        {state::HomeBelt::continueWatching, u"continue", u"continue_watching", &H::continueBelt},
        {state::HomeBelt::top10, u"top10", u"trending_now", &H::top10Belt},
        {state::HomeBelt::shorts, u"shorts", u"trending_shorts", &H::shortsBelt},
        {state::HomeBelt::cinema, u"cinema", u"whats_on_at_the_movies", &H::cinemaBelt},
        {state::HomeBelt::watchlist, u"watchlist", u"my_list", &H::watchlistBelt},
        {state::HomeBelt::movies, u"movies", u"recently_added", &H::recentFilmsBelt},
        {state::HomeBelt::series, u"series", u"series_and_shows", &H::recentSeriesBelt},
        {state::HomeBelt::sharedWithMe, u"shared", u"shared_with_me", &H::sharedBelt},
        {state::HomeBelt::movieCategories, u"movieCategories", u"movies", &H::filmCategoryBelts},
        {state::HomeBelt::seriesCategories, u"seriesCategories", u"", &H::seriesCategoryBelts},
    };
    return table;
}

void HomeScreenState::appendBelt(state::HomeBelt belt, std::vector<HomePageRow>& rows) {
    const auto& table = beltTable();
    const auto spec = std::find_if(table.begin(), table.end(), [belt](const BeltSpec& s) { return s.belt == belt; });
    if (spec == table.end()) return;
    BeltContext context{*spec, rows};
    (this->*spec->add)(context);
}

QString HomeScreenState::BeltContext::title() const {
    return spec.titleKey.isEmpty() ? QString() : homeTr(spec.titleKey.toString());
}

QString HomeScreenState::BeltContext::id() const { return spec.id.toString(); }

void HomeScreenState::skeletonRow(BeltContext& belt, double itemHeight, double cardWidth) {
    belt.rows.push_back({.beltId = u"skeleton:"_s + belt.id(),
                         .kind = u"skeleton"_s,
                         .title = belt.title(),
                         .itemHeight = itemHeight,
                         .cardWidth = cardWidth});
}

void HomeScreenState::skeletonRow(BeltContext& belt) { skeletonRow(belt, m_sizes.rowHeight, m_sizes.cardWidth); }

void HomeScreenState::continueBelt(BeltContext& belt) {
    auto& cell = m_container->cell(state::continueWatchingProvider);
    follow(cell);
    const auto& v = cell.get();
    if (v.isLoading() && !v.data) return skeletonRow(belt);
    const auto* list = v.hasError() ? nullptr : (v.data ? &*v.data : nullptr);
    if (!list || list->isEmpty()) {
        m_continue.clear();
        return;
    }
    m_continue = *list;
    const QString ownName = MyDeviceName::listenable()->value().trimmed();
    std::vector<HomeCardRow> cardRows;
    QList<HomeTitle> titles;
    for (int i = 0; i < m_continue.size(); ++i) {
        const auto& e = m_continue[i];
        HomeCardRow row;
        row.rowKey = e.itemKey();
        row.source = i;
        row.title = displayTitle(e.title());
        row.poster = e.series ? e.series->cover().value_or(QString())
                              : (e.movie ? e.movie->poster().value_or(QString()) : QString());
        row.subtitle = e.subtitle();
        row.progress = e.progress;
        row.caption = e.fromDevice ? *e.fromDevice : ownName;
        if (e.movie && !e.series && !e.isRemote()) row.fallbackId = e.movie->streamId();
        row.playlistId = e.series ? e.series->playlistId().value_or(QString())
                                  : (e.movie ? e.movie->playlistId().value_or(QString()) : QString());
        cardRows.push_back(row);
        titles.push_back({e.movie, e.series});
    }
    m_titles[belt.id()] = titles;
    setCards(belt.id(), std::move(cardRows));
    belt.rows.push_back({.beltId = belt.id(),
                         .kind = u"posters"_s,
                         .title = belt.title(),
                         .itemHeight = m_sizes.rowHeight,
                         .cardWidth = m_sizes.cardWidth,
                         .editTile = true});
}

void HomeScreenState::recentFilmsBelt(BeltContext& belt) {
    auto& cell = m_container->cell(recentlyAddedMixedProvider);
    follow(cell);
    const auto& v = cell.get();
    if (v.isLoading() && !v.data) return skeletonRow(belt);
    const auto* list = v.value();
    if (!list && !(v.isLoading() && v.data)) return;
    const QString title = belt.title();
    m_viewAll[belt.id()] = [container = QPointer<state::Container>(m_container), title]() {
        state::ViewAllRequest<Movie> request{title, &container->cell(recentlyAddedFullProvider), std::nullopt};
        return openViewAllOf(container, request);
    };
    posterBelt(belt.id(), title, list ? *list : *v.data, true, belt.rows);
}

void HomeScreenState::recentSeriesBelt(BeltContext& belt) {
    auto& c = *m_container;
    auto& cell = c.cell(state::recentSeriesProvider);
    follow(cell);
    const auto& v = cell.get();
    if (v.isLoading() && !v.data) return skeletonRow(belt);
    if (v.hasError() || !v.data) return;
    // The newest series are the active playlist's, listed without their playlist id.
    const auto activeId = state::activePlaylistId(c.read(state::activePlaylistProvider));
    QList<HomeTitle> titles;
    for (const auto& s : *v.data)
        titles.push_back(
            {std::nullopt, s.playlistId().value_or(QString()).isEmpty() && activeId ? s.withPlaylist(*activeId) : s});
    const QString title = belt.title();
    m_viewAll[belt.id()] = [container = QPointer<state::Container>(m_container), title]() {
        state::ViewAllRequest<Series> request{title, &container->cell(state::allSeriesProvider), std::nullopt};
        return openViewAllOf(container, request);
    };
    posterBelt(belt.id(), title, titles, true, belt.rows);
}

void HomeScreenState::watchlistBelt(BeltContext& belt) {
    auto& c = *m_container;
    auto& films = c.cell(state::watchlistMoviesProvider);
    auto& shows = c.cell(state::watchlistSeriesProvider);
    auto& adult = c.cell(state::adultCategoryIdsProvider);
    auto& hiddenVod = c.cell(state::hiddenByPlaylistProvider, state::kHiddenVodCategories);
    auto& hiddenSeries = c.cell(state::hiddenByPlaylistProvider, state::kHiddenSeriesCategories);
    for (state::CellBase* cell :
         std::initializer_list<state::CellBase*>{&films, &shows, &adult, &hiddenVod, &hiddenSeries})
        follow(*cell);
    const QSet<QString> adultIds = adult.get().value() ? *adult.get().value() : QSet<QString>{};
    QList<HomeTitle> titles;
    if (const auto* list = films.get().value())
        for (const auto& m : *list)
            if (!watchlistDrops(m.name(), m.categoryId(), m.playlistId(), adultIds, hiddenVod.get()))
                titles.push_back({m, std::nullopt});
    if (const auto* list = shows.get().value())
        for (const auto& s : *list)
            if (!watchlistDrops(s.name(), s.categoryId(), s.playlistId(), adultIds, hiddenSeries.get()))
                titles.push_back({std::nullopt, s});
    posterBelt(belt.id(), belt.title(), titles, false, belt.rows);
}

void HomeScreenState::cinemaBelt(BeltContext& belt) {
    auto& c = *m_container;
    auto& cell = c.cell(state::cinemaRailProvider);
    follow(cell);
    // A refresh that empties or fails keeps the last list on screen.
    m_cinemaBelt.take(cell.get());
    QList<HomeTitle> titles;
    for (const auto& m : m_cinemaBelt.shown()) titles.push_back({m, std::nullopt});
    const QString title = belt.title();
    m_viewAll[belt.id()] = [container = QPointer<state::Container>(m_container), title]() {
        state::ViewAllRequest<Movie> request{title, &container->cell(state::cinemaRailProvider), std::nullopt};
        return openViewAllOf(container, request);
    };
    const size_t before = belt.rows.size();
    posterBelt(belt.id(), title, titles, m_cinemaBelt.hasSeeAll(), belt.rows);
    if (belt.rows.size() > before) {
        auto& attribution = c.cell(state::wikipediaAttributionProvider);
        follow(attribution);
        belt.rows.back().note = attribution.get().trimmed();
    }
}

void HomeScreenState::shortsBelt(BeltContext& belt) {
    auto& cell = m_container->cell(state::trendingShortsProvider);
    follow(cell);
    const auto* list = cell.get().value();
    if (!list || list->isEmpty()) return;
    m_clips = *list;
    m_clipsInApp = kInAppYoutube();
    std::vector<HomeCardRow> cardRows;
    for (int i = 0; i < m_clips.size(); ++i)
        cardRows.push_back(
            {.rowKey = m_clips[i].id, .source = i, .title = m_clips[i].label(), .poster = m_clips[i].thumb()});
    setCards(belt.id(), std::move(cardRows));
    belt.rows.push_back({.beltId = belt.id(),
                         .kind = u"shorts"_s,
                         .title = belt.title(),
                         .itemHeight = m_sizes.cardWidth * 16 / 9 + 6 + 34,
                         .cardWidth = m_sizes.cardWidth});
}

void HomeScreenState::sharedBelt(BeltContext& belt) {
    auto& c = *m_container;
    auto& cell = c.cell(state::shareInboxProvider);
    follow(cell);
    const auto* inbox = cell.get().value();
    if (!inbox || inbox->items.empty()) return;
    m_shares = QList<state::SharedItem>(inbox->items.begin(), inbox->items.end());
    std::vector<HomeCardRow> cardRows;
    for (int i = 0; i < m_shares.size(); ++i) {
        const auto& share = m_shares[i];
        QString art = share.logo;
        // A shared title without a logo takes the poster its playlist gives the same id, while
        // the names still agree; a channel keeps its placeholder.
        if (art.isEmpty() && !share.referenceId.isEmpty() && share.kind != u"channel"_s) {
            auto& poster = c.cell(state::sharePosterProvider,
                                  state::SharePosterArgs{share.kind, share.referenceId, share.title});
            follow(poster);
            if (const auto* found = poster.get().value(); found && *found) art = **found;
        }
        cardRows.push_back({.rowKey = QString::number(share.id) + u'|' + share.kind + u'|' + share.referenceId,
                            .source = i,
                            .title = share.kind == u"channel"_s ? share.title : displayTitle(share.title),
                            .poster = art,
                            .subtitle = homeTr(u"shared_by"_s).replace(u"%s"_s, share.fromName)});
    }
    setCards(belt.id(), std::move(cardRows));
    belt.rows.push_back({.beltId = belt.id(),
                         .kind = u"shared"_s,
                         .title = belt.title(),
                         .itemHeight = m_sizes.tileHeight,
                         .cardWidth = m_sizes.tileWidth});
}

void HomeScreenState::filmCategoryBelts(BeltContext& belt) {
    auto& cell = m_container->cell(movieCategoryBeltsProvider);
    follow(cell);
    const auto& v = cell.get();
    if (v.isLoading() && !v.data) return skeletonRow(belt);
    if (v.hasError() || !v.data) return;
    for (const auto& record : v.data->mid(0, 5)) {
        const QString id = u"movieCat:"_s + record.playlistId + u'|' + record.id;
        QList<HomeTitle> titles;
        for (const auto& m : record.movies) titles.push_back({m, std::nullopt});
        m_viewAll[id] = [container = QPointer<state::Container>(m_container), record]() {
            state::ViewAllRequest<Movie> request{
                record.title,
                &container->cell(homeCategoryMoviesProvider, HomeCategoryKey{record.id, record.playlistId}),
                record.playlistId};
            return openViewAllOf(container, request);
        };
        posterBelt(id, record.title, titles, true, belt.rows);
    }
}

void HomeScreenState::seriesCategoryBelts(BeltContext& belt) {
    auto& cell = m_container->cell(seriesCategoryBeltsProvider);
    follow(cell);
    const auto& v = cell.get();
    if (v.hasError() || !v.data) return;
    for (const auto& record : v.data->mid(0, 3)) {
        const QString id = u"seriesCat:"_s + record.playlistId + u'|' + record.id;
        QList<HomeTitle> titles;
        for (const auto& s : record.series) titles.push_back({std::nullopt, s});
        m_viewAll[id] = [container = QPointer<state::Container>(m_container), record]() {
            state::ViewAllRequest<Series> request{
                record.title,
                &container->cell(homeCategorySeriesProvider, HomeCategoryKey{record.id, record.playlistId}),
                record.playlistId};
            return openViewAllOf(container, request);
        };
        posterBelt(id, record.title, titles, true, belt.rows);
    }
}

void HomeScreenState::top10Belt(BeltContext& belt) {
    auto& c = *m_container;
    auto& cell = c.cell(state::top10Provider);
    follow(cell);
    const auto& v = cell.get();
    if (v.isLoading() && !v.data) return skeletonRow(belt, m_sizes.top10Height, kTop10SkeletonWidth);
    const auto* list = v.value() ? v.value() : (v.isLoading() && v.data ? &*v.data : nullptr);
    if (!list || list->size() < kTop10Fewest) {
        m_top10.clear();
        return;
    }
    m_top10 = *list;
    // The home lists may leave the active playlist's titles without their playlist id.
    const auto activeId = state::activePlaylistId(c.read(state::activePlaylistProvider));
    QList<HomeTitle> titles;
    std::vector<HomeCardRow> cardRows;
    for (const auto& item : m_top10.mid(0, kTop10Shown)) {
        HomeTitle t = trendingTitle(item, activeId);
        const int at = static_cast<int>(titles.size());
        titles.push_back(t);
        HomeCardRow row = titleCard(t, at);
        row.rank = at + 1;
        cardRows.push_back(std::move(row));
    }
    m_titles[belt.id()] = titles;
    setCards(belt.id(), std::move(cardRows));
    m_viewAll[belt.id()] = [this]() { return showTrendingViewAll(m_container, m_top10); };
    belt.rows.push_back({.beltId = belt.id(),
                         .kind = u"top10"_s,
                         .title = belt.title(),
                         .viewAll = m_top10.size() > kTop10Shown,
                         .itemHeight = m_sizes.top10Height,
                         .cardWidth = m_sizes.top10Height * 2 / 3});
}

// ---- actions -----------------------------------------------------------------------------------

void HomeScreenState::openCard(const QString& beltId, int source) {
    if (!m_container) return;
    if (beltId == u"continue"_s) {
        if (source >= 0 && source < m_continue.size())
            runDetached(openContinue(m_continue[source], beltId, source), u"home continue"_s);
        return;
    }
    if (beltId == u"shorts"_s) {
        if (source < 0 || source >= m_clips.size()) return;
        if (!m_clipsInApp) {
            QPointer<HomeScreenState> self(this);
            runDetached(watchYoutubeInBrowser(m_clips[source].id,
                                              [self](const QString& text) {
                                                  if (self) Q_EMIT self->snack(text);
                                              }),
                        u"home short in browser"_s);
            return;
        }
        auto opening = m_container->read(state::openShortsProvider)(m_clips, source);
        runDetached(openThenRestore(std::move(opening), beltId, source), u"home shorts"_s);
        return;
    }
    if (beltId.startsWith(u"hub:"_s)) {
        openHubItem(beltId, source);
        return;
    }
    if (beltId == u"shared"_s) {
        if (source < 0 || source >= m_shares.size()) return;
        auto opening = m_container->read(state::openSharedItemProvider)(this, m_shares[source]);
        runDetached(openThenRestore(std::move(opening), beltId, source), u"home share"_s);
        return;
    }
    const auto title = titleAt(beltId, source);
    if (!title) return;
    if (title->movie) {
        auto opening = m_container->read(state::openMovieDetailProvider)(*title->movie);
        runDetached(openThenRestore(std::move(opening), beltId, source), u"home film page"_s);
    } else if (title->series) {
        auto opening = m_container->read(state::openSeriesDetailProvider)(*title->series);
        runDetached(openThenRestore(std::move(opening), beltId, source), u"home series page"_s);
    }
}

QCoro::Task<> HomeScreenState::openThenRestore(QCoro::Task<> opening, QString beltId, int source) {
    QPointer<HomeScreenState> self(this);
    co_await std::move(opening);
    if (!self) co_return;
    log::line(u"HOMEFOCUS"_s, {{u"back"_s, beltId}, {u"card"_s, QString::number(source)}});
    Q_EMIT restoreFocus(beltId, source);
}

QCoro::Task<> HomeScreenState::openContinue(state::ContinueItem entry, QString beltId, int source) {
    QPointer<HomeScreenState> self(this);
    QPointer<state::Container> container = m_container;
    // A fresher copy from the household list, read now (the list may have moved on since the
    // belt was drawn).
    try {
        auto reading = container->read(state::continueWatchingProvider);
        if (const auto* list = reading.value()) {
            for (const auto& found : *list) {
                if (found.itemKey() != entry.itemKey()) continue;
                const bool otherEpisode = entry.series && found.episodeId != entry.episodeId;
                if (otherEpisode || found.positionSeconds.value_or(0) > entry.positionSeconds.value_or(0)) {
                    log::line(u"CWFRESH"_s,
                              {{u"title"_s, u"\""_s + entry.title() + u"\""_s},
                               {u"from"_s, QString::number(entry.positionSeconds.value_or(0)) + u"s -> "_s +
                                               QString::number(found.positionSeconds.value_or(0)) + u"s"_s},
                               {u"device"_s, found.fromDevice.value_or(QString())}});
                    entry = found;
                }
                break;
            }
        }
    } catch (...) {
        // No fresher entry.
    }
    if (!self || !container) co_return;
    if (entry.remotePlaylistId && !entry.remotePlaylistId->isEmpty()) {
        if (const auto* playlists = container->read(state::playlistsProvider).value()) {
            const bool held = std::any_of(playlists->begin(), playlists->end(),
                                          [&](const db::Playlist& p) { return p.id == *entry.remotePlaylistId; });
            if (!held) {
                Q_EMIT snack(homeTr(u"continue_other_playlist"_s)
                                 .replace(u"{name}"_s, entry.fromDevice.value_or(QString()))
                                 .replace(u"{title}"_s, displayTitle(entry.title())));
                co_return;
            }
        }
    }
    const auto& pages = container->read(state::vodTabPagesProvider);
    if (entry.series) {
        log::line(u"CWOPEN"_s, {{u"title"_s, u"\""_s + entry.title() + u"\""_s},
                                {u"isRemote"_s, entry.isRemote() ? u"true"_s : u"false"_s},
                                {u"ep"_s, entry.episodeId.value_or(QString())},
                                {u"pid"_s, entry.series->playlistId().value_or(QString())}});
        std::optional<QString> episode;
        std::optional<qint64> seconds;
        if (entry.isRemote()) {
            episode = entry.episodeId;
            seconds = entry.positionSeconds;
        }
        auto opening = pages.openContinueSeries(*entry.series, episode, seconds);
        co_await std::move(opening);
    } else if (entry.movie) {
        auto building = state::buildVodPlayable(*container, *entry.movie);
        auto playable = co_await std::move(building);
        if (!self || !container) co_return;
        if (!playable) {
            Q_EMIT snack(homeTr(u"unable_to_play"_s));
            co_return;
        }
        const bool carried = entry.isRemote() && entry.positionSeconds.value_or(0) >= 1;
        if (carried) playable = playable->copyWith(std::nullopt, *entry.positionSeconds * 1000);
        log::line(u"CWOPEN"_s, {{u"title"_s, u"\""_s + entry.title() + u"\""_s},
                                {u"isRemote"_s, entry.isRemote() ? u"true"_s : u"false"_s},
                                {u"override"_s, carried ? u"true"_s : u"false"_s},
                                {u"id"_s, entry.movie->streamId()},
                                {u"startAt"_s, QString::number(playable->startAtMs() / 1000) + u"s"_s}});
        auto opening = state::openPlayer(this, *container, std::move(*playable));
        co_await std::move(opening);
    }
    if (self) Q_EMIT restoreFocus(beltId, source);
}

void HomeScreenState::cardOptions(const QString& beltId, int source) {
    if (beltId != u"continue"_s || source < 0 || source >= m_continue.size()) return;
    m_pendingRemoval = m_continue[source];
    const QString title = displayTitle(m_pendingRemoval->title());
    QString body = homeTr(u"continue_remove_body"_s);
    if (const qsizetype at = body.indexOf(u"{title}"_s); at >= 0) body.replace(at, 7, title);
    Q_EMIT removalAsked(homeTr(u"continue_remove_title"_s), body);
}

void HomeScreenState::confirmRemoval() {
    if (!m_pendingRemoval) return;
    auto entry = *m_pendingRemoval;
    m_pendingRemoval.reset();
    runDetached(removeContinue(std::move(entry)), u"home continue removal"_s);
}

QCoro::Task<> HomeScreenState::removeContinue(state::ContinueItem entry) {
    QPointer<HomeScreenState> self(this);
    QPointer<state::Container> container = m_container;
    const auto removal = historyRemovalOf(entry);
    bool failed = false;
    try {
        auto removing = container->read(homeHistoryRemoverProvider)({removal});
        (void)co_await std::move(removing);
    } catch (const std::exception& error) {
        log::line(u"CWREMOVE"_s, {{u"failed"_s, QString::fromUtf8(error.what())}});
        failed = true;
    }
    if (!container) co_return;
    container->invalidate(state::continueWatchingProvider);
    if (!self) co_return;
    if (failed) {
        Q_EMIT snack(homeTr(u"something_went_wrong"_s));
        co_return;
    }
    QString text = homeTr(u"continue_removed"_s);
    if (const qsizetype at = text.indexOf(u"{title}"_s); at >= 0) text.replace(at, 7, displayTitle(entry.title()));
    Q_EMIT snack(text);
}

void HomeScreenState::viewAll(const QString& beltId) {
    auto it = m_viewAll.find(beltId);
    if (it == m_viewAll.end() || !m_container) return;
    runDetached(it->second(), u"home view all"_s);
}

void HomeScreenState::openManage() {
    if (!m_container) return;
    runDetached(showContinueManage(m_container), u"continue manage"_s);
}

} // namespace tarvo::features::home

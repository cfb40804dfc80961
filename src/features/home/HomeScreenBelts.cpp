/*
 * Turns the state cells behind the home page into belts, each made of a HomePageRow and cards
 * stored under the same belt id. appendBelt finds a belt in beltTable and calls its member, which
 * follows its cells, chooses between a skeleton, nothing and real rows, and keeps the data in
 * members such as m_titles, m_continue or m_shares. Cards refer to that data by index, so both
 * have to be written in the same order and the same pass. Belts that can open a full list also
 * register an opener in m_viewAll. hubRails works outside the table and adds its rows itself.
 */
#include "features/home/HomeScreenState.h"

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

using namespace Qt::StringLiterals;

namespace tarvo::features::home {

namespace {

// A title the watch list leaves out.
bool watchlistDrops(const QString& name, const std::optional<QString>& categoryId,
                    const std::optional<QString>& playlistId, const QSet<QString>& adultIds,
                    const state::HiddenByPlaylist& hidden) {
    // The name is judged first, so a title without a category can still be dropped. After that one
    // match is enough: the category is in the given adult set, or it is hidden for the title's own
    // playlist.
    if (looksHighRes(foldSuperscript(name)) || isAdultItemTitle(name)) return true;
    const QString category = categoryId.value_or(QString());
    if (category.isEmpty()) return false;
    return adultIds.contains(category) || hidden.forPlaylist(playlistId.value_or(QString())).contains(category);
}

// Container and request are taken by value because a coroutine can resume after its caller has
// returned, and the copies live in its frame. Movie goes to the film opener and any other type to
// the series opener.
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

// Adds a poster row and its cards. An empty list adds nothing, so the belt takes no room, and a
// caller that needs to know compares rows.size() before and after. Card i is built from titles[i],
// which is why the same list is stored in m_titles under the belt's id.
void HomeScreenState::posterBelt(const QString& beltId, const QString& title, const QList<HomeTitle>& titles,
                                 bool viewAll, std::vector<HomePageRow>& rows) {
    if (titles.isEmpty()) return;
    std::vector<HomeCardRow> cardRows;
    for (int i = 0; i < titles.size(); ++i) cardRows.push_back(homeTitleCard(titles[i], i));
    m_titles[beltId] = titles;
    setCards(beltId, std::move(cardRows));
    rows.push_back({.beltId = beltId,
                    .kind = u"posters"_s,
                    .title = title,
                    .viewAll = viewAll,
                    .itemHeight = m_sizes.rowHeight,
                    .cardWidth = m_sizes.cardWidth});
}

// Adds one row per hub rail that has items. A rail without a value or with an empty list is
// skipped, but its cell has been followed by then.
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
        // Categories that have not arrived are passed as an empty list, and the rail still shows
        // its cards. Only the opener needs a category, and the row's viewAll flag depends on the
        // same result.
        const auto category = state::hubRailCategory(rail.slug, categories ? *categories : QList<state::HubCat>{});
        if (category)
            m_viewAll[beltId] = [container = QPointer<state::Container>(m_container), cat = *category]() {
                return openHubCategoryOf(container, cat);
            };
        rows.push_back({.beltId = beltId,
                        .kind = u"hubRail"_s,
                        .title = i18n::trKey(rail.title),
                        .viewAll = category.has_value(),
                        .itemHeight = kHubRailHeight,
                        .cardWidth = kHubCardWidth});
    }
}

// ---- the belts -----------------------------------------------------------------------------------

// One row per belt the page can show: its id on the page, the translation key of its title (none:
// the belt names itself), and the member that reads its cells and adds its rows. Belts without a
// row (live, recordings) take no room.
const std::vector<HomeScreenState::BeltSpec>& HomeScreenState::beltTable() {
    using H = HomeScreenState;
    // The order here does not set the order on the page, since appendBelt looks entries up by
    // belt. The two category belts take their visible titles from their records, so the title key
    // of movieCategories serves only its skeleton, and seriesCategories, which shows no skeleton,
    // needs none.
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

// A belt missing from the table is passed over without a row. The context refers to the caller's
// vector, so whatever the member pushes lands in rows directly.
void HomeScreenState::appendBelt(state::HomeBelt belt, std::vector<HomePageRow>& rows) {
    const auto& table = beltTable();
    const auto spec = std::find_if(table.begin(), table.end(), [belt](const BeltSpec& s) { return s.belt == belt; });
    if (spec == table.end()) return;
    BeltContext context{*spec, rows};
    (this->*spec->add)(context);
}

QString HomeScreenState::BeltContext::title() const {
    return spec.titleKey.isEmpty() ? QString() : i18n::trKey(spec.titleKey.toString());
}

QString HomeScreenState::BeltContext::id() const { return spec.id.toString(); }

// The prefix keeps the placeholder apart from the real belt: "skeleton:continue" has no cards or
// titles of its own, and the row "continue" replaces it in a later build once there is data.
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
    // The skeleton is for a load with nothing to show yet. During a reload the data still held
    // stays on screen, while an error hides the belt even if older data exists.
    if (v.isLoading() && !v.data) return skeletonRow(belt);
    const auto* list = v.hasError() ? nullptr : (v.data ? &*v.data : nullptr);
    if (!list || list->isEmpty()) {
        m_continue.clear();
        return;
    }
    // The list is copied so that the cards' indexes keep meaning the same entries until the next
    // build. The titles list below is filled in the same order, so one index fits both.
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
        // An entry that has both a series and a film shows the series' cover; the playlist id
        // below is chosen in the same order.
        row.poster = e.series ? e.series->cover().value_or(QString())
                              : (e.movie ? e.movie->poster().value_or(QString()) : QString());
        row.subtitle = e.subtitle();
        row.progress = e.progress;
        row.caption = e.fromDevice ? *e.fromDevice : ownName;
        // Only a film entry that is not remote gets a fallback id. Series and entries from another
        // device leave it unset.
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
    // Without a value the belt is left out, unless a reload is running over data already held;
    // that data is then shown.
    if (!list && !(v.isLoading() && v.data)) return;
    const QString title = belt.title();
    // The opener reads recentlyAddedFullProvider rather than the cell the belt shows, and keeps
    // the title as translated at the time of this build.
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
    // Only blank ids are filled in: with p1 active, a series listed without an id becomes one of
    // p1, and one that names p2 keeps it. With no active playlist the blank stays.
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

// Shows saved films first and saved series after them. Films are checked against the hidden film
// categories and series against the hidden series categories.
void HomeScreenState::watchlistBelt(BeltContext& belt) {
    auto& c = *m_container;
    auto& films = c.cell(state::watchlistMoviesProvider);
    auto& shows = c.cell(state::watchlistSeriesProvider);
    auto& hiddenVod = c.cell(state::hiddenByPlaylistProvider, state::kHiddenVodCategories);
    auto& hiddenSeries = c.cell(state::hiddenByPlaylistProvider, state::kHiddenSeriesCategories);
    for (state::CellBase* cell : std::initializer_list<state::CellBase*>{&films, &shows, &hiddenVod, &hiddenSeries})
        follow(*cell);
    // Each title's category is judged by its own playlist's adult categories: another
    // playlist's ids say nothing about it.
    QHash<QString, QSet<QString>> adultIdsByPlaylist;
    // Looks up each playlist's adult ids once per build and caches them, empty sets included.
    // Until the ids are loaded the set is empty, so nothing is dropped on that ground yet. The
    // returned reference points into the hash, where a later insert may move the value, so it has
    // to be used before the next call, as both loops below do.
    const auto adultIdsOf = [&](const std::optional<QString>& playlistId) -> const QSet<QString>& {
        const QString id = playlistId.value_or(QString());
        if (auto it = adultIdsByPlaylist.constFind(id); it != adultIdsByPlaylist.constEnd()) return *it;
        QSet<QString> ids;
        if (!id.isEmpty()) {
            auto& cell = c.cell(state::adultCategoryIdsForPlaylistProvider, id);
            follow(cell);
            if (cell.get().data && *cell.get().data) ids = **cell.get().data;
        }
        return *adultIdsByPlaylist.insert(id, std::move(ids));
    };
    QList<HomeTitle> titles;
    if (const auto* list = films.get().value())
        for (const auto& m : *list)
            if (!watchlistDrops(m.name(), m.categoryId(), m.playlistId(), adultIdsOf(m.playlistId()), hiddenVod.get()))
                titles.push_back({m, std::nullopt});
    if (const auto* list = shows.get().value())
        for (const auto& s : *list)
            if (!watchlistDrops(s.name(), s.categoryId(), s.playlistId(), adultIdsOf(s.playlistId()),
                                hiddenSeries.get()))
                titles.push_back({std::nullopt, s});
    posterBelt(belt.id(), belt.title(), titles, false, belt.rows);
}

// Builds from m_cinemaBelt rather than from the cell: take is given the cell's new state, then
// shown and hasSeeAll decide what the row displays.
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
    // posterBelt adds no row for an empty list. Without this comparison the note would land on the
    // last row of another belt, or back() would be called on an empty vector.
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
    // The cards' indexes refer to this copy. The in-app setting is stored with it, so both keep
    // the state they had when the belt was built.
    m_clips = *list;
    m_clipsInApp = kInAppYoutube();
    std::vector<HomeCardRow> cardRows;
    for (int i = 0; i < m_clips.size(); ++i)
        cardRows.push_back(
            {.rowKey = m_clips[i].id, .source = i, .title = m_clips[i].label(), .poster = m_clips[i].thumb()});
    setCards(belt.id(), std::move(cardRows));
    // The height is that of a 9:16 portrait picture plus a fixed 40: a card 180 wide gives 180 *
    // 16 / 9 = 320, and 320 + 6 + 34 = 360.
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
        // The share's own id leads the key, so one reference shared twice under different ids
        // gives two keys; share 7 of channel 42 is "7|channel|42". The translated subtitle carries
        // a %s placeholder, which QString::arg does not fill, hence the replace.
        cardRows.push_back({.rowKey = QString::number(share.id) + u'|' + share.kind + u'|' + share.referenceId,
                            .source = i,
                            .title = share.kind == u"channel"_s ? share.title : displayTitle(share.title),
                            .poster = art,
                            .subtitle = i18n::trKey(u"shared_by"_s).replace(u"%s"_s, share.fromName)});
    }
    setCards(belt.id(), std::move(cardRows));
    belt.rows.push_back({.beltId = belt.id(),
                         .kind = u"shared"_s,
                         .title = belt.title(),
                         .itemHeight = m_sizes.tileHeight,
                         .cardWidth = m_sizes.tileWidth});
}

// Adds a poster belt for each of the first five category records; posterBelt skips those without
// films. A single skeleton stands for them all until there is data.
void HomeScreenState::filmCategoryBelts(BeltContext& belt) {
    auto& cell = m_container->cell(movieCategoryBeltsProvider);
    follow(cell);
    const auto& v = cell.get();
    if (v.isLoading() && !v.data) return skeletonRow(belt);
    if (v.hasError() || !v.data) return;
    for (const auto& record : v.data->mid(0, 5)) {
        // Playlist and category id together name the belt, so category 12 of p1 is
        // "movieCat:p1|12" and stays apart from category 12 of another playlist.
        const QString id = u"movieCat:"_s + record.playlistId + u'|' + record.id;
        QList<HomeTitle> titles;
        for (const auto& m : record.movies) titles.push_back({m, std::nullopt});
        // The record is captured by value because the loop runs over a temporary list from mid,
        // which is gone by the time the opener is called. The playlist id is part of the cell's
        // key as well as of the request.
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

// Has the shape of filmCategoryBelts, but takes three records at most and shows no skeleton, so a
// first load leaves no trace on the page.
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

// Shows the head of the trending list with ranks. The whole list stays in m_top10 for the view-all
// page, while titles and cards cover only the first kTop10Shown entries.
void HomeScreenState::top10Belt(BeltContext& belt) {
    auto& c = *m_container;
    auto& cell = c.cell(state::top10Provider);
    follow(cell);
    const auto& v = cell.get();
    if (v.isLoading() && !v.data) return skeletonRow(belt, m_sizes.top10Height, kTop10SkeletonWidth);
    const auto* list = v.value() ? v.value() : (v.isLoading() && v.data ? &*v.data : nullptr);
    // A list shorter than kTop10Fewest is treated like a missing one: the belt disappears and the
    // kept list is emptied.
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
        // Taken before the push_back, so it is the index of the title being added. Ranks count
        // from one: the first card has index 0 and rank 1.
        const int at = static_cast<int>(titles.size());
        titles.push_back(t);
        HomeCardRow row = homeTitleCard(t, at);
        row.rank = at + 1;
        cardRows.push_back(std::move(row));
    }
    m_titles[belt.id()] = titles;
    setCards(belt.id(), std::move(cardRows));
    // This opener captures the object itself and reads m_top10 when it is called, so it opens the
    // list as it is at that moment. It may run only while this object lives.
    m_viewAll[belt.id()] = [this]() { return showTrendingViewAll(m_container, m_top10); };
    // View all is offered only when the list holds more than the belt shows. Cards are two thirds
    // as wide as they are high: a height of 270 gives 540 / 3 = 180.
    belt.rows.push_back({.beltId = belt.id(),
                         .kind = u"top10"_s,
                         .title = belt.title(),
                         .viewAll = m_top10.size() > kTop10Shown,
                         .itemHeight = m_sizes.top10Height,
                         .cardWidth = m_sizes.top10Height * 2 / 3});
}

} // namespace tarvo::features::home
